// The page's channels to the host: its commands ("invoke"), the shell's own
// operations ("shell"), the events it listens to, and events sent to it.

#include "platform/gtk/gtk_shell.hpp"

#include <cstdio>
#include <ctime>

#include "bridge/message.hpp"
#include "commands/result.hpp"
#include "commands/unicode.hpp"
#include "platform/gtk/spell_checking.hpp"
#include "platform/page_scripts.hpp"

namespace velloran::platform::gtk {

namespace {

// Returns "" for a missing or non-string value, so the key check that follows refuses it like any
// other bad message.
std::string message_text(JSCValue* value)
{
    if (!value || !jsc_value_is_string(value))
        return {};
    g_autofree char* text = jsc_value_to_string(value);
    return text ? text : "";
}

// Injected into the top frame only, before the document's own scripts run. The manager keeps its
// own reference, so this one is released at once.
void add_script(WebKitUserContentManager* content, std::string_view source)
{
    std::string text(source);
    auto* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// Answers a call from the page: `handle` gets the message without its key and
// the reply owed; a message from anywhere but the page's own script is refused.
template <typename Handle>
void answer_page_call(const PageKey& key, JSCValue* value, WebKitScriptMessageReply* reply, Handle&& handle)
{
    guarded([&] {
        // The answer exists before any check, so a refused or failing message still gets a reply.
        auto answer = reply_to(reply, value);
        const auto text = message_text(value);
        // Yields the message without its key, or nothing when the key does not match.
        auto message = key.open(text);
        if (!message) {
            answer.send(std::unexpected(std::string(refused_caller_text)));
            return;
        }
        handle(*message, std::move(answer));
    });
}

// Each name gets its own handler, because the signal detail is the handler name; the page posts to
// that name to reach `handler`.
void handle_messages(WebKitUserContentManager* content, const char* name, GCallback handler, gpointer self)
{
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name, nullptr);
    const std::string signal = std::string("script-message-with-reply-received::") + name;
    g_signal_connect(content, signal.c_str(), handler, self);
}

} // namespace

// Scripts run in the order added, so the bridge comes first. The startup script gets null for the
// session when it has no tabs.
void GtkShell::open_page_channel()
{
    // First: the page's channels, which the other scripts use.
    add_script(m_content, scripts::bridge(m_key));
    add_script(m_content, scripts::events(m_config.held_events));
    const auto& session = m_config.startup_session;
    add_script(m_content, scripts::startup(m_config.startup_settings,
        session.tabs.empty() ? json() : json(commands::session_to_json(session))));
    add_script(m_content, scripts::link_opener());
    handle_messages(m_content, "invoke", G_CALLBACK(on_invoke_message), this);
    handle_messages(m_content, "shell", G_CALLBACK(on_shell_message), this);
    // Both notices use the replying kind of handler: in this API generation
    // only it hands over a JSCValue.
    handle_messages(m_content, scripts::listen_handler, G_CALLBACK(on_listen), this);
    // Both the probe script and its handler are added only when first-script reporting is
    // configured.
    if (m_config.report_first_script) {
        add_script(m_content, scripts::first_script_probe());
        handle_messages(m_content, scripts::first_script_handler, G_CALLBACK(on_first_script), this);
    }
}

// Does nothing once the view or window is gone. The script runs without a completion callback, so
// its result and any JavaScript error are never seen.
void GtkShell::emit_impl(std::string_view event, const json& payload)
{
    if (!m_view || m_window_gone)
        return;
    // A failure to deliver is not reported: a page that is not listening
    // simply misses the event.
    guarded([&] {
        const auto script = event_dispatch_script(event, payload);
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

// Sends at once to a page that has announced a listener for `event`; otherwise it queues. Arrays
// merge: waiting [a] plus new [b] gives [a, b]. Any other combination replaces what waited.
void GtkShell::emit_when_listening_impl(std::string_view event, const json& payload)
{
    if (m_listening.contains(event)) {
        emit_impl(event, payload);
        return;
    }
    auto waiting = m_waiting_events.find(event);
    if (waiting != m_waiting_events.end() && waiting->second.is_array() && payload.is_array()) {
        // Documents handed over by a later start while the page still loads
        // join those it was started with.
        for (const auto& item : payload)
            waiting->second.push_back(item);
        return;
    }
    m_waiting_events.insert_or_assign(std::string(event), payload);
}

// The message carries the event name. Any queued payload is removed from the queue before it is
// sent, so it is delivered only once. The reply is never used.
gboolean GtkShell::on_listen(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        const auto text = message_text(value);
        auto message = shell->m_key.open(text);
        if (!message)
            return; // not the page's own script: nothing to answer
        std::string event(*message);
        shell->m_listening.insert(event);
        if (auto waiting = shell->m_waiting_events.find(event); waiting != shell->m_waiting_events.end()) {
            auto payload = std::move(waiting->second);
            shell->m_waiting_events.erase(waiting);
            // The listener is in place: the notice is posted after it was added.
            shell->emit_impl(event, payload);
        }
    });
    return TRUE;
}

// Queued events are kept across a new load. They are sent when the new document announces its
// listeners.
void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    // A new document has no listeners until its script announces them.
    if (event == WEBKIT_LOAD_STARTED)
        static_cast<GtkShell*>(self)->m_listening.clear();
}

// Holds the reply and the JavaScript context alive inside the returned callback. They are released
// when the callback is destroyed, whether or not it has sent.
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
    auto held = std::make_unique<Held>(reply, context);
    return Reply([held = std::move(held)](Outcome outcome) {
        // An error outcome reaches the page as an error message rather than a value.
        if (!outcome) {
            webkit_script_message_reply_return_error_message(held->reply, outcome.error().c_str());
            return;
        }
        if (outcome->is_string()) {
            // A long text (a vault's listing is megabytes) is handed over as
            // it is: parsed as JSON it would cost the UI thread an escaped
            // copy and a parse for nothing.
            const auto& plain = outcome->get_ref<const std::string&>();
            // Only valid UTF-8 with no NUL byte takes the direct path. Any other string goes
            // through JSON encoding below.
            if (commands::is_valid_utf8(plain) && plain.find('\0') == std::string::npos) {
                g_autoptr(GBytes) bytes = g_bytes_new(plain.data(), plain.size());
                JSCValue* result = jsc_value_new_string_from_bytes(held->context, bytes);
                webkit_script_message_reply_return_value(held->reply, result);
                g_object_unref(result);
                return;
            }
        }
        // Non-strings, and strings that fail the check, are encoded as JSON and parsed back into a
        // value in the page's context.
        std::string text;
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

// Calls reach m_invoke, which takes over the answer. Until m_invoke is set, each call is refused
// with a "not ready" text.
gboolean GtkShell::on_invoke_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    answer_page_call(shell->m_key, value, reply, [shell](std::string_view message, Reply answer) {
        if (!shell->m_invoke) {
            answer.send(std::unexpected(std::string("the host is not ready for commands")));
            return;
        }
        shell->m_invoke(message, std::move(answer));
    });
    return TRUE;
}

// A message that does not decode as a shell request is answered with the decoder's error text.
gboolean GtkShell::on_shell_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    answer_page_call(shell->m_key, value, reply, [shell](std::string_view message, Reply answer) {
        auto request = decode_shell_request(message);
        if (!request) {
            answer.send(std::unexpected(request.error()));
            return;
        }
        shell->handle_shell_request(std::move(*request), std::move(answer));
    });
    return TRUE;
}

// Picks the branch by the request's alternative. Each branch either answers at once or hands the
// reply to the helper, which then owes the answer. File watching is answered even when there is no
// watcher.
void GtkShell::handle_shell_request(ShellRequest request, Reply reply)
{
    auto* parent = GTK_WINDOW(m_window);
    if (auto* open = std::get_if<OpenDialogRequest>(&request)) {
        run_open_dialog(parent, *open, std::move(reply));
    } else if (auto* save = std::get_if<SaveDialogRequest>(&request)) {
        run_save_dialog(parent, *save, std::move(reply));
    } else if (auto* url = std::get_if<OpenUrlRequest>(&request)) {
        if (!is_openable_url(url->url))
            reply.send(std::unexpected(std::string(refused_url_text)));
        else
            open_url(parent, url->url, std::move(reply));
    } else if (auto* local = std::get_if<OpenLocalFileRequest>(&request)) {
        open_local_file(parent, local->path, std::move(reply));
    } else if (std::holds_alternative<EnableSpellChecking>(request)) {
        enable_spell_checking(m_context);
        reply.send(json(nullptr));
    } else if (auto* answer = std::get_if<CloseAnswer>(&request)) {
        // The page has its answer before the session callback and the close step run.
        reply.send(json(nullptr));
        if (answer->close && m_config.on_close_agreed)
            m_config.on_close_agreed(answer->session);
        step(m_close.on_answer(answer->close));
    } else if (auto* watch = std::get_if<WatchFilesRequest>(&request)) {
        if (m_watcher)
            m_watcher->watch(watch->files);
        reply.send(json(nullptr));
    } else if (auto* vault = std::get_if<WatchVaultRequest>(&request)) {
        m_vault_watch->follow(std::move(vault->root), std::move(reply));
    } else if (auto* copy = std::get_if<TrashConflictCopy>(&request)) {
        trash_conflict_copy(copy->path, std::move(reply));
    } else if (std::holds_alternative<ReadClipboardImage>(request)) {
        read_clipboard_image(std::move(reply));
    }
}

// Prints each label once for the life of the shell, as wall-clock seconds followed by nine-digit
// nanoseconds. Seconds 12 with nanoseconds 5 print as "12000000005".
gboolean GtkShell::on_first_script(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*,
                                   gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    guarded([&] {
        const auto label = message_text(value);
        if (label.empty() || !shell->m_bench_marks_reported.insert(label).second)
            return; // each mark once: a later document does not count
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%s %lld%09ld\n", label.c_str(), static_cast<long long>(now.tv_sec), now.tv_nsec);
        // Flushed so that a reader of the pipe sees the mark right away.
        std::fflush(stdout);
    });
    return TRUE;
}

} // namespace velloran::platform::gtk
