// Small pieces the grid painters share: the drawing steps they make, the row tints, text
// replacement and word reading, and the tube's test and selection as a cell sees them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "workspace/result_grid_paint.h"

namespace lumora::grid_paint {

inline constexpr const char* kLfCr = "\n\r";
inline constexpr const char* kCrLf = "\r\n";
inline constexpr ColorRef kButtonFace = 0xF0F0F0;  // clBtnFace
inline constexpr ColorRef kNavy = 0x800000;        // clNavy
inline constexpr ColorRef kSilver = 0xC0C0C0;      // clSilver
inline constexpr ColorRef kBlue = 0xFF0000;        // clBlue
inline constexpr ColorRef kRed = 0x0000FF;         // clRed

using Step = CellPaintStep;
using Steps = std::vector<CellPaintStep>;

bool Contains(const std::string& text, const char* part);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// Blank-separated words (as "%s" reads them).
std::vector<std::string> Words(const std::string& text);
double ReadNumber(const std::string& text, double fallback);

// Odd rows take the first colour of a pair, even rows the second.
inline ColorRef Tint(const std::array<ColorRef, 2>& pair, int row) { return pair[row % 2 == 1 ? 0 : 1]; }

Step Fill(const CellRect& rect, ColorRef color);
Step Text(const CellRect& rect, std::string text, ColorRef color, CellTextFormat format, int delta = 0, bool bold = false);
Step Line(int x1, int y1, int x2, int y2, ColorRef color = kColorBlack);
// A rectangle with a black outline filled with `color`.
Step Framed(const CellRect& rect, ColorRef color);

int TextWidth(const ResultGridPaintContext& ctx, const std::string& text, bool bold, int delta);
const TEST_INFO* TestOfTube(const ResultGridPaintContext& ctx, int tube);
bool TubeSelected(const ResultGridPaintContext& ctx, int tube);
// Black for a selected tube, grey for one that is not.
ColorRef PlainTextColor(const ResultGridPaintContext& ctx, int tube);
bool ChannelValid(const ResultGridPaintContext& ctx, int channel, int tube);
// The questionable-curve marker of a channel's cell.
void AddMarker(Steps& steps, const ResultGridPaintContext& ctx, int channel, int tube, const CellRect& rect);

// The data cells of the multi-line types (6, 8, 10-16, 18-20).
void FamilyCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                bool selected);
void AllChannelsCell(Steps& steps, const ResultGridPaintContext& ctx, int col, int row, int tube, const CellRect& rect,
                     bool selected);

}  // namespace lumora::grid_paint
