/*
 * Drives the status poll tick by tick against scripted USB devices and checks what it writes into
 * the shared instrument state, which commands it sends and which hooks it calls. A device is
 * opened first; the next tick identifies it and sets DeviceConnected, and later ticks only ask for
 * its state. The plate tests change the table of answers between ticks to bring about the next
 * case. The rules that turn serials and block answers into type numbers are checked on their own,
 * without a device.
 */
#include <gtest/gtest.h>

#include <map>

#include "device/scripted_usb.h"
#include "device/status_poll.h"
#include "shell/analysis_items.h"

namespace lumora {
namespace {

TEST(StatusPoll, DeviceTypeAndBlockTypeRules) {
    struct TypeCase {
        const char* serial;
        int type;
    };
    // The character after the L chooses the type: 5, 6, 7 and 8 give 0, 1, 3 and 4, and the other
    // cases fall back to 0. A leading space does not shift the position.
    for (const TypeCase& c : {TypeCase{"L5000001", 0}, {"L6000001", 1}, {"L7000001", 3}, {"L8000001", 4},
                              {"L9000001", 0}, {"LX000001", 0}, {"L", 0}, {" L7000001", 3}})
        EXPECT_EQ(DeviceTypeFromSerial(c.serial), c.type) << c.serial;
    struct BlockCase {
        const char* answer;
        int type;
    };
    // The type is the number after TY less one, so "R:TY ty03" gives 2; letter case and text in
    // front do not matter. A number past 08, a missing "R:TY " or a stray character before TY
    // gives 255.
    for (const BlockCase& c : {BlockCase{"R:TY TY01", 0}, {"R:TY ty03", 2}, {"x R:TY TY08", 7}, {"R:TY TY09", 255},
                               {"?", 255}, {"R:TY ?TY02", 255}, {"TY02", 255}})
        EXPECT_EQ(BlockTypeOfAnswer(c.answer), c.type) << c.answer;
    // Unlike the answer, a block serial gives its digit without taking one off: the 2 after the X
    // in "A5X207" is type 2. A serial of another form gives 255.
    EXPECT_EQ(BlockTypeOfSerial("A5X207"), 2);
    EXPECT_EQ(BlockTypeOfSerial("a5x112"), 1);
    EXPECT_EQ(BlockTypeOfSerial("L5000001"), 255);
}

// A scripted plate instrument with a complete set of good answers, so that a test changes only
// what it is about. The driver, pauses, form and state are declared before the link that is built
// from them.
struct PollTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> plate = driver.Add(platform::kCyDevInterfaceClass);
    test::PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, pauses.Function(), form, state};
    // The key is the controller channel, a space and the command line, so the same FVER can be
    // answered differently by each controller.
    std::map<std::string, std::string> answers = {
        {"2 FVER", "OPTICS_3.12"}, {"3 FVER", "THERMO 6.12"}, {"4 FVER", "DRIVE 7.10"}, {"5 FVER", "DISPLAY 1.20"},
        {"2 FHW", "HW v4.0"},      {"3 DLRS 9", "R:TY TY02"}, {"3 XGS", "0 0 0 0"},    {"3 RDEV", "5"},
        {"5 DSAV 1", "Ok"},        {"5 DRAV", "0"}};
    std::vector<std::string> shown;
    StatusHooks hooks;

    void SetUp() override {
        plate->serial = "L7000001";
        for (int channel : {2, 3, 4, 5}) {
            // Looks the answer up at each command, so a change to the table takes effect on the
            // next tick. A command not in the table is answered "Ok".
            plate->controllers[channel].reply = [this, channel](const std::string& line) {
                const auto it = answers.find(std::to_string(channel) + " " + line);
                return it == answers.end() ? std::string("Ok") : it->second;
            };
        }
        hooks.ShowMessage = [this](MessageIcon, const std::string& caption, const std::string& text) {
            shown.push_back(caption + ": " + text);
        };
        // 0x0B is binary 1011: channels 0, 1 and 3 are fitted and channel 2 is not, which decides
        // the FCGET commands expected later.
        hooks.ReadChannelConfiguration = [] { return 0x0B; };
    }
};

