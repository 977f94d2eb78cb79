/*
 * Reads measurements from scripted instruments into the running arrays and checks the commands
 * sent, the readings placed and the header words built. A plate instrument is asked with FDB by
 * measurement, channel and part, and each block carries all exposures of its wells; the
 * 32-position instrument sends one block per line in its own numbering. The scripted readings
 * encode exposure, part and well, or line and position, so a misplaced value shows. Channels
 * outside the run and lines that could not be read both hold 1, and only the fault bit in the
 * header tells them apart.
 */
#include "run/measurement_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "run/measurement_kinds.h"
#include "run/scripted_link.h"

namespace lumora {
namespace {

using test::Bytes;
using test::Put16;

// A plate instrument that answers "FDB m c p" with "Ok" and a block whose reading of well w of
// exposure n is 1000 x n + 100 x part + w (as far as 16 bits go), dark levels 40 and 41, the
// block number 7 and the cycle m in the status words.
struct Readout : ::testing::Test, test::ScriptedLink {
    Readout() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::shared_ptr<test::ScriptedUsbDevice> plate = unit;
    RunningArrays arrays;
    ExposureTableT exposures{};
    int kind = 1;
    // Part-0 blocks of these channels name another channel.
    std::vector<int> wrongChannel;
    bool refuse = false;

    void SetUp() override {
        plate->controllers[2].reply = [this](const std::string& line) {
            return line.rfind("FDB", 0) == 0 && refuse ? std::string("Error") : std::string("Ok");
        };
        plate->onCommand = [this](const std::string& line) {
            int m = 0, c = 0, p = 0;
            // A refused FDB, or any other command, queues no block, so there is nothing left over
            // for a later read to pick up.
            if (refuse || std::sscanf(line.c_str(), "FDB %d %d %d", &m, &c, &p) != 3) return;
            const bool wrong = std::count(wrongChannel.begin(), wrongChannel.end(), c) > 0;
            // The false channel is always a different one, as adding 1 modulo 5 never gives c
            // back; only part 0 carries it.
            Bytes b = test::MeasureBlock(kind, wrong && p == 0 ? (c + 1) % 5 : c,
                                         [p](int n, int w) { return 1000 * n + 100 * p + w; });
            // Bytes 12 and 14 end up in header words 1 and 2. Bytes 20 and 24 are the dark levels
            // of exposures 0 and 1, which go to word 4 of their own lines.
            Put16(b, 12, 7);
            Put16(b, 14, m);
            Put16(b, 20, 40);
            Put16(b, 24, 41);
            plate->QueueIn(std::move(b));
        };
        ASSERT_TRUE(link.Device.Open(0));
        // Gives 600, 300, 200 and 150 plus the channel number. All twenty values differ, so an
        // exposure stored under the wrong channel or repeat is noticed.
        for (int n = 0; n < 4; ++n)
            for (int c = 0; c < 5; ++c) exposures[n][c] = 600 / (n + 1) + c;
    }
};

TEST_F(Readout, A384WellMeasurementTakesFourPartsPerChannelWithBothExposures) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 384, 2, 3, 0x1F));
    ASSERT_TRUE(ReadMeasure(link, arrays, 2, exposures));
    // Both exposures come in one block, so five channels of four parts need 20 commands, not 40.
    EXPECT_EQ(Sent("FDB "), 5 * 4);
    EXPECT_EQ(Sent("FDB 2 3 "), 4);
    const int first = 2 * 10;
    for (int c = 0; c < 5; ++c) {
        for (int n = 0; n < 2; ++n) {
            const int line = first + c * 2 + n;
            SCOPED_TRACE(line);
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(arrays.Line(line)[p * 96], 1000 * n + 100 * p);
                // Part p fills tubes p x 96 to p x 96 + 95. The last tube of exposure 1, number
                // 383, reads 1000 + 300 + 95 = 1395.
                EXPECT_EQ(arrays.Line(line)[p * 96 + 95], 1000 * n + 100 * p + 95);
            }
            const std::int32_t* w = arrays.Header(line);
            EXPECT_EQ(w[0], ChannelBitsOf(c) | (1 << 2) | (n << 5));
            EXPECT_EQ(w[1], 7);
            EXPECT_EQ(w[2], 2);
            EXPECT_EQ(w[3], exposures[n][c]);
            EXPECT_EQ(w[4], n == 0 ? 40 : 41);
        }
    }
    EXPECT_EQ(arrays.Line(first - 1)[0], 0) << "nothing outside the measurement's lines";
}

