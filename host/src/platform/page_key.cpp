/*
 * Makes the page's secret from getrandom as lowercase hex and checks that messages start with it.
 */
#include "platform/page_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace velloran::platform {

std::optional<PageKey> PageKey::generate()
{
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        // Interrupted by a signal: try again. A short read only advances `filled`, so the loop
        // asks for the rest.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        filled += static_cast<std::size_t>(count);
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return PageKey(std::move(text));
}

std::optional<std::string_view> PageKey::open(std::string_view message) const
{
    // An empty key would match every message, so it never opens one.
    if (m_text.empty() || !message.starts_with(m_text))
        return std::nullopt;
    return message.substr(m_text.size());
}

} // namespace velloran::platform
