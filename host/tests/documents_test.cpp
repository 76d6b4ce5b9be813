/*
 * These tests exercise reading and saving documents through the read_file_path and save_file_path
 * commands and through write_file_atomically. Reads must return valid UTF-8 unchanged, refuse
 * other bytes, and refuse pipes and devices without blocking. Error replies carry the operating
 * system's text. Saves must keep file modes, symlinks and hard links intact, leave the old content
 * and no temporary file when they fail, and handle long names and read-only folders or files. The
 * recent list in the data directory is written only when a read or save succeeds, which many cases
 * check by testing whether that directory exists.
 */
#include "core_test_support.hpp"

#include "commands/atomic_file.hpp"
#include "commands/documents.hpp"

namespace velloran::testing {
namespace {

class DocumentsTest : public CoreTest {
protected:
    // value() throws if get_recent_files fails, so this helper suits only cases where the list
    // must be readable.
    std::vector<std::string> recent() { return call("get_recent_files").value().get<std::vector<std::string>>(); }

    // Any name containing ".tmp-" counts as a temporary left behind by a save.
    std::vector<std::string> temporary_files_in(const fs::path& folder)
    {
        std::vector<std::string> found;
        for (const auto& name : names_in(folder))
            if (name.find(".tmp-") != std::string::npos)
                found.push_back(name);
        return found;
    }
};

struct ReadCase {
    const char* label;
    std::string bytes;
    std::optional<std::string> error; // nullopt: read back unchanged
};

class ReadFile : public DocumentsTest, public ::testing::WithParamInterface<ReadCase> {};

// Each byte sequence is written to disk and read back through the command. A failure must match
// the expected text and leave the data directory uncreated. A success must return the path and the
// exact bytes, and must record the path as the only recent file.
TEST_P(ReadFile, DeliversUtf8UnchangedAndRefusesTheRest)
{
    std::string path = path_of("doc.md");
    write_bytes(path, GetParam().bytes);
    auto reply = call("read_file_path", {{"path", path}});
    if (GetParam().error) {
        ASSERT_FALSE(reply.has_value());
        EXPECT_EQ(reply.error(), *GetParam().error);
        EXPECT_FALSE(fs::exists(data_dir())) << "a failed read must not touch the recent list";
        return;
    }
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(*reply, json({{"path", path}, {"content", GetParam().bytes}}));
    EXPECT_EQ(recent(), std::vector<std::string>{path});
}

// CRLF line ends, the BOM and an empty file all come back unchanged; the three other encodings are
// refused. The name generator maps "bom kept" to "bom" because test names may not contain a space.
INSTANTIATE_TEST_SUITE_P(Encodings, ReadFile,
    ::testing::Values(ReadCase{"plain", "# Title\r\nline\n", std::nullopt},
        ReadCase{"bom kept", "\xEF\xBB\xBF# Title", std::nullopt}, ReadCase{"empty", "", std::nullopt},
        ReadCase{"utf16", std::string("\xFF\xFE#\0 \0", 6), "stream did not contain valid UTF-8"},
        ReadCase{"latin1", "caf\xE9", "stream did not contain valid UTF-8"},
        ReadCase{"surrogate", "\xED\xA0\x80", "stream did not contain valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.label == std::string("bom kept") ? "bom" : info.param.label); });

// The messages follow the "<text> (os error N)" form of the operating system's error. Neither
// failure creates the data directory.
TEST_F(DocumentsTest, ReadFailuresCarryTheOsText)
{
    EXPECT_EQ(call("read_file_path", {{"path", path_of("missing.md")}}).error(),
        "No such file or directory (os error 2)");
    fs::create_directories(root() / "folder.md");
    EXPECT_EQ(call("read_file_path", {{"path", path_of("folder.md")}}).error(), "Is a directory (os error 21)");
    EXPECT_FALSE(fs::exists(data_dir()));
}

struct SpecialFileCase {
    const char* label;
    std::function<void(const fs::path&)> make;
    const char* error;
};

class SpecialFiles : public DocumentsTest, public ::testing::WithParamInterface<SpecialFileCase> {};

// A pipe or a device named like a document is refused at once: reading a
// pipe would wait for a writer for ever, a device may never end (/dev/zero).
TEST_P(SpecialFiles, AreNotReadAndNotWaitedFor)
{
    fs::path path = root() / "special.md";
    GetParam().make(path);
    EXPECT_EQ(call("read_file_path", {{"path", path.string()}}).error(), GetParam().error);
    EXPECT_FALSE(fs::exists(data_dir()));
}

// create_symlink makes a link to /dev/zero; it is followed and refused as a device, since reading
// it would never end.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles,
    ::testing::Values(
        SpecialFileCase{"named_pipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
            "Not a regular file (a named pipe)"},
        SpecialFileCase{"link_to_a_device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
            "Not a regular file (a device)"}),
    [](const auto& info) { return std::string(info.param.label); });

// The error text shows that the open fails at once when the pipe has no reader, instead of waiting
// for one.
TEST_F(DocumentsTest, SavingToAPipeNobodyReadsFailsInsteadOfWaiting)
{
    fs::path path = root() / "pipe.md";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(call("save_file_path", {{"path", path.string()}, {"content", "x"}}).error(),
        "No such device or address (os error 6)");
}

TEST_F(DocumentsTest, SaveCreatesWithUmaskModeAndEmptyDocumentIsZeroBytes)
{
    std::string path = path_of("new.md");
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", ""}}).has_value());
    EXPECT_EQ(fs::file_size(path), 0u);
    // umask can only be read by setting it, so it is set to 0 and then put back at once. With a
    // mask of 022, for example, a new file is expected to get 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(recent(), std::vector<std::string>{path});
    EXPECT_TRUE(temporary_files_in(root()).empty());
}

// Replacing the content keeps the 0640 mode instead of applying the umask default.
TEST_F(DocumentsTest, SaveReplacesContentAndKeepsMode)
{
    std::string path = path_of("notes.md");
    write_bytes(path, "old and longer content");
    fs::permissions(path, static_cast<fs::perms>(0640));
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "new ✓"}}).has_value());
    EXPECT_EQ(read_bytes(path), "new ✓");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(DocumentsTest, SaveThroughSymlinkWritesTheTargetAndKeepsTheLink)
{
    write_bytes(root() / "real" / "target.md", "old");
    fs::create_directories(root() / "links");
    // The link target is relative to the links folder, so it resolves to real/target.md under the
    // root.
    fs::create_symlink("../real/target.md", root() / "links" / "link.md");
    std::string link = path_of("links/link.md");
    ASSERT_TRUE(call("save_file_path", {{"path", link}, {"content", "through the link"}}).has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(root() / "real" / "target.md"), "through the link");
    // The link stays a link and only its target receives the bytes; the recent list holds the link
    // path, not the target.
    EXPECT_EQ(recent(), std::vector<std::string>{link}) << "the path is listed as given";
}

// The other name sees the new bytes and the link count stays 2, so the file was written in place
// and not replaced by a new inode.
TEST_F(DocumentsTest, SaveToAHardLinkedFileKeepsTheLinksTogether)
{
    std::string path = path_of("a.md");
    write_bytes(path, "old");
    fs::create_hard_link(path, root() / "b.md");
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "shared"}}).has_value());
    EXPECT_EQ(read_bytes(root() / "b.md"), "shared");
    EXPECT_EQ(fs::hard_link_count(path), 2u);
}

