/*
 * Checks the bridge between page and host commands: which names a CommandTable knows, the exact
 * error texts for unknown names and mistyped arguments, how byte arrays are written, which message
 * shapes decode_message accepts, and the key order of encoded replies. Fixture tests run commands
 * through CoreTest's call helper with the env() environment. Several also check that a refused
 * call creates neither the target file nor the data directory. The parameterized suites pair each
 * input with the exact text the page is expected to receive.
 */
#include "core_test_support.hpp"

#include "bridge/arguments.hpp"
#include "bridge/message.hpp"

namespace velloran::testing {
namespace {

using bridge::CommandTable;

// The tests below loop over this list, so every name here must be one the table knows.
const std::vector<std::string> all_commands = {
    "read_file_path", "save_file_path", "save_binary_file", "get_recent_files", "clear_recent_files",
    "get_settings", "set_settings", "set_vault_root", "get_vault_root", "list_vault_files", "list_vault_batches", "search_vault",
    "first_run_check", "first_run_complete", "open_default_apps_settings", "get_app_version",
    "read_document", "save_document", "journal_write", "journal_remove", "recover_documents",
    "save_image", "copy_image",
    "history_list", "history_read", "history_snapshot",
    "create_note",
};

class BridgeTest : public CoreTest {};

// Lookup is exact and case-sensitive: a changed case, a shorter name, the empty string and a
// trailing space all count as unknown.
TEST_F(BridgeTest, KnowsExactlyItsNamesWithCase)
{
    CommandTable table(env());
    for (const auto& name : all_commands)
        EXPECT_TRUE(table.knows(name)) << name;
    for (const char* name : {"Get_App_Version", "GET_SETTINGS", "read_file", "", "get_settings "})
        EXPECT_FALSE(table.knows(name)) << name;
}

// The not-found text repeats the name exactly as it was sent, case included.
TEST_F(BridgeTest, UnknownOrMiscasedNameGivesNotFoundText)
{
    EXPECT_EQ(call("Get_app_version").error(), "Command Get_app_version not found");
    EXPECT_EQ(call("delete_everything").error(), "Command delete_everything not found");
    EXPECT_EQ(bridge::not_found_text("x"), "Command x not found");
}

// Only get_app_version answers at once. The literal "0.1.0" has to change whenever the shown
// version does.
TEST_F(BridgeTest, OnlyTheVersionIsAnsweredAtOnce)
{
    CommandTable table(env());
    for (const auto& name : all_commands)
        EXPECT_EQ(table.answers_at_once(name), name == "get_app_version") << name;
    // The version as the user sees it; elsewhere the tests read it from the build.
    EXPECT_EQ(call("get_app_version").value(), json("0.1.0"));
}

// Stamps taken one after another from the same table strictly increase.
TEST_F(BridgeTest, StampsFollowArrivalOrder)
{
    CommandTable table(env());
    auto first = table.stamp();
    auto second = table.stamp();
    EXPECT_LT(first, second);
}

// Unknown keys do not fail a call. get_settings with no stored settings gives an empty object and
// creates no data directory.
TEST_F(BridgeTest, ExtraKeysAreIgnored)
{
    EXPECT_EQ(call("get_settings", {{"stray", 1}}).value(), json::object());
    EXPECT_FALSE(fs::exists(data_dir()));
    EXPECT_EQ(call("get_app_version", {{"path", 5}}).value(), json(app_version));
}

// One call and the exact error text it must produce.
struct ArgumentCase {
    const char* command;
    json args;
    const char* error;
};

class InvalidArguments : public BridgeTest, public ::testing::WithParamInterface<ArgumentCase> {};

// Each case must fail, with exactly the given text.
TEST_P(InvalidArguments, FailWithTheBridgeText)
{
    const auto& example = GetParam();
    auto reply = call(example.command, example.args);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), example.error);
}

// Key names are case-sensitive, so "Path" counts as a missing "path". Each mistyped value is named
// by its JSON kind, such as integer, null, boolean, floating point, sequence or map, followed by
// the expected type.
INSTANTIATE_TEST_SUITE_P(Texts, InvalidArguments,
    ::testing::Values(
        ArgumentCase{"read_file_path", json::object(),
            "invalid args `path` for command `read_file_path`: command read_file_path missing required key path"},
        ArgumentCase{"read_file_path", {{"Path", "a.md"}},
            "invalid args `path` for command `read_file_path`: command read_file_path missing required key path"},
        ArgumentCase{"read_file_path", {{"path", 5}},
            "invalid args `path` for command `read_file_path`: invalid type: integer `5`, expected a string"},
        ArgumentCase{"read_file_path", {{"path", nullptr}},
            "invalid args `path` for command `read_file_path`: invalid type: null, expected a string"},
        ArgumentCase{"read_file_path", {{"path", true}},
            "invalid args `path` for command `read_file_path`: invalid type: boolean `true`, expected a string"},
        ArgumentCase{"read_file_path", {{"path", 2.5}},
            "invalid args `path` for command `read_file_path`: invalid type: floating point `2.5`, expected a string"},
        ArgumentCase{"read_file_path", {{"path", json::array()}},
            "invalid args `path` for command `read_file_path`: invalid type: sequence, expected a string"},
        ArgumentCase{"read_file_path", {{"path", json::object()}},
            "invalid args `path` for command `read_file_path`: invalid type: map, expected a string"},
        // Arguments are decoded in the table's order; the first failure wins.
        ArgumentCase{"save_file_path", {{"content", 1}},
            "invalid args `path` for command `save_file_path`: command save_file_path missing required key path"},
        ArgumentCase{"save_file_path", {{"path", "x.md"}, {"content", -3}},
            "invalid args `content` for command `save_file_path`: invalid type: integer `-3`, expected a string"},
        ArgumentCase{"search_vault", {{"root", "/"}},
            "invalid args `query` for command `search_vault`: command search_vault missing required key query"},
        ArgumentCase{"set_settings", json::object(),
            "invalid args `settings` for command `set_settings`: command set_settings missing required key settings"},
        ArgumentCase{"save_binary_file", {{"path", "x.bin"}, {"content", "AAEC"}},
            "invalid args `content` for command `save_binary_file`: invalid type: string \"AAEC\", expected a sequence"}));

