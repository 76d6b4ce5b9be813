#pragma once

// Every frame of the web view sees the same script message handlers, and the
// engine does not say which frame a message came from. So the host's own
// script, added to the top frame only and before any of the page's code,
// holds a secret and puts it in front of every message it passes on; a
// message without it did not come through that script and is refused before
// anything runs. Child frames (print, export, anything a document could
// smuggle in) never see the secret. A same-origin frame could still reach the
// top frame's objects through `parent`; the page's content-security policy
// keeps any script but the page's own from running in one.

#include <optional>
#include <string>
#include <string_view>

namespace velloran::platform {

/// The answer to a call that came from anywhere but the page's own script.
inline constexpr std::string_view refused_caller_text = "refused: only the application's page may call the host";

class PageKey {
public:
    /// 128 random bits from the system, as 32 hexadecimal digits; nullopt
    /// when the system gives none. Any thread.
    static std::optional<PageKey> generate();

    explicit PageKey(std::string text) : m_text(std::move(text)) {}

    /// The secret as the top frame's script holds it.
    const std::string& text() const { return m_text; }

    /// The message without its leading key; nullopt when it does not begin
    /// with this key. Any thread.
    std::optional<std::string_view> open(std::string_view message) const;

private:
    std::string m_text;
};

} // namespace velloran::platform
