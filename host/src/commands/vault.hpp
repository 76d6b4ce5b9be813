#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

/// One listed Markdown file.
struct VaultEntry {
    std::string path; ///< folder joined with name by "/", bytes as on disk (may not be UTF-8)
    std::string name; ///< as stored; empty when the name is not UTF-8
    std::uint64_t size = 0; ///< links followed; 0 when unknown
    std::int64_t modified_ms = 0; ///< last modification, ms since the epoch, links followed; 0 when unknown
};

/// One matching line.
struct SearchHit {
    std::string path;
    std::uint64_t line = 0; ///< counted from 1
    std::string text; ///< the line without terminator, cut at hit_text_limit bytes
};

/// Folders more than this many levels below the root are not read.
inline constexpr int vault_depth_limit = 8;
/// A search considers at most this many files of the walk.
inline constexpr std::size_t search_file_limit = 2000;
/// A search stops at this many hits.
inline constexpr std::size_t search_hit_limit = 200;
/// A hit's text longer than this many bytes is cut and ends in "…".
inline constexpr std::size_t hit_text_limit = 120;

inline constexpr const char* vault_root_name = "vault-root.txt";

/// `set_vault_root`: remembers `root` as given. Any thread (blocking).
result<> set_vault_root(const Environment& env, const std::string& root);

/// `get_vault_root`: the remembered root, trimmed, when something exists
/// there; nullopt on every failure. May create the data directory. Any thread
/// (blocking).
std::optional<std::string> get_vault_root(const Environment& env);

/// The vault walk: Markdown files below `root` (up to vault_depth_limit
/// levels), depth first in the order the folders list them, skipping names
/// that begin with "." and the folders and files "target" and
/// "node_modules", and pipes, sockets and devices. A folder already on the
/// way down from the root (a link back up) is not walked into again. Fails
/// with the OS error text when a folder reached (the root included) cannot be
/// listed. Stops once `limit` files are found. Any thread (blocking).
result<std::vector<VaultEntry>> walk_vault(const std::string& root, std::size_t limit = SIZE_MAX);

/// `list_vault_files`: the walk sorted (stably) by lower-cased name; [] when
/// nothing exists at `root`. Any thread (blocking).
result<std::vector<VaultEntry>> list_vault_files(const std::string& root);

/// `create_note`: a new empty note at `path` (absolute, ending in ".md"),
/// made with an exclusive create, so no existing file is ever replaced or
/// half-written: true when it was created, false when something already has
/// that name. The error is "Could not create NAME: " and the OS error text.
/// Any thread (blocking).
result<bool> create_note(const std::string& path);

/// `search_vault`: lines of the walk's first search_file_limit files that
/// contain `query` ignoring case, in walk and line order, at most
/// search_hit_limit. Files that cannot be read, are not regular files or are
/// not UTF-8 are skipped. Files are read as a stream: memory stays bounded
/// whatever their size, and reading stops as soon as the hits are complete
/// (the unread rest of a file is not checked for UTF-8).
/// The walk stops at the file limit: folders past it are never read, so one
/// that cannot be listed there does not fail the search.
/// Reads files on a few threads of its own. Any thread (blocking).
result<std::vector<SearchHit>> search_vault(const std::string& root, const std::string& query);

namespace detail {
/// The walk's rules for one name, shared with the vault watcher. Any thread.
bool has_markdown_suffix(std::string_view name);
bool is_skipped_name(std::string_view name);
} // namespace detail

} // namespace velloran::commands
