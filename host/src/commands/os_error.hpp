#pragma once

#include <string>

namespace velloran::commands {

/// The system's description of errno value `code` followed by " (os error N)",
/// for example "No such file or directory (os error 2)". Any thread.
std::string os_error_text(int code);

/// os_error_text(errno), read at the call.
std::string last_os_error_text();

} // namespace velloran::commands
