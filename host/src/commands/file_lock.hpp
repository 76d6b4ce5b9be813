#pragma once

#include "commands/result.hpp"
#include "commands/system.hpp"

#include <mutex>
#include <string>

namespace velloran::commands {

/// Holds the data directory's update lock: an in-process mutex (threads) plus
/// flock(2) on the file ".lock" in the directory (other processes of the
/// program). Read-modify-write of recent-files.json and every write of
/// settings.json happen while one is held. Any thread; blocks until free.
class DataFileLock {
public:
    /// The directory must exist. The error is the OS error text.
    static result<DataFileLock> acquire(const std::string& data_dir);

    DataFileLock(DataFileLock&&) noexcept = default;
    DataFileLock& operator=(DataFileLock&&) = delete;

private:
    DataFileLock(std::unique_lock<std::mutex> guard, OwnedFd file);

    std::unique_lock<std::mutex> m_guard;
    // Closing the only descriptor of the open file releases the flock.
    OwnedFd m_file;
};

inline constexpr const char* lock_file_name = ".lock";

} // namespace velloran::commands
