#pragma once

// GTK 3 + WebKitGTK backend of the shell. Internal to platform/gtk. Its
// members are defined by concern, a file each (see window.cpp); all of them
// run on the UI thread.

#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/close_prompt.hpp"
#include "platform/gtk/file_watcher.hpp"
#include "platform/gtk/vault_watch.hpp"
#include "platform/page_key.hpp"
#include "platform/shell.hpp"
#include "platform/shell_request.hpp"

namespace velloran::platform::gtk {

/// The custom scheme the page is served from; its origin is "velloran://app".
inline constexpr const char* page_scheme = "velloran";
inline constexpr const char* page_origin = "velloran://app";

class GtkShell final : public Shell {
public:
    /// `application`, when there is one, is registered as the primary instance.
    GtkShell(ShellConfig config, PageKey key, GtkApplication* application);
    ~GtkShell() override;

protected:
    void set_invoke_handler_impl(InvokeHandler handler) override;
    void set_open_handler_impl(OpenHandler handler) override;
    void show_impl() override;
    void emit_impl(std::string_view event, const json& payload) override;
    void emit_when_listening_impl(std::string_view event, const json& payload) override;
    void run_in_pool_impl(std::move_only_function<Outcome()> work, Reply reply) override;
    void after_impl(std::chrono::milliseconds delay, std::move_only_function<void()> task) override;
    void add_recent_document_impl(std::string_view path) override;
    int run_impl() override;

private:
    static gboolean on_invoke_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self);
    static gboolean on_shell_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self);
    static gboolean on_listen(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_first_script(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
    static void on_application_open(GApplication*, GFile** files, gint count, gchar* hint, gpointer self);
    static void on_application_activate(GApplication*, gpointer self);
    static void on_open_text(GSimpleAction*, GVariant* text, gpointer self);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_window_destroyed(GtkWidget*, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);

    /// Answers later starts of the same instance: their files, their text, and
    /// bringing the window to the front.
    void serve_later_starts();
    /// Gives up the instance's name on the bus, so a start from now on opens
    /// a window of its own instead of handing its files to one that is going.
    void release_instance_name();
    void bring_to_front();
    void build_window();
    void build_web_view();
    /// Adds the page's scripts and handles its messages; before the view exists.
    void open_page_channel();
    /// Lets a WebDriver session drive the window.
    void allow_automation();
    void handle_shell_request(ShellRequest request, Reply reply);
    void step(ClosePrompt::Step next);
    void arm_close_timer();
    void cancel_close_timer();
    void close_window();
    void show_confirm(WebKitScriptDialog* dialog);

    ShellConfig m_config;
    /// What a message must begin with to be the page's own (see page_key.hpp).
    PageKey m_key;
    InvokeHandler m_invoke;
    OpenHandler m_open;
    /// The registered primary instance; null when this start runs on its own.
    GtkApplication* m_application = nullptr;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_context = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    ClosePrompt m_close;
    guint m_close_timer = 0;
    bool m_window_gone = false;
    /// Benchmark marks already printed.
    std::set<std::string> m_bench_marks_reported;
    /// Events the current document listens to (its script announced them).
    std::set<std::string, std::less<>> m_listening;
    /// Events waiting for the page to listen, with their payloads.
    std::map<std::string, json, std::less<>> m_waiting_events;
    /// Monitors of the open tabs' files; none without config.watched_files.
    std::unique_ptr<FileWatcher> m_watcher;
    /// Follows the vault folder the page shows.
    std::unique_ptr<VaultWatch> m_vault_watch;
};

/// The embedded page as the web view's custom scheme; `page` must outlive the
/// context. UI thread.
void register_page_scheme(WebKitWebContext* context, const resources::Table& page);

/// Answers the page's request for a picture on disk (local_image_route.hpp),
/// read on the task pool. UI thread.
void serve_local_image(WebKitURISchemeRequest* request);

/// Refuses every navigation but the page's own documents, and removes the
/// context-menu entries that would leave or reload the page. UI thread.
void install_navigation_policy(WebKitWebView* view);

/// Runs the body of a callback the toolkit calls: no exception may unwind
/// through GTK or WebKit. A reply still held is answered by its destructor.
template <typename Body>
void guarded(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

/// The action a later start's standard input arrives by, its text the parameter.
inline constexpr const char* open_text_action = "open-text";

/// Registers `application` on the session bus; a start that finds another
/// process holding the name hands `hand_over` to it and answers true (this
/// process is done). False when this process is the primary instance. UI thread.
result<bool> hand_over_to_running_instance(GApplication* application, const ShellConfig::HandOver& hand_over);

/// Builds a Reply that answers a script message (keeps the message alive). UI thread.
Reply reply_to(WebKitScriptMessageReply* reply, JSCValue* value);

/// Native open dialog; answers a path, an array of paths or null. UI thread.
void run_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, Reply reply);

/// Native save dialog with overwrite confirmation; answers a path or null. UI thread.
void run_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, Reply reply);

/// Hands an openable address to the system's default handler; never through
/// a shell. UI thread.
void open_url(GtkWindow* parent, const std::string& url, Reply reply);

/// Moves a conflict copy to the desktop's trash once the host's rule allows
/// it; answers on the UI thread. UI thread.
void trash_conflict_copy(const std::string& path, Reply reply);
/// Hands a file or folder on disk to the system's default program for it;
/// answers "Not found: PATH" when nothing is there. UI thread.
void open_local_file(GtkWindow* parent, const std::string& path, Reply reply);

/// Answers the picture on the system clipboard as base64 PNG, or null when
/// it holds none; a picture offered in another format is encoded off the UI
/// thread. UI thread.
void read_clipboard_image(Reply reply);

/// The page's alert, shown without blocking it. UI thread.
void show_alert(GtkWindow* parent, const char* title, const char* message);

} // namespace velloran::platform::gtk
