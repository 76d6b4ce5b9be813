#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace velloran::resources {

/// One file of the page's build: its URL path, its content type and where its
/// Brotli-compressed bytes sit in the table's blob.
struct Entry {
    std::string_view path;
    std::string_view mime_type;
    std::uint64_t offset;
    std::uint64_t compressed_size;
    std::uint64_t size;
};

/// A read-only table of files, sorted by path so that lookup is a binary search.
struct Table {
    std::span<const Entry> entries;
    const unsigned char* blob;
};

/// The page compiled into the executable (generated at build time). Any thread.
const Table& embedded_page();

/// The entry serving a request for `path`; "/" is the document "/index.html".
/// Nothing for a path the table does not hold. Any thread.
const Entry* find(const Table& table, std::string_view path);

/// The entry's original bytes, or why they could not be restored. Any thread.
std::expected<std::string, std::string> decompress(const Table& table, const Entry& entry);

/// The content type a file of the page is served with, chosen by its name.
/// Module scripts must be a JavaScript type or the engine refuses to run them.
/// Any thread.
std::string_view mime_type_for(std::string_view path);

/// True when `entries` is strictly ascending by path (the lookup relies on it).
/// Any thread.
bool is_sorted_by_path(std::span<const Entry> entries);

} // namespace velloran::resources
