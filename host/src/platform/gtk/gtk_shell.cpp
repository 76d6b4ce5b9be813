/*
 * Builds and runs the single GTK window that hosts the page in a WebKit view, and routes
 * everything between them. Script messages from the page are opened with the run's key and passed
 * to the command handler or to native shell requests. Replies go back through WebKit's message
 * replies, and events reach the page as evaluated dispatch scripts. Navigation policy,
 * context-menu pruning and fixed zoom keep the page from being replaced. Slow work runs on GIO
 * worker threads and answers on the UI thread. Closing follows ClosePrompt, whose Steps step()
 * carries out with a GLib timer and window destruction.
 */
#include "platform/gtk/gtk_shell.hpp"

#include <cstdio>
#include <ctime>

#include "bridge/message.hpp"
#include "commands/result.hpp"
#include "platform/gtk/print_handler.hpp"
#include "platform/gtk/spell_checking.hpp"
#include "platform/page_scripts.hpp"
#include "resources/page_table.hpp"

namespace velloran::platform {

// gtk_init_check must succeed before any widget exists. On failure the error names the Wayland
// display, else the X display, else "(none set)".
result<std::unique_ptr<Shell>> create_shell(ShellConfig config, int& argc, char**& argv)
{
    g_set_prgname(config.program_name.c_str());
    g_set_application_name(config.title.c_str());
    if (!gtk_init_check(&argc, &argv)) {
        const char* display = g_getenv("DISPLAY");
        const char* wayland = g_getenv("WAYLAND_DISPLAY");
        std::string where = wayland ? wayland : display ? display : "(none set)";
        return std::unexpected("cannot open display " + where);
    }
    if (!config.page)
        return std::unexpected(std::string("no page to show"));
    // Each run gets a fresh key. The injected bridge script carries it, and the message handlers
    // only act on text that m_key.open accepts.
    auto key = PageKey::generate();
    if (!key)
        return std::unexpected(std::string("no random bytes for the page's key"));
    return std::make_unique<gtk::GtkShell>(std::move(config), std::move(*key));
}

} // namespace velloran::platform

