#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloran::platform {

/// Checked when the user's locale names no language, or none with a dictionary.
inline constexpr std::string_view fallback_spelling_language = "en_US";

/// The spell-checking languages for the user's locale, given its names in
/// order of preference (as g_get_language_names gives them, "de_DE.UTF-8",
/// "de_DE", "de", "C"): each language once, as "de_DE" or "de", without
/// codeset, modifier or the C and POSIX locales; a bare "de" only when no
/// "de_XX" came before it. Any thread.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names);

} // namespace velloran::platform
