/*
 * Tests image import: numbering a name before its last extension, resolving the image folder
 * against the document's folder, and the save_image and copy_image commands, called through call()
 * with JSON arguments and directly through commands::. In these cases saving and copying leave
 * existing entries alone and take the next free numbered name instead. They also create missing
 * folders. Bad names, non-picture bytes and unusable sources are refused, and no file is left
 * behind.
 */
#include "core_test_support.hpp"

#include "commands/image_import.hpp"

#include <sys/stat.h>

#include <set>
#include <thread>

namespace velloran::testing {
namespace {

// Twenty-four bytes that the tests treat as a picture; the length is given because the bytes
// contain NULs that would end a C string early.
const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1", 24);

// Encodes bytes as padded base64 for the data argument of save_image. Each group of three bytes
// becomes four characters, and a short last group is padded with '=': one byte gives two
// characters and "==", and the 24 bytes of png give 32 characters.
std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes above 0x7f from sign-extending into the high bits
        // of chunk.
        std::uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        // A missing second or third input byte turns the matching output character into padding.
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

struct NumberedCase {
    const char* name;
    unsigned number;
    const char* expected;
};

class NumberedNames : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedNames, GoBeforeTheLastExtension)
{
    EXPECT_EQ(commands::numbered_name(GetParam().name, GetParam().number), GetParam().expected);
}

// Number 0 keeps the name as it is. A name with no dot, or with only a leading dot, gets the
// number at the end. With several dots only the last one counts, so map.tar.gz with 1 becomes
// map.tar-1.gz, and the extension keeps its case.
INSTANTIATE_TEST_SUITE_P(Names, NumberedNames,
    ::testing::Values(NumberedCase{"shot.png", 0, "shot.png"}, NumberedCase{"shot.png", 2, "shot-2.png"},
        NumberedCase{"notes", 1, "notes-1"}, NumberedCase{".hidden", 1, ".hidden-1"},
        NumberedCase{"map.tar.gz", 1, "map.tar-1.gz"}, NumberedCase{"my shot.PNG", 12, "my shot-12.PNG"}));

struct FolderCase {
    const char* document;
    const char* folder;
    const char* expected; // nullptr: refused
};

class ImageFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ImageFolders, ResolveAgainstTheDocumentsFolder)
{
    const auto& c = GetParam();
    const auto folder = commands::image_folder_for(c.document, c.folder);
    // The stream after EXPECT_FALSE is evaluated only when the check fails, so *folder is read
    // only when a value is present.
    if (c.expected)
        EXPECT_EQ(folder.value_or("refused: " + folder.error()), c.expected);
    else
        EXPECT_FALSE(folder.has_value()) << *folder;
}

// A relative folder is joined to the document's parent, an empty folder means that parent, and an
// absolute one is used as given. A '..' is kept rather than collapsed, and a relative or empty
// document path is refused.
INSTANTIATE_TEST_SUITE_P(Settings, ImageFolders,
    ::testing::Values(FolderCase{"/notes/note.md", "assets", "/notes/assets"},
        FolderCase{"/notes/note.md", "", "/notes"}, FolderCase{"/notes/note.md", "/srv/pictures", "/srv/pictures"},
        FolderCase{"/notes/day/note.md", "../shared", "/notes/day/../shared"},
        FolderCase{"/note.md", "assets", "/assets"}, FolderCase{"note.md", "assets", nullptr},
        FolderCase{"", "assets", nullptr}));

// Works on a document at notes/note.md inside the test root, whose default image folder is
// notes/assets.
class ImageImportTest : public CoreTest {
protected:
    std::string document() const { return path_of("notes/note.md"); }
    fs::path assets() const { return root() / "notes" / "assets"; }

    // Goes through the command layer, so the bytes are base64-encoded into the JSON arguments like
    // a real caller's.
    bridge::result<json> save(const std::string& name, std::string_view bytes, const std::string& folder = "assets")
    {
        return call("save_image", {{"document", document()}, {"folder", folder}, {"name", name}, {"data", base64(bytes)}});
    }
};

