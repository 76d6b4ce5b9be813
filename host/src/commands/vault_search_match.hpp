#pragma once

// Matching a search query against text: the query prepared once, and the
// hits of whole lines of one file. Internal to the vault search.

#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands::detail {

/// Ends a hit's text that was cut short.
inline constexpr std::string_view ellipsis = "\xE2\x80\xA6"; // U+2026

/// The lower-cased query, with a Horspool shift table for the ASCII case that
/// matches either letter case of the text without copying it. Read-only once
/// made: threads share it.
class Query {
public:
    explicit Query(std::string lowered)
        : m_lowered(std::move(lowered))
        , m_ascii(is_ascii(m_lowered))
    {
        m_shift.fill(m_lowered.size());
        for (std::size_t index = 0; index + 1 < m_lowered.size(); ++index) {
            auto byte = static_cast<unsigned char>(m_lowered[index]);
            std::size_t shift = m_lowered.size() - 1 - index;
            m_shift[byte] = shift;
            if (byte >= 'a' && byte <= 'z')
                m_shift[byte - ('a' - 'A')] = shift;
        }
    }

    const std::string& lowered() const { return m_lowered; }
    bool ascii() const { return m_ascii; }

    /// First position in [from, end) of `text` where the query matches,
    /// ASCII letters compared without case; npos when none.
    std::size_t find_ascii(std::string_view text, std::size_t from, std::size_t end) const
    {
        const std::size_t length = m_lowered.size();
        const auto* data = reinterpret_cast<const unsigned char*>(text.data());
        const auto* query = reinterpret_cast<const unsigned char*>(m_lowered.data());
        const unsigned char last = query[length - 1];
        std::size_t position = from;
        while (position + length <= end) {
            unsigned char tail = data[position + length - 1];
            if (ascii_lower(tail) == last) {
                std::size_t index = 0;
                while (index + 1 < length && ascii_lower(data[position + index]) == query[index])
                    ++index;
                if (index + 1 == length)
                    return position;
            }
            position += m_shift[tail];
        }
        return std::string_view::npos;
    }

private:
    std::string m_lowered;
    bool m_ascii;
    std::array<std::size_t, 256> m_shift{};
};

/// Appends to `hits`, in line order and up to search_hit_limit in all, the
/// lines of `lines` (whole lines, UTF-8; the first is number `first_line`)
/// that hold the query. Any thread.
void find_hits(std::string_view lines, std::uint64_t first_line, const Query& query, const std::string& path,
    std::vector<SearchHit>& hits);

/// Whether `window` (UTF-8) holds the query anywhere. Any thread.
bool window_matches(std::string_view window, const Query& query);

} // namespace velloran::commands::detail
