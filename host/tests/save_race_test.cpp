/*
 * Checks how saving a document guards against another program writing it at the same time. It
 * covers how conflict copies are named, write_file_guarded with a hook that runs between its last
 * check and its rename, and save_document raced by a real thread. Each case writes the document,
 * takes its DiskStamp, then saves "mine" against that stamp and inspects what the folder holds
 * afterwards. A write seen in time gives a conflict, one landing inside the save becomes a
 * conflict copy, and one after the save simply holds the file.
 */
#include "core_test_support.hpp"

#include "commands/atomic_file.hpp"
#include "commands/conflict_copy.hpp"
#include "commands/disk_stamp.hpp"

#include <random>
#include <regex>
#include <thread>

namespace velloran::testing {
namespace {

using commands::DiskStamp;

struct CopyName {
    const char* file;
    int attempt;
    std::size_t limit;
    const char* expected;
};

class ConflictCopyName : public ::testing::TestWithParam<CopyName> {};

TEST_P(ConflictCopyName, KeepsTheExtensionLastAndFitsTheFolder)
{
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from zero; these fields give the time stamp that every
    // expected name carries.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 4;
    when.tm_mday = 1;
    when.tm_hour = 9;
    when.tm_min = 30;
    when.tm_sec = 5;
    const auto& c = GetParam();
    std::string name = commands::conflict_copy_name(c.file, when, c.attempt, c.limit);
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size(), c.limit);
}

// Attempt 1 adds no number, and later attempts add theirs inside the brackets. The suffix goes
// before the last dot, but a name whose only dot leads it counts as having no extension. In the
// last case 39 minus 32 leaves 7 bytes. Seven would split the fourth two-byte character, so the
// stem keeps 6.
INSTANTIATE_TEST_SUITE_P(Names, ConflictCopyName,
    ::testing::Values(CopyName{"notes.md", 1, 255, "notes (conflict 2024-05-01 093005).md"},
        CopyName{"notes.md", 3, 255, "notes (conflict 2024-05-01 093005 3).md"},
        CopyName{"archive.tar.gz", 1, 255, "archive.tar (conflict 2024-05-01 093005).gz"},
        CopyName{"README", 1, 255, "README (conflict 2024-05-01 093005)"},
        CopyName{".profile", 1, 255, ".profile (conflict 2024-05-01 093005)"},
        // The suffix takes 32 bytes of 39; "éééé" (8 bytes) gives up a whole character.
        CopyName{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.md", 1, 39,
            "\xC3\xA9\xC3\xA9\xC3\xA9 (conflict 2024-05-01 093005).md"}));

class SaveRaceTest : public CoreTest {
protected:
    std::string doc() const { return path_of("doc.md"); }

    DiskStamp written(std::string_view bytes)
    {
        write_bytes(doc(), bytes);
        // The stamp is read back from the file just written, so the save compares against exactly
        // these bytes; value() throws if that read fails.
        return commands::read_stamped(doc()).value().stamp;
    }

