/*
 * Tests the vault watcher from the outside: real files are changed under a temporary vault, and
 * the batches the watcher reports are checked. A Listener folds each reported batch into a
 * path-to-size map under one mutex and wakes waiters through a condition variable. The fixture
 * seeds that map from a direct listing, starts the watcher and blocks until its on_ready callback
 * fires, so every disk change in a test comes after readiness. Parameterised scenarios then
 * compare the folded listing with an expected set, and single tests cover sizes, batching, running
 * out of watches, a throwing receiver, resource release and start failure.
 */
#include "core_test_support.hpp"

#include "commands/vault_watcher.hpp"

#include <condition_variable>
#include <set>
#include <stdexcept>

namespace velloran::testing {
namespace {

using namespace std::chrono_literals;
using commands::VaultChanges;
using commands::VaultWatcher;
using commands::VaultWatchOptions;

// Counts directory entries; pointed at /proc/self/fd and /proc/self/task, it gives the number of
// open descriptors and threads in this process.
std::size_t entries_in(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// What the page would show: the batches applied one after another.
class Listener {
public:
    // Removals are applied before additions, so a path both removed and added in one batch stays,
    // with the added size. The rescanning flag sticks once any batch sets it. Every call, even an
    // empty batch, counts as a batch and wakes waiters.
    VaultWatcher::Report report()
    {
        return [this](VaultChanges changes) {
            std::lock_guard lock(m_mutex);
            for (const auto& path : changes.removed)
                m_listing.erase(path);
            for (const auto& entry : changes.added)
                m_listing[entry.path] = entry.size;
            m_rescanning = m_rescanning || changes.rescanning;
            ++m_batches;
            m_changed.notify_all();
        };
    }

    std::function<void()> ready()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            m_ready = true;
            m_changed.notify_all();
        };
    }

    // Keys are the lister's full paths, which start with the root and a separator; shows relies on
    // that when it strips them.
    void seed(const std::string& root)
    {
        auto listed = commands::list_vault_files(root);
        std::lock_guard lock(m_mutex);
        for (const auto& entry : listed.value())
            m_listing[entry.path] = entry.size;
    }

    /// Waits until `done` holds (checked under the lock) or five seconds pass.
    bool wait(const std::function<bool()>& done)
    {
        // The predicate is rechecked after every notify and spurious wakeup; the result is its
        // last value, so false means the five seconds ran out.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, done);
    }

    bool wait_ready()
    {
        return wait([this] { return m_ready; });
    }

    /// Waits for the listing to be exactly `paths` (relative to `root`).
    ::testing::AssertionResult shows(const std::string& root, std::set<std::string> paths)
    {
        // Declared outside the lambda so that, on timeout, the failure text shows the last listing
        // that was compared.
        std::set<std::string> seen;
        auto matches = [&] {
            seen.clear();
            for (const auto& [path, size] : m_listing)
                seen.insert(path.substr(root.size() + 1));
            return seen == paths;
        };
        if (wait(matches))
            return ::testing::AssertionSuccess();
        std::string text;
        for (const auto& path : seen)
            text += path + " ";
        return ::testing::AssertionFailure() << "listing is: " << text;
    }

    bool shows_size(const std::string& path, std::uint64_t size)
    {
        // operator[] is reached only after contains is true, so it never inserts; the lambda runs
        // under the lock that wait holds.
        return wait([&] { return m_listing.contains(path) && m_listing[path] == size; });
    }

    int batches()
    {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }

    bool rescanning()
    {
        std::lock_guard lock(m_mutex);
        return m_rescanning;
    }

private:
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::map<std::string, std::uint64_t> m_listing;
    int m_batches = 0;
    bool m_rescanning = false;
    bool m_ready = false;
};

class VaultWatcherTest : public CoreTest {
protected:
    fs::path vault() const { return root() / "vault"; }
    std::string vault_path() const { return vault().string(); }
    // The default content is one byte, so a file added this way has size 1.
    void add(const std::string& relative, std::string_view content = "x") { write_bytes(vault() / relative, content); }

    // Options are taken by value, so overwriting on_ready does not touch the caller's copy.
    // Seeding happens before start, and the wait for readiness follows it, so a scenario's act
    // runs only once the watcher has signalled ready.
    std::unique_ptr<VaultWatcher> watch(VaultWatchOptions options = {})
    {
        fs::create_directories(vault());
        m_listener.seed(vault_path());
        options.on_ready = m_listener.ready();
        auto watcher = VaultWatcher::start(vault_path(), m_listener.report(), options);
        EXPECT_TRUE(watcher.has_value());
        EXPECT_TRUE(m_listener.wait_ready());
        return std::move(*watcher);
    }

