#include "commands/file_io.hpp"
#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace velloran::commands {
namespace detail {

// Reading is mostly waiting on the page cache and lower-casing; a few threads
// are plenty, and more only fight over the cores.
constexpr unsigned max_search_threads = 4;
// Below this many files the threads cost more than they save.
constexpr std::size_t files_per_thread_floor = 16;

constexpr std::string_view ellipsis = "\xE2\x80\xA6"; // U+2026

// Files are read in blocks of this size, so a search's memory does not grow
// with the size of the files it reads (a 2 GB file costs what a small one does).
constexpr std::size_t read_block_size = 256 * 1024;
// A line longer than this is searched in overlapping windows of this size
// instead of being held whole.
constexpr std::size_t long_line_window = 1024 * 1024;
// Enough of a long line's start to cut its hit text from.
constexpr std::size_t line_head_size = hit_text_limit + 4;

// The lower-cased query, with a Horspool shift table for the ASCII case that
// matches either letter case of the text without copying it.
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
        while (position < size && !full()) {
            std::size_t non_ascii = position + ascii_run(m_text.substr(position));
            std::size_t run_end = non_ascii == size ? size : line_start(non_ascii, position);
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
        if (end < m_text.size() && end > start && m_text[end - 1] == '\r')
            return end - 1;
        return end;
    }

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
            position = end + 1;
        }
    }

    void search_line_with_icu(std::size_t start, std::size_t end)
    {
        std::size_t content = content_end(start, end);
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

bool window_matches(std::string_view window, const Query& query)
{
    if (is_ascii(window))
        return query.ascii() && query.find_ascii(window, 0, window.size()) != std::string_view::npos;
    return to_lower(window).find(query.lowered()) != std::string::npos;
}

// One file read block by block: whole lines go through FileScan; a line that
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
        FileScan(lines, m_line, m_query, m_entry.path, m_hits).run();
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

void search_file(const VaultEntry& entry, const Query& query, const std::atomic<bool>& stop, std::string& buffer,
    std::vector<SearchHit>& hits)
{
    FileStream(entry, query, stop, buffer, hits).run();
}

// Files are handed out in walk order; finished files are merged in that
// order, and once the merged prefix holds enough hits nobody starts another.
class ParallelSearch {
public:
    ParallelSearch(const std::vector<VaultEntry>& files, const Query& query)
        : m_files(files)
        , m_query(query)
        , m_slots(files.size())
        , m_done(files.size(), false)
    {
    }

    result<std::vector<SearchHit>> run(unsigned thread_count)
    {
        std::vector<std::jthread> helpers;
        for (unsigned index = 1; index < thread_count; ++index) {
            try {
                helpers.emplace_back([this] { guarded_work(); });
            } catch (...) {
                break; // Fewer threads only means a slower search.
            }
        }
        guarded_work();
        helpers.clear();
        if (m_failed)
            return failure(std::string(background_task_failed_text));

        std::vector<SearchHit> hits;
        for (std::size_t index = 0; index < m_merged && hits.size() < search_hit_limit; ++index) {
            for (auto& hit : m_slots[index]) {
                if (hits.size() == search_hit_limit)
                    break;
                hits.push_back(std::move(hit));
            }
        }
        return hits;
    }

private:
    // An exception must not end a thread (that ends the process): the search
    // stops and fails instead.
    void guarded_work() noexcept
    {
        try {
            work();
        } catch (...) {
            m_failed.store(true);
            m_stop.store(true);
        }
    }

    void work()
    {
        std::string buffer;
        while (!m_stop.load(std::memory_order_relaxed)) {
            std::size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
            if (index >= m_files.size())
                return;
            std::vector<SearchHit> hits;
            search_file(m_files[index], m_query, m_stop, buffer, hits);

            std::lock_guard guard(m_mutex);
            m_slots[index] = std::move(hits);
            m_done[index] = true;
            while (m_merged < m_files.size() && m_done[m_merged]) {
                m_merged_hits += m_slots[m_merged].size();
                ++m_merged;
                if (m_merged_hits >= search_hit_limit) {
                    m_stop.store(true, std::memory_order_relaxed);
                    break;
                }
            }
        }
    }

    const std::vector<VaultEntry>& m_files;
    const Query& m_query;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    // Guards m_slots, m_done, m_merged and m_merged_hits while workers run.
    std::mutex m_mutex;
    std::vector<std::vector<SearchHit>> m_slots;
    std::vector<bool> m_done;
    std::size_t m_merged = 0;
    std::size_t m_merged_hits = 0;
};

} // namespace detail

result<std::vector<SearchHit>> search_vault(const std::string& root, const std::string& query)
{
    std::string lowered = to_lower(query);
    if (lowered.size() < 2)
        return std::vector<SearchHit>{};
    // Files past the limit are never read, so neither are their folders.
    std::vector<VaultEntry> files = VELLORAN_TRY(walk_vault(root, search_file_limit));

    detail::Query prepared(std::move(lowered));
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, detail::max_search_threads);
    threads = static_cast<unsigned>(
        std::min<std::size_t>(threads, std::max<std::size_t>(1, files.size() / detail::files_per_thread_floor)));
    return detail::ParallelSearch(files, prepared).run(threads);
}

} // namespace velloran::commands
