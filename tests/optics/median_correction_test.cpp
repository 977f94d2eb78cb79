// The additional grid correction: a straight grid stays straight, a top point raised bows the
// rows and fades towards the bottom, the default points sit on the middle wells, and the
// instrument block keeps the offsets.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/median_correction.h"
#include "optics/well_grid.h"

namespace lumora {
namespace {

std::vector<WellPoint> Plate96() { return GridFromCorners(12, 8, {{60, 270}, {720, 270}, {60, 20}, {720, 20}}); }

MedianPoints Offset(const MedianPoints& base, const MedianOffsets& offsets) {
    MedianPoints p = base;
    for (std::size_t i = 0; i < 4; ++i) p[i] = {base[i].X + offsets[i].X, base[i].Y + offsets[i].Y};
    return p;
}

TEST(MedianCorrection, ZeroOffsetsKeepTheStraightGridAndTheDefaultsSitOnTheMiddleWells) {
    auto grid = Plate96();
    const auto straight = grid;
    const MedianPoints base = DefaultMedianPoints(grid, 8, 12);
    // Top A6 (row 0, column 5), left E1 (row 4, column 0).
    EXPECT_EQ(base[0].X, straight[5].X);
    EXPECT_EQ(base[0].Y, straight[5].Y);
    EXPECT_EQ(base[2].X, straight[48].X);
    EXPECT_EQ(base[2].Y, straight[48].Y);
    const WellPoint marker = ApplyMedianCorrection(grid, 8, 12, base, 0);
    for (std::size_t w = 0; w < grid.size(); ++w) {
        EXPECT_EQ(grid[w].X, straight[w].X) << w;
        EXPECT_EQ(grid[w].Y, straight[w].Y) << w;
    }
    // The marker of the top point: between A6 and A7.
    EXPECT_EQ(marker.X, static_cast<int>(std::nearbyint((straight[5].X + straight[6].X) * 0.5)));
}

TEST(MedianCorrection, ATopPointRaisedBowsTheRowsAndFadesTowardsTheBottom) {
    auto grid = Plate96();
    const auto straight = grid;
    const MedianPoints base = DefaultMedianPoints(grid, 8, 12);
    ApplyMedianCorrection(grid, 8, 12, Offset(base, {{{0, 10}, {0, 0}, {0, 0}, {0, 0}}}), 0);
    auto dy = [&](int row, int column) { return grid[row * 12 + column].Y - straight[row * 12 + column].Y; };
    EXPECT_EQ(dy(0, 5), 10);
    EXPECT_EQ(dy(0, 6), 10);
    EXPECT_EQ(dy(0, 0), 0);
    EXPECT_EQ(dy(0, 11), 0);
    EXPECT_GT(dy(0, 3), 0);
    EXPECT_LT(dy(0, 3), 10);
    // Row 1: 10 - 10/7 rounded; the last row stays.
    EXPECT_EQ(dy(1, 5), 9);
    EXPECT_EQ(dy(7, 5), 0);
    // The spacing along the rows is untouched (a = 0).
    for (int c = 0; c < 12; ++c) EXPECT_EQ(grid[c].X, straight[c].X) << c;
}

TEST(MedianCorrection, AnXOffsetSpacesTheRowGeometricallyKeepingItsEnds) {
    auto grid = Plate96();
    const auto straight = grid;
    const MedianPoints base = DefaultMedianPoints(grid, 8, 12);
    ApplyMedianCorrection(grid, 8, 12, Offset(base, {{{-12, 0}, {0, 0}, {0, 0}, {0, 0}}}), 0);
    EXPECT_EQ(grid[0].X, straight[0].X);
    EXPECT_EQ(grid[11].X, straight[11].X);
    // Ratio q = 1 + 12/660: first spacing 660 (1 - q) / (1 - q^11) = 54.72, the sixth well at
    // 54.72 (1 - q^5) / (1 - q) = 283.8 from the first instead of 300: 360 - 16.
    EXPECT_EQ(straight[5].X, 360);
    EXPECT_EQ(grid[5].X, 344);
    EXPECT_LT(grid[1].X - grid[0].X, grid[11].X - grid[10].X);
    // The defaults of the bent grid find the bend again: the top point is where the offset put it.
    const MedianPoints again = DefaultMedianPoints(grid, 8, 12);
    EXPECT_EQ(again[0].X, base[0].X - 12);
}

TEST(MedianCorrection, TheBlockKeepsSignedOffsetsAndIsKnownByItsName) {
    const MedianOffsets offsets{{{-100, 3}, {7, -1}, {0, 100}, {-2, -55}}};
    auto block = EncodeMedianBlock(offsets);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), 8), std::string("median\0\0", 8));
    EXPECT_EQ(block[8], 0x9C);
    EXPECT_EQ(block[9], 0xFF);
    const auto back = DecodeMedianBlock(block);
    ASSERT_TRUE(back);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*back)[i].X, offsets[i].X);
        EXPECT_EQ((*back)[i].Y, offsets[i].Y);
    }
    block[6] = 'x';
    EXPECT_FALSE(DecodeMedianBlock(block));
    EXPECT_EQ(MedianOffsetsText(offsets), "-100 3\r\n7 -1\r\n0 100\r\n-2 -55\r\n");
    EXPECT_TRUE(MedianOffsetsValid(offsets));
    EXPECT_FALSE(MedianOffsetsValid({{{101, 0}, {0, 0}, {0, 0}, {0, 0}}}));
}

}  // namespace
}  // namespace lumora
