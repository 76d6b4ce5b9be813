#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/result.hpp"

namespace velloran::app {

/// What the command line asks of the program.
enum class Request { open_window, print_help, print_version, refuse };

struct CommandLine {
    Request request = Request::open_window;
    /// Every argument that is not an option, in order, exactly as given: each
    /// a possible document (find_startup_documents picks among them).
    std::vector<std::string> documents;
    /// "-" was given: standard input is read into a new untitled tab.
    bool read_standard_input = false;
    /// For Request::refuse, the option that was not understood.
    std::string unknown_option;
};

/// Reads the arguments (program name already dropped) in order, the GNU way:
/// `--help` or `--version` settles the run as soon as it is met, so does an
/// option the program does not know; `--` makes every later argument a
/// document; a lone `-` is standard input. Any thread.
CommandLine parse_command_line(std::span<const std::string> arguments);

/// What `--help` prints on standard output. Any thread.
std::string help_text();

/// What `--version` prints on standard output. Any thread.
std::string version_text(std::string_view version);

/// What an unknown option prints on standard error. Any thread.
std::string refusal_text(std::string_view unknown_option);

/// Everything left on standard input (or `fd`) up to its end, which must be
/// UTF-8 text; the error is the message for the user. Any thread.
commands::result<std::string> read_standard_input(int fd = 0);

} // namespace velloran::app
