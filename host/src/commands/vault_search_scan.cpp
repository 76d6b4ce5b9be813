#include "commands/vault_search_scan.hpp"

#include "commands/file_io.hpp"
#include "commands/unicode.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velloran::commands::detail {
namespace {

// Files are read in blocks of this size, so a search's memory does not grow
// with the size of the files it reads (a 2 GB file costs what a small one does).
constexpr std::size_t read_block_size = 256 * 1024;
// A line longer than this is searched in overlapping windows of this size
// instead of being held whole.
constexpr std::size_t long_line_window = 1024 * 1024;
// Enough of a long line's start to cut its hit text from.
constexpr std::size_t line_head_size = hit_text_limit + 4;

// Where the character that `text` ends in begins when that character is cut
// short (its lead byte promises more bytes than follow); text.size() otherwise.
std::size_t complete_prefix(std::string_view text)
{
    std::size_t start = text.size();
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            start = text.size() - back;
        break;
    }
    return start;
}

// The start of the character holding byte `offset` of well-formed `text`.
std::size_t character_start(std::string_view text, std::size_t offset)
{
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

// One file read block by block: whole lines go through find_hits; a line that
// outgrows long_line_window is searched in overlapping windows and only its
// head is kept. The file must be UTF-8 throughout, checked as it is read.
class FileStream {
public:
    FileStream(const VaultEntry& entry, const Query& query, const std::atomic<bool>& stop, std::string& buffer,
        std::vector<SearchHit>& hits)
        : m_entry(entry)
        , m_query(query)
        , m_stop(stop)
        , m_buffer(buffer)
        , m_hits(hits)
        // A span of text whose lower-case form holds the query can be up to
        // three times as long as it (the Kelvin sign becomes "k").
        , m_overlap(4 * query.lowered().size() + 4)
    {
    }

    void run()
    {
        // Only regular files are read; pipes and devices could hang or never end.
        auto file = open_regular_file(m_entry.path);
        if (!file)
            return;
        if (!read_all(file->fd.get()))
            m_hits.clear();
    }

private:
    bool full() const { return m_hits.size() >= search_hit_limit; }

    // False when the file turned out not to be UTF-8 or could not be read.
    bool read_all(int fd)
    {
        m_buffer.clear();
        for (;;) {
            // Once this file alone fills the hits, or the search has enough,
            // the rest is never looked at (nor checked for UTF-8).
            if (full() || m_stop.load(std::memory_order_relaxed))
                return true;
            std::size_t kept = m_buffer.size();
            m_buffer.resize(kept + read_block_size);
            ssize_t count = ::read(fd, m_buffer.data() + kept, read_block_size);
            if (count < 0 && errno == EINTR) {
                m_buffer.resize(kept);
                continue;
            }
            if (count < 0)
                return false;
            m_buffer.resize(kept + static_cast<std::size_t>(count));
            bool end = count == 0;
            if (!consume(end))
                return false;
            if (end)
                return true;
        }
    }

    // Takes in what the buffer holds; at the end of the file the last line
    // need not end in "\n".
    bool consume(bool end)
    {
        std::string_view text(m_buffer);
        std::size_t done = 0;
        if (m_long_line) {
            const void* newline = ::memchr(text.data(), '\n', text.size());
            if (newline == nullptr && !end)
                return keep_searching_long_line();
            std::size_t stop = newline == nullptr ? text.size() : static_cast<const char*>(newline) - text.data();
            if (!finish_long_line(stop, newline != nullptr))
                return false;
            done = newline == nullptr ? text.size() : stop + 1;
        }

        const void* last = done < text.size() ? ::memrchr(text.data() + done, '\n', text.size() - done) : nullptr;
        std::size_t whole_end = last == nullptr ? done : static_cast<const char*>(last) - text.data() + 1;
        if (end)
            whole_end = text.size();
        if (!scan_whole_lines(text.substr(done, whole_end - done)))
            return false;

        m_buffer.erase(0, whole_end);
        if (m_buffer.size() > long_line_window)
            return start_long_line();
        return true;
    }

    bool scan_whole_lines(std::string_view lines)
    {
        if (lines.empty())
            return true;
        if (!is_valid_utf8(lines))
            return false;
        find_hits(lines, m_line, m_query, m_entry.path, m_hits);
        m_line += static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
        return true;
    }

    // The buffer holds the start of a line longer than the window.
    bool start_long_line()
    {
        std::string_view text(m_buffer);
        std::size_t complete = complete_prefix(text);
        if (!is_valid_utf8(text.substr(0, complete)))
            return false;
        m_long_line = true;
        m_long_line_hit = false;
        m_head.assign(prefix_on_boundary(text, line_head_size));
        m_checked = complete;
        return keep_searching_long_line();
    }

    // No line end in the buffer yet: search what is complete, keep a tail.
    bool keep_searching_long_line()
    {
        std::string_view text(m_buffer);
        std::size_t complete = complete_prefix(text);
        if (complete > m_checked && !is_valid_utf8(text.substr(m_checked, complete - m_checked)))
            return false;
        // A CR at the very end may be half of the line's terminator.
        std::size_t searchable = complete > 0 && text[complete - 1] == '\r' ? complete - 1 : complete;
        if (!m_long_line_hit && window_matches(text.substr(0, searchable), m_query))
            m_long_line_hit = true;
        std::size_t tail = m_long_line_hit
            ? searchable
            : character_start(text, searchable > m_overlap ? searchable - m_overlap : 0);
        m_buffer.erase(0, tail);
        m_checked = complete - tail;
        return true;
    }

    // The long line ends at `stop` (its "\n", or the end of the file).
    bool finish_long_line(std::size_t stop, bool terminated)
    {
        std::string_view text(m_buffer);
        if (stop > m_checked && !is_valid_utf8(text.substr(m_checked, stop - m_checked)))
            return false;
        std::size_t content = terminated && stop > 0 && text[stop - 1] == '\r' ? stop - 1 : stop;
        if (!m_long_line_hit && window_matches(text.substr(0, content), m_query))
            m_long_line_hit = true;
        if (m_long_line_hit) {
            std::string hit_text(prefix_on_boundary(m_head, hit_text_limit));
            hit_text.append(ellipsis);
            m_hits.push_back(SearchHit{.path = m_entry.path, .line = m_line, .text = std::move(hit_text)});
        }
        ++m_line;
        m_long_line = false;
        m_checked = 0;
        return true;
    }

    const VaultEntry& m_entry;
    const Query& m_query;
    const std::atomic<bool>& m_stop;
    std::string& m_buffer;
    std::vector<SearchHit>& m_hits;
    const std::size_t m_overlap;
    std::uint64_t m_line = 1; ///< number of the line the buffer starts in
    bool m_long_line = false;
    bool m_long_line_hit = false;
    std::string m_head; ///< the long line's first bytes, for its hit text
    std::size_t m_checked = 0; ///< bytes of the buffer already checked for UTF-8
};

} // namespace

void search_file(const VaultEntry& entry, const Query& query, const std::atomic<bool>& stop, std::string& buffer,
    std::vector<SearchHit>& hits)
{
    FileStream(entry, query, stop, buffer, hits).run();
}

} // namespace velloran::commands::detail
