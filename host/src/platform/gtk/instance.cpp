// One window for every file: the first start for a user and data folder
// registers the instance's name on the session bus (GtkApplication with
// HANDLES_OPEN); a later start finds the name taken, hands its documents and
// its standard input to that window and ends. Without a bus, GApplication
// registers locally and every start is its own instance, as before.

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

result<bool> hand_over_to_running_instance(GApplication* application, const ShellConfig::HandOver& hand_over)
{
    // Declared before registering, so the running window's list of actions,
    // which a later start reads as it registers, has it.
    g_autoptr(GSimpleAction) open_text = g_simple_action_new(open_text_action, G_VARIANT_TYPE_STRING);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(open_text));

    g_autoptr(GError) error = nullptr;
    if (!g_application_register(application, nullptr, &error))
        return std::unexpected(std::string(error ? error->message : "the application could not register"));
    if (!g_application_get_is_remote(application))
        return false;

    std::vector<GFile*> files;
    for (const auto& document : hand_over.documents)
        files.push_back(g_file_new_for_commandline_arg(document.c_str()));
    if (hand_over.text)
        g_action_group_activate_action(G_ACTION_GROUP(application), open_text_action,
                                       g_variant_new_string(hand_over.text->c_str()));
    if (!files.empty())
        g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
    else if (!hand_over.text)
        g_application_activate(application);
    for (auto* file : files)
        g_object_unref(file);
    // The calls above are only queued on the bus connection.
    if (auto* bus = g_application_get_dbus_connection(application))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    return true;
}

void GtkShell::set_open_handler_impl(OpenHandler handler) { m_open = std::move(handler); }

void GtkShell::serve_later_starts()
{
    if (!m_application)
        return;
    g_signal_connect(m_application, "open", G_CALLBACK(on_application_open), this);
    g_signal_connect(m_application, "activate", G_CALLBACK(on_application_activate), this);
    if (auto* action = g_action_map_lookup_action(G_ACTION_MAP(m_application), open_text_action))
        g_signal_connect(action, "activate", G_CALLBACK(on_open_text), this);
}

void GtkShell::release_instance_name()
{
    if (!m_application)
        return;
    auto* bus = g_application_get_dbus_connection(G_APPLICATION(m_application));
    const char* name = g_application_get_application_id(G_APPLICATION(m_application));
    if (!bus || !name)
        return;
    g_autoptr(GVariant) answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
}

void GtkShell::bring_to_front()
{
    if (m_window && !m_window_gone)
        gtk_window_present(GTK_WINDOW(m_window));
}

void GtkShell::on_application_open(GApplication*, GFile** files, gint count, gchar*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    OpenRequest request;
    for (gint index = 0; index < count; ++index) {
        // Only local files: a document is read by path.
        g_autofree char* path = g_file_get_path(files[index]);
        if (path)
            request.documents.emplace_back(path);
    }
    guarded([&] {
        if (shell->m_open)
            shell->m_open(std::move(request));
    });
    shell->bring_to_front();
}

void GtkShell::on_application_activate(GApplication*, gpointer self)
{
    static_cast<GtkShell*>(self)->bring_to_front();
}

void GtkShell::on_open_text(GSimpleAction*, GVariant* text, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    OpenRequest request;
    request.text = g_variant_get_string(text, nullptr);
    guarded([&] {
        if (shell->m_open)
            shell->m_open(std::move(request));
    });
    shell->bring_to_front();
}

} // namespace velloran::platform::gtk
