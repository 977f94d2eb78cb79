/*
 * Checks how raw readings become one signal and one calibrated value per tube, and how
 * measurements are counted by kind. Measures writes header words and readings straight into the
 * running arrays, and ProcessMeasure then handles one measurement, named by its first line. With
 * several repeats a measurement builds on the values of its predecessor, so the tests process
 * measurements in rising order. Melting measurements take no place in the amplification curve.
 */
#include "run/measurement_kinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

constexpr int kTubes = 4;

// A run of 96-well geometry cut to four tubes: readings and header words set line by line.
struct Measures {
    RunningArrays a;
    std::vector<double> calibration = std::vector<double>(5 * kTubes, 1.0);
    explicit Measures(int repeats, int capacity = 4) {
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(AllocateRunningArrays(a, kTubes, repeats, capacity, 0x01));
    }
    // Channel 0 of measurement m: kind, and per repeat the exposure, dark level and reading of tube 0.
    void Set(int m, int kind, std::vector<int> exposures, std::vector<int> darks, std::vector<int> readings) {
        // Every channel gets its header word, but only channel 0 gets exposures, dark levels and
        // readings. Each vector must hold one entry per repeat, since the indexing is unchecked.
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < a.Repeats; ++r) {
                const int line = m * a.LinesPerMeasure() + c * a.Repeats + r;
                // The kind starts at bit 2 and the repeat at bit 5, so kind 3 in repeat 1 adds 12
                // + 32 = 44 to the channel's bits.
                a.Header(line)[0] = ChannelBitsOf(c) | (kind << 2) | (r << 5);
                if (c != 0) continue;
                a.Header(line)[3] = exposures[r];
                a.Header(line)[4] = darks[r];
                a.Line(line)[0] = readings[r];
            }
        }
    }
    // The index m is the curve point, which falls behind the measurement's number once a melting
    // measurement lies in between.
    int Signal(int m) const { return a.FluorSignal[RunningArrays::ValueIndex(m, 0, 0, kTubes)]; }
    int Calibrated(int m) const { return a.FluorCalibrated[RunningArrays::ValueIndex(m, 0, 0, kTubes)]; }
    bool Process(int m) { return ProcessMeasure(a, calibration, m * a.LinesPerMeasure()); }
};

constexpr int S = kSaturatedBit;

TEST(ProcessMeasure, OneRepeatTakesTheReadingAndItsDarkSubtractedCalibratedValue) {
    Measures run(1);
    run.calibration[0] = 1.5;
    run.Set(0, 1, {600}, {50}, {1000});
    run.Set(1, 1, {600}, {50}, {1200 | S});
    ASSERT_TRUE(run.Process(0));
    ASSERT_TRUE(run.Process(1));
    EXPECT_EQ(run.Signal(0), 1000);
    EXPECT_EQ(run.Calibrated(0), 1425);  // (1000 - 50) x 1.5
    EXPECT_EQ(run.Signal(1), 1200) << "with one repeat a saturated reading is taken as it is, without its flag";
    EXPECT_EQ(run.Calibrated(1), 1725);
}

