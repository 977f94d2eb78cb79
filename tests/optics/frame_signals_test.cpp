// Camera frames and the well values read from them: the second frame of the cut-out, the grey
// picture, the ellipse means with the 12-bit saturation test and its level per instrument
// kind, the dark level and saturation words, the neighbour correction and the statistics.
#include <gtest/gtest.h>

#include "optics/frame_image.h"

namespace lumora {
namespace {

FrameImage Flat(int rows, int columns, int value) {
    FrameImage f;
    f.Rows = rows;
    f.Columns = columns;
    f.Cells.assign(static_cast<std::size_t>(rows) * columns, value);
    return f;
}

// The pixels of the ellipse of radii (6, 4) around column 20, row 20 of a frame of 40 rows
// (well Y = 20 from the bottom), in row order.
std::vector<std::size_t> EllipsePixels(const FrameImage& f) {
    std::vector<std::size_t> out;
    for (int y = 0; y < f.Rows; ++y)
        for (int x = 0; x < f.Columns; ++x) {
            const double a = (x - 20) / 6.0, b = (y - 20) / 4.0;
            if (a * a + b * b <= 1.0) out.push_back(static_cast<std::size_t>(y) * f.Columns + x);
        }
    return out;
}

TEST(FrameSignals, MoreThanATenthOfTheWellsPixelsMustSaturate) {
    const std::vector<WellPoint> well = {{20, 20}};
    for (const bool flagged : {false, true}) {
        FrameImage f = Flat(40, 40, 1000);
        const auto pixels = EllipsePixels(f);
        const std::size_t hot = pixels.size() / 10 + (flagged ? 1 : 0);
        // 0x1F00: its low 12 bits are 3840, above the level.
        for (std::size_t i = 0; i < hot; ++i) f.Cells[pixels[i]] = 0x1F00;
        FrameSignalHeader header{};
        const std::vector<int> v = MeasureWellSignals(f, 6, 4, well, {}, &header);
        ASSERT_EQ(v.size(), 1u);
        const long long sum = 1000LL * static_cast<long long>(pixels.size() - hot) + 0x1F00LL * static_cast<long long>(hot);
        EXPECT_EQ(v[0] & 0x7FFF, static_cast<int>(sum / static_cast<long long>(pixels.size()))) << "truncated mean";
        EXPECT_EQ((v[0] & kSaturatedFlag) != 0, flagged);
        EXPECT_EQ((header[0] & kFrameSaturatedBit) != 0, flagged);
        EXPECT_EQ(header[4], 1000) << "the dark level of the first two columns";
    }
}

TEST(FrameSignals, TheThirtyTwoPositionLevelAndTheOffset) {
    FrameImage f = Flat(40, 40, 1023);
    WellSignalOptions o;
    o.SaturationLevel = kFrameSaturationLevel32;
    EXPECT_NE(MeasureWellSignals(f, 6, 4, std::vector<WellPoint>{{20, 20}}, o)[0] & kSaturatedFlag, 0);
    f = Flat(40, 40, 1022);
    EXPECT_EQ(MeasureWellSignals(f, 6, 4, std::vector<WellPoint>{{20, 20}}, o)[0] & kSaturatedFlag, 0);
    // The offset moves the centre: a well at (10, 15) measured with offset (10, 5) reads the
    // pixels around column 20, row 20.
    f = Flat(40, 40, 0);
    for (std::size_t i : EllipsePixels(f)) f.Cells[i] = 500;
    o = {};
    o.Dx = 10;
    o.Dy = 5;
    EXPECT_EQ(MeasureWellSignals(f, 6, 4, std::vector<WellPoint>{{10, 15}}, o)[0], 500);
    FrameSignalHeader header{7, 0, 0, 0, 9};
    EXPECT_TRUE(MeasureWellSignals(f, 0, 5, std::vector<WellPoint>{{10, 15}}, o, &header).empty());
    EXPECT_EQ(header, (FrameSignalHeader{7, 0, 0, 0, 9})) << "no radius: nothing written";
}

TEST(FrameSignals, NeighbourCorrection) {
    // A well of 100 among eight direct and diagonal neighbours of 1000 on a 5 x 5 plate.
    std::vector<int> v(25, 0);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) v[static_cast<std::size_t>(r * 5 + c)] = 1000;
    v[12] = 100 | kSaturatedFlag;
    CorrectNeighbourWells(v, 5, 5);
    EXPECT_EQ(v[12], 28 | kSaturatedFlag);
    // A corner sees only the wells inside the plate; a negative result becomes 1.
    std::vector<int> corner = {50, 1000, 0, 0, 1000, 1000, 0, 0, 0};
    CorrectNeighbourWells(corner, 3, 3);
    EXPECT_EQ(corner[0], static_cast<int>(50 - (0.01 * 1000 + 0.008 * 1000 + 0.005 * 1000)));
    std::vector<int> low = {10, 4000, 0, 0};
    CorrectNeighbourWells(low, 2, 2);
    EXPECT_EQ(low[0], 1);
}

TEST(FrameSignals, StatisticsGreyPictureAndSecondFrame) {
    std::vector<int> v(96, 1000);
    v[40] = 1100 | kSaturatedFlag;
    const FrameStatistics s = FrameStatisticsOf(v, 96);
    EXPECT_NEAR(s.Mean, 1001.04, 0.005);
    EXPECT_EQ(s.Max, 1100);
    EXPECT_EQ(s.Min, 1000);
    EXPECT_NEAR(s.Delta, 9.89, 0.005);
    EXPECT_EQ(FrameStatisticsOf(std::vector<int>(4, 0), 4).Delta, 0);
    EXPECT_EQ(FrameDyeColor(0x100), 0x00FF00FFu) << "Cy5.5";

    FrameImage g = Flat(1, 3, 0);
    g.Cells = {4095, 16, 15};
    EXPECT_EQ(FrameGreyPixels(g), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF010101, 0xFF000000}));

    std::vector<std::uint8_t> raw(kRawFrameBytes, 0);
    raw[2 * (5 * 825 + 66)] = 42;
    FrameImage second;
    const FrameImage first = CropFrame825x312(raw, 0, &second);
    EXPECT_EQ(first.At(0, 0), 42);
    EXPECT_EQ(second.Cells, first.Cells);
    EXPECT_EQ(MakeProgramFrame(std::vector<std::uint8_t>(kFrameV4Bytes, 1), true, 0).Columns, 640);
}

}  // namespace
}  // namespace lumora
