#pragma once

#include "commands/disk_stamp.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::commands {

/// The files of the open tabs and the version of each that the page knows:
/// decides whether what a file monitor saw is news for the page. Shared by
/// the commands that read and write documents (so the program's own saves
/// never count as outside changes) and the platform's file monitors. All
/// members are thread-safe.
class WatchedFiles {
public:
    struct File {
        std::string path;
        /// None: the page knows the file as missing (or never read it).
        std::optional<DiskStamp> known;
    };

    /// An outside change, reported once.
    struct Change {
        std::string path;
        DiskState state = DiskState::changed; ///< changed or missing
        std::optional<DiskStamp> stamp;       ///< the version now on disk; none when missing
    };

    /// Makes `files` the watched set (the first entry of a path wins). Returns
    /// the paths to check at once: those new to the set, and those whose known
    /// version the page changed, since the file may have moved on before it
    /// was watched.
    std::vector<std::string> watch(const std::vector<File>& files);

    bool is_watched(const std::string& path) const;

    /// Brackets this program's own write of `path`: checks wait for its end,
    /// and the version written (none when the write failed) becomes the known one.
    void begin_write(const std::string& path);
    void end_write(const std::string& path, const std::optional<DiskStamp>& written);

    /// The page has just read `stamp` of `path`.
    void record_read(const std::string& path, const DiskStamp& stamp);

    /// Compares the disk with the known version (blocking). A difference is
    /// reported once and becomes the known version. While this program writes
    /// the file nothing is reported; the check runs again after the write.
    std::optional<Change> check(const std::string& path);

    /// Called, from any thread, with a path whose check a write held back.
    void set_recheck(std::function<void(const std::string&)> recheck);

private:
    struct Entry {
        std::optional<DiskStamp> known;
        int writers = 0;
        bool recheck_due = false;
        /// Bumped whenever `known` is replaced, so a slow check that started
        /// from an older version does not overwrite a newer one.
        std::uint64_t version = 0;
    };

    mutable std::mutex m_mutex; // guards m_files and m_recheck
    std::map<std::string, Entry, std::less<>> m_files;
    std::function<void(const std::string&)> m_recheck;
};

} // namespace velloran::commands
