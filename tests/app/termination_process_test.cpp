// A real Zentrivo process ended by the system rather than by its user (SIGTERM at a logout or
// from "timeout", SIGHUP when its terminal goes): it closes in order, ends with success and
// leaves no temporary folder behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/ui_helpers.h"
#include "platform/process.h"
#include "platform/winmsg.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

// The private temp folder of that process, when it has one.
std::optional<std::filesystem::path> TempFolderOf(const std::filesystem::path& tmp, pid_t pid) {
    const std::string prefix = "lumora-" + std::to_string(pid) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
    return std::nullopt;
}

// The main window of that process is on the message bus: its event loop runs.
bool WindowUp(pid_t pid) {
    for (const auto& window : platform::EnumWindows("TMainForm_Instance"))
        if (window.pid == pid) return true;
    return false;
}

TEST(TerminationProcess, SigtermAndSighupEndTheProgramInOrder) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::TempDir tmp;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedTmp = saved ? saved : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    for (const int signal : {SIGTERM, SIGHUP}) {
        const auto start = platform::StartProgram(platform::SuiteProgramPath("Zentrivo"), {"archive"});
        ASSERT_TRUE(start.Ok()) << start.error;
        const auto giveUp = std::chrono::steady_clock::now() + 90s;
        while (!(TempFolderOf(tmp.Path(), start.pid) && WindowUp(start.pid)) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(20ms);
        const auto folder = TempFolderOf(tmp.Path(), start.pid);
        ASSERT_TRUE(folder && WindowUp(start.pid)) << "signal " << signal << ": the program did not come up";
        ASSERT_EQ(::kill(start.pid, signal), 0);
        const auto code = platform::WaitForProgram(start.pid, 90s);
        if (!code) ::kill(start.pid, SIGKILL);
        ASSERT_TRUE(code) << "signal " << signal << ": the program did not end";
        EXPECT_EQ(*code, 0) << "signal " << signal;
        EXPECT_FALSE(std::filesystem::exists(*folder)) << "signal " << signal << ": " << folder->string();
    }
    if (saved) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace lumora