    // Everything in the folder but the document: conflict copies and leftovers.
    std::vector<std::string> others() const
    {
        std::vector<std::string> names;
        // The document and the xdg and home entries are skipped, so any other name counts as
        // something the save left behind.
        for (const auto& name : names_in(root()))
            if (name != "doc.md" && name != "xdg" && name != "home")
                names.push_back(name);
        return names;
    }
};

// How another program writes the document in the moment between the save's
// last look and its rename.
struct OtherWrite {
    const char* name;
    std::function<void(const std::string& path)> act;
    /// What it leaves in the file; none when the file is gone.
    std::optional<std::string> bytes;
};

class WriteBetweenCheckAndRename : public SaveRaceTest, public ::testing::WithParamInterface<OtherWrite> {};

TEST_P(WriteBetweenCheckAndRename, IsKeptAsAConflictCopyUnlessItChangedNothing)
{
    const auto& other = GetParam();
    auto expected = written("as read");
    // The lambda is the hook write_file_guarded runs after its last check and before its rename,
    // so the other write always lands inside that window.
    auto saved = commands::write_file_guarded(doc(), "mine", expected, [&] { other.act(doc()); });

    ASSERT_TRUE(saved) << saved.error();
    // No case is a conflict: a write inside the window comes too late to stop the save, and "mine"
    // always ends up in the file.
    EXPECT_FALSE(saved->conflict);
    EXPECT_EQ(read_bytes(doc()), "mine") << "the saved text stays the user's";
    // Nothing is kept when the file was deleted, or when it holds the bytes that were read, even
    // as a new file renamed in; no temporary file may remain either.
    if (!other.bytes || *other.bytes == "as read") {
        EXPECT_EQ(saved->conflict_copy, std::nullopt);
        // front() sits in the failure message, which gtest builds only when the check fails, so it
        // never runs on an empty list.
        EXPECT_TRUE(others().empty()) << others().front();
        return;
    }
    ASSERT_TRUE(saved->conflict_copy);
    EXPECT_EQ(read_bytes(*saved->conflict_copy), *other.bytes);
    ASSERT_EQ(others().size(), 1u) << "nothing but the copy is left beside the document";
    EXPECT_EQ(root() / others().front(), fs::path(*saved->conflict_copy));
    EXPECT_TRUE(std::regex_match(others().front(), std::regex(R"(doc \(conflict \d{4}-\d\d-\d\d \d{6}\)\.md)")))
        << others().front();
}

void replace_by_rename(const std::string& path, std::string_view bytes)
{
    // The bytes go to a sibling file first and rename then swaps it in, so the document becomes a
    // new file instead of being written over.
    write_bytes(path + ".other", bytes);
    fs::rename(path + ".other", path);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteBetweenCheckAndRename,
    ::testing::Values(OtherWrite{"InPlace", [](const std::string& path) { write_bytes(path, "theirs"); }, "theirs"},
        OtherWrite{"ByRename", [](const std::string& path) { replace_by_rename(path, "theirs"); }, "theirs"},
        OtherWrite{"SameBytesAgain", [](const std::string& path) { replace_by_rename(path, "as read"); }, "as read"},
        OtherWrite{"Deleted", [](const std::string& path) { fs::remove(path); }, std::nullopt},
        OtherWrite{"DeletedAndMadeAgain",
            [](const std::string& path) {
                fs::remove(path);
                write_bytes(path, "theirs, new");
            },
            "theirs, new"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveRaceTest, AnotherProgramsWriteRacingEverySaveIsNeverLost)
{
    // A fixed seed makes the delays the same on every run.
    std::mt19937 random(7);
    int up_front = 0, copies = 0, theirs_last = 0;
    for (int round = 0; round < 60; ++round) {
        auto expected = written("base " + std::to_string(round));
        const std::string theirs = "theirs " + std::to_string(round);
        const std::string mine = "mine " + std::to_string(round);
        // Spread over a whole save, fsync included, so some land in each phase of it.
        auto delay = std::chrono::microseconds(random() % 20000);
        // The writer captures delay and theirs by reference; both outlive it because join comes
        // before the round ends.
        std::thread writer([&] {
            std::this_thread::sleep_for(delay);
            replace_by_rename(doc(), theirs);
        });
        json args{{"path", doc()}, {"content", mine}, {"expected", commands::stamp_to_json(expected)}};
        auto answer = call("save_document", args);
        writer.join();
        ASSERT_TRUE(answer) << answer.error();

        const std::string now = read_bytes(doc());
        // There are three outcomes. A change seen before writing means nothing was written. A
        // change between the check and the rename is kept as a copy. A change after the save holds
        // the file.
        if (answer->contains("conflict")) {
            EXPECT_EQ(*answer, json({{"conflict", true}}));
            EXPECT_EQ(now, theirs) << "a conflict writes nothing";
            ++up_front;
        } else if (answer->contains("conflictCopy")) {
            EXPECT_EQ(now, mine);
            EXPECT_EQ(read_bytes(answer->at("conflictCopy").get<std::string>()), theirs);
            ++copies;
        } else {
            EXPECT_EQ(now, theirs) << "round " << round << ": their write was replaced and not kept";
            ++theirs_last;
        }
        // Copies are removed so each round starts with only the document, and others() sees only
        // that round's leftovers.
        for (const auto& name : others())
            fs::remove(root() / name);
    }
    // The counts only show how the delays spread over the phases of a save; no mix of outcomes is
    // required.
    std::printf("detected up front %d, kept as copies %d, written after the save %d\n", up_front, copies, theirs_last);
}

} // namespace
} // namespace velloran::testing
