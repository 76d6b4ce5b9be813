/*
 * Tracks, under one mutex, the disk stamp the page knows for each watched path, a version bumped
 * whenever that stamp is replaced, and a count of this program's writes in progress. watch()
 * replaces the set and returns the paths that need checking now. begin_write and end_write bracket
 * the program's own saves. check() reads the disk without holding the lock, then keeps the result
 * only if no write has begun and the version is unchanged. A check that meets a write is held back
 * and rerun through the recheck callback once the last writer ends.
 */
#include "commands/watched_files.hpp"

#include <set>

namespace velloran::commands {

std::vector<std::string> WatchedFiles::watch(const std::vector<File>& files)
{
    std::vector<std::string> to_check;
    std::lock_guard guard(m_mutex);
    std::set<std::string, std::less<>> wanted;
    for (const auto& file : files) {
        // When a path repeats, the first entry wins and later ones are skipped, so a path also
        // enters to_check only once.
        if (!wanted.insert(file.path).second)
            continue;
        auto [entry, added] = m_files.try_emplace(file.path);
        // A path already watched with the same known stamp needs no check. A new or changed one
        // bumps version, so a check already running from the old stamp is discarded.
        if (!added && entry->second.known == file.known)
            continue;
        entry->second.known = file.known;
        ++entry->second.version;
        to_check.push_back(file.path);
    }
    // Paths missing from the new list are dropped, along with any pending writer count or
    // held-back recheck.
    std::erase_if(m_files, [&](const auto& item) { return !wanted.contains(item.first); });
    return to_check;
}

bool WatchedFiles::is_watched(const std::string& path) const
{
    std::lock_guard guard(m_mutex);
    return m_files.contains(path);
}

void WatchedFiles::begin_write(const std::string& path)
{
    std::lock_guard guard(m_mutex);
    if (auto entry = m_files.find(path); entry != m_files.end())
        ++entry->second.writers;
}

void WatchedFiles::end_write(const std::string& path, const std::optional<DiskStamp>& written)
{
    std::function<void(const std::string&)> recheck;
    {
        std::lock_guard guard(m_mutex);
        auto entry = m_files.find(path);
        if (entry == m_files.end())
            return;
        auto& file = entry->second;
        // An end_write whose begin_write came before the path was watched finds writers at zero
        // and leaves it there.
        if (file.writers > 0)
            --file.writers;
        if (written) {
            file.known = written;
            ++file.version;
        }
        // Only the last writer fires the held-back check. With two overlapping writes, the first
        // end_write leaves writers at 1 and the flag set.
        if (file.writers == 0 && file.recheck_due) {
            file.recheck_due = false;
            recheck = m_recheck;
        }
    }
    // Outside the lock: the callback may come straight back in.
    if (recheck)
        recheck(path);
}

void WatchedFiles::record_read(const std::string& path, const DiskStamp& stamp)
{
    std::lock_guard guard(m_mutex);
    if (auto entry = m_files.find(path); entry != m_files.end()) {
        entry->second.known = stamp;
        ++entry->second.version;
    }
}

std::optional<WatchedFiles::Change> WatchedFiles::check(const std::string& path)
{
    std::optional<DiskStamp> known;
    std::uint64_t version = 0;
    {
        std::lock_guard guard(m_mutex);
        auto entry = m_files.find(path);
        if (entry == m_files.end())
            return std::nullopt;
        if (entry->second.writers > 0) {
            entry->second.recheck_due = true;
            return std::nullopt;
        }
        known = entry->second.known;
        version = entry->second.version;
    }

    // The lock is not held across this blocking call, so the entry may be changed or removed
    // meanwhile; hence the second lookup.
    auto disk = check_disk(path, known);
    if (!disk)
        return std::nullopt; // cannot look now; the next event brings another try

    std::lock_guard guard(m_mutex);
    auto entry = m_files.find(path);
    if (entry == m_files.end())
        return std::nullopt;
    auto& file = entry->second;
    // A write began during the disk read, and its end_write reruns this check.
    if (file.writers > 0) {
        file.recheck_due = true;
        return std::nullopt;
    }
    // Someone told us of a newer version meanwhile; what we saw may predate it.
    if (file.version != version)
        return std::nullopt;
    if (disk->state == DiskState::same) {
        // A fresh stamp of the same bytes is no longer racy: keep it.
        if (disk->current)
            file.known = disk->current;
        return std::nullopt;
    }
    // The difference becomes the known version, so the same change is not reported twice.
    file.known = disk->current;
    ++file.version;
    return Change{path, disk->state, disk->current};
}

void WatchedFiles::set_recheck(std::function<void(const std::string&)> recheck)
{
    std::lock_guard guard(m_mutex);
    m_recheck = std::move(recheck);
}

} // namespace velloran::commands
