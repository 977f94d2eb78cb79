// The optics calibration read from the instrument at connection: well centres, spot radii,
// per-channel filter, projector, brightness, exposures and picture offsets, the fitted
// channels and the calibration coefficients, with the checks that decide whether a run may
// use them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/instrument_link.h"

namespace lumora {

struct OpticalChannels {
    std::array<int, 5> PhotoPosition{}, Active{}, Brightness{}, Projector{};
    std::array<std::array<int, 5>, 4> Exposure{};  // [exposure index][channel], ms
    std::array<std::array<int, 2>, 5> Offset{};     // per channel (dx, dy)
};

struct WellPoint {
    int X = 0, Y = 0;
    bool operator==(const WellPoint&) const = default;
};

// Flags of failed reads and checks (OpticsCheckFlags; TMainForm::OpticsReadErrors of the run
// start): the parameters could not be read at all, or a check refused what was read.
inline constexpr unsigned kOpticsParametersFailed = 0x01;
inline constexpr unsigned kOpticsExposureFailed = 0x02;
inline constexpr unsigned kOpticsGeometryFailed = 0x04;
inline constexpr unsigned kOpticsOffsetFailed = 0x08;
inline constexpr unsigned kOpticsChannelConfigFailed = 0x10;

struct OpticsTables {
    std::array<WellPoint, 384> WellCoordinates{};
    int Rx = 0, Ry = 0;
    OpticalChannels OpticalChannelTable;
    std::vector<double> CalibrationCoefficients = std::vector<double>(5 * 384, 1.0);
    unsigned OpticsCheckFlags = 0;
};

// The program-wide tables.
OpticsTables& Optics();

// What the checks compare with: the connected kind and its firmware.
struct OpticsContext {
    int DeviceType = 0;
    int TubeCount = 96, PlateRows = 8, PlateColumns = 12;
    bool OpticsV4 = false;
    double OpticsVersion = 0;
    int ActiveChannelMask = 0x1F;
    // Exposure rows a run measures (ExposureCount): the 32-position instrument's check covers
    // these only, since every run start sets the rows it leaves out to 0 in the instrument.
    int ExposureRepeats = 4;
};
OpticsContext OpticsContextOf(InstrumentLink& link);

// The program frame of a kind and how it sits in the camera's raw frame (the instrument's
// well positions are raw columns and rows), with its exposure unit in ms.
struct FramePlacement {
    int Width, Height, TopCrop, LeftCrop;
    double ExposureUnit;
};
FramePlacement FramePlacementOf(const OpticsContext& context);

bool CheckExposures(const OpticsContext& context, const std::array<std::array<int, 5>, 4>& exposure);
bool CheckChannelOffsets(const OpticsContext& context, const std::array<std::array<int, 2>, 5>& offset);
bool CheckWellCoordinates(const OpticsContext& context, std::span<const WellPoint> wells, int rx, int ry);
// The first value of a geometry that CheckWellCoordinates refuses, with what it allows
// ("Rx = 1 (2...31)", "A1: X = 5 (10...742)", "X(A12) - X(A1) = 200 (>= 281.6)"); nothing
// when the geometry passes.
std::optional<std::string> WellCoordinatesProblem(const OpticsContext& context, std::span<const WellPoint> wells,
                                                  int rx, int ry);

// Stores one 512-byte parameter block n into the tables (block 0: channels, radii, offsets).
void StoreOpticalBlock(const OpticsContext& context, std::span<const std::uint8_t, 512> block, int n,
                       OpticsTables& tables);

// The message boxes of the reads: the text and whether it is an error (else a warning).
using OpticsMessage = std::function<void(bool error, const std::string& caption, const std::string& text)>;

// "FLCFG c" for the five channels: the mask of fitted channels; 15 when it cannot be read.
int ReadChannelConfiguration(InstrumentLink& link, OpticsTables& tables, const OpticsMessage& message);
// The parameter blocks of a plate instrument (FPGET), or the 32-position instrument's FPAR
// answer; true when every block came and every check passed. A plate instrument's read clears
// the flags of the last read and sets the flag of what failed; the 32-position instrument's
// read clears every flag (its channels are fixed) and sets those of an answer that did not
// come and of exposures out of range (a geometry out of range is only said).
bool ReadOpticalParameters(InstrumentLink& link, OpticsTables& tables, const OpticsMessage& message);
bool ReadOpticalParametersBulk(InstrumentLink& link, OpticsTables& tables, const OpticsMessage& message);
// The 32-position instrument's FPAR answer taken into the tables, unchecked and unsaid; false
// when it did not come.
bool ReadBulkParameterAnswer(InstrumentLink& link, OpticsTables& tables);
// 1.0 for every well of a plate instrument; the 32-position instrument's "FRC" values.
void ReadCalibrationCoefficients(InstrumentLink& link, OpticsTables& tables, const OpticsMessage& message,
                                 const std::function<void(int done, int total)>& progress = {});

}  // namespace lumora
