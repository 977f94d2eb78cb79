// Fetching the instrument's stored measurements into the run arrays: the 512-byte "FDB"
// blocks of the plate instruments and the 72-byte line blocks of the 32-position instrument,
// with their retries; a block that cannot be had leaves readings of 1 and marks its lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "device/instrument_link.h"
#include "run/running_arrays.h"

namespace lumora {

// Exposure of each repeat and channel (ExposureTable), the source of header word 3.
using ExposureTableT = std::array<std::array<int, 5>, 4>;

inline constexpr std::uint32_t kMeasureBlockMagic = 0x56780000;

// The plate instrument's one-byte device status (vendor request 0x23): bit 0x04 a frame is
// ready, bit 0x08 a measurement runs. False when it could not be read.
inline constexpr std::uint8_t kStatusFrameReady = 0x04;
inline constexpr std::uint8_t kStatusMeasuring = 0x08;
bool ReadDeviceStatus(InstrumentLink& link, std::uint8_t& status);

// Parts of a plate instrument's block per measurement and channel, and wells of a part.
int MeasureBlockParts(int tubeCount);
int MeasureBlockWells(int tubeCount);

// TMainForm::ReadMeasure: measurement `measure` of a plate instrument into its 5 x R lines of
// the arrays. False when the measurement lies outside the arrays (nothing read); otherwise
// true, also when blocks failed: those lines then read 1 and carry the fault bit.
bool ReadMeasure(InstrumentLink& link, RunningArrays& arrays, int measure, const ExposureTableT& exposures);

// The 32-position instrument's number of program line `line` (R exposures; Hex first).
int BulkMeasureNumber(int line, int repeats, int offset);

// TMainForm::ReadMeasureBulk: program line `line` of the 32-position instrument into store
// line `storeLine` (-1: the same line) of the arrays, its header words only when `storeHeader`.
// False when a line lies outside the arrays.
bool ReadMeasureBulk(InstrumentLink& link, RunningArrays& arrays, int line, int storeLine, int offset,
                     bool storeHeader);

// The read-optical-data window's work (TForm_ProgressBar) without the window: every measurement
// the instrument holds ("FN"; counted per line pair on the 32-position instrument, where a
// measurement out of the instrument's order is skipped) into the arrays, at most their
// capacity. `progress` gets (measurements read, measurements the instrument holds) after each
// measurement. Returns the lines read (MeasureLinesDone); 0 when "FN" is not answered.
int ReadStoredMeasurements(InstrumentLink& link, RunningArrays& arrays, int deviceType,
                           const ExposureTableT& exposures, const std::function<void(int, int)>& progress = {});
// The same into the arrays of `run`, holding RunArraysLock while a measurement is read and
// never while `progress` runs: a progress that runs the event loop lets the windows take the
// lock for their views in between.
int ReadStoredMeasurements(InstrumentLink& link, RunningRun& run, int deviceType, const ExposureTableT& exposures,
                           const std::function<void(int, int)>& progress = {});

}  // namespace lumora
