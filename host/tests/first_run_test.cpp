/*
 * Runs the first_run_check and first_run_complete commands through call() and checks the marker
 * file they share under data_dir(). Checking only reads the marker, completing writes it, and both
 * commands report data-directory failures as plain text errors.
 */
#include "core_test_support.hpp"

namespace velloran::testing {
namespace {

class FirstRunTest : public CoreTest {};

TEST_F(FirstRunTest, FreshAccountIsFirstRunUntilCompleted)
{
    EXPECT_EQ(call("first_run_check").value(), json({{"is_first_run", true}}));
    // Checking must not create the data folder tree, so nothing appears under root()/xdg before
    // completion.
    EXPECT_FALSE(fs::exists(root() / "xdg")) << "checking creates nothing";
    ASSERT_EQ(call("first_run_complete").value(), json(nullptr));
    EXPECT_EQ(read_bytes(data_dir() / "first-run-done"), "1");
    EXPECT_EQ(call("first_run_check").value(), json({{"is_first_run", false}}));
    ASSERT_TRUE(call("first_run_complete").has_value()) << "completing again rewrites the marker";
}

TEST_F(FirstRunTest, FolderNamedLikeTheMarkerCountsButCannotBeWritten)
{
    // A directory at the marker path counts as done for the check, but completing cannot write a
    // file there.
    fs::create_directories(data_dir() / "first-run-done");
    EXPECT_EQ(call("first_run_check").value(), json({{"is_first_run", false}}));
    EXPECT_EQ(call("first_run_complete").error(), "Is a directory (os error 21)");
}

TEST_F(FirstRunTest, DataDirectoryThatCannotBeCreatedFailsWithoutPrefix)
{
    write_bytes(root() / "xdg", "a file where the folder should be");
    // A plain file at root()/xdg stops folder creation, and the OS text comes back as it is.
    EXPECT_EQ(call("first_run_complete").error(), "Not a directory (os error 20)");
}

TEST_F(FirstRunTest, UnresolvableDataDirectoryHasTheDataDirPrefix)
{
    // With XDG_DATA_HOME unset and HOME empty there is no path to resolve, so both commands fail
    // the same way.
    set_variable("XDG_DATA_HOME", std::nullopt);
    set_variable("HOME", "");
    EXPECT_EQ(call("first_run_check").error(), "data dir: unknown path");
    EXPECT_EQ(call("first_run_complete").error(), "data dir: unknown path");
}

} // namespace
} // namespace velloran::testing
