#include "commands/file_io.hpp"
#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <algorithm>
#include <array>
#include <atomic>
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
    FileScan(std::string_view text, const Query& query, const std::string& path, std::vector<SearchHit>& hits)
        : m_text(text)
        , m_query(query)
        , m_path(path)
        , m_hits(hits)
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
    std::uint64_t m_line = 1;
    std::size_t m_counted_to = 0;
};

void search_file(const VaultEntry& entry, const Query& query, std::string& buffer, std::vector<SearchHit>& hits)
{
    if (!read_whole_file(entry.path, buffer))
        return;
    if (!is_valid_utf8(buffer))
        return;
    FileScan(buffer, query, entry.path, hits).run();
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

    std::vector<SearchHit> run(unsigned thread_count)
    {
        std::vector<std::jthread> helpers;
        for (unsigned index = 1; index < thread_count; ++index) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (...) {
                break; // Fewer threads only means a slower search.
            }
        }
        work();
        helpers.clear();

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
    void work()
    {
        std::string buffer;
        while (!m_stop.load(std::memory_order_relaxed)) {
            std::size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
            if (index >= m_files.size())
                return;
            std::vector<SearchHit> hits;
            search_file(m_files[index], m_query, buffer, hits);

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
