#pragma once

// A deterministic vault for the benchmarks: a given number of Markdown files
// (20,000 of 10 KB on average by default; 100,000 of 20 KB, about 2 GB, for
// the large-vault runs) in folders up to 8 levels deep, plus node_modules and
// .git folders and other files that the walk must skip. The same seed and
// shape always give the same tree, so runs on different days compare.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace velloran::bench {

namespace fs = std::filesystem;

inline constexpr std::string_view vault_ready_marker = ".velloran-bench-ready";

/// How many notes, and how large on average.
struct VaultShape {
    std::size_t notes = 20'000;
    std::size_t average_bytes = 10 * 1024;
};

/// What the ready marker holds: a vault of another shape is made again.
inline std::string vault_version(const VaultShape& shape)
{
    // The default shape keeps the first version's text, so vaults made
    // before sizes could be chosen are still reused.
    if (shape.notes == 20'000 && shape.average_bytes == 10 * 1024)
        return "vault v1: 20000 markdown files, seed 0x5eed";
    return "vault v2: " + std::to_string(shape.notes) + " markdown files of " + std::to_string(shape.average_bytes)
        + " bytes on average, seed 0x5eed";
}

/// A query that occurs in many lines of the generated vault.
inline constexpr std::string_view common_query = "project";
/// A query that occurs nowhere, so a search reads all 2,000 files.
inline constexpr std::string_view absent_query = "zanzibar quokka";

namespace detail {

// splitmix64: tiny, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

private:
    std::uint64_t m_state;
};

constexpr std::array<std::string_view, 48> words = {"the", "project", "note", "meeting", "design", "review",
    "draft", "idea", "plan", "and", "of", "to", "with", "for", "release", "Build", "test", "Editor", "markdown",
    "vault", "search", "index", "render", "preview", "theme", "outline", "export", "document", "Settings", "window",
    "folder", "link", "table", "list", "task", "done", "todo", "Monday", "quarter", "budget", "team", "goal",
    "summary", "detail", "question", "answer", "source", "figure"};
constexpr std::array<std::string_view, 8> accented_words = {"café", "naïve", "Größe", "résumé", "Ærø", "Ünïcode",
    "déjà", "ΣΟΦΙΑ"};
constexpr std::array<std::string_view, 6> folder_names = {"notes", "Projects", "archive", "daily", "research", "misc"};
constexpr std::array<std::string_view, 5> extensions = {".md", ".md", ".md", ".MD", ".markdown"};
// Shallow folders are far more common than deep ones, as in real vaults.
constexpr std::array<unsigned, 9> depth_weights = {6, 16, 22, 20, 14, 10, 6, 4, 2};

inline std::string folder_for(Random& random)
{
    unsigned total = 0;
    for (unsigned weight : depth_weights)
        total += weight;
    unsigned pick = static_cast<unsigned>(random.below(total));
    std::size_t depth = 0;
    while (pick >= depth_weights[depth]) {
        pick -= depth_weights[depth];
        ++depth;
    }
    std::string folder;
    for (std::size_t level = 0; level < depth; ++level) {
        folder += std::string(folder_names[random.below(folder_names.size())]) + std::to_string(random.below(4));
        folder += '/';
    }
    return folder;
}

inline std::string text_of(Random& random, std::size_t size)
{
    std::string text;
    text.reserve(size + 128);
    text += "# Note\n\n";
    while (text.size() < size) {
        std::size_t kind = random.below(10);
        if (kind == 0)
            text += "## ";
        else if (kind < 3)
            text += "- ";
        std::size_t line_length = 40 + random.below(80);
        std::size_t start = text.size();
        while (text.size() - start < line_length) {
            if (random.below(25) == 0)
                text += accented_words[random.below(accented_words.size())];
            else
                text += words[random.below(words.size())];
            text += ' ';
        }
        text.back() = '\n';
        if (random.below(8) == 0)
            text += '\n';
    }
    return text;
}

inline void write_file(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace detail

/// Creates the vault at `root` unless a complete one of this shape is
/// already there. Returns true when it generated.
inline bool ensure_vault(const fs::path& root, const VaultShape& shape = {})
{
    const std::string version = vault_version(shape);
    fs::path marker = root / vault_ready_marker;
    {
        std::ifstream in(marker);
        std::string line;
        if (in && std::getline(in, line) && line == version)
            return false;
    }
    fs::remove_all(root);
    fs::create_directories(root);
    detail::Random random(0x5eed);

    for (std::size_t index = 0; index < shape.notes; ++index) {
        std::string folder = detail::folder_for(random);
        std::string name = "note-" + std::to_string(index)
            + std::string(detail::extensions[random.below(detail::extensions.size())]);
        // Sizes spread evenly around the average, from 1 KB up (10 KB on
        // average gives 1 to 19 KB, about 200 MB for 20,000 notes).
        std::size_t spread = 2 * (std::max<std::size_t>(shape.average_bytes, 1024) - 1024);
        std::size_t size = 1024 + (spread == 0 ? 0 : random.below(spread));
        detail::write_file(root / folder / name, detail::text_of(random, size));
        if (index % 10 == 0) {
            std::string other = index % 20 == 0 ? ".txt" : ".json";
            detail::write_file(root / folder / ("data-" + std::to_string(index) + other), "not markdown\n");
        }
    }
    // Folders the walk must not enter, at the top and further down.
    for (std::size_t index = 0; index < 1000; ++index) {
        std::string package = "pkg" + std::to_string(index % 100) + "/";
        detail::write_file(root / "node_modules" / package / ("README-" + std::to_string(index) + ".md"),
            detail::text_of(random, 2048));
        detail::write_file(root / ".git/objects" / std::to_string(index % 50) / ("obj-" + std::to_string(index) + ".md"),
            "blob\n");
        detail::write_file(root / "notes0/target" / ("out-" + std::to_string(index) + ".md"), "build output\n");
    }
    detail::write_file(marker, version + "\n");
    return true;
}

} // namespace velloran::bench
