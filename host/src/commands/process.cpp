#include "commands/process.hpp"

#include "commands/os_error.hpp"
#include "commands/system.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <optional>

extern char** environ;

namespace velloran::commands {
namespace detail {

// Enough for any message a helper prints; the rest is read and dropped so
// the helper never blocks on a full pipe.
constexpr std::size_t kept_output = 64 * 1024;
// How often a finished program is looked for while its pipes stay open.
constexpr int exit_check_ms = 50;

/// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            std::size_t room = kept_output - std::min(kept_output, into.size());
            into.append(buffer, std::min(room, static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // EAGAIN: nothing more for now.
        return count < 0 && errno == EAGAIN;
    }
}

int exit_status_of(int wait_status)
{
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

/// The child's status once it has ended, without blocking.
std::optional<int> ended(pid_t pid)
{
    int status = 0;
    pid_t answer;
    while ((answer = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (answer == pid)
        return exit_status_of(status);
    if (answer < 0)
        return -1; // Not our child any more: nothing left to wait for.
    return std::nullopt;
}

void kill_and_reap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace detail

result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
{
    using namespace detail;
    if (argv.empty())
        return failure(os_error_text(EINVAL));

    Pipe out = VELLORAN_TRY(sys::pipe());
    Pipe err = VELLORAN_TRY(sys::pipe());

    posix_spawn_file_actions_t actions;
    if (int code = posix_spawn_file_actions_init(&actions); code != 0)
        return failure(os_error_text(code));
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);

    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const auto& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == ENOENT)
        return failure(argv[0] + " is not installed");
    if (spawned != 0)
        return failure(os_error_text(spawned));
    // Only the child writes now, so the reads end when it (and whatever it
    // left running with the pipes) is done.
    out.write.reset();
    err.write.reset();
    ::fcntl(out.read.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);

    ProcessOutput output;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> watched{{{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&output.out, &output.err};
    std::optional<int> status;
    for (;;) {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].fd >= 0 && !drain(watched[i].fd, *sinks[i]))
                watched[i].fd = -1;
        }
        // Drained once more after the exit was seen. A helper the program
        // left running in the background may hold the pipes open for long
        // after; what the program itself wrote is all in by now.
        if (status)
            break;
        if ((status = ended(pid)))
            continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill_and_reap(pid);
            return failure(argv[0] + " did not finish");
        }
        // With both pipes closed this only waits for the exit.
        ::poll(watched.data(), watched.size(), exit_check_ms);
    }
    output.status = *status;
    return output;
}

} // namespace velloran::commands
