// How the camera sees a tube: scenario signal scaled by exposure and projector brightness,
// the dark level, noise from the seeded generator, the 12-bit (10-bit on the 32-position
// instrument) range and the saturation mark of the well signal.
#pragma once

#include <cstdint>

#include "instrument/plate_kind.h"
#include "instrument/plate_scenario.h"

namespace lumora::instrument {

struct CameraLimits {
    int maxValue = 4095;         // largest pixel value
    int saturation = 3700;       // a pixel above this counts as saturated
    double pixelNoise = 8.0;     // standard deviation of one pixel
    double countsScale = 1.0;    // scenario counts to camera counts
};

CameraLimits LimitsOf(PlateKind kind);

// Exposure at which the scenario's counts are given: the factory first exposure.
constexpr double kReferenceExposureMs = 600.0;

class ReadingModel {
public:
    ReadingModel(PlateKind kind, std::uint64_t seed) : limits_(LimitsOf(kind)), seed_(seed) {}

    const CameraLimits& Limits() const { return limits_; }
    // Dark level of a picture of that exposure.
    int Dark(double exposureMs, std::uint64_t key) const;
    // Mean spot value of a well before the saturation mark (0 .. maxValue).
    int SpotValue(const PlateScenario& plate, int well, int channel, double exposureMs, double brightness,
                  const SignalPoint& point, int dark, std::uint64_t key) const;
    // The well signal as the instrument reports it: the spot value with 0x8000 when more
    // than a tenth of the spot's pixels exceed the saturation level.
    std::uint16_t Reading(int spotValue) const;

private:
    CameraLimits limits_;
    std::uint64_t seed_;
};

}  // namespace lumora::instrument
