#include "commands/stamped_documents.hpp"

#include "commands/atomic_file.hpp"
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
    std::string_view content, const std::optional<DiskStamp>& expected)
{
    if (expected) {
        // A path that cannot be examined is left to the write, which says why.
        auto disk = check_disk(path, expected);
        if (disk && disk->state == DiskState::changed)
            return SavedDocument{true, std::nullopt, std::nullopt};
    }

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
    add_to_recent(env, path);
    return SavedDocument{false, known, std::move(written->conflict_copy)};
}

} // namespace velloran::commands
