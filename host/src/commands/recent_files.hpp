#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace velloran::commands {

inline constexpr std::size_t recent_files_limit = 10;
inline constexpr const char* recent_files_name = "recent-files.json";

/// `get_recent_files`: the stored paths that exist now, most recent first.
/// Creates nothing. Any thread (blocking).
result<std::vector<std::string>> get_recent_files(const Environment& env);

/// `clear_recent_files`: creates the data directory if needed and stores [].
/// Any thread (blocking).
result<> clear_recent_files(const Environment& env);

/// Puts `path` at the front of the list after a successful read or write.
/// Never fails: a failure only leaves the list out of date. Any thread.
void add_to_recent(const Environment& env, const std::string& path);

} // namespace velloran::commands
