/*
 * Tests the CyDev USB wrapper and the CANChannels that run on top of it, both over a scripted
 * device. CyDev is opened by index, reads the descriptors, moves bulk blocks and passes on removal
 * notices. A CANChannels object borrows the open CyDev, must itself be opened, and then sends a
 * command and polls for the answer a limited number of times. The controllers array scripts how
 * each controller answers or refuses.
 */
#include "device/cy_dev.h"

#include <gtest/gtest.h>

#include "device/can_channels.h"
#include "device/scripted_usb.h"

namespace lumora {
namespace {

using test::Bytes;
using namespace std::chrono_literals;

// The notice callback appends to notices, so that vector is declared before device and outlives
// it.
struct CyDevTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> first = driver.Add(platform::kCyDevInterfaceClass);
    std::vector<platform::UsbNotice> notices;
    CyDev device{[this](const platform::UsbNotice& n) { notices.push_back(n); },
                 std::string(platform::kCyDevInterfaceClass), driver};
    test::PauseRecorder pauses;
};

TEST_F(CyDevTest, OpenReadsDescriptorsAndSpeed) {
    first->vendorId = 0x1234;
    first->productId = 0xABCD;
    first->serial = "A7123456";
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(device.VendorId(), 0x1234);
    EXPECT_EQ(device.ProductId(), 0xABCD);
    EXPECT_EQ(device.Serial(), "A7123456");
    EXPECT_EQ(device.Speed(), 2);
    // The handle is the device's path while open and the empty string after Close.
    EXPECT_EQ(device.GetHandle(), first->path);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.GetHandle(), "");
}

TEST_F(CyDevTest, ASerialOfMoreThanEightCharactersKeepsItsFirstEight) {
    first->serial = "A612345678XY";
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(device.Serial(), "A6123456");
}

TEST_F(CyDevTest, OpenBeyondThePresentDevicesFails) {
    EXPECT_FALSE(device.Open(1));
    EXPECT_FALSE(device.Open(-1));
    EXPECT_FALSE(device.IsOpen());
    // An index out of range is turned down before the driver is asked to open anything.
    EXPECT_EQ(driver.Opens(), 0);
}

TEST_F(CyDevTest, BulkTransfersAreRefusedBelowHighSpeedWithoutARequest) {
    // The open device reports 2 by default; with 1 GetSpeed is false and both bulk calls must fail
    // without leaving a "bulk" line in the log.
    first->speed = 1;
    ASSERT_TRUE(device.Open(0));
    EXPECT_FALSE(device.GetSpeed());
    Bytes buffer(512, 0);
    EXPECT_FALSE(device.BulkRead(buffer, 5000ms));
    EXPECT_FALSE(device.BulkWrite(buffer, 5000ms));
    for (const std::string& line : first->Log()) EXPECT_EQ(line.rfind("bulk", 0), std::string::npos) << line;
}

TEST_F(CyDevTest, AShortOrTimedOutBulkReadLeavesTheBufferAlone) {
    ASSERT_TRUE(device.Open(0));
    Bytes buffer(512, 0x55);
    first->QueueIn(Bytes(100, 1));
    EXPECT_FALSE(device.BulkRead(buffer, 5000ms)) << "100 of 512 bytes is no block";
    // The length received stays readable after a short read, though the 100 bytes themselves never
    // reach the caller's buffer.
    EXPECT_EQ(device.TransferLength(), 100u);
    EXPECT_EQ(buffer, Bytes(512, 0x55));
    // The failure is consumed by the next read while the queued block stays in place, so the read
    // after AbortReadPipe still gets all 512 bytes.
    first->FailNextBulkIn(1);
    first->QueueIn(Bytes(512, 2));
    EXPECT_FALSE(device.BulkRead(buffer, 5000ms));
    EXPECT_EQ(buffer, Bytes(512, 0x55));
    EXPECT_TRUE(device.AbortReadPipe());
    EXPECT_TRUE(device.BulkRead(buffer, 5000ms));
    EXPECT_EQ(buffer, Bytes(512, 2));
}

