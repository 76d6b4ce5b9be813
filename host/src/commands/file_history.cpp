/*
 * Keeps earlier versions of files as blobs named by their content hash, plus a JSON index that
 * maps each path (and, when known, device and inode) to its versions. record takes the data
 * folder's lock and loads the index. It adds the version, prunes by age and size, writes the blob
 * before the index, then removes blobs no longer named and stale temporaries. list and read load
 * the index without the lock and find the entry by path, falling back to identity. carry merges
 * one path's versions into another's under the same lock.
 */
#include "commands/file_history.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/file_lock.hpp"
#include "commands/json_reader.hpp"
#include "commands/settings_store.hpp"
#include "commands/temporary_file.hpp"

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace velloran::commands {
namespace detail {

constexpr const char* blobs_folder_name = "versions";
// 24 × 60 × 60 × 1000 = 86,400,000 ms.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;
constexpr std::uint64_t megabyte = 1024 * 1024;
constexpr std::int64_t orphan_sweep_interval_ms = 60'000;

// Waiting for the disk twice more would make every save of a long document
// take about twice as long. What a power cut can cost here is the newest
// version, never the document (its own write is flushed) and never a wrong
// text: a blob cut short fails its hash when read and says it is damaged.
constexpr Durability history_durability = Durability::cached;

// `identity` is optional because an index entry may carry no device and inode.
struct FileEntry {
    std::string path;
    std::optional<FileIdentity> identity;
    /// Oldest first, as they were kept.
    std::vector<HistoryVersion> versions;
};

using Index = std::vector<FileEntry>;

// The 128-bit hash is printed as 32 lowercase hex digits, high half first. For example, high64 0x1
// and low64 0x2 give fifteen zeros, 1, fifteen zeros, 2.
std::string content_id(std::string_view bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
        static_cast<unsigned long long>(hash.low64));
    return text;
}

// Exactly 32 lowercase hex digits. The same check validates ids read from the index and picks
// which names in the blob folder may be swept, so other files there are never removed by the
// sweep.
bool is_content_id(std::string_view id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The identity is stored as decimal strings, like the page's stamps: the
// index is JSON and another tool reading it should not lose 64-bit values.
std::optional<std::uint64_t> decimal(const nlohmann::json& value)
{
    // At most 20 digits, since 2^64−1 has 20. A 20-digit value above it makes stoull throw
    // out_of_range, which is caught and answered as nullopt.
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<HistoryVersion> version_from_json(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto id = value.find("id");
    auto time = value.find("time");
    auto size = value.find("size");
    if (id == value.end() || !id->is_string() || !is_content_id(id->get_ref<const std::string&>()))
        return std::nullopt;
    // `time` must be an integer and may be negative; `size` must be unsigned.
    if (time == value.end() || !time->is_number_integer() || size == value.end() || !size->is_number_unsigned())
        return std::nullopt;
    return HistoryVersion{id->get<std::string>(), time->get<std::int64_t>(), size->get<std::uint64_t>()};
}

// Anything but the exact shape this code writes is damage: guessing at a
// half-understood index could drop versions on the next write.
result<Index> parse_index(std::string_view text)
{
    auto value = parse_json(text);
    if (!value || !value->is_object())
        return failure(std::string(history_damaged_text));
    auto format = value->find("format");
    if (format == value->end() || *format != 1)
        return failure(std::string(history_damaged_text));
    auto files = value->find("files");
    if (files == value->end() || !files->is_array())
        return failure(std::string(history_damaged_text));
    Index index;
    for (const auto& file : *files) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string() || !file.contains("versions")
            || !file["versions"].is_array())
            return failure(std::string(history_damaged_text));
        FileEntry entry{file["path"].get<std::string>(), std::nullopt, {}};
        // A file entry with only one of device and inode keeps no identity. When both are present,
        // both must parse, or the whole index is damaged.
        if (file.contains("device") && file.contains("inode")) {
            auto device = decimal(file["device"]);
            auto inode = decimal(file["inode"]);
            if (!device || !inode)
                return failure(std::string(history_damaged_text));
            entry.identity = FileIdentity{*device, *inode};
        }
        for (const auto& version : file["versions"]) {
            auto parsed = version_from_json(version);
            if (!parsed)
                return failure(std::string(history_damaged_text));
            entry.versions.push_back(std::move(*parsed));
        }
        index.push_back(std::move(entry));
    }
    return index;
}

// Indented by one space. Text that is not valid UTF-8 is replaced rather than making dump throw.
std::string index_layout(const Index& index)
{
    auto files = nlohmann::json::array();
    for (const auto& entry : index) {
        auto versions = nlohmann::json::array();
        for (const auto& version : entry.versions)
            versions.push_back({{"id", version.id}, {"time", version.time_ms}, {"size", version.size}});
        nlohmann::json file{{"path", entry.path}, {"versions", std::move(versions)}};
        if (entry.identity) {
            file["device"] = std::to_string(entry.identity->device);
            file["inode"] = std::to_string(entry.identity->inode);
        }
        files.push_back(std::move(file));
    }
    // Paths that are not UTF-8 are kept as the page would show them; the
    // index then finds them under that spelling.
    return nlohmann::json{{"format", 1}, {"files", std::move(files)}}.dump(1, ' ', false,
        nlohmann::json::error_handler_t::replace);
}

// A missing index is an empty store: nothing was ever kept.
result<Index> load_index(const std::string& folder)
{
    const std::string file = join_path(folder, history_index_name);
    // Any failure to read an existing index is reported as damage, like a failed parse.
    if (!path_exists(file))
        return Index{};
    auto text = read_text_file(file);
    if (!text)
        return failure(std::string(history_damaged_text));
    return parse_index(*text);
}

// The entry a path's history lives in: its own, else (when the caller knows
// the file's identity) the entry of the same file under a name that is gone.
FileEntry* find_entry(Index& index, const std::string& path, const std::optional<FileIdentity>& identity)
{
    // A path's own entry always wins. The identity fallback takes an entry only when that entry's
    // path no longer exists, so two files that both still exist never share history.
    auto own = std::find_if(index.begin(), index.end(), [&](const FileEntry& entry) { return entry.path == path; });
    if (own != index.end())
        return &*own;
    if (!identity)
        return nullptr;
    auto moved = std::find_if(index.begin(), index.end(), [&](const FileEntry& entry) {
        return entry.identity == identity && !path_exists(entry.path);
    });
    return moved == index.end() ? nullptr : &*moved;
}

// Drops versions past the limits, oldest first; answers the blobs no longer
// named by any version.
std::set<std::string> prune(Index& index, const HistoryLimits& limits, std::int64_t now_ms)
{
    // Uses are counted over all entries, because one blob can be named by versions of several
    // files. A blob becomes unused only when its last use is dropped.
    std::map<std::string, std::uint64_t> sizes;
    std::map<std::string, int> uses;
    for (const auto& entry : index)
        for (const auto& version : entry.versions) {
            sizes[version.id] = version.size;
            ++uses[version.id];
        }
    std::set<std::string> unused;
    auto drop = [&](const HistoryVersion& version) {
        if (--uses[version.id] == 0)
            unused.insert(version.id);
    };

    // With days 14, the cutoff is now − 1,209,600,000 ms; versions kept before it are dropped.
    const std::int64_t oldest_kept = now_ms - static_cast<std::int64_t>(limits.days) * day_ms;
    for (auto& entry : index) {
        std::erase_if(entry.versions, [&](const HistoryVersion& version) {
            if (version.time_ms >= oldest_kept)
                return false;
            drop(version);
            return true;
        });
    }

    // Each distinct blob that is still used counts once toward the total, however many versions
    // name it.
    std::uint64_t total = 0;
    for (const auto& [id, size] : sizes)
        if (!unused.contains(id))
            total += size;
    // With the default 200, the budget is 209,715,200 bytes.
    const std::uint64_t budget = limits.megabytes * megabyte;
    // Drops the oldest version of all, one at a time. The total falls only when a blob's last use
    // goes, so a blob shared by two files keeps counting until both versions are dropped. The loop
    // ends when the rest fits or nothing is left.
    while (total > budget) {
        // Each entry's versions are oldest first, so the oldest of all is a front.
        FileEntry* oldest = nullptr;
        for (auto& entry : index)
            if (!entry.versions.empty()
                && (oldest == nullptr || entry.versions.front().time_ms < oldest->versions.front().time_ms))
                oldest = &entry;
        if (oldest == nullptr)
            break;
        const HistoryVersion version = oldest->versions.front();
        oldest->versions.erase(oldest->versions.begin());
        drop(version);
        if (unused.contains(version.id))
            total -= version.size;
    }
    // Entries left with no versions are removed, and their identity goes with them.
    std::erase_if(index, [](const FileEntry& entry) { return entry.versions.empty(); });
    return unused;
}

// Blobs that no version names: those just dropped, and any a crash left
// between writing a blob and the index that would have named it.
void sweep_blobs(const std::string& blobs, const Index& index, const std::set<std::string>& dropped)
{
    std::set<std::string> named;
    for (const auto& entry : index)
        for (const auto& version : entry.versions)
            named.insert(version.id);
    // Only ids that no remaining version names are unlinked; unlink errors are ignored.
    for (const auto& id : dropped)
        if (!named.contains(id))
            ::unlink(join_path(blobs, id).c_str());
    // Orphans come only from crashes, and listing hundreds of blobs on every
    // save would tax each save for them: once a minute is enough.
    static std::atomic<std::int64_t> last_listing_ms{0};
    const std::int64_t now = wall_clock_ms();
    std::int64_t last = last_listing_ms.load();
    // Skips the listing inside the interval. A clock that went backwards (now before last) allows
    // a listing at once.
    if (now - last < orphan_sweep_interval_ms && now >= last)
        return;
    // When threads race, only the one whose compare-exchange succeeds lists the folder; the others
    // return.
    if (!last_listing_ms.compare_exchange_strong(last, now))
        return;
    auto listing = sys::open_directory(blobs);
    if (!listing)
        return;
    while (dirent* item = listing->next()) {
        std::string_view name = item->d_name;
        if (is_content_id(name) && !named.contains(std::string(name)))
            ::unlinkat(listing->fd(), item->d_name, 0);
    }
}

result<> store_blob(const std::string& blobs, const std::string& id, std::string_view content)
{
    VELLORAN_TRY(ensure_directory(blobs));
    // Same name, same bytes: a blob already there is this content.
    struct stat info {};
    const std::string file = join_path(blobs, id);
    // The name is the content's hash, so a regular file of the same size is taken to hold this
    // content already. lstat does not follow links, so a symlink under that name is replaced
    // instead.
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == content.size())
        return {};
    auto folder = VELLORAN_TRY(sys::open(blobs, O_RDONLY | O_DIRECTORY));
    return replace_file_at(folder.get(), id, content, 0600, history_durability);
}

