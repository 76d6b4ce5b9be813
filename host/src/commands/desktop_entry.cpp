/*
 * Builds the desktop entry the program writes for itself: the installed entry's text with Exec and
 * TryExec pointed at the running program, escaped by the desktop entry rules. A marker line is
 * appended, which written_by_program later looks for. application_folders lists the folders where
 * entries are looked up, most important first, so a caller can tell which entry takes effect.
 */
#include "commands/desktop_entry.hpp"

#include "commands/file_io.hpp"
#include "desktop_entry_data.hpp"

#include <ranges>

namespace velloran::commands {
namespace detail {

constexpr std::string_view generated_marker = "X-Velloran-Generated=true";
constexpr std::string_view reserved_in_exec = " \t\n\"'\\><~|&;$*?#`()";

/// Escapes that every string value of a desktop entry needs.
std::string string_value(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace detail

std::string_view installed_desktop_entry()
{
    return detail::installed_desktop_entry_text;
}

std::string exec_argument(std::string_view path)
{
    // For /opt/my app/run the space forces quotes, giving "/opt/my app/run". A path with no
    // reserved character stays bare, though any % is still doubled.
    const bool quoted = path.find_first_of(detail::reserved_in_exec) != std::string_view::npos;
    std::string argument;
    if (quoted)
        argument += '"';
    for (char c : path) {
        if (c == '%')
            argument += "%%";
        else if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += {'\\', c};
        else
            argument += c;
    }
    if (quoted)
        argument += '"';
    // The string escapes are undone before the quoting, so they go on last.
    return detail::string_value(argument);
}

std::string desktop_entry_for(std::string_view program)
{
    std::string entry = "# Written by Velloran Pro when it was made the default app for Markdown.\n";
    for (auto piece : installed_desktop_entry() | std::views::split('\n')) {
        std::string_view line(piece.begin(), piece.end());
        // The installed TryExec is dropped wherever it stands, because a new one is written right
        // after Exec.
        if (line.starts_with("TryExec="))
            continue;
        if (line.starts_with("Exec=")) {
            entry += "Exec=" + exec_argument(program) + " %F\n";
            // Desktops hide the entry once the program is gone (a build
            // folder deleted, say) instead of offering one that fails.
            entry += "TryExec=" + detail::string_value(program) + "\n";
            continue;
        }
        // Blank lines are left out, including the empty piece after the text's final newline.
        if (!line.empty())
            entry += std::string(line) + "\n";
    }
    entry += std::string(detail::generated_marker) + "\n";
    return entry;
}

bool written_by_program(std::string_view entry)
{
    for (auto piece : entry | std::views::split('\n')) {
        if (std::string_view(piece.begin(), piece.end()) == detail::generated_marker)
            return true;
    }
    return false;
}

std::vector<std::string> application_folders(const Environment& env, std::string_view data_home)
{
    std::vector<std::string> folders{join_path(data_home, "applications")};
    auto data_dirs = env.getenv ? env.getenv("XDG_DATA_DIRS") : std::nullopt;
    if (!data_dirs || data_dirs->empty())
        data_dirs = "/usr/local/share:/usr/share";
    // Empty pieces, from "::" or a trailing colon, fail the slash test below and are skipped.
    for (auto piece : *data_dirs | std::views::split(':')) {
        std::string_view dir(piece.begin(), piece.end());
        // Relative entries are invalid by the XDG base directory rules.
        if (dir.starts_with('/'))
            folders.push_back(join_path(dir, "applications"));
    }
    return folders;
}

} // namespace velloran::commands
