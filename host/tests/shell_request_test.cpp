/*
 * Checks how messages from the page to the native shell are decoded and how shell data is shaped
 * for the page. decode_shell_request parses a JSON object with a string op and an object args into
 * one request type per operation. On anything else it returns an error text worded like the
 * bridge's. The remaining tests cover helpers used around those requests: the vault change
 * payload, which addresses may be opened, how a save dialog's default path splits into folder and
 * name, and the case-blind glob made for a filter extension.
 */
#include "platform/shell_request.hpp"

#include "commands/disk_stamp.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velloran::platform;

TEST(ShellRequest, DecodesEachOperation)
{
    // A filter's extensions keep their order, and "*" is kept as an ordinary entry at decode time.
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

    // Optional arguments: null is as good as leaving them out.
    auto bare = decode_shell_request(
        R"({"op":"save_dialog","args":{"defaultPath":null,"filters":null,"directory":null}})");
    ASSERT_TRUE(bare) << bare.error();
    // A null default path is the empty string, null filters an empty list and null directory
    // false. A key the operation does not use, like directory on save_dialog, is accepted.
    EXPECT_EQ(std::get<SaveDialogRequest>(*bare).default_path, "");
    EXPECT_TRUE(std::get<SaveDialogRequest>(*bare).filters.empty());
    auto plain = decode_shell_request(R"({"op":"open_dialog","args":{"directory":null}})");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_FALSE(std::get<OpenDialogRequest>(*plain).directory);
    EXPECT_FALSE(std::get<OpenDialogRequest>(*plain).multiple);

    auto url = decode_shell_request(R"({"op":"open_url","args":{"url":"https://example.org/"}})");
    ASSERT_TRUE(url);
    EXPECT_EQ(std::get<OpenUrlRequest>(*url).url, "https://example.org/");

    auto answer = decode_shell_request(R"({"op":"close_answer","args":{"close":true}})");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::get<CloseAnswer>(*answer).close);

    // The stamp goes through stamp_to_json, the same form save_document takes, and a null stamp
    // and a missing one both decode as no known stamp.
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

    // An operation with no args key at all is accepted.
    auto spelling = decode_shell_request(R"({"op":"enable_spell_checking"})");
    ASSERT_TRUE(spelling) << spelling.error();
    EXPECT_TRUE(std::holds_alternative<EnableSpellChecking>(*spelling));

    auto clipboard = decode_shell_request(R"({"op":"clipboard_image","args":{}})");
    ASSERT_TRUE(clipboard) << clipboard.error();
    EXPECT_TRUE(std::holds_alternative<ReadClipboardImage>(*clipboard));
    auto vault = decode_shell_request(R"({"op":"watch_vault","args":{"root":"/notes"}})");
    ASSERT_TRUE(vault) << vault.error();
    EXPECT_EQ(std::get<WatchVaultRequest>(*vault).root, "/notes");
    // A closed vault: the watches go.
    for (const char* closed : {R"({"op":"watch_vault","args":{"root":null}})", R"({"op":"watch_vault","args":{}})"}) {
        auto none = decode_shell_request(closed);
        ASSERT_TRUE(none) << none.error();
        EXPECT_EQ(std::get<WatchVaultRequest>(*none).root, std::nullopt);
    }
}

TEST(ShellRequest, VaultChangesReachThePageAsTheListingWouldShowThem)
{
    velloran::commands::VaultChanges changes;
    // This path holds a byte that is not valid UTF-8, and the payload must carry valid text in its
    // place.
    changes.added.push_back({"/v/caf\xE9.md", "", 3});
    changes.added.push_back({"/v/a.md", "a.md", 12});
    changes.removed.push_back("/v/gone.md");
    auto payload = vault_changed_payload("/v", changes);
    EXPECT_EQ(payload["added"][0]["path"], "/v/caf\xEF\xBF\xBD.md");
    // It is erased so the rest can be compared as an exact dump. Keys appear in the order the
    // payload was built, not alphabetically, and each added file gets isDir false and modified 0.
    payload["added"].erase(0);
    EXPECT_EQ(payload.dump(), R"({"root":"/v","added":[{"path":"/v/a.md","name":"a.md","isDir":false,"size":12,"modified":0}],)"
                              R"("removed":["/v/gone.md"],"rescanning":false})");
}

struct Malformed {
    const char* name;
    const char* message;
    const char* error_part;
};

class MalformedShellRequest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedShellRequest, AnswersWithAnErrorText)
{
    // Errors take three shapes. "invalid message:" marks a bad envelope and "Command ... not
    // found" an unknown op. "invalid args `key` for command `op`:" names the innermost key at
    // fault, such as extensions inside a filter or path inside a file entry.
    auto request = decode_shell_request(GetParam().message);
    ASSERT_FALSE(request);
    // Only part of each text is compared; 1e400 fails while parsing, before any key is looked at,
    // so it counts as an envelope error.
    EXPECT_NE(request.error().find(GetParam().error_part), std::string::npos) << request.error();
}

