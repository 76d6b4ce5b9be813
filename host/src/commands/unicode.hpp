#pragma once

#include <string>
#include <string_view>

namespace velloran::commands {

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
/// code points past U+10FFFF). Any thread.
bool is_valid_utf8(std::string_view text);

/// True when every byte is below 0x80. Any thread.
bool is_ascii(std::string_view text);

/// Full Unicode lower-casing (root locale; one character may become several,
/// final sigma included) of well-formed UTF-8. ASCII takes a fast path.
/// Any thread.
std::string to_lower(std::string_view utf8);

/// `bytes` with every ill-formed sequence replaced by U+FFFD. Any thread.
std::string to_valid_utf8(std::string_view bytes);

/// `utf8` without leading and trailing Unicode white space. Any thread.
std::string_view trim_white_space(std::string_view utf8);

/// The longest prefix of `utf8` that is at most `max_bytes` long and ends on
/// a character boundary. Any thread.
std::string_view prefix_on_boundary(std::string_view utf8, std::size_t max_bytes);

namespace detail {
inline constexpr unsigned char ascii_lower(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
} // namespace detail

} // namespace velloran::commands
