/*
 * Checks how the record of open tabs is cleaned when read from JSON, and how it is written to and
 * read back from session.json in the data directory. session_from_json keeps only tabs whose path
 * starts with a slash and is valid UTF-8. It turns bad cursor and top numbers into zero and points
 * active at the same tab among those kept, or else at the first. write_session and read_session
 * locate the file through env(). Missing, oversized or unparsable files read as an empty Session.
 */
#include "core_test_support.hpp"

#include "commands/session_store.hpp"

namespace velloran::testing {
namespace {

using commands::Session;
using commands::SessionTab;

struct ReadCase {
    const char* label;
    const char* sent; // JSON text as the page sends it or a file holds it
    Session expected;
};

class SessionFromJson : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SessionFromJson, KeepsOnlyTabsTheNextStartCanOpen)
{
    EXPECT_EQ(commands::session_from_json(nlohmann::json::parse(GetParam().sent)), GetParam().expected);
}

// Session holds the tab list and then the active index, and each tab is path, cursor, top; a
// missing number reads as 0. In dropped_before_active, active 3 named /c.md, the only tab kept, so
// it becomes 0.
INSTANTIATE_TEST_SUITE_P(Values, SessionFromJson,
    ::testing::Values(
        ReadCase{"whole", R"({"tabs":[{"path":"/a.md","cursor":3,"top":0},{"path":"/b.md","cursor":0,"top":90}],"active":1})",
            Session{{{"/a.md", 3, 0}, {"/b.md", 0, 90}}, 1}},
        ReadCase{"not_an_object", "[1,2]", Session{}},
        ReadCase{"no_tabs", R"({"active":2})", Session{}},
        // The active tab is found again among the tabs that stay.
        ReadCase{"dropped_before_active",
            R"({"tabs":[{"path":"relative.md"},{"cursor":1},"x",{"path":"/c.md","cursor":5}],"active":3})",
            Session{{{"/c.md", 5, 0}}, 0}},
        ReadCase{"active_dropped", R"({"tabs":[{"path":"/a.md"},{"path":"b.md"}],"active":1})",
            Session{{{"/a.md", 0, 0}}, 0}},
        ReadCase{"active_out_of_range", R"({"tabs":[{"path":"/a.md"}],"active":7})", Session{{{"/a.md", 0, 0}}, 0}},
        ReadCase{"bad_numbers", R"({"tabs":[{"path":"/a.md","cursor":-4,"top":1.5}],"active":-1})",
            Session{{{"/a.md", 0, 0}}, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SessionFromJsonBytes, PathThatIsNotUtf8IsDropped)
{
    auto value = nlohmann::json::parse(R"({"tabs":[{"path":"/x.md"},{"path":"/ok.md"}],"active":1})");
    // The bad byte is set after parsing because the JSON parser refuses such bytes inside text.
    value["tabs"][0]["path"] = "/\xff.md";
    EXPECT_EQ(commands::session_from_json(value), (Session{{{"/ok.md", 0, 0}}, 0}));
}

class SessionStoreTest : public CoreTest {
protected:
    fs::path session_file() const { return data_dir() / "session.json"; }
};

TEST_F(SessionStoreTest, WrittenSessionIsReadBack)
{
    const Session session{{{"/home/u/ä b.md", 12, 40}, {"/tmp/x.md", 0, 0}}, 1};
    ASSERT_TRUE(commands::write_session(env(), session).has_value());
    EXPECT_EQ(commands::read_session(env()), session);
    // A second close replaces the record whole.
    const Session later{{{"/tmp/y.md", 1, 2}}, 0};
    ASSERT_TRUE(commands::write_session(env(), later).has_value());
    EXPECT_EQ(commands::read_session(env()), later);
}

TEST_F(SessionStoreTest, NothingStoredIsNoSessionAndCreatesNothing)
{
    EXPECT_EQ(commands::read_session(env()), Session{});
    // A first start with no record must not create the xdg directory under root().
    EXPECT_FALSE(fs::exists(root() / "xdg"));
}

TEST_F(SessionStoreTest, UnreadableFilesAreNoSession)
{
    for (const char* bytes : {"{\"tabs\": [", "\xff\xfe", ""}) {
        write_bytes(session_file(), bytes);
        EXPECT_EQ(commands::read_session(env()), Session{}) << bytes;
    }
    // One byte past session_size_limit is refused whatever the bytes are.
    write_bytes(session_file(), std::string(commands::session_size_limit + 1, ' '));
    EXPECT_EQ(commands::read_session(env()), Session{});
}

TEST_F(SessionStoreTest, FailedWriteKeepsTheFormerRecord)
{
    const Session session{{{"/a.md", 1, 1}}, 0};
    ASSERT_TRUE(commands::write_session(env(), session).has_value());
    // Read and search stay but write goes, so no new record can be made in the folder.
    fs::permissions(data_dir(), fs::perms::owner_read | fs::perms::owner_exec);
    // A process allowed to write regardless of permissions, such as root, would make the check
    // meaningless, so the test skips there.
    if (::access(data_dir().c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with the power to write anywhere";
    EXPECT_FALSE(commands::write_session(env(), Session{{{"/b.md", 0, 0}}, 0}).has_value());
    // Write permission returns before the read-back, which must still find the first record whole.
    fs::permissions(data_dir(), fs::perms::owner_all);
    EXPECT_EQ(commands::read_session(env()), session);
}

} // namespace
} // namespace velloran::testing
