// What sits in the plate: per well and channel the fluorescence a tube gives (baseline,
// amplification amplitude, threshold cycle, efficiency, noise, melting temperature), or no
// tube at all. The optics turns it into readings and camera pictures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "instrument/plate_kind.h"

namespace lumora::instrument {

struct WellChannel {
    double baseline = 300.0;   // counts at the channel's factory exposure
    double amplitude = 0.0;    // rise from baseline to plateau; 0 = no product
    double ct = 0.0;           // cycle at which the signal has risen by 10 % of the amplitude; 0 or less = none
    double efficiency = 0.95;  // per-cycle efficiency of the exponential phase (0 < E <= 1.2)
    double noise = 4.0;        // standard deviation of a reading, counts
    double tm = 0.0;           // melting temperature of the product, degrees C; 0 or less = no melting peak
};

// Where a measurement stands: its kind, the amplification cycles counted so far (this one
// included) and the block temperature.
struct SignalPoint {
    int kind = 1;         // 1 amplification, 2 dT normalisation, 3 melting
    int cycle = 1;
    double temperature = 60.0;
};

class PlateScenario {
public:
    // Tubes in every well with the per-channel baselines and no product.
    static PlateScenario Blank(PlateKind kind);
    // A demonstration plate: a dilution series of standards, positive and negative controls,
    // samples and one column of empty wells, with an internal control in Hex.
    static PlateScenario Default(PlateKind kind, std::uint64_t seed);
    // Reads a scenario file; throws std::runtime_error naming the file and the line.
    static PlateScenario Load(PlateKind kind, const std::filesystem::path& file);
    static PlateScenario Parse(PlateKind kind, const std::string& text, const std::string& sourceName);

    PlateKind Kind() const { return kind_; }
    std::uint64_t Seed() const { return seed_; }
    const std::string& Barcode() const { return barcode_; }
    int Wells() const { return static_cast<int>(wells_.size()); }
    bool Empty(int well) const { return empty_[static_cast<std::size_t>(well)]; }
    const WellChannel& At(int well, int channel) const;
    WellChannel& At(int well, int channel);

    // Fluorescence of the well in the channel, in counts at the channel's factory exposure
    // and full brightness, without noise and dark level.
    double Signal(int well, int channel, const SignalPoint& point) const;

private:
    friend class ScenarioParser;
    PlateKind kind_ = PlateKind::Wells96;
    std::uint64_t seed_ = 1;
    std::string barcode_;
    std::vector<bool> empty_;
    std::vector<std::array<WellChannel, 5>> wells_;
};

// Background an empty well position shows (the plate holder), counts at the factory exposure.
constexpr double kEmptyWellBackground = 20.0;

}  // namespace lumora::instrument
