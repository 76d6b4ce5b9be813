/*
 * Watches each open tab's file with a GIO monitor and turns a burst of events on a path into one
 * check after a short settle timer. The check runs on a GIO worker thread, and its change is
 * reported on the UI thread only if the path is still watched. Mutable state lives in a shared
 * State that timers, signal handlers and worker jobs hold only weakly, so work finishing after the
 * FileWatcher is gone does nothing. Whether an event is a real change is decided by
 * WatchedFiles::check, not here.
 */
#include "platform/gtk/file_watcher.hpp"

#include <map>
#include <set>
#include <string>

#include <gio/gio.h>

namespace velloran::platform::gtk {

namespace {

// A save is a burst of events (write, close, rename); one check after it settles.
constexpr guint settle_ms = 100;

} // namespace

// Held through a shared_ptr so weak_from_this works for the jobs. It is only touched on the UI
// thread; worker checks use their own copy of files.
struct FileWatcher::State : std::enable_shared_from_this<FileWatcher::State> {
    std::shared_ptr<commands::WatchedFiles> files;
    Report report;
    std::map<std::string, GFileMonitor*> monitors;
    /// Checks waiting for a burst of events to settle, by path.
    std::map<std::string, guint> settling;

    struct PathJob {
        std::weak_ptr<State> state;
        std::string path;
    };

    struct CheckJob {
        std::weak_ptr<State> state;
        std::shared_ptr<commands::WatchedFiles> files;
        std::string path;
        std::optional<commands::WatchedFiles::Change> change;
    };

    void schedule(const std::string& path)
    {
        // Unwatched paths are ignored. A path already settling keeps its one pending timer, so a
        // write, close and rename together yield one check.
        if (!monitors.contains(path) || settling.contains(path))
            return;
        auto* job = new PathJob{weak_from_this(), path};
        // The timer id is stored so that drop_monitor can remove a pending check. The job is freed
        // by the destroy notify whether the timer fires or is removed.
        settling[path] = g_timeout_add_full(
            G_PRIORITY_DEFAULT, settle_ms,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<PathJob*>(data);
                if (auto state = job->state.lock()) {
                    // Erased before the check starts, so events that arrive during the check
                    // schedule a fresh one.
                    state->settling.erase(job->path);
                    state->check_in_pool(job->path);
                }
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<PathJob*>(data); });
    }

    // The check may read the whole file; the UI thread only hears its outcome.
    void check_in_pool(const std::string& path)
    {
        // The job holds its own shared_ptr to files, so the worker can keep using it even if the
        // State is gone.
        auto* job = new CheckJob{weak_from_this(), files, path, std::nullopt};
        GTask* task = g_task_new(
            nullptr, nullptr,
            [](GObject*, GAsyncResult* result, gpointer) {
                auto* done = static_cast<CheckJob*>(g_task_get_task_data(G_TASK(result)));
                auto state = done->state.lock();
                // A path that stopped being watched while its check ran gets no report.
                if (state && done->change && state->monitors.contains(done->path))
                    state->report(*done->change);
            },
            nullptr);
        g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<CheckJob*>(data); });
        g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
            auto* current = static_cast<CheckJob*>(data);
            try {
                current->change = current->files->check(current->path);
            } catch (...) {
                // Out of memory: no report; the next event brings another check.
            }
            g_task_return_boolean(running, TRUE);
        });
        // The running task holds its own reference until it completes, so the local one is dropped
        // now.
        g_object_unref(task);
    }

    static void on_event(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data)
    {
        // Permissions and times alone change no text.
        if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED || event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT)
            return;
        // This PathJob belongs to the signal connection and is freed when the handler is
        // disconnected with the monitor.
        auto* job = static_cast<PathJob*>(data);
        if (auto state = job->state.lock())
            state->schedule(job->path);
    }

    void add_monitor(const std::string& path)
    {
        g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
        // Not watched when the system refuses (out of inotify watches): the
        // tab still works, it only misses outside changes.
        GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
        if (!monitor)
            return;
        g_signal_connect_data(monitor, "changed", G_CALLBACK(on_event), new PathJob{weak_from_this(), path},
            [](gpointer data, GClosure*) { delete static_cast<PathJob*>(data); }, GConnectFlags(0));
        monitors[path] = monitor;
    }

    void drop_monitor(std::map<std::string, GFileMonitor*>::iterator monitor)
    {
        // A pending settle timer is removed first so that it cannot fire for an unwatched path.
        if (auto timer = settling.find(monitor->first); timer != settling.end()) {
            g_source_remove(timer->second);
            settling.erase(timer);
        }
        // Cancelling stops further events before the reference is dropped.
        g_file_monitor_cancel(monitor->second);
        g_object_unref(monitor->second);
        monitors.erase(monitor);
    }
};

FileWatcher::FileWatcher(std::shared_ptr<commands::WatchedFiles> files, Report report)
    : m_state(std::make_shared<State>())
{
    m_state->files = std::move(files);
    m_state->report = std::move(report);
    // A check that our own save held back comes due on a pool thread.
    m_state->files->set_recheck([weak = std::weak_ptr<State>(m_state)](const std::string& path) {
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<State::PathJob*>(data);
                if (auto state = job->state.lock())
                    state->schedule(job->path);
                return G_SOURCE_REMOVE;
            },
            new State::PathJob{weak, path}, [](gpointer data) { delete static_cast<State::PathJob*>(data); });
    });
}

FileWatcher::~FileWatcher()
{
    // The hook is cleared first, so files no longer calls into this watcher's state.
    m_state->files->set_recheck(nullptr);
    // Each drop erases its entry, so begin() moves on until the map is empty.
    while (!m_state->monitors.empty())
        m_state->drop_monitor(m_state->monitors.begin());
}

void FileWatcher::watch(const std::vector<commands::WatchedFiles::File>& files)
{
    // Updates the page's versions in files and returns the paths that need a check at once.
    const auto to_check = m_state->files->watch(files);
    std::set<std::string> wanted;
    for (const auto& file : files)
        wanted.insert(file.path);
    for (auto monitor = m_state->monitors.begin(); monitor != m_state->monitors.end();) {
        // The next iterator is taken before drop_monitor erases the current entry, which would
        // invalidate it.
        auto next = std::next(monitor);
        if (!wanted.contains(monitor->first))
            m_state->drop_monitor(monitor);
        monitor = next;
    }
    for (const auto& path : wanted)
        if (!m_state->monitors.contains(path))
            m_state->add_monitor(path);
    // Scheduled only after the monitors exist, because schedule skips paths without one; a path
    // whose monitor could not be created is never checked.
    for (const auto& path : to_check)
        m_state->schedule(path);
}

} // namespace velloran::platform::gtk
