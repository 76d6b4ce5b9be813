/*
 * Serves the page's embedded build by finding a request path's entry, restoring its bytes with
 * Brotli and picking a content type from the file name. find does a binary search, which is
 * correct only for tables that is_sorted_by_path accepts. decompress trusts the entry's offset and
 * compressed size to point at a Brotli stream inside the table's blob. mime_type_for works on
 * names alone and does not touch any table.
 */
#include "resources/page_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

namespace velloran::resources {

namespace {

// What a request for "/" is rewritten to before the lookup.
constexpr std::string_view document_path = "/index.html";

// Extension (lower case, with the dot) to content type. Anything else is
// served as opaque bytes, which the engine will not execute. No charset
// parameter: the engine takes the whole text as the type, module scripts are
// UTF-8 by definition and the document declares its own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> mime_types{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain"},
}};

// ASCII case folding only, so "APP.JS" matches ".js" while non-ASCII bytes must match exactly.
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    auto tail = text.substr(text.size() - suffix.size());
    return std::ranges::equal(tail, suffix, [](char a, char b) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return lower(a) == lower(b);
    });
}

} // namespace

std::string_view mime_type_for(std::string_view path)
{
    // The first suffix that matches wins. A whole suffix must match including its dot, so "a.mjs"
    // does not match ".js", and "a.tar.gz" falls through to opaque bytes.
    for (auto [extension, type] : mime_types) {
        if (ends_with_ignoring_ascii_case(path, extension))
            return type;
    }
    return "application/octet-stream";
}

// adjacent_find with greater_equal stops at the first pair that is not strictly rising, so
// duplicates fail too. Empty or one-entry spans pass.
bool is_sorted_by_path(std::span<const Entry> entries)
{
    return std::ranges::adjacent_find(entries, std::ranges::greater_equal{}, &Entry::path) == entries.end();
}

const Entry* find(const Table& table, std::string_view path)
{
    // Only the exact path "/" is rewritten; "/sub/" is looked up as it stands.
    if (path == "/")
        path = document_path;
    // lower_bound returns the first entry not less than the path, which may be a longer or later
    // path, hence the exact comparison below.
    auto it = std::ranges::lower_bound(table.entries, path, {}, &Entry::path);
    if (it == table.entries.end() || it->path != path)
        return nullptr;
    return &*it;
}

std::expected<std::string, std::string> decompress(const Table& table, const Entry& entry)
{
    // The buffer is sized to the recorded original size and the decoder is given that capacity.
    // Output that would be longer makes the decoder fail, and shorter output is caught by the size
    // check.
    std::string bytes(entry.size, '\0');
    std::size_t decoded_size = bytes.size();
    auto status = BrotliDecoderDecompress(entry.compressed_size, table.blob + entry.offset, &decoded_size,
                                          reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS)
        return std::unexpected("embedded file " + std::string(entry.path) + " is damaged");
    if (decoded_size != entry.size)
        return std::unexpected("embedded file " + std::string(entry.path) + " has the wrong size");
    return bytes;
}

} // namespace velloran::resources
