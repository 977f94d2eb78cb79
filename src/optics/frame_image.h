// Camera frames as the host works with them: the raw transfer of a plate instrument cut to
// the picture area (or the 640 x 480 frame of version-4 optics), its grey picture, the mean
// signal of every well read from a frame with its saturation flag and the frame's dark level,
// the correction for the light of neighbouring wells, the statistics of a frame's well values,
// the optics set up for one frame, and the one exchange that takes a picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"

namespace lumora {

// The transfer of one picture: the raw 825 x 312 frame of 16-bit pixels and its record, or the
// 640 x 480 frame of version-4 optics.
inline constexpr std::size_t kRawFrameBytes = 0x7FE00;
inline constexpr std::size_t kFrameV4Bytes = 640 * 480 * 2;
// The low 12 bits of a pixel above this count as saturated (1022 on the 32-position
// instrument); a well with more than a tenth of its pixels above it carries the flag that the
// measurement readings use for saturation.
inline constexpr int kFrameSaturationLevel = 3700;
inline constexpr int kFrameSaturationLevel32 = 1022;
inline constexpr int kSaturatedFlag = 0x8000;
// Header word 0 of a frame's values: bit 0x80 when any well saturated.
inline constexpr std::int32_t kFrameSaturatedBit = 0x80;

// Rows top-down as the camera sends them.
struct FrameImage {
    int Rows = 0, Columns = 0;
    std::vector<int> Cells;
    int At(int row, int column) const { return Cells[static_cast<std::size_t>(row) * Columns + column]; }
};

// Rows 5 to 296 and 752 columns from column 7 (48 and 192 wells) or 66 (the other kinds) of a
// raw 825 x 312 frame; `second`, when given, gets a copy. A transfer too short for the frame
// gives an empty image (and leaves `second`).
FrameImage CropFrame825x312(std::span<const std::uint8_t> raw, int deviceType, FrameImage* second = nullptr);
FrameImage CopyFrame640x480(std::span<const std::uint8_t> raw, FrameImage* second = nullptr);
// The program frame of a transfer for the optics kind.
FrameImage MakeProgramFrame(std::span<const std::uint8_t> raw, bool opticsV4, int deviceType);

// The grey picture of a frame (FrameToBitmap752x292 / 640x480): each pixel g x 0x010101 with
// g the low byte of the value shifted right by 4 - contrast (0 to 4: each step doubles the
// brightness, bright areas wrapping round to dark), in 32-bit words 0xFFRRGGBB, row by row.
std::vector<std::uint32_t> FrameGreyPixels(const FrameImage& frame, int contrast = 0);

// FrameSignalHeader: the five header words handed out with a frame's well values; word 0
// carries the dye (set by the caller) and kFrameSaturatedBit, word 4 the dark level.
using FrameSignalHeader = std::array<std::int32_t, 5>;

struct WellSignalOptions {
    // The channel's image offset.
    int Dx = 0, Dy = 0;
    bool CorrectNeighbours = false;
    int SaturationLevel = kFrameSaturationLevel;
    // The plate the values are laid out on (the neighbour correction's grid).
    int Rows = 0, Columns = 0;
};

// MeasureWellSignals: for every centre (X the column, Y counted up from the bottom edge, plus
// the offset) the mean pixel value inside the ellipse of radii rx, ry, truncated, with
// kSaturatedFlag when more than a tenth of those pixels are saturated (0 for a well without
// pixels), then the neighbour correction when asked; the frame's dark level (the mean of its
// first two columns) into header word 4 and kFrameSaturatedBit into word 0. With a radius of 0
// nothing is written and the result is empty.
std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres,
                                    const WellSignalOptions& options, FrameSignalHeader* header = nullptr);
// The same without offset, correction or header (the self-check's form).
std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres);

// The light that spills over from the wells of the 5 x 5 block around each well, by squared
// grid distance (1 0.01, 2 0.008, 4 and 5 0.005, 8 0.003), taken off the low 12 bits of its
// value; a result below 1 becomes 1; the saturation flag stays. All corrections use the
// uncorrected values.
void CorrectNeighbourWells(std::vector<int>& values, int rows, int columns);

// The statistics of a frame's well values (DrawFrameStatistics): over the first `tubeCount`
// heights (value AND 0x7FFF), the mean, the extremes and the larger deviation of an extreme
// from the mean in per cent (0 when the mean is 0).
struct FrameStatistics {
    double Mean = 0, Max = 0, Min = 0, Delta = 0;
};
FrameStatistics FrameStatisticsOf(std::span<const int> values, int tubeCount);
// The dye colour of the bars (dye index in bits 0, 1 and 8 of header word 0), 0x00BBGGRR.
std::uint32_t FrameDyeColor(std::int32_t headerWord0);

// "MP <position>" to the drive (unless skipMove), "FEXP", "FLT" and "FLED <led + 1>" to the
// optics, each sent whatever became of the one before, so that the picture never keeps the
// previous exposure or light; then "MBUSY" after a pause of 100 ms each time, at most
// kDriveBusyPolls times, until it answers 0 (an answer that is no number counts as busy).
// True only when the 0 came within the first kDriveBusyPolls - 1 polls.
inline constexpr int kDriveBusyPolls = 15;
bool PrepareOpticsForFrame(InstrumentLink& link, int position, int exposure, int filter, bool skipMove, int led);

// The picture exchange every caller shares: polls of the one-byte status every 200 ms (the
// pause before each poll) until the frame-ready bit, at most 75; true when it came. `stop`
// ends the wait early; `polled` is called after every poll.
inline constexpr int kFrameReadyPolls = 75;
bool WaitForFrameReady(InstrumentLink& link, const std::function<bool()>& stop = {},
                       const std::function<void()>& polled = {});
// "FPIC" and the transfer of its frame under one hold of the command mutex, so that no other
// exchange's block comes between them; true when the whole transfer came.
bool ReadFrameTransfer(InstrumentLink& link, std::vector<std::uint8_t>& buffer);
// The transfer size of a picture for the optics kind.
std::size_t FrameTransferBytes(bool opticsV4);

// What a caller of TakePicture is told while the picture is taken.
struct PictureHooks {
    // The drive was not ready in time: called before the picture, so that the caller's warning
    // comes first; the picture is taken when it returns true (or is not given).
    std::function<bool()> DriveNotReady;
    // The camera sound of the main window, just before the picture command.
    std::function<void()> CameraSound;
    // After every poll of the frame-ready status.
    std::function<void()> ReadyPoll;
};

// Taking one picture of a plate instrument: the optics prepared for the channel, the camera
// sound, the picture command and its discarded transfer, the capture started (request 33),
// the frame-ready wait, the projector off, then the frame. DriveReady tells whether the drive
// was ready in time.
struct PictureResult {
    bool Ok = false;
    bool DriveReady = false;
    FrameImage Frame;
};
PictureResult TakePicture(InstrumentLink& link, const OpticalChannels& channels, int channel, int exposure,
                          const PictureHooks& hooks = {});

}  // namespace lumora
