/*
 * Tests the text helpers: full Unicode lower-casing, where one character may become two or depend
 * on its neighbours, and strict UTF-8 checking and repair with U+FFFD. It also covers trimming of
 * Unicode white space, cutting a prefix without splitting a character, and os_error_text, which
 * appends "(os error N)" to the system's description.
 */
#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

#include <gtest/gtest.h>

namespace velloran::commands {
namespace {

struct LowerCase {
    std::string text;
    std::string lowered;
};

class Lowering : public ::testing::TestWithParam<LowerCase> {};

TEST_P(Lowering, UsesFullCaseMapping)
{
    EXPECT_EQ(to_lower(GetParam().text), GetParam().lowered);
}

INSTANTIATE_TEST_SUITE_P(Texts, Lowering,
    ::testing::Values(LowerCase{"README.MD", "readme.md"}, LowerCase{"ÉCLAIR", "éclair"},
        LowerCase{"İ", "i\u0307"}, // one character becomes two
        LowerCase{"ΟΔΟΣ ΟΔΟΣ", "οδος οδος"}, // final sigma by context
        LowerCase{"\u212A", "k"}, LowerCase{"ẞ", "ß"}, LowerCase{"", ""}));

struct Utf8Case {
    std::string bytes;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, AcceptsOnlyWellFormedText)
{
    EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
}

// Overlong, surrogate, out-of-range, truncated and stray bytes fail, while a lone byte order mark
// is well-formed.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Validity,
    ::testing::Values(Utf8Case{"plain ascii text longer than a word", true}, Utf8Case{"é ✓ 𝄞", true},
        Utf8Case{"\xC0\xAF", false}, // overlong
        Utf8Case{"\xED\xA0\x80", false}, // surrogate
        Utf8Case{"\xF4\x90\x80\x80", false}, // past U+10FFFF
        Utf8Case{"abcdefgh\xE2\x82", false}, // cut short
        Utf8Case{"\xFF", false}, Utf8Case{"\xEF\xBB\xBF", true}));

TEST(UnicodeTest, RepairsIllFormedBytes)
{
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\uFFFD" "b");
    // The truncated start of a three-byte sequence becomes one replacement character, not two.
    EXPECT_EQ(to_valid_utf8("\xE2\x82" "x"), "\uFFFDx");
    EXPECT_EQ(to_valid_utf8("ok é"), "ok é");
}

TEST(UnicodeTest, TrimsUnicodeWhiteSpace)
{
    EXPECT_EQ(trim_white_space("  /notes\r\n"), "/notes");
    EXPECT_EQ(trim_white_space("\u3000\u00A0/a b\u2003"), "/a b");
    EXPECT_EQ(trim_white_space(" \t "), "");
}

TEST(UnicodeTest, CutsOnlyOnCharacterBoundaries)
{
    EXPECT_EQ(prefix_on_boundary("abcdef", 3), "abc");
    // With room for 4 bytes, ✓ would end at byte 5, so the cut falls back to the 2 bytes of "ab".
    EXPECT_EQ(prefix_on_boundary("ab✓", 4), "ab"); // ✓ is three bytes
    EXPECT_EQ(prefix_on_boundary("ab✓", 5), "ab✓");
}

TEST(OsErrorTest, DescribesTheCodeLikeTheSystem)
{
    EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
}

} // namespace
} // namespace velloran::commands
