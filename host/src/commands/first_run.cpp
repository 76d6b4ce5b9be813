/*
 * Reports first run as pending while no marker file exists in the resolved data directory, and
 * ends it by writing the marker atomically; resolver failures carry first_run_dir_prefix.
 */
#include "commands/first_run.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"

#include <string>

namespace velloran::commands {

result<bool> first_run_check(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return failure(std::string(first_run_dir_prefix) + dir.error());
    return !path_exists(join_path(*dir, first_run_marker_name));
}

result<> first_run_complete(const Environment& env)
{
    // Resolving first only gives a resolver failure the prefix; ensure_data_dir's own errors pass
    // through bare.
    if (auto dir = resolve_data_dir(env); !dir)
        return failure(std::string(first_run_dir_prefix) + dir.error());
    // Resolved once already, so a failure here is the OS refusing the folder.
    std::string dir = VELLORAN_TRY(ensure_data_dir(env));
    return write_file_atomically(join_path(dir, first_run_marker_name), "1");
}

} // namespace velloran::commands
