/*
 * Turns the directive file's text into a single header value. The value is built once on first use
 * and shared afterwards.
 */
#include "platform/content_security_policy.hpp"

#include "content_security_policy_data.hpp" // generated from content_security_policy.txt

#include <string_view>

namespace velloran::platform {

std::string policy_from_lines(std::string_view source)
{
    std::string policy;
    while (!source.empty()) {
        auto end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // Without a trailing newline, the last line is taken whole and the loop ends.
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        // Example: the lines "  default-src 'self'\r", "# note" and "img-src data:" give
        // "default-src 'self'; img-src data:".
        if (line.empty() || line.starts_with('#'))
            continue;
        if (!policy.empty())
            policy += "; ";
        policy += line;
    }
    return policy;
}

const std::string& content_security_policy()
{
    // A function-local static is initialised once, even when first calls run concurrently, so any
    // thread may call this.
    static const std::string policy = policy_from_lines(detail::content_security_policy_lines);
    return policy;
}

} // namespace velloran::platform
