/*
 * Tests RecoveryJournal, where each running instance keeps unsaved tab text as one JSON file per
 * key in its own folder under the recovery directory, guarded by a .lock file that it holds while
 * alive. write and remove take a sequence number per key and ignore calls that are not newer than
 * the last one. adopt takes over the entries of instances whose lock is free, moves them into the
 * adopting instance's folder, and names the files it cannot read. Forked children act as other
 * processes and use pipes to order their steps against the parent; recover_documents and the
 * bridge command add how each entry's file stands on disk now.
 */
#include "core_test_support.hpp"

#include "commands/document_recovery.hpp"
#include "commands/recovery_journal.hpp"

namespace velloran::testing {
namespace {

using commands::JournalEntry;
using commands::RecoveryJournal;

class RecoveryJournalTest : public CoreTest {
protected:
    fs::path recovery() const { return data_dir() / "recovery"; }

    std::vector<std::string> adopted_keys(RecoveryJournal& journal)
    {
        std::vector<std::string> keys;
        // .value() requires that adopt succeeded; only the keys are kept, in the order adopt
        // returns them.
        auto adoption = journal.adopt().value();
        for (const auto& entry : adoption.entries)
            keys.push_back(entry.key);
        return keys;
    }

    // An instance that ended without cleaning up: its folder stays, its lock is free.
    void crashed_instance(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // Every entry is written with sequence 1 and with no path or stamp.
        RecoveryJournal gone(env());
        for (const auto& [key, text] : entries)
            ASSERT_TRUE(gone.write(key, 1, {std::nullopt, text, std::nullopt}));
    }
};

TEST_F(RecoveryJournalTest, EntriesComeBackWholeAfterACrash)
{
    write_bytes(root() / "notes.md", "on disk");
    // The stamp taken after writing "on disk" is stored with the entry and must come back equal.
    auto notes_stamp = commands::stamp_after_write(path_of("notes.md"), "on disk").value();
    {
        RecoveryJournal crashed(env());
        ASSERT_TRUE(crashed.write("tab-1-2", 1, {path_of("notes.md"), "unsaved ✓\n", notes_stamp}));
        ASSERT_TRUE(crashed.write("tab-1-3", 1, {std::nullopt, "", std::nullopt}));
        // tab-1-3 is written twice, so three writes leave two keys, and only the later text,
        // sequence 2, is adopted.
        ASSERT_TRUE(crashed.write("tab-1-3", 2, {std::nullopt, "typed later", std::nullopt}));
        // A name with .tmp- in it would be a temporary file left by an unfinished write.
        for (const auto& name : names_in(*crashed.folder()))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "every entry is written whole: " << name;
    }
    RecoveryJournal next(env());
    auto adoption = next.adopt().value();
    ASSERT_EQ(adoption.entries.size(), 2u);
    EXPECT_EQ(adoption.entries[0].key, "tab-1-2");
    EXPECT_EQ(adoption.entries[0].entry.path, path_of("notes.md"));
    EXPECT_EQ(adoption.entries[0].entry.content, "unsaved ✓\n");
    EXPECT_EQ(adoption.entries[0].entry.stamp, notes_stamp);
    EXPECT_EQ(adoption.entries[1].entry.path, std::nullopt);
    EXPECT_EQ(adoption.entries[1].entry.content, "typed later");
    EXPECT_TRUE(adoption.unreadable.empty());
}

TEST_F(RecoveryJournalTest, ARunningInstanceIsNeverAdoptedAndAnEndedOneOnlyOnce)
{
    auto running = std::make_unique<RecoveryJournal>(env());
    ASSERT_TRUE(running->write("tab-7", 1, {std::nullopt, "still being typed", std::nullopt}));

    RecoveryJournal second(env());
    // While the first journal is alive its lock is held, so adopt returns nothing.
    EXPECT_TRUE(adopted_keys(second).empty()) << "its lock is held";

    running.reset(); // ends without cleaning up
    // After the reset the lock is free: the first adopt takes tab-7 and a repeat finds nothing
    // left.
    EXPECT_EQ(adopted_keys(second), std::vector<std::string>{"tab-7"});
    EXPECT_TRUE(adopted_keys(second).empty());
    RecoveryJournal third(env());
    EXPECT_TRUE(adopted_keys(third).empty()) << "the entry now lives in the second instance's folder";
    // The one name is the second instance's folder, which now holds tab-7; third has written
    // nothing and so has no folder.
    EXPECT_EQ(names_in(recovery()).size(), 1u) << "the ended instance's folder is gone";
}

TEST_F(RecoveryJournalTest, AKilledProcessLeavesItsEntriesToTheNextStart)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    // The child writes one entry, reports y or n, then pauses until killed, so its lock stays held
    // meanwhile.
    if (child == 0) {
        RecoveryJournal journal(env());
        bool written = bool(journal.write("tab-1", 1, {std::nullopt, "from the child", std::nullopt}));
        (void)!::write(ready[1], written ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    RecoveryJournal parent(env());
    EXPECT_TRUE(adopted_keys(parent).empty()) << "the other process still runs";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructors, yet once the child is reaped its lock is expected to be free,
    // so this adopt takes the entry.
    auto adoption = parent.adopt().value();
    ASSERT_EQ(adoption.entries.size(), 1u);
    EXPECT_EQ(adoption.entries[0].entry.content, "from the child");
}

TEST_F(RecoveryJournalTest, AnUnreadableEntryIsNamedAndLeftWhereItIs)
{
    std::string dead;
    {
        RecoveryJournal crashed(env());
        ASSERT_TRUE(crashed.write("tab-1", 1, {std::nullopt, "good", std::nullopt}));
        dead = *crashed.folder();
    }
    // A truncated JSON text and a path of the wrong type make two unreadable entries.
    write_bytes(fs::path(dead) / "tab-2.json", "{\"content\": tru");
    write_bytes(fs::path(dead) / "tab-3.json", "{\"path\": 5, \"content\": \"x\"}");
    // A hidden .tmp- file stands for a half-done write; adopt neither returns nor names it.
    write_bytes(fs::path(dead) / ".tab-4.json.tmp-1-2-3", "half of a write");

    RecoveryJournal next(env());
    auto adoption = next.adopt().value();
    ASSERT_EQ(adoption.entries.size(), 1u);
    EXPECT_EQ(adoption.entries[0].entry.content, "good");
    EXPECT_EQ(adoption.unreadable, (std::vector<std::string>{"tab-2.json", "tab-3.json"}));
    // tab-1.json has moved out and the temporary file is gone; only the lock and the two bad
    // entries remain.
    EXPECT_EQ(names_in(dead), (std::vector<std::string>{".lock", "tab-2.json", "tab-3.json"}));

    RecoveryJournal later(env());
    // Bad entries are not moved, so each later adopt finds and names them again.
    EXPECT_EQ(later.adopt().value().unreadable.size(), 2u) << "still there, still named";
}

// What stands in an ended instance's folder under an entry's name, instead of
// an entry file.
enum class Planted { link_outside, named_pipe, folder };

class PlantedEntry : public RecoveryJournalTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedEntry, IsNamedAndLeftAloneAndNothingOutsideIsReadOrWritten)
{
    const fs::path outside = root() / "outside.json";
    // The outside file holds valid entry text, so reading it through a link would yield an entry.
    const std::string outside_text = commands::journal_entry_text({std::nullopt, "not the journal's", std::nullopt});
    write_bytes(outside, outside_text);
    std::string dead;
    {
        RecoveryJournal crashed(env());
        ASSERT_TRUE(crashed.write("tab-2", 1, {std::nullopt, "good", std::nullopt}));
        dead = *crashed.folder();
    }
    const fs::path planted = fs::path(dead) / "tab-1.json";
    switch (GetParam()) {
    case Planted::link_outside:
        fs::create_symlink(outside, planted);
        break;
    case Planted::named_pipe:
        ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        break;
    case Planted::folder:
        fs::create_directory(planted);
        break;
    }

