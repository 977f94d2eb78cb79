// Colours of tubes and of value scales, as 0x00BBGGRR words (red in the low byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora {

using ColorRef = std::uint32_t;

constexpr ColorRef MakeColor(int red, int green, int blue) {
    return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8) |
           (static_cast<ColorRef>(blue & 0xFF) << 16);
}
// The standard colours several drawings share.
inline constexpr ColorRef kColorBlack = MakeColor(0, 0, 0);
inline constexpr ColorRef kColorWhite = MakeColor(255, 255, 255);
inline constexpr ColorRef kColorGray = MakeColor(128, 128, 128);

constexpr int RedOf(ColorRef color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(ColorRef color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef color) { return static_cast<int>((color >> 16) & 0xFF); }

inline constexpr std::size_t kPaletteShades = 16;
inline constexpr std::size_t kPaletteColors = 24;
inline constexpr std::size_t kTubePaletteSize = kPaletteShades * kPaletteColors;

// Fills the 16 shades x 24 colours of the tube palette: entry shade x 24 + colour, shade 0 the
// base colours, each further shade 8 brighter in every non-zero part (in all three parts once
// the brightest has reached 255), held at 255.
void MakeTubePalette(std::span<ColorRef, kTubePaletteSize> palette);

// Rainbow colour of a value's place between two bounds: red, yellow, green, cyan, blue to
// magenta over five bands, paler bands beyond the upper bound.
ColorRef GradientColor(double value, double lower, double upper);

}  // namespace lumora
