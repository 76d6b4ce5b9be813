// Vault listing and search on a generated vault (see vault_generator.hpp).
//
//   vault_bench [--vault=DIR] [--notes=N] [--average-bytes=N] [--walk-order=FILE]
//               [--generate-only] [benchmark flags]
//
// --notes and --average-bytes shape the generated vault (20,000 notes of
// 10 KB by default); a vault of another shape at DIR is made again.
// --walk-order writes the paths of the first 2,000 files in walk order, one
// per line: exactly the files a search reads, for the baseline tools.

#include "vault_generator.hpp"

#include "bridge/command_table.hpp"
#include "commands/vault.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace velloran;

std::string default_vault()
{
    const char* temporary = std::getenv("TMPDIR");
    return std::string(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp") + "/velloran-bench-vault";
}

void list_vault(benchmark::State& state, const std::string& root)
{
    std::size_t count = 0;
    for (auto _ : state) {
        auto listed = commands::list_vault_files(root);
        if (!listed) {
            state.SkipWithError(listed.error().c_str());
            return;
        }
        count = listed->size();
        benchmark::DoNotOptimize(listed->data());
    }
    state.counters["results"] = static_cast<double>(count);
}

// The reply as the page gets it: `command`'s answer encoded.
void list_vault_as_reply(benchmark::State& state, const std::string& root, const std::string& command)
{
    bridge::CommandTable table(commands::Environment::from_process());
    bridge::json args{{"root", root}};
    for (auto _ : state) {
        auto reply = table.run(command, args, 0);
        benchmark::DoNotOptimize(reply->dump());
    }
    state.counters["results"] = 0;
}

void search(benchmark::State& state, const std::string& root, std::string query)
{
    std::size_t count = 0;
    for (auto _ : state) {
        auto hits = commands::search_vault(root, query);
        if (!hits) {
            state.SkipWithError(hits.error().c_str());
            return;
        }
        count = hits->size();
        benchmark::DoNotOptimize(hits->data());
    }
    state.counters["results"] = static_cast<double>(count);
}

bool write_walk_order(const std::string& root, const std::string& file)
{
    auto walked = commands::walk_vault(root);
    if (!walked) {
        std::cerr << "vault_bench: " << walked.error() << "\n";
        return false;
    }
    std::ofstream out(file, std::ios::trunc);
    std::size_t count = std::min(walked->size(), commands::search_file_limit);
    for (std::size_t index = 0; index < count; ++index)
        out << (*walked)[index].path << '\n';
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    std::string vault = default_vault();
    std::string walk_order;
    bool generate_only = false;
    bench::VaultShape shape;
    std::vector<char*> passed{argv[0]};
    for (int index = 1; index < argc; ++index) {
        std::string_view argument(argv[index]);
        if (argument.starts_with("--vault="))
            vault = std::string(argument.substr(8));
        else if (argument.starts_with("--walk-order="))
            walk_order = std::string(argument.substr(13));
        else if (argument.starts_with("--notes="))
            shape.notes = std::stoul(std::string(argument.substr(8)));
        else if (argument.starts_with("--average-bytes="))
            shape.average_bytes = std::stoul(std::string(argument.substr(16)));
        else if (argument == "--generate-only")
            generate_only = true;
        else
            passed.push_back(argv[index]);
    }

    if (bench::ensure_vault(vault, shape))
        std::cerr << "vault_bench: generated " << vault << "\n";
    if (!walk_order.empty() && !write_walk_order(vault, walk_order))
        return 1;
    if (generate_only)
        return 0;

    // Wall time is what the user waits for; process CPU time includes the
    // search's reader threads.
    auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    };
    timed(benchmark::RegisterBenchmark("list_vault_files", list_vault, vault));
    timed(benchmark::RegisterBenchmark("list_vault_files_json", list_vault_as_reply, vault, std::string("list_vault_files")));
    timed(benchmark::RegisterBenchmark("list_vault_batches", list_vault_as_reply, vault, std::string("list_vault_batches")));
    timed(benchmark::RegisterBenchmark("search_vault/absent", search, vault, std::string(bench::absent_query)));
    timed(benchmark::RegisterBenchmark("search_vault/common", search, vault, std::string(bench::common_query)));

    int count = static_cast<int>(passed.size());
    benchmark::Initialize(&count, passed.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