// The failure must create neither the missing folders nor the data directory.
TEST_F(DocumentsTest, SaveIntoMissingFolderFailsAndCreatesNothing)
{
    std::string path = path_of("no/such/folder/x.md");
    EXPECT_EQ(call("save_file_path", {{"path", path}, {"content", "x"}}).error(),
        "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(root() / "no"));
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(DocumentsTest, FailedSaveLeavesOldContentAndNoTemporaryFile)
{
    std::string path = path_of("big.md");
    write_bytes(path, "precious");
    // with_file_size_limit caps the size a write may reach at 1024 bytes, far below the 64 KiB of
    // content, so the write fails with EFBIG.
    auto reply = with_file_size_limit(1024, [&] {
        return call("save_file_path", {{"path", path}, {"content", std::string(64 * 1024, 'x')}});
    });

    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), "File too large (os error 27)");
    EXPECT_EQ(read_bytes(path), "precious");
    EXPECT_TRUE(temporary_files_in(root()).empty());
    EXPECT_FALSE(fs::exists(data_dir() / "recent-files.json"));
}

// The old text is 2048 + 9 = 2057 bytes and the limit is 4096, so the failure comes from the
// 65536-byte new text. Under the limit the old bytes would have fit again, so keeping them intact
// shows the space is claimed first.
TEST_F(DocumentsTest, HardLinkedFileKeepsItsOldContentWhenTheDiskIsFull)
{
    // Written in place to keep the links together; the space is claimed
    // before the old bytes are touched.
    std::string path = path_of("linked.md");
    std::string old_content = std::string(2048, 'o') + " precious";
    write_bytes(path, old_content);
    fs::create_hard_link(path, root() / "other-link.md");
    auto reply = with_file_size_limit(4096, [&] {
        return call("save_file_path", {{"path", path}, {"content", std::string(64 * 1024, 'n')}});
    });
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), "File too large (os error 27)");
    EXPECT_EQ(read_bytes(path), old_content);
    EXPECT_EQ(fs::hard_link_count(path), 2u);

    // A shorter text still replaces a longer one whole.
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "short"}}).has_value());
    EXPECT_EQ(read_bytes(root() / "other-link.md"), "short");
}

