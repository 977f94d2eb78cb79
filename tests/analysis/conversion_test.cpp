#include "analysis/conversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

// Raw lines of a small plate run: T tubes, R repeats, P measurements, readings set per test.
struct RawRun {
    int tubes, repeats, points;
    std::vector<std::int32_t> raw, header;
    RawRun(int t, int r, int p)
        : tubes(t), repeats(r), points(p), raw(static_cast<std::size_t>(p * 5 * r * t), 0),
          header(static_cast<std::size_t>(p * 5 * r * 5), 0) {
        for (int m = 0; m < p; ++m)
            for (int d = 0; d < 5; ++d)
                for (int k = 0; k < r; ++k) {
                    const int line = Line(m, d, k);
                    header[static_cast<std::size_t>(line) * 5 + 0] = (1 << 2) | (d & 3) | ((d & 4) << 6);
                    header[static_cast<std::size_t>(line) * 5 + 3] = 2000 / (k + 1);
                }
    }
    int Line(int m, int d, int k) const { return (m * 5 + d) * repeats + k; }
    std::int32_t& Reading(int m, int d, int k, int t) { return raw[static_cast<std::size_t>(Line(m, d, k)) * tubes + t]; }
    std::int32_t& Header(int m, int d, int k, int f) { return header[static_cast<std::size_t>(Line(m, d, k)) * 5 + f]; }
    ConversionInput Input() const { return {raw.data(), header.data(), tubes, repeats, points}; }
    double Out(const std::vector<double>& out, int d, int t, int p) const {
        return out[(static_cast<std::size_t>(d) * tubes + t) * points + p];
    }
};

TEST(InvertNegativeCurves, MirrorsAboutFirstPoint) {
    std::vector<double> curve{100, 90, 60};
    InvertNegativeCurves(curve.data(), 3, 1, 1);
    EXPECT_EQ(curve, (std::vector<double>{100, 110, 140}));
}

TEST(ConvertMeasurements, SingleRepeatSubtractsDarkLevel) {
    RawRun run(2, 1, 3);
    for (int m = 0; m < 3; ++m) {
        run.Header(m, 1, 0, 4) = 7;
        run.Reading(m, 1, 0, 1) = 0x7000 | (100 + m);  // bits above the 12-bit value are ignored
    }
    std::vector<double> out(5 * 2 * 3, -5.0);
    ConvertMeasurements(run.Input(), out.data());
    for (int m = 0; m < 3; ++m) EXPECT_EQ(run.Out(out, 1, 1, m), 93 + m);
}

TEST(ConvertMeasurements, SaturatedFirstRepeatTakesScaledSecondRepeatForWholeCurve) {
    RawRun run(1, 2, 40);
    for (int m = 0; m < 40; ++m) {
        run.Reading(m, 0, 0, 0) = 200 + 2 * m;
        run.Reading(m, 0, 1, 0) = 100 + m;
    }
    run.Reading(5, 0, 0, 0) |= 0x8000;
    std::vector<double> out(5 * 40);
    ConvertMeasurements(run.Input(), out.data());
    for (int m = 0; m < 40; ++m) EXPECT_EQ(run.Out(out, 0, 0, m), 2 * (100 + m)) << m;
}

TEST(ConvertMeasurements, RatioOffByMoreThanThirtyPercentSwitchesRepeatButNotAtFirstPoint) {
    RawRun onlyFirst(1, 2, 10);
    RawRun later(1, 2, 10);
    for (auto* run : {&onlyFirst, &later}) {
        for (int m = 0; m < 10; ++m) {
            run->Reading(m, 0, 0, 0) = 400;
            run->Reading(m, 0, 1, 0) = 190;  // ratio 2.1 against the exposure quotient 2
        }
    }
    onlyFirst.Reading(0, 0, 1, 0) = 100;  // ratio 4 instead of 2 at the first point only
    later.Reading(6, 0, 1, 0) = 100;
    std::vector<double> a(50), b(50);
    ConvertMeasurements(onlyFirst.Input(), a.data());
    ConvertMeasurements(later.Input(), b.data());
    // The first repeat stays for the whole curve (the second would give 190 x 2 = 380).
    EXPECT_EQ(onlyFirst.Out(a, 0, 0, 0), 400);
    EXPECT_EQ(onlyFirst.Out(a, 0, 0, 3), 400);
    // The second repeat for the whole curve, points before the deviation included.
    EXPECT_EQ(later.Out(b, 0, 0, 0), 380);
    EXPECT_EQ(later.Out(b, 0, 0, 3), 380);
    EXPECT_EQ(later.Out(b, 0, 0, 6), 200);
}