TEST_F(CyDevTest, RemovalNoticeNamesTheOpenHandle) {
    ASSERT_TRUE(device.Open(0));
    first->Unplug();
    driver.Notify({platform::UsbNoticeKind::Removal, std::string(platform::kCyDevInterfaceClass), first->path});
    ASSERT_EQ(notices.size(), 1u);
    // The handle survives the removal, which lets a notice handler compare its path with the open
    // device's, even though IsOpen is already false.
    EXPECT_EQ(notices[0].path, device.GetHandle());
    EXPECT_FALSE(device.IsOpen()) << "a device that went away is no longer open";
    Bytes status(1);
    EXPECT_EQ(device.VendorRequestIn(status, 0x23, 0, 0), -1);
}

struct ChannelCase {
    // The poll at which the controller gives its answer. The test expects success only if this is
    // at most 11 and answered is also true.
    int answerAtPoll;
    bool answered;
};

TEST_F(CyDevTest, ACommandIsAnsweredWithinItsPolls) {
    ASSERT_TRUE(device.Open(0));
    // The limit of 10 given to the channel allows 11 polls: an answer at poll 11 arrives in time,
    // one at 12 does not. The 500 case is marked answered but still expects failure, because it
    // comes far beyond the eleventh poll.
    const ChannelCase cases[] = {{1, true}, {500, true}, {11, true}, {12, false}, {0, false}};
    for (const ChannelCase& c : cases) {
        first->controllers[3].answerAtPoll = c.answerAtPoll;
        CANChannels channel(device, 3, 10, pauses.Function());
        ASSERT_TRUE(channel.Open());
        // The handle is 0x10 plus the controller number: 0x13 for controller 3, 0x14 for
        // controller 4 further down.
        EXPECT_EQ(channel.ChannelHandle(), 0x13);
        std::string answer;
        const bool ok = channel.Command("XGS", answer);
        EXPECT_EQ(ok, c.answered && c.answerAtPoll <= 11) << "answer at poll " << c.answerAtPoll;
        if (ok) {
            EXPECT_EQ(answer, "Ok");
        }
    }
    first->controllers[3].answerAtPoll = 500;
    // The same answer at poll 500 that failed above is reached with a limit of 1000, so the
    // failure came from the limit alone.
    CANChannels patient(device, 3, 1000, pauses.Function());
    ASSERT_TRUE(patient.Open());
    std::string answer;
    EXPECT_TRUE(patient.Command("XGS", answer));
    EXPECT_EQ(answer, "Ok");
}

TEST_F(CyDevTest, AnAnswerIsBoundedByItsBuffer) {
    ASSERT_TRUE(device.Open(0));
    first->controllers[2].reply = [](const std::string&) { return std::string(80, 'Z'); };
    CANChannels channel(device, 2, 1, pauses.Function());
    ASSERT_TRUE(channel.Open());
    std::string answer;
    ASSERT_TRUE(channel.Command("FVER", answer));
    // Of the 80 characters sent, the first 64 are kept.
    EXPECT_EQ(answer, std::string(64, 'Z'));
    // The length of 7 carries the zero and the four characters after it; the answer must end at
    // that zero.
    first->controllers[2].reply = [](const std::string&) { return std::string("Ok\0junk", 7); };
    ASSERT_TRUE(channel.Command("FVER", answer));
    EXPECT_EQ(answer, "Ok");
}

TEST_F(CyDevTest, ChannelOpenAndCloseHonourTheRefusalBit) {
    ASSERT_TRUE(device.Open(0));
    CANChannels never(device, 4, 1, pauses.Function());
    const auto before = first->Log().size();
    // Closing an unopened channel counts as success, so callers need not track whether they opened
    // it.
    EXPECT_TRUE(never.Close());
    EXPECT_EQ(first->Log().size(), before) << "closing a channel never opened sends nothing";
    first->controllers[4].refuseOpen = true;
    EXPECT_FALSE(never.Open());
    first->controllers[4].refuseOpen = false;
    first->controllers[4].refuseClose = true;
    ASSERT_TRUE(never.Open());
    EXPECT_FALSE(never.Close());
    // Keeping the handle after a refusal is what allows Close to be tried again; it becomes -1
    // only once the controller agrees.
    EXPECT_EQ(never.ChannelHandle(), 0x14) << "a refused close leaves the channel open";
    first->controllers[4].refuseClose = false;
    EXPECT_TRUE(never.Close());
    EXPECT_EQ(never.ChannelHandle(), -1);
}

}  // namespace
}  // namespace lumora
