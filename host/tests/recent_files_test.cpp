/*
 * Tests the recent-files list, through the command bridge (`call`) and through the commands
 * functions directly. Reading a file with read_file_path puts its path first, drops an earlier
 * copy of the exact same string and keeps ten entries. The list is stored as recent-files.json in
 * the data directory, with two-space indentation and no final line feed. Paths that no longer
 * exist are hidden when read but dropped only on the next write, an unparsable list reads as
 * empty, and updates hold a data-file lock, so concurrent threads and processes never leave a
 * broken file.
 */
#include "core_test_support.hpp"

#include "commands/file_lock.hpp"
#include "commands/recent_files.hpp"

#include <thread>

namespace velloran::testing {
namespace {

class RecentFilesTest : public CoreTest {
protected:
    std::string make_file(const std::string& name)
    {
        std::string path = path_of("docs/" + name);
        write_bytes(path, "# " + name);
        return path;
    }

    // ASSERT in a void helper returns only from the helper, so a failed read is recorded but the
    // test goes on.
    void read(const std::string& path) { ASSERT_TRUE(call("read_file_path", {{"path", path}}).has_value()); }

    std::vector<std::string> recent() { return call("get_recent_files").value().get<std::vector<std::string>>(); }

    fs::path list_file() const { return data_dir() / "recent-files.json"; }
};

TEST_F(RecentFilesTest, FirstRunListsNothingAndCreatesNothing)
{
    EXPECT_EQ(recent(), std::vector<std::string>{});
    // Only reading must create nothing, not even the xdg folder that holds the data directory.
    EXPECT_FALSE(fs::exists(root() / "xdg"));
}

TEST_F(RecentFilesTest, MostRecentFirstWithoutDuplicates)
{
    auto a = make_file("a.md");
    auto b = make_file("b.md");
    read(a);
    read(b);
    read(a);
    // Reading a, b, then a again moves a to the front and removes its older copy, so b comes
    // second.
    EXPECT_EQ(recent(), (std::vector<std::string>{a, b}));
}

TEST_F(RecentFilesTest, KeepsTheTenMostRecent)
{
    std::vector<std::string> paths;
    for (int index = 0; index < 11; ++index) {
        paths.push_back(make_file("n" + std::to_string(index) + ".md"));
        read(paths.back());
    }
    // Eleven reads, newest first, limited to ten: n10 down to n1, with n0 pushed out.
    std::vector<std::string> expected(paths.rbegin(), paths.rbegin() + 10);
    EXPECT_EQ(recent(), expected);
}

TEST_F(RecentFilesTest, PathsAreComparedAsExactStrings)
{
    auto a = make_file("a.md");
    std::string dotted = path_of("docs/./a.md");
    read(a);
    read(dotted);
    // docs/./a.md names the same file as a.md, but the two strings differ, so both are kept,
    // newest first.
    EXPECT_EQ(recent(), (std::vector<std::string>{dotted, a}));
}

TEST_F(RecentFilesTest, LayoutIsTwoSpaceIndentedWithoutFinalLineFeed)
{
    auto plain = make_file("a.md");
    auto quoted = make_file("say \"hi\" \\ é.md");
    read(plain);
    read(quoted);
    EXPECT_EQ(read_bytes(list_file()),
        "[\n  \"" + path_of("docs/say \\\"hi\\\" \\\\ é.md") + "\",\n  \"" + plain + "\"\n]");
    ASSERT_TRUE(call("clear_recent_files").has_value());
    // Clearing stores an empty array as exactly the two bytes [].
    EXPECT_EQ(read_bytes(list_file()), "[]");
    EXPECT_EQ(recent(), std::vector<std::string>{});
}

TEST_F(RecentFilesTest, ClearOnFirstRunCreatesTheDirectory)
{
    ASSERT_TRUE(call("clear_recent_files").has_value());
    // Clearing makes the missing data directory before writing [].
    EXPECT_EQ(read_bytes(list_file()), "[]");
}

TEST_F(RecentFilesTest, MissingEntriesAreHiddenButKeptUntilTheNextUpdate)
{
    auto a = make_file("a.md");
    auto b = make_file("b.md");
    read(a);
    read(b);
    fs::remove(b);
    EXPECT_EQ(recent(), std::vector<std::string>{a});
    // b is hidden from the answer but is still in the file, because reading does not rewrite the
    // list.
    EXPECT_NE(read_bytes(list_file()).find(b), std::string::npos);
    auto c = make_file("c.md");
    read(c);
    // The next update rewrites the list and leaves out b, which is gone.
    EXPECT_EQ(read_bytes(list_file()).find(b), std::string::npos);
}

class UnparsableList : public RecentFilesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnparsableList, ReadsAsEmptyAndIsReplacedByTheNextUpdate)
{
    write_bytes(list_file(), GetParam());
    EXPECT_EQ(recent(), std::vector<std::string>{});
    auto a = make_file("a.md");
    read(a);
    // The update replaces the bad text with a list holding only a.
    EXPECT_EQ(read_bytes(list_file()), "[\n  \"" + a + "\"\n]");
}

// The texts cover non-JSON, empty input, a cut-off array, an object, a non-string element,
// trailing text, leading bytes before the array, a number beyond double range, and 100000 nested
// brackets.
INSTANTIATE_TEST_SUITE_P(Texts, UnparsableList,
    ::testing::Values("not json at all", "", "[\"/x\",", "{\"a\": 1}", "[\"/tmp\", 5]", "[\"/tmp\"] trailing",
        "\xEF\xBB\xBF[\"/tmp\"]", "[1e400]", std::string(100'000, '[') + std::string(100'000, ']')));

TEST_F(RecentFilesTest, AnyJsonLayoutIsAccepted)
{
    auto a = make_file("a.md");
    write_bytes(list_file(), "  [ \"" + a + "\" ]\n");
    EXPECT_EQ(recent(), std::vector<std::string>{a});
}

TEST_F(RecentFilesTest, ListThatIsNotUtf8FailsToLoad)
{
    write_bytes(list_file(), "[\"caf\xE9\"]");
    // A lone 0xE9 byte is not valid UTF-8; unlike unparsable JSON, this makes the command fail,
    // not read as empty.
    EXPECT_EQ(call("get_recent_files").error(), "stream did not contain valid UTF-8");
}

TEST_F(RecentFilesTest, UnresolvableDataDirectory)
{
    // A relative XDG_DATA_HOME is ignored, and with HOME unset there is nothing to fall back on,
    // so every data-directory command, settings included, fails with the same text.
    set_variable("XDG_DATA_HOME", "relative/ignored");
    set_variable("HOME", std::nullopt);
    EXPECT_EQ(call("get_recent_files").error(), "Could not get user data dir: unknown path");
    EXPECT_EQ(call("clear_recent_files").error(), "Could not get user data dir: unknown path");
    EXPECT_EQ(call("get_settings").error(), "Could not get user data dir: unknown path");
    EXPECT_EQ(call("set_settings", {{"settings", 1}}).error(), "Could not get user data dir: unknown path");
}

TEST_F(RecentFilesTest, RelativeXdgDataHomeFallsBackToHome)
{
    set_variable("XDG_DATA_HOME", "relative");
    ASSERT_TRUE(call("clear_recent_files").has_value());
    // The fallback is HOME/.local/share/com.velloran.pro, with HOME set to root()/home by the
    // fixture.
    EXPECT_EQ(read_bytes(root() / "home/.local/share/com.velloran.pro/recent-files.json"), "[]");
}

TEST_F(RecentFilesTest, ConcurrentUpdatesNeverLeaveAnUnparsableList)
{
    std::vector<std::string> paths;
    for (int index = 0; index < 8; ++index)
        paths.push_back(make_file("t" + std::to_string(index) + ".md"));
    auto environment = env();
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 4; ++worker) {
        threads.emplace_back([&, worker] {
            for (int round = 0; round < 25; ++round) {
                // Each worker goes through the eight paths from its own starting point and clears
                // the list on rounds 0, 10 and 20.
                commands::add_to_recent(environment, paths[static_cast<std::size_t>((worker * 3 + round) % 8)]);
                if (round % 10 == 0)
                    (void)commands::clear_recent_files(environment);
            }
        });
    }
    // Read while they write: every read sees one whole list.
    for (int read = 0; read < 50; ++read) {
        auto list = commands::get_recent_files(environment);
        ASSERT_TRUE(list.has_value()) << list.error();
        // A list file that does not exist yet counts as [].
        std::string text = fs::exists(list_file()) ? read_bytes(list_file()) : "[]";
        ASSERT_TRUE(json::accept(text)) << text;
    }
    for (auto& thread : threads)
        thread.join();
    auto final_list = json::parse(read_bytes(list_file()));
    ASSERT_TRUE(final_list.is_array());
    // Only eight distinct paths are ever added, so the list holds at most eight even though the
    // cap is ten.
    EXPECT_LE(final_list.size(), 8u);
}

TEST_F(RecentFilesTest, UpdateWaitsForAnotherProcessHoldingTheLock)
{
    auto a = make_file("a.md");
    ASSERT_TRUE(call("clear_recent_files").has_value());
    int ready[2];
    // The child writes one byte to this pipe once it holds the lock, so the parent's update starts
    // only after that.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Another instance of the program: takes the lock, then rewrites the
        // list with a marker after a pause.
        auto lock = commands::DataFileLock::acquire(data_dir().string());
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        write_bytes(list_file(), "[\"/from-the-other-process\"]");
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    read(a); // must wait for the child's lock, then build on its list
    int status = 0;
    ::waitpid(child, &status, 0);
    auto stored = json::parse(read_bytes(list_file()));
    // The other process's entry does not exist, so the update drops it; had the
    // update not waited, the child's late write would have replaced it.
    EXPECT_EQ(stored, json::array({a}));
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace velloran::testing
