/*
 * Turns the program's arguments into a CommandLine, builds the texts printed for help, version and
 * refusal, and reads standard input whole. parse_command_line returns at the first help, version
 * or unknown option, so any later arguments are never looked at and the caller prints the matching
 * text. read_standard_input is called on its own with a descriptor.
 */
#include "app/command_line.hpp"

#include <cerrno>
#include <unistd.h>

#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

namespace velloran::app {

namespace {

constexpr std::string_view usage_line = "Usage: velloran-pro [OPTION…] [FILE…]\n";

// The man page is made from this text by help2man, which reads the option
// lines by their layout: keep two spaces before each option and after it.
constexpr std::string_view help_body =
    "Edit Markdown documents with a live preview.\n"
    "\n"
    "Opens every FILE that exists and ends in .md, .markdown, .mdown, .mkd or\n"
    ".mkdn, in order, the last one shown; with - as FILE, the text read from\n"
    "standard input opens in a new untitled tab. A window already open for the\n"
    "same user and data folder takes the files, and this command ends at once.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "      --         treat every later argument as a FILE\n";

// WebKitWebDriver starts the browser it drives with this option; automation
// itself stays behind VELLORAN_AUTOMATION=1, so the option changes nothing.
constexpr std::string_view webdriver_option = "--automation";

// Each pass of read_standard_input grows the string by this much before reading into it.
constexpr std::size_t read_chunk = 64 * 1024;

} // namespace

// "-" is tested first, so it sets read_standard_input even after "--" and never becomes a
// document. Anything not starting with '-' is a document, as is "-x" once "--" has been seen.
// --automation is skipped, and any other dash argument refuses and is kept as unknown_option.
CommandLine parse_command_line(std::span<const std::string> arguments)
{
    CommandLine line;
    bool options_ended = false;
    for (const auto& argument : arguments) {
        if (argument == "-") {
            line.read_standard_input = true;
            continue;
        }
        if (options_ended || !argument.starts_with('-')) {
            line.documents.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            line.request = Request::print_help;
            return line;
        } else if (argument == "--version") {
            line.request = Request::print_version;
            return line;
        } else if (argument != webdriver_option) {
            line.request = Request::refuse;
            line.unknown_option = argument;
            return line;
        }
    }
    return line;
}

std::string help_text()
{
    return std::string(usage_line) + std::string(help_body);
}

std::string version_text(std::string_view version)
{
    return "Velloran Pro " + std::string(version) + "\n";
}

std::string refusal_text(std::string_view unknown_option)
{
    return "velloran-pro: unknown option '" + std::string(unknown_option) + "'\n" + std::string(usage_line) +
           "Try 'velloran-pro --help' for more information.\n";
}

// Reads until end of file: grows the string by a chunk, reads into the new tail, then trims to
// what arrived. A read of 0 ends the loop, and the whole text must then be valid UTF-8.
commands::result<std::string> read_standard_input(int fd)
{
    std::string text;
    for (;;) {
        const auto size = text.size();
        text.resize(size + read_chunk);
        const auto got = ::read(fd, text.data() + size, read_chunk);
        if (got < 0) {
            const int error = errno;
            // Trims first so a failed or interrupted read leaves no unread bytes in the text
            // before retrying or failing.
            text.resize(size);
            if (error == EINTR)
                continue;
            return commands::failure("cannot read standard input: " + commands::os_error_text(error));
        }
        text.resize(size + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    if (!commands::is_valid_utf8(text))
        return commands::failure("standard input is not UTF-8 text");
    return text;
}

} // namespace velloran::app
