#pragma once

#include "commands/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::commands {

/// One version of a file on disk: what stat(2) said about it, the hash of its
/// bytes and when both were taken. The page keeps it opaque and hands it back,
/// so that a later save or check can tell whether the file is still that version.
struct DiskStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    /// The status change time: unlike the modification time, no tool can set it back.
    std::int64_t changed_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    /// XXH3-64 of the bytes.
    std::uint64_t hash = 0;
    /// Wall clock just before the bytes were read or after they were written.
    std::int64_t taken_ns = 0;

    bool operator==(const DiskStamp&) const = default;
};

/// Timestamps this close to when a stamp was taken may hide a later write in
/// the same clock tick (2 s covers the coarsest file systems, FAT and SMB),
/// so equal metadata is not trusted there: the bytes are compared.
inline constexpr std::int64_t racy_window_ns = 2'000'000'000;

/// Whether two stamps describe the same bytes.
bool same_content(const DiskStamp& a, const DiskStamp& b);

std::uint64_t content_hash(std::string_view bytes);

/// A file's UTF-8 text and the stamp of exactly those bytes.
struct StampedText {
    std::string content;
    DiskStamp stamp;
};

/// Reads the whole file and stamps it; a read that races a writer is retried.
/// Fails with the OS error text, with not_utf8_text for bytes that are not
/// UTF-8, and refuses anything but a regular file (a FIFO would block the
/// reader forever). Any thread (blocking).
result<StampedText> read_stamped(const std::string& path);

/// The stamp of `path` right after this program wrote `written` there. Any
/// thread.
result<DiskStamp> stamp_after_write(const std::string& path, std::string_view written);

enum class DiskState { same, changed, missing };

struct DiskCheck {
    DiskState state = DiskState::same;
    /// The version on disk now: a fresh stamp when the bytes were read,
    /// `known` when the metadata alone settled it, none when missing.
    std::optional<DiskStamp> current;
};

/// Compares the file at `path` with `known` (none: known to be missing).
/// Equal metadata outside the racy window means the same version; otherwise
/// the bytes are hashed, so a file rewritten with the same text is the same.
/// Anything but a regular file counts as missing. Fails only when the path
/// cannot be examined at all (the OS error text). Any thread (blocking).
result<DiskCheck> check_disk(const std::string& path, const std::optional<DiskStamp>& known);

/// The stamp as the page carries it: 64-bit numbers as decimal strings (a
/// JavaScript number cannot hold them), the hash as 16 hex digits.
nlohmann::ordered_json stamp_to_json(const DiskStamp& stamp);

/// The reverse of stamp_to_json; nullopt for anything else.
std::optional<DiskStamp> stamp_from_json(const nlohmann::ordered_json& value);

} // namespace velloran::commands
