// The optical measurements a run has made, as the instrument keeps them on its memory card:
// per measurement and channel the readings of every well at each exposure, with the dark
// level. Served as "FDB" blocks (512 bytes per part on the plate instruments, one 72-byte
// line per channel and exposure on the 32-position instrument) and persisted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "instrument/byte_block.h"
#include "instrument/plate_kind.h"

namespace lumora::instrument {

constexpr std::uint16_t kSaturatedFlag = 0x8000;

struct ChannelReadings {
    int exposures = 0;                       // 0: the channel was not measured
    std::array<int, 4> exposureUnits{};      // as applied (0.308 ms units, or 40 ms steps on the 32-position)
    std::array<int, 4> dark{};
    std::array<std::vector<std::uint16_t>, 4> values;  // per exposure, per well; 0x8000 = saturated
    // The wells' spots of light that the readings were measured from (for the measurement's
    // pictures); not kept: a measurement read back from the card has none.
    std::array<std::vector<std::uint16_t>, 4> spots;
};

struct StoredMeasurement {
    int kind = 1;     // 1 amplification, 2 dT normalisation, 3 melting
    int block = 1;
    int cycle = 0;
    int temperature = 0;  // 0.01 degrees C
    bool framesKept = false;  // the pictures of this measurement are in the frame archive
    std::array<ChannelReadings, 5> channels;
};

class MeasurementStore {
public:
    explicit MeasurementStore(PlateKind kind) : kind_(kind) {}

    void Clear() { items_.clear(); }
    void Add(StoredMeasurement m) { items_.push_back(std::move(m)); }
    int Count() const { return static_cast<int>(items_.size()); }
    const StoredMeasurement& At(int m) const { return items_[static_cast<std::size_t>(m)]; }

    // "FDB m c p": nothing when the measurement, channel or part does not exist.
    std::optional<Block> PlateBlock(int measurement, int channel, int part) const;
    // 32-position instrument: lines counted over all measurements (Hex exposures first, then
    // Fam, per measurement) and the 72-byte block of one line.
    int Lines() const;
    std::optional<Bytes> Line(int line) const;

    Bytes Serialize() const;
    // Throws std::runtime_error naming what is wrong.
    static MeasurementStore Deserialize(PlateKind kind, const Bytes& bytes);

private:
    PlateKind kind_;
    std::vector<StoredMeasurement> items_;
};

}  // namespace lumora::instrument
