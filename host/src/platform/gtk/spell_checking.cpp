/*
 * Turns on WebKit's spell checker once per context. The languages come from the user's locale
 * names through spelling_languages, with fallback_spelling_language used when WebKit loaded no
 * dictionary for any of them.
 */
#include "platform/gtk/spell_checking.hpp"

#include <string>
#include <vector>

#include "platform/spelling_languages.hpp"

namespace velloran::platform::gtk {
namespace {

void set_languages(WebKitWebContext* context, const std::vector<std::string>& languages)
{
    std::vector<const gchar*> list;
    for (const auto& language : languages)
        list.push_back(language.c_str());
    // WebKit reads a null-terminated array; its pointers point into `languages`, which outlives
    // the call.
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
}

} // namespace

void enable_spell_checking(WebKitWebContext* context)
{
    // Already enabled: a repeat call returns before the language list is touched.
    if (webkit_web_context_get_spell_checking_enabled(context))
        return;
    std::vector<std::string> locale_names;
    for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
        locale_names.emplace_back(*name);
    auto languages = spelling_languages(locale_names);
    if (!languages.empty())
        set_languages(context, languages);
    // WebKit keeps only the languages it found a dictionary for; with none,
    // the checker would silently check nothing.
    const gchar* const* loaded = languages.empty() ? nullptr : webkit_web_context_get_spell_checking_languages(context);
    if (!loaded || !*loaded)
        set_languages(context, {std::string(fallback_spelling_language)});
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

} // namespace velloran::platform::gtk
