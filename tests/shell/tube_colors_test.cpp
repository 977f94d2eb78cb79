/*
 * Checks how tube colors are packed, how the palette is shaded and how a value becomes a gradient
 * color. Colors are compared as separate red, green and blue parts, so a failure shows which
 * channel is off.
 */
#include "shell/tube_colors.h"

#include <gtest/gtest.h>

#include <array>

namespace lumora {
namespace {

std::array<int, 3> Parts(ColorRef color) { return {RedOf(color), GreenOf(color), BlueOf(color)}; }

TEST(TubeColors, ColorLayoutIsRedInTheLowByte) {
    EXPECT_EQ(MakeColor(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(MakeColor(0x12, 0x34, 0x56), 0x563412u);
}

TEST(TubeColors, PaletteShades) {
    std::array<ColorRef, kTubePaletteSize> palette{};
    MakeTubePalette(palette);
    // The palette is stored shade by shade, with 24 colors in each of the 16 shades.
    auto at = [&palette](std::size_t shade, std::size_t color) { return Parts(palette[shade * 24 + color]); };
    // Red starts at 192 and gains 8 per shade until it is capped at 255 in shade 8. From then on
    // the other channels rise instead: 8 in shade 9, 56 in shade 15.
    EXPECT_EQ(at(0, 0), (std::array{192, 0, 0}));
    EXPECT_EQ(at(1, 0), (std::array{200, 0, 0}));
    EXPECT_EQ(at(7, 0), (std::array{248, 0, 0}));
    EXPECT_EQ(at(8, 0), (std::array{255, 0, 0}));
    EXPECT_EQ(at(9, 0), (std::array{255, 8, 8}));
    EXPECT_EQ(at(15, 0), (std::array{255, 56, 56}));
    EXPECT_EQ(at(1, 6), (std::array{9, 9, 9}));
    EXPECT_EQ(at(15, 6), (std::array{121, 121, 121}));
    EXPECT_EQ(at(15, 1), (std::array{0, 248, 0}));
    EXPECT_EQ(at(0, 11), (std::array{1, 64, 128}));
    // The second twelve colors of each shade repeat the first twelve.
    for (std::size_t shade = 0; shade < 16; ++shade) {
        for (std::size_t color = 0; color < 12; ++color) EXPECT_EQ(at(shade, color + 12), at(shade, color));
    }
}

TEST(TubeColors, GradientBands) {
    struct Case {
        double value;
        std::array<int, 3> rgb;
    };
    // Bounds 0 and 1: bands of 200 thousandths.
    const Case cases[] = {
        {0.0, {255, 0, 0}},      {0.1, {255, 127, 0}},   {0.3, {127, 255, 0}},   {0.5, {0, 255, 127}},
        {0.7, {0, 127, 255}},    {0.9, {127, 0, 255}},   {1.0, {255, 0, 255}},   {1.1, {255, 0, 255}},
        {1.3, {192, 255, 128}},  {1.5, {128, 255, 192}}, {1.7, {128, 192, 255}}, {1.9, {192, 128, 255}},
        {-0.5, {0, 255, 127}},   {2.5, {255, 128, 255}}, {1e300, {255, 128, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parts(GradientColor(c.value, 0.0, 1.0)), c.rgb) << c.value;
    EXPECT_EQ(GradientColor(3.0, 2.0, 2.0), MakeColor(255, 0, 0));
    // A range of 4 thousandths is too narrow for five bands and gives plain red, like equal
    // bounds.
    EXPECT_EQ(GradientColor(3.0, 2.0, 2.004), MakeColor(255, 0, 0));
    EXPECT_EQ(Parts(GradientColor(12.5, 10.0, 15.0)), (std::array{0, 255, 127}));
}

}  // namespace
}  // namespace lumora