namespace velloran::platform::gtk {

namespace {

constexpr std::chrono::milliseconds exit_delay{100};

constexpr const char* close_requested_event = "window://close-requested";

// Context-menu entries that would leave, reload or duplicate the page: a
// reload alone throws away every unsaved document.
constexpr WebKitContextMenuAction navigation_actions[] = {
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};

// A null text never matches.
bool starts_with(const char* text, std::string_view prefix)
{
    return text && std::string_view(text).starts_with(prefix);
}

// The page's own document: "/" or "/index.html" of its origin, whatever
// query or fragment follows.
bool is_page_document(const char* uri)
{
    if (!uri)
        return false;
    std::string_view address(uri);
    // Example: "<origin>/index.html?x#y" is cut to "<origin>/index.html" and matches;
    // "<origin>/other.html" does not.
    address = address.substr(0, address.find_first_of("?#"));
    const std::string root = std::string(page_origin) + "/";
    return address == root || address == root + "index.html";
}

// The page may only ever show itself: its own document, plus the inline
// documents of its frames and the blobs it builds. Everything else, other
// addresses of its own scheme, the network and file: included, is refused;
// links for the outside world go through the URL opener instead. So is
// about:blank: a navigation decision does not say which frame it is for, and
// in the top frame an empty page would replace the page (the response check
// below never sees it). A frame without an address has its empty document
// from the start, without a navigation.
bool is_page_navigation(const char* uri)
{
    // Blobs count only when the page's own origin and a slash follow "blob:".
    if (is_page_document(uri) || starts_with(uri, std::string("blob:") + page_origin + "/"))
        return true;
    // about:srcdoc is the address of an iframe's inline srcdoc document.
    return uri && std::string_view(uri) == "about:srcdoc";
}

// Returning TRUE takes the decision here; FALSE leaves it to WebKit's default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_page_navigation(uri))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // There is one window; the page never opens another.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Navigation decisions do not say which frame they are for; this one
        // does. Anything but the page's own document arriving for the top
        // frame (a blob, an empty page) would replace the page and every
        // unsaved document with it: the load is dropped and the page stays.
        if (webkit_response_policy_decision_is_main_frame_main_resource(response)
            && !is_page_document(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Nothing is ever downloaded.
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // A supported type for anything that passed the top-frame check gets WebKit's default
        // handling.
        return FALSE;
    }
    default:
        return FALSE;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    // next is read before the entry is removed, because removal takes the current node out of the
    // list.
    for (GList* item = webkit_context_menu_get_items(menu); item;) {
        GList* next = item->next;
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        auto action = webkit_context_menu_item_get_stock_action(entry);
        // Each item's stock action is compared with every refused action.
        for (auto refused : navigation_actions) {
            if (action == refused) {
                webkit_context_menu_remove(menu, entry);
                break;
            }
        }
        item = next;
    }
    // FALSE lets WebKit show the pruned menu.
    return FALSE;
}

// WebKitGTK binds no zoom keys itself; this keeps any other path (gestures,
// accessibility settings) from leaving the page zoomed.
void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer)
{
    // Setting the level fires the notification again, but at 1.0 this check ends the loop.
    if (webkit_web_view_get_zoom_level(view) != 1.0)
        webkit_web_view_set_zoom_level(view, 1.0);
}

std::string message_text(JSCValue* value)
{
    // Anything other than a JavaScript string yields an empty text.
    if (!value || !jsc_value_is_string(value))
        return {};
    g_autofree char* text = jsc_value_to_string(value);
    return text ? text : "";
}

void add_script(WebKitUserContentManager* content, std::string_view source)
{
    std::string text(source);
    // Every script goes into the top frame only and runs before the document's own scripts.
    auto* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// Runs the body of a callback the toolkit calls: no exception may unwind
// through GTK or WebKit. A reply still held is answered by its destructor.
template <typename Body>
void guarded(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// The GTask's data: work runs on a worker, outcome carries its result back, and reply answers on
// the UI thread. It is freed by the task's destroy notify.
struct PoolJob {
    std::move_only_function<Outcome()> work;
    Reply reply;
    Outcome outcome;
};

struct TimerJob {
    std::move_only_function<void()> task;
};

} // namespace

// File-change notices exist only when watched files are configured. Each reported change becomes a
// file_changed_event to the page.
GtkShell::GtkShell(ShellConfig config, PageKey key) : m_config(std::move(config)), m_key(std::move(key))
{
    if (m_config.watched_files)
        m_watcher = std::make_unique<FileWatcher>(m_config.watched_files, [this](const auto& change) {
            emit_impl(file_changed_event, file_changed_payload(change));
        });
}

GtkShell::~GtkShell()
{
    // The timer's callback uses this, so it is removed before the shell goes.
    cancel_close_timer();
    // Destroying the window here runs on_window_destroyed, which queues the quit timer.
    if (m_window && !m_window_gone)
        gtk_widget_destroy(m_window);
    if (m_content)
        g_object_unref(m_content);
}

void GtkShell::set_invoke_handler_impl(InvokeHandler handler) { m_invoke = std::move(handler); }

// Order matters: the view is built and added before the first load, and the window is shown before
// the view takes focus.
void GtkShell::show_impl()
{
    build_window();
    build_web_view();
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    const std::string start = std::string(page_origin) + "/index.html";
    webkit_web_view_load_uri(m_view, start.c_str());
    gtk_widget_show_all(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    gtk_window_present(GTK_WINDOW(m_window));
}

void GtkShell::build_window()
{
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* window = GTK_WINDOW(m_window);
    gtk_window_set_title(window, m_config.title.c_str());
    gtk_window_set_icon_name(window, m_config.program_name.c_str());
    gtk_window_set_default_size(window, m_config.width, m_config.height);
    GdkGeometry geometry{};
    geometry.min_width = m_config.min_width;
    geometry.min_height = m_config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);

    // The longest rule, with 255 for each channel and an alpha of 1.000, is 53 characters, well
    // inside the buffer.
    char css[96];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", m_config.background.red,
                  m_config.background.green, m_config.background.blue, m_config.background.alpha / 255.0);
    g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    // delete-event always returns TRUE, so the close button never destroys the window directly.
    // destroy marks the window gone and queues the exit.
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this);
}

