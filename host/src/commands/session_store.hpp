#pragma once

// The tabs of the window as it was last closed normally, so that the next
// plain start can open them again. Only titled documents are kept: unsaved
// text is the recovery journal's business.

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran::commands {

inline constexpr const char* session_name = "session.json";

/// Largest session.json read back. A record of a few hundred tabs is tens of
/// kilobytes; anything past this is not one the program wrote.
inline constexpr std::uint64_t session_size_limit = 1024 * 1024;

struct SessionTab {
    /// Absolute path of the document, valid UTF-8.
    std::string path;
    /// Where the cursor stood, in UTF-16 code units from the start (the page's unit).
    std::uint64_t cursor = 0;
    /// Offset of the first line shown at the top of the editor, same unit.
    std::uint64_t top = 0;

    bool operator==(const SessionTab&) const = default;
};

struct Session {
    std::vector<SessionTab> tabs;
    /// Index into tabs of the tab that was shown; 0 when tabs is empty.
    std::size_t active = 0;

    bool operator==(const Session&) const = default;
};

/// The session in `value` ({"tabs": [{"path", "cursor", "top"}], "active"}),
/// whether the page sent it or a file held it: entries without an absolute
/// UTF-8 path are dropped (the active index follows the tabs that stay, and
/// falls back to 0), a missing or malformed number is 0. Never fails: what
/// cannot be read is no session. Any thread.
Session session_from_json(const nlohmann::json& value);
Session session_from_json(const nlohmann::ordered_json& value);

/// `session` in the layout session_from_json reads. Any thread.
nlohmann::json session_to_json(const Session& session);

/// The session last stored in the data folder; empty when there is none or
/// it cannot be read. Creates nothing. Any thread (blocking).
Session read_session(const Environment& env);

/// Stores `session` in the data folder, creating the folder when needed,
/// through a temporary file and a rename under the data files' lock, so a
/// reader or a crash never sees half of it. The error is the OS error text.
/// Any thread (blocking).
result<> write_session(const Environment& env, const Session& session);

} // namespace velloran::commands
