#pragma once

// Shared fixtures of the core's tests: a private temporary folder, an
// environment whose data directory lives in it, and small file helpers.

#include "bridge/command_table.hpp"
#include "commands/environment.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::testing {

namespace fs = std::filesystem;
using json = bridge::json;

inline std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Stands in for the programs the commands run: records each command line
/// and answers it with `answer` (by default: success, no output).
struct ScriptedRuns {
    std::mutex mutex; // guards calls and answer
    std::vector<std::vector<std::string>> calls;
    std::function<commands::result<commands::ProcessOutput>(const std::vector<std::string>&)> answer;
};

/// Each test gets a fresh folder; XDG_DATA_HOME points into it and HOME to a
/// folder that must stay unused.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velloran-core-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_variables["XDG_DATA_HOME"] = (m_root / "xdg").string();
        m_variables["HOME"] = (m_root / "home").string();
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }

    fs::path root() const { return m_root; }
    fs::path data_dir() const { return fs::path(m_variables.at("XDG_DATA_HOME")) / "com.velloran.pro"; }

    void set_variable(const std::string& name, std::optional<std::string> value)
    {
        if (value)
            m_variables[name] = *value;
        else
            m_variables.erase(name);
    }

    commands::Environment env()
    {
        auto variables = m_variables;
        auto runs = m_runs;
        auto program = m_program;
        return commands::Environment{
            .getenv = [variables](std::string_view name) -> std::optional<std::string> {
                auto found = variables.find(std::string(name));
                return found == variables.end() ? std::nullopt : std::optional(found->second);
            },
            .run =
                [runs](const std::vector<std::string>& argv) -> commands::result<commands::ProcessOutput> {
                    std::lock_guard guard(runs->mutex);
                    runs->calls.push_back(argv);
                    return runs->answer ? runs->answer(argv) : commands::ProcessOutput{};
                },
            .program_path = [program]() -> commands::result<std::string> { return program; },
        };
    }

    /// Runs one call through a fresh table, as the page's bridge would.
    bridge::result<json> call(std::string_view name, const json& args = json::object())
    {
        bridge::CommandTable table(env());
        return table.run(name, args, table.stamp());
    }

    std::string path_of(const fs::path& relative) const { return (m_root / relative).string(); }

    std::shared_ptr<ScriptedRuns> m_runs = std::make_shared<ScriptedRuns>();
    /// What the environment reports as the running program.
    std::string m_program = "/opt/velloran/velloran-pro";

private:
    fs::path m_root;
    std::map<std::string, std::string> m_variables;
};

// Runs `save` with writes past `limit` bytes refused, as a full disk refuses them.
template <typename Save>
auto with_file_size_limit(rlim_t limit, Save save)
{
    struct rlimit saved {};
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = limit;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto outcome = save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    return outcome;
}

/// Runs `body` in a child process as the user nobody (so permission bits
/// bite even when the tests run as root) and returns what it printed.
inline std::string run_as_nobody(const std::function<std::string()>& body)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string output = body();
        (void)!::write(pipe_fds[1], output.data(), output.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

} // namespace velloran::testing
