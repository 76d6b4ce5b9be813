#include "app/startup_document.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velloran::app::find_startup_documents;
using velloran::app::has_markdown_extension;

// A scratch folder holding the files a case names; the process works inside
// it so that relative arguments resolve against it, as they would for a user.
class StartupDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        m_dir = fs::temp_directory_path() / ("velloran-startup-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }
    static void touch(const std::string& name) { std::ofstream(name) << "# note\n"; }

    fs::path m_previous;
    fs::path m_dir;
};

struct Case {
    const char* name;
    std::vector<std::string> files;   // created before the run
    std::vector<std::string> folders; // created before the run
    std::vector<std::string> arguments;
    std::vector<std::string> expected;
};

class StartupDocumentCases : public StartupDocument, public ::testing::WithParamInterface<Case> {};

TEST_P(StartupDocumentCases, KeepsEveryQualifyingArgumentInOrder)
{
    const auto& c = GetParam();
    for (const auto& file : c.files)
        touch(file);
    for (const auto& folder : c.folders)
        fs::create_directories(folder);
    EXPECT_EQ(find_startup_documents(c.arguments), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupDocumentCases,
    ::testing::Values(
        Case{"case_kept", {"Plan.MD"}, {}, {"Plan.MD"}, {"Plan.MD"}},
        Case{"other_kind_skipped",
             {"notes.txt", "readme.markdown"}, {}, {"notes.txt", "readme.markdown"}, {"readme.markdown"}},
        Case{"missing_file_skipped", {"here.md"}, {}, {"gone.md", "here.md"}, {"here.md"}},
        Case{"folder_counts_as_existing", {}, {"notes.md"}, {"notes.md"}, {"notes.md"}},
        Case{"no_arguments", {}, {}, {}, {}},
        Case{"all_in_order", {"a.md", "b.md", "c.txt"}, {}, {"b.md", "c.txt", "gone.md", "a.md", "b.md"},
             {"b.md", "a.md", "b.md"}},
        Case{"relative_path_kept_as_given", {"a.mkd"}, {"sub"}, {"./sub/../a.mkd"}, {"./sub/../a.mkd"}},
        // Options are gone by now: a name after "--" may start with dashes.
        Case{"dashes_are_a_name", {"--x.md", "-y.md"}, {}, {"--x.md"}, {"--x.md"}},
        Case{"extension_needs_the_dot", {"readmemd", "notes.mdx"}, {}, {"readmemd", "notes.mdx"}, {}},
        Case{"unicode_name", {"Überblick.MDOWN"}, {}, {"Überblick.MDOWN"}, {"Überblick.MDOWN"}},
        Case{"invalid_utf8_skipped", {"bad\xff.md", "good.mkdn"}, {}, {"bad\xff.md", "good.mkdn"}, {"good.mkdn"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownExtension, MatchesTheFiveExtensionsInAnyCase)
{
    for (const char* name : {"a.md", "a.MD", "a.Markdown", "a.mdown", "a.MKD", "a.mkdn", "dir.x/a.md"})
        EXPECT_TRUE(has_markdown_extension(name)) << name;
    for (const char* name : {"a.txt", "a.md.txt", "md", "a.mkdnx", "a.m d", "a.", ""})
        EXPECT_FALSE(has_markdown_extension(name)) << name;
}

TEST(MarkdownExtension, LowerCasesWithUnicodeRules)
{
    // KELVIN SIGN lower-cases to "k": the whole argument is lower-cased the
    // way the user reads it, not byte by byte.
    EXPECT_TRUE(has_markdown_extension("note.M\u212AD"));
}

} // namespace
