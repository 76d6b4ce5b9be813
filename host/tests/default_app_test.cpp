/*
 * Tests open_default_apps_settings, which makes this program the default app for Markdown. As the
 * tests show, it keeps a desktop entry it finds or writes its own, refreshes the desktop database
 * only after writing one, runs xdg-mime default, then checks the result with xdg-mime query. The
 * fixture fakes these helpers through a shared Desktop: "xdg-mime default" stores the new default
 * and "xdg-mime query" reports it, while overrides replace one helper's answer. Other tests
 * compare the written entry with the installed one and check how exec_argument quotes a program
 * path for the Exec key.
 */
#include "core_test_support.hpp"

#include "commands/default_app.hpp"
#include "commands/desktop_entry.hpp"

#include <ranges>

namespace velloran::testing {
namespace {

using commands::ProcessOutput;
using Argv = std::vector<std::string>;

/// Lines of `text`, without the empty ones.
std::vector<std::string> lines_of(std::string_view text)
{
    // split yields empty pieces for consecutive or trailing newlines; dropping them makes
    // comparisons ignore blank lines.
    std::vector<std::string> lines;
    for (auto piece : text | std::views::split('\n')) {
        if (!piece.empty())
            lines.emplace_back(piece.begin(), piece.end());
    }
    return lines;
}

/// A desktop whose xdg-mime keeps the default for text/markdown in memory;
/// a test replaces the answer of one helper through `overrides`.
class DefaultAppTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The system data folder lies under the test root, so a test can plant an installed entry
        // in system/applications.
        set_variable("XDG_DATA_DIRS", path_of("system"));
        // The lambda holds the Desktop through its own shared_ptr, so the default set by one call
        // is what a later query reports.
        m_runs->answer = [state = m_desktop](const Argv& argv) -> commands::result<ProcessOutput> {
            // The key is the program plus its first argument: {"xdg-mime", "query", "default",
            // "text/markdown"} gives "xdg-mime query".
            const std::string helper = argv[0] + (argv.size() > 1 ? " " + argv[1] : "");
            if (auto found = state->overrides.find(helper); found != state->overrides.end())
                return found->second;
            // argv[2] is the desktop file id being made the default.
            if (helper == "xdg-mime default")
                state->markdown_default = argv.at(2);
            // The query answers with the stored default on one newline-terminated line.
            if (helper == "xdg-mime query")
                return ProcessOutput{.status = 0, .out = state->markdown_default + "\n", .err = ""};
            return ProcessOutput{};
        };
    }

    struct Desktop {
        // Another app starts as the default, so a registration whose default call never took
        // effect fails the query check.
        std::string markdown_default = "other-editor.desktop";
        std::map<std::string, commands::result<ProcessOutput>> overrides;
    };

    // The entry the program writes under XDG_DATA_HOME/applications.
    fs::path own_entry() const { return root() / "xdg/applications/velloran-pro.desktop"; }

    // The copy is taken under the mutex the recorder also locks.
    std::vector<Argv> calls()
    {
        std::lock_guard guard(m_runs->mutex);
        return m_runs->calls;
    }

    std::shared_ptr<Desktop> m_desktop = std::make_shared<Desktop>();
};

// Both Markdown types are claimed, but the query checks only text/markdown.
const Argv make_default = {"xdg-mime", "default", "velloran-pro.desktop", "text/markdown", "text/x-markdown"};
const Argv query_default = {"xdg-mime", "query", "default", "text/markdown"};

TEST_F(DefaultAppTest, WithNoEntryAnywhereWritesOneForTheRunningProgramThenRegistersIt)
{
    // A space in the path makes Exec quote it, while TryExec keeps it unquoted.
    m_program = "/home/ann/my builds/velloran-pro";
    ASSERT_EQ(call("open_default_apps_settings").value(), json(nullptr));

    const auto entry = lines_of(read_bytes(own_entry()));
    for (const char* line : {"Exec=\"/home/ann/my builds/velloran-pro\" %F", "TryExec=/home/ann/my builds/velloran-pro",
                             "MimeType=text/markdown;text/x-markdown;", "Name=Velloran Pro", "Type=Application"})
        EXPECT_NE(std::ranges::find(entry, line), entry.end()) << line;
    // Order matters: the database is refreshed for the folder just written, then the default is
    // set, then verified.
    EXPECT_EQ(calls(), (std::vector<Argv>{{"update-desktop-database", (root() / "xdg/applications").string()},
                                          make_default, query_default}));
}

