// Frames kept away from the camera: the raw frame files of a run's video folder with the grid
// file that may lie beside them, stepping between the numbered frames of one dye, and the
// record an instrument keeps with each frame stored in it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "optics/frame_image.h"
#include "optics/optical_parameters.h"
#include "optics/well_grid.h"

namespace lumora {

// A frame file: unsigned 16-bit little-endian pixels (the 12-bit value x 16), rows from the
// top, no header; exactly 752 x 292 or 640 x 480 of them.
inline constexpr std::uintmax_t kArchiveFrameBytes752 = 752u * 292u * 2u;
inline constexpr std::uintmax_t kArchiveFrameBytes640 = 640u * 480u * 2u;

// Why a file could not be shown: it could not be opened (nothing is said, as for a file that
// went away), or its contents are not what the viewer reads (a message naming it).
enum class ArchiveReadStatus { Ok, Unreadable, Invalid };

struct ArchiveFrameResult {
    ArchiveReadStatus Status = ArchiveReadStatus::Unreadable;
    FrameImage Frame;  // 12-bit values
};
// The file's size decides the frame; any other size is refused before a byte is decoded.
ArchiveFrameResult ReadArchiveFrame(const std::filesystem::path& file);

// The grid file "CoordinatesSize.dat": the instrument type, the four corner wells (X in frame
// columns, Y from the bottom edge) and the spot radii.
struct ArchiveGeometry {
    int DeviceType = 0;
    GridCorners Corners;
    int Rx = 0, Ry = 0;
};
inline constexpr const char* kArchiveGeometryFile = "CoordinatesSize.dat";
struct ArchiveGeometryResult {
    ArchiveReadStatus Status = ArchiveReadStatus::Unreadable;
    ArchiveGeometry Geometry;
    std::string Problem;  // what is wrong with an invalid file, and on which line
};
ArchiveGeometryResult ReadArchiveGeometry(const std::filesystem::path& file);

// The plate a grid file's type stands for and the centres of its wells.
struct ArchivePlate {
    int Columns = 12, Rows = 8, Wells = 96;
};
ArchivePlate ArchivePlateOf(int deviceType);
std::vector<WellPoint> ArchiveGrid(const ArchiveGeometry& geometry);

// The dye of a frame file by its name: 4 Cy5.5, 3 Cy5, 2 Rox, 1 Hex, else 0 Fam.
int ArchiveDyeIndex(const std::string& fileName);
// The dye code of header word 0 for a channel: bits 0-1 the channel and 3, bit 8 bit 2.
std::int32_t DyeHeaderWord(int channel);

// The neighbouring frame of the same dye: from the file's number, steps of `direction` (+1 or
// -1) up to 1000 times, never below 0, to the first "video_<dye>_<n>.dat" that exists in its
// folder. Nothing for a name without a dye prefix or when no file is found.
std::optional<std::filesystem::path> StepArchiveFrame(const std::filesystem::path& file, int direction);

// DeviceFrameTrailer: the record after a frame the instrument stored, six 16-bit words at byte
// 523,264 of its raw transfer.
struct DeviceFrameTrailer {
    unsigned Number = 0, Type = 0, Block = 0, Cycle = 0, Dye = 0, Exposure = 0;
};
inline constexpr std::size_t kDeviceFrameTrailerOffset = 0x7FC00;
std::optional<DeviceFrameTrailer> ReadDeviceFrameTrailer(std::span<const std::uint8_t> raw);
// "Fam" to "Cy5.5" for dye 0 to 4, "..." for any other value.
std::string DeviceFrameDyeName(unsigned dye);

}  // namespace lumora