TEST_F(ImageImportTest, SavesIntoAMissingFolderAndAnswersTheName)
{
    // The nested folder and the space in its name are both created on demand.
    const auto saved = save("image-20261217-101500.png", png, "assets/2026 shots");
    ASSERT_TRUE(saved.has_value()) << saved.error();
    const fs::path folder = root() / "notes" / "assets" / "2026 shots";
    EXPECT_EQ((*saved)["name"], "image-20261217-101500.png");
    EXPECT_EQ((*saved)["path"], (folder / "image-20261217-101500.png").string());
    EXPECT_EQ(read_bytes(folder / "image-20261217-101500.png"), png);
    // Nothing else is left in the folder: the temporary file became the picture.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"image-20261217-101500.png"});
}

TEST_F(ImageImportTest, NeverReplacesWhatIsThere)
{
    write_bytes(assets() / "shot.png", "first");
    write_bytes(assets() / "shot-1.png", "second");
    write_bytes(root() / "elsewhere.png", "linked");
    // A link counts as a taken name even though it points outside the folder, so the save must
    // skip shot-2.png and not write through it to elsewhere.png.
    fs::create_symlink(root() / "elsewhere.png", assets() / "shot-2.png");

    const auto saved = save("shot.png", png);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    // shot.png, shot-1.png and shot-2.png are all taken, so the first free number is 3.
    EXPECT_EQ((*saved)["name"], "shot-3.png");
    EXPECT_EQ(read_bytes(assets() / "shot.png"), "first");
    EXPECT_EQ(read_bytes(assets() / "shot-1.png"), "second");
    EXPECT_EQ(read_bytes(root() / "elsewhere.png"), "linked");
    EXPECT_EQ(read_bytes(assets() / "shot-3.png"), png);
}

TEST_F(ImageImportTest, SavesRacingForOneNameEachGetTheirOwnFile)
{
    // Eight threads save different bytes under the same requested name at the same time.
    constexpr int writers = 8;
    std::vector<std::string> names(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            // A distinct last byte for each writer lets each file be matched to the thread that
            // saved it.
            const auto bytes = png + std::string(1, static_cast<char>('a' + i));
            const auto saved = commands::save_image(document(), "assets", "shot.png", bytes);
            // Each thread writes only its own slot of names, so no lock is needed; a failure
            // becomes a name that the file check below then fails on.
            names[i] = saved ? saved->name : "failed: " + saved.error();
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < writers; ++i)
        EXPECT_EQ(read_bytes(assets() / names[i]), png + std::string(1, static_cast<char>('a' + i))) << names[i];
    // Eight distinct names and exactly eight entries in the folder mean no two writers shared a
    // name and no temporary file was left.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), std::size_t{writers});
    EXPECT_EQ(names_in(assets()).size(), std::size_t{writers});
}

struct RefusedCase {
    const char* what;
    std::string name;
    std::string bytes;
};

class RefusedSaves : public ImageImportTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSaves, WriteNothing)
{
    const auto saved = save(GetParam().name, GetParam().bytes);
    EXPECT_FALSE(saved.has_value()) << GetParam().what;
    // A refused save must not even create the assets folder, and the climbing name must not have
    // reached root()/x.png.
    EXPECT_FALSE(fs::exists(assets())) << GetParam().what;
    EXPECT_FALSE(fs::exists(root() / "x.png")) << GetParam().what;
}

// Names that are empty, dot entries, or contain a slash or a NUL are refused, as are bytes that
// are no picture or are empty. The NUL case passes length 9 so the NUL stays inside the string.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedSaves,
    ::testing::Values(RefusedCase{"empty name", "", png}, RefusedCase{"dot", ".", png},
        RefusedCase{"dot dot", "..", png}, RefusedCase{"slash", "sub/x.png", png},
        RefusedCase{"climbing", "../../x.png", png}, RefusedCase{"NUL", std::string("x.png\0.md", 9), png},
        RefusedCase{"text named .png", "x.png", "just some text"}, RefusedCase{"no bytes", "x.png", ""}));

