// The measurement count of the last run read from the instrument.
#include <gtest/gtest.h>

#include "run/last_run.h"

namespace lumora {
namespace {

TEST(LastRun, TheThirtyTwoPositionInstrumentCountsEveryExposureOfBothChannels) {
    struct Case {
        int deviceType, count, repeats, measurements;
    } cases[] = {
        {2, 40, 2, 10},  // two channels, two exposures each: four lines a measurement
        {2, 43, 2, 10},  // a measurement not whole yet is not counted
        {2, 6, 1, 3},
        {0, 40, 2, 40},  // plate instruments count measurements
        {3, 7, 1, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastRunMeasureCount(c.deviceType, c.count, c.repeats), c.measurements)
            << "type " << c.deviceType << ", " << c.count << " counted, " << c.repeats << " exposures";
    }
}

}  // namespace
}  // namespace lumora