result<> store_index(const std::string& folder, const Index& index)
{
    auto handle = VELLORAN_TRY(sys::open(folder, O_RDONLY | O_DIRECTORY));
    return replace_file_at(handle.get(), history_index_name, index_layout(index), 0600, history_durability);
}

std::vector<HistoryVersion> newest_first(const FileEntry* entry)
{
    if (entry == nullptr)
        return {};
    return {entry->versions.rbegin(), entry->versions.rend()};
}

// The value is read as int64 and range-checked before the cast. For example, historyDays 5000
// (above 3650) or 7.5 (not an integer) both fall back to the default.
template <typename T>
std::optional<T> setting(const nlohmann::json& settings, const char* key, T low, T high)
{
    auto found = settings.find(key);
    if (found == settings.end() || !found->is_number_integer())
        return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < static_cast<std::int64_t>(low) || value > static_cast<std::int64_t>(high))
        return std::nullopt;
    return static_cast<T>(value);
}

} // namespace detail

HistoryLimits history_limits(const Environment& env)
{
    HistoryLimits limits;
    auto settings = get_settings(env);
    // Settings that cannot be read, or that are not an object, give the defaults for both fields.
    if (!settings || !settings->is_object())
        return limits;
    limits.days = detail::setting<int>(*settings, "historyDays", 0, history_days_max).value_or(limits.days);
    limits.megabytes = detail::setting<std::uint64_t>(*settings, "historyMegabytes", history_megabytes_min,
        history_megabytes_max)
                           .value_or(limits.megabytes);
    return limits;
}

