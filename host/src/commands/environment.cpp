/*
 * Builds the Environment of the real process. Variables come from getenv with a password-database
 * fallback for HOME, programs run through run_process, and the executable's path comes from the
 * /proc/self/exe link.
 */
#include "commands/environment.hpp"

#include "commands/os_error.hpp"
#include "commands/process.hpp"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace velloran::commands {
namespace detail {

std::optional<std::string> home_from_password_database()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A fixed 16384-byte buffer holds the strings getpwuid_r fills in. An entry needing more makes
    // the call fail, and the lookup then answers nullopt.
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
    // Only HOME gets a fallback, and only when the variable is unset. A HOME that is set is
    // returned as it is.
    if (key == "HOME")
        return home_from_password_database();
    return std::nullopt;
}

result<std::string> running_program_path()
{
    std::string path(PATH_MAX, '\0');
    // readlink writes no terminating NUL and returns the byte count, which is why the buffer is
    // trimmed to `length` below.
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
        return failure(last_os_error_text());
    path.resize(static_cast<std::size_t>(length));
    return path;
}

} // namespace detail

Environment Environment::from_process()
{
    return Environment{
        .getenv = detail::process_getenv,
        .run = [](const std::vector<std::string>& argv) { return run_process(argv); },
        .program_path = detail::running_program_path,
    };
}

} // namespace velloran::commands