    RecoveryJournal next(env());
    // The planted name is reported as unreadable instead of being opened.
    auto adoption = next.adopt().value(); // a pipe opened for reading would hang here
    ASSERT_EQ(adoption.entries.size(), 1u);
    EXPECT_EQ(adoption.entries[0].entry.content, "good");
    EXPECT_EQ(adoption.unreadable, std::vector<std::string>{"tab-1.json"});
    EXPECT_EQ(names_in(dead), (std::vector<std::string>{".lock", "tab-1.json"})) << "left where it is";

    // Writing tab-1 in the new instance's folder must not touch the outside file.
    ASSERT_TRUE(next.write("tab-1", 1, {std::nullopt, "typed here", std::nullopt}));
    EXPECT_EQ(read_bytes(outside), outside_text);
    // symlink_status does not follow links, so a link here would not count as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(*next.folder()) / "tab-1.json")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedEntry,
    ::testing::Values(Planted::link_outside, Planted::named_pipe, Planted::folder));

TEST_F(RecoveryJournalTest, AWriteReplacesALinkUnderItsKeyInsteadOfWritingThroughIt)
{
    const fs::path outside = root() / "outside.json";
    write_bytes(outside, "kept");
    RecoveryJournal journal(env());
    ASSERT_TRUE(journal.write("tab-2", 1, {std::nullopt, "x", std::nullopt}));
    const fs::path entry = fs::path(*journal.folder()) / "tab-1.json";
    // The link is planted under tab-1's file name in the live journal's own folder.
    fs::create_symlink(outside, entry);

    // The write replaces the link with a regular file holding the new text.
    ASSERT_TRUE(journal.write("tab-1", 1, {std::nullopt, "typed", std::nullopt}));
    EXPECT_EQ(read_bytes(outside), "kept");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
    EXPECT_NE(read_bytes(entry).find("typed"), std::string::npos);
}

TEST_F(RecoveryJournalTest, AnInstanceFolderThatIsALinkIsNotAdopted)
{
    std::string dead;
    {
        RecoveryJournal crashed(env());
        ASSERT_TRUE(crashed.write("tab-1", 1, {std::nullopt, "elsewhere", std::nullopt}));
        dead = *crashed.folder();
    }
    const fs::path elsewhere = root() / "elsewhere";
    // The ended folder's contents move elsewhere and a directory link to them takes a place in the
    // recovery directory; adopt must skip it and leave elsewhere unchanged.
    fs::rename(dead, elsewhere);
    fs::create_directory_symlink(elsewhere, recovery() / "000000000000001-1-0");

    RecoveryJournal next(env());
    auto adoption = next.adopt().value();
    EXPECT_TRUE(adoption.entries.empty());
    EXPECT_EQ(names_in(elsewhere), (std::vector<std::string>{".lock", "tab-1.json"}));
}

// The adopting instances cannot make their own folders, as on a full disk,
// so an adopted entry stays in the ended instance's folder. The children run
// as nobody (when the tests run as root) so that permission bits bite.
class FailedMoveTest : public RecoveryJournalTest {
protected:
    // Leaves one ended instance with the entry "tab-1" and lets nobody in.
    fs::path prepare()
    {
        std::string dead;
        {
            RecoveryJournal crashed(env());
            EXPECT_TRUE(crashed.write("tab-1", 1, {std::nullopt, "left behind", std::nullopt}));
            dead = *crashed.folder();
        }
        // The parent folders are opened for traversal, the ended folder for changes by anyone, and
        // the entry is made read-only.
        for (const fs::path& folder : {root(), root() / "xdg", data_dir()})
            ::chmod(folder.c_str(), 0755);
        ::chmod(dead.c_str(), 0777);
        ::chmod((fs::path(dead) / ".lock").c_str(), 0666);
        ::chmod((fs::path(dead) / "tab-1.json").c_str(), 0444);
        // With the recovery directory at 0555 no new instance folder can be made there.
        no_new_folders();
        return dead;
    }
    void no_new_folders() { ::chmod(recovery().c_str(), 0555); }
    void new_folders_again() { ::chmod(recovery().c_str(), 0777); }

