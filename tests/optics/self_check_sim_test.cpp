// The optics self-check against a running lumora-instrument (its clock sped up, so that the
// two-second check picture comes at once): a memory test that fails once is recovered from,
// a picture in which no well lights fails twice and says so.
#include <gtest/gtest.h>

#include <sstream>

#include "optics/optical_parameters.h"
#include "optics/self_check.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct SelfCheckSim : ::testing::Test {
    test::SimulatedInstrument sim{{"--clock", "50", "--fault", "L5000001:garbled:channel=2,word=FMRD,count=1"}};
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    OpticsTables tables;
    test::TempDir dir;
    std::vector<std::string> boxes;
    SelfCheckHooks hooks;
    int splashes = 0;

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        state.OpticsVersion = 3.12;
        const OpticsMessage message = [this](bool, const std::string& caption, const std::string& text) {
            boxes.push_back(caption + ": " + text);
        };
        ASSERT_TRUE(ReadOpticalParameters(link, tables, message));
        ASSERT_TRUE(link.DeviceLogFile.Open(dir.Path() / "Log_L5000001_0.log"));
        hooks.Message = message;
        hooks.Splash = [this](bool shown) { splashes += shown ? 1 : 10; };
    }
    std::string Log() {
        link.DeviceLogFile.Close();
        return test::ReadFileBytes(dir.Path() / "Log_L5000001_0.log");
    }
};

TEST_F(SelfCheckSim, AFailedMemoryTestIsRecoveredFromOnce) {
    EXPECT_TRUE(SelfCheckDevice(link, tables, hooks));
    EXPECT_EQ(splashes, 11);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The device log holds every exchange: the first memory test, the recovery, the second
    // test with both values, the picture's exposure; the values are logged around the retry.
    const std::string log = Log();
    EXPECT_EQ(Count(log, ">FMWR 100 9001"), 2);
    EXPECT_EQ(Count(log, ">FMWR 100 6FFE"), 1);
    EXPECT_LT(log.find(">TBCK 40000"), log.find(">FMWR 100 6FFE"));
    EXPECT_EQ(Count(log, ">fver"), 1);
    EXPECT_EQ(Count(log, ">FEXP 6493"), 1);
    EXPECT_EQ(Count(log, "Checking Start"), 2);
}

TEST_F(SelfCheckSim, APictureWithoutLightFailsTwiceAndAsksForARestart) {
    // The projector of another channel: the check picture stays dark.
    tables.OpticalChannelTable.Projector[0] = (tables.OpticalChannelTable.Projector[0] + 1) % 5;
    std::vector<int> values;
    ASSERT_FALSE(TakeSelfCheckPicture(link, tables, 0, SelfCheckExposure(false), values, hooks) &&
                 EvaluateSelfCheck(values, 96, false));
    EXPECT_FALSE(SelfCheckDevice(link, tables, hooks));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Self-Checking: Instrument initialisation has encountered an exception. Please power off, wait 20 "
              "seconds and restart.");
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Checking Start"), 2);
    // Each heading is followed by eight rows of twelve values, each below the threshold.
    const std::size_t heading = log.find("Checking Start");
    std::istringstream rows(log.substr(heading + std::string("Checking Start").size()));
    std::string row;
    ASSERT_TRUE(std::getline(rows, row, '\n'));  // the rest of the heading's line
    for (int r = 0; r < 8; ++r) {
        ASSERT_TRUE(std::getline(rows, row, '\n')) << r;
        std::istringstream values(row);
        int value = 0, count = 0;
        while (values >> value) {
            EXPECT_LT(value, 130);
            ++count;
        }
        EXPECT_EQ(count, 12) << row;
    }
}

TEST_F(SelfCheckSim, ALitPictureShowsTheBrightWells) {
    std::vector<int> values;
    // The memory test fails once (the injected fault); the next picture is taken.
    EXPECT_FALSE(TakeSelfCheckPicture(link, tables, 0, SelfCheckExposure(false), values, hooks));
    ASSERT_TRUE(TakeSelfCheckPicture(link, tables, 0, SelfCheckExposure(false), values, hooks));
    ASSERT_EQ(values.size(), 96u);
    EXPECT_TRUE(EvaluateSelfCheck(values, 96, false));
}

}  // namespace
}  // namespace lumora
