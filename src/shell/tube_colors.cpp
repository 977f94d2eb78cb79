#include "shell/tube_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumora {
namespace {

struct Rgb {
    int Red, Green, Blue;
};

// Twelve colours given twice, so that neighbouring tubes of a 24-column row differ.
constexpr std::array<Rgb, 12> kBaseColors = {{
    {192, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 128, 0},
    {0, 128, 128},
    {128, 0, 128},
    {1, 1, 1},
    {128, 1, 64},
    {64, 128, 1},
    {1, 128, 64},
    {64, 1, 128},
    {1, 64, 128},
}};

}  // namespace

void MakeTubePalette(std::span<ColorRef, kTubePaletteSize> palette) {
    for (std::size_t color = 0; color < kPaletteColors; ++color) {
        Rgb rgb = kBaseColors[color % kBaseColors.size()];
        palette[color] = MakeColor(rgb.Red, rgb.Green, rgb.Blue);
        for (std::size_t shade = 1; shade < kPaletteShades; ++shade) {
            const bool towardsWhite = std::max({rgb.Red, rgb.Green, rgb.Blue}) == 255;
            for (int* part : {&rgb.Red, &rgb.Green, &rgb.Blue}) {
                if (*part != 0 || towardsWhite) *part = std::min(*part + 8, 255);
            }
            palette[shade * kPaletteColors + color] = MakeColor(rgb.Red, rgb.Green, rgb.Blue);
        }
    }
}

ColorRef GradientColor(double value, double lower, double upper) {
    // Band width and place are whole thousandths, truncated.
    const double bandWidth = std::trunc(std::fabs(upper - lower) * 0.2 * 1000);
    if (!(bandWidth >= 1) || !std::isfinite(bandWidth)) return MakeColor(255, 0, 0);
    const double place = std::trunc(std::fabs(value - lower) * 1000);
    // Ten bands and more beyond the lower bound (or a value that is not a number) have no
    // colour of their own: they take the end of the last band.
    if (!(place < 10 * bandWidth)) return MakeColor(255, 128, 255);
    int band = static_cast<int>(std::floor(place / bandWidth));
    double fraction = (place - band * bandWidth) / bandWidth;
    if (band == 5) {
        band = 4;
        fraction = 1.0;
    }
    const int rise = static_cast<int>(fraction * 255);
    const int fall = static_cast<int>((1 - fraction) * 255);
    const int rise2 = static_cast<int>(fraction * 128 + 128);
    const int fall2 = static_cast<int>((1 - fraction) * 128 + 128);
    switch (band) {
        case 0: return MakeColor(255, rise, 0);
        case 1: return MakeColor(fall, 255, 0);
        case 2: return MakeColor(0, 255, rise);
        case 3: return MakeColor(0, fall, 255);
        case 4: return MakeColor(rise, 0, 255);
        case 6: return MakeColor(fall2, 255, 128);
        case 7: return MakeColor(128, 255, rise2);
        case 8: return MakeColor(128, fall2, 255);
        default: return MakeColor(rise2, 128, 255);
    }
}

}  // namespace lumora
