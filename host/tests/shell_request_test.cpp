#include "platform/shell_request.hpp"

#include "commands/disk_stamp.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velloran::platform;

TEST(ShellRequest, DecodesEachOperation)
{
    auto open = decode_shell_request(
        R"({"op":"open_dialog","args":{"multiple":true,"directory":false,
            "filters":[{"name":"Markdown","extensions":["md","markdown"]},{"name":"All Files","extensions":["*"]}]}})");
    ASSERT_TRUE(open) << open.error();
    auto& dialog = std::get<OpenDialogRequest>(*open);
    EXPECT_TRUE(dialog.multiple);
    EXPECT_FALSE(dialog.directory);
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].name, "Markdown");
    EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"md", "markdown"}));

    auto folder = decode_shell_request(R"({"op":"open_dialog","args":{"directory":true,"filters":[]}})");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::get<OpenDialogRequest>(*folder).directory);

    auto save = decode_shell_request(R"({"op":"save_dialog","args":{"defaultPath":"notes/a.md","filters":[]}})");
    ASSERT_TRUE(save);
    EXPECT_EQ(std::get<SaveDialogRequest>(*save).default_path, "notes/a.md");

    auto url = decode_shell_request(R"({"op":"open_url","args":{"url":"https://example.org/"}})");
    ASSERT_TRUE(url);
    EXPECT_EQ(std::get<OpenUrlRequest>(*url).url, "https://example.org/");

    auto answer = decode_shell_request(R"({"op":"close_answer","args":{"close":true}})");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::get<CloseAnswer>(*answer).close);

    velloran::commands::DiskStamp stamp{3, 4, 5, 6, 7, 8, 9};
    auto watch = decode_shell_request(
        R"({"op":"watch_files","args":{"files":[{"path":"/a.md","stamp":)" + velloran::commands::stamp_to_json(stamp).dump()
        + R"(},{"path":"/b.md","stamp":null},{"path":"/c.md"}]}})");
    ASSERT_TRUE(watch) << watch.error();
    const auto& files = std::get<WatchFilesRequest>(*watch).files;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "/a.md");
    EXPECT_EQ(files[0].known, stamp);
    EXPECT_EQ(files[1].known, std::nullopt);
    EXPECT_EQ(files[2].path, "/c.md");

    auto spelling = decode_shell_request(R"({"op":"enable_spell_checking"})");
    ASSERT_TRUE(spelling) << spelling.error();
    EXPECT_TRUE(std::holds_alternative<EnableSpellChecking>(*spelling));
}

struct Malformed {
    const char* name;
    const char* message;
    const char* error_part;
};

class MalformedShellRequest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedShellRequest, AnswersWithAnErrorText)
{
    auto request = decode_shell_request(GetParam().message);
    ASSERT_FALSE(request);
    EXPECT_NE(request.error().find(GetParam().error_part), std::string::npos) << request.error();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MalformedShellRequest,
    ::testing::Values(
        Malformed{"not_json", "{op:", "not a JSON object"},
        Malformed{"array", "[1]", "not a JSON object"},
        Malformed{"no_op", R"({"args":{}})", "no operation"},
        Malformed{"unknown_op", R"({"op":"run_shell","args":{}})", "Shell operation run_shell not found"},
        Malformed{"args_not_object", R"({"op":"open_url","args":"x"})", "args must be an object"},
        Malformed{"url_missing", R"({"op":"open_url","args":{}})", "url must be a string"},
        Malformed{"close_not_bool", R"({"op":"close_answer","args":{"close":"yes"}})", "close must be a boolean"},
        Malformed{"filter_without_extensions", R"({"op":"open_dialog","args":{"filters":[{"name":"A"}]}})",
                  "a filter needs"},
        Malformed{"extension_not_string", R"({"op":"save_dialog","args":{"filters":[{"name":"A","extensions":[1]}]}})",
                  "extension must be a string"},
        Malformed{"flag_not_bool", R"({"op":"open_dialog","args":{"multiple":1}})", "multiple must be a boolean"},
        Malformed{"files_missing", R"({"op":"watch_files","args":{}})", "files must be an array"},
        Malformed{"file_without_path", R"({"op":"watch_files","args":{"files":[{"stamp":null}]}})", "needs a path"},
        Malformed{"stamp_made_up", R"({"op":"watch_files","args":{"files":[{"path":"/a.md","stamp":{"size":1}}]}})",
                  "a stamp must be one the host gave"},
        Malformed{"number_out_of_range", R"({"op":"open_url","args":{"url":"x","n":1e400}})", "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellRequest, RefusesMessagesNestedTooDeep)
{
    std::string deep = R"({"op":"open_url","args":{"url":"x","n":)" + std::string(100'000, '[') +
                       std::string(100'000, ']') + "}}";
    auto request = decode_shell_request(deep);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error(), "shell message is not a JSON object");
}

struct UrlCase {
    const char* url;
    bool openable;
};

class OpenableUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenableUrl, OnlyWebMailAndPhoneAddressesLeave)
{
    EXPECT_EQ(is_openable_url(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenableUrl,
    ::testing::Values(UrlCase{"https://example.org/a?b=c#d", true}, UrlCase{"http://localhost:8080/", true},
                      UrlCase{"HTTPS://EXAMPLE.ORG/", true}, UrlCase{"mailto:someone@example.org", true},
                      UrlCase{"tel:+441234567890", true}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"velloran://app/index.html", false},
                      UrlCase{"ftp://example.org/", false}, UrlCase{"smb://server/share", false},
                      UrlCase{"https:example.org", false}, UrlCase{"https:///etc/passwd", false},
                      UrlCase{"http://exa mple.org/", false}, UrlCase{"https://example.org/\n", false},
                      UrlCase{"-https://example.org/", false}, UrlCase{"example.org", false},
                      UrlCase{"", false}));

TEST(SaveDialogStart, SplitsFolderAndName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (auto c : {Case{"untitled.md", "", "untitled.md"}, Case{"/home/a/notes/plan.md", "/home/a/notes", "plan.md"},
                   Case{"notes/plan.md", "notes", "plan.md"}, Case{"/plan.md", "/", "plan.md"},
                   Case{"notes/", "notes", ""}, Case{"", "", ""}}) {
        auto start = split_default_path(c.path);
        EXPECT_EQ(start.folder, c.folder) << c.path;
        EXPECT_EQ(start.name, c.name) << c.path;
    }
}

TEST(FilterPattern, MatchesExtensionsInAnyCase)
{
    EXPECT_EQ(pattern_for_extension("md"), "*.[mM][dD]");
    EXPECT_EQ(pattern_for_extension("MD"), "*.[mM][dD]");
    EXPECT_EQ(pattern_for_extension("*"), "*");
    EXPECT_EQ(pattern_for_extension("tar.gz2"), "*.[tT][aA][rR].[gG][zZ]2");
    // A wildcard inside an extension is taken literally.
    EXPECT_EQ(pattern_for_extension("a*"), "*.[aA][*]");
}

} // namespace
