#pragma once

#include "commands/result.hpp"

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

    DataFileLock(DataFileLock&& other) noexcept;
    DataFileLock& operator=(DataFileLock&&) = delete;
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;
    ~DataFileLock();

private:
    DataFileLock(std::unique_lock<std::mutex> guard, int fd);

    std::unique_lock<std::mutex> m_guard;
    int m_fd = -1;
};

inline constexpr const char* lock_file_name = ".lock";

} // namespace velloran::commands
