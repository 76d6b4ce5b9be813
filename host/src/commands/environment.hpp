#pragma once

#include "commands/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

/// What a finished program left behind.
struct ProcessOutput {
    /// The exit status; -1 when a signal ended the program.
    int status = 0;
    std::string out;
    std::string err;
};

/// What the commands need from the process around them. Tests replace the
/// members so that nothing reads the real home folder or starts programs.
struct Environment {
    /// Looks up an environment variable; nullopt when unset. Any thread.
    std::function<std::optional<std::string>(std::string_view)> getenv;
    /// Runs a program (argv[0] looked up in PATH) to its end and hands back
    /// its output. Fails with "NAME is not installed" when there is no such
    /// program, or with the OS error text. Any thread (blocking).
    std::function<result<ProcessOutput>(const std::vector<std::string>& argv)> run;
    /// The absolute path of the running program's executable. Any thread.
    std::function<result<std::string>()> program_path;

    /// The real process: getenv(3) (HOME falls back to the password
    /// database), run_process and /proc/self/exe.
    static Environment from_process();
};

} // namespace velloran::commands
