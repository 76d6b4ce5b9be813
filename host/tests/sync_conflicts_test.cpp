/*
 * Tests the two conflict-copy checks. is_conflict_copy_name matches only bare file names in
 * several dated conflict-copy shapes. check_trashable_conflict_copy accepts a path only when it is
 * absolute and names an existing regular file with such a name, and returns an error text
 * otherwise. The TrashableCopy fixture gives each test a fresh folder made by mkdtemp and removes
 * it afterwards.
 */
#include "commands/sync_conflicts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace velloran::commands;
namespace fs = std::filesystem;

struct NameCase {
    const char* name;
    bool copy;
};

class ConflictCopyName : public testing::TestWithParam<NameCase> {};

TEST_P(ConflictCopyName, IsRecognised)
{
    EXPECT_EQ(is_conflict_copy_name(GetParam().name), GetParam().copy) << GetParam().name;
}

// A name with a folder part, a copy without its date and the empty name are all refused.
INSTANTIATE_TEST_SUITE_P(Names, ConflictCopyName,
    testing::Values(NameCase{"note.sync-conflict-20261217-101500-ABCDEF.md", true},
        NameCase{"note (conflicted copy 2026-12-17).md", true},
        NameCase{"note (Ann's conflicted copy 2026-12-17).md", true},
        NameCase{"note (conflict 2026-12-17 101500).md", true},
        NameCase{"note (conflict 2026-12-17 101500 2).md", true},
        NameCase{"note.md", false},
        NameCase{"note (conflicted copy).md", false},
        NameCase{"sub/note (conflict 2026-12-17 101500).md", false},
        NameCase{"", false}));

class TrashableCopy : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/velloran-trash-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    void write(const std::string& name) const { std::ofstream(path(name)) << "text\n"; }

    fs::path m_dir;
};

TEST_F(TrashableCopy, TakesOnlyARegularFileNamedAsACopy)
{
    write("note.md");
    write("note (conflict 2026-12-17 101500).md");
    EXPECT_TRUE(check_trashable_conflict_copy(path("note (conflict 2026-12-17 101500).md")));

    // One refusal text covers a plain note, a relative path, a link, a folder and a pipe; only a
    // missing file gets its own message, which names the path.
    const std::string refused = "Only a conflict copy can be moved to the trash here";
    EXPECT_EQ(check_trashable_conflict_copy(path("note.md")).error(), refused);
    EXPECT_EQ(check_trashable_conflict_copy("note (conflict 2026-12-17 101500).md").error(), refused) << "relative";

    // A link named as a copy would send what it points at to the trash; a folder is not a note.
    fs::create_symlink(path("note.md"), path("note.sync-conflict-20261217-101500-ABCDEF.md"));
    // The link points at an existing regular note, so the refusal shows that the link itself is
    // judged, not its target.
    EXPECT_EQ(check_trashable_conflict_copy(path("note.sync-conflict-20261217-101500-ABCDEF.md")).error(), refused);
    fs::create_directory(path("dir (conflicted copy 2026-12-17)"));
    EXPECT_EQ(check_trashable_conflict_copy(path("dir (conflicted copy 2026-12-17)")).error(), refused);
    ASSERT_EQ(::mkfifo(path("pipe (conflicted copy 2026-12-17)").c_str(), 0600), 0);
    EXPECT_EQ(check_trashable_conflict_copy(path("pipe (conflicted copy 2026-12-17)")).error(), refused);

    EXPECT_EQ(check_trashable_conflict_copy(path("gone (conflicted copy 2026-12-17).md")).error(),
        "Not found: " + path("gone (conflicted copy 2026-12-17).md"));
}

} // namespace
