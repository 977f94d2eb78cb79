// Camera frames as the host works with them: the raw transfer of a plate instrument cut to
// the picture area, the mean signal of every well read from a frame, and the optics set up
// for one frame (filter position, exposure, brightness, projector).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"

namespace lumora {

// The transfer of one picture: the raw 825 x 312 frame of 16-bit pixels and its record, or the
// 640 x 480 frame of version-4 optics.
inline constexpr std::size_t kRawFrameBytes = 0x7FE00;
inline constexpr std::size_t kFrameV4Bytes = 640 * 480 * 2;
// A pixel above this counts as saturated; a well with more than a tenth of its pixels above
// it carries the flag that the measurement readings use for saturation.
inline constexpr int kFrameSaturationLevel = 3700;
inline constexpr int kSaturatedFlag = 0x8000;

// Rows top-down as the camera sends them.
struct FrameImage {
    int Rows = 0, Columns = 0;
    std::vector<int> Cells;
    int At(int row, int column) const { return Cells[static_cast<std::size_t>(row) * Columns + column]; }
};

// Rows 5 to 296 and 752 columns from column 7 (48 and 192 wells) or 66 (the other kinds) of a
// raw 825 x 312 frame. A transfer too short for the frame gives an empty image.
FrameImage CropFrame825x312(std::span<const std::uint8_t> raw, int deviceType);
FrameImage CopyFrame640x480(std::span<const std::uint8_t> raw);

// The mean pixel value inside the ellipse of radii rx, ry around every centre (the optics
// tables' geometry: X the column, Y counted up from the bottom edge), with kSaturatedFlag when
// more than 10 % of those pixels are above kFrameSaturationLevel; 0 for a well outside.
std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres);

// "MP <position>" to the drive (unless skipMove), "FEXP", "FLT" and "FLED <led + 1>" to the
// optics, then "MBUSY" every 100 ms until the drive is idle; false when an exchange fails or
// the drive stays busy.
bool PrepareOpticsForFrame(InstrumentLink& link, int position, int exposure, int filter, bool skipMove, int led);

}  // namespace lumora
