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
#include "platform/page_key.hpp"
#include "platform/shell.hpp"
#include "platform/shell_request.hpp"

namespace velloran::platform::gtk {

/// The custom scheme the page is served from; its origin is "velloran://app".
inline constexpr const char* page_scheme = "velloran";
inline constexpr const char* page_origin = "velloran://app";

class GtkShell final : public Shell {
public:
    GtkShell(ShellConfig config, PageKey key);
    ~GtkShell() override;

protected:
    void set_invoke_handler_impl(InvokeHandler handler) override;
    void show_impl() override;
    void emit_impl(std::string_view event, const json& payload) override;
    void emit_when_listening_impl(std::string_view event, const json& payload) override;
    void run_in_pool_impl(std::move_only_function<Outcome()> work, Reply reply) override;
    void after_impl(std::chrono::milliseconds delay, std::move_only_function<void()> task) override;
    int run_impl() override;

private:
    static gboolean on_invoke_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self);
    static gboolean on_shell_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self);
    static gboolean on_listen(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_first_script(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_window_destroyed(GtkWidget*, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);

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

/// Builds a Reply that answers a script message (keeps the message alive). UI thread.
Reply reply_to(WebKitScriptMessageReply* reply, JSCValue* value);

/// Native open dialog; answers a path, an array of paths or null. UI thread.
void run_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, Reply reply);

/// Native save dialog with overwrite confirmation; answers a path or null. UI thread.
void run_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, Reply reply);

/// Hands an openable address to the system's default handler; never through
/// a shell. UI thread.
void open_url(GtkWindow* parent, const std::string& url, Reply reply);

/// Hands a file or folder on disk to the system's default program for it;
/// answers "Not found: PATH" when nothing is there. UI thread.
void open_local_file(GtkWindow* parent, const std::string& path, Reply reply);

/// The page's alert, shown without blocking it. UI thread.
void show_alert(GtkWindow* parent, const char* title, const char* message);

} // namespace velloran::platform::gtk
