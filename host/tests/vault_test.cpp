/*
 * Tests the vault commands, mostly through call and the command table: listing the Markdown files
 * under a root, the same listing sent as batched text, line search with its limits, note creation
 * and the remembered vault root. VaultTest puts the vault in a "vault" folder under the test root,
 * and its helpers reduce command results to relative names or hit texts. Listings are checked for
 * which files and folders are walked and in what order. Searches are checked against walk_vault's
 * order and against reference_hits, a plain line-by-line reader.
 */
#include "core_test_support.hpp"

#include "bridge/command_table.hpp"
#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <sys/resource.h>

#include <cctype>

namespace velloran::testing {
namespace {

class VaultTest : public CoreTest {
protected:
    fs::path vault() const { return root() / "vault"; }
    std::string vault_path() const { return vault().string(); }

    void add(const std::string& relative, std::string_view content = "x") { write_bytes(vault() / relative, content); }

    std::vector<std::string> listed_names()
    {
        std::vector<std::string> names;
        json entries = call("list_vault_files", {{"root", vault_path()}}).value();
        for (const auto& entry : entries)
            names.push_back(entry["path"].get<std::string>().substr(vault_path().size() + 1));
        return names;
    }

    json search(const std::string& query) { return call("search_vault", {{"root", vault_path()}, {"query", query}}).value(); }