TEST_F(DefaultAppTest, KeepsEveryLineOfTheInstalledEntryButTheCommand)
{
    // The written entry must carry every line of the installed one except Exec; written_by_program
    // tells the two kinds apart.
    const auto written = lines_of(commands::desktop_entry_for("/opt/velloran/velloran-pro"));
    for (const auto& line : lines_of(commands::installed_desktop_entry())) {
        if (!line.starts_with("Exec="))
            EXPECT_NE(std::ranges::find(written, line), written.end()) << line;
    }
    EXPECT_TRUE(commands::written_by_program(commands::desktop_entry_for("/x")));
    EXPECT_FALSE(commands::written_by_program(commands::installed_desktop_entry()));
}

struct InstalledEntry {
    const char* where;
};

void PrintTo(const InstalledEntry& entry, std::ostream* out) { *out << entry.where; }

class DefaultAppKeepsInstalledEntry : public DefaultAppTest, public ::testing::WithParamInterface<InstalledEntry> {};

TEST_P(DefaultAppKeepsInstalledEntry, LeavesItAsItIsAndRegistersIt)
{
    // The parameter places the entry either in the system folder or in the user's own applications
    // folder.
    const fs::path entry = root() / GetParam().where / "velloran-pro.desktop";
    const std::string text = "[Desktop Entry]\nType=Application\nName=Mine\nExec=velloran-pro %F\n";
    write_bytes(entry, text);
    ASSERT_EQ(call("open_default_apps_settings").value(), json(nullptr));
    EXPECT_EQ(read_bytes(entry), text);
    // Only when the planted entry is the user's own file does own_entry exist; nothing is written
    // beside a system entry.
    EXPECT_EQ(fs::exists(own_entry()), entry == own_entry()) << "nothing added beside it";
    // A kept entry is not rewritten, so the database is not refreshed: only the two xdg-mime calls
    // run.
    EXPECT_EQ(calls(), (std::vector<Argv>{make_default, query_default}));
}

INSTANTIATE_TEST_SUITE_P(Places, DefaultAppKeepsInstalledEntry,
                         ::testing::Values(InstalledEntry{"system/applications"}, InstalledEntry{"xdg/applications"}));

TEST_F(DefaultAppTest, BringsItsOwnEntryUpToDateForAnotherBuild)
{
    m_program = "/old/build/velloran-pro";
    // The first call writes the program's own entry pointing at the old build.
    ASSERT_TRUE(call("open_default_apps_settings").has_value());
    // Its own entry shadows one installed since: the user asked for this build.
    write_bytes(root() / "system/applications/velloran-pro.desktop", "[Desktop Entry]\nExec=velloran-pro\n");
    m_program = "/new/build/velloran-pro";
    ASSERT_TRUE(call("open_default_apps_settings").has_value());
    const auto entry = lines_of(read_bytes(own_entry()));
    // Exec is updated to the new build, unquoted because the path has no special characters.
    EXPECT_NE(std::ranges::find(entry, "Exec=/new/build/velloran-pro %F"), entry.end());

    {
        std::lock_guard guard(m_runs->mutex);
        m_runs->calls.clear();
    }
    // The program has not changed since the last call, so this call finds its entry current.
    ASSERT_TRUE(call("open_default_apps_settings").has_value());
    EXPECT_EQ(calls(), (std::vector<Argv>{make_default, query_default})) << "an entry already up to date is not rewritten";
}

struct HelperFailure {
    const char* helper;
    commands::result<ProcessOutput> answer;
    const char* error; // nullptr: the registration still succeeds
};

void PrintTo(const HelperFailure& failure, std::ostream* out)
{
    *out << failure.helper << " answering ";
    if (failure.answer)
        *out << "status " << failure.answer->status << " " << failure.answer->out << failure.answer->err;
    else
        *out << failure.answer.error();
}

class DefaultAppHelperFailure : public DefaultAppTest, public ::testing::WithParamInterface<HelperFailure> {};

TEST_P(DefaultAppHelperFailure, AnswersWithWhatWentWrong)
{
    // The override replaces the fake's answer for this one helper.
    m_desktop->overrides.emplace(GetParam().helper, GetParam().answer);
    auto outcome = call("open_default_apps_settings");
    if (GetParam().error == nullptr)
        EXPECT_EQ(outcome.value(), json(nullptr));
    else
        EXPECT_EQ(outcome.error(), GetParam().error);
}

