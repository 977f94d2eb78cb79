/*
 * Drives BulkDev against a scripted USB instrument and checks both the text or block it returns
 * and the traffic the instrument recorded. A test opens device index 0, usually sets packetReply
 * to decide what a sent command is answered with, and then calls Exchange, CommandRead or
 * WritePacket. The common thread is recovery: a failed transfer is followed by a reset, so that
 * nothing left over from one try reaches the next. Waits go through a PauseRecorder, which lets a
 * test count them.
 */
#include "device/bulk_dev.h"

#include <gtest/gtest.h>

#include <thread>

#include "device/scripted_usb.h"

namespace lumora {
namespace {

using test::Bytes;
using test::PacketReply;
using namespace std::chrono_literals;

// Declaration order matters: device is built from driver and pauses, so it stands last and is
// destroyed before them.
struct BulkDevTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> instrument = driver.Add(platform::kBulkDevInterfaceClass);
    test::PauseRecorder pauses;
    BulkDev device{{}, driver, pauses.Function()};
};

TEST_F(BulkDevTest, ACommandGoesOutAsOneZeroPaddedPacket) {
    ASSERT_TRUE(device.Open(0));
    instrument->packetReply = [](const std::string&) { return PacketReply{"1"}; };
    std::string answer;
    ASSERT_TRUE(device.Exchange("FSN\r", answer, 5000ms));
    // Six characters more than a 64-byte packet holds, so the last six are dropped and no room is
    // left for a zero.
    const std::string seventy(70, 'W');
    ASSERT_TRUE(device.Exchange(seventy, answer, 5000ms));
    const auto packets = instrument->BulkOutData();
    ASSERT_EQ(packets.size(), 2u);
    // The four command bytes are followed by 60 zeros, since the packet is 64 bytes long whatever
    // the command's length.
    Bytes fsn(64, 0);
    fsn[0] = 'F', fsn[1] = 'S', fsn[2] = 'N', fsn[3] = '\r';
    EXPECT_EQ(packets[0], fsn);
    EXPECT_EQ(packets[1], Bytes(64, 'W')) << "cut to 64 characters, no terminating zero";
    EXPECT_EQ(device.BytesWritten(), 64u);
}

TEST_F(BulkDevTest, AnAnswerPacketEndsAtItsFirstZero) {
    ASSERT_TRUE(device.Open(0));
    // The explicit length of 5 keeps the three zeros; built from the literal alone, the string
    // would end at "12" and the test would prove nothing.
    instrument->packetReply = [](const std::string&) { return PacketReply{std::string("12\0\0\0", 5)}; };
    std::string answer;
    ASSERT_TRUE(device.Exchange("FN\r", answer, 5000ms));
    EXPECT_EQ(answer, "12");
    instrument->packetReply = [](const std::string&) { return PacketReply{""}; };
    ASSERT_TRUE(device.Exchange("FCLR\r", answer, 5000ms));
    EXPECT_EQ(answer, "") << "an empty packet is the empty answer";
}

TEST_F(BulkDevTest, ADeadInstrumentFailsAfterItsTriesAndFreesThePortLock) {
    ASSERT_TRUE(device.Open(0));
    std::string answer;
    // With no packetReply set the command goes unanswered, so it is sent kExchangeTries times
    // before Exchange gives up.
    EXPECT_FALSE(device.Exchange("+XGS\r", answer, 5000ms));
    EXPECT_EQ(instrument->Commands().size(), static_cast<std::size_t>(BulkDev::kExchangeTries));
    bool free = false;
    // A lock owned per thread could be taken again by the thread that already holds it, so only
    // another thread can show that Exchange released it. The zero timeout makes a held lock fail
    // at once.
    std::thread other([&] {
        platform::NamedLock lock("USBPortMutexWren");
        free = lock.TryLockFor(0ms);
        if (free) lock.Unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST_F(BulkDevTest, ALateAnswerIsDroppedByTheResetAndNotTakenForTheNextTry) {
    ASSERT_TRUE(device.Open(0));
    int sent = 0;
    instrument->packetReply = [&](const std::string&) {
        ++sent;
        // The first reply is flagged as late: its try ends without it, and "stale" would be read
        // by the second try if the reset did not drop it.
        return sent == 1 ? PacketReply{"stale", true} : PacketReply{"fresh"};
    };
    std::string answer;
    ASSERT_TRUE(device.Exchange("+TI\r", answer, 5000ms));
    EXPECT_EQ(answer, "fresh");
    const auto log = instrument->Log();
    const auto reset = std::find(log.begin(), log.end(), "reset-pipe 81");
    ASSERT_NE(reset, log.end());
    // The search stops at the read pipe's reset, so finding nothing returns reset itself. The
    // order checked is pipe 1, pipe 81, then the whole device.
    EXPECT_NE(std::find(log.begin(), reset, "reset-pipe 1"), reset) << "write pipe first";
    EXPECT_NE(std::find(reset, log.end(), "reset-device"), log.end());
    EXPECT_EQ(pauses.CountOf(10), 2);
}

TEST_F(BulkDevTest, TheLastFailedTryIsResetToo) {
    ASSERT_TRUE(device.Open(0));
    // Here no try succeeds, so the answer to the final one is also left behind. Without a reset
    // after that try, the next Exchange would return "late +XGS\r" instead of "0 1 2 3".
    instrument->packetReply = [](const std::string& c) { return PacketReply{"late " + c, true}; };
    std::string answer;
    EXPECT_FALSE(device.Exchange("+XGS\r", answer, 5000ms));
    instrument->packetReply = [](const std::string&) { return PacketReply{"0 1 2 3"}; };
    ASSERT_TRUE(device.Exchange("+XGS\r", answer, 5000ms));
    EXPECT_EQ(answer, "0 1 2 3");
}

TEST_F(BulkDevTest, OpenBeyondThePresentInstrumentsOpensNothing) {
    EXPECT_FALSE(device.Open(1));
    EXPECT_EQ(driver.Opens(), 0);
    EXPECT_FALSE(device.IsOpen());
    std::string answer;
    EXPECT_FALSE(device.Exchange("FSN\r", answer, 5000ms));
    EXPECT_TRUE(instrument->Log().empty());
}

TEST_F(BulkDevTest, CommandReadTakesOnlyAWholeBlock) {
    ASSERT_TRUE(device.Open(0));
    // The 0xAB filling makes written bytes visible. 72 bytes is also more than one 64-byte command
    // packet.
    Bytes block(72, 0xAB);
    instrument->packetReply = [](const std::string&) { return PacketReply{std::string(72, 'B')}; };
    ASSERT_TRUE(device.CommandRead("FDB 3\r", block, 5000ms));
    EXPECT_EQ(block, Bytes(72, 'B'));
    instrument->packetReply = [](const std::string&) { return PacketReply{"-1\r\n"}; };
    Bytes untouched(72, 0xAB);
    EXPECT_FALSE(device.CommandRead("FDB 4\r", untouched, 5000ms));
    // The four bytes of "-1\r\n" are counted as read, yet they are not copied, because 4 is not
    // the 72 asked for.
    EXPECT_EQ(device.BytesRead(), 4u);
    EXPECT_EQ(untouched, Bytes(72, 0xAB));
}

TEST_F(BulkDevTest, AFailedPacketWriteResetsAndWritesOnceMore) {
    ASSERT_TRUE(device.Open(0));
    instrument->FailNextBulkOut(1);
    EXPECT_TRUE(device.WritePacket("FCLR\r"));
    EXPECT_EQ(instrument->BulkOutData().size(), 1u);
    // Two failures use up the first write and its single repeat; one failure, as above, is hidden
    // from the caller.
    instrument->FailNextBulkOut(2);
    EXPECT_FALSE(device.WritePacket("FCLR\r"));
}

}  // namespace
}  // namespace lumora
