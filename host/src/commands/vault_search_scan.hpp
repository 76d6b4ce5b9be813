#pragma once

// Reading one file of a search as a stream. Internal to the vault search.

#include "commands/vault.hpp"
#include "commands/vault_search_match.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace velloran::commands::detail {

/// Appends the hits of the file `entry` to `hits` (empty when it is not a
/// regular file, cannot be read or is not UTF-8), reading it block by block
/// into `buffer` (reused between files) so that memory stays bounded, and
/// stopping early once `hits` is full or `stop` is set. Any thread.
void search_file(const VaultEntry& entry, const Query& query, const std::atomic<bool>& stop, std::string& buffer,
    std::vector<SearchHit>& hits);

} // namespace velloran::commands::detail
