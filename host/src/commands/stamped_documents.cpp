#include "commands/stamped_documents.hpp"

#include "commands/atomic_file.hpp"
#include "commands/file_history.hpp"
#include "commands/recent_files.hpp"

namespace velloran::commands {

namespace {

// Without an expected version, the file is replaced whatever it holds.
result<GuardedWrite> write(const std::string& path, std::string_view content, const std::optional<DiskStamp>& expected)
{
    if (expected)
        return write_file_guarded(path, content, *expected);
    VELLORAN_TRY(write_file_atomically(path, content));
    return GuardedWrite{};
}

// The text a save is about to replace, when history is kept and the file
// holds a text at all (a new file, a folder or a binary keeps nothing).
std::optional<StampedText> replaced_version(const std::string& path, const HistoryLimits& limits)
{
    if (limits.days <= 0)
        return std::nullopt;
    auto old = read_stamped(path);
    return old ? std::optional(std::move(*old)) : std::nullopt;
}

// Best effort: the user's save has succeeded whatever happens to its history.
void keep_replaced(const Environment& env, const std::string& path, const std::optional<StampedText>& old,
    std::string_view written, const std::optional<DiskStamp>& stamp, const HistoryLimits& limits)
{
    if (!old || old->content == written)
        return;
    try {
        auto history = open_file_history(env);
        if (!history)
            return;
        // Found by the identity of the file replaced, kept under the new one's.
        const FileIdentity replaced{old->stamp.device, old->stamp.inode};
        std::optional<FileIdentity> written_as;
        if (stamp)
            written_as = FileIdentity{stamp->device, stamp->inode};
        (void)history->record(path, old->content, wall_clock_ms(), limits, replaced, written_as);
    } catch (...) {
        // Out of memory keeping the old text: the save itself stands.
    }
}

} // namespace

result<StampedText> read_document(const Environment& env, WatchedFiles& watched, const std::string& path,
    Remember remember)
{
    auto read = VELLORAN_TRY(read_stamped(path));
    watched.record_read(path, read.stamp);
    if (remember == Remember::yes)
        add_to_recent(env, path);
    return read;
}

result<SavedDocument> save_document(const Environment& env, WatchedFiles& watched, const std::string& path,
    std::string_view content, const std::optional<DiskStamp>& expected, const std::optional<std::string>& previous)
{
    if (expected) {
        // A path that cannot be examined is left to the write, which says why.
        auto disk = check_disk(path, expected);
        if (disk && disk->state == DiskState::changed)
            return SavedDocument{true, std::nullopt, std::nullopt};
    }

    const HistoryLimits limits = history_limits(env);
    auto old = replaced_version(path, limits);
    watched.begin_write(path);
    auto written = write(path, content, expected);
    if (!written || written->conflict) {
        watched.end_write(path, std::nullopt);
        if (!written)
            return failure(std::move(written).error());
        return SavedDocument{true, std::nullopt, std::nullopt};
    }
    auto stamp = stamp_after_write(path, content);
    std::optional<DiskStamp> known = stamp ? std::optional(*stamp) : std::nullopt;
    watched.end_write(path, known);
    if (previous && *previous != path) {
        try {
            if (auto history = open_file_history(env))
                (void)history->carry(*previous, path);
        } catch (...) {
            // As above: the save stands whatever happens to its history.
        }
    }
    keep_replaced(env, path, old, content, known, limits);
    add_to_recent(env, path);
    return SavedDocument{false, known, std::move(written->conflict_copy)};
}

} // namespace velloran::commands