TEST_F(Readout, PartsByPlateSizeAndFortyEightWellsOfOnePart) {
    for (const auto& [tubes, parts] : std::vector<std::pair<int, int>>{{96, 1}, {192, 2}, {48, 1}}) {
        SCOPED_TRACE(tubes);
        // A part covers 96 wells and a started part counts as whole, so 48 wells still need one.
        EXPECT_EQ(MeasureBlockParts(tubes), parts);
    }
    ASSERT_TRUE(AllocateRunningArrays(arrays, 48, 1, 1, 0x01));
    ASSERT_TRUE(ReadMeasure(link, arrays, 0, exposures));
    EXPECT_EQ(Sent("FDB "), 1) << "one active channel, one part";
    EXPECT_EQ(arrays.Line(0)[47], 47);
}

TEST_F(Readout, AChannelOutsideTheRunCostsNoCommandAndReadsOne) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 96, 2, 1, 0x05));
    kind = 2;
    ASSERT_TRUE(ReadMeasure(link, arrays, 0, exposures));
    EXPECT_EQ(Sent("FDB 0 1 "), 0);
    EXPECT_EQ(Sent("FDB 0 3 "), 0);
    EXPECT_EQ(Sent("FDB "), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(std::all_of(arrays.Line(2 + n), arrays.Line(2 + n) + 96, [](int v) { return v == 1; }));
        // An exposure of 0 goes with the placeholder readings, although the table has times for
        // this channel.
        EXPECT_EQ(arrays.Header(2 + n)[3], 0);
    }
    for (int l = 0; l < 10; ++l)
        EXPECT_EQ(MeasurementKind(arrays.Header(l)[0]), 2) << "a kind-2 block makes every line of it kind 2";
    EXPECT_EQ(HeaderDye(arrays.Header(2)[0]), 1);
}

// A melting measurement of a run that measures Hex only: the instrument reports the kind in the
// Hex block, and the lines of the channels outside the run, Fam's first, read as melting too.
TEST_F(Readout, EveryLineOfAMeltingMeasurementIsAMeltingLine) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 96, 2, 2, 0x02));
    kind = 3;
    ASSERT_TRUE(ReadMeasure(link, arrays, 1, exposures));
    EXPECT_EQ(Sent("FDB "), 1);
    for (int l = 10; l < 20; ++l) {
        EXPECT_EQ(MeasurementKind(arrays.Header(l)[0]), 3) << "line " << l;
        EXPECT_EQ(HeaderDye(arrays.Header(l)[0]), (l - 10) / 2) << "line " << l;
        EXPECT_EQ(arrays.Header(l)[0] & kLineFaultBit, 0) << "line " << l;
    }
}

TEST_F(Readout, ABlockOfAnotherChannelIsReadThreeTimesThenMarksTheMeasurement) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 96, 2, 1, 0x1F));
    wrongChannel = {1};
    ASSERT_TRUE(ReadMeasure(link, arrays, 0, exposures));
    EXPECT_EQ(Sent("FDB 0 1 0"), 3);
    EXPECT_EQ(Sent("CEV 2"), 3);
    const auto log = plate->Log();
    // One abort fewer than there are reads: the third wrong block ends the attempts.
    EXPECT_EQ(std::count(log.begin(), log.end(), "abort 86"), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(std::all_of(arrays.Line(2 + n), arrays.Line(2 + n) + 96, [](int v) { return v == 1; }));
        // The lines keep their channel, kind and repeat even without readings, so they can still
        // be assigned.
        EXPECT_EQ(arrays.Header(2 + n)[0] & ~kLineFaultBit, ChannelBitsOf(1) | (1 << 2) | (n << 5));
    }
    EXPECT_EQ(arrays.Line(0)[5], 5) << "the other channels are read";
    // The fault bit goes on all ten lines of the measurement, also on those whose readings
    // arrived, while ReadMeasure still returns true.
    for (int l = 0; l < 10; ++l) EXPECT_TRUE(arrays.Header(l)[0] & kLineFaultBit) << l;
}

