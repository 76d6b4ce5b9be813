#pragma once

#include "commands/result.hpp"
#include "commands/system.hpp"

#include <sys/types.h>

#include <string>
#include <string_view>

namespace velloran::commands {

inline constexpr std::string_view not_utf8_text = "stream did not contain valid UTF-8";
/// Begins the refusal to read a pipe, socket or device, followed by its kind
/// and ")": "Not a regular file (a named pipe)".
inline constexpr std::string_view not_regular_file_prefix = "Not a regular file (";

/// An open regular file and what fstat(2) said of it.
struct RegularFile {
    OwnedFd fd;
    struct stat info;
};

/// Opens `path` for reading when it is a regular file; the error is the OS
/// error text. A folder fails as reading one would ("Is a directory (os error
/// 21)"), anything else with not_regular_file_prefix, without waiting for a
/// pipe's writer. Any thread.
result<RegularFile> open_regular_file(const std::string& path);

/// The whole file as bytes into `buffer` (reused between calls to spare
/// allocations); the error is the OS error text. Only regular files are read:
/// a folder fails as reading one would ("Is a directory (os error 21)"),
/// anything else with not_regular_file_prefix, without waiting for a pipe's
/// writer. Any thread.
result<> read_whole_file(const std::string& path, std::string& buffer);

/// The rest of `file` from where its descriptor stands (the whole file when
/// just opened) into `buffer`; the error is the OS error text. Any thread.
result<> read_open_file(const RegularFile& file, std::string& buffer);

/// The whole file as UTF-8 text; a file that is not UTF-8 fails with
/// not_utf8_text. Any thread.
result<std::string> read_text_file(const std::string& path);

/// The refusal to read something that is not a regular file of `mode`. Any
/// thread.
std::string not_regular_file_text(mode_t mode);

/// Whether anything (file or folder, links followed) exists at `path`; any
/// error counts as "no". Any thread.
bool path_exists(const std::string& path);

/// `folder` joined with `name` by "/", without doubling a trailing "/". Any
/// thread.
std::string join_path(std::string_view folder, std::string_view name);

/// The folder part of `path`: what stands before its last "/", "/" for a
/// name in the root, "." for a bare name. Any thread.
std::string_view parent_of(std::string_view path);

} // namespace velloran::commands
