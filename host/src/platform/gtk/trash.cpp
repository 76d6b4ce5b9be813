// Conflict copies go to the desktop's trash through GIO, so a copy moved away
// by mistake can be taken back from the file manager. The check and the move
// run on a GIO worker thread: a folder on a slow or hung mount must not stall
// the window; the answer is carried back to the UI thread.

#include <memory>
#include <string>

#include "commands/sync_conflicts.hpp"
#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {

struct TrashJob {
    std::string path;
    Reply reply;
    std::string error;
};

void trash_in_thread(GTask* task, gpointer, gpointer data, GCancellable*)
{
    auto* job = static_cast<TrashJob*>(data);
    if (auto allowed = commands::check_trashable_conflict_copy(job->path); !allowed) {
        job->error = allowed.error();
    } else {
        g_autoptr(GFile) file = g_file_new_for_path(job->path.c_str());
        g_autoptr(GError) error = nullptr;
        if (!g_file_trash(file, nullptr, &error))
            job->error = "Could not move to the trash: " + std::string(error ? error->message : "unknown error");
    }
    g_task_return_boolean(task, TRUE);
}

} // namespace

void trash_conflict_copy(const std::string& path, Reply reply)
{
    auto* job = new TrashJob{path, std::move(reply), {}};
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<TrashJob*>(g_task_get_task_data(G_TASK(result)));
        if (job->error.empty())
            job->reply.send(json(nullptr));
        else
            job->reply.send(std::unexpected(job->error));
    }, nullptr);
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<TrashJob*>(data); });
    g_task_run_in_thread(task, trash_in_thread);
}

} // namespace velloran::platform::gtk
