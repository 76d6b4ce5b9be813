// Closing the window: the close button asks the page first (see
// close_prompt.hpp), and the process ends a moment after the window is gone.

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {

constexpr std::chrono::milliseconds exit_delay{100};

constexpr const char* close_requested_event = "window://close-requested";

} // namespace

gboolean GtkShell::on_delete_event(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    shell->step(shell->m_close.on_close_request());
    return TRUE; // the page decides; see step()
}

void GtkShell::on_window_destroyed(GtkWidget*, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->m_window_gone)
        return;
    shell->m_window_gone = true;
    shell->m_view = nullptr;
    shell->cancel_close_timer();
    shell->release_instance_name();
    // The process ends with its window, a moment later so that replies and
    // the window's disappearance are flushed first.
    g_timeout_add(static_cast<guint>(exit_delay.count()),
                  [](gpointer) -> gboolean {
                      gtk_main_quit();
                      return G_SOURCE_REMOVE;
                  },
                  nullptr);
}

void GtkShell::on_view_close(WebKitWebView*, gpointer self)
{
    // window.close() from the page, or a WebDriver session closing its window:
    // the request comes from the page's side, so it is not asked again.
    static_cast<GtkShell*>(self)->close_window();
}

void GtkShell::step(ClosePrompt::Step next)
{
    switch (next) {
    case ClosePrompt::Step::nothing:
        break;
    case ClosePrompt::Step::ask_page:
        emit_impl(close_requested_event, nullptr);
        arm_close_timer();
        break;
    case ClosePrompt::Step::arm_timer:
        arm_close_timer();
        break;
    case ClosePrompt::Step::cancel_timer:
        cancel_close_timer();
        break;
    case ClosePrompt::Step::close_window:
        close_window();
        break;
    }
}

void GtkShell::arm_close_timer()
{
    cancel_close_timer();
    m_close_timer = g_timeout_add(static_cast<guint>(close_answer_timeout.count()),
                                  [](gpointer self) -> gboolean {
                                      auto* shell = static_cast<GtkShell*>(self);
                                      shell->m_close_timer = 0;
                                      shell->step(shell->m_close.on_timeout());
                                      return G_SOURCE_REMOVE;
                                  },
                                  this);
}

void GtkShell::cancel_close_timer()
{
    if (m_close_timer) {
        g_source_remove(m_close_timer);
        m_close_timer = 0;
    }
}

void GtkShell::close_window()
{
    cancel_close_timer();
    if (m_window && !m_window_gone)
        gtk_widget_destroy(m_window); // on_window_destroyed schedules the exit
}

} // namespace velloran::platform::gtk