class LongNames : public DocumentsTest, public ::testing::WithParamInterface<std::string> {};

// The temporary file's name is longer than its target's; a legal name must
// still be saved.
TEST_P(LongNames, AreSavedAndLeaveNoTemporaryFile)
{
    std::string path = path_of(GetParam());
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "long"}}).has_value());
    EXPECT_EQ(read_bytes(path), "long");
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "longer"}}).has_value());
    EXPECT_EQ(read_bytes(path), "longer");
    EXPECT_TRUE(temporary_files_in(root()).empty());
}

// The names are 248 + 3 = 251 bytes and 252 + 3 = 255 bytes long. The third is 1 + 125 × 2 + 3 =
// 254 bytes, so a cut at any odd byte count would split a character.
INSTANTIATE_TEST_SUITE_P(Names, LongNames,
    ::testing::Values(std::string(248, 'a') + ".md", std::string(252, 'b') + ".md",
        // 2-byte characters: the cut must not split one.
        "x" + [] {
            std::string name;
            for (int count = 0; count < 125; ++count)
                name += "é";
            return name;
        }() + ".md"));

// The file is writable by everyone but its folder is 0555, so the other user cannot create a
// temporary file next to it. The save is still expected to succeed by writing in place.
TEST_F(DocumentsTest, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    fs::create_directories(root() / "locked");
    fs::permissions(root(), static_cast<fs::perms>(0755));
    std::string path = path_of("locked/shared.md");
    write_bytes(path, "old");
    fs::permissions(path, static_cast<fs::perms>(0666));
    fs::permissions(root() / "locked", static_cast<fs::perms>(0555));

    std::string outcome = run_as_nobody([&] {
        auto written = commands::write_file_atomically(path, "new");
        return written ? std::string("ok") : written.error();
    });
    // The folder's write permission is restored right after the attempt, before any check runs.
    fs::permissions(root() / "locked", static_cast<fs::perms>(0755));
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(read_bytes(path), "new");
}

// The root is 0777, so a temporary file could be created there, but the file itself is 0444. The
// save must fail with EACCES, keep "keep", and leave no temporary file.
TEST_F(DocumentsTest, ReadOnlyFileIsNotReplaced)
{
    fs::permissions(root(), static_cast<fs::perms>(0777));
    std::string path = path_of("read-only.md");
    write_bytes(path, "keep");
    fs::permissions(path, static_cast<fs::perms>(0444));
    // When the test runs as root, the file is handed to the user that run_as_nobody switches to,
    // so the refusal comes from the mode rather than from ownership.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); // the file belongs to the user who saves

    std::string outcome = run_as_nobody([&] {
        auto written = commands::write_file_atomically(path, "replaced");
        return written ? std::string("ok") : written.error();
    });
    EXPECT_EQ(outcome, "Permission denied (os error 13)");
    EXPECT_EQ(read_bytes(path), "keep");
    EXPECT_TRUE(temporary_files_in(root()).empty());
}

TEST_F(DocumentsTest, SavingAFolderFails)
{
    fs::create_directories(root() / "dir.md");
    EXPECT_EQ(call("save_file_path", {{"path", path_of("dir.md")}, {"content", "x"}}).error(),
        "Is a directory (os error 21)");
}

// With neither XDG_DATA_HOME nor HOME set, no data directory can be found, yet saving and reading
// still succeed.
TEST_F(DocumentsTest, DocumentsStillWorkWithoutADataDirectory)
{
    set_variable("XDG_DATA_HOME", std::nullopt);
    set_variable("HOME", std::nullopt);
    std::string path = path_of("doc.md");
    ASSERT_TRUE(call("save_file_path", {{"path", path}, {"content", "x"}}).has_value());
    EXPECT_EQ(call("read_file_path", {{"path", path}}).value()["content"], "x");
}

} // namespace
} // namespace velloran::testing
