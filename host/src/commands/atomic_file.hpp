#pragma once

#include "commands/disk_stamp.hpp"
#include "commands/result.hpp"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::commands {

/// Replaces the file at `path` with `bytes` so that no reader and no crash
/// ever sees half of it: the bytes go to a temporary file in the same folder,
/// are flushed to disk and renamed over the old file.
///
/// - A symbolic link is followed: its final target is written, the link kept.
/// - An existing file keeps its permission bits (and owner, where allowed);
///   a new one gets 0666 minus the umask.
/// - Where a rename would change what the path is, the bytes are written in
///   place instead: the file has other hard links, it is not a regular file,
///   its owner cannot be kept, the rename cannot reach it (EXDEV, EBUSY), or
///   the folder refuses a new file (EACCES, EPERM) while the file itself may
///   be writable. A file we may not write fails as a plain write would.
///   In place, the new size is reserved before any old byte is touched, so a
///   full disk fails the save with the old content whole; a crash or kill
///   in the middle of an in-place write can still leave the file torn.
/// - The temporary file's name fits the folder's name limit, however long
///   the target's name (see temporary_file.hpp).
/// - Before writing, stale temporary files that saves killed on the way left
///   in the folder are removed (sweep_stale_temporaries).
/// - A failure leaves the old content and removes the temporary file.
///
/// The error is the OS error text. Any thread.
result<> write_file_atomically(const std::string& path, std::string_view bytes);

/// What a write that may only replace one version of a file did.
struct GuardedWrite {
    /// The file was another version when last looked at before the write:
    /// nothing was written.
    bool conflict = false;
    /// Another program's version that took the expected one's place after
    /// that look and was replaced all the same, kept beside the file under
    /// this path (conflict_copy_name).
    std::optional<std::string> conflict_copy;
};

/// As write_file_atomically, over the version `expected` of the file only
/// (a file that is gone is written again). Checked right before the
/// replacement, which then swaps the files with RENAME_EXCHANGE so that the
/// one replaced is compared with `expected` afterwards; if another write got
/// in between, its bytes stay beside the file as a conflict copy and the
/// answer names it. Where the file system swaps nothing (EINVAL, ENOSYS) or
/// the bytes are written in place, the last check is the only guard.
/// `before_replace` runs between that check and the replacement (tests).
/// The error is the OS error text. Any thread (blocking).
result<GuardedWrite> write_file_guarded(const std::string& path, std::string_view bytes, const DiskStamp& expected,
    const std::function<void()>& before_replace = {});

/// Whether a write waits for the disk before it counts as done.
enum class Durability {
    /// Flushed before and after the rename: a power cut leaves the old or the new bytes.
    flushed,
    /// Left to the kernel's write-back: a power cut may lose the new bytes
    /// (a reader still never sees half of them, short of a cut). For files
    /// whose loss costs little and that are checked when read.
    cached,
};

/// Replaces the entry `name` of the folder open as `folder` with `bytes`
/// through a temporary file and a rename, for files that belong to the
/// program: nothing is followed, and whatever has the name (a symbolic link
/// included) is replaced itself, never written through. A new file gets
/// `mode`. The error is the OS error text. Any thread (blocking).
result<> replace_file_at(int folder, std::string_view name, std::string_view bytes, mode_t mode,
    Durability durability = Durability::flushed);

} // namespace velloran::commands
