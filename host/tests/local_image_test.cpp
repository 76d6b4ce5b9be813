/*
 * Tests sniff_image_type, which names a picture type from leading bytes alone, and
 * read_local_image, which reads an absolute path and answers bytes and MIME type or a refusal
 * whose kind is not_found or refused. The file name plays no part: a .txt holding picture bytes is
 * read and a .png holding text is refused. In these cases links are followed to their targets.
 * Relative, missing, non-regular, unreadable, oversized and non-picture paths are refused with the
 * expected kind.
 */
#include "core_test_support.hpp"

#include "commands/local_image.hpp"

#include <sys/stat.h>

namespace velloran::testing {
namespace {

using commands::LocalImageRefusal;

// Sixteen bytes that the sniffer accepts as the start of a PNG; the length is given because they
// contain NULs.
const std::string png_head("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Builds a 26-byte head starting with BM and stores header_size little-endian at offsets 14 to 17,
// so 40 puts the bytes 0x28, 0, 0, 0 there and every other byte after BM is zero.
std::string bmp_head(std::uint32_t header_size)
{
    std::string head = "BM" + std::string(24, '\0');
    for (int i = 0; i < 4; ++i)
        head[14 + i] = static_cast<char>((header_size >> (8 * i)) & 0xff);
    return head;
}

struct SniffCase {
    const char* what;
    std::string head;
    const char* type; // nullptr: not a picture
};

class SniffedTypes : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffedTypes, ComeFromTheBytesAlone)
{
    const auto& c = GetParam();
    const auto type = commands::sniff_image_type(c.head);
    // The failure message is built only when the expectation fails, so *type is read only when a
    // value is present.
    if (c.type)
        EXPECT_EQ(type.value_or("none"), c.type) << c.what;
    else
        EXPECT_FALSE(type.has_value()) << c.what << " sniffed as " << *type;
}

// RIFF must carry WEBP at offset 8. For ftyp boxes the first four bytes give the box length: 24
// reaches the trailing brand and 20 stops before it, so only brands inside the box count. A BM
// head passes with a header size of 40 but not 41. An SVG root may follow a byte order mark, an
// XML declaration, a comment and a doctype, but not another element.
INSTANTIATE_TEST_SUITE_P(Heads, SniffedTypes,
    ::testing::Values(SniffCase{"png", png_head, "image/png"},
        SniffCase{"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF", "image/jpeg"},
        SniffCase{"gif89a", "GIF89a\x01\0\x01\0", "image/gif"}, SniffCase{"gif87a", "GIF87a....", "image/gif"},
        SniffCase{"webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp"},
        SniffCase{"riff but wave", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), nullptr},
        SniffCase{"avif major brand", std::string("\0\0\0\x18" "ftypavif\0\0\0\0avifmif1", 24), "image/avif"},
        SniffCase{"avif compatible brand", std::string("\0\0\0\x18" "ftypmif1\0\0\0\0mif1avis", 24), "image/avif"},
        SniffCase{"mp4 is no picture", std::string("\0\0\0\x18" "ftypisom\0\0\0\0isomavc1", 24), nullptr},
        SniffCase{"avif brand past its box", std::string("\0\0\0\x14" "ftypmif1\0\0\0\0mif1avif", 24), nullptr},
        SniffCase{"bmp", bmp_head(40), "image/bmp"}, SniffCase{"text starting BM", "BMW drivers like fast cars, mostly.", nullptr},
        SniffCase{"bmp with odd header size", bmp_head(41), nullptr},
        SniffCase{"ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x68\x04\0\0\x16\0\0\0", 22), "image/x-icon"},
        SniffCase{"ico of no images", std::string("\0\0\1\0\0\0\x10\x10\0\0\1\0\x20\0\x68\x04\0\0\x16\0\0\0", 22), nullptr},
        SniffCase{"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        SniffCase{"svg after prologue",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
            "\"x\">\n<svg>",
            "image/svg+xml"},
        SniffCase{"html mentioning svg", "<html><body><svg></svg></body></html>", nullptr},
        SniffCase{"svg-like element name", "<svgfoo>", nullptr},
        SniffCase{"comment never closed", "<!-- <svg>", nullptr},
        SniffCase{"markdown text", "# A note named .png\n\nJust text.", nullptr}, SniffCase{"empty", "", nullptr},
        SniffCase{"png signature cut short", std::string("\x89PNG\r\n", 6), nullptr}),
    [](const auto& info) {
        // Parameter names may hold only letters, digits and underscores, so every other character
        // of the label becomes '_'.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

class LocalImages : public CoreTest {
protected:
    fs::path notes() const { return root() / "notes"; }
};

TEST_F(LocalImages, AreReadWhateverTheirNameAndThroughLinks)
{
    // The same picture is reached through a plain path, a path through .. under a .txt name, and a
    // symlink, and each one answers image/png.
    write_bytes(notes() / "assets" / "pic.png", png_head + "rest");
    write_bytes(notes() / "assets" / "named.txt", png_head);
    fs::create_symlink(notes() / "assets" / "pic.png", notes() / "link.png");

    for (const auto& path : {notes() / "assets" / "pic.png", notes() / "assets" / ".." / "assets" / "named.txt",
             notes() / "link.png"}) {
        const auto image = commands::read_local_image(path.string());
        ASSERT_TRUE(image.has_value()) << path << ": " << image.error().text;
        EXPECT_EQ(image->mime_type, "image/png");
        EXPECT_TRUE(image->bytes.starts_with(png_head)) << path;
    }
}

struct HostileCase {
    const char* what;
    std::function<std::string(const fs::path& folder)> make;
    LocalImageRefusal kind;
};

class HostileImagePaths : public CoreTest, public ::testing::WithParamInterface<HostileCase> {};

// Opening a FIFO that has no writer, or reading /dev/zero, would not finish, so these cases return
// only if such paths are refused without being read to the end.
TEST_P(HostileImagePaths, AreRefusedWithoutBlocking)
{
    const fs::path folder = root() / "notes";
    fs::create_directories(folder);
    // Each case makes its file under root()/notes and returns the path to read.
    const std::string path = GetParam().make(folder);
    const auto image = commands::read_local_image(path);
    ASSERT_FALSE(image.has_value()) << GetParam().what;
    EXPECT_EQ(image.error().kind, GetParam().kind) << GetParam().what << ": " << image.error().text;
}

INSTANTIATE_TEST_SUITE_P(Paths, HostileImagePaths,
    ::testing::Values(
        HostileCase{"missing", [](const fs::path& f) { return (f / "gone.png").string(); }, LocalImageRefusal::not_found},
        HostileCase{"missing folder", [](const fs::path& f) { return (f / "gone" / "x.png").string(); },
            LocalImageRefusal::not_found},
        HostileCase{"relative path", [](const fs::path&) { return std::string("notes/pic.png"); },
            LocalImageRefusal::refused},
        HostileCase{"text named .png",
            [](const fs::path& f) {
                write_bytes(f / "fake.png", "not a picture at all");
                return (f / "fake.png").string();
            },
            LocalImageRefusal::refused},
        HostileCase{"dot-dot out to a text file",
            [](const fs::path& f) {
                // The path climbs out of notes with .. to a file that holds text, and the expected
                // kind is refused.
                write_bytes(f.parent_path() / "secret.txt", "password=hunter2");
                return (f / ".." / "secret.txt").string();
            },
            LocalImageRefusal::refused},
        HostileCase{"folder", [](const fs::path& f) { return f.string(); }, LocalImageRefusal::refused},
        HostileCase{"link to /dev/zero",
            [](const fs::path& f) {
                // /dev/zero is an endless device, reached here through a link with a .png name.
                fs::create_symlink("/dev/zero", f / "zero.png");
                return (f / "zero.png").string();
            },
            LocalImageRefusal::refused},
        HostileCase{"link to a FIFO",
            [](const fs::path& f) {
                EXPECT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0);
                // The link's .png name points at a FIFO without that extension.
                fs::create_symlink(f / "pipe", f / "pipe.png");
                return (f / "pipe.png").string();
            },
            LocalImageRefusal::refused},
        HostileCase{"dangling link",
            [](const fs::path& f) {
                // A link whose target does not exist counts as not found, like a missing file.
                fs::create_symlink(f / "nowhere.png", f / "dangling.png");
                return (f / "dangling.png").string();
            },
            LocalImageRefusal::not_found},
        HostileCase{"picture over the size limit",
            [](const fs::path& f) {
                // Sparse: the size is all that is looked at.
                write_bytes(f / "huge.png", png_head);
                // One byte over the limit is refused, while the test below reads a file of exactly
                // local_image_max_bytes.
                fs::resize_file(f / "huge.png", commands::local_image_max_bytes + 1);
                return (f / "huge.png").string();
            },
            LocalImageRefusal::refused},
        HostileCase{"unreadable picture",
            [](const fs::path& f) {
                write_bytes(f / "locked.png", png_head);
                // With every permission removed, opening the file fails for an ordinary user.
                fs::permissions(f / "locked.png", fs::perms::none);
                // Root reads anything; the case then says nothing.
                return ::geteuid() == 0 ? std::string("relative") : (f / "locked.png").string();
            },
            LocalImageRefusal::refused}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(LocalImages, AtTheSizeLimitAreStillRead)
{
    write_bytes(notes() / "big.png", png_head);
    // The limit is inclusive: a file of exactly local_image_max_bytes, mostly zero bytes after the
    // PNG head, is read whole.
    fs::resize_file(notes() / "big.png", commands::local_image_max_bytes);
    const auto image = commands::read_local_image((notes() / "big.png").string());
    ASSERT_TRUE(image.has_value()) << image.error().text;
    EXPECT_EQ(image->bytes.size(), commands::local_image_max_bytes);
}

} // namespace
} // namespace velloran::testing