    Listener m_listener;
};

// before lists files written ahead of watching, act changes the disk after readiness, and after is
// the expected set of paths relative to the vault.
struct Scenario {
    const char* name;
    std::vector<std::string> before;
    std::function<void(const fs::path& vault)> act;
    std::set<std::string> after;
};

class VaultWatcherScenario : public VaultWatcherTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(VaultWatcherScenario, ListingFollowsTheDisk)
{
    for (const auto& path : GetParam().before)
        add(path);
    auto watcher = watch({.settle = 50ms});
    GetParam().act(vault());
    EXPECT_TRUE(m_listener.shows(vault_path(), GetParam().after));
}

void write(const fs::path& path) { write_bytes(path, "new"); }

// Each scenario's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(OutsideChanges, VaultWatcherScenario,
    ::testing::Values(
        Scenario{"FileCreated", {"a.md"}, [](const fs::path& v) { write(v / "b.md"); }, {"a.md", "b.md"}},
        Scenario{"OnlyMarkdownAndNoSkippedNames", {},
            [](const fs::path& v) {
                // Expected outcome: only keep.MD is listed, so the .md match ignores case while
                // other extensions, dot-names, node_modules and .git are left out.
                write(v / "notes.txt");
                write(v / ".hidden.md");
                write(v / "node_modules/x.md");
                write(v / ".git/y.md");
                write(v / "keep.MD");
            },
            {"keep.MD"}},
        Scenario{"NestedFoldersThenFilesInThem", {},
            [](const fs::path& v) {
                fs::create_directories(v / "a/b/c");
                write(v / "a/b/c/deep.md");
                write(v / "a/top.md");
            },
            {"a/b/c/deep.md", "a/top.md"}},
        Scenario{"FileRemoved", {"a.md", "b.md"}, [](const fs::path& v) { fs::remove(v / "a.md"); }, {"b.md"}},
        Scenario{"FileRenamed", {"a.md"}, [](const fs::path& v) { fs::rename(v / "a.md", v / "z.md"); }, {"z.md"}},
        Scenario{"RenamedAwayFromMarkdown", {"a.md"}, [](const fs::path& v) { fs::rename(v / "a.md", v / "a.txt"); }, {}},
        Scenario{"FolderRemoved", {"keep.md", "gone/a.md", "gone/sub/b.md"},
            [](const fs::path& v) { fs::remove_all(v / "gone"); }, {"keep.md"}},
        Scenario{"FolderRenamedThenWrittenInto", {"old/a.md", "old/sub/b.md"},
            [](const fs::path& v) {
                fs::rename(v / "old", v / "new");
                write(v / "new/sub/c.md");
            },
            {"new/a.md", "new/sub/b.md", "new/sub/c.md"}},
        // "a b" sorts between "a" and "a/x": dropping "a" must still drop all of "a/".
        Scenario{"FolderWithNeighbourSortingBetween", {"a/x.md", "a b/y.md", "a/z/w.md"},
            [](const fs::path& v) { fs::remove_all(v / "a"); }, {"a b/y.md"}},
        Scenario{"FolderMovedInFromOutside", {},
            [](const fs::path& v) {
                // The folder and its nested file are made outside the vault and then moved in
                // whole; the listing must still pick up the nested file.
                write(v.parent_path() / "outside/in/m.md");
                fs::rename(v.parent_path() / "outside", v / "came");
            },
            {"came/in/m.md"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultWatcherTest, FolderMovedOutIsNoLongerFollowed)
{
    add("away/a.md");
    add("stay.md");
    auto watcher = watch({.settle = 50ms});
    fs::rename(vault() / "away", root() / "away");
    ASSERT_TRUE(m_listener.shows(vault_path(), {"stay.md"}));
    // marker.md gives the watcher a later change to report, so the check waits past any report of
    // later.md instead of passing at once.
    write_bytes(root() / "away/later.md", "x");
    add("marker.md");
    EXPECT_TRUE(m_listener.shows(vault_path(), {"stay.md", "marker.md"}));
}

TEST_F(VaultWatcherTest, AFileWrittenAgainComesWithItsNewSize)
{
    add("a.md", "x");
    auto watcher = watch({.settle = 50ms});
    add("a.md", "grown");
    // "grown" is five bytes, replacing the earlier one-byte content.
    EXPECT_TRUE(m_listener.shows_size(vault_path() + "/a.md", 5));
}

TEST_F(VaultWatcherTest, ABurstArrivesInAFewBatches)
{
    auto watcher = watch({.settle = 200ms});
    std::set<std::string> expected;
    // Three hundred files in a new folder within one 200 ms settle window; the listing must end
    // with all of them.
    for (int i = 0; i < 300; ++i) {
        std::string name = "burst/" + std::to_string(i) + ".md";
        add(name);
        expected.insert(name);
    }
    ASSERT_TRUE(m_listener.shows(vault_path(), expected));
    // One batch per event would be hundreds.
    EXPECT_LE(m_listener.batches(), 10);
}

TEST_F(VaultWatcherTest, OutOfWatchesAtStartRescansInstead)
{
    add("one/a.md");
    add("two/b.md");
    // The vault holds three folders (the root, one and two) against a budget of two, so the
    // watcher reports rescanning from the start. The new folder and the removal are then seen
    // through rescans every 100 ms.
    auto watcher = watch({.watch_budget = 2, .settle = 50ms, .rescan_every = 100ms});
    EXPECT_TRUE(m_listener.rescanning());
    add("three/c.md");
    fs::remove(vault() / "one/a.md");
    EXPECT_TRUE(m_listener.shows(vault_path(), {"two/b.md", "three/c.md"}));
}

TEST_F(VaultWatcherTest, OutOfWatchesLaterRescansFromThen)
{
    add("one/a.md");
    // Budget three: the root and "one" use two watches and leave one spare.
    auto watcher = watch({.watch_budget = 3, .settle = 50ms, .rescan_every = 100ms});
    EXPECT_FALSE(m_listener.rescanning());
    add("two/b.md"); // the root, "one" and now "two": the last watch
    ASSERT_TRUE(m_listener.shows(vault_path(), {"one/a.md", "two/b.md"}));
    EXPECT_FALSE(m_listener.rescanning());
    // A fourth folder goes past the budget, so from here on changes arrive through rescans.
    add("three/c.md");
    ASSERT_TRUE(m_listener.shows(vault_path(), {"one/a.md", "two/b.md", "three/c.md"}));
    EXPECT_TRUE(m_listener.rescanning());
    add("three/d.md");
    EXPECT_TRUE(m_listener.shows(vault_path(), {"one/a.md", "two/b.md", "three/c.md", "three/d.md"}));
}

TEST_F(VaultWatcherTest, TheVaultRemovedEmptiesTheListing)
{
    add("a.md");
    add("sub/b.md");
    auto watcher = watch({.settle = 50ms});
    // Removing the vault folder itself must empty the listing.
    fs::remove_all(vault());
    EXPECT_TRUE(m_listener.shows(vault_path(), {}));
}

TEST_F(VaultWatcherTest, AThrowingReceiverDoesNotStopTheWatching)
{
    fs::create_directories(vault());
    // Atomic because the receiver runs on the watcher's thread while the test thread reads the
    // count.
    std::atomic<int> calls = 0;
    auto inner = m_listener.report();
    auto watcher = VaultWatcher::start(
        vault_path(),
        [&](VaultChanges changes) {
            // The first batch, the one holding first.md, throws. The expected final listing of
            // only second.md shows that this batch is not delivered again.
            if (calls++ == 0) {
                inner({}); // only to wake the wait below
                throw std::runtime_error("receiver failed");
            }
            inner(std::move(changes));
        },
        {.settle = 50ms, .on_ready = m_listener.ready()});
    ASSERT_TRUE(watcher.has_value());
    ASSERT_TRUE(m_listener.wait_ready());
    add("first.md");
    ASSERT_TRUE(m_listener.wait([&] { return calls.load() >= 1; }));
    add("second.md");
    EXPECT_TRUE(m_listener.shows(vault_path(), {"second.md"}));
}

TEST_F(VaultWatcherTest, StoppingReleasesItsDescriptorsAndThread)
{
    add("a/b.md");
    // Counted before the watcher exists, so afterwards both counts must return to these values.
    const auto fds_before = entries_in("/proc/self/fd");
    const auto threads_before = entries_in("/proc/self/task");
    {
        auto watcher = watch({.settle = 50ms});
        add("a/c.md");
        ASSERT_TRUE(m_listener.shows(vault_path(), {"a/b.md", "a/c.md"}));
        // Written just before the scope ends, so the watcher is destroyed while this change may
        // still be settling.
        add("a/d.md"); // still settling while it stops
    }
    EXPECT_EQ(entries_in("/proc/self/fd"), fds_before);
    EXPECT_EQ(entries_in("/proc/self/task"), threads_before);
}

TEST_F(VaultWatcherTest, StartFailsWithTheOsTextWhenOutOfDescriptors)
{
    const auto path = vault_path();
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit none = before;
    // A soft limit of zero makes any new descriptor fail. The limit is restored straight after
    // start and before any ASSERT, since a failed ASSERT returns early.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    auto watcher = VaultWatcher::start(path, [](VaultChanges) {});
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_FALSE(watcher.has_value());
    // The OS message for EMFILE, followed by its errno, 24.
    EXPECT_EQ(watcher.error(), "Too many open files (os error 24)");
}

} // namespace
} // namespace velloran::testing
