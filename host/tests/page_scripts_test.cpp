/*
 * Checks that the startup script built from a settings record, and an optional session, keeps no
 * placeholder text, is pure ASCII, and gives the page a JSON.parse argument that parses back to
 * exactly the record passed in. parsed_by_the_page cuts the string literal out of the script's
 * `field: JSON.parse(` call and parses twice: first the literal, then the JSON text it holds. The
 * record cases cover null, text that closes a script tag, quotes and escapes, line separators,
 * non-ASCII keys and a __proto__ key. Invalid UTF-8 in a record must come back with a replacement
 * character, not an exception.
 */
#include "platform/page_scripts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using json = nlohmann::ordered_json;
using velloran::platform::scripts::startup;

// The script's argument to JSON.parse for `field`: a string literal that is
// the record's JSON text. ASCII JSON string literals read the same in
// JavaScript, and hold no line break, so "),\n" ends the call.
json parsed_by_the_page(const std::string& script, std::string_view field = "settings")
{
    const std::string call = std::string(field) + ": JSON.parse(";
    const auto from = script.find(call);
    // The search for the terminator starts at `from`, so an earlier "),\n" in the script cannot
    // end the match; a missing call leaves `to` at npos, and both cases reach the one failure
    // return.
    const auto to = from == std::string::npos ? from : script.find("),\n", from);
    // Failures return a JSON string, so the equality check in the test fails and prints this text.
    if (from == std::string::npos || to == std::string::npos)
        return "no JSON.parse call";
    const auto literal = json::parse(script.substr(from + call.size(), to - from - call.size()));
    if (!literal.is_string())
        return "not a string literal";
    // The literal's value is the record's JSON text, so this second parse rebuilds the record
    // itself.
    return json::parse(literal.get<std::string>());
}

struct RecordCase {
    const char* label;
    json record;
};

class StartupScript : public ::testing::TestWithParam<RecordCase> {};

TEST_P(StartupScript, HandsThePageTheRecordIntactAsAsciiText)
{
    const auto script = startup(GetParam().record);
    EXPECT_EQ(script.find("__VELLORAN_STARTUP_SETTINGS__"), std::string::npos);
    // Reading each byte as unsigned char makes any byte of 0x80 or above fail the check, including
    // every byte of multi-byte UTF-8.
    EXPECT_TRUE(std::ranges::all_of(script, [](unsigned char c) { return c < 0x80; })) << script;
    EXPECT_EQ(parsed_by_the_page(script), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(Records, StartupScript,
    ::testing::Values(RecordCase{"none", nullptr},
        RecordCase{"record", json{{"editorFontSize", 20}, {"editorLineHeight", 1.75}, {"themeName", "sepia"}}},
        RecordCase{"script_end_tag", json{{"note", "</script><script>alert(1)</script>"}}},
        RecordCase{"quotes_and_escapes", json{{"q", "\"'` ${x} \\\" \\u0041 ) };"}}},
        RecordCase{"line_separators", json{{"s", "a\u2028b\u2029c\nd"}}},
        RecordCase{"non_ascii_key", json{{"caf\u00e9 \U0001F600", {1, "\u00e9"}}}},
        RecordCase{"proto_key", json{{"__proto__", {{"themeName", "nord"}}}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StartupScriptSession, TravelsBesideTheSettings)
{
    const json session{{"tabs", {{{"path", "/n\u00e9/</script>.md"}, {"cursor", 3}, {"top", 0}}}}, {"active", 0}};
    const auto script = startup(json{{"themeName", "nord"}}, session);
    EXPECT_EQ(script.find("__VELLORAN_STARTUP_SESSION__"), std::string::npos);
    EXPECT_TRUE(std::ranges::all_of(script, [](unsigned char c) { return c < 0x80; })) << script;
    EXPECT_EQ(parsed_by_the_page(script, "session"), session);
    // With no session passed, the session the page parses is null.
    EXPECT_EQ(parsed_by_the_page(startup(nullptr), "session"), json(nullptr));
}

TEST(StartupScriptDamagedText, IsReplacedNotThrownOn)
{
    std::string script;
    ASSERT_NO_THROW(script = startup(json{{"bad", std::string("caf\xE9")}}));
    // The lone byte 0xE9 is not valid UTF-8; it is expected as U+FFFD in what the page parses.
    EXPECT_EQ(parsed_by_the_page(script), json({{"bad", "caf\uFFFD"}}));
}

} // namespace
