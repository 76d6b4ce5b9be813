/*
 * Checks the settings record through the set_settings and get_settings commands and through
 * startup_settings. It covers the exact bytes stored, how hand-written and broken files read, what
 * the page gets at start, and how stamped saves are ordered. Records are stored with two-space
 * indent and sorted keys. get_settings returns whatever JSON value the file holds, or the parser's
 * error text. Each command run carries a stamp from CommandTable::stamp, and a save older than the
 * record already written is dropped while still answering success.
 */
#include "core_test_support.hpp"

#include "commands/settings_store.hpp"

#include <optional>
#include <thread>

namespace velloran::testing {
namespace {

class SettingsTest : public CoreTest {
protected:
    fs::path settings_file() const { return data_dir() / "settings.json"; }
};

struct LayoutCase {
    const char* label;
    const char* sent; // JSON text as the page sends it
    const char* stored;
};

class SettingsLayout : public SettingsTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SettingsLayout, IsWrittenByteForByte)
{
    ASSERT_TRUE(call("set_settings", {{"settings", json::parse(GetParam().sent)}}).has_value());
    EXPECT_EQ(read_bytes(settings_file()), GetParam().stored);
    // Read back with the keys sorted, as they are stored.
    EXPECT_EQ(call("get_settings").value(), json(nlohmann::json::parse(GetParam().sent)));
}

// Keys sort by byte, so "Zed" comes before "density". There is no trailing newline, and an empty
// object stays on one line. 1e300 is written as 1e+300. Non-ASCII text is kept as it is while
// control characters are escaped, and a value that is not an object is stored as sent.
INSTANTIATE_TEST_SUITE_P(Values, SettingsLayout,
    ::testing::Values(
        LayoutCase{"example", R"({"themeName":"nord","editorFontSize":16})",
            "{\n  \"editorFontSize\": 16,\n  \"themeName\": \"nord\"\n}"},
        LayoutCase{"sorted_keys", R"({"themeName":"a","density":"b","Zed":1})",
            "{\n  \"Zed\": 1,\n  \"density\": \"b\",\n  \"themeName\": \"a\"\n}"},
        LayoutCase{"nested", R"({"b":{"y":[1,{"k":true}],"x":null},"a":[]})",
            "{\n  \"a\": [],\n  \"b\": {\n    \"x\": null,\n    \"y\": [\n      1,\n      {\n        \"k\": true\n"
            "      }\n    ]\n  }\n}"},
        LayoutCase{"numbers", R"({"i":16,"f":1.75,"n":-3,"big":1e300})",
            "{\n  \"big\": 1e+300,\n  \"f\": 1.75,\n  \"i\": 16,\n  \"n\": -3\n}"},
        LayoutCase{"text", R"({"s":"é \"q\" \\ \n\u0001"})", "{\n  \"s\": \"é \\\"q\\\" \\\\ \\n\\u0001\"\n}"},
        LayoutCase{"empty", "{}", "{}"}, LayoutCase{"not_an_object", "\"plain\"", "\"plain\""},
        LayoutCase{"null", "null", "null"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, MissingFileGivesEmptyObjectAndCreatesNothing)
{
    EXPECT_EQ(call("get_settings").value(), json::object());
    EXPECT_FALSE(fs::exists(root() / "xdg"));
}

TEST_F(SettingsTest, HandWrittenFileIsReadAsItIs)
{
    // Tabs, extra spaces and a trailing newline are accepted; the dump shows the value comes back
    // with its keys in sorted order whatever order the file used.
    write_bytes(settings_file(), "{\"z\":1,\n\t\"a\" :  [ 2 ]}\n");
    EXPECT_EQ(call("get_settings").value(), json({{"a", {2}}, {"z", 1}}));
    EXPECT_EQ(call("get_settings").value().dump(), R"({"a":[2],"z":1})");
    // A bare number is a valid record too and is returned as it is.
    write_bytes(settings_file(), "42");
    EXPECT_EQ(call("get_settings").value(), json(42));
}

struct BrokenCase {
    std::string text;
    const char* error;
};

class BrokenSettings : public SettingsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSettings, FailWithTheReadersTextNamingTheLine)
{
    write_bytes(settings_file(), GetParam().text);
    EXPECT_EQ(call("get_settings").error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Texts, BrokenSettings,
    ::testing::Values(BrokenCase{"", "parse error at line 1, column 1: syntax error while parsing value - unexpected "
                                     "end of input; expected '[', '{', or a literal"},
        BrokenCase{"{", "parse error at line 1, column 2: syntax error while parsing object key - unexpected end of "
                        "input; expected string literal"},
        BrokenCase{"{}\n{}", "parse error at line 2, column 1: syntax error while parsing value - unexpected '{'; "
                             "expected end of input"},
        // Neither a number past a double's range nor a file nested far too
        // deep for the JSON library to copy may take the host down.
        BrokenCase{"{\"editorFontSize\": 1e400}", "number overflow parsing '1e400'"},
        BrokenCase{std::string(100'000, '[') + std::string(100'000, ']'),
            "parse error at line 1, column 257: nesting deeper than 256 levels"}));

struct StartupCase {
    const char* label;
    std::optional<std::string> file; // none: no settings.json
    json expected;
};

class StartupSettings : public SettingsTest, public ::testing::WithParamInterface<StartupCase> {};

// What the page starts with is what get_settings would answer, or null where
// that fails: the page then starts from its defaults either way.
TEST_P(StartupSettings, AreWhatGetSettingsAnswersOrNull)
{
    if (GetParam().file)
        write_bytes(settings_file(), *GetParam().file);
    EXPECT_EQ(json(commands::startup_settings(env())), GetParam().expected);
    // The data directory exists only when the test wrote the file itself; startup_settings never
    // makes it.
    EXPECT_EQ(fs::exists(data_dir()), GetParam().file.has_value()) << "creates nothing";
}

// A missing file gives an empty object, while one that is not JSON or not UTF-8 gives null. The
// two quotes add two bytes, so limit − 2 letters make a file of exactly startup_settings_limit
// bytes and limit − 1 letters one byte more.
INSTANTIATE_TEST_SUITE_P(Files, StartupSettings,
    ::testing::Values(StartupCase{"none", std::nullopt, json::object()},
        StartupCase{"record", R"({"themeName":"sepia","editorFontSize":20})",
            json({{"editorFontSize", 20}, {"themeName", "sepia"}})},
        StartupCase{"not_an_object", "42", json(42)}, StartupCase{"not_json", "{", json(nullptr)},
        StartupCase{"not_utf8", "{\"a\":\"caf\xE9\"}", json(nullptr)},
        // A file of exactly the limit is read; one byte more is not.
        StartupCase{"at_the_limit", "\"" + std::string(commands::startup_settings_limit - 2, 'x') + "\"",
            json(std::string(commands::startup_settings_limit - 2, 'x'))},
        StartupCase{"past_the_limit", "\"" + std::string(commands::startup_settings_limit - 1, 'x') + "\"",
            json(nullptr)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, StartupSettingsWithoutADataDirectoryAreNull)
{
    // A relative XDG_DATA_HOME is not used and HOME is unset, so no data directory can be found
    // and the answer is null.
    set_variable("XDG_DATA_HOME", "relative/ignored");
    set_variable("HOME", std::nullopt);
    EXPECT_EQ(json(commands::startup_settings(env())), json(nullptr));
}

TEST_F(SettingsTest, SetCreatesTheDataDirectory)
{
    ASSERT_TRUE(call("set_settings", {{"settings", {{"a", 1}}}}).has_value());
    EXPECT_TRUE(fs::is_directory(data_dir()));
    // Only the record and a .lock file are left, so a save leaves no temporary file behind.
    EXPECT_EQ(names_in(data_dir()), (std::vector<std::string>{".lock", "settings.json"}));
}

TEST_F(SettingsTest, AnOlderStampNeverOverwritesANewerRecord)
{
    bridge::CommandTable table(env());
    auto older = table.stamp();
    auto newer = table.stamp();
    // older was taken first, yet its save runs second.
    ASSERT_TRUE(table.run("set_settings", {{"settings", {{"v", "newer"}}}}, newer).has_value());
    // The late save still answers success; only the stored record keeps the newer value.
    ASSERT_TRUE(table.run("set_settings", {{"settings", {{"v", "older"}}}}, older).has_value());
    EXPECT_EQ(table.run("get_settings", json::object(), table.stamp()).value(), json({{"v", "newer"}}));
}

TEST_F(SettingsTest, OverlappingSavesEndWithTheLastRecordSent)
{
    bridge::CommandTable table(env());
    constexpr int calls = 40;
    std::vector<std::uint64_t> stamps;
    for (int index = 0; index < calls; ++index)
        stamps.push_back(table.stamp()); // arrival order
    std::vector<std::thread> threads;
    std::atomic<bool> torn{false};
    // Run them in reverse, several at once, while readers look on.
    for (int index = calls - 1; index >= 0; --index) {
        threads.emplace_back([&, index] {
            auto reply = table.run("set_settings", {{"settings", {{"n", index}, {"pad", std::string(4096, 'x')}}}},
                stamps[static_cast<std::size_t>(index)]);
            auto seen = table.run("get_settings", json::object(), 0);
            if (!reply.has_value() || !seen.has_value())
                torn = true;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
    // The record must be index 39, the last stamp handed out, whatever order the threads ran in.
    EXPECT_EQ(call("get_settings").value()["n"], calls - 1);
}

} // namespace
} // namespace velloran::testing
