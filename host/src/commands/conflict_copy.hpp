#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace velloran::commands {

/// The name of the copy that keeps another program's version of the file
/// `file_name` (a name, no folder), made at the local time `when`:
/// "notes (conflict 2024-05-01 093005).md". The extension stays last so the
/// copy opens as the document does; a name without one ("README", ".profile")
/// gets none. An `attempt` above 1 tells copies of the same second apart
/// ("notes (conflict 2024-05-01 093005 2).md"). Where the whole would pass
/// `limit` bytes the name gives up its end (on a character boundary), never
/// the date or the extension. Any thread.
std::string conflict_copy_name(std::string_view file_name, const std::tm& when, int attempt = 1,
    std::size_t limit = 255);

} // namespace velloran::commands
