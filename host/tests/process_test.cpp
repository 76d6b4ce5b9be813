/*
 * Checks run_process, which runs an argument vector and returns either the exit status with
 * captured stdout and stderr, or an error text. The cases cover a program that is not found,
 * output capped at 64 KiB while the rest is still drained, returning as soon as the program exits
 * even when a background child keeps the pipes open, and a time limit that stops the program.
 */
#include "commands/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace velloran::testing {
namespace {

using commands::run_process;

TEST(RunProcess, HandsBackStatusAndBothStreams)
{
    auto output = run_process({"sh", "-c", "printf out; printf err >&2; exit 3"});
    ASSERT_TRUE(output.has_value()) << output.error();
    EXPECT_EQ(output->status, 3);
    EXPECT_EQ(output->out, "out");
    EXPECT_EQ(output->err, "err");
}

TEST(RunProcess, AMissingProgramIsNotInstalled)
{
    EXPECT_EQ(run_process({"velloran-no-such-program-anywhere", "x"}).error(),
              "velloran-no-such-program-anywhere is not installed");
}

TEST(RunProcess, OutputBeyondThePipeBufferNeverBlocksTheProgram)
{
    auto output = run_process({"head", "-c", "1000000", "/dev/zero"});
    ASSERT_TRUE(output.has_value()) << output.error();
    EXPECT_EQ(output->status, 0);
    EXPECT_EQ(output->out.size(), 64u * 1024u) << "the rest is read and dropped";
}

TEST(RunProcess, DoesNotWaitForAHelperLeftRunningWithItsOutput)
{
    // The background sleep keeps both pipes open after the shell exits.
    auto output = run_process({"sh", "-c", "sleep 600 & echo $!"});
    ASSERT_TRUE(output.has_value()) << output.error();
    // The test then kills the pid the shell printed, so the background sleep does not outlive the
    // test.
    EXPECT_EQ(output->status, 0);
    ::kill(std::stoi(output->out), SIGKILL);
}

TEST(RunProcess, StopsAProgramThatOverrunsItsTime)
{
    EXPECT_EQ(run_process({"sleep", "600"}, std::chrono::milliseconds(100)).error(), "sleep did not finish");
}

} // namespace
} // namespace velloran::testing
