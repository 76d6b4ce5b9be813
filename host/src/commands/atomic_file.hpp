#pragma once

#include "commands/result.hpp"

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

} // namespace velloran::commands
