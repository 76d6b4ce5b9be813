/*
 * Tests app::route_invoke, which decodes a JSON message naming a command and its args and answers
 * through a platform::Reply. get_app_version, unknown names and malformed short messages are
 * answered during routing, while other commands and any large message are handed to the shell's
 * pool. FakeShell keeps that pool work instead of running it, so a test decides when, and in what
 * order, work runs and replies are sent. The tests also check that documents reach the recent list
 * only once a successful read or save is answered, how Reply behaves when dropped, moved or sent
 * twice, and how event_dispatch_script embeds a payload.
 */
#include "app/command_router.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/disk_stamp.hpp"
#include "platform/shell.hpp"

namespace {

using namespace velloran;
using platform::json;
using platform::Outcome;

// Records what the router asks of the shell; pool work runs when the test says.
class FakeShell final : public platform::Shell {
public:
    // Each entry pairs the work with the reply that must receive its outcome; nothing runs until a
    // test calls the work and sends the result.
    std::vector<std::pair<std::move_only_function<Outcome()>, platform::Reply>> pool;
    std::vector<std::string> recent_documents;

protected:
    // Handlers, showing, emitting, timers and the run loop do nothing here; these tests observe
    // only pool work and recent documents.
    void set_invoke_handler_impl(platform::InvokeHandler) override {}
    void set_open_handler_impl(platform::OpenHandler) override {}
    void show_impl() override {}
    void emit_impl(std::string_view, const json&) override {}
    void emit_when_listening_impl(std::string_view, const json&) override {}
    void run_in_pool_impl(std::move_only_function<Outcome()> work, platform::Reply reply) override
    {
        pool.emplace_back(std::move(work), std::move(reply));
    }
    void after_impl(std::chrono::milliseconds, std::move_only_function<void()>) override {}
    // The view is copied into a string, so the record outlives the caller's buffer.
    void add_recent_document_impl(std::string_view path) override { recent_documents.emplace_back(path); }
    int run_impl() override { return 0; }
};

class CommandRouter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process; TearDown deletes it, and every path the commands resolve points
        // inside it.
        m_home = std::filesystem::temp_directory_path() / ("velloran-router-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home);
        commands::Environment env;
        // Only HOME and the two XDG variables are defined; every other lookup reports the variable
        // as unset.
        env.getenv = [home = m_home.string()](std::string_view name) -> std::optional<std::string> {
            if (name == "HOME")
                return home;
            if (name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME")
                return home + "/xdg";
            return std::nullopt;
        };
        m_table = std::make_shared<bridge::CommandTable>(std::move(env));
    }
    void TearDown() override { std::filesystem::remove_all(m_home); }

    // Routes `message`; its reply lands in `answered`, at once or when the
    // test runs the pool work.
    void route(std::string_view message, std::optional<Outcome>& answered)
    {
        // The callback holds answered by reference, so the optional must stay alive until any pool
        // work holding this reply has sent it.
        app::route_invoke(m_table, m_shell, message, platform::Reply([&](Outcome outcome) { answered = outcome; }));
    }
    // For commands expected to be answered during routing: it flags a failure when the answer was
    // left to pool work.
    std::optional<Outcome> route(std::string_view message)
    {
        std::optional<Outcome> answered;
        route(message, answered);
        EXPECT_TRUE(answered.has_value()) << "not answered on the spot: " << message;
        return answered;
    }

    std::filesystem::path m_home;
    std::shared_ptr<bridge::CommandTable> m_table;
    FakeShell m_shell;
};

TEST_F(CommandRouter, AnswersTheVersionOnTheSpot)
{
    // The version is answered during routing: the outcome is present and nothing is queued.
    auto outcome = route(R"({"command":"get_app_version","args":{}})");
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome);
    EXPECT_EQ(**outcome, json(app_version));
    EXPECT_TRUE(m_shell.pool.empty());
}

