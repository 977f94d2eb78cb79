/*
 * Converts scenario counts to camera counts. The dark level is computed first and handed to
 * SpotValue, which adds signal and noise and clamps to the camera's range; Reading then puts the
 * saturation mark on top of that value.
 */
#include "instrument/reading_model.h"

#include <algorithm>
#include <cmath>

#include "instrument/measurement_store.h"
#include "instrument/noise.h"

namespace lumora::instrument {

CameraLimits LimitsOf(PlateKind kind) {
    if (kind == PlateKind::Positions32) return {1023, 1022, 3.0, 0.25};
    return {};
}

int ReadingModel::Dark(double exposureMs, std::uint64_t key) const {
    const double dark = 48.0 + 0.02 * exposureMs + 1.5 * GaussianNoise(seed_, {0xDA4Cu, key});
    return std::clamp(static_cast<int>(std::lround(dark * limits_.countsScale)), 0, limits_.maxValue);
}

int ReadingModel::SpotValue(const PlateScenario& plate, int well, int channel, double exposureMs, double brightness,
                            const SignalPoint& point, int dark, std::uint64_t key) const {
    // At 1200 ms the ratio is 2: the signal doubles while the noise grows by the square root,
    // about 1.41.
    const double ratio = exposureMs / kReferenceExposureMs;
    const double signal = plate.Signal(well, channel, point) * ratio * brightness;
    const double sigma = plate.Empty(well) ? 2.0 : plate.At(well, channel).noise;
    const double noise = sigma * std::sqrt(std::max(ratio, 0.0)) *
                         GaussianNoise(seed_, {key, static_cast<std::uint64_t>(well), static_cast<std::uint64_t>(channel)});
    // The dark level is already in camera counts, so only signal and noise are scaled here.
    const double value = dark + (signal + noise) * limits_.countsScale;
    return std::clamp(static_cast<int>(std::lround(value)), 0, limits_.maxValue);
}

std::uint16_t ReadingModel::Reading(int spotValue) const {
    // A spot of this mean value has more than a tenth of its pixels above the saturation
    // level once the mean is within 1.28 pixel deviations of it.
    const bool saturated = spotValue > limits_.saturation - 1.2816 * limits_.pixelNoise;
    return static_cast<std::uint16_t>(spotValue | (saturated ? kSaturatedFlag : 0));
}

}  // namespace lumora::instrument
