#include "commands/vault_watcher.hpp"

#include "commands/file_io.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace velloran::commands {

namespace {

using Clock = std::chrono::steady_clock;

// A file written in place ends with CLOSE_WRITE; MODIFY would wake us for
// every chunk of it.
constexpr std::uint32_t folder_events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

int depth_below(const std::string& root, const std::string& path)
{
    int depth = 0;
    for (std::size_t i = root.size(); i < path.size(); ++i)
        depth += path[i] == '/';
    return depth;
}

bool is_under(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Signals that the watch budget ran out; the walk unwinds and rescanning begins.
struct OutOfWatches {};

} // namespace

struct VaultWatcher::Impl {
    std::string root;
    Report report;
    VaultWatchOptions options;
    OwnedFd inotify;
    /// Written once to stop the thread.
    OwnedFd wake;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // Everything below belongs to the watcher's thread alone.
    std::map<int, std::string> folder_of_watch;
    std::map<std::string, int> watch_of_folder;
    /// The listing as the page last heard it, by path (sorted, so a folder's
    /// files are one range).
    std::map<std::string, VaultEntry> files;
    /// Paths named by events since the burst began.
    std::set<std::string> touched;
    std::optional<Clock::time_point> settle_at;
    bool rescanning = false;
    Clock::time_point rescan_at{};

    void send(VaultChanges changes)
    {
        if (changes.added.empty() && changes.removed.empty() && !changes.rescanning)
            return;
        try {
            report(std::move(changes));
        } catch (...) {
            // The receiver's failure; the next batch tries again.
        }
    }

    void add_file(const std::string& path, std::string_view raw_name, const struct stat& info, VaultChanges& changes)
    {
        std::string_view name = is_valid_utf8(raw_name) ? raw_name : std::string_view();
        if (!detail::has_markdown_suffix(name))
            return;
        VaultEntry entry{.path = path,
            .name = std::string(name),
            .size = static_cast<std::uint64_t>(info.st_size),
            .modified_ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000};
        auto known = files.find(path);
        if (known != files.end() && known->second.size == entry.size)
            return;
        files[path] = entry;
        changes.added.push_back(std::move(entry));
    }

    // Watches `folder` and everything below it that the walk would list,
    // adding files not known yet. Throws OutOfWatches.
    void watch_tree(const std::string& folder, int depth, VaultChanges& changes)
    {
        if (stopping.load(std::memory_order_relaxed))
            return;
        if (folder_of_watch.size() >= options.watch_budget)
            throw OutOfWatches{};
        int wd = ::inotify_add_watch(inotify.get(), folder.c_str(), folder_events);
        if (wd < 0) {
            if (errno == ENOSPC)
                throw OutOfWatches{};
            return; // unreadable or gone already: the walk would skip it too
        }
        // Already watched under another path (a link): listed there once.
        if (folder_of_watch.contains(wd))
            return;
        folder_of_watch[wd] = folder;
        watch_of_folder[folder] = wd;

        auto opened = sys::open(folder, O_RDONLY | O_DIRECTORY);
        if (!opened)
            return;
        auto dir = adopt_directory(std::move(*opened));
        if (!dir)
            return;
        while (struct dirent* entry = dir->next()) {
            std::string_view raw_name(entry->d_name);
            if (detail::is_skipped_name(raw_name))
                continue;
            struct stat info {};
            if (::fstatat(dir->fd(), entry->d_name, &info, 0) != 0)
                continue;
            std::string path = join_path(folder, raw_name);
            if (S_ISDIR(info.st_mode)) {
                if (depth + 1 <= vault_depth_limit)
                    watch_tree(path, depth + 1, changes);
            } else if (S_ISREG(info.st_mode)) {
                add_file(path, raw_name, info, changes);
            }
        }
    }

    void forget_files_at(const std::string& path, VaultChanges& changes)
    {
        if (files.erase(path))
            changes.removed.push_back(path);
        // Everything below sorts right after "path/" ("a b" sorts before "a/").
        auto it = files.lower_bound(path + "/");
        while (it != files.end() && is_under(it->first, path)) {
            changes.removed.push_back(it->first);
            it = files.erase(it);
        }
    }

