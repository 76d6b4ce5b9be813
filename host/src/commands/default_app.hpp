#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <array>
#include <string_view>

namespace velloran::commands {

/// The types the program asks to open by default.
inline constexpr std::array<std::string_view, 2> markdown_mime_types{"text/markdown", "text/x-markdown"};

/// `open_default_apps_settings`: makes this program the user's default app
/// for Markdown files. A desktop entry named desktop_file_id must be there
/// for that; when none is (a program run from its build folder), one that
/// starts the running program is written to $XDG_DATA_HOME/applications.
/// Then xdg-mime records the default, and success is answered only when
/// xdg-mime names this program as the default for text/markdown. Fails with
/// xdg-mime's own message, "xdg-mime is not installed", or a text that says
/// what could not be done. Any thread (blocking; runs helper programs).
result<> make_default_app(const Environment& env);

} // namespace velloran::commands
