#include "commands/recovery_journal.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/json_reader.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/temporary_file.hpp"
#include "commands/unicode.hpp"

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

// Every name in the folder open as `folder`, but "." and "..".
std::vector<std::string> names_in(int folder)
{
    std::vector<std::string> names;
    auto listing = sys::open_at(folder, ".", O_RDONLY | O_DIRECTORY);
    if (!listing)
        return names;
    auto dir = adopt_directory(std::move(*listing));
    if (!dir)
        return names;
    while (dirent* item = dir->next()) {
        std::string_view name = item->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// Opens the folder `name` in `parent`; a link, even to a folder, is refused
// (ELOOP), so nothing is ever read or written outside the data directory.
result<OwnedFd> open_folder_at(int parent, const std::string& name)
{
    return sys::open_at(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
}

result<> make_folder_at(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return failure(last_os_error_text());
    return {};
}

// The recovery folder under the data directory, made when `create`.
result<OwnedFd> open_root(const std::string& data_dir, bool create)
{
    auto data = VELLORAN_TRY(sys::open(data_dir, O_RDONLY | O_DIRECTORY));
    const std::string name(recovery_folder_name);
    if (create)
        VELLORAN_TRY(make_folder_at(data.get(), name));
    return open_folder_at(data.get(), name);
}

// The text of the entry file `name`, which must be a regular file: a link is
// not followed, and a pipe or device is neither opened nor waited for.
result<std::string> read_entry(int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(last_os_error_text());
    if (!S_ISREG(info.st_mode))
        return failure(S_ISLNK(info.st_mode) ? os_error_text(ELOOP) : not_regular_file_text(info.st_mode));
    auto fd = VELLORAN_TRY(sys::open_at(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    auto opened = VELLORAN_TRY(sys::fstat(fd.get()));
    RegularFile file{std::move(fd), opened};
    // Swapped for something else since the look above.
    if (!S_ISREG(file.info.st_mode))
        return failure(not_regular_file_text(file.info.st_mode));
    std::string text;
    VELLORAN_TRY(read_open_file(file, text));
    if (!is_valid_utf8(text))
        return failure(std::string(not_utf8_text));
    return text;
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

// Locks the lock file of the folder open as `folder` without waiting; fails
// when it is held, absent, or anything but a regular file.
result<OwnedFd> try_lock(int folder, bool create)
{
    auto fd = VELLORAN_TRY(sys::open_at(folder, lock_name.data(),
        O_RDWR | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600));
    auto info = VELLORAN_TRY(sys::fstat(fd.get()));
    if (!S_ISREG(info.st_mode))
        return failure(not_regular_file_text(info.st_mode));
    VELLORAN_TRY(sys::flock(fd.get(), LOCK_EX | LOCK_NB));
    return fd;
}

// Removes the lock file and the folder `name` of `parent` when nothing else
// is left in it; the lock file goes last: while it is there, nobody takes
// the folder for one whose owner is gone.
void remove_if_empty(int parent, const std::string& name, int folder)
{
    auto left = names_in(folder);
    if (!left.empty() && left != std::vector<std::string>{std::string(lock_name)})
        return;
    ::unlinkat(folder, lock_name.data(), 0);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

void remove_folder(int parent, const std::string& name, int folder)
{
    for (const auto& file : names_in(folder))
        if (file != lock_name)
            ::unlinkat(folder, file.c_str(), 0);
    remove_if_empty(parent, name, folder);
}

// Moves `name` of `from` to `to_name` of `to`, never over anything there.
bool move_entry(int from, const std::string& name, int to, const std::string& to_name)
{
    if (::renameat2(from, name.c_str(), to, to_name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info {};
    if (::fstatat(to, to_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    return ::renameat(from, name.c_str(), to, to_name.c_str()) == 0;
}

std::string entry_name(std::string_view key)
{
    return std::string(key) + std::string(entry_suffix);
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
    // orderly exit. Closing the descriptors (m_lock, m_held) frees the locks
    // for that.
}

result<int> RecoveryJournal::root(bool create)
{
    if (m_root)
        return m_root.get();
    auto data_dir = create ? ensure_data_dir(m_env) : resolve_data_dir(m_env);
    if (!data_dir)
        return failure(user_data_dir_error(data_dir.error()));
    m_recovery_path = join_path(*data_dir, recovery_folder_name);
    m_root = VELLORAN_TRY(detail::open_root(*data_dir, create));
    return m_root.get();
}

result<int> RecoveryJournal::own_folder()
{
    if (m_folder)
        return m_folder.get();
    const int recovery = VELLORAN_TRY(root(true));

    // Made under a hidden name and renamed once locked, so no other instance
    // ever sees this folder without its lock held.
    const std::string name = detail::instance_name();
    const std::string staging = std::string(detail::new_folder_prefix) + name;
    VELLORAN_TRY(detail::make_folder_at(recovery, staging));
    auto folder = detail::open_folder_at(recovery, staging);
    if (!folder) {
        ::unlinkat(recovery, staging.c_str(), AT_REMOVEDIR);
        return failure(std::move(folder).error());
    }
    auto lock = detail::try_lock(folder->get(), true);
    if (!lock) {
        detail::remove_folder(recovery, staging, folder->get());
        return failure(std::move(lock).error());
    }
    if (::renameat(recovery, staging.c_str(), recovery, name.c_str()) != 0) {
        std::string text = last_os_error_text();
        detail::remove_folder(recovery, staging, folder->get());
        return failure(std::move(text));
    }
    m_lock = std::move(*lock);
    m_folder = std::move(*folder);
    m_folder_name = name;
    return m_folder.get();
}

bool RecoveryJournal::is_stale(std::string_view key, std::uint64_t seq)
{
    auto last = m_last_seq.find(key);
    return last != m_last_seq.end() && seq <= last->second;
}

void RecoveryJournal::drop_held(std::string_view key)
{
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        auto entry = held->entries.find(key);
        if (entry == held->entries.end())
            continue;
        ::unlinkat(held->folder.get(), entry->second.c_str(), 0);
        held->entries.erase(entry);
        if (held->entries.empty()) {
            detail::remove_if_empty(m_root.get(), held->name, held->folder.get());
            m_held.erase(held); // frees its lock
        }
        return;
    }
}

result<> RecoveryJournal::write(std::string_view key, std::uint64_t seq, const JournalEntry& entry)
{
    if (!is_journal_key(key))
        return failure(std::string(invalid_journal_key_text));
    std::lock_guard guard(m_mutex);
    if (m_discarded || is_stale(key, seq))
        return {};
    const int folder = VELLORAN_TRY(own_folder());
    VELLORAN_TRY(replace_file_at(folder, detail::entry_name(key), journal_entry_text(entry), 0600));
    m_last_seq.insert_or_assign(std::string(key), seq);
    // This instance's folder holds the newer text now.
    drop_held(key);
    return {};
}

result<> RecoveryJournal::remove(std::string_view key, std::uint64_t seq)
{
    if (!is_journal_key(key))
        return failure(std::string(invalid_journal_key_text));
    std::lock_guard guard(m_mutex);
    if (m_discarded || is_stale(key, seq))
        return {};
    if (m_folder && ::unlinkat(m_folder.get(), detail::entry_name(key).c_str(), 0) != 0 && errno != ENOENT)
        return failure(last_os_error_text());
    m_last_seq.insert_or_assign(std::string(key), seq);
    drop_held(key);
    return {};
}

std::string RecoveryJournal::unique_key(std::string_view wanted)
{
    std::string base = is_journal_key(wanted) ? std::string(wanted) : std::string("recovered");
    auto taken = [&](const std::string& key) {
        struct stat info {};
        return m_last_seq.contains(key)
            || (m_folder
                && ::fstatat(m_folder.get(), detail::entry_name(key).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0);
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
    auto opened = root(false);
    if (!opened) {
        // Nothing was ever journaled here, or the data directory is not there.
        if (!m_recovery_path.empty())
            return adoption;
        return failure(std::move(opened).error());
    }
    const int recovery = *opened;

    auto folders = detail::names_in(recovery);
    std::sort(folders.begin(), folders.end(), detail::natural_less);
    for (const auto& name : folders) {
        if (name.starts_with('.') || name == m_folder_name)
            continue;
        // A link or a file where a folder should be is no instance's folder.
        auto folder = detail::open_folder_at(recovery, name);
        if (!folder)
            continue;
        // Held: its instance is running (or this one holds it). Absent: not
        // an instance's folder.
        auto lock = detail::try_lock(folder->get(), false);
        if (!lock)
            continue;
        HeldFolder held{name, std::move(*folder), std::move(*lock), {}};
        const int from = held.folder.get();

        auto files = detail::names_in(from);
        std::sort(files.begin(), files.end(), detail::natural_less);
        bool left_behind = false;
        for (const auto& file : files) {
            if (is_temporary_name(file)) {
                ::unlinkat(from, file.c_str(), 0); // half of a write the crash interrupted
                continue;
            }
            if (file == detail::lock_name)
                continue;
            if (!detail::is_entry_file(file)) {
                left_behind = true;
                continue;
            }
            std::optional<JournalEntry> entry;
            if (auto text = detail::read_entry(from, file))
                entry = parse_journal_entry(*text);
            if (!entry) {
                adoption.unreadable.push_back(file);
                left_behind = true;
                continue;
            }
            std::string key = unique_key(std::string_view(file).substr(0, file.size() - detail::entry_suffix.size()));
            m_last_seq.try_emplace(key, 0);
            // Moved, not copied: at every moment exactly one instance's folder
            // holds the entry, so a crash now neither loses nor doubles it.
            auto to = own_folder();
            if (!to || !detail::move_entry(from, file, *to, detail::entry_name(key)))
                held.entries.emplace(key, file);
            adoption.entries.push_back({std::move(key), std::move(*entry)});
        }
        if (!held.entries.empty()) {
            // Handed to this instance but still in the ended one's folder (a
            // full disk): its lock stays held, or the next instance to start
            // would open the same document in a second window.
            m_held.push_back(std::move(held));
        } else if (!left_behind) {
            detail::remove_folder(recovery, name, from);
        }
    }
    return adoption;
}

void RecoveryJournal::discard()
{
    std::lock_guard guard(m_mutex);
    m_discarded = true;
    // What was adopted belongs to this instance now, wherever it still lies.
    for (auto& held : m_held) {
        for (const auto& [key, file] : held.entries)
            ::unlinkat(held.folder.get(), file.c_str(), 0);
        detail::remove_if_empty(m_root.get(), held.name, held.folder.get());
    }
    m_held.clear();
    if (!m_folder)
        return;
    detail::remove_folder(m_root.get(), m_folder_name, m_folder.get());
    m_lock.reset();
    m_folder.reset();
}

std::optional<std::string> RecoveryJournal::folder() const
{
    std::lock_guard guard(m_mutex);
    if (!m_folder)
        return std::nullopt;
    return join_path(m_recovery_path, m_folder_name);
}

} // namespace velloran::commands
