// The desktop's recent files (recently-used.xbel, through GtkRecentManager),
// where file managers and other programs list what the user worked on. The
// program's own recent pane keeps its own list.

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {
constexpr const char* markdown_type = "text/markdown";
} // namespace

void GtkShell::add_recent_document_impl(std::string_view path)
{
    const std::string given(path);
    g_autofree char* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    g_autofree char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    if (!uri)
        return;
    // "%f": the desktop hands the file back to this program as a path.
    const std::string exec = m_config.program_name + " %f";
    GtkRecentData data{};
    data.mime_type = const_cast<char*>(markdown_type);
    data.app_name = const_cast<char*>(m_config.title.c_str());
    data.app_exec = const_cast<char*>(exec.c_str());
    gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri, &data);
}

} // namespace velloran::platform::gtk