    void unwatch_at(const std::string& path)
    {
        // A folder moved out of the vault keeps its watch unless dropped.
        auto drop = [&](std::map<std::string, int>::iterator it) {
            ::inotify_rm_watch(inotify.get(), it->second);
            folder_of_watch.erase(it->second);
            return watch_of_folder.erase(it);
        };
        if (auto exact = watch_of_folder.find(path); exact != watch_of_folder.end())
            drop(exact);
        for (auto it = watch_of_folder.lower_bound(path + "/"); it != watch_of_folder.end() && is_under(it->first, path);)
            it = drop(it);
    }

    void unwatch_all()
    {
        for (const auto& [wd, folder] : folder_of_watch)
            ::inotify_rm_watch(inotify.get(), wd);
        folder_of_watch.clear();
        watch_of_folder.clear();
    }

    // Where the burst touched, the disk as it is now decides: events may come
    // in any order and name things that are gone again.
    void settle()
    {
        settle_at.reset();
        auto paths = std::move(touched);
        touched.clear();
        VaultChanges changes;
        struct Present {
            std::string path;
            struct stat info;
        };
        std::vector<Present> present;
        for (const auto& path : paths) {
            struct stat info {};
            std::string_view raw_name = std::string_view(path).substr(path.rfind('/') + 1);
            bool listable = ::stat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
                && (path == root || !detail::is_skipped_name(raw_name));
            // Gone or replaced: whatever was listed there goes first, so a
            // folder moved within the vault is watched afresh at its new place.
            if (!listable || S_ISDIR(info.st_mode) != watch_of_folder.contains(path)) {
                forget_files_at(path, changes);
                unwatch_at(path);
            }
            if (listable)
                present.push_back({path, info});
        }
        try {
            for (const auto& [path, info] : present) {
                if (S_ISDIR(info.st_mode)) {
                    int depth = depth_below(root, path);
                    if (!watch_of_folder.contains(path) && depth <= vault_depth_limit)
                        watch_tree(path, depth, changes);
                } else {
                    add_file(path, std::string_view(path).substr(path.rfind('/') + 1), info, changes);
                }
            }
        } catch (const OutOfWatches&) {
            // What was found so far is already in `files`: a rescan would not see it as new.
            send(std::move(changes));
            begin_rescanning();
            return;
        }
        send(std::move(changes));
    }

    // Puts the listing right by reading the whole vault again.
    void rescan()
    {
        rescan_at = Clock::now() + options.rescan_every;
        auto walked = walk_vault(root);
        if (!walked) {
            if (::access(root.c_str(), F_OK) == 0)
                return; // a folder that could not be listed this time: keep what we know
            walked.emplace();
        }
        std::map<std::string, VaultEntry> now;
        for (auto& entry : *walked)
            now.emplace(entry.path, std::move(entry));
        VaultChanges changes;
        changes.rescanning = rescanning;
        for (const auto& [path, entry] : files)
            if (!now.contains(path))
                changes.removed.push_back(path);
        for (const auto& [path, entry] : now) {
            auto known = files.find(path);
            if (known == files.end() || known->second.size != entry.size)
                changes.added.push_back(entry);
        }
        files = std::move(now);
        if (!changes.added.empty() || !changes.removed.empty())
            send(std::move(changes));
    }

    void begin_rescanning()
    {
        unwatch_all();
        touched.clear();
        settle_at.reset();
        rescanning = true;
        VaultChanges notice;
        notice.rescanning = true;
        send(std::move(notice));
        rescan();
    }