std::optional<FileIdentity> identity_of(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so the identity is that of the link's target.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::int64_t wall_clock_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

FileHistory::FileHistory(std::string data_dir)
    : m_data_dir(std::move(data_dir))
    , m_folder(join_path(m_data_dir, history_folder_name))
{
}

result<bool> FileHistory::record(const std::string& path, std::string_view content, std::int64_t now_ms,
    const HistoryLimits& limits, std::optional<FileIdentity> identity, std::optional<FileIdentity> renewed)
{
    // With history off, nothing is touched, not even the folder.
    if (limits.days <= 0)
        return false;
    VELLORAN_TRY(ensure_directory(m_folder));
    // The lock is held until return, across the load, the change and the store, so concurrent
    // records cannot lose each other's versions.
    auto lock = VELLORAN_TRY(DataFileLock::acquire(m_data_dir));
    auto index = VELLORAN_TRY(detail::load_index(m_folder));

    const std::string id = detail::content_id(content);
    // A new entry stores `identity` as given. An entry found under an old name by its identity is
    // renamed to `path` below.
    detail::FileEntry* entry = detail::find_entry(index, path, identity);
    if (entry == nullptr) {
        index.push_back({path, identity, {}});
        entry = &index.back();
    }
    entry->path = path;
    // `renewed` replaces the stored identity when given, otherwise `identity` does. With neither,
    // the entry keeps what it had.
    if (renewed || identity)
        entry->identity = renewed ? renewed : identity;
    if (!entry->versions.empty() && entry->versions.back().id == id)
        return false;
    // An older copy of the same content is removed so that it moves up to now_ms. For example,
    // versions A, B, C with A saved again become B, C, A.
    std::erase_if(entry->versions, [&](const HistoryVersion& version) { return version.id == id; });
    entry->versions.push_back({id, now_ms, content.size()});

    const std::string blobs = join_path(m_folder, detail::blobs_folder_name);
    // Pruning may drop the new version itself. With a 1 MB budget and a 2 MB content, every
    // version goes, the new one last.
    auto dropped = detail::prune(index, limits, now_ms);
    const bool kept = std::any_of(index.begin(), index.end(), [&](const detail::FileEntry& file) {
        return std::any_of(file.versions.begin(), file.versions.end(), [&](const HistoryVersion& v) { return v.id == id; });
    });
    // The blob is written before the index names it. A crash between the two leaves only an orphan
    // blob, which a later sweep removes.
    if (kept)
        VELLORAN_TRY(detail::store_blob(blobs, id, content));
    VELLORAN_TRY(detail::store_index(m_folder, index));
    // Blobs are swept only after the index without them is stored.
    detail::sweep_blobs(blobs, index, dropped);
    // What a write killed on the way left behind.
    sweep_stale_temporaries(m_folder);
    sweep_stale_temporaries(blobs);
    // False also when the new version was pruned away at once.
    return kept;
}

result<std::vector<HistoryVersion>> FileHistory::list(const std::string& path,
    std::optional<FileIdentity> identity) const
{
    // The index is replaced by rename, so reading it needs no lock.
    auto index = VELLORAN_TRY(detail::load_index(m_folder));
    return detail::newest_first(detail::find_entry(index, path, identity));
}

result<std::string> FileHistory::read(const std::string& path, std::string_view id,
    std::optional<FileIdentity> identity) const
{
    auto index = VELLORAN_TRY(detail::load_index(m_folder));
    const detail::FileEntry* entry = detail::find_entry(index, path, identity);
    // The id must be listed for this path's entry; a blob that exists only for another file is not
    // enough.
    const bool listed = entry != nullptr && std::any_of(entry->versions.begin(), entry->versions.end(),
        [&](const HistoryVersion& version) { return version.id == id; });
    if (!listed)
        return failure(std::string(history_version_missing_text));
    auto text = read_text_file(join_path(join_path(m_folder, detail::blobs_folder_name), id));
    if (!text)
        return failure(std::string(history_version_missing_text));
    // A blob cut short by a crash must not pass for the version it names.
    if (detail::content_id(*text) != id)
        return failure(std::string(history_version_damaged_text));
    return text;
}

result<> FileHistory::carry(const std::string& from, const std::string& to)
{
    // The same path, or a store that was never created, carries nothing.
    if (from == to || !path_exists(m_folder))
        return {};
    auto lock = VELLORAN_TRY(DataFileLock::acquire(m_data_dir));
    auto index = VELLORAN_TRY(detail::load_index(m_folder));
    auto source = std::find_if(index.begin(), index.end(), [&](const auto& entry) { return entry.path == from; });
    if (source == index.end())
        return {};
    // Starts from the source's versions and appends the target's versions whose ids the source
    // lacks. The stable sort by time then keeps the source's version first when times tie. For a
    // shared id, the source's time wins.
    std::vector<HistoryVersion> carried = source->versions;
    auto target = std::find_if(index.begin(), index.end(), [&](const auto& entry) { return entry.path == to; });
    if (target == index.end()) {
        index.push_back({to, identity_of(to), {}});
        target = index.end() - 1;
    }
    for (auto& version : target->versions)
        if (std::none_of(carried.begin(), carried.end(), [&](const auto& v) { return v.id == version.id; }))
            carried.push_back(version);
    std::stable_sort(carried.begin(), carried.end(), [](const auto& a, const auto& b) { return a.time_ms < b.time_ms; });
    target->versions = std::move(carried);
    // Refreshed from disk, and unset when `to` does not exist yet.
    target->identity = identity_of(to);
    // No blob is written or removed, because both entries name the same blobs. `from` is left as
    // it was.
    return detail::store_index(m_folder, index);
}

result<FileHistory> open_file_history(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    return FileHistory(*dir);
}

result<std::vector<HistoryVersion>> list_file_history(const Environment& env, const std::string& path)
{
    auto history = VELLORAN_TRY(open_file_history(env));
    return history.list(path, identity_of(path));
}

result<std::string> read_file_history(const Environment& env, const std::string& path, std::string_view id)
{
    auto history = VELLORAN_TRY(open_file_history(env));
    return history.read(path, id, identity_of(path));
}

result<bool> snapshot_file_history(const Environment& env, const std::string& path, std::string_view content)
{
    auto dir = ensure_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    FileHistory history(*dir);
    // Only `identity` is passed, with no `renewed`, so an entry found by identity keeps this
    // identity.
    return history.record(path, content, wall_clock_ms(), history_limits(env), identity_of(path));
}

} // namespace velloran::commands