TEST(ProcessMeasure, TwoRepeatsStitchASaturatingTubeOntoItsPreviousValue) {
    struct Case {
        const char* what;
        std::vector<int> before, now;       // readings of the two repeats
        std::vector<int> beforeExp, nowExp;  // exposures of the two repeats
        int signal, calibrated;
    };
    // The scale is the long exposure over the short one, 600 / 150 = 4. In the second case the
    // signal is 900 + 200 x 4 = 1700 and the calibrated value 850 + 200 x 4 = 1650; the dark level
    // of 50 lowers only the calibrated base, as it cancels out of the increase. In the last case
    // the scale is 600 / 120 = 5 and the earlier value is not used: 500 x 5 = 2500.
    const std::vector<Case> cases = {
        {"no repeat saturates: the first repeat", {900, 300}, {1000, 350}, {600, 150}, {600, 150}, 1000, 950},
        {"saturated now, not before: the increase at the short repeat, scaled",
         {900, 300}, {4095 | S, 500}, {600, 150}, {600, 150}, 900 + (500 - 300) * 4, 850 + (450 - 250) * 4},
        {"every repeat saturated: the last one, absolute and scaled",
         {900, 300}, {4095 | S, 4095 | S}, {600, 150}, {600, 150}, 900 + (4095 - 300) * 4, 850 + (4045 - 250) * 4},
        {"the short exposure changed: taken absolutely", {900, 300}, {4095 | S, 500}, {600, 150}, {600, 120},
         500 * 5, 450 * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Measures run(2);
        run.Set(0, 1, c.beforeExp, {50, 50}, c.before);
        run.Set(1, 1, c.nowExp, {50, 50}, c.now);
        ASSERT_TRUE(run.Process(0));
        ASSERT_TRUE(run.Process(1));
        EXPECT_EQ(run.Signal(0), c.before[0]);
        EXPECT_EQ(run.Signal(1), c.signal);
        EXPECT_EQ(run.Calibrated(1), c.calibrated);
    }
}

TEST(ProcessMeasure, AFirstMeasurementWithItsFirstRepeatSaturatedScalesTheSecond) {
    Measures run(2);
    run.Set(0, 1, {600, 150}, {0, 0}, {4095 | S, 700});
    ASSERT_TRUE(run.Process(0));
    // With no predecessor to add to, the second repeat is scaled as it stands: 700 x 600 / 150 =
    // 2800.
    EXPECT_EQ(run.Signal(0), 2800);
}

TEST(ProcessMeasure, TheIncreaseIsTakenAtARepeatThatWasRealInThePredecessorToo) {
    // Three repeats: the first saturates now and before, the second only before; the third is
    // the first repeat where both measurements read real values.
    Measures run(3);
    run.Set(0, 1, {600, 300, 150}, {0, 0, 0}, {4095 | S, 4095 | S, 100});
    run.Set(1, 1, {600, 300, 150}, {0, 0, 0}, {4095 | S, 600, 200});
    ASSERT_TRUE(run.Process(0));
    ASSERT_TRUE(run.Process(1));
    EXPECT_EQ(run.Signal(0), 400);
    // The 600 of the second repeat has no real reading to be compared with, so the third repeat
    // supplies the increase: 400 + 100 x 4 = 800.
    EXPECT_EQ(run.Signal(1), 400 + (200 - 100) * 4);
}

TEST(ProcessMeasure, MeltingMeasurementsKeepTheirOwnIndexAndWriteNothing) {
    Measures run(1);
    run.Set(0, 1, {600}, {0}, {100});
    run.Set(1, 3, {600}, {0}, {200});
    run.Set(2, 2, {600}, {0}, {300});
    ASSERT_TRUE(run.Process(0));
    // A melting measurement is accepted and returns true although it adds no point.
    ASSERT_TRUE(run.Process(1));
    ASSERT_TRUE(run.Process(2));
    EXPECT_EQ(run.Signal(0), 100);
    EXPECT_EQ(run.Signal(1), 300) << "the second amplification measurement (kind 2 counts as 1) is point 1";
    int amplification = 0, melting = 0;
    CountMeasuresByKind(run.a.FluorHeader.data(), 3 * 5, amplification, melting);
    // The counts are in lines, not measurements: two amplification measurements of five channels
    // make 10.
    EXPECT_EQ(amplification, 10);
    EXPECT_EQ(melting, 5);
}

TEST(ProcessMeasure, ChannelsOutsideTheRunReadOneAndLinesOutsideTheArraysAreRefused) {
    Measures run(1, 2);
    run.Set(0, 1, {600}, {0}, {100});
    ASSERT_TRUE(run.Process(0));
    for (int c = 1; c < 5; ++c) {
        for (int t = 0; t < kTubes; ++t) {
            // The value 1 marks a channel that was not measured.
            EXPECT_EQ(run.a.FluorSignal[RunningArrays::ValueIndex(0, c, t, kTubes)], 1);
            EXPECT_EQ(run.a.FluorCalibrated[RunningArrays::ValueIndex(0, c, t, kTubes)], 1);
        }
    }
    EXPECT_FALSE(ProcessMeasure(run.a, run.calibration, 2 * 5)) << "past the capacity";
    EXPECT_FALSE(ProcessMeasure(run.a, run.calibration, 3)) << "not the first line of a measurement";
}

}  // namespace
}  // namespace lumora
