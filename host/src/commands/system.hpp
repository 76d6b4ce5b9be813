#pragma once

// Descriptors that close themselves, and the system calls that hand them out
// with the OS error text as their failure, so that a walk through open, fstat
// and read stays flat and no early return can leak a descriptor.

#include "commands/result.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

namespace velloran::commands {

/// Owns one open file descriptor and closes it exactly once: when it goes out
/// of scope, is reset, is assigned another, or is closed. Move-only. Any
/// thread (one owner at a time).
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) noexcept : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    /// The descriptor, still owned here; -1 when there is none.
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    /// Gives the descriptor up without closing it.
    int release() { return std::exchange(m_fd, -1); }

    /// Closes it now, if there is one. errno is left as it was: the caller
    /// may be about to report the failure that made it give up.
    void reset() noexcept;

    /// Closes it now and reports what close(2) says, which for a file just
    /// written can be the first word of a failed write (NFS, quotas). The
    /// descriptor is gone either way; EINTR, after which Linux has closed it
    /// all the same, is no failure.
    result<> close();

private:
    int m_fd = -1;
};

/// An open folder whose entries are read one by one; closes its descriptor
/// with it. Move-only. Any thread (one owner at a time).
class Directory {
public:
    /// The next entry ("." and ".." included); nullptr at the end.
    dirent* next();
    /// The folder's descriptor for the *at calls; owned by this object.
    int fd() const;

private:
    struct Closer {
        void operator()(DIR* dir) const;
    };
    explicit Directory(DIR* dir) : m_dir(dir) {}
    friend result<Directory> adopt_directory(OwnedFd folder);

    std::unique_ptr<DIR, Closer> m_dir;
};

/// Lists the folder `folder` is open on, taking the descriptor over (it is
/// closed on failure too). Any thread.
result<Directory> adopt_directory(OwnedFd folder);

struct Pipe {
    OwnedFd read;
    OwnedFd write;
};

/// The system calls the commands make, each failing with the OS error text
/// ("No such file or directory (os error 2)"). Every descriptor they open is
/// close-on-exec, so none leaks into a helper program. Any thread.
namespace sys {

result<OwnedFd> open(const std::string& path, int flags, mode_t mode = 0);
result<OwnedFd> open_at(int folder, const char* name, int flags, mode_t mode = 0);
result<struct stat> fstat(int fd);
/// flock(2), asked again when a signal interrupts the wait.
result<> flock(int fd, int operation);
result<Pipe> pipe();
/// A folder opened for listing.
result<Directory> open_directory(const std::string& path);

} // namespace sys

} // namespace velloran::commands
