#pragma once

// The pictures a document shows from the user's disk. Documents are
// untrusted, so this is no general way to read files: only a regular file
// whose bytes are one of the picture formats below is ever handed out, and
// opening never blocks or follows anything but links to such a file.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::commands {

/// The largest picture handed out; a larger file is refused unread.
inline constexpr std::uint64_t local_image_max_bytes = 50ull * 1024 * 1024;

struct LocalImage {
    std::string bytes;
    /// Taken from the bytes, never from the name ("image/png").
    std::string_view mime_type;
};

enum class LocalImageRefusal {
    /// Nothing there: the page says "Not found: PATH".
    not_found,
    /// There, but not a regular file holding a picture, too large or
    /// unreadable; or no absolute path at all.
    refused,
};

struct LocalImageError {
    LocalImageRefusal kind;
    /// Why, for the response's body; not shown to the user.
    std::string text;
};

/// The media type of `head` (the start of a file, a few hundred bytes are
/// enough) when it is a PNG, JPEG, GIF, WebP, SVG, AVIF, BMP or ICO picture;
/// nullopt otherwise. Any thread.
std::optional<std::string_view> sniff_image_type(std::string_view head);

/// What is at a path a document links to, followed through links.
enum class LocalPathKind { missing, file, folder, other };

/// Any thread; touches the disk.
LocalPathKind local_path_kind(const std::string& path);

/// The user-facing text for a linked file that is not there.
std::string not_found_text(std::string_view path);

/// Reads the picture at absolute path `path`. Symbolic links are followed,
/// but the file finally opened must be a regular one: a FIFO, a device or a
/// folder is refused without blocking on it. Any thread; blocks on the disk,
/// so never on the UI thread.
std::expected<LocalImage, LocalImageError> read_local_image(const std::string& path);

} // namespace velloran::commands
