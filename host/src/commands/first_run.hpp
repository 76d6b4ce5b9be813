#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <string_view>

namespace velloran::commands {

inline constexpr const char* first_run_marker_name = "first-run-done";
/// Prefix of the first-run commands' resolver failures.
inline constexpr std::string_view first_run_dir_prefix = "data dir: ";

/// `first_run_check`: true while no first-run-done exists. Creates nothing.
/// Any thread (blocking).
result<bool> first_run_check(const Environment& env);

/// `first_run_complete`: writes the marker "1", creating the data directory
/// if needed. Any thread (blocking).
result<> first_run_complete(const Environment& env);

} // namespace velloran::commands
