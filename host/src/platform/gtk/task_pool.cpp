// The shell's task pool and timers: work off the UI thread whose outcome comes
// back to it, and work for the UI thread later.

#include "platform/gtk/gtk_shell.hpp"

#include "commands/result.hpp"

namespace velloran::platform::gtk {

namespace {

struct PoolJob {
    std::move_only_function<Outcome()> work;
    Reply reply;
    Outcome outcome;
};

struct TimerJob {
    std::move_only_function<void()> task;
};

} // namespace

void GtkShell::run_in_pool_impl(std::move_only_function<Outcome()> work, Reply reply)
{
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
            current->outcome = current->work();
        } catch (...) {
            // Commands return their failures; this only keeps a stray
            // exception from taking the process down.
            current->outcome = std::unexpected(std::string(commands::background_task_failed_text));
        }
        g_task_return_boolean(running, TRUE);
    });
    g_object_unref(task);
}

void GtkShell::after_impl(std::chrono::milliseconds delay, std::move_only_function<void()> task)
{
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

} // namespace velloran::platform::gtk
