/*
 * Checks that platform::spelling_languages turns a list of locale names into spelling languages.
 * The C and POSIX names give none, and encoding and @ suffixes are dropped. A bare language that
 * follows a name of the same language with a region is dropped, but a region that follows its bare
 * language is still kept.
 */
#include "platform/spelling_languages.hpp"

#include <gtest/gtest.h>

namespace velloran::testing {
namespace {

struct LocaleCase {
    std::vector<std::string> names;
    std::vector<std::string> languages;
};

// Lets gtest name a failing case by its locale names.
void PrintTo(const LocaleCase& locale, std::ostream* out)
{
    for (const auto& name : locale.names)
        *out << name << ' ';
}

class SpellingLanguages : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SpellingLanguages, TakesEachLanguageOfTheLocaleOnce)
{
    EXPECT_EQ(platform::spelling_languages(GetParam().names), GetParam().languages);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SpellingLanguages,
    ::testing::Values(
        LocaleCase{{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C.UTF-8", "C"}, {"de_DE"}},
        LocaleCase{{"C.UTF-8", "C"}, {}},
        LocaleCase{{"POSIX"}, {}},
        // LANGUAGE=fr_CA:en gives several languages in order of preference.
        LocaleCase{{"fr_CA", "fr", "en", "C"}, {"fr_CA", "en"}},
        LocaleCase{{"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS", "sr"}, {"sr_RS"}},
        LocaleCase{{"pt", "pt_BR"}, {"pt", "pt_BR"}}));

} // namespace
} // namespace velloran::testing
