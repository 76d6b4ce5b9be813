#pragma once

// The copies sync tools (and this program's checked save) leave beside a file
// when two writers changed it at once. The page offers to move such a copy to
// the desktop's trash once the user has compared it; nothing else may be
// trashed through that request, so the rule is the host's, not the page's.

#include <string_view>

#include "commands/result.hpp"

namespace velloran::commands {

/// True when `file_name` (a name, no folder) is a conflict copy's: "note.sync-conflict-20261217-101500-ABCDEF.md",
/// "note (conflicted copy 2026-12-17).md", "note (Ann's conflicted copy 2026-12-17).md",
/// "note (conflict 2026-12-17 101500).md". Any thread.
bool is_conflict_copy_name(std::string_view file_name);

/// Whether `path` may go to the trash as a conflict copy: an absolute path
/// whose file is a conflict copy by name and a regular file itself (a link
/// or a folder is refused, never followed). The error is the text the page
/// shows. Any thread; reads the file's metadata only.
result<> check_trashable_conflict_copy(std::string_view path);

} // namespace velloran::commands
