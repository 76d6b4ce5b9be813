// The window and its web view: how the shell is made, shown and run. The
// shell's other concerns have a file each: the page's channels
// (page_channel.cpp), what the view may show (navigation_policy.cpp), the task
// pool (task_pool.cpp), closing (close_flow.cpp), the page's alert and confirm
// (dialogs.cpp), WebDriver sessions (automation.cpp), later starts of the
// same instance (instance.cpp) and the desktop's recent files
// (recent_documents.cpp).

#include "platform/gtk/gtk_shell.hpp"

#include <cstdio>

#include "platform/gtk/print_handler.hpp"

namespace velloran::platform {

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
    GtkApplication* application = nullptr;
    if (!config.instance_id.empty() && g_application_id_is_valid(config.instance_id.c_str())) {
        application = gtk_application_new(config.instance_id.c_str(), G_APPLICATION_HANDLES_OPEN);
        auto handed = gtk::hand_over_to_running_instance(G_APPLICATION(application), config.hand_over);
        // Kept, not unreferenced: GApplication warns when a registered
        // application is finalised outside g_application_run, and this
        // process ends now anyway.
        if (handed && *handed)
            return std::unique_ptr<Shell>();
        if (!handed) {
            // The name could not be had (the bus failed part-way): this start
            // runs on its own rather than not at all.
            g_printerr("velloran-pro: running as a separate instance: %s\n", handed.error().c_str());
            g_clear_object(&application);
        }
    }
    auto key = PageKey::generate();
    if (!key) {
        g_clear_object(&application);
        return std::unexpected(std::string("no random bytes for the page's key"));
    }
    return std::make_unique<gtk::GtkShell>(std::move(config), std::move(*key), application);
}

} // namespace velloran::platform

namespace velloran::platform::gtk {

namespace {

// WebKitGTK binds no zoom keys itself; this keeps any other path (gestures,
// accessibility settings) from leaving the page zoomed.
void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer)
{
    if (webkit_web_view_get_zoom_level(view) != 1.0)
        webkit_web_view_set_zoom_level(view, 1.0);
}

} // namespace

GtkShell::GtkShell(ShellConfig config, PageKey key, GtkApplication* application)
    : m_config(std::move(config)), m_key(std::move(key)), m_application(application)
{
    serve_later_starts();
    if (m_config.watched_files)
        m_watcher = std::make_unique<FileWatcher>(m_config.watched_files, [this](const auto& change) {
            emit_impl(file_changed_event, file_changed_payload(change));
        });
    m_vault_watch = std::make_unique<VaultWatch>([this](const json& payload) { emit_impl(vault_changed_event, payload); });
}

GtkShell::~GtkShell()
{
    cancel_close_timer();
    if (m_window && !m_window_gone)
        gtk_widget_destroy(m_window);
    if (m_content)
        g_object_unref(m_content);
    // m_application stays for the rest of the process (see create_shell);
    // its name was given up with the window.
}

void GtkShell::set_invoke_handler_impl(InvokeHandler handler) { m_invoke = std::move(handler); }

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
    // The application then knows its window, and gives a later start's
    // startup notice to it when it comes to the front.
    if (m_application)
        gtk_window_set_application(window, m_application);
    gtk_window_set_title(window, m_config.title.c_str());
    gtk_window_set_icon_name(window, m_config.program_name.c_str());
    gtk_window_set_default_size(window, m_config.width, m_config.height);
    GdkGeometry geometry{};
    geometry.min_width = m_config.min_width;
    geometry.min_height = m_config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);

    char css[96];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", m_config.background.red,
                  m_config.background.green, m_config.background.blue, m_config.background.alpha / 255.0);
    g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this);
}

void GtkShell::build_web_view()
{
    m_context = webkit_web_context_get_default();
    register_page_scheme(m_context, *m_config.page);
    if (m_config.automation)
        allow_automation();

    m_content = webkit_user_content_manager_new();
    open_page_channel();

    g_autoptr(WebKitSettings) settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras",
        m_config.automation ? TRUE : FALSE, "enable-back-forward-navigation-gestures", FALSE, nullptr);

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
                                          m_content, "settings", settings, "is-controlled-by-automation",
                                          m_config.automation ? TRUE : FALSE, nullptr));
    const GdkRGBA background{m_config.background.red / 255.0, m_config.background.green / 255.0,
                             m_config.background.blue / 255.0, m_config.background.alpha / 255.0};
    webkit_web_view_set_background_color(m_view, &background);

    install_navigation_policy(m_view);
    g_signal_connect(m_view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    install_print_handler(m_view);
}

int GtkShell::run_impl()
{
    gtk_main();
    return 0;
}

} // namespace velloran::platform::gtk
