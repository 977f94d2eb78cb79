/*
 * Turns the raw repeat lines of one measurement into a signal and a calibrated value per channel
 * and tube. For each tube it picks a repeat, scales the reading to the first repeat's exposure
 * and, when a later repeat was needed, adds the increase to the stored result of the previous
 * measurement of the same kind. Measurements must therefore be processed in order, since each may
 * build on its predecessor's output.
 */
#include "run/measurement_kinds.h"

namespace lumora {

namespace {

bool Saturated(std::int32_t reading) { return (reading & kSaturatedBit) != 0; }

}  // namespace

bool ProcessMeasure(RunningArrays& a, std::span<const double> calibration, int line) {
    const int R = a.Repeats;
    const int M = a.LinesPerMeasure();
    const int T = a.TubeCount;
    if (line < 0 || line % M != 0 || line + M > a.LineCount()) return false;
    if (calibration.size() < static_cast<std::size_t>(5 * T)) return false;

    int sameKind = 0, previous = 0;
    FindMeasuresOfKind(a.FluorHeader.data(), line, R, sameKind, previous);
    // The search counts lines, so 20 earlier lines at 10 per measurement give index 2.
    const int m = sameKind / M;
    if (m >= a.Capacity) return false;
    const bool hasPredecessor = sameKind >= M;

    auto reading = [&](int l, int t) { return a.Fluor[static_cast<std::size_t>(l) * T + t]; };
    auto word = [&](int l, int w) { return a.FluorHeader[static_cast<std::size_t>(l) * kHeaderWords + w]; };

    for (int c = 0; c < 5; ++c) {
        if (((a.ChannelMask >> c) & 1) == 0) {
            for (int t = 0; t < T; ++t) {
                a.FluorSignal[RunningArrays::ValueIndex(m, c, t, T)] = 1;
                a.FluorCalibrated[RunningArrays::ValueIndex(m, c, t, T)] = 1;
            }
            continue;
        }
        const int first = line + c * R;
        for (int t = 0; t < T; ++t) {
            // The repeat to read: the first unsaturated one, and a later one while the
            // predecessor saturated at the same repeat, so the increase is measured where both
            // readings are real.
            int k = 1;
            bool exposureChanged = false;
            for (;;) {
                while (Saturated(reading(first + k - 1, t)) && k < R) ++k;
                const int lk = first + k - 1;
                // Once set, the flag stays set for this tube and ends the search: readings taken
                // at different exposures cannot be subtracted from one another.
                if (line >= M && word(lk, 3) != word(lk - M, 3)) exposureChanged = true;
                if (!hasPredecessor || k == 1 || k == R || exposureChanged ||
                    !Saturated(reading(previous + c * R + k - 1, t)))
                    break;
                ++k;
            }
            const int lk = first + k - 1;
            const double coefficient = calibration[static_cast<std::size_t>(c) * T + t];
            const int raw = reading(lk, t) & 0x7FFF;
            const int dark = word(lk, 4);
            const int cal = static_cast<int>((raw - dark) * coefficient);
            const int exposure = word(lk, 3);
            // Brings the reading to the first repeat's exposure: 400 there and 100 here give 4. An
            // exposure of 0 leaves it unscaled instead of dividing by zero.
            const double scale = exposure == 0 ? 1.0 : static_cast<double>(word(first, 3)) / exposure;

            int prevRaw = 0, prevCal = 0, prevSignal = 0, prevCalibrated = 0;
            // At k == 1 the reading stands on its own and the predecessor values stay 0. Otherwise
            // only the increase is added: raw 1000 after 900, scale 4 and a stored 5000 give 100 *
            // 4 + 5000 = 5400.
            if (hasPredecessor && !exposureChanged && k > 1) {
                prevRaw = reading(previous + c * R + k - 1, t) & 0x7FFF;
                prevCal = static_cast<int>((prevRaw - dark) * coefficient);
                prevSignal = a.FluorSignal[RunningArrays::ValueIndex(m - 1, c, t, T)];
                prevCalibrated = a.FluorCalibrated[RunningArrays::ValueIndex(m - 1, c, t, T)];
            }
            const int kind = MeasurementKind(word(lk, 0));
            if (kind == 1 || kind == 2) {
                a.FluorSignal[RunningArrays::ValueIndex(m, c, t, T)] =
                    static_cast<int>((raw - prevRaw) * scale + prevSignal);
                a.FluorCalibrated[RunningArrays::ValueIndex(m, c, t, T)] =
                    static_cast<int>((cal - prevCal) * scale + prevCalibrated);
            }
        }
    }
    return true;
}

}  // namespace lumora
