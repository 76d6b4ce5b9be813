#include "commands/local_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands/os_error.hpp"
#include "commands/system.hpp"

namespace velloran::commands {

namespace {

// An SVG's prologue (declaration, comments, doctype) is short; one that goes
// on longer than this is not taken for a picture.
constexpr std::size_t svg_prologue_limit = 4096;

bool starts_with_bytes(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.size() >= at + prefix.size() && text.substr(at, prefix.size()) == prefix;
}

std::uint32_t big_endian_32(std::string_view text, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(text[at + i]);
    return value;
}

std::uint32_t little_endian_32(std::string_view text, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(text[at + i]);
    return value;
}

bool is_avif(std::string_view head)
{
    // An ISO media file whose "ftyp" box names an AVIF brand, as the major
    // brand or as one of the compatible ones.
    if (head.size() < 16 || !starts_with_bytes(head, 4, "ftyp"))
        return false;
    const std::size_t box_end = std::min<std::size_t>(big_endian_32(head, 0), head.size());
    for (std::size_t at = 8; at + 4 <= box_end; at += 4) {
        if (at == 12)
            continue; // the minor version, not a brand
        const auto brand = head.substr(at, 4);
        if (brand == "avif" || brand == "avis")
            return true;
    }
    return false;
}

bool is_bmp(std::string_view head)
{
    // "BM" alone begins plenty of text files; the size of the header that
    // follows is one of the few the format has known.
    if (head.size() < 26 || !starts_with_bytes(head, 0, "BM"))
        return false;
    switch (little_endian_32(head, 14)) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

bool is_ico(std::string_view head)
{
    return head.size() >= 22 && starts_with_bytes(head, 0, std::string_view("\0\0\1\0", 4)) &&
           (head[4] != 0 || head[5] != 0);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_svg(std::string_view head)
{
    head = head.substr(0, svg_prologue_limit);
    std::size_t at = starts_with_bytes(head, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < head.size() && is_space(head[at]))
            ++at;
        std::string_view close;
        if (starts_with_bytes(head, at, "<?"))
            close = "?>";
        else if (starts_with_bytes(head, at, "<!--"))
            close = "-->";
        else if (starts_with_bytes(head, at, "<!DOCTYPE") || starts_with_bytes(head, at, "<!doctype"))
            close = ">";
        else
            break;
        const auto end = head.find(close, at + 2);
        if (end == std::string_view::npos)
            return false;
        at = end + close.size();
    }
    if (!starts_with_bytes(head, at, "<svg") || head.size() <= at + 4)
        return false;
    const char next = head[at + 4];
    return is_space(next) || next == '>' || next == '/';
}

std::unexpected<LocalImageError> refuse(LocalImageRefusal kind, std::string text)
{
    return std::unexpected(LocalImageError{kind, std::move(text)});
}

} // namespace

std::optional<std::string_view> sniff_image_type(std::string_view head)
{
    if (starts_with_bytes(head, 0, "\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts_with_bytes(head, 0, "\xFF\xD8\xFF"))
        return "image/jpeg";
    if (starts_with_bytes(head, 0, "GIF87a") || starts_with_bytes(head, 0, "GIF89a"))
        return "image/gif";
    if (starts_with_bytes(head, 0, "RIFF") && starts_with_bytes(head, 8, "WEBP"))
        return "image/webp";
    if (is_avif(head))
        return "image/avif";
    if (is_bmp(head))
        return "image/bmp";
    if (is_ico(head))
        return "image/x-icon";
    if (is_svg(head))
        return "image/svg+xml";
    return std::nullopt;
}

LocalPathKind local_path_kind(const std::string& path)
{
    struct stat status {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &status) != 0)
        return LocalPathKind::missing;
    if (S_ISREG(status.st_mode))
        return LocalPathKind::file;
    if (S_ISDIR(status.st_mode))
        return LocalPathKind::folder;
    return LocalPathKind::other;
}

std::string not_found_text(std::string_view path)
{
    return "Not found: " + std::string(path);
}

std::expected<LocalImage, LocalImageError> read_local_image(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return refuse(LocalImageRefusal::refused, "not an absolute path");

    // Looked at before it is opened: opening a device can do things by itself
    // (a tape rewinds, a modem line rings), and a FIFO would wait for a writer.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        const int code = errno;
        const auto kind = code == ENOENT || code == ENOTDIR ? LocalImageRefusal::not_found : LocalImageRefusal::refused;
        return refuse(kind, os_error_text(code));
    }
    if (!S_ISREG(before.st_mode))
        return refuse(LocalImageRefusal::refused, "not a regular file");
    if (static_cast<std::uint64_t>(before.st_size) > local_image_max_bytes)
        return refuse(LocalImageRefusal::refused, "too large");

    // Non-blocking all the same, and checked again once open: the name may
    // have been pointed elsewhere in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        const auto kind = code == ENOENT ? LocalImageRefusal::not_found : LocalImageRefusal::refused;
        return refuse(kind, os_error_text(code));
    }
    OwnedFd file(fd);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return refuse(LocalImageRefusal::refused, last_os_error_text());
    if (!S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino)
        return refuse(LocalImageRefusal::refused, "not a regular file");

    // Read to the end rather than to the size seen: a file still growing
    // past the limit is refused rather than cut.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(opened.st_size, local_image_max_bytes)) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > local_image_max_bytes)
                return refuse(LocalImageRefusal::refused, "too large");
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, local_image_max_bytes + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return refuse(LocalImageRefusal::refused, last_os_error_text());
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);

    const auto type = sniff_image_type(bytes);
    if (!type)
        return refuse(LocalImageRefusal::refused, "not a picture");
    return LocalImage{std::move(bytes), *type};
}

} // namespace velloran::commands