    std::vector<std::string> hit_texts(const std::string& query)
    {
        std::vector<std::string> texts;
        for (const auto& hit : search(query))
            texts.push_back(hit["text"]);
        return texts;
    }
};

TEST_F(VaultTest, ListsMarkdownByExtensionIgnoringCase)
{
    for (const char* name : {"README.MD", "notes.markdown", "a.Mdown", "b.mkd", "c.MKDN", "notes.txt",
             "notes.md.bak", ".hidden.md", "md", "x.mkdnx"})
        add(name);
    // Five extensions in any case count, and ".hidden.md" is dropped as a dot name. The order is
    // by lower-cased name, so README.MD comes last although "R" sorts before "a" as a byte.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"a.Mdown", "b.mkd", "c.MKDN", "notes.markdown", "README.MD"}));
}

TEST_F(VaultTest, SkipsDotNamesAndBuildFoldersWithCase)
{
    for (const char* name : {".git/a.md", ".obsidian/b.md", "node_modules/c.md", "target/d.md", "deep/target/e.md",
             "Target/f.md", "Node_Modules/g.md", "keep/h.md"})
        add(name);
    add("target.md"); // only the exact names are skipped
    // Only folders named exactly node_modules or target, or starting with a dot, are skipped, at
    // any depth. The files come out ordered by their own lower-cased names, not by their folders.
    EXPECT_EQ(listed_names(),
        (std::vector<std::string>{"Target/f.md", "Node_Modules/g.md", "keep/h.md", "target.md"}));
}

TEST_F(VaultTest, FindsFilesEightLevelsDownButNotNine)
{
    add("1/2/3/4/5/6/7/8/eight.md");
    add("1/2/3/4/5/6/7/8/9/nine.md");
    // eight.md lies eight folders below the root and is found; nine.md, one level deeper, is not.
    EXPECT_EQ(listed_names(), std::vector<std::string>{"1/2/3/4/5/6/7/8/eight.md"});
}

TEST_F(VaultTest, EntriesCarryPathNameSizeAndModification)
{
    add("sub/Plan.md", "12345");
    fs::last_write_time(vault() / "sub/Plan.md",
        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1'700'000'000}}));
    auto entries = call("list_vault_files", {{"root", vault_path()}}).value();
    ASSERT_EQ(entries.size(), 1u);
    // The modification time was set to 1,700,000,000 seconds and is reported in milliseconds,
    // hence 1,700,000,000,000; the size is the byte count of "12345".
    EXPECT_EQ(entries[0], json({{"path", vault_path() + "/sub/Plan.md"}, {"name", "Plan.md"}, {"isDir", false},
                              {"size", 5}, {"modified", 1'700'000'000'000}}));
    // A root given with a trailing slash is not doubled.
    auto slashed = call("list_vault_files", {{"root", vault_path() + "/"}}).value();
    EXPECT_EQ(slashed[0]["path"], vault_path() + "/sub/Plan.md");
}

TEST_F(VaultTest, SortsByLowerCasedNameStablyAcrossFolders)
{
    add("Ideas.md");
    add("sub/ideas.md");
    add("sub/b.md");
    add("c.md");
    add("Éclair.md");
    add("ab.md");
    add("a.md");
    // walk_vault gives the unsorted walk order, which decides how the two names that lower-case
    // alike must stay ordered.
    auto walked = commands::walk_vault(vault_path()).value();
    std::vector<std::string> ideas_in_walk_order;
    for (const auto& entry : walked)
        if (entry.name == "Ideas.md" || entry.name == "ideas.md")
            ideas_in_walk_order.push_back(entry.path.substr(vault_path().size() + 1));

    auto names = listed_names();
    // "a.md" < "ab.md" because "." (0x2E) < "b"; é's bytes (0xC3 ...) sort after ASCII.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "a.md");
    EXPECT_EQ(names[1], "ab.md");
    EXPECT_EQ(names[2], "sub/b.md");
    EXPECT_EQ(names[3], "c.md");
    // "Ideas.md" and "ideas.md" have equal keys, so a stable sort keeps them in walk order,
    // between "c.md" and "Éclair.md".
    EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.begin() + 6), ideas_in_walk_order);
    EXPECT_EQ(names[6], "Éclair.md");
}

TEST_F(VaultTest, BrokenLinkIsListedWithSizeZeroAndLinkedFoldersAreWalked)
{
    fs::create_directories(vault());
    fs::create_symlink(root() / "nowhere.md", vault() / "broken.md");
    // This file lies outside the vault and is reached only through the "linked" folder link made
    // next.
    add("../elsewhere/inside.md", "abc");
    fs::create_directory_symlink(root() / "elsewhere", vault() / "linked");
    auto entries = call("list_vault_files", {{"root", vault_path()}}).value();
    ASSERT_EQ(entries.size(), 2u);
    // The broken link is listed with size 0, and first, because "broken.md" sorts before
    // "inside.md".
    EXPECT_EQ(entries[0]["name"], "broken.md");
    EXPECT_EQ(entries[0]["size"], 0);
    EXPECT_EQ(entries[1]["path"], vault_path() + "/linked/inside.md");
    EXPECT_EQ(entries[1]["size"], 3);
}

TEST_F(VaultTest, LinksBackUpTheTreeAreNotWalkedAgain)
{
    // Four links into the vault itself made the walk grow as the eighth power
    // of their number (87,381 entries) before the depth limit ended it.
    add("note.md");
    add("sub/inner.md");
    for (const char* name : {"loop1", "loop2", "loop3", "loop4"})
        fs::create_directory_symlink(vault(), vault() / name);
    fs::create_directory_symlink(vault() / "sub", vault() / "sub" / "self");
    fs::create_directory_symlink(vault(), vault() / "sub" / "up");
    // A link to a folder off the way down is walked like any other folder.
    add("../beside/linked.md");
    fs::create_directory_symlink(root() / "beside", vault() / "sub" / "beside");
    // None of the links back to the vault or to "sub" adds entries. "beside" is not on the way
    // down, so its file is listed under the link's path. The order is by lower-cased file name:
    // inner, linked, note.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"sub/inner.md", "sub/beside/linked.md", "note.md"}));
}

TEST_F(VaultTest, PipesAndDevicesAreNeitherListedNorRead)
{
    add("a.md", "needle\n");
    ASSERT_EQ(::mkfifo((vault() / "pipe.md").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", vault() / "zero.md");
    fs::create_symlink("/dev/null", vault() / "null.md");
    // A pipe and links to devices are left out of the listing. A pipe with no writer would block
    // an open for reading, so the search returning at all shows that it is never opened.
    EXPECT_EQ(listed_names(), std::vector<std::string>{"a.md"});
    EXPECT_EQ(hit_texts("needle"), std::vector<std::string>{"needle"});
}

TEST_F(VaultTest, MissingRootListsNothingButSearchFails)
{
    // A missing root lists as an empty array, but a search on it fails with the system's text for
    // a missing file.
    EXPECT_EQ(call("list_vault_files", {{"root", path_of("absent")}}).value(), json::array());
    EXPECT_EQ(call("search_vault", {{"root", path_of("absent")}, {"query", "abc"}}).error(),
        "No such file or directory (os error 2)");
}

TEST_F(VaultTest, RootThatIsAFileFails)
{
    add("file.md");
    std::string file = (vault() / "file.md").string();
    EXPECT_EQ(call("list_vault_files", {{"root", file}}).error(), "Not a directory (os error 20)");
}

// The page reads the listing as text, a JSON array of a batch of entries per
// line: the same entries in the same order as the one array.
TEST_F(VaultTest, BatchedListingHoldsTheListingInOrder)
{
    auto batches_of = [&](const std::string& root) {
        std::vector<json> lines;
        std::string text = call("list_vault_batches", {{"root", root}}).value().get<std::string>();
        // Each batch is one line holding a JSON array, so the whole text is empty or ends with a
        // newline; end + 1 steps past each newline.
        EXPECT_TRUE(text.empty() || text.ends_with('\n'));
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            lines.push_back(json::parse(text.substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    };
    // A missing root gives empty text rather than an error, just as the plain listing gives an
    // empty array.
    EXPECT_TRUE(batches_of(path_of("absent")).empty());

    const std::size_t count = bridge::vault_listing_batch + 1;
    for (std::size_t index = 0; index < count; ++index)
        add((index % 2 ? "a/" : "") + std::to_string(count - index) + ".md");
    add("not-a-note.txt");
    auto lines = batches_of(vault_path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), bridge::vault_listing_batch);
    json joined = json::array();
    for (const auto& line : lines)
        for (const auto& entry : line)
            joined.push_back(entry);
    // Joined in order, the batches must give the same array as list_vault_files.
    EXPECT_EQ(joined, call("list_vault_files", {{"root", vault_path()}}).value());

    std::string file = (vault() / "a" / "1000.md").string();
    // A file as root fails with the same text as the plain listing.
    EXPECT_EQ(call("list_vault_batches", {{"root", file}}).error(), "Not a directory (os error 20)");
}

TEST_F(VaultTest, UnreadableSubfolderFailsTheWholeWalk)
{
    add("ok.md");
    add("closed/secret.md");
    fs::permissions(root(), static_cast<fs::perms>(0755));
    fs::permissions(vault(), static_cast<fs::perms>(0755));
    fs::permissions(vault() / "closed", static_cast<fs::perms>(0700));
    // run_as_nobody runs the calls as another user, who can enter the vault but not "closed". Both
    // the listing and the search then fail as a whole instead of skipping that folder.
    std::string outcome = run_as_nobody([&] {
        auto listed = commands::list_vault_files(vault_path());
        auto searched = commands::search_vault(vault_path(), "xx");
        return (listed ? std::string("listed") : listed.error()) + "|"
            + (searched ? std::string("searched") : searched.error());
    });
    EXPECT_EQ(outcome, "Permission denied (os error 13)|Permission denied (os error 13)");
}

TEST_F(VaultTest, SearchMatchesLinesIgnoringCase)
{
    add("a.md", "first ABC line\r\nnothing\r\nabc again\r\nAbC\r\n");
    auto hits = search("aBc");
    ASSERT_EQ(hits.size(), 3u);
    // Hits carry the full path, the 1-based line number and the line text with its "\r" removed;
    // the match ignores case on both sides.
    EXPECT_EQ(hits[0], json({{"path", vault_path() + "/a.md"}, {"line", 1}, {"text", "first ABC line"}}));
    EXPECT_EQ(hits[1]["line"], 3);
    EXPECT_EQ(hits[1]["text"], "abc again");
    EXPECT_EQ(hits[2]["line"], 4);
    EXPECT_EQ(hits[2]["text"], "AbC");
}

struct QueryCase {
    const char* label;
    std::string content;
    std::string query;
    std::vector<std::string> texts;
};

class SearchQueries : public VaultTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SearchQueries, FindTheExpectedLines)
{
    add("doc.md", GetParam().content);
    EXPECT_EQ(hit_texts(GetParam().query), GetParam().texts);
}

// A one-byte query gives no hits, while a single two-byte character does. Query and line are both
// lower-cased fully, so "İ" in a line matches "i̇" in a query and the Kelvin sign matches "k". A
// "\r" before a line feed is not part of the line, but one that ends the file without a line feed
// stays.
INSTANTIATE_TEST_SUITE_P(Cases, SearchQueries,
    ::testing::Values(QueryCase{"one_ascii_character", "a\naa\n", "a", {}},
        QueryCase{"one_two_byte_character", "cafe\ncafé\nCAFÉ\n", "é", {"café", "CAFÉ"}},
        QueryCase{"upper_case_non_ascii_query", "ÉTÉ\nété\nete\n", "ÉT", {"ÉTÉ", "été"}},
        QueryCase{"ascii_query_in_non_ascii_line", "naïve ABC ✓\nplain\n", "abc", {"naïve ABC ✓"}},
        QueryCase{"dotted_capital_i_lowers_to_two_characters", "İstanbul\n", "i̇s", {"İstanbul"}},
        QueryCase{"kelvin_sign_lowers_to_ascii", "5 \u212A\n", "5 k", {"5 \u212A"}},
        QueryCase{"white_space_is_searched", "a b\nab\n", " b", {"a b"}},
        QueryCase{"no_match_across_lines", "ab\ncd\n", "b\nc", {}},
        QueryCase{"cr_is_not_part_of_the_line", "ab\r\n", "b\r", {}},
        QueryCase{"lone_cr_at_the_end_stays", "ab\r", "b\r", {"ab\r"}},
        QueryCase{"last_line_without_line_feed", "x\nfind me", "find", {"find me"}},
        QueryCase{"one_hit_per_line", "abab abab\n", "ab", {"abab abab"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VaultTest, LongLinesAreCutOnACharacterBoundary)
{
    std::string ascii(121, 'q');
    std::string multi = std::string(119, 'w') + "é tail"; // é occupies bytes 120 and 121
    std::string exact(120, 'e');
    add("a.md", ascii + "\n" + multi + "\n" + exact + "\n");
    // 121 ASCII bytes are cut to 120 plus an ellipsis.
    EXPECT_EQ(hit_texts("qq"), std::vector<std::string>{std::string(120, 'q') + "…"});
    // A cut at 120 bytes would split é, which spans bytes 120 and 121, so the text stops after the
    // 119 w's.
    EXPECT_EQ(hit_texts("ww"), std::vector<std::string>{std::string(119, 'w') + "…"});
    // A line of exactly 120 bytes is shown whole, without an ellipsis.
    EXPECT_EQ(hit_texts("ee"), std::vector<std::string>{exact});
}

TEST_F(VaultTest, StopsAtTwoHundredHits)
{
    std::string content;
    for (int line = 1; line <= 250; ++line)
        content += "match " + std::to_string(line) + "\n";
    add("a.md", content);
    auto hits = search("match");
    // 250 matching lines give 200 hits, the first 200 in line order.
    ASSERT_EQ(hits.size(), 200u);
    for (std::size_t index = 0; index < hits.size(); ++index) {
        EXPECT_EQ(hits[index]["line"], index + 1);
        EXPECT_EQ(hits[index]["path"], vault_path() + "/a.md");
    }
}

TEST_F(VaultTest, HitsFollowWalkOrderAcrossManyFiles)
{
    // Enough files for the parallel readers; every file holds a few hits.
    for (int folder = 0; folder < 6; ++folder)
        for (int file = 0; file < 20; ++file)
            add("f" + std::to_string(folder) + "/n" + std::to_string(file) + ".md",
                "needle one\nhay\nNEEDLE two\n");
    auto walked = commands::walk_vault(vault_path()).value();
    auto hits = search("needle");
    ASSERT_EQ(hits.size(), 200u);
    for (std::size_t index = 0; index < hits.size(); ++index) {
        // 120 files with two hits each would give 240. The 200 kept belong to the first 100 files
        // in walk order, two per file, so results from several readers are put back in walk order.
        EXPECT_EQ(hits[index]["path"], walked[index / 2].path) << index;
        EXPECT_EQ(hits[index]["line"], index % 2 == 0 ? 1 : 3) << index;
    }
}

TEST_F(VaultTest, OnlyTheFirstTwoThousandFilesAreSearched)
{
    for (int file = 0; file < 2001; ++file)
        add("n" + std::to_string(file) + ".md", "nothing here\n");
    auto walked = commands::walk_vault(vault_path()).value();
    ASSERT_EQ(walked.size(), 2001u);
    write_bytes(walked[2000].path, "needle\n");
    write_bytes(walked[1999].path, "needle\n");
    auto hits = search("needle");
    // The needle in the 2001st walked file is not found, while the one in the 2000th is.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["path"], walked[1999].path);
}

TEST_F(VaultTest, FolderNamedInAnotherEncodingIsWalkedAndShownWithReplacement)
{
    add("caf\xE9/note.md", "needle\n");
    std::string shown = vault_path() + "/caf\uFFFD/note.md";
    auto listed = call("list_vault_files", {{"root", vault_path()}}).value();
    ASSERT_EQ(listed.size(), 1u);
    // The folder's byte 0xE9 is not UTF-8, so the shown path replaces it with U+FFFD. The file is
    // still opened under its real name, and dumping the hits succeeds since the shown path is
    // valid text.
    EXPECT_EQ(listed[0]["path"], shown);
    auto hits = search("needle");
    ASSERT_EQ(hits.size(), 1u) << "the file is read by its real name";
    EXPECT_EQ(hits[0]["path"], shown);
    EXPECT_NO_THROW((void)hits.dump());
}

// The lines of `text` that contain `query` (ASCII, any case), numbered, the
// way a search reports them; the reference for the block-wise reader.
std::vector<std::pair<std::uint64_t, std::string>> reference_hits(const std::string& text, const std::string& query)
{
    // ASCII-only lowering suffices here, as every query this reference gets is the ASCII "needle".
    auto lower = [](std::string value) {
        for (auto& character : value)
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        return value;
    };
    std::vector<std::pair<std::uint64_t, std::string>> hits;
    std::uint64_t number = 0;
    std::size_t start = 0;
    // Stops at search_hit_limit, as the search does, so only the first hits are compared.
    while (start < text.size() && hits.size() < commands::search_hit_limit) {
        std::size_t end = text.find('\n', start);
        bool last = end == std::string::npos;
        std::string line = text.substr(start, last ? std::string::npos : end - start);
        // A "\r" is dropped only before a line feed; one that ends the text stays, as in the
        // lone_cr case above.
        if (!last && !line.empty() && line.back() == '\r')
            line.pop_back();
        ++number;
        if (lower(line).find(lower(query)) != std::string::npos)
            hits.emplace_back(number,
                line.size() <= 120 ? line : std::string(commands::prefix_on_boundary(line, 120)) + "…");
        // The last line without a line feed ends the loop, and a text ending in "\n" adds no empty
        // line.
        start = last ? text.size() : end + 1;
    }
    return hits;
}

struct LargeFileCase {
    const char* label;
    std::function<std::string()> content;
};

class LargeFiles : public VaultTest, public ::testing::WithParamInterface<LargeFileCase> {};

// Files are read in blocks of 256 KiB, and lines past 1 MiB in windows: hits
// that straddle either edge keep their line numbers and texts.
TEST_P(LargeFiles, GiveTheHitsOfAWholeFileRead)
{
    std::string content = GetParam().content();
    add("large.md", content);
    auto hits = search("needle");
    auto expected = reference_hits(content, "needle");
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t index = 0; index < hits.size(); ++index) {
        EXPECT_EQ(hits[index]["line"], expected[index].first) << index;
        EXPECT_EQ(hits[index]["text"], expected[index].second) << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeFiles,
    ::testing::Values(
        LargeFileCase{"lines_across_blocks",
            [] {
                // Lines of varied length, every seventh a hit, CRLF ends.
                std::string text;
                // 40,000 lines of up to 30 bytes span several 256 KiB blocks. Every seventh line
                // holds "NeedLe", far more than the hit limit, so the first 200 are compared.
                for (int line = 0; line < 40'000; ++line)
                    text += std::string(static_cast<std::size_t>(line % 23), 'x')
                        + (line % 7 == 0 ? "NeedLe" : "hay") + "\r\n";
                return text;
            }},
        LargeFileCase{"long_lines",
            [] {
                // A needle astride the edge of two windows, one just before a
                // CRLF, one at the very end; a long line without any; a short
                // line between.
                std::string far(3 * 1024 * 1024, 'z');
                // The needle covers three bytes on each side of offset 1536 KiB.
                far.replace(1536 * 1024 - 3, 6, "needle");
                std::string none(2 * 1024 * 1024 + 17, 'y');
                // 1536 KiB of w's put this needle just before the line's "\r\n".
                std::string late = std::string(1536 * 1024, 'w') + "needle";
                // The last needle ends the file with no line feed, after a 1200 KiB run.
                return far + "\n" + none + "\n" + late + "\r\nneedle short\n" + std::string(1200 * 1024, 'v')
                    + "needle";
            }},
        LargeFileCase{"characters_across_blocks",
            [] {
                // Two- and three-byte characters cut by block and window edges.
                std::string text;
                for (int line = 0; text.size() < 700 * 1024; ++line) {
                    for (int unit = 0; unit < 30; ++unit)
                        text += "é✓ ";
                    text += line % 50 == 0 ? "Needle\n" : "hay\n";
                }
                std::string long_line;
                while (long_line.size() < 1300 * 1024)
                    long_line += "é✓";
                // The long line of 5-byte "é✓" pairs passes 1 MiB, so window edges can fall inside
                // its characters.
                return text + long_line + " needle\n";
            }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VaultTest, FileThatStopsBeingUtf8PastItsFirstBlockIsSkipped)
{
    add("a.md", "needle\n" + std::string(600 * 1024, 'x') + "\ncaf\xE9\n");
    // The bad byte lies past the first 256 KiB block, yet the hit already seen in the first line
    // is dropped too: the whole file is skipped.
    EXPECT_TRUE(search("needle").empty());
}

TEST_F(VaultTest, HugeFileIsSearchedWithoutHoldingIt)
{
    // A sparse file of 512 MiB without a line end: read whole, it would take
    // its size in memory.
    add("notes.md", "needle\n");
    {
        std::ofstream huge(vault() / "huge.md", std::ios::binary);
    }
    // Truncating the empty file makes a 512 MiB sparse file of zero bytes.
    ASSERT_EQ(::truncate((vault() / "huge.md").c_str(), 512L * 1024 * 1024), 0);
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(hit_texts("needle"), std::vector<std::string>{"needle"});
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is counted in KiB on Linux, so the peak may grow by less than 64 MiB while the
    // whole file is read.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak resident size grew by KiB";
}

TEST_F(VaultTest, UnreadableOrNonUtf8FilesAreSkipped)
{
    add("bad.md", "needle caf\xE9\n");
    add("good.md", "needle\n");
    auto hits = search("needle");
    ASSERT_EQ(hits.size(), 1u);
    // The invalid byte gets bad.md skipped although it holds the needle.
    EXPECT_EQ(hits[0]["path"], vault_path() + "/good.md");
}

TEST_F(VaultTest, CreateNoteMakesAnEmptyFileOnce)
{
    fs::create_directories(vault());
    std::string path = vault_path() + "/New note.md";
    EXPECT_EQ(call("create_note", {{"path", path}}).value(), json(true));
    EXPECT_EQ(read_bytes(path), "");
    write_bytes(path, "typed since");
    // The second call finds the file and returns false, leaving what was typed.
    EXPECT_EQ(call("create_note", {{"path", path}}).value(), json(false));
    EXPECT_EQ(read_bytes(path), "typed since");
}

TEST_F(VaultTest, CreateNoteNeverWritesThroughALink)
{
    fs::create_directories(vault());
    fs::create_symlink(root() / "elsewhere.md", vault() / "Linked.md");
    EXPECT_EQ(call("create_note", {{"path", vault_path() + "/Linked.md"}}).value(), json(false));
    // The link is left dangling: false is returned and nothing is created at its target.
    EXPECT_FALSE(fs::exists(root() / "elsewhere.md"));
}

struct RefusedNote {
    std::string path;
    std::string error;

    friend void PrintTo(const RefusedNote& note, std::ostream* out) { *out << note.path; }
};

class CreateNoteRefusals : public VaultTest, public ::testing::WithParamInterface<RefusedNote> {};

TEST_P(CreateNoteRefusals, NameTheFileAndCreateNothing)
{
    fs::create_directories(vault());
    std::string path = GetParam().path;
    if (path.starts_with("VAULT"))
        path = vault_path() + path.substr(5);
    EXPECT_EQ(call("create_note", {{"path", path}}).error(), GetParam().error);
    // Each refusal leaves the vault empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(vault()), fs::directory_iterator()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateNoteRefusals,
    ::testing::Values(RefusedNote{"Note.md", "Could not create Note.md: not a Markdown file name"},
        RefusedNote{"VAULT/script.sh", "Could not create script.sh: not a Markdown file name"},
        RefusedNote{"VAULT/.md", "Could not create .md: not a Markdown file name"},
        RefusedNote{"VAULT/gone/Note.md", "Could not create Note.md: No such file or directory (os error 2)"}));

class VaultRootTest : public VaultTest {
protected:
    fs::path root_file() const { return data_dir() / "vault-root.txt"; }
};

TEST_F(VaultRootTest, RemembersTheRootAsGiven)
{
    EXPECT_EQ(call("get_vault_root").value(), json(nullptr));
    fs::create_directories(vault());
    ASSERT_TRUE(call("set_vault_root", {{"root", vault_path()}}).has_value());
    // The root is stored exactly as given, with no line end.
    EXPECT_EQ(read_bytes(root_file()), vault_path());
    EXPECT_EQ(call("get_vault_root").value(), json(vault_path()));
}

TEST_F(VaultRootTest, TrimsWhiteSpaceAndForgetsMissingFolders)
{
    fs::create_directories(vault());
    write_bytes(root_file(), "  " + vault_path() + "\r\n");
    // Surrounding white space, including "\r\n", tabs and the ideographic space, is trimmed before
    // use.
    EXPECT_EQ(call("get_vault_root").value(), json(vault_path()));
    write_bytes(root_file(), "\u3000" + vault_path() + "\t");
    EXPECT_EQ(call("get_vault_root").value(), json(vault_path()));
    write_bytes(root_file(), "  " + path_of("gone") + "\n");
    EXPECT_EQ(call("get_vault_root").value(), json(nullptr));
    // A missing folder reads as no root, but the file keeps its text.
    EXPECT_EQ(read_bytes(root_file()), "  " + path_of("gone") + "\n") << "the file keeps it";
    write_bytes(root_file(), " \n ");
    EXPECT_EQ(call("get_vault_root").value(), json(nullptr));
    write_bytes(root_file(), "caf\xE9");
    // Invalid UTF-8 in the file also reads as no root.
    EXPECT_EQ(call("get_vault_root").value(), json(nullptr));
}

TEST_F(VaultRootTest, UnresolvableDataDirectory)
{
    set_variable("XDG_DATA_HOME", std::nullopt);
    set_variable("HOME", std::nullopt);
    // With neither XDG_DATA_HOME nor HOME set, the data folder can't be found: setting fails and
    // reading gives no root.
    EXPECT_EQ(call("set_vault_root", {{"root", "/x"}}).error(), "unknown path");
    EXPECT_EQ(call("get_vault_root").value(), json(nullptr));
}

} // namespace
} // namespace velloran::testing
