/*
 * Finds the lines of one file's text that contain a lower-cased query and records them as hits.
 * Runs of pure-ASCII lines are searched in place with the query's case-blind Horspool search. A
 * line holding a non-ASCII byte is lower-cased whole through ICU. Hits are appended in line order,
 * and line numbers are counted lazily from the last hit. A separate check answers whether a single
 * window of a long line holds the query at all.
 */
#include "commands/vault_search_match.hpp"

#include <algorithm>
#include <cstring>

namespace velloran::commands::detail {
namespace {

// Finds the hits of one file's text in line order. Lines without a non-ASCII
// byte are searched in runs without being copied; only lines that hold one
// go through ICU.
class FileScan {
public:
    /// `text` holds whole lines; its first is line number `first_line`.
    FileScan(std::string_view text, std::uint64_t first_line, const Query& query, const std::string& path,
        std::vector<SearchHit>& hits)
        : m_text(text)
        , m_query(query)
        , m_path(path)
        , m_hits(hits)
        , m_line(first_line)
    {
    }

    void run()
    {
        const std::size_t size = m_text.size();
        std::size_t position = 0;
        // For "ab\ncé\nxy", the first non-ASCII byte is at 4; the ASCII run is [0,3), the ICU line
        // is [3,6) and the next pass starts at 7 with the run "xy".
        while (position < size && !full()) {
            std::size_t non_ascii = position + ascii_run(m_text.substr(position));
            std::size_t run_end = non_ascii == size ? size : line_start(non_ascii, position);
            // Lower-cased ASCII stays ASCII, so a query with a non-ASCII byte cannot occur in
            // these lines.
            if (run_end > position && m_query.ascii())
                search_ascii_run(position, run_end);
            if (non_ascii == size || full())
                break;
            std::size_t end = line_end(non_ascii);
            search_line_with_icu(run_end, end);
            position = end == size ? size : end + 1;
        }
    }

private:
    bool full() const { return m_hits.size() >= search_hit_limit; }

    static std::size_t ascii_run(std::string_view text)
    {
        std::size_t index = 0;
        while (index + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + index, 8);
            if (word & 0x8080808080808080ULL)
                break;
            index += 8;
        }
        while (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80)
            ++index;
        return index;
    }

    std::size_t line_start(std::size_t position, std::size_t floor) const
    {
        // The floor keeps the backward search inside the current run; with no newline found, the
        // floor is itself a line start.
        const void* newline = position > floor ? ::memrchr(m_text.data() + floor, '\n', position - floor) : nullptr;
        return newline == nullptr ? floor : static_cast<const char*>(newline) - m_text.data() + 1;
    }

    std::size_t line_end(std::size_t position) const
    {
        const void* newline = ::memchr(m_text.data() + position, '\n', m_text.size() - position);
        return newline == nullptr ? m_text.size() : static_cast<const char*>(newline) - m_text.data();
    }

    // A CR is part of the terminator only directly before an LF.
    std::size_t content_end(std::size_t start, std::size_t end) const
    {
        // end < size means an LF was found; a last line without one keeps its CR.
        if (end < m_text.size() && end > start && m_text[end - 1] == '\r')
            return end - 1;
        return end;
    }

    // Only the newlines since the previous call are counted, so calls must come with nondecreasing
    // starts, which hits in line order give.
    std::uint64_t line_number_at(std::size_t start)
    {
        m_line += static_cast<std::uint64_t>(
            std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_counted_to),
                m_text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
        m_counted_to = start;
        return m_line;
    }

    void add_hit(std::size_t start, std::size_t content_end)
    {
        std::string_view line = m_text.substr(start, content_end - start);
        SearchHit hit{.path = m_path, .line = line_number_at(start), .text = {}};
        if (line.size() <= hit_text_limit) {
            hit.text.assign(line);
        } else {
            // Cut on a character boundary and followed by the three ellipsis bytes.
            hit.text.assign(prefix_on_boundary(line, hit_text_limit));
            hit.text.append(ellipsis);
        }
        m_hits.push_back(std::move(hit));
    }

    // [from, to) holds whole lines of ASCII only.
    void search_ascii_run(std::size_t from, std::size_t to)
    {
        std::size_t position = from;
        while (position < to && !full()) {
            std::size_t match = m_query.find_ascii(m_text, position, to);
            if (match == std::string_view::npos)
                return;
            std::size_t start = line_start(match, from);
            std::size_t end = line_end(match);
            std::size_t content = content_end(start, end);
            // A match that runs into the terminator does not count.
            if (match + m_query.lowered().size() <= content)
                add_hit(start, content);
            // Jumps past the line's end, so a line yields at most one hit however often it
            // matches.
            position = end + 1;
        }
    }

    void search_line_with_icu(std::size_t start, std::size_t end)
    {
        std::size_t content = content_end(start, end);
        // The whole line is lower-cased because full case mapping can change lengths, so offsets
        // in the lowered copy do not match the original.
        std::string lowered = to_lower(m_text.substr(start, content - start));
        if (lowered.find(m_query.lowered()) != std::string::npos)
            add_hit(start, content);
    }

    std::string_view m_text;
    const Query& m_query;
    const std::string& m_path;
    std::vector<SearchHit>& m_hits;
    std::uint64_t m_line;
    std::size_t m_counted_to = 0;
};

} // namespace

void find_hits(std::string_view lines, std::uint64_t first_line, const Query& query, const std::string& path,
    std::vector<SearchHit>& hits)
{
    FileScan(lines, first_line, query, path, hits).run();
}

bool window_matches(std::string_view window, const Query& query)
{
    // Same rule as for ASCII runs: an ASCII window cannot hold a non-ASCII query.
    if (is_ascii(window))
        return query.ascii() && query.find_ascii(window, 0, window.size()) != std::string_view::npos;
    return to_lower(window).find(query.lowered()) != std::string::npos;
}

} // namespace velloran::commands::detail
