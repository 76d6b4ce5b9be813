/*
 * Records and compares versions of a file on disk. read_and_stamp feeds every byte through an XXH3
 * hasher and takes stat metadata before and after, so a writer in between forces a retry.
 * read_stamped and check_disk build on it, while stamp_after_write stamps bytes this program just
 * wrote without reading them back. check_disk trusts equal metadata only outside the racy window
 * and otherwise compares size and hash. stamp_to_json and stamp_from_json carry a stamp to the
 * page and back.
 */
#include "commands/disk_stamp.hpp"

#include "commands/file_io.hpp"
#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>

namespace velloran::commands {
namespace detail {

// A file that keeps changing while it is read is stamped after this many tries
// anyway: its next change brings another check.
constexpr int read_attempts = 3;
// Each read takes 64 KiB, and read_all holds the buffer on the stack.
constexpr std::size_t hash_block = 1 << 16;

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t wall_clock_ns()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

DiskStamp from_stat(const struct stat& info, std::uint64_t hash, std::int64_t taken_ns)
{
    return DiskStamp{static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
        static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev), hash, taken_ns};
}

bool same_metadata(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim)
        && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim) && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

bool same_metadata(const DiskStamp& a, const DiskStamp& b)
{
    return a.size == b.size && a.modified_ns == b.modified_ns && a.changed_ns == b.changed_ns && a.inode == b.inode
        && a.device == b.device;
}

bool path_is_file(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_racy(const DiskStamp& stamp)
{
    // A stamp taken at 10.0 s of a file modified at 9.0 s is racy, since 9.0 + 2.0 > 10.0. A later
    // write in the same tick could leave the times unchanged.
    return stamp.modified_ns + racy_window_ns > stamp.taken_ns || stamp.changed_ns + racy_window_ns > stamp.taken_ns;
}

// Feeds every byte of `fd` to `consume`, from the start.
template <typename Consume>
result<> read_all(int fd, Consume&& consume)
{
    // Rewinding makes every read start at byte 0, whatever offset the descriptor had.
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return failure(last_os_error_text());
    char block[hash_block];
    for (;;) {
        ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(last_os_error_text());
        }
        if (count == 0)
            return {};
        consume(std::string_view(block, static_cast<std::size_t>(count)));
    }
}

// Reads the bytes (into `content` when given) and stamps them. The metadata
// is taken before and after: a writer in between means another try.
result<DiskStamp> read_and_stamp(const std::string& path, std::string* content)
{
    // The state is freed on every way out of the function, including the early returns through
    // VELLORAN_TRY.
    struct XxhState {
        XXH3_state_t* state = XXH3_createState();
        ~XxhState() { XXH3_freeState(state); }
    } hasher;
    if (hasher.state == nullptr)
        return failure("out of memory");

    for (int attempt = 1;; ++attempt) {
        // The clock is read before the file is opened, so any write the read could have missed
        // began after taken_ns.
        const std::int64_t taken = wall_clock_ns();
        auto file = VELLORAN_TRY(open_regular_file(path));
        const struct stat& before = file.info;
        XXH3_64bits_reset(hasher.state);
        if (content) {
            // Each attempt starts from an empty buffer, so a retry never keeps bytes of an earlier
            // read. The reserved size is only what stat said at open.
            content->clear();
            content->reserve(static_cast<std::size_t>(before.st_size));
        }
        VELLORAN_TRY(read_all(file.fd.get(), [&](std::string_view bytes) {
            XXH3_64bits_update(hasher.state, bytes.data(), bytes.size());
            if (content)
                content->append(bytes);
        }));
        auto after = VELLORAN_TRY(sys::fstat(file.fd.get()));
        // The stamp is built from `after`, so it describes the file as it was once reading ended,
        // even on the last attempt when the metadata moved.
        if (same_metadata(before, after) || attempt == read_attempts)
            return from_stat(after, XXH3_64bits_digest(hasher.state), taken);
    }
}

std::string decimal(std::uint64_t number) { return std::to_string(number); }
std::string decimal(std::int64_t number) { return std::to_string(number); }

