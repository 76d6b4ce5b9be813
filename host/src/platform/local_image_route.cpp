/*
 * Parses the local-image route's query by splitting it on '&' and percent-decoding the single
 * path= pair. It refuses duplicates, malformed escapes and embedded NULs.
 */
#include "platform/local_image_route.hpp"

namespace velloran::platform {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            // '+' becomes a space, as in form encoding, so a literal plus must arrive as %2B.
            decoded += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        // Two characters must follow '%': for "a%4" (size 3, i = 1), 1 + 2 >= 3 refuses it, while
        // "a%41" goes on.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example, "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

} // namespace

std::optional<std::string> local_image_path(std::string_view query)
{
    std::optional<std::string> path;
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (!pair.starts_with("path="))
            continue;
        // A second path= refuses the whole query rather than choosing one of them.
        if (path)
            return std::nullopt;
        path = percent_decode(pair.substr(5));
        if (!path)
            return std::nullopt;
    }
    // A NUL would end the path early in the system call: another file than the one asked for.
    if (path && path->find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace velloran::platform
