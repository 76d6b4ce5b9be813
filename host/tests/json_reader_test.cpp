/*
 * Tests parse_json and json_error_text on the same texts: each text must be accepted by both or
 * fail with the same message. The cases cover the nesting limit, strings full of brackets, number
 * overflow, a leading byte order mark and cut-off input, and parse_json is also tried with both
 * nlohmann::json and nlohmann::ordered_json.
 */
#include "commands/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velloran::testing {
namespace {

using commands::json_depth_limit;
using commands::json_error_text;
using commands::parse_json;

// Builds depth opening tokens followed by depth closing ones, so nested(2) is "[[]]"; with {"k":
// as the opener, each level is an object.
std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]")
{
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += open;
    for (std::size_t level = 0; level < depth; ++level)
        text += close;
    return text;
}

struct ReaderCase {
    const char* label;
    std::string text;
    std::string error; // empty: the text is read
};

class JsonReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(JsonReader, ReadsOrSaysWhy)
{
    auto value = parse_json(GetParam().text);
    EXPECT_EQ(json_error_text(GetParam().text), GetParam().error);
    if (GetParam().error.empty())
        EXPECT_TRUE(value.has_value()) << value.error();
    else
        EXPECT_EQ(value.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonReader,
    ::testing::Values(ReaderCase{"deepest_accepted", nested(json_depth_limit), ""},
        ReaderCase{"objects_count_too", "{\"a\":" + nested(json_depth_limit - 1) + "}", ""},
        ReaderCase{"one_level_too_deep", nested(json_depth_limit + 1),
            "parse error at line 1, column 257: nesting deeper than 256 levels"},
        ReaderCase{"too_deep_on_a_later_line", "\n\n  " + nested(json_depth_limit + 1, "{\"k\":", "}"),
            "parse error at line 3, column 1283: nesting deeper than 256 levels"},
        ReaderCase{"far_too_deep", nested(100'000),
            "parse error at line 1, column 257: nesting deeper than 256 levels"},
        // Brackets inside strings are text, escaped quotes included.
        ReaderCase{"brackets_in_strings", "[\"" + std::string(1000, '[') + "\", \"\\\"" + std::string(1000, '{') + "\"]",
            ""},
        ReaderCase{"number_out_of_range", R"({"x":1e400})", "number overflow parsing '1e400'"},
        ReaderCase{"byte_order_mark", "\xEF\xBB\xBF{}",
            "parse error at line 1, column 1: syntax error while parsing value - invalid literal; expected a JSON "
            "value"},
        ReaderCase{"syntax", "{", "parse error at line 1, column 2: syntax error while parsing object key - "
                                  "unexpected end of input; expected string literal"}),
    [](const auto& info) { return std::string(info.param.label); });

// ordered_json keeps keys in the order they were read while json keeps them sorted, so the same
// text dumps in two orders.
TEST(JsonReaderOrder, ReadsIntoEitherKindOfObject)
{
    EXPECT_EQ(parse_json<nlohmann::ordered_json>(R"({"b":1,"a":2})")->dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(parse_json<nlohmann::json>(R"({"b":1,"a":2})")->dump(), R"({"a":2,"b":1})");
}

} // namespace
} // namespace velloran::testing
