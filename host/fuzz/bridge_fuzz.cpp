// libFuzzer target over everything the page's messages go through in the
// host: the JSON reader, message decoding, argument decoding, every command
// of the table and reply encoding. A crash, a sanitizer report, an escaping
// exception or a call that hangs is a finding.
//
// Commands run for real, but every path and root a message names is mapped
// into a private folder (made at start, removed at exit) that holds the
// hostile things a vault may hold: a named pipe, a link to /dev/zero, a
// folder linked into itself. `make fuzz` runs it; see run.sh.

#include "bridge/arguments.hpp"
#include "bridge/command_table.hpp"
#include "bridge/message.hpp"
#include "commands/json_reader.hpp"
#include "platform/shell_request.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace velloran;

// Files the fuzzer may name; any path in a message becomes one of these.
constexpr std::array<std::string_view, 10> file_slots = {
    "vault/a.md", "vault/sub/b.md", "vault/new.md", "vault/notes.txt", "vault/pipe.md",
    "vault/zero.md", "vault/sub", "missing/x.md", "vault/loop/a.md", "vault/linked.md",
};
constexpr std::array<std::string_view, 5> root_slots = {"vault", "vault/sub", "vault/loop", "missing", "vault/a.md"};
// Names taken from the message itself go here, emptied now and then so the
// folder does not grow without end.
constexpr std::string_view scratch = "scratch";
constexpr unsigned scratch_cleanup_every = 256;

fs::path sandbox;
std::unique_ptr<bridge::CommandTable> table;
unsigned runs = 0;

void write_file(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void build_sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "velloran-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    sandbox = pattern;
    fs::path vault = sandbox / "vault";
    write_file(vault / "a.md", "# Title\nneedle one\r\nÉcole NEEDLE\n");
    write_file(vault / "sub" / "b.md", std::string(300, 'x') + " needle\nlast line without end");
    write_file(vault / "notes.txt", "needle");
    ::mkfifo((vault / "pipe.md").c_str(), 0600);
    fs::create_symlink("/dev/zero", vault / "zero.md");
    fs::create_directory_symlink(vault, vault / "loop");
    fs::create_symlink(vault / "a.md", vault / "linked.md");
    fs::create_directories(sandbox / scratch);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(sandbox, ignored);
    });
}

std::string confined(std::string_view key, std::string_view given)
{
    std::size_t hash = std::hash<std::string_view>{}(given);
    if (key == "root")
        return (sandbox / root_slots[hash % root_slots.size()]).string();
    if (hash % 4 != 0)
        return (sandbox / file_slots[hash % file_slots.size()]).string();
    // The message's own last component as a name (long ones included): no
    // folder separators, no NUL, no "." or "..".
    std::string name(given.substr(given.rfind('/') == std::string_view::npos ? 0 : given.rfind('/') + 1));
    std::erase(name, '\0');
    if (name.size() > 255)
        name.resize(255);
    if (name.empty() || name == "." || name == "..")
        name = "empty.md";
    return (sandbox / scratch / name).string();
}

void confine_paths(bridge::json& args)
{
    for (const char* key : {"path", "root"}) {
        auto found = args.find(key);
        if (found != args.end() && found->is_string())
            *found = confined(key, found->get_ref<const std::string&>());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    build_sandbox();
    // XDG_DATA_HOME and HOME inside the sandbox; nothing is ever launched.
    commands::Environment env;
    env.getenv = [](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME")
            return (sandbox / "xdg").string();
        if (name == "HOME")
            return (sandbox / "home").string();
        return std::nullopt;
    };
    env.run = [](const std::vector<std::string>& argv) -> commands::result<commands::ProcessOutput> {
        return commands::failure(argv.empty() ? std::string("nothing to run") : argv[0] + " is not installed");
    };
    env.program_path = []() -> commands::result<std::string> { return (sandbox / "velloran-pro").string(); };
    table = std::make_unique<bridge::CommandTable>(std::move(env));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view message(reinterpret_cast<const char*>(data), size);
    if (++runs % scratch_cleanup_every == 0) {
        std::error_code ignored;
        fs::remove_all(sandbox / scratch, ignored);
        fs::create_directories(sandbox / scratch, ignored);
    }

    // The reader on its own, as the data files use it.
    (void)commands::json_error_text(message);
    (void)commands::parse_json<nlohmann::json>(message);
    // The shell's own messages arrive the same way.
    (void)platform::decode_shell_request(message);

    auto call = bridge::decode_message(message);
    if (!call)
        return 0;
    for (const char* key : {"path", "content", "root", "query", "settings", "seq", "stamp", "recent"}) {
        const auto& args = call->args;
        const auto& name = call->command;
        (void)bridge::string_arg(args, name, key);
        (void)bridge::string_or_null_arg(args, name, key);
        (void)bridge::bool_arg(args, name, key);
        (void)bridge::u64_arg(args, name, key);
        (void)bridge::bytes_arg(args, name, key);
        (void)bridge::array_arg(args, name, key);
        (void)bridge::value_arg(args, name, key);
        (void)bridge::optional_bool_arg(args, name, key, false);
        (void)bridge::optional_string_arg(args, name, key);
        (void)bridge::optional_array_arg(args, name, key);
        (void)bridge::stamp_arg(args, name, key);
    }
    confine_paths(call->args);
    auto reply = table->run(call->command, call->args, table->stamp());
    if (reply)
        (void)bridge::encode_reply(*reply);
    else
        (void)bridge::encode_reply(bridge::json(reply.error()));
    return 0;
}