void GtkShell::build_web_view()
{
    // The shared default context. The page scheme and automation are set on it before the view is
    // created with it.
    m_context = webkit_web_context_get_default();
    register_page_scheme(m_context, *m_config.page);
    if (m_config.automation) {
        webkit_web_context_set_automation_allowed(m_context, TRUE);
        g_signal_connect(m_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    m_content = webkit_user_content_manager_new();
    // First: the page's channels, which the other scripts use.
    add_script(m_content, scripts::bridge(m_key));
    add_script(m_content, scripts::events(m_config.held_events));
    add_script(m_content, scripts::link_opener());
    // Two replying channels: invoke for page commands and shell for native requests. Each is
    // answered by its on_*_message handler.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, "invoke", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, "shell", nullptr);
    g_signal_connect(m_content, "script-message-with-reply-received::invoke", G_CALLBACK(on_invoke_message), this);
    g_signal_connect(m_content, "script-message-with-reply-received::shell", G_CALLBACK(on_shell_message), this);
    // Both notices use the replying kind of handler: in this API generation
    // only it hands over a JSCValue.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, scripts::listen_handler,
                                                                           nullptr);
    g_signal_connect(m_content,
                     (std::string("script-message-with-reply-received::") + scripts::listen_handler).c_str(),
                     G_CALLBACK(on_listen), this);
    // Only when configured: a probe script reports timing marks through its own handler.
    if (m_config.report_first_script) {
        add_script(m_content, scripts::first_script_probe());
        webkit_user_content_manager_register_script_message_handler_with_reply(
            m_content, scripts::first_script_handler, nullptr);
        const std::string signal = std::string("script-message-with-reply-received::") + scripts::first_script_handler;
        g_signal_connect(m_content, signal.c_str(), G_CALLBACK(on_first_script), this);
    }

    // Developer extras follow automation. Windows never open automatically, and navigation
    // gestures are off so that a swipe cannot leave the page.
    g_autoptr(WebKitSettings) settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras",
        m_config.automation ? TRUE : FALSE, "enable-back-forward-navigation-gestures", FALSE, nullptr);

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
                                          m_content, "settings", settings, "is-controlled-by-automation",
                                          m_config.automation ? TRUE : FALSE, nullptr));
    // Channels are scaled from 0–255 to 0–1; for example, 255 becomes 1.0 and 0 stays 0.0.
    const GdkRGBA background{m_config.background.red / 255.0, m_config.background.green / 255.0,
                             m_config.background.blue / 255.0, m_config.background.alpha / 255.0};
    webkit_web_view_set_background_color(m_view, &background);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(m_view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    install_print_handler(m_view);
}

