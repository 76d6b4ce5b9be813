/*
 * These tests cover disk stamps, which are the file metadata plus a content hash taken when a
 * document is read or written. They check how check_disk compares a remembered stamp with the file
 * now on disk, and how stamps travel through JSON and back. They also check that save_document
 * refuses to overwrite a file changed elsewhere unless no expected stamp is given. WatchedFiles
 * must report each outside change once while staying silent about the program's own writes. Files
 * are made under the CoreTest root and commands are called either directly or through call().
 * Stamps pass through settled() whenever equal metadata should be trusted without reading the
 * bytes.
 */
#include "core_test_support.hpp"

#include "commands/disk_stamp.hpp"
#include "commands/stamped_documents.hpp"
#include "commands/watched_files.hpp"

#include <sys/stat.h>

namespace velloran::testing {
namespace {

using commands::DiskStamp;
using commands::DiskState;

// Nanoseconds per second, because stamp times are whole nanoseconds (see the 19-digit values at
// the JSON test below).
constexpr std::int64_t second = 1'000'000'000;

// As if the stamp had been taken well after the file's last change: equal
// metadata is then trusted without reading the bytes.
DiskStamp settled(DiskStamp stamp)
{
    // The later of the two change times is used so that both lie ten seconds before the stamp; for
    // example, modified at 100 s and changed at 101 s gives taken at 111 s.
    stamp.taken_ns = std::max(stamp.modified_ns, stamp.changed_ns) + 10 * second;
    return stamp;
}

class DiskChangesTest : public CoreTest {
protected:
    // Writes the bytes under the test root and hands back the full path, so a case can create its
    // file in one line.
    std::string file(std::string_view name, std::string_view bytes)
    {
        std::string path = path_of(name);
        write_bytes(path, bytes);
        return path;
    }
    // value() throws if read_stamped fails, so this helper only suits existing regular files
    // holding valid UTF-8.
    DiskStamp stamp_of(const std::string& path) { return commands::read_stamped(path).value().stamp; }
    // Without an expected stamp the "expected" key is left out entirely; the conflict test below
    // shows that such a save overwrites whatever is on disk. value() throws on an error reply, so
    // callers only use it where the save must be answered.
    json save(const std::string& path, std::string_view content, const std::optional<DiskStamp>& expected)
    {
        json args{{"path", path}, {"content", content}};
        if (expected)
            args["expected"] = commands::stamp_to_json(*expected);
        return call("save_document", args).value();
    }
};

// One outside change to a file: the name becomes the test name, act changes the file at the given
// path, and expected is the state check_disk must report afterwards.
struct Outside {
    const char* name;
    std::function<void(const std::string& path)> act;
    DiskState expected;
};

class OutsideChange : public DiskChangesTest, public ::testing::WithParamInterface<Outside> {};

// The stamp is settled before act runs, so any "changed" result must come from differing metadata
// followed by a byte comparison, not from the racy-window rule.
TEST_P(OutsideChange, IsJudgedByTheBytes)
{
    std::string path = file("doc.md", "first version\n");
    DiskStamp known = settled(stamp_of(path));
    GetParam().act(path);
    auto check = commands::check_disk(path, known);
    ASSERT_TRUE(check) << check.error();
    EXPECT_EQ(check->state, GetParam().expected);
    // A changed result must carry a stamp of the bytes now on disk, not of the bytes that were
    // remembered.
    if (check->state == DiskState::changed)
        EXPECT_EQ(check->current->hash, commands::content_hash(read_bytes(path)));
}

INSTANTIATE_TEST_SUITE_P(Files, OutsideChange,
    ::testing::Values(Outside{"untouched", [](const std::string&) {}, DiskState::same},
        Outside{"same_bytes_written_again", [](const std::string& p) { write_bytes(p, "first version\n"); }, DiskState::same},
        Outside{"one_byte_changed", [](const std::string& p) { write_bytes(p, "first versioN\n"); }, DiskState::changed},
        Outside{"grown", [](const std::string& p) { write_bytes(p, "first version\nmore\n"); }, DiskState::changed},
        Outside{"deleted", [](const std::string& p) { fs::remove(p); }, DiskState::missing},
        Outside{"turned_into_a_folder",
            [](const std::string& p) {
                // A directory standing where the file was still counts as missing, not as changed.
                fs::remove(p);
                fs::create_directory(p);
            },
            DiskState::missing},
        Outside{"replaced_by_rename",
            [](const std::string& p) {
                // A rename puts a different inode at the path; with different bytes this is
                // changed, while the same bytes in the next case count as same, so identity alone
                // does not decide the result.
                write_bytes(p + ".new", "second version\n");
                fs::rename(p + ".new", p);
            },
            DiskState::changed},
        Outside{"replaced_by_rename_with_the_same_bytes",
            [](const std::string& p) {
                write_bytes(p + ".new", "first version\n");
                fs::rename(p + ".new", p);
            },
            DiskState::same},
        // Tools that keep timestamps (copies, sync clients) cannot put the
        // status change time back.
        Outside{"same_size_with_the_modification_time_put_back",
            [](const std::string& p) {
                // Access and modification times are saved before the write and restored after it.
                // The size is unchanged (14 bytes either way), so only the status change time can
                // reveal the edit, and the expected result is changed.
                struct stat before {};
                ::stat(p.c_str(), &before);
                write_bytes(p, "first VERSION\n");
                // utimensat takes the access time first and the modification time second.
                timespec times[2] = {before.st_atim, before.st_mtim};
                ::utimensat(AT_FDCWD, p.c_str(), times, 0);
            },
            DiskState::changed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskChangesTest, EqualMetadataIsTrustedOnlyOutsideTheRacyWindow)
{
    // Metadata of the file as it is, with the hash of other bytes: only a read tells them apart.
    std::string path = file("doc.md", "on disk");
    // The stamp carries the real metadata of the file but the hash of "claimed", so equal metadata
    // says same while the bytes say changed.
    DiskStamp claimed = commands::stamp_after_write(path, "claimed").value();

    DiskStamp racy = claimed;
    // Taken only 1 ms after the modification, the stamp falls inside the racy window, so
    // check_disk must read and hash the bytes; it finds that they differ.
    racy.taken_ns = racy.modified_ns + 1'000'000;
    EXPECT_EQ(commands::check_disk(path, racy)->state, DiskState::changed)
        << "a write in the same clock tick as the read could hide behind equal metadata";

    DiskStamp old = settled(claimed);
    auto check = commands::check_disk(path, old);
    EXPECT_EQ(check->state, DiskState::same);
    // The current stamp still carries the hash of "claimed", which proves the bytes were never
    // read.
    EXPECT_EQ(check->current, old) << "settled by the metadata alone, without reading";
}

TEST_F(DiskChangesTest, AFileKnownAsMissing)
{
    std::string path = path_of("later.md");
    // A known stamp of nullopt means the file was known to be missing; it stays "same" for as long
    // as the file stays absent.
    EXPECT_EQ(commands::check_disk(path, std::nullopt)->state, DiskState::same);
    write_bytes(path, "now here");
    auto check = commands::check_disk(path, std::nullopt);
    EXPECT_EQ(check->state, DiskState::changed);
    // Eight is the byte length of "now here".
    EXPECT_EQ(check->current->size, 8u);
}

TEST_F(DiskChangesTest, ReadStampedStampsExactlyTheBytesAndRefusesWhatIsNoFile)
{
    // The check mark takes three bytes in UTF-8, so the size must count bytes, not characters.
    std::string path = file("doc.md", "# Title ✓\n");
    auto read = commands::read_stamped(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->content, "# Title ✓\n");
    EXPECT_EQ(read->stamp.hash, commands::content_hash("# Title ✓\n"));
    EXPECT_EQ(read->stamp.size, read->content.size());

    // Bytes that are not valid UTF-8 are refused with the decoder's text rather than being
    // returned.
    EXPECT_EQ(commands::read_stamped(file("latin1.md", "caf\xE9")).error(), "stream did not contain valid UTF-8");
    fs::create_directory(root() / "folder.md");
    EXPECT_EQ(commands::read_stamped(path_of("folder.md")).error(), "Is a directory (os error 21)");
    std::string fifo = path_of("pipe.md");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody opens the pipe for writing, so a read that waited for a writer would hang this test.
    EXPECT_EQ(commands::read_stamped(fifo).error(), "Not a regular file (a named pipe)") << "and it returned instead of blocking";
    // To check_disk, a pipe at the path counts as missing, like a directory.
    EXPECT_EQ(commands::check_disk(fifo, stamp_of(path))->state, DiskState::missing);
}

TEST_F(DiskChangesTest, StampsTravelAsJsonAndNothingElseIsTakenForOne)
{
    // The inode value lies beyond 2^53, the largest integer a JavaScript number holds exactly,
    // which is why the JSON carries it as a decimal string.
    DiskStamp stamp{123, 1'700'000'000'123'456'789, 1'700'000'000'223'456'789, 18'446'744'073'709'551'000u, 66306,
        0xfedcba9876543210u, 1'700'000'100'000'000'000};
    json text = commands::stamp_to_json(stamp);
    // The hash travels as 16 lowercase hexadecimal digits.
    EXPECT_EQ(text["hash"], "fedcba9876543210");
    EXPECT_EQ(text["inode"], "18446744073709551000") << "past what a JavaScript number holds";
    EXPECT_EQ(commands::stamp_from_json(text), stamp);

    // Each of these inputs is not a stamp at all: null, a bare string, an empty object, and an
    // object holding only a size.
    for (const char* bad : {R"(null)", R"("x")", R"({})", R"({"size":"1"})"}) {
        EXPECT_FALSE(commands::stamp_from_json(json::parse(bad))) << bad;
    }
    // Each entry breaks one field of a valid stamp. Size is given as a JSON number instead of a
    // string, as a negative value, or with trailing letters; the hash has only 8 digits or holds
    // non-hex characters; taken is empty. Every one must be refused.
    for (auto [key, value] : std::vector<std::pair<const char*, json>>{{"size", 123}, {"size", "-1"}, {"size", "12x"},
             {"hash", "fedcba98"}, {"hash", "zzzzzzzzzzzzzzzz"}, {"taken", ""}}) {
        json broken = text;
        broken[key] = value;
        EXPECT_FALSE(commands::stamp_from_json(broken)) << key << " = " << value.dump();
    }
}

// The stamp handed out by read_document is accepted by the next save. The stamp each save returns
// is the one the following save expects, so consecutive saves of the same document never conflict.
TEST_F(DiskChangesTest, SaveAsksNothingOfAFileStillAsItWasRead)
{
    std::string path = file("doc.md", "as read");
    auto read = call("read_document", {{"path", path}}).value();
    EXPECT_EQ(read["content"], "as read");
    auto known = commands::stamp_from_json(read["stamp"]);
    ASSERT_TRUE(known);

    json first = save(path, "first save", known);
    ASSERT_TRUE(first.contains("stamp")) << first.dump();
    EXPECT_EQ(read_bytes(path), "first save");
    // The program's own save is the version the next save expects.
    json second = save(path, "second save", commands::stamp_from_json(first["stamp"]));
    EXPECT_TRUE(second.contains("stamp")) << second.dump();
    EXPECT_EQ(read_bytes(path), "second save");
}

// With recent set to false the read records nothing, so no recent-files.json is created. The
// default read adds the path. A recent value that is not a boolean fails with an error naming the
// argument and the command.
TEST_F(DiskChangesTest, TakingInAnOutsideChangeIsNoUseOfTheFile)
{
    std::string path = file("doc.md", "text");
    ASSERT_TRUE(call("read_document", {{"path", path}, {"recent", false}}));
    EXPECT_FALSE(fs::exists(data_dir() / "recent-files.json"));
    ASSERT_TRUE(call("read_document", {{"path", path}}));
    EXPECT_EQ(call("get_recent_files").value(), json({path}));
    EXPECT_EQ(call("read_document", {{"path", path}, {"recent", "no"}}).error(),
        "invalid args `recent` for command `read_document`: invalid type: string \"no\", expected a boolean");
}

TEST_F(DiskChangesTest, SaveOverAnOutsideChangeWritesNothingAndSaysSo)
{
    std::string path = file("doc.md", "as read");
    auto known = stamp_of(path);
    write_bytes(path, "changed elsewhere");

    // The reply is exactly {"conflict": true}, with no stamp. The outside bytes stay in place and
    // the recent list is left untouched.
    EXPECT_EQ(save(path, "mine", known), json({{"conflict", true}}));
    EXPECT_EQ(read_bytes(path), "changed elsewhere");
    EXPECT_FALSE(fs::exists(data_dir() / "recent-files.json")) << "nothing was saved";

    EXPECT_TRUE(save(path, "mine", std::nullopt).contains("stamp")) << "without an expected version it overwrites";
    EXPECT_EQ(read_bytes(path), "mine");
}

TEST_F(DiskChangesTest, SaveWritesAgainAFileThatWasDeletedOrRewrittenWithTheSameBytes)
{
    std::string path = file("doc.md", "as read");
    auto known = stamp_of(path);
    write_bytes(path, "as read");
    // The bytes match the known stamp, so rewriting the same content elsewhere does not count as a
    // conflict.
    EXPECT_TRUE(save(path, "mine", known).contains("stamp"));

    known = stamp_of(path);
    fs::remove(path);
    // The file was deleted since it was stamped; a missing file is not a conflict either, and the
    // save creates it again.
    EXPECT_TRUE(save(path, "back again", known).contains("stamp"));
    EXPECT_EQ(read_bytes(path), "back again");
}

TEST_F(DiskChangesTest, AStampThatIsNoStampIsRefused)
{
    std::string path = file("doc.md", "x");
    // An object holding only a size is refused as an argument error before any write happens, so
    // the file still holds "x".
    EXPECT_EQ(call("save_document", {{"path", path}, {"content", "y"}, {"expected", {{"size", 1}}}}).error(),
        "invalid args `expected` for command `save_document`: expected a disk stamp from read_document or "
        "save_document");
    EXPECT_EQ(read_bytes(path), "x");
}

class WatchedFilesTest : public DiskChangesTest {
protected:
    // Each test gets a fresh WatchedFiles that watches nothing until watch is called.
    commands::WatchedFiles watched;
};

TEST_F(WatchedFilesTest, AnOutsideChangeIsReportedOnceAndTheProgramsOwnSaveNever)
{
    std::string path = file("doc.md", "one");
    // watch returns the paths that must be checked at once; a newly added path is among them.
    EXPECT_EQ(watched.watch({{path, stamp_of(path)}}), std::vector<std::string>{path});
    EXPECT_FALSE(watched.check(path));

    // Passing watched to save_document lets the save record its own stamp, so the following check
    // finds nothing new.
    auto saved = commands::save_document(env(), watched, path, "saved by us", std::nullopt);
    ASSERT_TRUE(saved && saved->stamp);
    EXPECT_FALSE(watched.check(path)) << "our own save is no outside change";

    write_bytes(path, "written by another program");
    auto change = watched.check(path);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->state, DiskState::changed);
    EXPECT_EQ(change->stamp->hash, commands::content_hash("written by another program"));
    // Once reported, the new stamp becomes the known one, so a second check stays silent.
    EXPECT_FALSE(watched.check(path)) << "reported once";

    fs::remove(path);
    change = watched.check(path);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->state, DiskState::missing);
    EXPECT_FALSE(watched.check(path));
    write_bytes(path, "recreated");
    // After a missing state has been reported, the file reappearing counts as changed.
    EXPECT_EQ(watched.check(path)->state, DiskState::changed);
}

TEST_F(WatchedFilesTest, AChangeSeenDuringOurWriteWaitsForItsEndAndIsCheckedThen)
{
    std::string path = file("doc.md", "one");
    watched.watch({{path, stamp_of(path)}});
    std::vector<std::string> rechecked;
    // The recheck callback collects the paths that WatchedFiles asks to have checked again.
    watched.set_recheck([&](const std::string& p) { rechecked.push_back(p); });

    watched.begin_write(path);
    write_bytes(path, "ours, half written");
    // Between begin_write and end_write, check reports nothing and requests no recheck yet.
    EXPECT_FALSE(watched.check(path)) << "the monitor sees our own write in progress";
    EXPECT_TRUE(rechecked.empty());
    write_bytes(path, "ours");
    // end_write stores the stamp of what was written and then asks for one recheck of the path,
    // covering any change seen during the write.
    watched.end_write(path, commands::stamp_after_write(path, "ours").value());
    EXPECT_EQ(rechecked, std::vector<std::string>{path});
    EXPECT_FALSE(watched.check(path)) << "what we wrote is known";
}

TEST_F(WatchedFilesTest, OnlyNewPathsAndNewVersionsAreCheckedAtOnceAndDroppedPathsNotAtAll)
{
    std::string a = file("a.md", "a");
    std::string b = file("b.md", "b");
    auto a_stamp = stamp_of(a);
    auto b_stamp = stamp_of(b);
    EXPECT_EQ(watched.watch({{a, a_stamp}}), std::vector<std::string>{a});
    // watch takes the whole set each time; only b is new, so only b is returned for an immediate
    // check.
    EXPECT_EQ(watched.watch({{a, a_stamp}, {b, b_stamp}}), std::vector<std::string>{b});
    write_bytes(a, "a, read again");
    // a now has a different stamp (it was read again), so a is returned while the unchanged b is
    // not.
    EXPECT_EQ(watched.watch({{a, stamp_of(a)}, {b, b_stamp}}), std::vector<std::string>{a});

    // Leaving a out of the set stops watching it, so a later change to a is never reported.
    watched.watch({{b, b_stamp}});
    EXPECT_FALSE(watched.is_watched(a));
    write_bytes(a, "a, changed after its tab closed");
    EXPECT_FALSE(watched.check(a));
}

} // namespace
} // namespace velloran::testing
