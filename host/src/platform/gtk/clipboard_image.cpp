// A picture on the system clipboard, for a paste: WebKitGTK gives the page's
// paste event no picture data (its clipboardData is empty when the clipboard
// holds only a picture), so the page asks for it here. A PNG the clipboard's
// owner offers is taken as it is; another format the toolkit can read is
// encoded as PNG on a GIO worker thread, as a large screenshot takes a while.

#include <memory>
#include <string>

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {

struct EncodeJob {
    Reply reply;
    GdkPixbuf* pixbuf;
    std::string base64;
    std::string error;

    ~EncodeJob() { g_object_unref(pixbuf); }
};

std::string base64_of(const guchar* bytes, gsize size)
{
    g_autofree gchar* text = g_base64_encode(bytes, size);
    return text;
}

void encode_in_thread(GTask* task, gpointer, gpointer data, GCancellable*)
{
    auto* job = static_cast<EncodeJob*>(data);
    gchar* buffer = nullptr;
    gsize size = 0;
    g_autoptr(GError) error = nullptr;
    if (gdk_pixbuf_save_to_buffer(job->pixbuf, &buffer, &size, "png", &error, nullptr)) {
        job->base64 = base64_of(reinterpret_cast<const guchar*>(buffer), size);
        g_free(buffer);
    } else {
        job->error = error ? error->message : "the picture could not be encoded";
    }
    g_task_return_boolean(task, TRUE);
}

void on_image(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data)
{
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    if (pixbuf == nullptr) {
        reply->send(json(nullptr));
        return;
    }
    auto* job = new EncodeJob{std::move(*reply), GDK_PIXBUF(g_object_ref(pixbuf)), {}, {}};
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<EncodeJob*>(g_task_get_task_data(G_TASK(result)));
        if (job->error.empty())
            job->reply.send(json(std::move(job->base64)));
        else
            job->reply.send(std::unexpected(job->error));
    }, nullptr);
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<EncodeJob*>(data); });
    g_task_run_in_thread(task, encode_in_thread);
}

void on_png(GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data)
{
    gint length = 0;
    const guchar* bytes = selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
    if (bytes == nullptr || length <= 0) {
        // No PNG offered: perhaps a picture in another format.
        gtk_clipboard_request_image(clipboard, on_image, data);
        return;
    }
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    reply->send(json(base64_of(bytes, static_cast<gsize>(length))));
}

} // namespace

void read_clipboard_image(Reply reply)
{
    // GTK calls back exactly once, with empty data when nothing is offered.
    gtk_clipboard_request_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        gdk_atom_intern_static_string("image/png"), on_png, new Reply(std::move(reply)));
}

} // namespace velloran::platform::gtk