void GtkShell::emit_impl(std::string_view event, const json& payload)
{
    // Once the window is destroyed there is no view to run the script in, so the event is dropped.
    if (!m_view || m_window_gone)
        return;
    // A failure to deliver is not reported: a page that is not listening
    // simply misses the event.
    guarded([&] {
        const auto script = event_dispatch_script(event, payload);
        // No callback is passed, so the script's result is not awaited.
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

// Sends at once if the page has announced a listener for the event. Otherwise only the latest
// payload per event is kept, until on_listen hears of one.
void GtkShell::emit_when_listening_impl(std::string_view event, const json& payload)
{
    if (m_listening.contains(event)) {
        emit_impl(event, payload);
        return;
    }
    m_waiting_events.insert_or_assign(std::string(event), payload);
}

gboolean GtkShell::on_listen(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        const auto text = message_text(value);
        // Only text that m_key.open accepts counts; the opened text is the event's name.
        auto message = shell->m_key.open(text);
        if (!message)
            return; // not the page's own script: nothing to answer
        std::string event(*message);
        // Remembered until the next load starts, so later emit_when_listening calls for this event
        // go straight out.
        shell->m_listening.insert(event);
        if (auto waiting = shell->m_waiting_events.find(event); waiting != shell->m_waiting_events.end()) {
            auto payload = std::move(waiting->second);
            shell->m_waiting_events.erase(waiting);
            // The listener is in place: the notice is posted after it was added.
            shell->emit_impl(event, payload);
        }
    });
    // TRUE marks the message handled; no reply is sent.
    return TRUE;
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    // A new document has no listeners until its script announces them.
    if (event == WEBKIT_LOAD_STARTED)
        static_cast<GtkShell*>(self)->m_listening.clear();
}

void GtkShell::run_in_pool_impl(std::move_only_function<Outcome()> work, Reply reply)
{
    // Freed by the task data's destroy notify after the completion callback has run.
    auto* job = new PoolJob{std::move(work), std::move(reply), Outcome{}};
    GTask* task = g_task_new(
        nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            // Back on the UI thread, in the order the work finished.
            auto* done = static_cast<PoolJob*>(g_task_get_task_data(G_TASK(result)));
            done->reply.send(std::move(done->outcome));
        },
        nullptr);
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<PoolJob*>(data); });
    g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
        auto* current = static_cast<PoolJob*>(data);
        try {
            // Runs on a GIO worker thread and writes only outcome.
            current->outcome = current->work();
        } catch (...) {
            // Commands return their failures; this only keeps a stray
            // exception from taking the process down.
            current->outcome = std::unexpected(std::string(commands::background_task_failed_text));
        }
        g_task_return_boolean(running, TRUE);
    });
    // The running task holds its own reference until it completes, so the local one is dropped
    // now.
    g_object_unref(task);
}

void GtkShell::after_impl(std::chrono::milliseconds delay, std::move_only_function<void()> task)
{
    // The TimerJob is freed by the destroy notify after its single run, since the callback always
    // returns G_SOURCE_REMOVE.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            try {
                static_cast<TimerJob*>(data)->task();
            } catch (...) {
                // A timer's work has no one to answer; it must not end the process.
            }
            return G_SOURCE_REMOVE;
        },
        new TimerJob{std::move(task)}, [](gpointer data) { delete static_cast<TimerJob*>(data); });
}

int GtkShell::run_impl()
{
    // Returns after gtk_main_quit, which on_window_destroyed schedules. The exit code is always 0.
    gtk_main();
    return 0;
}

// Wraps a WebKit message reply as a Reply. Failures go back as error messages, and values as JSON
// parsed in the sender's JavaScript context. The reply and the context are both referenced so they
// outlive the signal handler until the Reply sends.
Reply reply_to(WebKitScriptMessageReply* reply, JSCValue* value)
{
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    struct Held {
        WebKitScriptMessageReply* reply;
        JSCContext* context;
        ~Held()
        {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        }
    };
    // Held's destructor drops both references when the Reply's function is destroyed, whether it
    // answered or not.
    auto held = std::make_unique<Held>(reply, context);
    return Reply([held = std::move(held)](Outcome outcome) {
        if (!outcome) {
            webkit_script_message_reply_return_error_message(held->reply, outcome.error().c_str());
            return;
        }
        std::string text;
        // Encoding can throw; the page then gets the generic failure text instead of no answer.
        try {
            text = bridge::encode_reply(*outcome);
        } catch (...) {
            webkit_script_message_reply_return_error_message(held->reply,
                                                             commands::background_task_failed_text.data());
            return;
        }
        JSCValue* result = jsc_value_new_from_json(held->context, text.c_str());
        webkit_script_message_reply_return_value(held->reply, result);
        g_object_unref(result);
    });
}

gboolean GtkShell::on_invoke_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        // The reply is wrapped first, so every path below, refusals included, has a Reply to
        // answer with.
        auto answer = reply_to(reply, value);
        const auto text = message_text(value);
        auto message = shell->m_key.open(text);
        if (!message) {
            answer.send(std::unexpected(std::string(refused_caller_text)));
            return;
        }
        // Commands that arrive before set_invoke_handler_impl has run are refused rather than
        // dropped.
        if (!shell->m_invoke) {
            answer.send(std::unexpected(std::string("the host is not ready for commands")));
            return;
        }
        // The handler now owns the answer and may send it later, for example through
        // run_in_pool_impl.
        shell->m_invoke(*message, std::move(answer));
    });
    return TRUE;
}

