/*
 * Pins down how block commands, reads and writes retry, recover and give up, against a scripted
 * USB device instead of hardware. A test scripts replies or failures on `plate`, calls `blocks`,
 * then counts commands and log entries, so the expected numbers follow from the retry limits. The
 * last test adds a second thread and uses the monitor observer to widen the gap between a command
 * and its read.
 */
#include "device/block_transfer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "device/scripted_usb.h"

namespace lumora {
namespace {

using test::Bytes;

struct BlockTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> plate = driver.Add(platform::kCyDevInterfaceClass);
    test::PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    // The link is built from the members above it and `blocks` from the link, so the declaration
    // order matters.
    InstrumentLink link{{}, driver, pauses.Function(), form, state};
    BlockTransfers blocks{link};

    void SetUp() override { ASSERT_TRUE(link.Device.Open(0)); }
    // The optics answers the listed texts in turn to the given command, then the last one.
    void Answers(const std::string& command, std::vector<std::string> answers) {
        // Held by shared pointer so that copies of the reply function use up one common list. The
        // last text is never removed: {"-1", "3"} refuses once and then answers 3 for good, {"-1"}
        // refuses for good.
        auto remaining = std::make_shared<std::vector<std::string>>(std::move(answers));
        plate->controllers[2].reply = [command, remaining](const std::string& line) {
            if (line != command) return std::string("Ok");
            std::string a = remaining->front();
            if (remaining->size() > 1) remaining->erase(remaining->begin());
            return a;
        };
    }
    // Counts from the start of the test, so a second part that counts needs a fresh command text,
    // as CWRS 61 after CWRS 60.
    int Sent(const std::string& command) {
        const auto commands = plate->Commands();
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }
};

TEST_F(BlockTest, ACommandRefusedFourTimesIsTakenOnTheFifthWithoutPowerCycle) {
    Answers("PRDS 9", {"-1", "-1", "-1", "-1", "0"});
    EXPECT_TRUE(blocks.SendBlockCommand("PRDS 9", kTargetOptics));
    EXPECT_EQ(Sent("PRDS 9"), 5);
    EXPECT_EQ(Sent("FSDP 0"), 0);
    EXPECT_EQ(pauses.Total(), 1200);
}

TEST_F(BlockTest, FiveNegativeAnswersPowerCycleTheCardOnce) {
    Answers("FSDR 3", {"-5"});
    EXPECT_FALSE(blocks.SendBlockCommand("FSDR 3", kTargetOptics));
    // Five refused sends plus the one after the power cycle, which is refused too.
    EXPECT_EQ(Sent("FSDR 3"), 6);
    const auto commands = plate->Commands();
    const std::vector<std::string> tail(commands.end() - 3, commands.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"FSDP 0", "FSDP 1", "FSDR 3"}));
    // Five refusals use up the ordinary tries; the sixth send gets 2, and an answer that is not
    // negative means taken.
    Answers("FSDR 4", {"-5", "-5", "-5", "-5", "-5", "2"});
    EXPECT_TRUE(blocks.SendBlockCommand("FSDR 4", kTargetOptics)) << "the send after the power cycle counts";
}

TEST_F(BlockTest, AFailedExchangeOnTheFifthTryDoesNotPowerCycle) {
    plate->controllers[2].answerAtPoll = 0;
    EXPECT_FALSE(blocks.SendBlockCommand("PRDS 1", kTargetOptics));
    EXPECT_EQ(Sent("FSDP 0"), 0);
    EXPECT_EQ(Sent("PRDS 1"), 10) << "five tries of two command tries each";
}

TEST_F(BlockTest, ABulkReadTimingOutTwiceFailsAfterTwoRecoveries) {
    plate->FailNextBulkIn(2);
    DeviceBlock block{};
    // A non-zero fill, so that a block cleared by the failed read would show.
    block.fill(0x77);
    EXPECT_FALSE(blocks.ReadDeviceBlock(block, 2));
    EXPECT_EQ(Sent("CEV 2"), 2);
    const auto log = plate->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "abort 86"), 2);
    EXPECT_EQ(block[0], 0x77) << "nothing written into a block that did not come";
    // One failure stays under the limit of two: the repeated read gets the queued 512 bytes, and
    // the last of them is checked.
    plate->FailNextBulkIn(1);
    plate->QueueIn(Bytes(512, 9));
    EXPECT_TRUE(blocks.ReadDeviceBlock(block, 2));
    EXPECT_EQ(block[511], 9);
}

