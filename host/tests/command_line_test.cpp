/*
 * Checks parse_command_line, the help, version and refusal texts, and read_standard_input. Each
 * Case gives an argument vector and the whole CommandLine expected from it: the request, the
 * documents in order, whether "-" asked for standard input, and the first unknown option. The
 * standard-input tests feed bytes through a real pipe whose writer is a forked child, so payloads
 * larger than the pipe's buffer cannot stall the reader.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using velloran::app::CommandLine;
using velloran::app::parse_command_line;
using velloran::app::Request;

// unknown_option stays empty unless request is refuse.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Request request;
    std::vector<std::string> documents;
    bool read_standard_input;
    std::string unknown_option;
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ReadsTheArgumentsInOrder)
{
    const auto& c = GetParam();
    // The parser takes the arguments without the program name.
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.documents, c.documents);
    EXPECT_EQ(line.read_standard_input, c.read_standard_input);
    EXPECT_EQ(line.unknown_option, c.unknown_option);
}

// The table pins these rules: options must match exactly, with no =value and no shortened name;
// anything beginning with a single dash except "-" is an option; documents read before the
// deciding option are kept; "--" turns later arguments into documents, except "-", which still
// means standard input, and "-" is never listed as a document however often it appears.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineCases,
    ::testing::Values(
        Case{"nothing", {}, Request::open_window, {}, false, ""},
        Case{"documents_kept_as_given", {"a.md", "notes.txt", "./x/../b.md", "bad\xff.md"}, Request::open_window,
             {"a.md", "notes.txt", "./x/../b.md", "bad\xff.md"}, false, ""},
        Case{"help_long", {"--help"}, Request::print_help, {}, false, ""},
        Case{"help_short", {"-h"}, Request::print_help, {}, false, ""},
        Case{"version", {"--version"}, Request::print_version, {}, false, ""},
        // The first option that settles the run wins, as with GNU programs.
        Case{"help_then_unknown", {"--help", "--bogus"}, Request::print_help, {}, false, ""},
        Case{"unknown_then_help", {"--bogus", "--help"}, Request::refuse, {}, false, "--bogus"},
        Case{"version_after_document", {"a.md", "--version"}, Request::print_version, {"a.md"}, false, ""},
        Case{"unknown_long", {"a.md", "--frobnicate"}, Request::refuse, {"a.md"}, false, "--frobnicate"},
        Case{"unknown_short", {"-x"}, Request::refuse, {}, false, "-x"},
        Case{"no_value_on_help", {"--help=all"}, Request::refuse, {}, false, "--help=all"},
        Case{"no_abbreviation", {"--vers"}, Request::refuse, {}, false, "--vers"},
        Case{"single_dash_name_is_an_option", {"-notes.md"}, Request::refuse, {}, false, "-notes.md"},
        Case{"dash_is_standard_input", {"-"}, Request::open_window, {}, true, ""},
        Case{"dash_beside_documents", {"a.md", "-", "b.md", "-"}, Request::open_window, {"a.md", "b.md"}, true, ""},
        Case{"double_dash_ends_options", {"--", "--help", "-x.md", "--"}, Request::open_window,
             {"--help", "-x.md", "--"}, false, ""},
        // "-" names standard input on either side of "--", as for cat.
        Case{"dash_after_double_dash", {"--", "-"}, Request::open_window, {}, true, ""},
        // WebKitWebDriver starts the program it drives with this option.
        Case{"webdriver_option_ignored", {"--automation", "a.md"}, Request::open_window, {"a.md"}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal text is three newline-terminated lines: the program's complaint, the usage line, and
// a pointer to --help.
TEST(CommandLineTexts, FollowTheConventions)
{
    const auto help = velloran::app::help_text();
    EXPECT_TRUE(help.starts_with("Usage: velloran-pro [OPTION…] [FILE…]\n")) << help;
    // The two trailing spaces keep "--  " from matching the dashes inside --help or --version, so
    // the check finds the entry for the bare separator.
    for (const char* option : {"-h, --help", "--version", "--  "})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(velloran::app::version_text("1.2.3"), "Velloran Pro 1.2.3\n");
    EXPECT_EQ(velloran::app::refusal_text("--bogus"),
              "velloran-pro: unknown option '--bogus'\n"
              "Usage: velloran-pro [OPTION…] [FILE…]\n"
              "Try 'velloran-pro --help' for more information.\n");
}

// Writes `bytes` into a pipe from another end and reads them back through
// the function under test.
velloran::commands::result<std::string> read_through_pipe(const std::string& bytes)
{
    // pipe fills ends[0] with the read end and ends[1] with the write end.
    int ends[2];
    if (::pipe(ends) != 0)
        ADD_FAILURE() << "pipe";
    // Larger than a pipe's buffer: the writer must not block the reader, so it
    // writes from a child process.
    const pid_t child = ::fork();
    // The child writes everything, looping on partial writes, and leaves by _exit so the test
    // framework's exit handlers do not run in it.
    if (child == 0) {
        ::close(ends[0]);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto wrote = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (wrote <= 0)
                ::_exit(1);
            done += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent's copy of the write end was closed first; otherwise it would keep the pipe open
    // and the reader would never see end of file.
    auto text = velloran::app::read_standard_input(ends[0]);
    ::close(ends[0]);
    // waitpid reaps the child; its exit status is not checked.
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

TEST(StandardInput, ReadsEverythingUpToTheEnd)
{
    // 20000 lines of about 25 bytes each make roughly half a megabyte, more than one read returns,
    // and multibyte characters can fall across two reads while the result must still equal the
    // input.
    std::string large;
    for (int i = 0; i < 20000; ++i)
        large += "line " + std::to_string(i) + " — ünïcode\n";
    // Empty input must succeed with an empty string rather than an error.
    for (const std::string& text : {std::string(), std::string("# hi\n"), large}) {
        const auto got = read_through_pipe(text);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, text);
    }
}

TEST(StandardInput, RefusesBytesThatAreNotUtf8)
{
    // A byte sequence that is not valid UTF-8 fails the whole read with a fixed message; no text
    // is returned.
    const auto got = read_through_pipe("caf\xe9\n");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "standard input is not UTF-8 text");
}

} // namespace