TEST_F(PollTest, TheFirstTickAfterTheOpenIdentifiesThePlateInstrument) {
    ASSERT_TRUE(link.Device.Open(0));
    int typeAsked = -1;
    std::string panel;
    int opticsReads = 0;
    hooks.SetTypeProtocol = [&](int kind) { typeAsked = kind; };
    hooks.SetDevicePanel = [&](const std::string& text) { panel = text; };
    // Fails on the first call and succeeds on the second, to show the repeat.
    hooks.ReadOpticalParameters = [&] { return ++opticsReads == 2; };
    UsbStatusPoll poll(link, hooks);
    poll.Tick();
    EXPECT_TRUE(state.DeviceConnected);
    EXPECT_EQ(state.DeviceSerial, "L7000001");
    EXPECT_EQ(typeAsked, 3);
    // The number is found after an underscore here, while the other controllers put a space before
    // theirs.
    EXPECT_DOUBLE_EQ(state.OpticsVersion, 3.12);
    EXPECT_EQ(state.OpticsVersionText, "3.12");
    EXPECT_DOUBLE_EQ(state.ThermoVersion, 6.12);
    EXPECT_DOUBLE_EQ(state.MotorVersion, 7.10);
    EXPECT_DOUBLE_EQ(state.DisplayVersion, 1.20);
    EXPECT_TRUE(state.OpticsV4);
    // From the answer "R:TY TY02" to DLRS 9: 2 less one is 1.
    EXPECT_EQ(state.BlockType, 1);
    EXPECT_TRUE(state.DisplaySaveOk);
    EXPECT_EQ(ActiveChannelMask, 0x0B);
    EXPECT_EQ(opticsReads, 2) << "a failed parameter read is tried once more";
    EXPECT_EQ(panel, "L7000001  3.12");
    EXPECT_TRUE(state.DeviceReady);
    EXPECT_TRUE(state.FirstStatusRead);
    EXPECT_TRUE(shown.empty());
    const auto commands = plate->Commands();
    for (const char* c : {"FCGET 0", "FCGET 1", "FCGET 3", "CEV 2", "DBGR 65535 0", "DBMP 30 100 16 0", "DREF"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "FCGET 2"), commands.end()) << "channel 2 is not fitted";

    // The next tick only polls: the state, the ready state.
    const std::size_t before = plate->Commands().size();
    // The first three fields are state, block and cycle, checked below as 1, 2 and 5.
    answers["3 XGS"] = "1 2 5 0";
    answers["3 RDEV"] = "7";
    poll.Tick();
    const auto after = plate->Commands();
    // Compares the whole tail of the command list, so a repeated identification command would fail
    // the test too.
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before), after.end()),
              (std::vector<std::string>{"XGS", "RDEV"}));
    EXPECT_EQ(state.DeviceState, 1);
    EXPECT_EQ(state.CurrentBlock, 2);
    EXPECT_EQ(state.CurrentCycle, 5);
}

TEST_F(PollTest, StateAnswersThatAreNotReadyOrInvalid) {
    ASSERT_TRUE(link.Device.Open(0));
    UsbStatusPoll poll(link, hooks);
    poll.Tick();
    ASSERT_TRUE(state.DeviceConnected);
    // "*": nothing of the tick's state is taken, the ready state is not asked.
    state.DeviceState = 2;
    answers["3 XGS"] = "*";
    const std::size_t before = plate->Commands().size();
    poll.Tick();
    EXPECT_EQ(state.DeviceState, 2);
    // The three commands are the first XGS and its two repeats; an RDEV would make a fourth.
    EXPECT_EQ(plate->Commands().size(), before + 3) << "an answer that is not a state is asked twice more";
    // -1 is taken as idle.
    answers["3 XGS"] = "-1 0 0 0";
    poll.Tick();
    EXPECT_EQ(state.DeviceState, 0);
    // Invalid answers are asked again twice, 100 ms apart; the last one is used.
    answers["3 XGS"] = "7 1 1";
    // Only three fields instead of four make this answer invalid. Pauses are counted as a
    // difference because earlier ticks, such as the one with "*", have paused as well.
    const int pausesBefore = pauses.CountOf(100);
    poll.Tick();
    EXPECT_EQ(pauses.CountOf(100) - pausesBefore, 2);
    EXPECT_EQ(state.DeviceState, 7);
}

