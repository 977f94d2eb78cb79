// A program uploaded to the simulated instrument through the instrument link and read back.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "device/instrument_link.h"
#include "platform/process.h"
#include "platform/usb.h"
#include "platform/usb_discovery.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const std::vector<std::string>& instruments) {
        const auto exe = test::BinDir() / "lumora-instrument";
        std::vector<std::string> args = {"--control", "none"};
        for (const auto& i : instruments) args.insert(args.end(), {"--instrument", i});
        start_ = platform::StartProgram(exe, args);
    }
    ~SimulatedInstrument() {
        if (start_.Ok()) {
            ::kill(start_.pid, SIGTERM);
            platform::WaitForProgram(start_.pid, 20s);
        }
    }
    const platform::ProcessStart& Start() const { return start_; }

private:
    platform::ProcessStart start_;
};

bool WaitForInterface(std::string_view kind) {
    platform::UsbDriver& driver = platform::DefaultUsbDriver();
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (!driver.EnumerateInterfaces(kind).empty()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ProgramOnTheInstrument, ExampleComesBackUnchangedFrom96WellAnd32Position) {
    SimulatedInstrument process({"96:L5000021", "32:W2000021"});
    ASSERT_TRUE(process.Start().Ok()) << process.Start().error;
    ASSERT_TRUE(WaitForInterface(platform::kCyDevInterfaceClass));
    ASSERT_TRUE(WaitForInterface(platform::kBulkDevInterfaceClass));

    TMainFormState mainForm;
    InstrumentState state;
    InstrumentLink link({}, platform::DefaultUsbDriver(), RealPause(), mainForm, state);
    LinkCommandChannel channel(link);

    ASSERT_TRUE(link.Device.Open(0));
    ASSERT_TRUE(SetPlateGeometry(mainForm, 0));
    auto program = ExampleProgramLines();
    const auto upload = BootCodeProgram(channel, 0, program, 1, "", {});
    ASSERT_TRUE(upload.Ok) << upload.Message;
    const auto back = ReadProgramFromDevice(channel, 0);
    ASSERT_TRUE(back.Ok) << back.Message;
    EXPECT_EQ(back.Text, JoinLinesCrLf(ExampleProgramLines()));
    EXPECT_TRUE(CompareProgramTexts(back.Text, JoinLinesCrLf(ExampleProgramLines())));
    link.Device.Close();

    ASSERT_TRUE(link.BulkDevice.Open(0));
    ASSERT_TRUE(SetPlateGeometry(mainForm, 2));
    program = ExampleProgramLines();
    ASSERT_TRUE(BootCodeProgram(channel, 2, program, 1, "", {}).Ok);
    const auto back32 = ReadProgramFromDevice(channel, 2);
    ASSERT_TRUE(back32.Ok) << back32.Message;
    EXPECT_EQ(back32.Text, JoinLinesCrLf(ExampleProgramLines()));
    link.BulkDevice.Close();
}

}  // namespace
}  // namespace lumora
