#include "commands/recovery_journal.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/json_reader.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/temporary_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace velloran::commands {
namespace detail {

constexpr std::string_view lock_name = ".lock";
constexpr std::string_view entry_suffix = ".json";
constexpr std::string_view new_folder_prefix = ".new-";
constexpr std::size_t max_key_length = 128;

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    auto dir = sys::open_directory(folder);
    if (!dir)
        return names;
    while (dirent* item = dir->next()) {
        std::string_view name = item->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// Orders "tab-9" before "tab-10": runs of digits compare as numbers.
bool natural_less(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t a_end = i, b_end = j;
            while (a_end < a.size() && std::isdigit(static_cast<unsigned char>(a[a_end])))
                ++a_end;
            while (b_end < b.size() && std::isdigit(static_cast<unsigned char>(b[b_end])))
                ++b_end;
            std::string_view x = a.substr(i, a_end - i), y = b.substr(j, b_end - j);
            while (x.size() > 1 && x.front() == '0')
                x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0')
                y.remove_prefix(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = a_end;
            j = b_end;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool is_entry_file(std::string_view name)
{
    return name.size() > entry_suffix.size() && name.ends_with(entry_suffix) && !name.starts_with('.');
}

// Unique among the instances that start in the same millisecond as well.
std::string instance_name()
{
    static std::atomic<unsigned> counter{0};
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    char name[64];
    // Milliseconds first, padded: the folders sort in the order they started.
    std::snprintf(name, sizeof name, "%015lld-%d-%u", static_cast<long long>(now.count()), static_cast<int>(::getpid()),
        counter++);
    return name;
}

result<> make_folder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return failure(last_os_error_text());
    return {};
}

// Locks `folder`'s lock file without waiting; fails when it is held or absent.
result<OwnedFd> try_lock(const std::string& folder, bool create)
{
    auto fd = VELLORAN_TRY(sys::open(join_path(folder, lock_name), O_RDWR | (create ? O_CREAT : 0), 0600));
    VELLORAN_TRY(sys::flock(fd.get(), LOCK_EX | LOCK_NB));
    return fd;
}

void remove_folder(const std::string& folder)
{
    for (const auto& name : names_in(folder))
        if (name != lock_name)
            ::unlink(join_path(folder, name).c_str());
    // The lock file goes last: while it is there, nobody takes the folder for
    // one whose owner is gone.
    ::unlink(join_path(folder, lock_name).c_str());
    ::rmdir(folder.c_str());
}

} // namespace detail

bool is_journal_key(std::string_view key)
{
    if (key.empty() || key.size() > detail::max_key_length || key.front() == '.')
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

std::string journal_entry_text(const JournalEntry& entry)
{
    using json = nlohmann::ordered_json;
    json text{{"path", entry.path ? json(*entry.path) : json(nullptr)},
        {"stamp", entry.stamp ? stamp_to_json(*entry.stamp) : json(nullptr)}, {"content", entry.content}};
    return text.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<JournalEntry> parse_journal_entry(std::string_view text)
{
    auto parsed = parse_json<nlohmann::ordered_json>(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto& value = *parsed;
    auto content = value.find("content");
    if (content == value.end() || !content->is_string())
        return std::nullopt;
    JournalEntry entry;
    entry.content = content->get<std::string>();
    if (auto path = value.find("path"); path != value.end() && !path->is_null()) {
        if (!path->is_string())
            return std::nullopt;
        entry.path = path->get<std::string>();
    }
    if (auto stamp = value.find("stamp"); stamp != value.end() && !stamp->is_null()) {
        entry.stamp = stamp_from_json(*stamp);
        if (!entry.stamp)
            return std::nullopt;
    }
    return entry;
}

RecoveryJournal::RecoveryJournal(Environment env)
    : m_env(std::move(env))
{
}

RecoveryJournal::~RecoveryJournal()
{
    // The folder stays: it is what a later start recovers if this was no
    // orderly exit. Closing the descriptor (m_lock) frees the lock for that.
}

result<std::string> RecoveryJournal::root() const
{
    auto data_dir = resolve_data_dir(m_env);
    if (!data_dir)
        return failure(user_data_dir_error(data_dir.error()));
    return join_path(*data_dir, recovery_folder_name);
}

result<std::string> RecoveryJournal::own_folder()
{
    if (m_folder)
        return *m_folder;
    auto data_dir = ensure_data_dir(m_env);
    if (!data_dir)
        return failure(user_data_dir_error(data_dir.error()));
    const std::string recovery = join_path(*data_dir, recovery_folder_name);
    VELLORAN_TRY(detail::make_folder(recovery));

    // Made under a hidden name and renamed once locked, so no other instance
    // ever sees this folder without its lock held.
    const std::string name = detail::instance_name();
    const std::string staging = join_path(recovery, std::string(detail::new_folder_prefix) + name);
    const std::string folder = join_path(recovery, name);
    VELLORAN_TRY(detail::make_folder(staging));
    auto lock = detail::try_lock(staging, true);
    if (!lock) {
        ::rmdir(staging.c_str());
        return failure(std::move(lock).error());
    }
    if (::rename(staging.c_str(), folder.c_str()) != 0) {
        std::string text = last_os_error_text();
        detail::remove_folder(staging);
        return failure(std::move(text));
    }
    m_lock = std::move(*lock);
    m_folder = folder;
    m_folder_name = name;
    return folder;
}

bool RecoveryJournal::is_stale(std::string_view key, std::uint64_t seq)
{
    auto last = m_last_seq.find(key);
    return last != m_last_seq.end() && seq <= last->second;
}

result<> RecoveryJournal::write(std::string_view key, std::uint64_t seq, const JournalEntry& entry)
{
    if (!is_journal_key(key))
        return failure(std::string(invalid_journal_key_text));
    std::lock_guard guard(m_mutex);
    if (m_discarded || is_stale(key, seq))
        return {};
    auto folder = VELLORAN_TRY(own_folder());
    const std::string path = join_path(folder, std::string(key) + std::string(detail::entry_suffix));
    VELLORAN_TRY(write_file_atomically(path, journal_entry_text(entry)));
    m_last_seq.insert_or_assign(std::string(key), seq);
    return {};
}

result<> RecoveryJournal::remove(std::string_view key, std::uint64_t seq)
{
    if (!is_journal_key(key))
        return failure(std::string(invalid_journal_key_text));
    std::lock_guard guard(m_mutex);
    if (m_discarded || is_stale(key, seq))
        return {};
    if (m_folder) {
        const std::string path = join_path(*m_folder, std::string(key) + std::string(detail::entry_suffix));
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return failure(last_os_error_text());
    }
    m_last_seq.insert_or_assign(std::string(key), seq);
    return {};
}

std::string RecoveryJournal::unique_key(std::string_view wanted)
{
    std::string base = is_journal_key(wanted) ? std::string(wanted) : std::string("recovered");
    auto taken = [&](const std::string& key) {
        return m_last_seq.contains(key)
            || path_exists(join_path(*m_folder, key + std::string(detail::entry_suffix)));
    };
    std::string key = base;
    for (int n = 2; taken(key); ++n)
        key = base + "-" + std::to_string(n);
    return key;
}

result<Adoption> RecoveryJournal::adopt()
{
    std::lock_guard guard(m_mutex);
    Adoption adoption;
    if (m_discarded)
        return adoption;
    const std::string recovery = VELLORAN_TRY(root());

    auto folders = detail::names_in(recovery);
    std::sort(folders.begin(), folders.end(), detail::natural_less);
    for (const auto& name : folders) {
        if (name.starts_with('.') || name == m_folder_name)
            continue;
        const std::string folder = join_path(recovery, name);
        // Held: its instance is running. Absent: not an instance's folder.
        auto lock = detail::try_lock(folder, false);
        if (!lock)
            continue;

        auto files = detail::names_in(folder);
        std::sort(files.begin(), files.end(), detail::natural_less);
        bool left_behind = false;
        for (const auto& file : files) {
            const std::string path = join_path(folder, file);
            if (is_temporary_name(file)) {
                ::unlink(path.c_str()); // half of a write the crash interrupted
                continue;
            }
            if (file == detail::lock_name)
                continue;
            if (!detail::is_entry_file(file)) {
                left_behind = true;
                continue;
            }
            std::optional<JournalEntry> entry;
            if (auto text = read_text_file(path))
                entry = parse_journal_entry(*text);
            if (!entry) {
                adoption.unreadable.push_back(file);
                left_behind = true;
                continue;
            }
            std::string key(std::string_view(file).substr(0, file.size() - detail::entry_suffix.size()));
            // Moved, not copied: at every moment exactly one instance's folder
            // holds the entry, so a crash now neither loses nor doubles it.
            if (own_folder()) {
                key = unique_key(key);
                const std::string target = join_path(*m_folder, key + std::string(detail::entry_suffix));
                if (::rename(path.c_str(), target.c_str()) != 0)
                    left_behind = true;
                m_last_seq.try_emplace(key, 0);
            } else {
                left_behind = true;
            }
            adoption.entries.push_back({std::move(key), std::move(*entry)});
        }
        if (!left_behind)
            detail::remove_folder(folder);
    }
    return adoption;
}

void RecoveryJournal::discard()
{
    std::lock_guard guard(m_mutex);
    m_discarded = true;
    if (!m_folder)
        return;
    detail::remove_folder(*m_folder);
    m_lock.reset();
    m_folder.reset();
}

std::optional<std::string> RecoveryJournal::folder() const
{
    std::lock_guard guard(m_mutex);
    return m_folder;
}

} // namespace velloran::commands
