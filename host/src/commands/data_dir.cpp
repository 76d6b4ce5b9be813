/*
 * Finds the per-user data folder from the environment by the XDG base directory rules, and creates
 * it with any missing parents on demand. resolve_data_home picks the base and resolve_data_dir
 * appends application_id. ensure_data_dir then calls ensure_directory, which creates only when
 * stat finds nothing at the path.
 */
#include "commands/data_dir.hpp"

#include "commands/file_io.hpp"
#include "commands/os_error.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace velloran::commands {
namespace detail {

result<> create_directories(const std::string& path, mode_t mode)
{
    // Create each missing ancestor from the top down; an ancestor that is
    // already there is fine, whatever made it.
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return failure(last_os_error_text());
        if (slash == std::string::npos)
            break;
    }
    // EEXIST does not say the existing entry is a folder, so the final path is checked to be one.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure(last_os_error_text());
    if (!S_ISDIR(info.st_mode))
        return failure(os_error_text(ENOTDIR));
    return {};
}

} // namespace detail

result<std::string> resolve_data_home(const Environment& env)
{
    auto lookup = [&](std::string_view name) -> std::optional<std::string> {
        // Without a getenv hook every variable counts as unset, and resolution ends in
        // unknown_path_text.
        return env.getenv ? env.getenv(name) : std::nullopt;
    };
    // Relative values are invalid by the XDG base directory rules and ignored.
    if (auto data_home = lookup("XDG_DATA_HOME"); data_home && data_home->starts_with('/'))
        return *data_home;
    if (auto home = lookup("HOME"); home && !home->empty())
        return join_path(*home, ".local/share");
    return failure(std::string(unknown_path_text));
}

result<std::string> resolve_data_dir(const Environment& env)
{
    return join_path(VELLORAN_TRY(resolve_data_home(env)), application_id);
}

std::string user_data_dir_error(std::string error)
{
    // The text is compared by value, so an OS error text that differs from the resolver's own
    // stays unprefixed.
    return error == unknown_path_text ? std::string(user_data_dir_prefix) + error : error;
}

result<std::string> ensure_data_dir(const Environment& env)
{
    std::string path = VELLORAN_TRY(resolve_data_dir(env));
    VELLORAN_TRY(ensure_directory(path));
    return path;
}

result<> ensure_directory(const std::string& path, mode_t mode)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return {};
    return detail::create_directories(path, mode);
}

} // namespace velloran::commands
