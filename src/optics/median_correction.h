// The additional correction of the spot grid: four median points, one at the middle of each
// plate edge, whose offsets give every row and column a geometric spacing and a parabolic bow
// that fade out towards the opposite edge; and the instrument block and file that keep the
// offsets.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "optics/optical_parameters.h"

namespace lumora {

// The points in the order top, bottom, left, right.
using MedianPoints = std::array<WellPoint, 4>;

// TVideo_Form::DefaultMedianPoints: the middle wells of the four edges of a plate of `columns`
// x `rows` centres (row-major), moved to where the bend already in the grid puts them.
MedianPoints DefaultMedianPoints(std::span<const WellPoint> grid, int rows, int columns);
// TVideo_Form::RefineMedianPoint on one coordinate: the point p on a line of n wells from the
// coordinate f to l, the median well k steps from f. Returns p itself when the line is
// straight there or no bend within 200 steps reproduces it.
int RefineMedianPoint(int p, int f, int l, int n, int k);
// TVideo_Form::ApplyMedianCorrection: bends the grid in place by the points (top, bottom,
// left, right, each on what the previous left) and returns the marker of the selected point.
WellPoint ApplyMedianCorrection(std::span<WellPoint> grid, int rows, int columns, const MedianPoints& points,
                                int selected);

// MedianCoefficientBlock, instrument block 1049: "median" and two zero bytes, the x offsets
// (signed 16-bit) at 8, the y offsets at 16, zeros to 512 bytes.
inline constexpr int kMedianBlockNumber = 1049;
using MedianOffsets = std::array<WellPoint, 4>;
std::array<std::uint8_t, 512> EncodeMedianBlock(const MedianOffsets& offsets);
// Nothing unless the text up to the first zero byte is "median".
std::optional<MedianOffsets> DecodeMedianBlock(std::span<const std::uint8_t, 512> block);
// "CoeffMedian.dat": four lines "x y", CR LF.
std::string MedianOffsetsText(const MedianOffsets& offsets);
// The offsets that may be stored: each within -100 to 100, as the form's controls hold them.
bool MedianOffsetsValid(const MedianOffsets& offsets);

}  // namespace lumora