template <typename Number>
bool parse_decimal(const nlohmann::ordered_json& value, Number& out)
{
    if (!value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // An empty string is refused. from_chars also refuses any sign on unsigned fields, a leading
    // '+', and trailing text such as "12x".
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace detail

bool same_content(const DiskStamp& a, const DiskStamp& b)
{
    // Metadata is ignored, so the same bytes under another inode or time count as the same
    // content.
    return a.size == b.size && a.hash == b.hash;
}

std::uint64_t content_hash(std::string_view bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

result<StampedText> read_stamped(const std::string& path)
{
    StampedText read;
    read.stamp = VELLORAN_TRY(detail::read_and_stamp(path, &read.content));
    if (!is_valid_utf8(read.content))
        return failure(std::string(not_utf8_text));
    return read;
}

result<DiskStamp> stamp_after_write(const std::string& path, std::string_view written)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure(last_os_error_text());
    // The hash is of `written` itself; the file is not read back.
    return detail::from_stat(info, content_hash(written), detail::wall_clock_ns());
}

result<DiskCheck> check_disk(const std::string& path, const std::optional<DiskStamp>& known)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOENT and ENOTDIR mean nothing is at the path. Any other error, such as EACCES, fails
        // the check.
        if (errno != ENOENT && errno != ENOTDIR)
            return failure(last_os_error_text());
        // With no known stamp, a missing file is still the same version, because it was already
        // known to be missing.
        return DiskCheck{known ? DiskState::missing : DiskState::same, std::nullopt};
    }
    if (!S_ISREG(info.st_mode))
        return DiskCheck{known ? DiskState::missing : DiskState::same, std::nullopt};
    // Hash and taken time are zero here because the DiskStamp overload of same_metadata compares
    // neither.
    if (known && detail::same_metadata(detail::from_stat(info, 0, 0), *known) && !detail::is_racy(*known))
        return DiskCheck{DiskState::same, known};

    auto now = detail::read_and_stamp(path, nullptr);
    if (!now) {
        // Gone between the two looks.
        if (!detail::path_is_file(path))
            return DiskCheck{known ? DiskState::missing : DiskState::same, std::nullopt};
        return failure(now.error());
    }
    // With no known stamp the file has appeared, so the answer is changed, carrying the fresh
    // stamp.
    bool same = known && same_content(*known, *now);
    return DiskCheck{same ? DiskState::same : DiskState::changed, *now};
}

nlohmann::ordered_json stamp_to_json(const DiskStamp& stamp)
{
    char hash[17];
    // Zero padding gives every hash exactly 16 digits, which stamp_from_json requires.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stamp.hash));
    return nlohmann::ordered_json{{"size", detail::decimal(stamp.size)}, {"modified", detail::decimal(stamp.modified_ns)},
        {"changed", detail::decimal(stamp.changed_ns)}, {"inode", detail::decimal(stamp.inode)},
        {"device", detail::decimal(stamp.device)}, {"hash", std::string(hash)},
        {"taken", detail::decimal(stamp.taken_ns)}};
}

std::optional<DiskStamp> stamp_from_json(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    DiskStamp stamp;
    auto field = [&](const char* key, auto& out) {
        auto found = value.find(key);
        return found != value.end() && detail::parse_decimal(*found, out);
    };
    if (!field("size", stamp.size) || !field("modified", stamp.modified_ns) || !field("changed", stamp.changed_ns)
        || !field("inode", stamp.inode) || !field("device", stamp.device) || !field("taken", stamp.taken_ns))
        return std::nullopt;
    auto hash = value.find("hash");
    // A fixed length of 16 digits keeps the value within 64 bits. from_chars with base 16 accepts
    // both upper and lower case digits.
    if (hash == value.end() || !hash->is_string() || hash->get_ref<const std::string&>().size() != 16)
        return std::nullopt;
    const auto& hex = hash->get_ref<const std::string&>();
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), stamp.hash, 16);
    if (error != std::errc() || end != hex.data() + hex.size())
        return std::nullopt;
    return stamp;
}

} // namespace velloran::commands
