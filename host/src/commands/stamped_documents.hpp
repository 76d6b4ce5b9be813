#pragma once

#include "commands/disk_stamp.hpp"
#include "commands/environment.hpp"
#include "commands/result.hpp"
#include "commands/watched_files.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velloran::commands {

/// Whether a read puts its path at the front of the recent list: opening a
/// document does, taking in another program's change to an open one does not.
enum class Remember { yes, no };

/// `read_document`: as read_file_path, with the stamp of the bytes read; a
/// watched path takes it as the version the page knows. Any thread (blocking).
result<StampedText> read_document(const Environment& env, WatchedFiles& watched, const std::string& path,
    Remember remember = Remember::yes);

struct SavedDocument {
    /// True when the file is no longer the `expected` version: nothing was written.
    bool conflict = false;
    /// The version written; none when the file could not be examined after
    /// the write (the write itself succeeded).
    std::optional<DiskStamp> stamp;
    /// Where another program's version went that was written in the moment
    /// before this one replaced it.
    std::optional<std::string> conflict_copy;
};

/// `save_document`: as save_file_path, but when `expected` is given and the
/// file now holds other bytes, writes nothing and reports a conflict; another
/// program's write that lands after that check and is replaced all the same
/// is kept as a conflict copy (write_file_guarded). A file that is gone is
/// written again. The write is announced to `watched`, so a
/// monitor never reports it as an outside change. The text the write
/// replaced goes into the file history (file_history.hpp); `previous`, the
/// path the document was saved under before (a Save As), hands its history
/// on to `path`. Any thread (blocking).
result<SavedDocument> save_document(const Environment& env, WatchedFiles& watched, const std::string& path,
    std::string_view content, const std::optional<DiskStamp>& expected,
    const std::optional<std::string>& previous = std::nullopt);

} // namespace velloran::commands
