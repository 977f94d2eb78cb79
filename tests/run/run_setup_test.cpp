/*
 * Checks the steps that prepare an instrument for a run: sizing and clearing the run's arrays,
 * sending exposure counts, asking for the program's duration and resetting the thermal controller.
 * The instrument is scripted, so the tests compare the exact commands sent and the pauses taken.
 * Exposure writing keeps state between calls in the given array, which holds the counts last sent
 * for each channel; a call sends just the differences, so the order of calls within a test
 * matters.
 */
#include "run/run_setup.h"

#include <gtest/gtest.h>

#include "run/scripted_link.h"

namespace lumora {
namespace {

TEST(RunCapacity, AProgramWithoutMeasurementsGetsRoomForSixtyFive) {
    // Both outcomes write the flag: it starts false and must be raised, then the second call has
    // to lower it again.
    bool warn = false;
    EXPECT_EQ(RunCapacityOf(0, warn), 65);
    EXPECT_TRUE(warn);
    EXPECT_EQ(RunCapacityOf(40, warn), 40);
    EXPECT_FALSE(warn);
}

TEST(RunArrays, MadeAnewWithEachChannelsFirstExposure) {
    RunningRun run;
    run.MeasureLinesDone = 30;
    ExposureTableT exposures{};
    for (int c = 0; c < 5; ++c) exposures[0][c] = 600 + c;
    // Two exposures, three measurements and five channels give 30 lines of 384 wells. The lines
    // done by an earlier run are dropped along with its arrays.
    ASSERT_TRUE(PrepareRunArrays(run, 384, 2, 3, 0x1F, exposures));
    EXPECT_EQ(run.MeasureLinesDone, 0);
    EXPECT_EQ(run.Arrays.LineCount(), 30);
    EXPECT_EQ(run.Arrays.Fluor.size(), 30u * 384);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(run.Arrays.Header(2 * c)[3], 600 + c);
    EXPECT_EQ(run.Arrays.Header(1)[3], 0);
    EXPECT_FALSE(PrepareRunArrays(run, 384, 2, -1, 0x1F, exposures));
}

// A plate instrument whose optics answers "FCEXP" and "FPSAVE" as the test says.
struct Setup : ::testing::Test, test::ScriptedLink {
    Setup() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::string fcexp = "Ok";
    // Answers to TI in order. Each is used once except the last, which repeats, so a single entry
    // stands for an instrument that keeps giving the same answer.
    std::vector<std::string> ti = {"1750"};
    ExposureTableT exposures{};
    std::array<int, 5> given{};
    void SetUp() override {
        unit->controllers[2].reply = [this](const std::string& line) {
            return line.rfind("FCEXP", 0) == 0 ? fcexp : std::string("Ok");
        };
        unit->controllers[3].reply = [this](const std::string& line) {
            if (line != "TI") return std::string("0");
            std::string a = ti.front();
            if (ti.size() > 1) ti.erase(ti.begin());
            return a;
        };
        ASSERT_TRUE(link.Device.Open(0));
        for (int c = 0; c < 5; ++c) {
            exposures[0][c] = 600;
            exposures[1][c] = 150;
        }
    }
};

TEST_F(Setup, ExposureCountsAreWrittenOnlyWhereTheyChangeThenSaved) {
    EXPECT_TRUE(WriteExposureSettings(link, 0, false, 0x1F, 0x03, 2, exposures, given).empty());
    // Mask 0x03 selects channels 0 and 1 with two exposures each. 600 and 150 become 1948 and 487,
    // keeping their ratio of 4 to 1, and FPSAVE follows once after both.
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"FCEXP 0 2 1948 487", "FCEXP 1 2 1948 487", "FPSAVE"}));
    EXPECT_EQ(given, (std::array<int, 5>{2, 2, 0, 0, 0}));
    EXPECT_TRUE(WriteExposureSettings(link, 0, false, 0x1F, 0x03, 2, exposures, given).empty());
    EXPECT_EQ(Sent("FCEXP"), 2) << "unchanged channels: nothing sent";
    EXPECT_EQ(Sent("FPSAVE"), 1);
    // Mask 0x05 meets counts left at {2, 2, 0, 0, 0}: channel 1 falls to 0 and channel 2 rises to
    // 2. The other camera doubles the units, 2 x 1948 = 3896 and 2 x 487 = 974.
    EXPECT_TRUE(WriteExposureSettings(link, 0, true, 0x1F, 0x05, 2, exposures, given).empty());
    EXPECT_EQ(Sent("FCEXP 1 0 "), 1);
    EXPECT_EQ(Sent("FCEXP 2 2 3896 974"), 1) << "the 640 x 480 camera's unit";
    EXPECT_EQ(Sent("FPSAVE"), 2);
}

