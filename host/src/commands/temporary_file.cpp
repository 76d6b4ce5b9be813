#include "commands/temporary_file.hpp"

#include "commands/file_io.hpp"
#include "commands/system.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <mutex>
#include <random>
#include <unordered_map>

namespace velloran::commands {
namespace detail {

constexpr std::string_view temporary_marker = ".tmp-";
// Forgetting when folders were swept only costs an early sweep.
constexpr std::size_t remembered_folders_limit = 1024;

bool all_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Guards last_sweeps.
std::mutex sweeps_mutex;
std::unordered_map<std::string, std::chrono::steady_clock::time_point> last_sweeps;

bool due_for_sweep(const std::string& folder)
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(sweeps_mutex);
    auto found = last_sweeps.find(folder);
    if (found != last_sweeps.end() && now - found->second < temporary_sweep_interval)
        return false;
    if (last_sweeps.size() >= remembered_folders_limit)
        last_sweeps.clear();
    last_sweeps[folder] = now;
    return true;
}

void remove_if_stale(int folder_fd, const char* name, std::time_t now)
{
    // Never follow a link out of the folder, nor wait on a pipe.
    OwnedFd fd(::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return;
    struct stat info {};
    bool stale = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)
        && now - info.st_mtime > static_cast<std::time_t>(stale_temporary_age.count());
    // A writer holds its temporary file locked while it writes, however long
    // that takes; a free lock means its process is gone.
    if (stale && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        struct stat again {};
        // Still the same file under that name.
        if (::fstatat(folder_fd, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == info.st_dev
            && again.st_ino == info.st_ino)
            ::unlinkat(folder_fd, name, 0);
    }
}

void sweep_stale_temporaries_now(const std::string& folder)
{
    auto dir = sys::open_directory(folder);
    if (!dir)
        return;
    std::time_t now = std::time(nullptr);
    while (struct dirent* entry = dir->next()) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (is_temporary_name(entry->d_name))
            remove_if_stale(dir->fd(), entry->d_name, now);
    }
}

} // namespace detail

std::size_t name_limit(std::string_view folder)
{
    long limit = ::pathconf(std::string(folder).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string temporary_path_for(std::string_view target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::minstd_rand random(std::random_device{}());
    auto slash = target.rfind('/');
    std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    std::string_view folder = parent_of(target);

    std::string suffix = std::string(detail::temporary_marker) + std::to_string(::getpid()) + "-"
        + std::to_string(counter++) + "-" + std::to_string(random() & 0xFFFFFF);
    // "." + name + suffix must fit; a long name gives up its end (on a
    // character boundary when it is UTF-8), never the suffix the sweep reads.
    std::size_t limit = name_limit(folder);
    std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    if (name.size() > room)
        name = is_valid_utf8(name) ? prefix_on_boundary(name, room) : name.substr(0, room);

    std::string path = slash == std::string_view::npos ? std::string() : std::string(target.substr(0, slash + 1));
    path += ".";
    path += name;
    path += suffix;
    return path;
}

bool is_temporary_name(std::string_view name)
{
    if (!name.starts_with('.'))
        return false;
    auto marker = name.rfind(detail::temporary_marker);
    if (marker == std::string_view::npos || marker == 0)
        return false;
    // PID-N-R: three runs of digits.
    std::string_view numbers = name.substr(marker + detail::temporary_marker.size());
    auto first = numbers.find('-');
    auto second = first == std::string_view::npos ? first : numbers.find('-', first + 1);
    if (second == std::string_view::npos)
        return false;
    return detail::all_digits(numbers.substr(0, first)) && detail::all_digits(numbers.substr(first + 1, second - first - 1))
        && detail::all_digits(numbers.substr(second + 1));
}

void sweep_stale_temporaries(const std::string& folder)
{
    try {
        if (detail::due_for_sweep(folder))
            detail::sweep_stale_temporaries_now(folder);
    } catch (...) {
        // Tidying up is a courtesy: it never fails a save.
    }
}

} // namespace velloran::commands
