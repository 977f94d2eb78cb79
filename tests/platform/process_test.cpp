// Starting programs of the suite and the process's private temp folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/condition_wait.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

// Gives the exit code of the program, or -1 if it did not start or did not end within the timeout.
// Neither can be mistaken for the 0 and 1 that the tests expect.
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args, StartOptions options = {}) {
    const auto started = StartProgram(program, args, options);
    EXPECT_TRUE(started.Ok()) << started.error;
    if (!started.Ok()) return -1;
    return WaitForProgram(started.pid, test::kGenerousTimeout).value_or(-1);
}

TEST(StartProgram, RefusesWhatCannotBeStarted) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "plain.txt", "not a program");
    struct Case {
        std::filesystem::path program;
        const char* reason;
    };
    // A bare name is refused and not searched for in PATH. A folder exists but counts as not
    // executable, although its permission bits usually include x.
    const Case cases[] = {
        {"Varnoket", "not absolute"},
        {"./lumora-wait", "not absolute"},
        {dir / "missing", "not found"},
        {dir / "plain.txt", "not executable"},
        {dir.Path(), "not executable"},
    };
    for (const auto& c : cases) {
        const auto r = StartProgram(c.program, {});
        EXPECT_FALSE(r.Ok()) << c.program;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(StartProgram, PassesArgumentsAsTheyAreWithoutAShell) {
    // test exits with 0 when the strings are equal. A shell would have split "a b;c" at the blank
    // and the semicolon.
    EXPECT_EQ(RunToEnd("/usr/bin/test", {"a b;c", "=", "a b;c"}), 0);
    // $HOME arrives as five plain characters and so differs from the variable's value, giving 1. A
    // shell would have expanded it and made the two equal.
    EXPECT_EQ(RunToEnd("/usr/bin/test", {"$HOME", "=", std::getenv("HOME")}), 1);
    EXPECT_EQ(RunToEnd("/usr/bin/test", {"x", "=", "y"}), 1);
}

TEST(StartProgram, HiddenStartIsTold) {
    // printenv with a name exits with 0 if the variable is set and 1 if not, so the exit codes
    // below tell what the child found in its environment.
    setenv(kStartHiddenVariable, "1", 1);
    EXPECT_TRUE(StartedHidden());
    // Our own hidden flag is not passed on to a program started normally.
    EXPECT_EQ(RunToEnd("/usr/bin/printenv", {kStartHiddenVariable}), 1);
    unsetenv(kStartHiddenVariable);
    EXPECT_FALSE(StartedHidden());
    StartOptions hidden;
    hidden.hidden = true;
    // The variable is no longer set in this process, so the child can have it just because of the
    // option.
    EXPECT_EQ(RunToEnd("/usr/bin/printenv", {kStartHiddenVariable}, hidden), 0);
}

TEST(StartProgram, ReapedChildDoesNotLinger) {
    // Atomic because the callback runs on another thread than the test. It refers to this local,
    // so the test must not end before the child has been collected.
    std::atomic<int> exitCode{-1};
    StartOptions options;
    options.reapWhenDone = true;
    options.onExit = [&](pid_t, int code) { exitCode = code; };
    const auto started = StartProgram("/usr/bin/false", {}, options);
    ASSERT_TRUE(started.Ok()) << started.error;
    // Collected by the reaping thread: not even a finished (zombie) process is left.
    EXPECT_TRUE(test::PollUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(started.pid)); }));
    EXPECT_EQ(exitCode, 1);
}

TEST(SuiteProgramPath, LiesBesideTheProgramsFolder) {
    test::TempDir bin;
    // The variable takes precedence; without it the path falls back to the folder of the running
    // executable.
    setenv("LUMORA_BIN_DIR", bin.Path().c_str(), 1);
    EXPECT_EQ(SuiteProgramPath("lumora-wait"), bin / "lumora-wait");
    unsetenv("LUMORA_BIN_DIR");
    EXPECT_EQ(SuiteProgramPath("Varnoket"), ExecutableDir() / "Varnoket");
    EXPECT_TRUE(SuiteProgramPath("Varnoket").is_absolute());
}

TEST(ProcessTempDir, IsPrivateAndGivesUniqueFiles) {
    const auto dir = ProcessTempDir();
    // Asking again must give the same folder, not create a second one.
    EXPECT_EQ(ProcessTempDir(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto a = MakeTempFile("XML", ".xml");
    const auto b = MakeTempFile("XML", ".xml");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), dir);
    EXPECT_EQ(a.extension(), ".xml");
    EXPECT_EQ(a.filename().string().rfind("XML", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(a));
    // The prefix becomes part of a file name, so one with a path in it is refused; it would lead
    // out of the private folder.
    EXPECT_THROW(MakeTempFile("../x"), std::invalid_argument);
}

TEST(ProcessTempDir, IsRemovedAtNormalExit) {
    test::TempDir scratch;
    const auto report = scratch / "report.txt";
    // Removal happens when a process exits, which this one cannot observe about itself. A helper
    // program therefore makes its own temp folder, writes the path to the report and ends.
    EXPECT_EQ(RunToEnd(ExecutableDir() / "winmsg_test_peer", {"temp-folder", report.string()}), 0);
    const std::filesystem::path made = test::ReadFileBytes(report);
    // An empty path does not exist either, so without this check a helper that reported nothing
    // would pass.
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(std::filesystem::exists(made)) << made;
}

}  // namespace
}  // namespace lumora::platform
