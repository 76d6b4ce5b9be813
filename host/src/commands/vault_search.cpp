// The search's parallel walk: the files of the vault walk handed out to a few
// threads, their hits merged back in walk order. Matching is in
// vault_search_match.cpp, reading one file in vault_search_scan.cpp.

#include "commands/vault.hpp"
#include "commands/vault_search_match.hpp"
#include "commands/vault_search_scan.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace velloran::commands {
namespace detail {
namespace {

// Reading is mostly waiting on the page cache and lower-casing; a few threads
// are plenty, and more only fight over the cores.
constexpr unsigned max_search_threads = 4;
// Below this many files the threads cost more than they save.
constexpr std::size_t files_per_thread_floor = 16;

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

} // namespace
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
