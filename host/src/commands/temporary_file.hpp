#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace velloran::commands {

// Saves write a temporary file beside their target and rename it over the
// target; a save killed on the way leaves the temporary file behind. Its name
// is ".NAME.tmp-PID-N-R" (the target's name, this process's id, a counter and
// a random number), cut where needed so that it fits the folder's name limit,
// and its writer holds an exclusive flock(2) on it while it is open.

/// A temporary file is taken for stale only when it is older than this.
inline constexpr std::chrono::seconds stale_temporary_age{60};
/// A folder is swept at most this often by one process.
inline constexpr std::chrono::seconds temporary_sweep_interval{60};

/// The longest file name `folder` takes (NAME_MAX when it does not say).
/// Any thread (blocking).
std::size_t name_limit(std::string_view folder);

/// A path for a new temporary file beside `target` (a path to a file) whose
/// name fits the folder's limit (255 bytes on most file systems), however
/// long the target's name. Any thread.
std::string temporary_path_for(std::string_view target);

/// True for a name this program gives its temporary files. Any thread.
bool is_temporary_name(std::string_view name);

/// Removes the temporary files of this program's naming in `folder` that are
/// older than stale_temporary_age and that no live writer holds (their flock
/// is free), at most once per temporary_sweep_interval per folder. Anything
/// else is left alone: other names, links, folders, files in use. Never
/// fails; never throws. Any thread (blocking).
void sweep_stale_temporaries(const std::string& folder);

namespace detail {
/// The sweep without the interval; for tests.
void sweep_stale_temporaries_now(const std::string& folder);
} // namespace detail

} // namespace velloran::commands