// The expected errors show the rules: a helper that cannot start passes its message through; a
// non-zero status reports stderr without its trailing newline, or names the status when stderr is
// empty; a query naming another app or none fails; problems with update-desktop-database never
// fail the registration.
INSTANTIATE_TEST_SUITE_P(
    Helpers, DefaultAppHelperFailure,
    ::testing::Values(
        HelperFailure{"xdg-mime default", commands::failure("xdg-mime is not installed"), "xdg-mime is not installed"},
        HelperFailure{"xdg-mime default", ProcessOutput{.status = 4, .out = "", .err = "xdg-mime: no permission\n"},
                      "xdg-mime: no permission"},
        HelperFailure{"xdg-mime default", ProcessOutput{.status = 1, .out = "", .err = ""},
                      "xdg-mime default failed with exit status 1"},
        HelperFailure{"xdg-mime query", ProcessOutput{.status = 0, .out = "other-editor.desktop\n", .err = ""},
                      "xdg-mime still names other-editor.desktop as the default app for text/markdown"},
        HelperFailure{"xdg-mime query", ProcessOutput{.status = 0, .out = "\n", .err = ""},
                      "xdg-mime names no default app for text/markdown"},
        HelperFailure{"xdg-mime query", ProcessOutput{.status = 3, .out = "", .err = "xdg-mime: unknown desktop\n"},
                      "xdg-mime: unknown desktop"},
        // Refreshing the cache only speeds up desktops that read it.
        HelperFailure{"update-desktop-database", commands::failure("update-desktop-database is not installed"),
                      nullptr},
        HelperFailure{"update-desktop-database", ProcessOutput{.status = 1, .out = "", .err = "bad"}, nullptr}));

TEST_F(DefaultAppTest, AnEntryThatCannotBeWrittenRegistersNothing)
{
    // A plain file where the xdg folder should be makes creating xdg/applications fail with the
    // OS's "Not a directory" error and its number.
    write_bytes(root() / "xdg", "a file where the folder should be");
    EXPECT_EQ(call("open_default_apps_settings").error(),
              "cannot create " + (root() / "xdg/applications").string() + ": Not a directory (os error 20)");
    // The entry is written before any helper runs, so a failed write runs none.
    EXPECT_TRUE(calls().empty()) << "the user's association is left alone";
}

TEST_F(DefaultAppTest, WithoutAHomeFolderRegistersNothing)
{
    // With both variables unset the folder for entries cannot be found; the error names HOME and
    // no helper runs.
    set_variable("XDG_DATA_HOME", std::nullopt);
    set_variable("HOME", std::nullopt);
    EXPECT_EQ(call("open_default_apps_settings").error(), "cannot find the folder for desktop entries: HOME is not set");
    EXPECT_TRUE(calls().empty());
}

struct ExecCase {
    const char* path;
    const char* argument;
};

void PrintTo(const ExecCase& exec, std::ostream* out) { *out << exec.path; }

class ExecArgument : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgument, QuotesAndEscapesForTheExecKey)
{
    EXPECT_EQ(commands::exec_argument(GetParam().path), GetParam().argument);
}

// The reader undoes the string escapes first, then the quoting: a backslash
// in the path is quoted (\\) and then escaped again (\\\\).
INSTANTIATE_TEST_SUITE_P(Paths, ExecArgument,
                         ::testing::Values(ExecCase{"/opt/velloran/velloran-pro", "/opt/velloran/velloran-pro"},
                                           ExecCase{"/home/a b/v", R"("/home/a b/v")"},
                                           ExecCase{"/x/100%/v", "/x/100%%/v"},
                                           ExecCase{"/x/it's/v", R"("/x/it's/v")"},
                                           ExecCase{"/x/$HOME/v", R"("/x/\\$HOME/v")"},
                                           ExecCase{"/x/say \"hi\"/v", R"("/x/say \\"hi\\"/v")"},
                                           ExecCase{"/x/back\\slash", R"("/x/back\\\\slash")"},
                                           ExecCase{"/x/two\nlines", R"("/x/two\nlines")"}));

} // namespace
} // namespace velloran::testing