TEST_F(ImageImportTest, RefusesBadBase64AndAnUnsavedDocument)
{
    // Undecodable base64 fails while the arguments are read, and the error names the argument and
    // the command.
    auto bad = call("save_image", {{"document", document()}, {"folder", "assets"}, {"name", "x.png"}, {"data", "%%%="}});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "invalid args `data` for command `save_image`: invalid value: expected base64");
    // An empty document path stands for a document never saved, so there is no folder to resolve
    // against.
    auto untitled = call("save_image", {{"document", ""}, {"folder", "assets"}, {"name", "x.png"}, {"data", base64(png)}});
    ASSERT_FALSE(untitled.has_value());
    EXPECT_EQ(untitled.error(), "the document has not been saved");
}

TEST_F(ImageImportTest, AFolderItCannotMakeIsTheError)
{
    // A file sits where the assets folder has to be made, and the OS error text is returned
    // without a prefix.
    write_bytes(assets(), "a file where the folder should be");
    const auto saved = save("x.png", png);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

TEST_F(ImageImportTest, CopiesADroppedPictureUnderItsOwnName)
{
    write_bytes(root() / "Downloads" / "my cat.png", png);
    // A different file already holds the dropped name, so the copy is named my cat-1.png, and the
    // source in Downloads stays in place.
    write_bytes(assets() / "my cat.png", "another cat");
    const auto copied = call("copy_image",
        {{"document", document()}, {"folder", "assets"}, {"source", path_of("Downloads/my cat.png")}});
    ASSERT_TRUE(copied.has_value()) << copied.error();
    EXPECT_EQ((*copied)["name"], "my cat-1.png");
    EXPECT_EQ(read_bytes(assets() / "my cat-1.png"), png);
    EXPECT_EQ(read_bytes(assets() / "my cat.png"), "another cat");
    EXPECT_TRUE(fs::exists(root() / "Downloads" / "my cat.png"));
}

TEST_F(ImageImportTest, APictureAlreadyInTheFolderIsNotCopiedAgain)
{
    write_bytes(assets() / "cat.png", png);
    // The source is already the destination, so the call answers its name and the folder still
    // holds just that one file.
    const auto copied = commands::copy_image(document(), "assets", (assets() / "cat.png").string());
    ASSERT_TRUE(copied.has_value()) << copied.error();
    EXPECT_EQ(copied->name, "cat.png");
    EXPECT_EQ(names_in(assets()), std::vector<std::string>{"cat.png"});
}

struct RefusedCopyCase {
    const char* what;
    std::function<std::string(const fs::path& root)> make;
    const char* error_start;
};

class RefusedCopies : public ImageImportTest, public ::testing::WithParamInterface<RefusedCopyCase> {};

TEST_P(RefusedCopies, CopyNothingAndSayWhy)
{
    // Each case builds its source under the test root and returns the path to pass.
    const std::string source = GetParam().make(root());
    const auto copied = commands::copy_image(document(), "assets", source);
    ASSERT_FALSE(copied.has_value()) << GetParam().what;
    // Only the start of the error is checked. Most cases begin with the source's absolute path,
    // the missing file with "Not found: " and the relative one with the name as given.
    EXPECT_TRUE(copied.error().starts_with(GetParam().error_start)) << copied.error();
    // An empty assets folder may remain, but nothing may have been copied into it.
    EXPECT_FALSE(fs::exists(assets()) && !fs::is_empty(assets())) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Sources, RefusedCopies,
    ::testing::Values(
        RefusedCopyCase{"missing", [](const fs::path& r) { return (r / "gone.png").string(); }, "Not found: /"},
        RefusedCopyCase{"text named .png",
            [](const fs::path& r) {
                write_bytes(r / "fake.png", "not a picture");
                return (r / "fake.png").string();
            },
            "/"},
        RefusedCopyCase{"a FIFO named .png",
            [](const fs::path& r) {
                // mkfifo makes a named pipe, which is not a regular file even though its name ends
                // in .png.
                EXPECT_EQ(::mkfifo((r / "pipe.png").c_str(), 0600), 0);
                return (r / "pipe.png").string();
            },
            "/"},
        RefusedCopyCase{"a folder", [](const fs::path& r) { return r.string(); }, "/"},
        RefusedCopyCase{"relative", [](const fs::path&) { return std::string("cat.png"); }, "cat.png: "}));

} // namespace
} // namespace velloran::testing
