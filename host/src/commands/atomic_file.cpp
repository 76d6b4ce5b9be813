#include "commands/atomic_file.hpp"

#include "commands/os_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <random>

namespace velloran::commands {
namespace detail {

// Linux gives up on a chain of links after 40 as well (ELOOP).
constexpr int max_link_hops = 40;

std::string_view parent_of(std::string_view path)
{
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows `path` through symbolic links to the file that a write through it
// would touch. A dangling link resolves to the missing target, which the
// write then creates, as open(O_CREAT) would.
result<std::string> final_target(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return failure(last_os_error_text());
        target.resize(static_cast<std::size_t>(length));
        if (!target.empty() && target.front() != '/') {
            std::string_view folder = parent_of(current);
            target = (folder == "/" ? std::string("/") : std::string(folder) + "/") + target;
        }
        current = std::move(target);
    }
    return failure(os_error_text(ELOOP));
}

result<> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(last_os_error_text());
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

result<> write_in_place(const std::string& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(last_os_error_text());
    auto written = write_all(fd, bytes);
    if (written && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        written = failure(last_os_error_text());
    if (::close(fd) != 0 && written && errno != EINTR)
        written = failure(last_os_error_text());
    return written;
}

std::string temporary_name_for(std::string_view target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::minstd_rand random(std::random_device{}());
    std::string_view folder = parent_of(target);
    auto slash = target.rfind('/');
    std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    std::string temporary = folder == "." && slash == std::string_view::npos ? std::string()
                                                                              : std::string(folder);
    if (!temporary.empty() && temporary.back() != '/')
        temporary.push_back('/');
    temporary += ".";
    temporary += name;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
        + std::to_string(random() & 0xFFFFFF);
    return temporary;
}

enum class Outcome { written, use_in_place };

result<Outcome> write_through_rename(const std::string& target, std::string_view bytes,
    const std::optional<struct stat>& existing)
{
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporary_name_for(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // A folder that takes no new file may still hold a writable file.
        if (existing && (errno == EACCES || errno == EPERM))
            return Outcome::use_in_place;
        return failure(last_os_error_text());
    }

    auto give_up = [&](std::string text) -> result<Outcome> {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(std::move(text));
    };

    if (existing) {
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
                // Replacing the file would hand it to us; keep its owner.
                ::close(fd);
                ::unlink(temporary.c_str());
                return Outcome::use_in_place;
            }
        }
        if (::fchmod(fd, existing->st_mode & 07777) != 0)
            return give_up(last_os_error_text());
    }
    if (auto written = write_all(fd, bytes); !written)
        return give_up(written.error());
    if (::fsync(fd) != 0)
        return give_up(last_os_error_text());
    if (::close(fd) != 0) {
        std::string text = last_os_error_text();
        ::unlink(temporary.c_str());
        return failure(std::move(text));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        // The path is a mount point or otherwise pinned: only writing into
        // the file itself reaches it.
        if (existing && (code == EXDEV || code == EBUSY))
            return Outcome::use_in_place;
        return failure(os_error_text(code));
    }
    // Make the rename itself durable; a failure here loses nothing already
    // visible, so it is not reported.
    int folder = ::open(std::string(parent_of(target)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return Outcome::written;
}

} // namespace detail

result<> write_file_atomically(const std::string& path, std::string_view bytes)
{
    std::string target = VELLORAN_TRY(detail::final_target(path));

    std::optional<struct stat> existing;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        // Renaming over a folder, device or pipe is not what a save means, and
        // over a file with other hard links would split it from them.
        if (!S_ISREG(info.st_mode) || info.st_nlink > 1)
            return detail::write_in_place(target, bytes);
        // A rename would replace a file its owner made read-only; writing in
        // place fails the way any other program's save would.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return detail::write_in_place(target, bytes);
        existing = info;
    }

    auto outcome = VELLORAN_TRY(detail::write_through_rename(target, bytes, existing));
    if (outcome == detail::Outcome::use_in_place)
        return detail::write_in_place(target, bytes);
    return {};
}

} // namespace velloran::commands
