#include "commands/atomic_file.hpp"

#include "commands/file_io.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/temporary_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

namespace velloran::commands {
namespace detail {

// Linux gives up on a chain of links after 40 as well (ELOOP).
constexpr int max_link_hops = 40;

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
        if (!target.empty() && target.front() != '/')
            target = join_path(parent_of(current), target);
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

// Claims the disk space `size` bytes need in the file before any old byte is
// overwritten, so that a full disk fails the save while the old content is
// still whole. A file system that cannot reserve space is written as before.
result<> reserve_space(int fd, std::size_t size)
{
    if (size == 0)
        return {};
    while (::fallocate(fd, 0, 0, static_cast<off_t>(size)) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            return {};
        return failure(last_os_error_text());
    }
    return {};
}

// Writes into the file itself, keeping its identity (hard links, a device).
// The space is reserved first and the old content cut only after the new one
// is written, so a full disk leaves it untouched; but a crash or kill during
// the write itself can leave a mix of old and new bytes. Only a rename is
// free of that, and a rename would split the file from its other links.
result<> write_in_place(const std::string& path, std::string_view bytes)
{
    // O_NONBLOCK: a named pipe without a reader fails at once instead of
    // holding a worker thread for ever.
    auto file = VELLORAN_TRY(sys::open(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666));
    const int fd = file.get();
    auto info = VELLORAN_TRY(sys::fstat(fd));
    const bool regular = S_ISREG(info.st_mode);
    if (!regular && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return failure(last_os_error_text());
    if (regular)
        VELLORAN_TRY(reserve_space(fd, bytes.size()));
    VELLORAN_TRY(write_all(fd, bytes));
    if (regular && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return failure(last_os_error_text());
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return failure(last_os_error_text());
    return file.close();
}

enum class Outcome { written, use_in_place };

// Removes the temporary file when the save gives up on it.
struct TemporaryFile {
    std::string path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

result<Outcome> write_through_rename(const std::string& target, std::string_view bytes,
    const std::optional<struct stat>& existing)
{
    std::string temporary;
    OwnedFd file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_path_for(target);
        file = OwnedFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file) {
        // A folder that takes no new file may still hold a writable file.
        if (existing && (errno == EACCES || errno == EPERM))
            return Outcome::use_in_place;
        return failure(last_os_error_text());
    }
    // Declared after the descriptor, so it is removed before the descriptor
    // closes: no sweep in another process ever finds it unlocked.
    TemporaryFile made{temporary};
    const int fd = file.get();
    // Held until the file is closed: tells a sweep in another process that
    // this temporary file is in use, however long the write takes.
    ::flock(fd, LOCK_EX | LOCK_NB);

    if (existing) {
        // Replacing the file would hand it to us; keep its owner.
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            && ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            return Outcome::use_in_place;
        if (::fchmod(fd, existing->st_mode & 07777) != 0)
            return failure(last_os_error_text());
    }
    VELLORAN_TRY(write_all(fd, bytes));
    if (::fsync(fd) != 0)
        return failure(last_os_error_text());
    VELLORAN_TRY(file.close());
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        // The path is a mount point or otherwise pinned: only writing into
        // the file itself reaches it.
        if (existing && (code == EXDEV || code == EBUSY))
            return Outcome::use_in_place;
        return failure(os_error_text(code));
    }
    made.kept = true;
    // Make the rename itself durable; a failure here loses nothing already
    // visible, so it is not reported.
    if (auto folder = sys::open(std::string(parent_of(target)), O_RDONLY | O_DIRECTORY))
        ::fsync(folder->get());
    return Outcome::written;
}

} // namespace detail

result<> write_file_atomically(const std::string& path, std::string_view bytes)
{
    std::string target = VELLORAN_TRY(detail::final_target(path));
    // Before writing: what earlier saves killed on the way left here may be
    // the very space this one needs.
    sweep_stale_temporaries(std::string(parent_of(target)));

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
