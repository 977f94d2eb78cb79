// Camera pictures of the plate: the dark background and one bright spot per well where the
// plate's light falls (the instrument's build geometry with the channel's image offset), each
// spot at the well's value. Plate instruments send the raw 825 x 312 picture in a
// 523,776-byte transfer whose last 512 bytes carry the picture's record; the 640 x 480 optics
// sends its picture as it is (614,400 bytes) with the record's words at the same byte, where
// its dark margin lies; the 32-position picture is 704 x 256.
#pragma once

#include <cstdint>
#include <vector>

#include "instrument/byte_block.h"
#include "instrument/optical_parameters.h"
#include "instrument/reading_model.h"
#include "instrument/spot_coverage.h"

namespace lumora::instrument {

constexpr std::size_t kRawFrameBytes = 0x7FE00;  // 523,776
constexpr std::size_t kFrameV4Bytes = 640 * 480 * 2;  // 614,400
constexpr std::size_t kFrameTrailerOffset = 0x7FC00;

struct FramePicture {
    std::vector<int> wellValues;  // spot value per well (low 12 bits used)
    int channel = 0;              // whose image offset applies; -1 none
    int dark = 50;
    std::uint64_t noiseKey = 0;
    // The record of a stored picture.
    unsigned number = 0, type = 0, block = 0, cycle = 0, exposure = 0;
};

// `plate`: where the plate's light falls (its build geometry, not a stored one).
Bytes RenderPlateFrame(const OpticalParameters& plate, const CameraLimits& limits, const FramePicture& picture,
                       std::uint64_t seed);
// Pixels of the 32-position picture, row-major, in the host's orientation.
std::vector<std::uint16_t> RenderFrame32(const OpticalParameters& plate, const CameraLimits& limits,
                                         const FramePicture& picture, std::uint64_t seed);

}  // namespace lumora::instrument
