#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace velloran::commands {

inline constexpr const char* settings_name = "settings.json";

/// Orders overlapping `set_settings` calls: the stamp of the last record
/// written by this process. Guarded by DataFileLock; one per command table.
struct SettingsSequence {
    std::uint64_t last_written = 0;
};

/// `get_settings`: the stored value as it is (objects key-sorted), {} when
/// there is none; a file that is not one JSON value fails with
/// json_error_text. Creates nothing. Any thread (blocking).
result<nlohmann::json> get_settings(const Environment& env);

/// Largest settings.json the page is given before it starts. The page's own
/// records are well under a kilobyte; a file past this is not one of them,
/// and reading it would hold up the first paint.
inline constexpr std::uint64_t startup_settings_limit = 1024 * 1024;

/// The record the page starts with: what `get_settings` answers, or null
/// when that fails or the file is larger than startup_settings_limit (the
/// page then starts from its defaults, as it does when the command fails).
/// Creates nothing. Any thread (blocking).
nlohmann::json startup_settings(const Environment& env);

/// `set_settings`: stores `value` (two-space indentation, sorted keys, no
/// final line feed). A call stamped earlier than the record already written
/// is dropped and still succeeds, so the file ends with the page's last
/// record. Any thread (blocking).
result<> set_settings(const Environment& env, const nlohmann::json& value, std::uint64_t stamp,
    SettingsSequence& sequence);

/// The bytes of settings.json for `value`.
std::string settings_layout(const nlohmann::json& value);

} // namespace velloran::commands
