#pragma once

// The desktop shell around the page: one window, one web view, the page's two
// channels to the host, host-to-page events, the task pool and the event loop.
// Public methods are non-virtual and forward to one protected *_impl that each
// backend (today GTK + WebKitGTK) provides; nothing here names a toolkit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/result.hpp"
#include "commands/session_store.hpp"
#include "version.hpp"

namespace velloran::resources {
struct Table;
}

namespace velloran::commands {
class WatchedFiles;
}

namespace velloran::platform {

/// Insertion-ordered, like the bridge's replies.
using json = nlohmann::ordered_json;
using commands::result;

/// A command's outcome as the page receives it: a JSON value or an error text.
using Outcome = result<json>;

struct Rgba {
    std::uint8_t red, green, blue, alpha;
};

/// Everything the shell is built from; fixed at start-up.
struct ShellConfig {
    std::string title = "Velloran Pro";
    /// The executable's name; automation clients identify the browser by it.
    std::string program_name = "velloran-pro";
    std::string version = std::string(app_version);
    int width = 1440;
    int height = 900;
    int min_width = 880;
    int min_height = 560;
    /// Painted by the window and the web view until the page paints itself.
    Rgba background{22, 24, 31, 255};
    /// The page served to the web view; must outlive the shell.
    const resources::Table* page = nullptr;
    /// Lets a WebDriver session drive the window (end-to-end tests only).
    bool automation = false;
    /// Prints a timestamp when the page's own scripts have run (benchmarks only).
    bool report_first_script = false;
    /// Events the host will send with `emit_when_listening` from the start;
    /// the page learns their names before its own code runs.
    std::vector<std::string> held_events;
    /// The stored settings record, null when there is none the host could
    /// read; the page has it before its own code runs.
    json startup_settings;
    /// The files the page asks to have watched (`watch_files`) and the
    /// versions it knows, shared with the commands that read and write them.
    /// Changes found are sent as "file://changed". None: nothing is watched.
    std::shared_ptr<commands::WatchedFiles> watched_files;
    /// Runs on the UI thread when the page agreed to close the window (its
    /// `close_answer`), before the window goes, with the session the page
    /// sent along; not when the window closes because the page did not answer.
    std::function<void(const std::optional<commands::Session>&)> on_close_agreed;
    /// The name this start registers on the session bus (app::instance_id);
    /// a start that finds it taken hands `hand_over` to the window that holds
    /// it. Empty, or no session bus: the start runs as its own instance.
    std::string instance_id;
    /// What this start asks a window already running to open: the documents
    /// (relative to this process's working folder) and the text read from
    /// standard input. Nothing at all: that window only comes to the front.
    struct HandOver {
        std::vector<std::string> documents;
        std::optional<std::string> text;
    } hand_over;
    /// The session stored when the window was last closed normally; the page
    /// has it before its own code runs, and decides whether to open it again.
    commands::Session startup_session;
};

/// The one answer owed to one page call. Move-only; send it once, on the UI
/// thread. Dropping it unsent answers the page with an error, so a call can
/// never hang.
class Reply {
public:
    using Sender = std::move_only_function<void(Outcome)>;

