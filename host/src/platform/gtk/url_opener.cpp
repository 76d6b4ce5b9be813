// Hands web and mail addresses, and the local files documents link to, to the
// user's default programs through GIO, which starts the handler directly: no
// shell ever sees the address.

#include <memory>

#include "commands/local_image.hpp"
#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

void open_local_file(GtkWindow* parent, const std::string& path, Reply reply)
{
    // A quick look at one path; the launch itself is asynchronous.
    if (commands::local_path_kind(path) == commands::LocalPathKind::missing) {
        reply.send(std::unexpected(commands::not_found_text(path)));
        return;
    }
    g_autoptr(GError) error = nullptr;
    g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        reply.send(std::unexpected(commands::not_found_text(path)));
        return;
    }
    open_url(parent, uri, std::move(reply));
}

void open_url(GtkWindow* parent, const std::string& url, Reply reply)
{
    g_autoptr(GdkAppLaunchContext) launch =
        gdk_display_get_app_launch_context(parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default());
    g_app_info_launch_default_for_uri_async(
        url.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Reply> pending(static_cast<Reply*>(data));
            g_autoptr(GError) error = nullptr;
            if (g_app_info_launch_default_for_uri_finish(result, &error))
                pending->send(json(nullptr));
            else
                pending->send(std::unexpected(std::string(error ? error->message : "could not open URL")));
        },
        new Reply(std::move(reply)));
}

} // namespace velloran::platform::gtk
