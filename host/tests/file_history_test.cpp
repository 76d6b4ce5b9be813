/*
 * These tests cover FileHistory, which keeps earlier texts of documents. Each text is stored once
 * as a blob under history/versions and listed per file in history/index.json, newest first. Saves
 * through save_document record the text they replace, while history_snapshot records unsaved text.
 * Age and size limits prune versions and their blobs across every file in the store. The cases
 * also cover settings, save-as, renames, damaged indexes and blobs, index writes seen while in
 * progress, and concurrent writers. Because each history() call builds a new object over the data
 * directory, every check reads what is on disk.
 */
#include "core_test_support.hpp"

#include "commands/file_history.hpp"
#include "commands/json_reader.hpp"

#include <atomic>
#include <thread>

namespace velloran::testing {
namespace {

using commands::FileHistory;
using commands::HistoryLimits;

// Milliseconds in one day, used to place versions a whole number of days in the past.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;
// A fixed clock keeps ages exact; version times are this value minus whole days or milliseconds.
constexpr std::int64_t now_ms = 1'800'000'000'000;

class FileHistoryTest : public CoreTest {
protected:
    FileHistory history() const { return FileHistory(data_dir().string()); }
    fs::path store() const { return data_dir() / "history"; }
    fs::path index_file() const { return store() / "index.json"; }

    // Failed reads show up in the list as "<error text>" so that a mismatch reveals the cause; an
    // error from list is reported and gives an empty list.
    std::vector<std::string> texts_of(const std::string& path)
    {
        std::vector<std::string> texts;
        auto versions = history().list(path);
        EXPECT_TRUE(versions.has_value()) << versions.error();
        for (const auto& version : versions.value_or(std::vector<commands::HistoryVersion>{})) {
            auto text = history().read(path, version.id);
            texts.push_back(text ? *text : "<" + text.error() + ">");
        }
        return texts;
    }

    std::size_t blob_count() const
    {
        const fs::path blobs = store() / "versions";
        // With no versions folder yet, the count is 0 rather than an error.
        return fs::exists(blobs) ? names_in(blobs).size() : 0;
    }

