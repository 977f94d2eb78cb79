// A window that gets SIGTERM while its run start writes the protocol onto the instrument's
// memory card: the end waits for the start, which starts the run, then closes as during a run
// (the result file finished, the instrument's program left going). The window is a second
// process of this test program, with the program's own signal path, beside the simulated
// instrument the test below starts.
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "e2e/run_start_window.h"
#include "instrument/transport/control_socket.h"
#include "platform/process.h"
#include "platform/termination_signals.h"
#include "resultfile/result_file_reader.h"
#include "run/run_start.h"
#include "shell/language_file.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

constexpr const char* kSignalSerial = "L5000044";
constexpr const char* kSignalledChildVariable = "LUMORA_SIGNALLED_START_CHILD";

std::filesystem::path SignalRoot() { return std::getenv("LUMORA_ROOT"); }
std::filesystem::path Chosen() { return SignalRoot() / "results" / "signalled.r96"; }

// The window: the SIGTERM comes when the card write begins; the start goes on under the end.
TEST(SignalledRunStart, WindowGetsTheSignalAtTheCardWrite) {
    if (!std::getenv(kSignalledChildVariable)) GTEST_SKIP() << "started by TheEndWaitsForTheStartAndLeavesTheRunGoing only";
    test::RunWindow window;
    ASSERT_TRUE(window.StartAndConnect(kSignalSerial));
    ASSERT_TRUE(window.BuildProtocol(3));
    std::filesystem::create_directories(Chosen().parent_path());
    MainForm().ResultDir = Chosen().parent_path().string();
    window.chosen = Chosen();
    window.form->Comments->setPlainText("signalled start");
    TMainForm& form = *window.form;
    // The program's own path from the signal to the window's end.
    const int signalFd = platform::TerminationSignalFd();
    ASSERT_GE(signalFd, 0);
    QSocketNotifier ending(signalFd, QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &form, [&form] {
        platform::TakeTerminationSignal();
        form.EndBySignal();
    });
    const std::string cardText = GetMessageText(std::string_view("MainForm"), "Write_DevProtocol_str", MainForm().LanguageFile);
    ASSERT_FALSE(cardText.empty());
    bool signalled = false;
    form.RunStartHooksOverride = [&](RunStartHooks& h) {
        h.BeginProgress = [&, begin = h.BeginProgress](int maximum, const std::string& text) {
            if (text == cardText && !signalled) {
                signalled = true;
                ::kill(::getpid(), SIGTERM);
            }
            begin(maximum, text);
        };
    };
    EXPECT_EQ(window.PressRun(), RunStartOutcome::Started) << (window.boxes.empty() ? std::string() : window.boxes.back());
    EXPECT_TRUE(signalled);
    ASSERT_TRUE(test::WaitUntil([&] { return form.Released(); }, 60000));
    window.form.reset();
}

TEST(SignalledRunStart, TheEndWaitsForTheStartAndLeavesTheRunGoing) {
    if (std::getenv(kSignalledChildVariable)) GTEST_SKIP();
    const std::filesystem::path control = SignalRoot() / "instrument-control.sock";
    test::SimulatedInstrument sim({"--control", control.string(), "--clock", std::to_string(test::kRunClock), "--scenario",
                                   LUMORA_FIXTURE("run_plate.txt").string(), "--instrument",
                                   std::string("96:") + kSignalSerial});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    setenv(test::kSharedRootVariable, SignalRoot().c_str(), 1);
    setenv(kSignalledChildVariable, "1", 1);
    const platform::ProcessStart child = platform::StartProgram(
        std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=SignalledRunStart.WindowGetsTheSignalAtTheCardWrite"});
    unsetenv(test::kSharedRootVariable);
    unsetenv(kSignalledChildVariable);
    ASSERT_TRUE(child.Ok()) << child.error;
    const auto code = platform::WaitForProgram(child.pid, std::chrono::seconds(240));
    if (!code) ::kill(child.pid, SIGKILL);
    ASSERT_TRUE(code) << "the window did not end";
    EXPECT_EQ(*code, 0) << "the window's test failed or the window crashed";
    auto command = [&](const std::string& line) {
        return instrument::SendControlCommand(control, "command " + std::string(kSignalSerial) + " " + line);
    };
    const std::string state = command("3 XGS");
    // Running, or still warming the lid up before its first step.
    EXPECT_TRUE(state.rfind("1 ", 0) == 0 || state.rfind("4 ", 0) == 0) << "the instrument's program goes on: " << state;
    command("3 ST");
    // The run's file holds the protocol of the start.
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile file = ReadResultFileBytes(test::ReadFileBytes(Chosen()), options);
    EXPECT_EQ(file.Content.Header.Comments, std::vector<std::string>{"signalled start"});
    EXPECT_FALSE(file.Content.Header.Program.empty());
    test::EndDeviceServers();
}

}  // namespace
}  // namespace lumora