TEST_F(Readout, ARefusedCommandIsSentTenTimesWithItsPausesAndLeavesTheReadingsMissing) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 96, 1, 1, 0x01));
    refuse = true;
    ASSERT_TRUE(ReadMeasure(link, arrays, 0, exposures));
    // A refusal is retried within a single read, unlike a wrong block, which is read again from
    // the start.
    EXPECT_EQ(Sent("FDB "), 10) << "one read's ten sends; no further read of a part never taken";
    EXPECT_EQ(pauses.CountOf(300), 10);
    EXPECT_EQ(pauses.CountOf(100), 10);
    EXPECT_EQ(arrays.Line(0)[0], 1);
    EXPECT_TRUE(arrays.Header(0)[0] & kLineFaultBit);
    // False is kept for a measurement that has no room in the arrays; failed reads are reported
    // through the fault bit instead.
    EXPECT_FALSE(ReadMeasure(link, arrays, 1, exposures)) << "past the arrays";
}

TEST_F(Readout, EveryStoredMeasurementUpToTheArraysIsReadWithItsProgress) {
    ASSERT_TRUE(AllocateRunningArrays(arrays, 96, 2, 2, 0x01));
    // Replaces the handler of SetUp, so refuse no longer has an effect here; FN now reports three
    // stored measurements.
    plate->controllers[2].reply = [](const std::string& line) { return line == "FN" ? std::string("3") : "Ok"; };
    std::vector<std::pair<int, int>> progress;
    // The result counts lines: the two measurements that fit, each of five channels and two
    // exposures, make 20.
    EXPECT_EQ(ReadStoredMeasurements(link, arrays, 0, exposures, [&](int s, int n) { progress.emplace_back(s, n); }),
              20);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}})) << "the bar counts what the instrument holds";
    EXPECT_EQ(Sent("FDB 1 0 0"), 1);
    EXPECT_EQ(Sent("FDB 2 "), 0) << "no room for the third";
    EXPECT_EQ(arrays.Header(10)[2], 1);

    // Leaves the controller without an answer, so the count stays unknown.
    plate->controllers[2].answerAtPoll = 0;
    EXPECT_EQ(ReadStoredMeasurements(link, arrays, 0, exposures), 0) << "an unanswered count reads nothing";
}

// The 32-position instrument: its numbering, Hex first, and its 72-byte line blocks.
struct BulkReadout : ::testing::Test, test::ScriptedLink {
    BulkReadout() : ScriptedLink(platform::kBulkDevInterfaceClass) {}
    RunningArrays arrays;
    int textAnswers = 0;
    std::string count = "0";
    // The instrument's channel of each of its line numbers (0 Hex, 1 Fam).
    std::vector<int> channelOf = {0, 1, 0, 1, 0, 1};
    void SetUp() override {
        ASSERT_TRUE(link.BulkDevice.Open(0));
        ASSERT_TRUE(AllocateRunningArrays(arrays, 32, 1, 2, 0x03));
        unit->packetReply = [this](const std::string& line) -> std::optional<test::PacketReply> {
            std::string b(72, '\0');
            // The countdown comes before the command is looked at, so any command gets a text
            // while it runs. Line feed and carriage return at bytes 2 and 3 are what the reader
            // recognises as text.
            if (textAnswers > 0) {
                --textAnswers;
                b[2] = 0x0A;
                b[3] = 0x0D;
                return test::PacketReply{b};
            }
            if (line.rfind("FN", 0) == 0) return test::PacketReply{count + "\n\r"};
            int n = 0;
            std::sscanf(line.c_str(), "FDB %d", &n);
            b[0] = 15;  // exposure steps
            // Kind 1 and the channel in the instrument's numbering.
            b[1] = static_cast<char>((1 << 2) | (n < static_cast<int>(channelOf.size()) ? channelOf[n] : 0));
            // Byte 2 is the dark level, byte 4 goes to header word 1 and byte 6, the line number,
            // to header word 2.
            b[2] = 30;
            b[4] = 2;
            b[6] = static_cast<char>(n);
            for (int pos = 0; pos < 32; ++pos) {
                b[8 + 2 * pos] = static_cast<char>(pos + 10 * n);
            }
            return test::PacketReply{b};
        };
    }
};

