/*
 * Turns the raw reading words of a run, stored as one line per dye and exposure repeat, into one
 * curve per dye and tube. The header gives each line's exposure in word 3 and its dark level in
 * word 4, and readings from a later repeat are scaled back to the exposure of the first. One
 * routine restarts a whole curve on the next repeat when a reading is unusable; the other follows
 * the measurements in order and may switch repeats midway, joining the pieces.
 * InvertNegativeCurves works separately on finished curves.
 */
#include "analysis/conversion.h"

#include "analysis/measure_kinds.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

// Bit 15 of a reading word flags saturation and is masked off before the value is used.
constexpr std::int32_t kSaturated = 0x8000;

// Ratio of two exposures, 1.0 when either is not known. Exposures are compared as floating
// values so that a longer second exposure does not truncate the ratio to 0.
double ExposureRatio(std::int32_t numerator, std::int32_t denominator) {
    if (numerator <= 0 || denominator <= 0) return 1.0;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

}  // namespace

void ConvertMeasurements(const ConversionInput& in, double* out) {
    const int T = in.tubes;
    const int R = in.repeats < 1 ? 1 : in.repeats;
    const int P = in.points;
    auto raw = [&](int line, int t) { return in.raw[static_cast<std::size_t>(line) * T + t]; };
    auto header = [&](int line, int field) { return in.header[static_cast<std::size_t>(line) * 5 + field]; };

    for (int d = 0; d < 5; ++d) {
        for (int t = 0; t < T; ++t) {
            double* curve = out + (static_cast<std::size_t>(d) * T + t) * P;
            // The repeat belongs to the whole curve, not to a point, so it is set outside the loop
            // over the points.
            int k = 0;
            for (int p = 0; p < P; ++p) {
                const int L = (p * 5 + d) * R + k;
                const std::int32_t r = raw(L, t);
                const std::int32_t c = header(L, 4);
                double f = 1.0;
                std::int32_t rNext = 0;
                std::int32_t cNext = 0;
                if (k < R - 1) {
                    rNext = raw(L + 1, t);
                    cNext = header(L + 1, 4);
                    f = ExposureRatio(header(L, 3), header(L + 1, 3));
                }
                bool bad = (r & kSaturated) != 0;
                // The ratio test needs a further repeat to compare with and leaves out point 0.
                // With exposures 40 and 200, f is 0.2; net readings of 100 and 300 give 0.33,
                // which is 67 % off, so the repeat is rejected.
                if (!bad && p > 0 && k < R - 1) {
                    const double b = (r & 0xfff) - c;
                    const double a = (rNext & 0xfff) - cNext;
                    if (b > 0 && a > 0 && std::fabs(b / a - f) / f > 0.3) bad = true;
                }
                // The loop's increment turns -1 into 0, so all points are read again from the next
                // repeat and no curve mixes repeats. k only grows, which ends the restarts; the
                // last repeat is accepted even when saturated.
                if (bad && k < R - 1) {
                    ++k;
                    p = -1;
                    continue;
                }
                double x = (r & 0xfff) - c;
                if (k > 0) {
                    const int L0 = (p * 5 + d) * R;
                    // With exposures 100 and 40, a net reading of 900 from the second repeat
                    // becomes 2250.
                    x = std::trunc(x * ExposureRatio(header(L0, 3), header(L, 3)));
                }
                curve[p] = x;
            }
        }
    }
}