TEST_F(CommandRouter, RefusesUnknownNamesAndMalformedMessagesWithoutATask)
{
    struct Case {
        const char* message;
        const char* error;
    };
    // Names are matched case-sensitively, so Get_App_Version is unknown even though
    // get_app_version exists.
    for (auto c : {Case{R"({"command":"Get_App_Version","args":{}})", "Command Get_App_Version not found"},
                   Case{R"({"command":"delete_everything","args":{}})", "Command delete_everything not found"}}) {
        auto outcome = route(c.message);
        ASSERT_TRUE(outcome) << c.message;
        ASSERT_FALSE(*outcome) << c.message;
        EXPECT_EQ(outcome->error(), c.error);
    }
    // An empty message, text that is not JSON, an array, no command, a non-string command, and a
    // number beyond double range (1e400) are all answered at once with a non-empty error.
    for (const char* malformed : {"", "not json", "[]", R"({"args":{}})", R"({"command":42})",
                                  R"({"command":"get_app_version","args":{"x":1e400}})"}) {
        auto outcome = route(malformed);
        ASSERT_TRUE(outcome) << malformed;
        EXPECT_FALSE(*outcome) << malformed;
        EXPECT_FALSE(outcome->error().empty()) << malformed;
    }
    EXPECT_TRUE(m_shell.pool.empty());
}

TEST_F(CommandRouter, RunsOtherCommandsOnThePoolAndRepliesWithTheirOutcome)
{
    std::optional<Outcome> vault_reply;
    std::optional<Outcome> read_reply;
    // Both go to the pool, so neither reply has arrived when routing returns.
    route(R"({"command":"get_vault_root","args":{}})", vault_reply);
    route(R"({"command":"read_file_path","args":{}})", read_reply);
    EXPECT_FALSE(vault_reply);
    EXPECT_FALSE(read_reply);
    ASSERT_EQ(m_shell.pool.size(), 2u);

    // Finishing in the other order: each reply carries its own command's outcome.
    for (auto index : {1, 0}) {
        auto& [work, reply] = m_shell.pool[index];
        reply.send(work());
    }
    ASSERT_TRUE(read_reply && !*read_reply);
    // read_file_path without args fails, and the error names the missing path key.
    EXPECT_NE(read_reply->error().find("missing required key path"), std::string::npos) << read_reply->error();
    ASSERT_TRUE(vault_reply && *vault_reply);
    // In this fresh environment get_vault_root succeeds with null.
    EXPECT_EQ(**vault_reply, json(nullptr));
}

TEST_F(CommandRouter, DocumentsOpenedOrSavedReachTheRecentDocumentsOnceAnswered)
{
    // file exists with content; missing is never created, so reading it fails.
    const auto file = (m_home / "note.md").string();
    const auto missing = (m_home / "gone.md").string();
    std::ofstream(file) << "# Note\n";
    struct Case {
        std::string message;
        bool recorded;
    };
    // The save with expected fails because the stamp, built from arbitrary numbers, does not
    // describe the file; read_file_path reads the same path but is never recorded.
    const std::vector<Case> cases{
        {json{{"command", "read_document"}, {"args", {{"path", file}}}}.dump(), true},
        {json{{"command", "save_document"}, {"args", {{"path", file}, {"content", "# Saved\n"}}}}.dump(), true},
        // A reread the user did not ask for, a failure, a save that wrote nothing.
        {json{{"command", "read_document"}, {"args", {{"path", file}, {"recent", false}}}}.dump(), false},
        {json{{"command", "read_document"}, {"args", {{"path", missing}}}}.dump(), false},
        {json{{"command", "save_document"},
             {"args", {{"path", file}, {"content", "x"},
                          {"expected", commands::stamp_to_json(commands::DiskStamp{3, 4, 5, 6, 7, 8, 9})}}}}
             .dump(),
            false},
        {json{{"command", "read_file_path"}, {"args", {{"path", file}}}}.dump(), false},
    };
    for (const auto& c : cases) {
        // Both vectors are cleared so each case's records and queued work stand alone.
        m_shell.recent_documents.clear();
        m_shell.pool.clear();
        std::optional<Outcome> answered;
        route(c.message, answered);
        ASSERT_EQ(m_shell.pool.size(), 1u) << c.message;
        // Recording waits for the answer: nothing is in the list until the reply is sent.
        EXPECT_TRUE(m_shell.recent_documents.empty()) << "before the answer: " << c.message;
        auto& [work, reply] = m_shell.pool[0];
        reply.send(work());
        ASSERT_TRUE(answered) << c.message;
        EXPECT_EQ(m_shell.recent_documents, c.recorded ? std::vector<std::string>{file} : std::vector<std::string>{})
            << c.message;
    }
}

