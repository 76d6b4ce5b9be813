#pragma once

#include "commands/environment.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

/// The desktop file ID under which the program is installed and registered.
inline constexpr std::string_view desktop_file_id = "velloran-pro.desktop";

/// The desktop entry that `make install` puts in share/applications.
std::string_view installed_desktop_entry();

/// `path` as one argument of a desktop entry's Exec key: quoted when it holds
/// a reserved character, "%" doubled, then escaped as a string value.
std::string exec_argument(std::string_view path);

/// The installed entry made to start `program` (an absolute path) and marked
/// as written by the program, so a later registration may rewrite it.
std::string desktop_entry_for(std::string_view program);

/// Whether `entry` is one that desktop_entry_for wrote.
bool written_by_program(std::string_view entry);

/// The "applications" folders where desktop entries are looked up, most
/// important first: the one under `data_home`, then those under
/// $XDG_DATA_DIRS (/usr/local/share and /usr/share when unset). Any thread.
std::vector<std::string> application_folders(const Environment& env, std::string_view data_home);

} // namespace velloran::commands
