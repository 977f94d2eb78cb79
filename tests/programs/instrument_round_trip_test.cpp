// A program uploaded to the simulated instrument through the instrument link and read back.
#include <gtest/gtest.h>

#include "device/instrument_link.h"
#include "platform/usb.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

TEST(ProgramOnTheInstrument, ExampleComesBackUnchangedFrom96WellAnd32Position) {
    // One simulator process offers both instruments, and each appears under its own interface
    // class. Both are waited for before the link opens anything.
    test::SimulatedInstrument process(
        {"--control", "none", "--instrument", "96:L5000021", "--instrument", "32:W2000021"});
    ASSERT_TRUE(process.Start().Ok()) << process.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));

    TMainFormState mainForm;
    InstrumentState state;
    InstrumentLink link({}, platform::DefaultUsbDriver(), RealPause(), mainForm, state);
    // The same channel serves both halves of the test; the device type passed with each call, 0 or
    // 2, goes with the device opened just before.
    LinkCommandChannel channel(link);

    ASSERT_TRUE(link.Device.Open(0));
    ASSERT_TRUE(SetPlateGeometry(mainForm, 0));
    auto program = ExampleProgramLines();
    const auto upload = BootCodeProgram(channel, 0, program, 1, "", {});
    ASSERT_TRUE(upload.Ok) << upload.Message;
    const auto back = ReadProgramFromDevice(channel, 0);
    ASSERT_TRUE(back.Ok) << back.Message;
    // The text must match exactly, CRLF line ends included. It is compared with a fresh copy of
    // the example, so changes made to the lines during the upload cannot hide a difference.
    EXPECT_EQ(back.Text, JoinLinesCrLf(ExampleProgramLines()));
    EXPECT_TRUE(CompareProgramTexts(back.Text, JoinLinesCrLf(ExampleProgramLines())));
    link.Device.Close();

    ASSERT_TRUE(link.BulkDevice.Open(0));
    ASSERT_TRUE(SetPlateGeometry(mainForm, 2));
    // Filled again so that the second upload starts from the unchanged example.
    program = ExampleProgramLines();
    ASSERT_TRUE(BootCodeProgram(channel, 2, program, 1, "", {}).Ok);
    const auto back32 = ReadProgramFromDevice(channel, 2);
    ASSERT_TRUE(back32.Ok) << back32.Message;
    EXPECT_EQ(back32.Text, JoinLinesCrLf(ExampleProgramLines()));
    link.BulkDevice.Close();
}

}  // namespace
}  // namespace lumora
