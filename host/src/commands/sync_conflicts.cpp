/*
 * Decides which files may be trashed as conflict copies. The final name must match one of three
 * fixed patterns, and then lstat must show that the path itself is a regular file.
 */
#include "commands/sync_conflicts.hpp"

#include <regex>
#include <string>

#include <sys/stat.h>

namespace velloran::commands {

// The table is compiled once, on the first call; regex_match needs the whole name to match, so a
// pattern that appears inside a longer name does not count.
bool is_conflict_copy_name(std::string_view file_name)
{
    // ECMAScript patterns, the same the page marks the vault's copies with.
    static const std::regex patterns[] = {
        std::regex(R"(^(.+?)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{4,}((?:\.[^.]*)?)$)"),
        std::regex(R"(^(.+?) \((?:[^()]*'s )?conflicted copy \d{4}-\d{2}-\d{2}(?: \d{6})?(?: \(\d+\))?\)((?:\.[^.]*)?)$)"),
        std::regex(R"(^(.+?) \(conflict \d{4}-\d{2}-\d{2} \d{6}(?: \d+)?\)((?:\.[^.]*)?)$)"),
    };
    // A slash means a path rather than a bare name, so it is refused before any matching.
    if (file_name.find('/') != std::string_view::npos)
        return false;
    const std::string name(file_name);
    for (const auto& pattern : patterns) {
        if (std::regex_match(name, pattern))
            return true;
    }
    return false;
}

result<> check_trashable_conflict_copy(std::string_view path)
{
    auto slash = path.rfind('/');
    // The path must be absolute, and its segment after the last slash must be a conflict-copy
    // name; a path ending in '/' gives an empty segment, which no pattern matches.
    if (path.empty() || path.front() != '/' || slash == std::string_view::npos ||
        !is_conflict_copy_name(path.substr(slash + 1)))
        return failure("Only a conflict copy can be moved to the trash here");
    struct stat info {};
    // lstat judges a symbolic link as itself, so it is refused here and never followed.
    if (::lstat(std::string(path).c_str(), &info) != 0)
        return failure("Not found: " + std::string(path));
    if (!S_ISREG(info.st_mode))
        return failure("Only a conflict copy can be moved to the trash here");
    return {};
}

} // namespace velloran::commands