    // The default HistoryLimits{} applies unless a case passes its own limits; a failed record
    // stops the test.
    void keep(const std::string& path, std::string_view text, std::int64_t at = now_ms, HistoryLimits limits = {})
    {
        auto kept = history().record(path, text, at, limits);
        ASSERT_TRUE(kept.has_value()) << kept.error();
    }
};

// "first" is kept when "second" replaces it. The identical second save keeps nothing, and "third"
// then keeps "second". This leaves two versions, newest first, and the newest is 6 bytes, the
// length of "second".
TEST_F(FileHistoryTest, EachSaveKeepsTheTextItReplacedAndAnIdenticalSaveKeepsNothing)
{
    const std::string path = path_of("note.md");
    write_bytes(path, "first");
    ASSERT_TRUE(call("save_document", {{"path", path}, {"content", "second"}}).has_value());
    ASSERT_TRUE(call("save_document", {{"path", path}, {"content", "second"}}).has_value());
    ASSERT_TRUE(call("save_document", {{"path", path}, {"content", "third"}}).has_value());

    auto listed = call("history_list", {{"path", path}});
    ASSERT_TRUE(listed.has_value()) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_GE((*listed)[0]["time"].get<std::int64_t>(), (*listed)[1]["time"].get<std::int64_t>());
    EXPECT_EQ((*listed)[0]["size"], 6);
    std::vector<std::string> texts;
    for (const auto& version : *listed)
        texts.push_back(call("history_read", {{"path", path}, {"id", version["id"]}}).value()["content"]);
    EXPECT_EQ(texts, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(read_bytes(path), "third");
}

// A save that creates a file replaces no text, and a path never saved has no entry; both list as
// an empty array.
TEST_F(FileHistoryTest, ANewFileAndAFileWithoutHistoryListNothing)
{
    const std::string path = path_of("new.md");
    ASSERT_TRUE(call("save_document", {{"path", path}, {"content", "made"}}).has_value());
    EXPECT_EQ(call("history_list", {{"path", path}}).value(), json::array());
    EXPECT_EQ(call("history_list", {{"path", path_of("never.md")}}).value(), json::array());
}

TEST_F(FileHistoryTest, ContentIsStoredOnceAndARepeatedTextMovesUpInsteadOfListingTwice)
{
    const std::string a = path_of("a.md");
    keep(a, "one", now_ms - 3000);
    keep(a, "two", now_ms - 2000);
    keep(a, "one", now_ms - 1000);
    // record returns false when the newest version already holds the same text.
    EXPECT_EQ(history().record(a, "one", now_ms, {}).value(), false) << "the newest version already has this text";
    keep(path_of("b.md"), "two", now_ms);

    // The second "one" moves to the top with its newer time (now - 1000) rather than appearing
    // twice. b.md's "two" reuses a's blob, so only two blobs exist.
    EXPECT_EQ(texts_of(a), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(history().list(a).value()[0].time_ms, now_ms - 1000);
    EXPECT_EQ(blob_count(), 2u);
}

struct AgeCase {
    int days;
    // Ages are given in days before now, listed oldest first.
    std::vector<int> ages_in_days; // oldest first
    std::vector<std::string> kept; // newest first
};

class HistoryDaysTest : public FileHistoryTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(HistoryDaysTest, VersionsOlderThanTheLimitGoWithTheirBlobs)
{
    const auto& param = GetParam();
    const std::string path = path_of("aged.md");
    HistoryLimits unlimited{3650, 1000};
    // Every version is recorded with limits of 3650 days and 1000 MB, so nothing is pruned while
    // the history is filled.
    for (std::size_t i = 0; i < param.ages_in_days.size(); ++i)
        keep(path, "v" + std::to_string(i), now_ms - param.ages_in_days[i] * day_ms, unlimited);
    // Recording on another file applies the days limit to the whole store; its "now" blob is the
    // extra one counted below.
    keep(path_of("trigger.md"), "now", now_ms, HistoryLimits{param.days, 1000});

    EXPECT_EQ(texts_of(path), param.kept);
    EXPECT_EQ(blob_count(), param.kept.size() + 1);
}

// With 14 days, ages 20 and 15 go and 13 and 1 stay; an age of exactly 14 days is still kept; with
// 1 day both 3 and 2 go; with 30 days, 29 and 20 both stay.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryDaysTest,
    ::testing::Values(AgeCase{14, {20, 15, 13, 1}, {"v3", "v2"}}, AgeCase{14, {14, 0}, {"v1", "v0"}},
        AgeCase{1, {3, 2}, {}}, AgeCase{30, {29, 20}, {"v1", "v0"}}));

TEST_F(FileHistoryTest, OverTheSizeLimitTheOldestVersionsOfAnyFileGoFirst)
{
    // Each text is 409 601 bytes, so two fit under the 1 MB limit and three do not.
    const std::string big(400 * 1024, 'x');
    auto text = [&](char mark) { return std::string(1, mark) + big; };
    HistoryLimits one_megabyte{14, 1};
    keep(path_of("a.md"), text('1'), now_ms - 4000, one_megabyte);
    keep(path_of("b.md"), text('2'), now_ms - 3000, one_megabyte);
    keep(path_of("a.md"), text('3'), now_ms - 2000, one_megabyte);
    // The same text under another name costs nothing more.
    keep(path_of("c.md"), text('3'), now_ms - 1000, one_megabyte);
    EXPECT_EQ(blob_count(), 2u);
    EXPECT_EQ(texts_of(path_of("a.md")), std::vector<std::string>{text('3')});
    EXPECT_EQ(texts_of(path_of("b.md")), std::vector<std::string>{text('2')});
    EXPECT_EQ(texts_of(path_of("c.md")), std::vector<std::string>{text('3')});
}

TEST_F(FileHistoryTest, ZeroDaysKeepsNothingAndTouchesNothing)
{
    // With zero days, record returns false and does not even create the history folder.
    EXPECT_EQ(history().record(path_of("a.md"), "text", now_ms, HistoryLimits{0, 200}).value(), false);
    EXPECT_FALSE(fs::exists(store()));
}

struct SettingsCase {
    const char* settings;
    int days;
    std::uint64_t megabytes;
};

class HistorySettingsTest : public FileHistoryTest, public ::testing::WithParamInterface<SettingsCase> {};

// The settings file is written raw into the data directory, and history_limits reads it through
// env().
TEST_P(HistorySettingsTest, InvalidValuesCountAsTheirDefaults)
{
    write_bytes(data_dir() / "settings.json", GetParam().settings);
    auto limits = commands::history_limits(env());
    EXPECT_EQ(limits.days, GetParam().days);
    EXPECT_EQ(limits.megabytes, GetParam().megabytes);
}

// The defaults are 14 days and 200 MB. Zero days is a valid choice, and a missing field falls back
// alone. Negative days, zero megabytes, fractions, strings, values above 3650 days or 100 000 MB,
// and text that is not JSON all give the defaults.
INSTANTIATE_TEST_SUITE_P(Cases, HistorySettingsTest,
    ::testing::Values(SettingsCase{R"({"historyDays": 3, "historyMegabytes": 50})", 3, 50},
        SettingsCase{R"({"historyDays": 0})", 0, 200}, SettingsCase{R"({})", 14, 200},
        SettingsCase{R"({"historyDays": -1, "historyMegabytes": 0})", 14, 200},
        SettingsCase{R"({"historyDays": 2.5, "historyMegabytes": "50"})", 14, 200},
        SettingsCase{R"({"historyDays": 3651, "historyMegabytes": 100001})", 14, 200},
        SettingsCase{"not json", 14, 200}));

TEST_F(FileHistoryTest, TheSettingsDecideWhatASaveKeeps)
{
    write_bytes(data_dir() / "settings.json", R"({"historyDays": 0})");
    const std::string path = path_of("note.md");
    write_bytes(path, "first");
    ASSERT_TRUE(call("save_document", {{"path", path}, {"content", "second"}}).has_value());
    EXPECT_EQ(call("history_list", {{"path", path}}).value(), json::array());
}

// The save to new.md names old.md as previous, so old.md's "draft 1" is handed on. "draft 3" is
// kept when "draft 4" replaces it, and old.md keeps its own copy of "draft 1".
TEST_F(FileHistoryTest, SaveAsHandsTheHistoryOnAndTheOldNameKeepsItsOwn)
{
    const std::string old_path = path_of("old.md");
    const std::string new_path = path_of("new.md");
    write_bytes(old_path, "draft 1");
    ASSERT_TRUE(call("save_document", {{"path", old_path}, {"content", "draft 2"}}).has_value());
    ASSERT_TRUE(
        call("save_document", {{"path", new_path}, {"content", "draft 3"}, {"previous", old_path}}).has_value());
    ASSERT_TRUE(call("save_document", {{"path", new_path}, {"content", "draft 4"}}).has_value());

    EXPECT_EQ(texts_of(new_path), (std::vector<std::string>{"draft 3", "draft 1"}));
    EXPECT_EQ(texts_of(old_path), std::vector<std::string>{"draft 1"});
}

// After the outside rename, listing by the new name still finds the version kept under the old
// name, and the next save lists a second version there.
TEST_F(FileHistoryTest, AFileRenamedByAnotherProgramFindsItsHistoryByIdentity)
{
    const std::string old_path = path_of("old.md");
    const std::string new_path = path_of("new.md");
    write_bytes(old_path, "first");
    ASSERT_TRUE(call("save_document", {{"path", old_path}, {"content", "second"}}).has_value());
    fs::rename(old_path, new_path);

    auto listed = call("history_list", {{"path", new_path}});
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(call("history_read", {{"path", new_path}, {"id", (*listed)[0]["id"]}}).value()["content"], "first");
    ASSERT_TRUE(call("save_document", {{"path", new_path}, {"content", "third"}}).has_value());
    EXPECT_EQ(call("history_list", {{"path", new_path}}).value().size(), 2u) << "the entry moved to the new name";
}

class DamagedIndexTest : public FileHistoryTest, public ::testing::WithParamInterface<const char*> {};

// Every damaged index makes list, record and history_list fail with the same text. save_document
// still writes the document, while the index bytes stay as they were and no blob is written.
TEST_P(DamagedIndexTest, FailsWithAClearTextAndChangesNothing)
{
    const std::string path = path_of("note.md");
    write_bytes(index_file(), GetParam());
    const std::string before = read_bytes(index_file());

    EXPECT_EQ(history().list(path).error(), commands::history_damaged_text);
    EXPECT_EQ(history().record(path, "text", now_ms, {}).error(), commands::history_damaged_text);
    EXPECT_EQ(call("history_list", {{"path", path}}).error(), commands::history_damaged_text);
    write_bytes(path, "on disk");
    EXPECT_TRUE(call("save_document", {{"path", path}, {"content", "saved"}}).has_value())
        << "a save never fails for its history";
    EXPECT_EQ(read_bytes(path), "saved");
    EXPECT_EQ(read_bytes(index_file()), before);
    EXPECT_EQ(blob_count(), 0u);
}

// The cases are an empty file, a cut-off document, an array, format 2, an unusable version id,
// versions as an object, inode as a string beside a numeric device, and the format as a string.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedIndexTest,
    ::testing::Values("", "{\"format\": 1, \"files\": [", "[]", R"({"format": 2, "files": []})",
        R"({"format": 1, "files": [{"path": "/x", "versions": [{"id": "zz", "time": 1, "size": 1}]}]})",
        R"({"format": 1, "files": [{"path": "/x", "versions": {}}]})",
        R"({"format": 1, "files": [{"path": "/x", "device": 1, "inode": "2", "versions": []}]})",
        R"({"format": "1", "files": []})"));

TEST_F(FileHistoryTest, AVersionWhoseBlobIsGoneOrCutShortSaysSo)
{
    const std::string path = path_of("note.md");
    keep(path, "the whole text", now_ms - 1);
    keep(path, "other", now_ms);
    auto versions = history().list(path).value();
    // Versions are listed newest first, so index 1 is "the whole text"; its blob is cut short
    // before being read.
    const fs::path damaged = store() / "versions" / versions[1].id;
    write_bytes(damaged, "the whole");
    EXPECT_EQ(history().read(path, versions[1].id).error(), commands::history_version_damaged_text);
    fs::remove(store() / "versions" / versions[0].id);
    EXPECT_EQ(history().read(path, versions[0].id).error(), commands::history_version_missing_text);
    // An id made of parent-folder steps is answered as a missing version.
    EXPECT_EQ(call("history_read", {{"path", path}, {"id", "../../settings"}}).error(),
        commands::history_version_missing_text);
}

// A second thread parses the index over and over while 200 versions are recorded across 7 files.
// Not one read may find half-written JSON, and afterwards only index.json and versions remain in
// the store.
TEST_F(FileHistoryTest, ReadersNeverSeeAHalfWrittenIndexAndNoTemporaryIsLeft)
{
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            // Until the first record, no index exists, so there is nothing to read yet.
            if (!fs::exists(index_file()))
                continue;
            auto text = read_bytes(index_file());
            if (!commands::parse_json<nlohmann::json>(text))
                ++bad;
        }
    });
    for (int i = 0; i < 200; ++i)
        keep(path_of("note" + std::to_string(i % 7) + ".md"), "text " + std::to_string(i), now_ms + i);
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(names_in(store()), (std::vector<std::string>{"index.json", "versions"}));
}