TEST(ConvertMeasurements, ExposureRatioIsAFloatingQuotient) {
    // A second exposure longer than the first: an integer quotient would be 0 and wipe the
    // curve out; the floating ratio scales the second repeat down to the first exposure.
    RawRun run(1, 2, 4);
    for (int m = 0; m < 4; ++m) {
        run.Header(m, 0, 0, 3) = 1000;
        run.Header(m, 0, 1, 3) = 3000;
        run.Reading(m, 0, 0, 0) = 0x8000;
        run.Reading(m, 0, 1, 0) = 900;
    }
    std::vector<double> out(20);
    ConvertMeasurements(run.Input(), out.data());
    EXPECT_EQ(run.Out(out, 0, 0, 2), 300);
}

TEST(ConvertMeasurementsByRepeat, SwitchesAtFirstSaturationAndContinuesWithoutJump) {
    RawRun run(1, 2, 30);
    for (int m = 0; m < 30; ++m) {
        run.Reading(m, 0, 0, 0) = m < 20 ? 1000 + 10 * m : 0x8000;
        run.Reading(m, 0, 1, 0) = 500 + 5 * m;
    }
    std::vector<double> out(5 * 30);
    std::vector<std::uint8_t> switched(5);
    ConvertMeasurementsByRepeat(run.Input(), {}, out.data(), switched.data());
    for (int m = 0; m < 20; ++m) EXPECT_EQ(run.Out(out, 0, 0, m), 1000 + 10 * m);
    // From 20 on: previous point plus the rise of the second repeat times the exposure ratio 2.
    EXPECT_EQ(run.Out(out, 0, 0, 20), 1190 + (600 - 595) * 2);
    for (int m = 21; m < 30; ++m) EXPECT_EQ(run.Out(out, 0, 0, m), run.Out(out, 0, 0, m - 1) + 10) << m;
    EXPECT_EQ(switched[0], 1);
}

TEST(ConvertMeasurementsByRepeat, SkipsMeltingMeasurements) {
    RawRun run(1, 1, 6);
    for (int m = 0; m < 6; ++m) run.Reading(m, 0, 0, 0) = 100 + m;
    for (int d = 0; d < 5; ++d) run.Header(2, d, 0, 0) = (3 << 2) | (d & 3);  // measurement 2 is melting
    std::vector<double> out(5 * 6, -1.0);
    std::vector<std::uint8_t> switched(5);
    ConvertMeasurementsByRepeat(run.Input(), {}, out.data(), switched.data());
    EXPECT_EQ(run.Out(out, 0, 0, 0), 100);
    EXPECT_EQ(run.Out(out, 0, 0, 1), 101);
    EXPECT_EQ(run.Out(out, 0, 0, 2), 103);
    EXPECT_EQ(run.Out(out, 0, 0, 4), 105);
    EXPECT_EQ(run.Out(out, 0, 0, 5), -1.0);
}

TEST(ConvertMeasurementsByRepeat, CalibrationSubtractsDarkAndScales) {
    RawRun run(1, 1, 2);
    run.Reading(0, 0, 0, 0) = 110;
    run.Header(0, 0, 0, 4) = 10;
    std::vector<double> calibration(5, 1.5);
    RepeatConversionSettings settings;
    settings.View_CalibrationData_Analysis = true;
    settings.RunCalibration = calibration.data();
    std::vector<double> out(10);
    std::vector<std::uint8_t> switched(5);
    ConvertMeasurementsByRepeat(run.Input(), settings, out.data(), switched.data());
    EXPECT_EQ(run.Out(out, 0, 0, 0), 150);
}

}  // namespace
}  // namespace lumora