// The shell's operations fail with the bridge's own texts.
INSTANTIATE_TEST_SUITE_P(
    Messages, MalformedShellRequest,
    ::testing::Values(
        Malformed{"not_json", "{op:", "invalid message: parse error"},
        Malformed{"array", "[1]", "invalid message: expected a JSON object"},
        Malformed{"no_op", R"({"args":{}})", "invalid message: expected a string `op`"},
        Malformed{"unknown_op", R"({"op":"run_shell","args":{}})", "Command run_shell not found"},
        Malformed{"args_not_object", R"({"op":"open_url","args":"x"})",
                  "invalid message: `args` of command `open_url` is not an object"},
        Malformed{"url_missing", R"({"op":"open_url","args":{}})",
                  "invalid args `url` for command `open_url`: command open_url missing required key url"},
        Malformed{"close_not_bool", R"({"op":"close_answer","args":{"close":"yes"}})",
                  "invalid args `close` for command `close_answer`: invalid type: string \"yes\", expected a boolean"},
        Malformed{"filter_without_extensions", R"({"op":"open_dialog","args":{"filters":[{"name":"A"}]}})",
                  "invalid args `extensions` for command `open_dialog`: command open_dialog missing required key "
                  "extensions"},
        Malformed{"extension_not_string", R"({"op":"save_dialog","args":{"filters":[{"name":"A","extensions":[1]}]}})",
                  "invalid args `extensions` for command `save_dialog`: invalid type: integer `1`, expected a string"},
        Malformed{"filters_not_array", R"({"op":"save_dialog","args":{"filters":{}}})",
                  "invalid args `filters` for command `save_dialog`: invalid type: map, expected a sequence"},
        Malformed{"flag_not_bool", R"({"op":"open_dialog","args":{"multiple":1}})",
                  "invalid args `multiple` for command `open_dialog`: invalid type: integer `1`, expected a boolean"},
        Malformed{"files_missing", R"({"op":"watch_files","args":{}})",
                  "invalid args `files` for command `watch_files`: command watch_files missing required key files"},
        Malformed{"file_without_path", R"({"op":"watch_files","args":{"files":[{"stamp":null}]}})",
                  "invalid args `path` for command `watch_files`: command watch_files missing required key path"},
        Malformed{"stamp_made_up", R"({"op":"watch_files","args":{"files":[{"path":"/a.md","stamp":{"size":1}}]}})",
                  "invalid args `stamp` for command `watch_files`: expected a disk stamp from read_document or "
                  "save_document"},
        Malformed{"number_out_of_range", R"({"op":"open_url","args":{"url":"x","n":1e400}})",
                  "invalid message: number overflow parsing '1e400'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellRequest, RefusesMessagesNestedTooDeep)
{
    // The brackets open inside args, already two levels deep, and the reported column depends on
    // that prefix, so only the fixed start and end of the text are checked.
    std::string deep = R"({"op":"open_url","args":{"url":"x","n":)" + std::string(100'000, '[') +
                       std::string(100'000, ']') + "}}";
    auto request = decode_shell_request(deep);
    ASSERT_FALSE(request);
    EXPECT_TRUE(request.error().starts_with("invalid message: parse error at line 1, column ")) << request.error();
    EXPECT_TRUE(request.error().ends_with(": nesting deeper than 256 levels")) << request.error();
}

struct UrlCase {
    const char* url;
    bool openable;
};

class OpenableUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenableUrl, OnlyWebMailAndPhoneAddressesLeave)
{
    // Only http, https, mailto and tel pass, in any case. http and https need two slashes and then
    // a host. Any space or control character, anything before the scheme, or no scheme at all
    // refuses the address.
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
        // Without a slash the folder is empty; a file at the root keeps "/" as its folder, and a
        // trailing slash leaves the name empty.
        auto start = split_default_path(c.path);
        EXPECT_EQ(start.folder, c.folder) << c.path;
        EXPECT_EQ(start.name, c.name) << c.path;
    }
}

TEST(FilterPattern, MatchesExtensionsInAnyCase)
{
    // Each letter becomes a bracket pair of its lower and upper case behind a "*." prefix. Digits
    // and dots are copied as they are, and "*" alone matches every file.
    EXPECT_EQ(pattern_for_extension("md"), "*.[mM][dD]");
    EXPECT_EQ(pattern_for_extension("MD"), "*.[mM][dD]");
    EXPECT_EQ(pattern_for_extension("*"), "*");
    EXPECT_EQ(pattern_for_extension("tar.gz2"), "*.[tT][aA][rR].[gG][zZ]2");
    // A wildcard inside an extension is taken literally.
    EXPECT_EQ(pattern_for_extension("a*"), "*.[aA][*]");
}

} // namespace