TEST_F(BlockTest, AWriteWhoseTransfersKeepFailingStopsAtTheThirdWrite) {
    Answers("PWRS 5", {"-1"});
    const DeviceBlock block{};
    // First write goes through and its store is refused; the next three writes fail.
    plate->onCommand = [&](const std::string& c) {
        // Armed only when the store command arrives, after the first write has gone out, so that
        // write is not hit.
        if (c == "PWRS 5") plate->FailNextBulkOut(3);
    };
    EXPECT_FALSE(blocks.WriteDeviceBlock(block, "PWRS 5"));
    EXPECT_EQ(Sent("PWRS 5"), 1);
    EXPECT_EQ(plate->BulkOutData().size(), 1u);
    const auto log = plate->Log();
    // One write that went through and two that failed; the third armed failure is not reached.
    EXPECT_EQ(std::count(log.begin(), log.end(), "bulk-out 2 512"), 3);
}

TEST_F(BlockTest, TheThirdRefusedStorePowerCyclesAndTheFourthIsTheLast) {
    Answers("CWRS 60", {"-1"});
    const DeviceBlock block{};
    EXPECT_FALSE(blocks.WriteDeviceBlock(block, "CWRS 60"));
    EXPECT_EQ(Sent("CWRS 60"), 4);
    EXPECT_EQ(Sent("FSDP 0"), 1);
    // The block is written again before each repeated store, hence four of both.
    EXPECT_EQ(plate->BulkOutData().size(), 4u);
    Answers("CWRS 61", {"-1", "3"});
    EXPECT_TRUE(blocks.WriteDeviceBlock(block, "CWRS 61"));
    EXPECT_EQ(Sent("CWRS 61"), 2);
}

// Holds the reading thread for a moment once its block command is shown, with no lock of
// its own held: only the command mutex kept across command and read stops the other thread.
struct GapHolder : MonitorObserver {
    std::mutex m;
    std::condition_variable cv;
    bool commandSeen = false;
    bool otherSent = false;
    void OnMonitorLineAdded(const std::string& line, std::size_t) override {
        if (line.find(">PRDS 7") == std::string::npos) return;
        std::unique_lock lock(m);
        // The wait gives up m, so Seen can run meanwhile. While the command mutex keeps XGT back
        // nothing sets otherSent, so the full 100 ms pass; the limit keeps that from becoming a
        // deadlock.
        cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return otherSent; });
    }
    void Seen(const std::string& command) {
        std::lock_guard lock(m);
        if (command == "PRDS 7") commandSeen = true;
        if (command == "XGT") otherSent = true;
        cv.notify_all();
    }
};

TEST_F(BlockTest, NoOtherExchangeComesBetweenABlockCommandAndItsRead) {
    Answers("PRDS 7", {"0"});
    plate->QueueIn(Bytes(512, 4));
    GapHolder gap;
    link.Monitoring.SetVisible(true);
    link.Monitoring.SetObserver(&gap);
    plate->onCommand = [&](const std::string& c) { gap.Seen(c); };
    std::thread poller([&] {
        {
            // The scope ends before the send because Seen locks the same mutex when XGT goes out;
            // holding it across the send would deadlock.
            std::unique_lock lock(gap.m);
            gap.cv.wait(lock, [&] { return gap.commandSeen; });
        }
        std::string answer;
        link.SendDeviceCommand("XGT", answer, kTargetThermal);
    });
    DeviceBlock block{};
    EXPECT_TRUE(blocks.ReadBlock("PRDS 7", block));
    poller.join();
    // `gap` is a local and the link belongs to the fixture, which outlives it.
    link.Monitoring.SetObserver(nullptr);
    const auto log = plate->Log();
    const auto read = std::find(log.begin(), log.end(), "bulk-in 86 512");
    const auto other = std::find(log.begin(), log.end(), "cmd 3 XGT");
    ASSERT_NE(read, log.end());
    // Without this check a missing XGT would pass the comparison below, since the end of the log
    // also lies after the read.
    ASSERT_NE(other, log.end());
    EXPECT_LT(read - log.begin(), other - log.begin());
    EXPECT_EQ(block[0], 4);
}

}  // namespace
}  // namespace lumora
