// Conversion of a run's raw measurement words into the source fluorescence curves
// [dye][tube][point], and the mirroring of falling curves.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// What the conversions read besides the measurement lines.
struct ConversionInput {
    const std::int32_t* raw = nullptr;     // one int per line and tube, stride tubes
    const std::int32_t* header = nullptr;  // five ints per line
    int tubes = 0;
    int repeats = 1;                       // lines per dye and measurement
    int points = 0;                        // measurements to convert
};

// Settings of the conversion by repeat (32-position instrument or a fixed exposure).
struct RepeatConversionSettings {
    int FixedExposure = 0;                     // 0 automatic, 1 first repeat, 2 second repeat
    bool View_CalibrationData_Analysis = false;
    bool Use_DT_Norm_Analysis = false;
    const double* RunCalibration = nullptr;   // [dye][tube], index dye x tubes + tube; null = none
};

// Plate instruments: each tube and dye takes its whole curve from the first exposure repeat
// whose readings are neither saturated nor more than 30 % off the ratio of the exposures;
// the value is the 12-bit reading minus the dark level, scaled by the exposure ratio to the
// first repeat. Output index (dye x tubes + tube) x points + point.
void ConvertMeasurements(const ConversionInput& in, double* out);

// 32-position instrument or fixed exposure: walks the amplification measurements (kinds 1 and
// 2; others are skipped) and switches a tube and dye to the last repeat at its first saturated
// reading, continuing the curve from its previous value. repeatSwitched ([dye][tube]) records
// the switch and is cleared first.
void ConvertMeasurementsByRepeat(const ConversionInput& in, const RepeatConversionSettings& settings, double* out,
                                 std::uint8_t* repeatSwitched);

// Mirrors every curve about its first point: y[k] becomes 2 y[0] - y[k].
void InvertNegativeCurves(double* curves, int points, int tubes, int dyes);

}  // namespace lumora
