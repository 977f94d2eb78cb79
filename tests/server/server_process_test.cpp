// The device server as a real process, started by a real main program, against a running
// simulated instrument: what it lists, whom it offers the instrument to, whose claim it takes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>

#include "device/cy_dev.h"
#include "instrument/transport/control_socket.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "server/device_server.h"
#include "server/message_recorder.h"
#include "shell/instance_registry.h"
#include "shell/preferences_registry.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using platform::MSG_DEVICE_ASSIGN;
using platform::MSG_DEVICE_QUERY;
using platform::WM_COPYDATA;

std::string Environment(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::SeedApplicationDir();
        platform::Registry registry;
        ASSERT_TRUE(ReadPreferences(registry).ok);
    }
    void TearDown() override {
        if (main_ > 0) {
            kill(main_, SIGTERM);
            if (!platform::WaitForProgram(main_, 10s)) kill(main_, SIGKILL);
            platform::WaitForProgram(main_, 10s);
        }
        test::EndDeviceServers();
    }
    // A main program in instrument mode ("/TestInfo" chooses it without the start-up form).
    void StartMainProgram() {
        test::WriteFileBytes(dir_ / "tests.ini", "[#ReportForms]\r\n");
        const auto start = platform::StartProgram(platform::SuiteProgramPath("Zentrivo"),
                                                  {"/TestInfo", (dir_ / "tests.ini").string()});
        ASSERT_TRUE(start.Ok()) << start.error;
        main_ = start.pid;
    }
    // The device lines the server gives the window (a fresh query each time).
    std::string Lines(test::MessageRecorder& window) {
        const std::size_t before = window.Count(WM_COPYDATA);
        const auto server = platform::FindWindow(kServerWindowClass, kServerWindowCaption);
        if (platform::PostMessage(server, MSG_DEVICE_QUERY, window.Handle(), 0) != platform::SendStatus::Ok) return "?";
        // Posted messages are handled in order: once the ping is answered the query was too.
        platform::SendMessage(server, 0x500, 0, 0, 10s);
        if (!test::PollUntil([&] { return window.Count(WM_COPYDATA) > before; }, 2s)) return {};
        return ReceivedText(window.Of(WM_COPYDATA).back().data);
    }

    test::TempDir dir_;
    pid_t main_ = -1;
};

TEST_F(ServerProcess, TheServerStartedByTheMainProgramListsTheInstrumentAndHandsItToOneWindow) {
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok());
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    StartMainProgram();
    ASSERT_TRUE(test::PollUntil([] { return platform::FindWindow(kServerWindowClass, kServerWindowCaption) != 0; }, 60s));
    const auto server = platform::FindWindow(kServerWindowClass, kServerWindowCaption);
    const auto serverInfo = platform::GetWindowInfo(server);
    ASSERT_TRUE(serverInfo);
    EXPECT_NE(serverInfo->pid, main_) << "a program of its own";
    EXPECT_NE(Environment(serverInfo->pid).find(std::string("LUMORA_START_HIDDEN=1") + '\0'), std::string::npos);
    ASSERT_TRUE(test::PollUntil([] { return !platform::EnumWindows(kMainWindowClass).empty(); }, 60s));
    const auto mainWindow = platform::EnumWindows(kMainWindowClass).front().handle;

    // A second start of the server ends at once.
    const auto second = platform::StartProgram(platform::SuiteProgramPath("Varnoket"), {});
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(platform::WaitForProgram(second.pid, 30s), 1);

    // A main window that held the instrument before (its caption carries the serial).
    test::MessageRecorder holder(kMainWindowClass, "Lumora_PCR_L5000001");
    EXPECT_EQ(Lines(holder), "L5000001 96 4100 1204 0\r\n");
    ASSERT_EQ(platform::PostMessage(server, MSG_DEVICE_ASSIGN, kRescanWParam, kRescanLParam), platform::SendStatus::Ok);
    ASSERT_TRUE(holder.WaitFor(MSG_DEVICE_ASSIGN, 1));
    EXPECT_EQ(holder.Of(MSG_DEVICE_ASSIGN)[0].lParam, 0);
    ASSERT_TRUE(holder.WaitFor(MSG_DEVICE_QUERY, 1)) << "the scan asks every main window";
    EXPECT_EQ(holder.Of(MSG_DEVICE_QUERY)[0].wParam, server);

    // The holder opens it and says so; the server shows it as the holder's.
    CyDev device({});
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(device.Serial(), "L5000001");
    auto claim = [&](std::int64_t wParam, std::int64_t window) {
        return platform::SendCopyData(server, wParam, 0, TextBlock(BuildOwnerReply({"L5000001", window, 0})), 10s);
    };
    ASSERT_TRUE(claim(holder.Handle(), holder.Handle()).Ok());
    EXPECT_EQ(Lines(holder), "L5000001 96 4100 1204 " + std::to_string(holder.Handle()) + "\r\n");
    // Nobody claims it for the other main program: not a reply in its name from this process,
    // nor one naming its window.
    ASSERT_TRUE(claim(mainWindow, mainWindow).Ok());
    ASSERT_TRUE(claim(holder.Handle(), mainWindow).Ok());
    EXPECT_EQ(Lines(holder), "L5000001 96 4100 1204 " + std::to_string(holder.Handle()) + "\r\n");

    // Unplugged, the instrument leaves the list at once; plugged in again it is offered back.
    const auto control = platform::RuntimeDir() / "lumora-instrument.sock";
    holder.Clear();
    EXPECT_EQ(instrument::SendControlCommand(control, "remove L5000001"), "ok\n");
    ASSERT_TRUE(test::PollUntil([&] { return Lines(holder).empty(); }, 30s));
    EXPECT_EQ(instrument::SendControlCommand(control, "arrive L5000001"), "ok\n");
    ASSERT_TRUE(holder.WaitFor(MSG_DEVICE_ASSIGN, 1));
    EXPECT_EQ(Lines(holder), "L5000001 96 4100 1204 0\r\n") << "a new scan starts with nobody holding it";
}

}  // namespace
}  // namespace lumora