TEST_F(Setup, BadExposuresAndRefusedCountsStopTheStart) {
    exposures[0][1] = 0;
    exposures[0][3] = 10001;
    // Mask 0x0B configures channels 0, 1 and 3, so the 0 and the 10001 are both reported although
    // mask 0x01 uses channel 0 alone. The check comes before any sending, so a bad table leaves
    // the instrument untouched.
    EXPECT_EQ(WriteExposureSettings(link, 0, false, 0x0B, 0x01, 2, exposures, given).size(), 2u)
        << "one box per configured channel out of range";
    EXPECT_TRUE(unit->Commands().empty());
    exposures[0][1] = exposures[0][3] = 600;
    fcexp = "-1";
    EXPECT_EQ(WriteExposureSettings(link, 0, false, 0x1F, 0x03, 2, exposures, given),
              std::vector<std::string>{"Attention! Error during recording the coefficient of exposition(FCEXP)!"});
    // Two channels were due, but the first refusal ends the writing, and nothing is saved.
    EXPECT_EQ(Sent("FCEXP"), 1) << "an answered exchange is not repeated";
    EXPECT_EQ(Sent("FPSAVE"), 0);
}

TEST_F(Setup, TheDurationIsAskedAgainWhileItIsNotThere) {
    EXPECT_EQ(ReadProgramDuration(link, 0), 1750);
    ti = {"-1", "1700"};
    EXPECT_EQ(ReadProgramDuration(link, 0), 1700);
    ti = {"0"};
    EXPECT_EQ(ReadProgramDuration(link, 0), 0);
    // Counts the pauses of the three calls above together, so adding a call before this line
    // changes the figure.
    EXPECT_EQ(pauses.CountOf(500), 3);
    ti = {"-5"};
    EXPECT_EQ(ReadProgramDuration(link, 0), -5);
    unit->controllers[3].answerAtPoll = 0;
    // No answer at all gives nullopt, which keeps it apart from an instrument that answers 0 or a
    // negative number.
    EXPECT_EQ(ReadProgramDuration(link, 0), std::nullopt);
}

TEST_F(Setup, AFreshStartResetsTheThermalController) {
    RunningRun run;
    run.MeasureLinesDone = 20;
    ResetThermalController(link, run, 0);
    // The order is part of the check: ST goes out before XSP 0.
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"ST", "XSP 0"}));
    EXPECT_EQ(run.MeasureLinesDone, 0);
    EXPECT_EQ(pauses.CountOf(200), 1);
}

TEST(SetupBulk, TheThirtyTwoPositionInstrumentGetsItsExposuresPerRepeat) {
    test::ScriptedLink unit(platform::kBulkDevInterfaceClass);
    std::vector<std::string> packets;
    unit.unit->packetReply = [&](const std::string& line) -> std::optional<test::PacketReply> {
        packets.push_back(line);
        return test::PacketReply{"OK\n\r"};
    };
    ASSERT_TRUE(unit.link.BulkDevice.Open(0));
    ExposureTableT exposures{};
    exposures[0] = {600, 640, 0, 0, 0};
    exposures[1] = {320, 360, 0, 0, 0};
    std::array<int, 5> given{};
    EXPECT_TRUE(WriteExposureSettings(unit.link, kDeviceType32, false, 3, 3, 2, exposures, given).empty());
    // Times go out in units of 40, channel 1 before channel 0: 640 / 40 = 16 and 600 / 40 = 15 for
    // repeat 0, then 9 and 8 for repeat 1. Four packets are sent even for two repeats, with zeros
    // for the unused ones.
    EXPECT_EQ(packets, (std::vector<std::string>{"FEXP 16 15 0\r", "FEXP 9 8 1\r", "FEXP 0 0 2\r", "FEXP 0 0 3\r"}));
}

}  // namespace
}  // namespace lumora
