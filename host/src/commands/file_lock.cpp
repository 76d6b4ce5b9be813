#include "commands/file_lock.hpp"

#include "commands/file_io.hpp"
#include "commands/os_error.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velloran::commands {
namespace detail {

// Guards the data files' read-modify-write sections within this process.
// flock alone would do between threads too (each acquire opens its own file
// description), but the mutex keeps threads from queueing in the kernel and
// makes the order among them plain.
std::mutex data_files_mutex;

} // namespace detail

result<DataFileLock> DataFileLock::acquire(const std::string& data_dir)
{
    std::unique_lock<std::mutex> guard(detail::data_files_mutex);
    std::string path = join_path(data_dir, lock_file_name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(last_os_error_text());
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        std::string text = last_os_error_text();
        ::close(fd);
        return failure(std::move(text));
    }
    return DataFileLock(std::move(guard), fd);
}

DataFileLock::DataFileLock(std::unique_lock<std::mutex> guard, int fd)
    : m_guard(std::move(guard))
    , m_fd(fd)
{
}

DataFileLock::DataFileLock(DataFileLock&& other) noexcept
    : m_guard(std::move(other.m_guard))
    , m_fd(other.m_fd)
{
    other.m_fd = -1;
}

DataFileLock::~DataFileLock()
{
    // Closing the only descriptor of the open file releases the flock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace velloran::commands
