#pragma once

// Earlier versions of the user's files, kept in the data folder so that a
// paragraph deleted and saved yesterday can still be brought back.
//
// Layout under <data>/history/: one blob per distinct content, named by the
// XXH3-128 of its bytes (so a text saved under two names, or saved again
// after an undo, is stored once), and index.json listing each file's
// versions. Blobs are written before the index names them and removed only
// after it no longer does, so a crash at any point leaves a readable store
// (at worst an orphan blob, swept by the next update).

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

inline constexpr const char* history_folder_name = "history";
inline constexpr const char* history_index_name = "index.json";

inline constexpr std::string_view history_damaged_text =
    "File history could not be read: its index is damaged";
inline constexpr std::string_view history_version_missing_text = "This version is no longer in the file history";
inline constexpr std::string_view history_version_damaged_text = "This version in the file history is damaged";

/// How much history is kept: versions older than `days` go, then the oldest
/// until all distinct contents fit in `megabytes`. `days` 0 keeps none.
struct HistoryLimits {
    int days = 14;
    std::uint64_t megabytes = 200;
};

/// The same ranges the page's settings guard accepts.
inline constexpr int history_days_max = 3650;
inline constexpr std::uint64_t history_megabytes_min = 1;
inline constexpr std::uint64_t history_megabytes_max = 100'000;

/// The limits in settings.json (`historyDays`, `historyMegabytes`); a field
/// that is missing, of the wrong type or out of range counts as its default,
/// as the page's guard treats it. Any thread (blocking).
HistoryLimits history_limits(const Environment& env);

/// Where a file is, beyond its path: device and inode, so that a file
/// another program renamed still finds its history.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// The identity of what is at `path` now; none when nothing is.
std::optional<FileIdentity> identity_of(const std::string& path);

struct HistoryVersion {
    /// 32 hex digits: the content's hash, which also names its blob.
    std::string id;
    /// Milliseconds since the epoch when the version was kept.
    std::int64_t time_ms = 0;
    std::uint64_t size = 0;
};

/// The store of one data folder. Every read-modify-write of the index holds
/// the data folder's DataFileLock, so threads and other processes of the
/// program take turns; nothing half-written is ever visible (temporary file
/// and rename). All members: any thread (blocking); never on the UI thread,
/// since they read and write whole documents.
class FileHistory {
public:
    explicit FileHistory(std::string data_dir);

    /// Keeps `content` as a version of `path` at `now_ms`, then drops what
    /// `limits` no longer allow. False when nothing was added: history is
    /// off (days 0) or the file's newest version already has this content.
    /// Content the file had before moves up to `now_ms` instead of being
    /// listed twice. `identity` finds the file's entry when its path is new
    /// to the store (see list); `renewed`, when given, is what the entry
    /// keeps from then on (a save by rename gives the file a new inode). A
    /// damaged index fails with history_damaged_text and nothing changes.
    result<bool> record(const std::string& path, std::string_view content, std::int64_t now_ms,
        const HistoryLimits& limits, std::optional<FileIdentity> identity = std::nullopt,
        std::optional<FileIdentity> renewed = std::nullopt);

    /// The versions of `path`, newest first; empty when it has none. A path
    /// with no entry of its own takes the entry of a file with the same
    /// identity whose own path is gone (renamed by another program).
    result<std::vector<HistoryVersion>> list(const std::string& path,
        std::optional<FileIdentity> identity = std::nullopt) const;

    /// The text of version `id` of `path`.
    result<std::string> read(const std::string& path, std::string_view id,
        std::optional<FileIdentity> identity = std::nullopt) const;

    /// Gives `to` the versions of `from` (a Save As, a rename inside the
    /// program), merged with any it has; `from` keeps its own, since its file
    /// usually stays. Nothing to carry is no error.
    result<> carry(const std::string& from, const std::string& to);

    /// The folder the store lives in.
    const std::string& folder() const { return m_folder; }

private:
    std::string m_data_dir;
    std::string m_folder;
};

/// `history_list`: the versions of `path`, newest first. Any thread (blocking).
result<std::vector<HistoryVersion>> list_file_history(const Environment& env, const std::string& path);

/// `history_read`: the text of version `id` of `path`. Any thread (blocking).
result<std::string> read_file_history(const Environment& env, const std::string& path, std::string_view id);

/// `history_snapshot`: keeps `content`, the unsaved text of the document
/// saved at `path`, as one of its versions (the page sends one at most every
/// few minutes while the document is being edited). False when nothing was
/// added. Any thread (blocking).
result<bool> snapshot_file_history(const Environment& env, const std::string& path, std::string_view content);

/// The store in the user's data folder; fails with the data folder's error.
result<FileHistory> open_file_history(const Environment& env);

/// Milliseconds since the epoch, from the wall clock.
std::int64_t wall_clock_ms();

} // namespace velloran::commands