TEST_F(BulkReadout, NumbersLinesHexFirstAndReversesEachGroupOfEight) {
    EXPECT_EQ(BulkMeasureNumber(0, 1, 0), 1) << "Fam, exposure 0";
    EXPECT_EQ(BulkMeasureNumber(1, 1, 0), 0) << "Hex";
    EXPECT_EQ(BulkMeasureNumber(5, 1, 0), 3);
    EXPECT_EQ(BulkMeasureNumber(0, 2, 0), 2);
    EXPECT_EQ(BulkMeasureNumber(3, 2, 1), 2);

    ASSERT_TRUE(ReadMeasureBulk(link, arrays, 0, -1, 0, true));
    EXPECT_EQ(unit->Log().empty(), false);
    EXPECT_EQ(arrays.Line(0)[0], 7 + 10);
    EXPECT_EQ(arrays.Line(0)[7], 0 + 10);
    EXPECT_EQ(arrays.Line(0)[8], 15 + 10);
    const std::int32_t* w = arrays.Header(0);
    EXPECT_EQ(w[0], (1 << 2) | 0) << "bit 0 inverted: the instrument's Fam (1) is the program's channel 0";
    // The block gives the exposure in steps of 40, so 15 becomes 600.
    EXPECT_EQ(w[3], 15 * 40);
    EXPECT_EQ(w[4], 30);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(w[2], 1);
}

TEST_F(BulkReadout, ChannelsTheInstrumentLacksReadOneWithoutACommand) {
    ASSERT_TRUE(ReadMeasureBulk(link, arrays, 0, -1, 0, true));
    const auto before = unit->BulkOutData().size();
    ASSERT_TRUE(ReadMeasureBulk(link, arrays, 3, -1, 0, true));
    EXPECT_EQ(unit->BulkOutData().size(), before);
    EXPECT_EQ(arrays.Line(3)[0], 1);
    EXPECT_EQ(arrays.Header(3)[0], (1 << 2) | ChannelBitsOf(3));
    EXPECT_EQ(arrays.Header(3)[3], 0);
}

TEST_F(BulkReadout, ATextInsteadOfABlockIsReadAgainUpToTwice) {
    textAnswers = 2;
    ASSERT_TRUE(ReadMeasureBulk(link, arrays, 1, -1, 0, true));
    EXPECT_EQ(pauses.CountOf(200), 2);
    EXPECT_EQ(arrays.Line(1)[7], 0) << "the third read came: instrument number 0";
    // Three texts use up the first read and both repeats, so this line gets the placeholder and
    // the fault bit while the call still returns true.
    textAnswers = 3;
    ASSERT_TRUE(ReadMeasureBulk(link, arrays, 5, -1, 0, true));
    EXPECT_EQ(arrays.Line(5)[0], 1);
    EXPECT_TRUE(arrays.Header(5)[0] & kLineFaultBit) << "a line that never came says so";
}

TEST_F(BulkReadout, StoredMeasurementsOutOfTheInstrumentsOrderAreSkipped) {
    count = "4";  // two measurements of two lines each
    // Four instrument lines become ten program lines, since each measurement keeps its five
    // channels in the arrays. The exposure table can be empty because the blocks carry their own
    // exposures.
    EXPECT_EQ(ReadStoredMeasurements(link, arrays, kDeviceType32, {}), 10);
    EXPECT_EQ(arrays.Line(0)[7], 10 * 1) << "Fam of the first measurement: instrument line 1";
    EXPECT_EQ(arrays.Line(5)[7], 10 * 3);

    // A Hex line where the first Fam line belongs: that measurement is dropped, the numbering
    // moved back by one line, and the next measurement stored in its place.
    ASSERT_TRUE(AllocateRunningArrays(arrays, 32, 1, 3, 0x03));
    channelOf = {0, 0, 1, 0, 1, 0};
    count = "6";
    EXPECT_EQ(ReadStoredMeasurements(link, arrays, kDeviceType32, {}), 10) << "two measurements stored";
    EXPECT_EQ(arrays.Line(0)[7], 10 * 2);
    EXPECT_EQ(arrays.Line(1)[7], 10 * 1);
    EXPECT_EQ(arrays.Line(5)[7], 10 * 4);
    EXPECT_EQ(arrays.Line(6)[7], 10 * 3);
}

}  // namespace
}  // namespace lumora