// One element of a byte array and the reason text for rejecting it.
struct ByteCase {
    json element;
    const char* reason;
};

class ByteValues : public BridgeTest, public ::testing::WithParamInterface<ByteCase> {};

// A single bad element between two good ones fails the whole call. No file is written and no data
// directory is created.
TEST_P(ByteValues, OutOfRangeElementsFailAndWriteNothing)
{
    std::string target = path_of("out.bin");
    auto reply = call("save_binary_file", {{"path", target}, {"content", json::array({1, GetParam().element, 2})}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(),
        std::string("invalid args `content` for command `save_binary_file`: ") + GetParam().reason);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(data_dir()));
}

// 1.0 is rejected as floating point even though its value is a whole number in range; only JSON
// integers from 0 to 255 are accepted.
INSTANTIATE_TEST_SUITE_P(Reasons, ByteValues,
    ::testing::Values(ByteCase{256, "invalid value: integer `256`, expected u8"},
        ByteCase{-1, "invalid value: integer `-1`, expected u8"},
        ByteCase{1.5, "invalid type: floating point `1.5`, expected u8"},
        ByteCase{json::parse("1.0"), "invalid type: floating point `1.0`, expected u8"},
        ByteCase{"a", "invalid type: string \"a\", expected u8"},
        ByteCase{nullptr, "invalid type: null, expected u8"}));

// The values 0, 255 and 10 must become exactly those three bytes, with nothing added or
// translated.
TEST_F(BridgeTest, ByteArrayIsWrittenExactly)
{
    std::string target = path_of("out.bin");
    ASSERT_TRUE(call("save_binary_file", {{"path", target}, {"content", {0, 255, 10}}}).has_value());
    EXPECT_EQ(read_bytes(target), std::string("\x00\xFF\x0A", 3));
}

// A raw message, and the command it must decode to.
struct MessageCase {
    const char* message;
    std::optional<std::string> command; // nullopt: the message is refused
};

class Messages : public ::testing::TestWithParam<MessageCase> {};

// Every refusal starts with "invalid message: ". Every accepted message has object args, even when
// "args" is absent.
TEST_P(Messages, DecodeOnlyObjectsWithAStringCommand)
{
    auto call = bridge::decode_message(GetParam().message);
    if (!GetParam().command) {
        ASSERT_FALSE(call.has_value());
        EXPECT_TRUE(call.error().starts_with("invalid message: ")) << call.error();
        return;
    }
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->command, *GetParam().command);
    EXPECT_TRUE(call->args.is_object());
}

// Key order does not matter, and a missing "args" is accepted. A non-string command, array args, a
// top-level array, truncated text and an empty string are all refused.
INSTANTIATE_TEST_SUITE_P(Shapes, Messages,
    ::testing::Values(MessageCase{R"({"command":"get_settings","args":{}})", "get_settings"},
        MessageCase{R"({"command":"get_app_version"})", "get_app_version"},
        MessageCase{R"({"args":{},"command":"x"})", "x"}, MessageCase{R"({"command":5,"args":{}})", std::nullopt},
        MessageCase{R"({"command":"a","args":[1]})", std::nullopt}, MessageCase{R"(["get_settings"])", std::nullopt},
        MessageCase{"{", std::nullopt}, MessageCase{"", std::nullopt}));

// A number too large for a double and nesting past 256 levels are both refused with the JSON
// reader's own text after the "invalid message: " prefix.
TEST(MessageTest, RefusesWhatTheJsonReaderRefuses)
{
    EXPECT_EQ(bridge::decode_message(R"({"command":"get_app_version","args":{"x":1e400}})").error(),
        "invalid message: number overflow parsing '1e400'");
    std::string deep = R"({"command":"get_settings","args":{"a":)" + std::string(100'000, '[')
        + std::string(100'000, ']') + "}}";
    auto refused = bridge::decode_message(deep);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("invalid message: parse error at line 1, column "));
    EXPECT_TRUE(refused.error().ends_with(": nesting deeper than 256 levels"));
}

TEST_F(BridgeTest, RepliesKeepTheirKeysInTheOrderThePageReadsThem)
{
    std::string doc = path_of("vault/Doc.md");
    write_bytes(doc, "alpha\n");
    fs::last_write_time(doc, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1'700'000'000}}));
    EXPECT_EQ(bridge::encode_reply(call("read_file_path", {{"path", doc}}).value()),
        R"({"path":")" + doc + R"(","content":"alpha\n"})");
    EXPECT_EQ(bridge::encode_reply(call("list_vault_files", {{"root", path_of("vault")}}).value()),
        R"([{"path":")" + doc + R"(","name":"Doc.md","isDir":false,"size":6,"modified":1700000000000}])");
    EXPECT_EQ(bridge::encode_reply(call("search_vault", {{"root", path_of("vault")}, {"query", "alpha"}}).value()),
        R"([{"path":")" + doc + R"(","line":1,"text":"alpha"}])");
}

// Arguments are passed on as sent, including keys that no command reads.
TEST(MessageTest, KeepsTheArguments)
{
    auto call = bridge::decode_message(R"({"command":"read_file_path","args":{"path":"a.md","n":[1,2]}})");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, json({{"path", "a.md"}, {"n", {1, 2}}}));
}

} // namespace
} // namespace velloran::testing
