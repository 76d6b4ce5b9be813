#include "platform/spelling_languages.hpp"

#include <algorithm>

namespace velloran::platform {

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names)
{
    std::vector<std::string> languages;
    auto language_part = [](std::string_view name) { return name.substr(0, name.find('_')); };
    for (std::string_view name : locale_names) {
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX")
            continue;
        // Each dictionary is loaded and consulted for every word, so one
        // language spelled twice ("de_DE" then "de") would be checked twice.
        const bool known = std::ranges::any_of(languages, [&](const std::string& taken) {
            return taken == name || (name.find('_') == std::string_view::npos && language_part(taken) == name);
        });
        if (!known)
            languages.emplace_back(name);
    }
    return languages;
}

} // namespace velloran::platform
