#include "commands/environment.hpp"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace velloran::commands {
namespace detail {

std::optional<std::string> home_from_password_database()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (found->pw_dir == nullptr || found->pw_dir[0] == '\0')
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::string> process_getenv(std::string_view name)
{
    std::string key(name);
    if (const char* value = std::getenv(key.c_str()); value != nullptr)
        return std::string(value);
    if (key == "HOME")
        return home_from_password_database();
    return std::nullopt;
}

void spawn_detached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return;
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const auto& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return; // Nothing to report: the caller answers success either way.

    // The child must be reaped or it lingers as a zombie until we exit; a
    // thread of its own keeps the caller from waiting.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the zombie is reaped when the process ends.
    }
}

} // namespace detail

Environment Environment::from_process()
{
    return Environment{
        .getenv = detail::process_getenv,
        .launch = detail::spawn_detached,
    };
}

} // namespace velloran::commands
