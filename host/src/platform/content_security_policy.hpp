#pragma once

#include <string>
#include <string_view>

namespace velloran::platform {

/// The Content-Security-Policy header's value the page is served with, from
/// content_security_policy.txt: its directives joined by "; ". Any thread.
const std::string& content_security_policy();

/// `source` (one directive a line, "#" comments) as a header value. Any thread.
std::string policy_from_lines(std::string_view source);

} // namespace velloran::platform
