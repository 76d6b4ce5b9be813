// Automation: a WebDriver session drives the one window (end-to-end tests only).

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

void GtkShell::allow_automation()
{
    // Automation has to be allowed on the context before a session can start. Each session that
    // starts reaches on_automation_started with this shell as its data.
    webkit_web_context_set_automation_allowed(m_context, TRUE);
    g_signal_connect(m_context, "automation-started", G_CALLBACK(on_automation_started), this);
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    // The session reports the program's name and the app_version_* numbers as its application
    // info.
    webkit_application_info_set_name(info, shell->m_config.program_name.c_str());
    webkit_application_info_set_version(info, app_version_major, app_version_minor, app_version_patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Every view the session asks for resolves to the existing one.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* GtkShell::on_automation_create_web_view(WebKitAutomationSession*, gpointer self)
{
    // The session drives the one window there is.
    return static_cast<GtkShell*>(self)->m_view;
}

} // namespace velloran::platform::gtk
