// What keeping file history adds to a save: the `save_document` command on
// a 1 MB document with history on (each save keeps the 1 MB it replaced)
// and off (historyDays 0), against the floor of one atomic 1 MB write. Every
// save has new text, as a user's does, so no version is deduplicated away.
// Run with --benchmark_enable_random_interleaving=true so the three take
// turns and share the disk's and the machine's moods.
//
// In the program the command runs on the task pool; the UI thread only hands
// the call over and the reply back, the same with history on or off.

#include "commands/atomic_file.hpp"
#include "commands/stamped_documents.hpp"
#include "commands/watched_files.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace velloran;
namespace fs = std::filesystem;

constexpr std::size_t document_bytes = 1024 * 1024;

std::string markdown_megabyte()
{
    std::string text;
    for (int line = 0; text.size() < document_bytes; ++line)
        text += "Line " + std::to_string(line) + " of a long note, with *some* emphasis and a [link](x.md).\n";
    text.resize(document_bytes);
    return text;
}

/// A data folder and a document of its own for one mode, kept for the run.
struct Place {
    fs::path root;
    std::string document;
    commands::Environment env;
    commands::WatchedFiles watched;

    explicit Place(const std::string& name, int history_days)
    {
        std::string pattern = (fs::temp_directory_path() / ("velloran-bench-history-" + name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        const fs::path data = root / "data" / "com.velloran.pro";
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << "{\"historyDays\": " << history_days << "}";
        document = (root / "note.md").string();
        std::ofstream(document) << markdown_megabyte();
        const std::string data_home = (root / "data").string();
        env.getenv = [data_home](std::string_view key) -> std::optional<std::string> {
            if (key == "XDG_DATA_HOME")
                return data_home;
            return std::nullopt;
        };
    }
    ~Place() { fs::remove_all(root); }
};

Place& place(const std::string& name, int history_days)
{
    static std::map<std::string, std::unique_ptr<Place>> places;
    auto& found = places[name];
    if (!found)
        found = std::make_unique<Place>(name, history_days);
    return *found;
}

// A new text for every save: the counter at the front changes the bytes.
std::string next_text(std::string& text, std::uint64_t& counter)
{
    const std::string mark = std::to_string(++counter) + " ";
    text.replace(0, mark.size(), mark);
    return text;
}

void save(benchmark::State& state, const std::string& name, int history_days)
{
    Place& here = place(name, history_days);
    std::string text = markdown_megabyte();
    static std::uint64_t counter = 0;
    for (auto _ : state) {
        auto saved = commands::save_document(here.env, here.watched, here.document, next_text(text, counter), std::nullopt);
        if (!saved) {
            state.SkipWithError(saved.error().c_str());
            return;
        }
    }
}

void floor_write(benchmark::State& state)
{
    Place& here = place("floor", 0);
    std::string text = markdown_megabyte();
    static std::uint64_t counter = 0;
    for (auto _ : state) {
        auto written = commands::write_file_atomically(here.document, next_text(text, counter));
        if (!written) {
            state.SkipWithError(written.error().c_str());
            return;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(save, history_off, std::string("off"), 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(save, history_on, std::string("on"), 14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(floor_write)->Unit(benchmark::kMillisecond)->UseRealTime();