    explicit Reply(Sender sender) : m_sender(std::move(sender)) {}
    // A moved-from function object is only "valid but unspecified": clear it
    // so the source can never answer too.
    Reply(Reply&& other) noexcept : m_sender(std::move(other.m_sender)) { other.m_sender = nullptr; }
    Reply& operator=(Reply&& other) noexcept
    {
        if (this != &other) {
            drop();
            m_sender = std::move(other.m_sender);
            other.m_sender = nullptr;
        }
        return *this;
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { drop(); }

    /// UI thread.
    void send(Outcome outcome)
    {
        if (!m_sender)
            return;
        auto sender = std::move(m_sender);
        m_sender = nullptr;
        sender(std::move(outcome));
    }

private:
    void drop()
    {
        if (m_sender)
            send(std::unexpected(std::string("the host dropped the call")));
    }

    Sender m_sender;
};

/// What a later start of the program handed to this window: absolute paths,
/// in the order given, and a text to open untitled.
struct OpenRequest {
    std::vector<std::string> documents;
    std::optional<std::string> text;
};

/// Receives what a later start handed over. Called on the UI thread.
using OpenHandler = std::function<void(OpenRequest request)>;

/// Receives the text of each `invoke` message. Called on the UI thread, in
/// arrival order.
using InvokeHandler = std::function<void(std::string_view message, Reply reply)>;

class Shell {
public:
    virtual ~Shell() = default;
    Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    /// Installs the handler of page commands; before show(). UI thread.
    void set_invoke_handler(InvokeHandler handler) { set_invoke_handler_impl(std::move(handler)); }

    /// Installs the handler of what later starts hand over; before show().
    /// The window comes to the front by itself. UI thread.
    void set_open_handler(OpenHandler handler) { set_open_handler_impl(std::move(handler)); }

    /// Creates and shows the window and starts loading the page. UI thread.
    void show() { show_impl(); }

    /// Sends `event` with `payload` to every listener of the page; a page that
    /// is not listening misses it. UI thread.
    void emit(std::string_view event, const json& payload) { emit_impl(event, payload); }

    /// Sends `event` once: now if the page already listens to it, otherwise
    /// as soon as it starts listening. A slow start then does not lose the
    /// event; a page that never listens never receives it. Arrays sent for
    /// the same event before the page listens arrive as one, in order; any
    /// other payload replaces the one waiting. UI thread.
    void emit_when_listening(std::string_view event, const json& payload)
    {
        emit_when_listening_impl(event, payload);
    }

    /// Runs `work` on the task pool and sends its outcome through `reply` on
    /// the UI thread, in the order the work finishes. UI thread.
    void run_in_pool(std::move_only_function<Outcome()> work, Reply reply)
    {
        run_in_pool_impl(std::move(work), std::move(reply));
    }

    /// Runs `task` once on the UI thread after `delay`. UI thread.
    void after(std::chrono::milliseconds delay, std::move_only_function<void()> task)
    {
        after_impl(delay, std::move(task));
    }

    /// Adds the document at `path` (absolute, or relative to the working
    /// folder) to the desktop's recent files, as a Markdown file this program
    /// opens. UI thread.
    void add_recent_document(std::string_view path) { add_recent_document_impl(path); }

    /// Runs the event loop until the window has closed; the process's exit
    /// status. UI thread.
    int run() { return run_impl(); }

protected:
    virtual void set_invoke_handler_impl(InvokeHandler handler) = 0;
    virtual void set_open_handler_impl(OpenHandler handler) = 0;
    virtual void show_impl() = 0;
    virtual void emit_impl(std::string_view event, const json& payload) = 0;
    virtual void emit_when_listening_impl(std::string_view event, const json& payload) = 0;
    virtual void run_in_pool_impl(std::move_only_function<Outcome()> work, Reply reply) = 0;
    virtual void after_impl(std::chrono::milliseconds delay, std::move_only_function<void()> task) = 0;
    virtual void add_recent_document_impl(std::string_view path) = 0;
    virtual int run_impl() = 0;
};

/// Starts the platform's toolkit and builds the shell, or says why the
/// toolkit cannot start (no display, for instance). Null when a window of
/// the same instance (config.instance_id) already runs and has been handed
/// config.hand_over: this process is done. Call once, on the thread that
/// becomes the UI thread. `argc`/`argv` may lose toolkit options.
result<std::unique_ptr<Shell>> create_shell(ShellConfig config, int& argc, char**& argv);

/// The script that sends `event` with `payload` to the page's listeners. The
/// payload travels as JSON text, never spliced in raw. Any thread.
std::string event_dispatch_script(std::string_view event, const json& payload);

} // namespace velloran::platform
