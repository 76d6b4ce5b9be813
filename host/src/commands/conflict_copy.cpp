/*
 * Builds a conflict copy's name by splitting the file name at its last dot and putting a dated
 * suffix between stem and extension. Only the stem is shortened to fit the byte limit.
 */
#include "commands/conflict_copy.hpp"

#include "commands/unicode.hpp"

#include <cstdio>

namespace velloran::commands {

std::string conflict_copy_name(std::string_view file_name, const std::tm& when, int attempt, std::size_t limit)
{
    // A leading dot marks a hidden file, not an extension.
    auto dot = file_name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos)
        dot = file_name.size();
    std::string_view stem = file_name.substr(0, dot);
    std::string_view extension = file_name.substr(dot);

    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H%M%S", &when);
    std::string suffix = std::string(" (conflict ") + date;
    if (attempt > 1)
        suffix += " " + std::to_string(attempt);
    suffix += ")";
    suffix += extension;

    // For "notes.md" the suffix " (conflict 2024-05-01 093005).md" is 32 bytes, so a limit of 255
    // leaves 223 for the stem. A suffix longer than the limit leaves room 0.
    std::size_t room = limit > suffix.size() ? limit - suffix.size() : 0;
    if (stem.size() > room)
        stem = is_valid_utf8(stem) ? prefix_on_boundary(stem, room) : stem.substr(0, room);
    return std::string(stem) + suffix;
}

} // namespace velloran::commands