gboolean GtkShell::on_shell_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        auto answer = reply_to(reply, value);
        const auto text = message_text(value);
        auto message = shell->m_key.open(text);
        if (!message) {
            answer.send(std::unexpected(std::string(refused_caller_text)));
            return;
        }
        // A decoding failure goes back to the page as its own error text.
        auto request = decode_shell_request(*message);
        if (!request) {
            answer.send(std::unexpected(request.error()));
            return;
        }
        shell->handle_shell_request(std::move(*request), std::move(answer));
    });
    return TRUE;
}

void GtkShell::handle_shell_request(ShellRequest request, Reply reply)
{
    auto* parent = GTK_WINDOW(m_window);
    if (auto* open = std::get_if<OpenDialogRequest>(&request)) {
        run_open_dialog(parent, *open, std::move(reply));
    } else if (auto* save = std::get_if<SaveDialogRequest>(&request)) {
        run_save_dialog(parent, *save, std::move(reply));
    } else if (auto* url = std::get_if<OpenUrlRequest>(&request)) {
        // Only URLs that is_openable_url accepts reach open_url.
        if (!is_openable_url(url->url))
            reply.send(std::unexpected(std::string(refused_url_text)));
        else
            open_url(parent, url->url, std::move(reply));
    } else if (std::holds_alternative<EnableSpellChecking>(request)) {
        enable_spell_checking(m_context);
        reply.send(json(nullptr));
    } else if (auto* answer = std::get_if<CloseAnswer>(&request)) {
        reply.send(json(nullptr));
        if (answer->close && m_config.on_close_agreed)
            m_config.on_close_agreed();
        step(m_close.on_answer(answer->close));
    } else if (auto* watch = std::get_if<WatchFilesRequest>(&request)) {
        // Without configured watched files, the request is still acknowledged and nothing is
        // watched.
        if (m_watcher)
            m_watcher->watch(watch->files);
        reply.send(json(nullptr));
    }
}

gboolean GtkShell::on_first_script(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*,
                                   gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        const auto label = message_text(value);
        // insert().second is false for a label seen before.
        if (label.empty() || !shell->m_bench_marks_reported.insert(label).second)
            return; // each mark once: a later document does not count
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Prints the label and the wall-clock time as one number of nanoseconds, with tv_nsec
        // padded to nine digits: 12 s and 5 ns print as 12000000005. The flush puts the line out
        // at once.
        std::printf("%s %lld%09ld\n", label.c_str(), static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fflush(stdout);
    });
    return TRUE;
}

gboolean GtkShell::on_delete_event(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    shell->step(shell->m_close.on_close_request());
    return TRUE; // the page decides; see step()
}

void GtkShell::on_window_destroyed(GtkWidget*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    // The flag makes a repeated call do nothing, so only the first clears state and queues a quit.
    if (shell->m_window_gone)
        return;
    shell->m_window_gone = true;
    // m_view is cleared so that emit_impl and the automation session stop using the destroyed
    // view.
    shell->m_view = nullptr;
    shell->cancel_close_timer();
    // The process ends with its window, a moment later so that replies and
    // the window's disappearance are flushed first.
    g_timeout_add(static_cast<guint>(exit_delay.count()),
                  [](gpointer) -> gboolean {
                      gtk_main_quit();
                      return G_SOURCE_REMOVE;
                  },
                  nullptr);
}

void GtkShell::on_view_close(WebKitWebView*, gpointer self)
{
    // window.close() from the page, or a WebDriver session closing its window:
    // the request comes from the page's side, so it is not asked again.
    static_cast<GtkShell*>(self)->close_window();
}