void ConvertMeasurementsByRepeat(const ConversionInput& in, const RepeatConversionSettings& settings, double* out,
                                 std::uint8_t* repeatSwitched) {
    const int T = in.tubes;
    const int R = in.repeats < 1 ? 1 : in.repeats;
    const int P = in.points;
    const int stride = 5 * R;
    auto raw = [&](int line, int t) { return in.raw[static_cast<std::size_t>(line) * T + t]; };
    auto header = [&](int line, int field) { return in.header[static_cast<std::size_t>(line) * 5 + field]; };

    std::fill(repeatSwitched, repeatSwitched + static_cast<std::size_t>(5) * T, std::uint8_t{0});
    int amplification = 0;
    int melting = 0;
    CountMeasuresByKind(in.header, P * stride, amplification, melting);
    const bool hasMelting = melting / stride > 0;
    const bool calibrate = settings.View_CalibrationData_Analysis && !(hasMelting && settings.Use_DT_Norm_Analysis) &&
                           settings.RunCalibration != nullptr;
    // A fixed repeat beyond the measured ones falls back to the last one.
    const int fixed = std::min(settings.FixedExposure, R);

    for (int m = 0; m < P; ++m) {
        int sameKindLines = 0;
        int prev = 0;
        FindMeasuresOfKind(in.header, m * stride, R, sameKindLines, prev);
        // The output index is q, not m, because measurements of other kinds yield no point.
        const int q = m == 0 ? 0 : sameKindLines / stride;
        for (int d = 0; d < 5; ++d) {
            for (int t = 0; t < T; ++t) {
                std::uint8_t& switched = repeatSwitched[static_cast<std::size_t>(d) * T + t];
                int k = fixed;
                if (k == 0) {
                    k = 1;
                    // The flag set in the first pass keeps the condition true, so the loop runs on
                    // to repeat R. The same happens at each later measurement, even if the first
                    // repeat is no longer saturated.
                    while (((raw((m * 5 + d) * R + k - 1, t) & kSaturated) != 0 || switched != 0) && k < R) {
                        switched = 1;
                        ++k;
                    }
                }
                const int L = (m * 5 + d) * R + k - 1;
                const double calibration = calibrate ? settings.RunCalibration[static_cast<std::size_t>(d) * T + t] : 1.0;
                const std::int32_t dark = header(L, 4);
                double val = raw(L, t) & 0x7fff;
                // The dark level is taken off only together with the calibration; otherwise val
                // stays the plain reading.
                if (calibrate) val = std::trunc((val - dark) * calibration);
                const int kind = MeasurementKind(header(L, 0));
                const double e = ExposureRatio(header((m * 5 + d) * R, 3), header(L, 3));

                double prevVal = 0.0;
                double base = 0.0;
                // After a switch, the change since the previous reading of the same repeat is
                // added to the last output value, so the curve does not jump. Uncalibrated, with
                // exposures 100 and 40, readings 1200 then 1300 and a last value of 3000, the
                // result is (1300 - 1200) x 2.5 + 3000 = 3250. If the exposure changed, the two
                // readings cannot be compared and the value is used on its own.
                if (q > 0 && k > 1 && fixed == 0 && m > 0 && header(L, 3) == header(((m - 1) * 5 + d) * R + k - 1, 3)) {
                    prevVal = raw(prev + d * R + k - 1, t) & 0x7fff;
                    if (calibrate) prevVal = std::trunc((prevVal - dark) * calibration);
                    if (kind == 1 || kind == 2) {
                        base = std::trunc(out[(static_cast<std::size_t>(d) * T + t) * P + (q - 1)]);
                    }
                }
                // Other kinds write nothing, so points of out not reached here keep what the
                // caller put there.
                if (kind == 1 || kind == 2) {
                    out[(static_cast<std::size_t>(d) * T + t) * P + q] = (val - prevVal) * e + base;
                }
            }
        }
    }
}

// Builds the mirrored curve by adding up each drop: 100, 90, 70 becomes 100, 110, 130.
void InvertNegativeCurves(double* curves, int points, int tubes, int dyes) {
    // The steps need the original neighbours, so the result is built here and copied back
    // afterwards.
    std::vector<double> scratch(static_cast<std::size_t>(points > 0 ? points : 0));
    for (int c = 0; c < dyes * tubes; ++c) {
        double* y = curves + static_cast<std::size_t>(c) * points;
        if (points == 0) continue;
        scratch[0] = y[0];
        for (int k = 1; k < points; ++k) scratch[k] = scratch[k - 1] + (y[k - 1] - y[k]);
        std::copy(scratch.begin(), scratch.end(), y);
    }
}

}  // namespace lumora
