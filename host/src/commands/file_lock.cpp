#include "commands/file_lock.hpp"

#include "commands/file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>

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
    auto file = VELLORAN_TRY(sys::open(join_path(data_dir, lock_file_name), O_RDWR | O_CREAT, 0666));
    VELLORAN_TRY(sys::flock(file.get(), LOCK_EX));
    return DataFileLock(std::move(guard), std::move(file));
}

DataFileLock::DataFileLock(std::unique_lock<std::mutex> guard, OwnedFd file)
    : m_guard(std::move(guard))
    , m_file(std::move(file))
{
}

} // namespace velloran::commands
