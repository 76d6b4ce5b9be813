/*
 * Tests the temporary files that saves write beside their target. is_temporary_name accepts only
 * the whole shape of a dot, a name, ".tmp-" and three dash-separated numbers. temporary_path_for
 * keeps the target's folder and a name of at most 255 bytes. A write into a folder removes its
 * stale temporaries, and StaleTemporaries backdates the files it makes so the sweep can tell old
 * leftovers from fresh ones.
 */
#include "core_test_support.hpp"

#include "commands/temporary_file.hpp"

#include <sys/file.h>

namespace velloran::testing {
namespace {

struct NameCase {
    const char* name;
    bool ours;
};

class TemporaryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryNames, AreRecognisedByTheirWholeShape)
{
    EXPECT_EQ(commands::is_temporary_name(GetParam().name), GetParam().ours) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, TemporaryNames,
    ::testing::Values(NameCase{".plan.md.tmp-4242-0-123456", true}, NameCase{".x.tmp-1-2-3", true},
        NameCase{".a.tmp-b.md.tmp-1-2-3", true}, NameCase{"plan.md.tmp-1-2-3", false},
        NameCase{".plan.md.tmp-1-2", false}, NameCase{".plan.md.tmp-1-2-3.bak", false},
        NameCase{".plan.md.tmp-x-2-3", false}, NameCase{".tmp-1-2-3", false}, NameCase{".plan.md", false},
        NameCase{"plan.md", false}));

TEST(TemporaryPaths, StayBesideTheirTargetAndAreRecognised)
{
    // The 255- and 254-byte names leave no room for the suffix within 255 bytes, so the temporary
    // name must be shortened and still match the shape.
    for (const std::string& target :
        std::vector<std::string>{"/tmp/plan.md", "plan.md", "/" + std::string(255, 'n'), "notes/" + std::string(254, 'n')}) {
        std::string path = commands::temporary_path_for(target);
        auto slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The part before the name must equal the target's folder with its slash; for "plan.md"
        // both are empty, as rfind gives npos and npos + 1 wraps to 0.
        EXPECT_EQ(path.substr(0, path.size() - name.size()), target.substr(0, target.rfind('/') + 1)) << target;
        EXPECT_LE(name.size(), 255u) << target;
        EXPECT_TRUE(commands::is_temporary_name(name)) << name;
    }
}

class StaleTemporaries : public CoreTest {
protected:
    fs::path folder() const { return root() / "notes"; }

    fs::path make(const std::string& name, std::chrono::seconds age)
    {
        fs::path path = folder() / name;
        write_bytes(path, "left over");
        age_by(path, age);
        return path;
    }

    static void age_by(const fs::path& path, std::chrono::seconds age)
    {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        // Access and modification times are both set to now minus age; AT_SYMLINK_NOFOLLOW changes
        // the times of a link itself, not of what it points at.
        times[0].tv_sec -= age.count();
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
};

TEST_F(StaleTemporaries, OnlyOldUnheldFilesOfOurNamingAreRemovedWhenTheFolderIsWritten)
{
    using namespace std::chrono_literals;
    make("plan.md", 10min);
    make(".plan.md.tmp-999999-0-1", 2min); // left by a save killed long ago
    // Only ten seconds old, this one must survive, so the sweep spares recent files.
    make(".plan.md.tmp-999999-1-2", 10s); // maybe still being written
    make(".other.md.tmp-abc", 2min);
    make("plan.md.tmp-1-2-3", 2min);
    fs::create_directories(folder() / ".dir.tmp-1-2-3");
    fs::create_symlink(root() / "elsewhere", folder() / ".link.tmp-1-2-3");
    // Held by a writer in another process (a lock on its own open file).
    fs::path held = make(".held.md.tmp-999999-2-3", 2min);
    int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // An exclusive flock on the open file marks it as held; the sweep must keep it although it is
    // old and named in the shape.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // Saving plan.md is what sweeps its folder.
    ASSERT_TRUE(call("save_file_path", {{"path", (folder() / "plan.md").string()}, {"content", "saved"}}).has_value());
    ::close(holder);

    // Of everything made above, only the two-minute-old, unheld ".plan.md.tmp-999999-0-1" is gone.
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{".dir.tmp-1-2-3", ".held.md.tmp-999999-2-3",
                                      ".link.tmp-1-2-3", ".other.md.tmp-abc", ".plan.md.tmp-999999-1-2", "plan.md",
                                      "plan.md.tmp-1-2-3"}));
}

TEST_F(StaleTemporaries, TheDataFolderIsSweptToo)
{
    using namespace std::chrono_literals;
    fs::create_directories(data_dir());
    write_bytes(data_dir() / ".settings.json.tmp-999999-0-1", "{\"half\":");
    age_by(data_dir() / ".settings.json.tmp-999999-0-1", 5min);
    ASSERT_TRUE(call("set_settings", {{"settings", {{"a", 1}}}}).has_value());
    // Writing settings sweeps the data folder the same way: the half-written settings temporary is
    // gone, leaving the lock file and the settings.
    EXPECT_EQ(names_in(data_dir()), (std::vector<std::string>{".lock", "settings.json"}));
}

} // namespace
} // namespace velloran::testing
