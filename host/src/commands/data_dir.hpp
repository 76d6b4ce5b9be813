#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <sys/types.h>

#include <string>
#include <string_view>

namespace velloran::commands {

inline constexpr std::string_view application_id = "com.velloran.pro";
/// The resolver's own text when no per-user data folder can be found.
inline constexpr std::string_view unknown_path_text = "unknown path";
/// Prefix of the recent-list and settings commands' resolver failures.
inline constexpr std::string_view user_data_dir_prefix = "Could not get user data dir: ";

/// $XDG_DATA_HOME, or ~/.local/share when XDG_DATA_HOME is unset or not
/// absolute. Creates nothing; fails with unknown_path_text when HOME cannot
/// be found either. Any thread.
result<std::string> resolve_data_home(const Environment& env);

/// $XDG_DATA_HOME/com.velloran.pro, or ~/.local/share/com.velloran.pro when
/// XDG_DATA_HOME is unset or not absolute. Creates nothing; fails with
/// unknown_path_text when HOME cannot be found either. Any thread.
result<std::string> resolve_data_dir(const Environment& env);

/// `error` of resolve_data_dir or ensure_data_dir as the recent-list and
/// settings commands report it: the resolver's own text gets
/// user_data_dir_prefix, an OS error text stays as it is.
std::string user_data_dir_error(std::string error);

/// Like resolve_data_dir, then creates the directory and missing parents
/// (mode 0700) when nothing is there. Fails with unknown_path_text or the OS
/// error text. Any thread.
result<std::string> ensure_data_dir(const Environment& env);

/// Creates `path` and its missing parents (`mode`, less the umask) when
/// nothing is there. Fails with the OS error text. Any thread.
result<> ensure_directory(const std::string& path, mode_t mode = 0700);

} // namespace velloran::commands