TEST_F(PollTest, LossAndReopenOfTheSameInstrument) {
    ASSERT_TRUE(link.Device.Open(0));
    // The index at which the poll looks for the lost instrument; the test sets it because it
    // opened the device itself.
    state.DeviceIndex = 0;
    int requests = 0;
    std::string closedCaption;
    hooks.RequestDeviceList = [&] { ++requests; };
    hooks.CloseErrorBox = [&](const std::string& caption) { closedCaption = caption; };
    form.Messages.Error_str = "Error!";
    UsbStatusPoll poll(link, hooks);
    poll.Tick();
    ASSERT_TRUE(state.DeviceConnected);
    // The removal of the open device closes it.
    poll.DeviceRemoved(link.Device.GetHandle());
    EXPECT_FALSE(link.Device.IsOpen());
    EXPECT_FALSE(state.DeviceConnected);
    poll.Tick();
    EXPECT_TRUE(link.Device.IsOpen()) << "the same serial at the index is opened again";
    EXPECT_EQ(closedCaption, "Error!");
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(state.DeviceConnected);
    poll.Tick();
    EXPECT_TRUE(state.DeviceConnected) << "and identified on the next tick";

    // Another instrument at the index is closed again and forgotten.
    link.Device.Close();
    state.DeviceConnected = false;
    // The state still remembers L7000001, so the device that now opens at the index does not
    // match. It is closed, the index becomes -1 and the list is requested a second time.
    plate->serial = "L5000009";
    poll.Tick();
    EXPECT_FALSE(link.Device.IsOpen());
    EXPECT_EQ(state.DeviceIndex, -1);
    EXPECT_EQ(requests, 2);
}

TEST_F(PollTest, TheThirtyTwoPositionInstrumentIsIdentifiedByItsSerialAnswer) {
    auto wren = driver.Add(platform::kBulkDevInterfaceClass);
    // Matches by the start of the packet, so whatever follows the command is ignored. The answers
    // end in "\n\r", which must be gone from the serial and panel text checked below.
    wren->packetReply = [](const std::string& packet) -> std::optional<test::PacketReply> {
        if (packet.rfind("FSN", 0) == 0) return test::PacketReply{"W2000001\n\r"};
        if (packet.rfind("FVER", 0) == 0) return test::PacketReply{"W32 v2.40\n\r"};
        if (packet.rfind("+XGS", 0) == 0) return test::PacketReply{"0 0 0 0\n\r"};
        return test::PacketReply{"0\n\r"};
    };
    form.DeviceType = 2;
    ASSERT_TRUE(link.BulkDevice.Open(0));
    std::string caption, panel;
    hooks.SetCaption = [&](const std::string& text) { caption = text; };
    hooks.SetDevicePanel = [&](const std::string& text) { panel = text; };
    form.Messages.FormRun_caption = "Lumora_PCR";
    UsbStatusPoll poll(link, hooks);
    poll.Tick();
    EXPECT_TRUE(state.DeviceConnected);
    EXPECT_EQ(state.DeviceSerial, "W2000001");
    // Not the 0x0B of the hook: this instrument gets channels 0 and 1, binary 11.
    EXPECT_EQ(ActiveChannelMask, 3);
    EXPECT_EQ(caption, "Lumora_PCR_W2000001");
    // The panel shows the whole version answer here, while a plate instrument shows only the
    // number.
    EXPECT_EQ(panel, "W2000001  W32 v2.40");
}

}  // namespace
}  // namespace lumora