    /// Starts `body` in a child process, as nobody when the tests run as root.
    static pid_t start_as_nobody(const std::function<void()>& body)
    {
        pid_t child = ::fork();
        if (child == 0) {
            // setgid comes before setuid, because once the user id is dropped the group can no
            // longer be changed; exit code 3 marks a failed drop.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            body();
            ::_exit(0);
        }
        return child;
    }

    static std::string read_answer(int fd)
    {
        char answer[64] = {};
        ssize_t count = ::read(fd, answer, sizeof answer - 1);
        // Returns whatever one read delivers, up to 63 bytes; each answer is written only after
        // the parent read the one before.
        return count > 0 ? std::string(answer, static_cast<std::size_t>(count)) : std::string();
    }
};

TEST_F(FailedMoveTest, TwoInstancesAdoptingAtOnceOpenTheDocumentOnlyOnce)
{
    const fs::path dead = prepare();
    int answers[2];
    int release[2];
    ASSERT_EQ(::pipe(answers), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        // After fork each child works on its own copy of the captured pipe ends and fixture.
        children.push_back(start_as_nobody([&] {
            ::close(release[1]);
            RecoveryJournal journal(env());
            auto adoption = journal.adopt();
            // One byte each: the two answers may arrive in one read.
            char answer = adoption ? static_cast<char>('0' + adoption->entries.size()) : 'e';
            (void)!::write(answers[1], &answer, 1);
            char wait;
            (void)!::read(release[0], &wait, 1); // lives until both have answered
        }));
    }
    ::close(release[0]);
    ::close(answers[1]); // a child that dies ends the reads
    std::string got;
    char answer;
    // Reading stops at two answers, or when every write end is closed because both children died.
    while (got.size() < 2 && ::read(answers[0], &answer, 1) == 1)
        got.push_back(answer);
    // Which child answers first is not fixed, so the answers are sorted before comparing.
    std::sort(got.begin(), got.end());
    ::close(release[1]);
    for (pid_t child : children)
        ::waitpid(child, nullptr, 0);

    // "01": one adopter got the entry and the other none, though the entry stayed in the ended
    // folder for both.
    EXPECT_EQ(got, "01") << "one instance gets the document, the other nothing";
    // No new folder could be made, so the entry was never moved.
    EXPECT_TRUE(fs::exists(dead / "tab-1.json")) << "it could not be moved";
    new_folders_again();
    // Both children have exited and new folders are allowed again, so the entry is adopted once
    // more.
    RecoveryJournal after(env());
    auto adoption = after.adopt().value();
    ASSERT_EQ(adoption.entries.size(), 1u) << "the instance it was given to ended: it comes back";
    EXPECT_EQ(adoption.entries[0].entry.content, "left behind");
}

TEST_F(FailedMoveTest, AnEntryLeftInTheEndedFolderGoesWithItsNextWriteAndTheLockWithIt)
{
    const fs::path dead = prepare();
    int answers[2];
    int go[2];
    ASSERT_EQ(::pipe(answers), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t child = start_as_nobody([&] {
        ::close(go[1]);
        RecoveryJournal journal(env());
        auto adoption = journal.adopt();
        // The child reports the key it adopted, or "none".
        std::string answer = adoption && adoption->entries.size() == 1 ? adoption->entries[0].key : "none";
        (void)!::write(answers[1], answer.data(), answer.size());
        char wait;
        (void)!::read(go[0], &wait, 1);
        // With folders allowed again, this write goes to the child's own folder, and the old
        // entry, its folder and its lock go with it.
        auto written = journal.write(answer, 1, {std::nullopt, "typed after", std::nullopt});
        answer = written ? "written" : written.error();
        (void)!::write(answers[1], answer.data(), answer.size());
        (void)!::read(go[0], &wait, 1);
    });
    ::close(go[0]);
    ::close(answers[1]); // a child that dies ends the reads
    ASSERT_EQ(read_answer(answers[0]), "tab-1");
    RecoveryJournal meanwhile(env());
    // The child that adopted the entry left in the ended folder keeps that folder locked, so a
    // third instance sees nothing.
    EXPECT_TRUE(meanwhile.adopt().value().entries.empty()) << "its lock is still held";

    new_folders_again();
    (void)!::write(go[1], "w", 1);
    ASSERT_EQ(read_answer(answers[0]), "written");
    // The ended folder is removed entirely once its last entry has moved on.
    EXPECT_FALSE(fs::exists(dead)) << "the newer text lives in the adopting instance's folder";
    ::close(go[1]);
    ::waitpid(child, nullptr, 0);

    // After the child exits, its own folder is free and meanwhile adopts the newer text.
    auto adoption = meanwhile.adopt().value();
    ASSERT_EQ(adoption.entries.size(), 1u);
    EXPECT_EQ(adoption.entries[0].entry.content, "typed after");
}

TEST_F(RecoveryJournalTest, EntriesOfSeveralEndedInstancesKeepDistinctKeysInStartOrder)
{
    crashed_instance({{"tab-10", "ten"}, {"tab-9", "nine"}});
    crashed_instance({{"tab-9", "another nine"}});
    RecoveryJournal next(env());
    auto adoption = next.adopt().value();
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& entry : adoption.entries)
        got.emplace_back(entry.key, entry.entry.content);
    // Within one instance tab-9 comes before tab-10; the later instance's tab-9 clashes and is
    // renamed tab-9-2 so it does not replace the first.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"tab-9", "nine"}, {"tab-10", "ten"}, {"tab-9-2", "another nine"}}));
    // The renamed entry is stored under its new key in the adopting folder.
    EXPECT_NE(read_bytes(fs::path(*next.folder()) / "tab-9-2.json").find("another nine"), std::string::npos);
}

TEST_F(RecoveryJournalTest, CallsOfOneKeyThatArriveLateChangeNothing)
{
    RecoveryJournal journal(env());
    ASSERT_TRUE(journal.write("tab-1", 2, {std::nullopt, "newer", std::nullopt}));
    // Sequence 1 after sequence 2 is stale: it still reports success but writes nothing.
    ASSERT_TRUE(journal.write("tab-1", 1, {std::nullopt, "older", std::nullopt}));
    const fs::path entry = fs::path(*journal.folder()) / "tab-1.json";
    EXPECT_NE(read_bytes(entry).find("newer"), std::string::npos);
    ASSERT_TRUE(journal.remove("tab-1", 2));
    EXPECT_TRUE(fs::exists(entry)) << "a removal no later than the last write is stale";
    // Removal 3 is newer than write 2, so the file goes.
    ASSERT_TRUE(journal.remove("tab-1", 3));
    EXPECT_FALSE(fs::exists(entry));
    // Write 3 is not newer than removal 3, so the entry stays removed.
    ASSERT_TRUE(journal.write("tab-1", 3, {std::nullopt, "after the removal", std::nullopt}));
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(RecoveryJournalTest, DiscardRemovesTheFolderForGood)
{
    RecoveryJournal journal(env());
    ASSERT_TRUE(journal.write("tab-1", 1, {std::nullopt, "discarded on exit", std::nullopt}));
    journal.discard();
    // discard removes this instance's folder, and a later write does not make it again.
    EXPECT_TRUE(names_in(recovery()).empty());
    ASSERT_TRUE(journal.write("tab-1", 2, {std::nullopt, "a write still on its way", std::nullopt}));
    EXPECT_TRUE(names_in(recovery()).empty());
}

TEST_F(RecoveryJournalTest, KeysThatAreNoPlainFileNamesAreRefused)
{
    RecoveryJournal journal(env());
    // The refused keys are empty, hold path parts or a slash, match the lock name, hold a space,
    // or are 129 characters long.
    for (std::string key : {std::string(), std::string("../escape"), std::string(".lock"), std::string("a/b"),
             std::string("tab 1"), std::string(129, 'k')}) {
        EXPECT_EQ(journal.write(key, 1, {std::nullopt, "x", std::nullopt}).error(), "invalid journal key") << key;
        EXPECT_EQ(journal.remove(key, 1).error(), "invalid journal key") << key;
    }
    // Each refused key fails before any folder is made, so the data directory never comes into
    // being.
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(RecoveryJournalTest, AFailedWriteKeepsThePreviousEntry)
{
    RecoveryJournal journal(env());
    ASSERT_TRUE(journal.write("tab-1", 1, {std::nullopt, "kept", std::nullopt}));
    // The file size limit of 1024 bytes makes the 64 KiB write fail partway through.
    auto written = with_file_size_limit(1024, [&] {
        return journal.write("tab-1", 2, {std::nullopt, std::string(64 * 1024, 'x'), std::nullopt});
    });

    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "File too large (os error 27)");
    // The failed write leaves no temporary file, and the old entry stays in place.
    EXPECT_EQ(names_in(*journal.folder()), (std::vector<std::string>{".lock", "tab-1.json"}));
    ASSERT_TRUE(journal.write("tab-1", 2, {std::nullopt, "retried", std::nullopt})) << "the same call may be retried";
}

TEST_F(RecoveryJournalTest, AnUnwritableDataDirectoryFailsWithTheOsText)
{
    // XDG_DATA_HOME points to a file, so making folders under it fails with the OS text for a
    // non-directory.
    set_variable("XDG_DATA_HOME", path_of("file-not-folder"));
    write_bytes(root() / "file-not-folder", "");
    RecoveryJournal journal(env());
    EXPECT_EQ(journal.write("tab-1", 1, {std::nullopt, "x", std::nullopt}).error(), "Not a directory (os error 20)");
}

TEST_F(RecoveryJournalTest, RecoveredDocumentsTellHowTheirFilesStandNow)
{
    write_bytes(root() / "same.md", "same");
    write_bytes(root() / "changed.md", "before");
    write_bytes(root() / "gone.md", "soon gone");
    write_bytes(root() / "binary.md", "text");
    // Each stamp is read from the file as it stands before the crash.
    auto stamp = [&](const char* name) { return commands::read_stamped(path_of(name)).value().stamp; };
    {
        RecoveryJournal crashed(env());
        for (const char* name : {"same.md", "changed.md", "gone.md", "binary.md"})
            ASSERT_TRUE(crashed.write(std::string("t-") + name, 1, {path_of(name), "unsaved", stamp(name)}));
        ASSERT_TRUE(crashed.write("t-untitled", 1, {std::nullopt, "unsaved", std::nullopt}));
    }
    write_bytes(root() / "changed.md", "after");
    fs::remove(root() / "gone.md");
    // binary.md now holds bytes that are not valid UTF-8.
    write_bytes(root() / "binary.md", "\xFF\xFE");

    RecoveryJournal next(env());
    auto recovery = commands::recover_documents(next).value();
    std::map<std::string, const commands::RecoveredDocument*> by_key;
    for (const auto& document : recovery.documents)
        by_key[document.key] = &document;
    ASSERT_EQ(by_key.size(), 5u);
    using commands::RecoveredFile;
    // An unchanged file reports same along with its current text; a rewritten one reports changed
    // with the new text.
    EXPECT_EQ(by_key["t-same.md"]->file, RecoveredFile::same);
    EXPECT_EQ(by_key["t-same.md"]->on_disk->content, "same");
    EXPECT_EQ(by_key["t-changed.md"]->file, RecoveredFile::changed);
    EXPECT_EQ(by_key["t-changed.md"]->on_disk->content, "after");
    // A deleted file reports missing, a file not readable as text reports unreadable, and an entry
    // without a path reports no file state.
    EXPECT_EQ(by_key["t-gone.md"]->file, RecoveredFile::missing);
    EXPECT_EQ(by_key["t-binary.md"]->file, RecoveredFile::unreadable);
    EXPECT_EQ(by_key["t-untitled"]->file, std::nullopt);
    for (const auto& document : recovery.documents)
        EXPECT_EQ(document.entry.content, "unsaved") << document.key;
}

TEST_F(RecoveryJournalTest, TheBridgeAnswersTheRecoveryAndItCanBeSwitchedOff)
{
    crashed_instance({{"tab-1", "left behind"}});
    // With VELLORAN_NO_RECOVERY set, the reply reports journaling off and no documents, even
    // though an entry was left behind.
    set_variable("VELLORAN_NO_RECOVERY", "1");
    EXPECT_EQ(call("recover_documents").value(),
        json({{"journaling", false}, {"documents", json::array()}, {"unreadable", json::array()}}));

    set_variable("VELLORAN_NO_RECOVERY", std::nullopt);
    auto reply = call("recover_documents").value();
    EXPECT_EQ(reply["journaling"], true);
    ASSERT_EQ(reply["documents"].size(), 1u);
    // An entry without a path has null path, stamp, file and disk in the reply.
    EXPECT_EQ(reply["documents"][0],
        json({{"key", "tab-1"}, {"path", nullptr}, {"content", "left behind"}, {"stamp", nullptr}, {"file", nullptr},
            {"disk", nullptr}}));

    // The bridge checks argument types: seq must be an unsigned 64-bit integer and path a string
    // or null.
    EXPECT_EQ(call("journal_write", {{"key", "tab-2"}, {"seq", -1}, {"path", nullptr}, {"content", "x"}}).error(),
        "invalid args `seq` for command `journal_write`: invalid type: integer `-1`, expected u64");
    EXPECT_EQ(call("journal_write", {{"key", "tab-2"}, {"seq", 1}, {"path", 3}, {"content", "x"}}).error(),
        "invalid args `path` for command `journal_write`: invalid type: integer `3`, expected a string or null");
}

} // namespace
} // namespace velloran::testing
