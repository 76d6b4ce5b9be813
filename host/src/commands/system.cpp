/*
 * Implements the self-closing descriptor wrappers and the thin system-call helpers. Each helper
 * adds close-on-exec to the descriptor it opens, wraps it in OwnedFd or Directory, and reports
 * failure with last_os_error_text.
 */
#include "commands/system.hpp"

#include "commands/os_error.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velloran::commands {

void OwnedFd::reset() noexcept
{
    if (m_fd < 0)
        return;
    // close may change errno; restoring it keeps the error of the call the caller is about to
    // report.
    int saved = errno;
    ::close(std::exchange(m_fd, -1));
    errno = saved;
}

result<> OwnedFd::close()
{
    if (m_fd < 0)
        return {};
    // The field is cleared before close, so even a failed close leaves the object empty and never
    // closes twice.
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        return failure(last_os_error_text());
    return {};
}

void Directory::Closer::operator()(DIR* dir) const
{
    // Same as reset: closing never disturbs errno.
    int saved = errno;
    ::closedir(dir);
    errno = saved;
}

dirent* Directory::next()
{
    return ::readdir(m_dir.get());
}

int Directory::fd() const
{
    return ::dirfd(m_dir.get());
}

result<Directory> adopt_directory(OwnedFd folder)
{
    DIR* dir = ::fdopendir(folder.get());
    if (dir == nullptr)
        return failure(last_os_error_text());
    // fdopendir does not take the descriptor when it fails, so ownership moves only after success;
    // on failure folder's destructor closes it.
    folder.release(); // the DIR owns it now
    return Directory(dir);
}

namespace sys {

result<OwnedFd> open(const std::string& path, int flags, mode_t mode)
{
    // O_CLOEXEC is added to whatever flags the caller passes.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return failure(last_os_error_text());
    return OwnedFd(fd);
}

result<OwnedFd> open_at(int folder, const char* name, int flags, mode_t mode)
{
    int fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    if (fd < 0)
        return failure(last_os_error_text());
    return OwnedFd(fd);
}

result<struct stat> fstat(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failure(last_os_error_text());
    return info;
}

result<> flock(int fd, int operation)
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return failure(last_os_error_text());
    }
    return {};
}

result<Pipe> pipe()
{
    int fds[2];
    // pipe2 sets close-on-exec on both ends in the same call, leaving no moment when a fork could
    // inherit them.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failure(last_os_error_text());
    return Pipe{OwnedFd(fds[0]), OwnedFd(fds[1])};
}

result<Directory> open_directory(const std::string& path)
{
    auto folder = VELLORAN_TRY(open(path, O_RDONLY | O_DIRECTORY));
    return adopt_directory(std::move(folder));
}

} // namespace sys

} // namespace velloran::commands
