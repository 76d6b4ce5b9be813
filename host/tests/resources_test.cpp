/*
 * Builds a small page table in memory with Brotli and checks lookup, decompression, damage
 * reporting, entry order and MIME types against it. The fixture compresses four texts into one
 * shared blob. For each text it records an Entry with the path, type, offset, compressed size and
 * original length. It then wraps the entries and a pointer to the blob in a Table. Tests get an
 * Entry from find and pass it to decompress, comparing the result with the kept original.
 */
#include "resources/page_table.hpp"

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

namespace {

using namespace velloran::resources;

// A small table built the way the generator builds the real one: files
// compressed one after another into one blob, entries sorted by path.
class PageTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        add("/assets/app-1.js", "export const answer = 42;\n");
        add("/assets/empty.css", "");
        add("/assets/style.css", "body { color: #fff; }\n");
        add("/index.html", "<!doctype html><title>Velloran Pro</title>");
        // The Table is built only after the last add, because each append to m_blob may move its
        // storage and leave an earlier data() pointer dangling. Later edits through m_blob[] keep
        // the storage in place, so the damage test still reaches the table.
        m_table = Table{m_entries, reinterpret_cast<const unsigned char*>(m_blob.data())};
    }

    void add(std::string_view path, const std::string& text)
    {
        // Output is bounded by BrotliEncoderMaxCompressedSize. size goes in as the room available
        // and comes back as the bytes written, so only that prefix is appended and the next
        // entry's offset starts right after it.
        std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
        size_t size = out.size();
        ASSERT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                          text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                                          reinterpret_cast<uint8_t*>(out.data())));
        m_entries.push_back(Entry{path, mime_type_for(path), m_blob.size(), size, text.size()});
        m_blob += out.substr(0, size);
        m_texts.push_back(text);
    }

    std::string m_blob;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_texts;
    Table m_table{};
};

TEST_F(PageTable, FindsEveryEntryByItsExactPath)
{
    ASSERT_TRUE(is_sorted_by_path(m_entries));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry* entry = find(m_table, m_entries[i].path);
        ASSERT_NE(entry, nullptr) << m_entries[i].path;
        auto bytes = decompress(m_table, *entry);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(*bytes, m_texts[i]);
    }
}

TEST_F(PageTable, RootServesTheDocument)
{
    const Entry* root = find(m_table, "/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->path, "/index.html");
    EXPECT_EQ(root->mime_type, "text/html");
}

TEST_F(PageTable, UnknownPathsAreNotFound)
{
    // Lookup needs an exact byte match. There is no case folding, no trailing-slash or prefix
    // match and no resolving of "..", and a leading slash is required. "" and "/a" sort before
    // every entry and "/zzz" after all of them.
    for (const char* path : {"", "/index.htm", "/index.html/", "/assets", "/assets/", "/ASSETS/STYLE.CSS",
                             "/assets/app-1.js.map", "/a", "/zzz", "index.html", "/assets/../index.html"})
        EXPECT_EQ(find(m_table, path), nullptr) << path;
}

TEST_F(PageTable, DamagedBytesAreReportedNotServed)
{
    // Two bytes of the first stream are flipped in the blob itself, so decompress meets the damage
    // through the table's pointer, and its error must name the file.
    m_blob[m_entries[0].offset + 1] ^= 0x5a;
    m_blob[m_entries[0].offset + 2] ^= 0xa5;
    auto bytes = decompress(m_table, m_entries[0]);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().find("/assets/app-1.js"), std::string::npos);

    Entry wrong_size = m_entries[2];
    // One byte too many stretches the style.css read into the first byte of the index.html stream
    // that follows it in the blob.
    wrong_size.size += 1;
    EXPECT_FALSE(decompress(m_table, wrong_size));
}

TEST(PageTableOrder, DetectsUnsortedAndDuplicatePaths)
{
    std::vector<Entry> unsorted{{"/b", "", 0, 0, 0}, {"/a", "", 0, 0, 0}};
    std::vector<Entry> duplicate{{"/a", "", 0, 0, 0}, {"/a", "", 0, 0, 0}};
    // The order is strict: two equal paths fail just as a reversed pair does.
    EXPECT_FALSE(is_sorted_by_path(unsorted));
    EXPECT_FALSE(is_sorted_by_path(duplicate));
}

TEST(MimeType, ScriptsAreJavaScriptOrTheEngineRefusesThemAsModules)
{
    struct Case {
        const char* path;
        const char* type;
    };
    // Only the last extension counts, and its case is ignored. So .MJS is a script, while .js.bin
    // and a name with no extension fall to application/octet-stream.
    for (auto c : {Case{"/index.html", "text/html"}, Case{"/assets/index-CLqm.js", "text/javascript"},
                   Case{"/assets/chunk.MJS", "text/javascript"}, Case{"/assets/index.css", "text/css"},
                   Case{"/assets/KaTeX_Main.woff2", "font/woff2"}, Case{"/assets/logo.svg", "image/svg+xml"},
                   Case{"/assets/data.json", "application/json"}, Case{"/assets/file.js.bin", "application/octet-stream"},
                   Case{"/noextension", "application/octet-stream"}})
        EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

} // namespace
