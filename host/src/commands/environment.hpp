#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

/// What the commands need from the process around them. Tests replace both
/// members so that nothing reads the real home folder or starts programs.
struct Environment {
    /// Looks up an environment variable; nullopt when unset. Any thread.
    std::function<std::optional<std::string>(std::string_view)> getenv;
    /// Starts a program (argv[0] looked up in PATH) without waiting for it and
    /// without reporting failure. Any thread.
    std::function<void(const std::vector<std::string>& argv)> launch;

    /// The real process: getenv(3) (HOME falls back to the password database)
    /// and posix_spawnp with a detached reaper.
    static Environment from_process();
};

} // namespace velloran::commands