    void read_events()
    {
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (;;) {
            ssize_t got = ::read(inotify.get(), buffer, sizeof buffer);
            if (got <= 0)
                return; // EAGAIN: read to the end
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<struct inotify_event*>(at);
                at += sizeof(struct inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) {
                    overflowed = true;
                    continue;
                }
                auto folder = folder_of_watch.find(event->wd);
                if (folder == folder_of_watch.end())
                    continue;
                if (event->mask & IN_IGNORED) {
                    touched.insert(folder->second);
                    watch_of_folder.erase(folder->second);
                    folder_of_watch.erase(folder);
                    continue;
                }
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
                    touched.insert(folder->second);
                else if (event->len > 0)
                    touched.insert(join_path(folder->second, event->name));
            }
            if (!touched.empty() && !settle_at)
                settle_at = Clock::now() + options.settle;
        }
    }

    bool overflowed = false;

    // The queue overflowed: events were lost, so the listing is read again
    // whole and the watches set anew.
    void resync()
    {
        overflowed = false;
        unwatch_all();
        touched.clear();
        settle_at.reset();
        auto before = std::move(files);
        files.clear();
        VaultChanges ignored;
        try {
            watch_tree(root, 0, ignored);
        } catch (const OutOfWatches&) {
            files = std::move(before);
            begin_rescanning();
            return;
        }
        VaultChanges changes;
        for (const auto& [path, entry] : before) {
            auto now = files.find(path);
            if (now == files.end())
                changes.removed.push_back(path);
            else if (now->second.size != entry.size)
                changes.added.push_back(now->second);
        }
        for (const auto& [path, entry] : files)
            if (!before.contains(path))
                changes.added.push_back(entry);
        send(std::move(changes));
    }

    void run()
    {
        try {
            VaultChanges first;
            try {
                watch_tree(root, 0, first);
            } catch (const OutOfWatches&) {
                begin_rescanning();
            }
            if (options.on_ready) {
                try {
                    options.on_ready();
                } catch (...) {
                    // The receiver's failure; watching goes on.
                }
            }
            // The page lists the vault itself; what the first walk found is
            // only the base to compare later changes with.
            while (!stopping.load()) {
                int timeout = -1;
                auto now = Clock::now();
                std::optional<Clock::time_point> due = settle_at;
                if (rescanning)
                    due = rescan_at;
                if (due)
                    timeout = static_cast<int>(std::max<std::int64_t>(
                        0, std::chrono::ceil<std::chrono::milliseconds>(*due - now).count()));
                pollfd fds[2] = {{wake.get(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
                int ready = ::poll(fds, 2, timeout);
                if (ready < 0 && errno != EINTR)
                    return;
                if (fds[0].revents)
                    return;
                if (fds[1].revents & POLLIN)
                    read_events();
                if (rescanning) {
                    if (Clock::now() >= rescan_at)
                        rescan();
                } else if (overflowed) {
                    resync();
                } else if (settle_at && Clock::now() >= *settle_at) {
                    settle();
                }
            }
        } catch (...) {
            // Out of memory: the sidebar stops following; the page still lists on refresh.
        }
    }
};

VaultWatcher::VaultWatcher(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

result<std::unique_ptr<VaultWatcher>> VaultWatcher::start(std::string root, Report report, VaultWatchOptions options)
{
    auto impl = std::make_unique<Impl>();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    impl->root = std::move(root);
    impl->report = std::move(report);
    impl->options = options;
    impl->inotify = OwnedFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!impl->inotify)
        return std::unexpected(os_error_text(errno));
    impl->wake = OwnedFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!impl->wake)
        return std::unexpected(os_error_text(errno));
    try {
        impl->thread = std::thread([state = impl.get()] { state->run(); });
    } catch (const std::system_error& error) {
        return std::unexpected(os_error_text(error.code().value()));
    }
    return std::unique_ptr<VaultWatcher>(new VaultWatcher(std::move(impl)));
}

VaultWatcher::~VaultWatcher()
{
    m_impl->stopping.store(true);
    std::uint64_t one = 1;
    // Only fails if the counter is full, which one write never makes it.
    (void)!::write(m_impl->wake.get(), &one, sizeof one);
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    m_impl->unwatch_all();
}

} // namespace velloran::commands