// Every ClosePrompt result goes through here, so the timer and the window always follow the state
// machine.
void GtkShell::step(ClosePrompt::Step next)
{
    switch (next) {
    case ClosePrompt::Step::nothing:
        break;
    case ClosePrompt::Step::ask_page:
        emit_impl(close_requested_event, nullptr);
        arm_close_timer();
        break;
    case ClosePrompt::Step::arm_timer:
        arm_close_timer();
        break;
    case ClosePrompt::Step::cancel_timer:
        cancel_close_timer();
        break;
    case ClosePrompt::Step::close_window:
        close_window();
        break;
    }
}

void GtkShell::arm_close_timer()
{
    // Cancelling first keeps at most one close timer. The callback zeroes the id before stepping,
    // since returning G_SOURCE_REMOVE removes the source and it must not be removed twice.
    cancel_close_timer();
    m_close_timer = g_timeout_add(static_cast<guint>(close_answer_timeout.count()),
                                  [](gpointer self) -> gboolean {
                                      auto* shell = static_cast<GtkShell*>(self);
                                      shell->m_close_timer = 0;
                                      shell->step(shell->m_close.on_timeout());
                                      return G_SOURCE_REMOVE;
                                  },
                                  this);
}

void GtkShell::cancel_close_timer()
{
    // An id of zero means no timer is armed.
    if (m_close_timer) {
        g_source_remove(m_close_timer);
        m_close_timer = 0;
    }
}

void GtkShell::close_window()
{
    // on_view_close reaches this without ClosePrompt, so the timer is cancelled here as well.
    cancel_close_timer();
    if (m_window && !m_window_gone)
        gtk_widget_destroy(m_window); // on_window_destroyed schedules the exit
}

gboolean GtkShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    // Under automation the WebDriver session answers the page's dialogs.
    if (shell->m_config.automation)
        return FALSE;
    // Returning TRUE means the shell handled the dialog; FALSE leaves it to WebKit.
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        show_alert(GTK_WINDOW(shell->m_window), shell->m_config.title.c_str(),
                   webkit_script_dialog_get_message(dialog));
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        shell->show_confirm(dialog);
        return TRUE;
    default:
        return FALSE; // prompt and before-unload keep the engine's own dialogs
    }
}

void GtkShell::show_confirm(WebKitScriptDialog* dialog)
{
    // The reference is released once, either in the response handler or in the destroy notify.
    webkit_script_dialog_ref(dialog);
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window),
                                            GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s",
                                            webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), m_config.title.c_str());
    struct Pending {
        GtkShell* shell;
        WebKitScriptDialog* dialog;
    };
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* box, gint response, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            webkit_script_dialog_confirm_set_confirmed(pending->dialog, response == GTK_RESPONSE_OK);
            webkit_script_dialog_close(pending->dialog);
            webkit_script_dialog_unref(pending->dialog);
            // The cleared pointer tells the destroy notify, which runs during the destroy below,
            // that the page has its answer.
            pending->dialog = nullptr;
            // Copied out first because destroying the box frees pending.
            auto* shell = pending->shell;
            gtk_widget_destroy(GTK_WIDGET(box)); // frees `pending`
            // Counted as closed only after the box is gone; the last dialog to close re-arms a
            // deferred close timer.
            shell->step(shell->m_close.on_page_dialog(false));
        }),
        new Pending{this, dialog},
        [](gpointer data, GClosure*) {
            auto* pending = static_cast<Pending*>(data);
            // Destroyed with the window before an answer: the page gets Cancel.
            if (pending->dialog) {
                webkit_script_dialog_confirm_set_confirmed(pending->dialog, FALSE);
                webkit_script_dialog_close(pending->dialog);
                webkit_script_dialog_unref(pending->dialog);
            }
            delete pending;
        },
        GConnectFlags(0));
    // Counted before showing, so a close timeout while the box is up defers instead of closing.
    step(m_close.on_page_dialog(true));
    gtk_widget_show(box);
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->m_config.program_name.c_str());
    // The session reports the program's name and the app_version_* numbers.
    webkit_application_info_set_version(info, app_version_major, app_version_minor, app_version_patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* GtkShell::on_automation_create_web_view(WebKitAutomationSession*, gpointer self)
{
    // The session drives the one window there is.
    return static_cast<GtkShell*>(self)->m_view;
}

} // namespace velloran::platform::gtk