TEST_F(CommandRouter, DecodesALargeMessageOnThePoolAndAnswersItLikeAnyOther)
{
    const auto file = (m_home / "large.md").string();
    // 600 KiB of content makes the message large enough to be decoded in the pool work rather than
    // during routing.
    const std::string content(600 * 1024, 'x');
    const auto large_save = json{{"command", "save_document"}, {"args", {{"path", file}, {"content", content}}}}.dump();
    // Malformed or unknown, a large message is still answered with the text a short one gets.
    const auto padding = std::string(600 * 1024, ' ');
    struct Case {
        std::string message;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases{
        {large_save, std::nullopt},
        {R"({"command":"delete_everything","args":{"x":")" + std::string(600 * 1024, 'y') + R"("}})",
            "Command delete_everything not found"},
        {"{" + padding, std::nullopt},
    };
    for (const auto& c : cases) {
        m_shell.pool.clear();
        m_shell.recent_documents.clear();
        std::optional<Outcome> answered;
        route(c.message, answered);
        // Each large message, even an unknown or malformed one, is decoded in the pool work, so no
        // answer, not even an error, comes back during routing.
        ASSERT_FALSE(answered) << "answered on the UI thread";
        ASSERT_EQ(m_shell.pool.size(), 1u);
        auto& [work, reply] = m_shell.pool[0];
        reply.send(work());
        ASSERT_TRUE(answered);
        // Only the first case, the large save, succeeds: the file must hold every byte and be
        // recorded once.
        if (&c == &cases[0]) {
            ASSERT_TRUE(*answered) << answered->error();
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
            EXPECT_EQ(m_shell.recent_documents, std::vector<std::string>{file});
            continue;
        }
        ASSERT_FALSE(*answered);
        if (c.error)
            EXPECT_EQ(answered->error(), *c.error);
        EXPECT_FALSE(answered->error().empty());
        EXPECT_TRUE(m_shell.recent_documents.empty());
    }
}

// Destroying a Reply that never sent still calls its callback, with an error outcome.
TEST(Reply, DroppedUnsentAnswersWithAnErrorSoACallNeverHangs)
{
    std::optional<Outcome> answered;
    {
        platform::Reply reply([&](Outcome outcome) { answered = outcome; });
    }
    ASSERT_TRUE(answered);
    EXPECT_FALSE(*answered);
}

TEST(Reply, MovingHandsOverTheAnswer)
{
    std::vector<int> answered;
    platform::Reply first([&](Outcome) { answered.push_back(1); });
    platform::Reply second([&](Outcome) { answered.push_back(2); });
    // Move construction hands first's callback to moved.
    platform::Reply moved(std::move(first));
    second = std::move(moved); // the call `second` owed is dropped, so answered
    second.send(json(nullptr));
    // 2 comes first because second's own callback fired with an error when it was overwritten; the
    // send then reached first's callback through the moved reply.
    EXPECT_EQ(answered, (std::vector<int>{2, 1}));
}

TEST(Reply, SendsOnlyOnce)
{
    int sent = 0;
    platform::Reply reply([&](Outcome) { ++sent; });
    // The second send is ignored; the callback runs once.
    reply.send(json(1));
    reply.send(json(2));
    EXPECT_EQ(sent, 1);
}

TEST(EventDispatchScript, PayloadTravelsAsJsonNeverAsRawText)
{
    // The payload is serialized as JSON, so each backslash is doubled, and the call runs only when
    // window.__velloranEvents exists.
    EXPECT_EQ(platform::event_dispatch_script("file://open-external", json("C:\\Notes\\Plan.MD")),
              R"(window.__velloranEvents && window.__velloranEvents.dispatch("file://open-external", "C:\\Notes\\Plan.MD");)");
    // Quotes, a closing script tag and line separators cannot break out.
    auto script = platform::event_dispatch_script("e", json("\"); alert(1); (\"</script>\u2028"));
    EXPECT_NE(script.find(R"(\"); alert(1); (\"</script>\u2028")"), std::string::npos) << script;
    // Damaged text is replaced, not thrown on.
    EXPECT_NO_THROW(platform::event_dispatch_script("e", json(std::string("bad\xff"))));
    // A null payload is written as the JSON literal null.
    EXPECT_EQ(platform::event_dispatch_script("window://close-requested", nullptr),
              R"(window.__velloranEvents && window.__velloranEvents.dispatch("window://close-requested", null);)");
}

} // namespace