TEST_F(FileHistoryTest, ConcurrentWritersInThreadsAndProcessesLoseNoVersion)
{
    // Each of the four writers records 25 versions on the shared file and 25 on a file of its own.
    constexpr int per_writer = 25;
    const std::string shared = path_of("shared.md");
    auto write_all = [&](const std::string& who) {
        // Every writer builds its own FileHistory, so any coordination between them has to happen
        // through the files on disk.
        FileHistory store(data_dir().string());
        for (int i = 0; i < per_writer; ++i) {
            (void)store.record(shared, who + " " + std::to_string(i), now_ms + i, {});
            (void)store.record(path_of(who + ".md"), std::to_string(i), now_ms + i, {});
        }
    };
    fs::create_directories(data_dir());
    // The fork happens before any thread starts. _exit ends the child without running the test
    // framework's teardown or exit handlers.
    pid_t child = ::fork();
    if (child == 0) {
        write_all("process");
        ::_exit(0);
    }
    std::vector<std::thread> threads;
    for (const char* who : {"t1", "t2", "t3"})
        threads.emplace_back(write_all, who);
    for (auto& thread : threads)
        thread.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Each writer's texts differ by name and number, so no version can merge with another; 4 × 25
    // = 100 means no write was lost.
    EXPECT_EQ(history().list(shared).value().size(), 4u * per_writer);
    for (const char* who : {"process", "t1", "t2", "t3"})
        EXPECT_EQ(history().list(path_of(std::string(who) + ".md")).value().size(), std::size_t(per_writer)) << who;
}

TEST_F(FileHistoryTest, ASnapshotKeepsTheUnsavedTextOnceUntilItChanges)
{
    const std::string path = path_of("note.md");
    write_bytes(path, "saved");
    // The snapshot keeps the unsaved text, not the file's "saved" bytes. Sending the same text
    // again keeps nothing.
    EXPECT_EQ(call("history_snapshot", {{"path", path}, {"content", "typing"}}).value(), json({{"kept", true}}));
    EXPECT_EQ(call("history_snapshot", {{"path", path}, {"content", "typing"}}).value(), json({{"kept", false}}));
    EXPECT_EQ(texts_of(path), std::vector<std::string>{"typing"});
    // A snapshot without content is refused.
    EXPECT_FALSE(call("history_snapshot", {{"path", path}}).has_value());
}

} // namespace
} // namespace velloran::testing
