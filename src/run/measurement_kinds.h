// The on-line value of a new measurement: its exposure repeats stitched into one value per
// channel and tube, continued over a saturating tube from the previous measurement of its kind.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/measure_kinds.h"
#include "run/running_arrays.h"

namespace lumora {

// Channel bits of a status word for channel 0..4: bits 0-1 and bit 8.
inline std::int32_t ChannelBitsOf(int channel) { return (channel & 3) | ((channel & 4) << 6); }

// TMainForm::ProcessMeasure: the measurement whose first line is `line` (a whole measurement
// of the arrays) into FluorSignal and FluorCalibrated at its amplification index. Channels
// outside the run's mask read 1; a melting measurement writes nothing. `calibration` holds a
// coefficient per channel and tube (index channel x TubeCount + tube). False, writing nothing,
// when the measurement lies outside the arrays.
bool ProcessMeasure(RunningArrays& arrays, std::span<const double> calibration, int line);

}  // namespace lumora
