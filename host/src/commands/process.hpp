#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace velloran::commands {

/// Long enough for any desktop helper script; a helper that hangs (waiting on
/// a session bus that never answers, say) must not hold a command forever.
inline constexpr std::chrono::seconds process_time_limit{30};

/// Runs argv[0] (looked up in PATH) with the rest as its arguments, stdin
/// from /dev/null, and collects its stdout and stderr until it exits.
/// Output left open by a helper that outlives the program is not waited
/// for. Fails with "NAME is not installed" when PATH has no such program,
/// "NAME did not finish" (after killing it) past `limit`, or the OS error
/// text. Any thread (blocking).
result<ProcessOutput> run_process(const std::vector<std::string>& argv,
                                  std::chrono::milliseconds limit = process_time_limit);

} // namespace velloran::commands
