/*
 * Checks the limits on exposures, channel offsets and well geometry, the unpacking of a 512-byte
 * parameter block into the optics tables, and the copying of registry values and files for one
 * instrument serial. The limit tests start from values that pass and then push one past its bound,
 * so a failure points at a single rule. The copy test calls PrepareDeviceParameters again after
 * changing the sources, because copies that already exist must survive later calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "optics/device_parameters.h"
#include "optics/optical_parameters.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace lumora {
namespace {

OpticsContext Plate96(double version = 3.12) { return {0, 96, 8, 12, false, version, 0x1F}; }

// Every other cell holds 600, so the cell in row 1, channel 2 alone decides the result. 10000
// still passes and 10001 does not; 1 passes at version 3.09 but not at 3.08, where 10 does.
TEST(OpticalParameters, ExposureLimits) {
    struct Case {
        int exposure;
        double version;
        bool ok;
    };
    for (const Case& c : {Case{10000, 3.12, true}, {10001, 3.12, false}, {1, 3.09, true}, {1, 3.08, false},
                          {10, 3.08, true}}) {
        std::array<std::array<int, 5>, 4> e{};
        for (auto& row : e) row.fill(600);
        e[1][2] = c.exposure;
        EXPECT_EQ(CheckExposures(Plate96(c.version), e), c.ok) << c.exposure << " " << c.version;
    }
    // A channel that is not fitted is not checked.
    std::array<std::array<int, 5>, 4> e{};
    for (auto& row : e) row.fill(600);
    e[0][4] = 0;
    OpticsContext four = Plate96();
    four.ActiveChannelMask = 0x0F;
    EXPECT_TRUE(CheckExposures(four, e));
    EXPECT_FALSE(CheckExposures(Plate96(), e));
}

TEST(OpticalParameters, OffsetLimits) {
    std::array<std::array<int, 2>, 5> o{};
    o[1] = {30, -20};
    EXPECT_TRUE(CheckChannelOffsets(Plate96(), o));
    o[1] = {31, 0};
    EXPECT_FALSE(CheckChannelOffsets(Plate96(), o));
    OpticsContext without1 = Plate96();
    // 0x1D is 0x1F without bit 1, so the offset of 31 that has just failed in channel 1 is no
    // longer looked at.
    without1.ActiveChannelMask = 0x1D;
    EXPECT_TRUE(CheckChannelOffsets(without1, o));
}

// Wells go row by row, twelve to a row. Y falls as the row number rises because well Y counts from
// the bottom of the picture.
std::vector<WellPoint> EvenGrid(int x0, int y0, int stepX, int stepY) {
    std::vector<WellPoint> wells;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c) wells.push_back({x0 + c * stepX, y0 - r * stepY});
    return wells;
}

TEST(OpticalParameters, WellGeometryLimits) {
    const auto grid = EvenGrid(40, 260, 30, 30);
    EXPECT_TRUE(CheckWellCoordinates(Plate96(), grid, 10, 10));
    EXPECT_FALSE(CheckWellCoordinates(Plate96(), grid, 1, 10)) << "Rx = 1";
    auto edge = grid;
    edge[0].X = 10;
    EXPECT_TRUE(CheckWellCoordinates(Plate96(), edge, 10, 10)) << "X = rx";
    edge[0].X = 9;
    EXPECT_FALSE(CheckWellCoordinates(Plate96(), edge, 10, 10)) << "X = rx - 1";
    // 752 div 24 = 31.
    const auto wide = EvenGrid(35, 260, 62, 30);
    // The last column sits at 35 + 11 * 62 = 717, so even radius 32 stays inside the picture (35 -
    // 32 = 3, 717 + 32 = 749). The second check therefore fails on the radius limit and not on an
    // edge.
    EXPECT_TRUE(CheckWellCoordinates(Plate96(), wide, 31, 10));
    EXPECT_FALSE(CheckWellCoordinates(Plate96(), wide, 32, 10));
    auto crowded = grid;
    // The integer division leaves columns 7 or 8 pixels apart (40, 47, 55, 62), less than one
    // radius of 10, while the rows keep their spacing of 30.
    for (auto& w : crowded) w.X = 40 + (w.X - 40) / 4;
    EXPECT_FALSE(CheckWellCoordinates(Plate96(), crowded, 10, 10)) << "wells too close horizontally";
}

TEST(OpticalParameters, BlockZeroFillsChannelsRadiiAndOffsets) {
    std::array<std::uint8_t, 512> block{};
    // Words in the block are little-endian, low byte first.
    auto put16 = [&](std::size_t at, int v) {
        block[at] = static_cast<std::uint8_t>(v & 0xFF);
        block[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put16(104, 12);
    put16(106, 11);
    block[8 + 12] = 2;    // channel 1: filter position
    block[8 + 12 + 2] = 200;
    // Channel records are 12 bytes long and start at byte 8. The two exposure words are in camera
    // units of about 0.308 ms: 1948 becomes 600 and 487 becomes 150.
    put16(8 + 12 + 8, 1948);
    put16(8 + 12 + 10, 487);
    block[108 + 2] = static_cast<std::uint8_t>(-3);  // channel 1: vertical offset
    block[109 + 2] = 5;
    put16(128, 100);
    put16(130, 250);
    OpticsTables tables;
    StoreOpticalBlock(Plate96(), block, 0, tables);
    EXPECT_EQ(tables.Rx, 12);
    EXPECT_EQ(tables.Ry, 11);
    EXPECT_EQ(tables.OpticalChannelTable.PhotoPosition[1], 2);
    EXPECT_EQ(tables.OpticalChannelTable.Brightness[1], 200);
    EXPECT_EQ(tables.OpticalChannelTable.Exposure[0][1], 600);
    EXPECT_EQ(tables.OpticalChannelTable.Exposure[1][1], 150);
    // The table puts the horizontal offset first and turns the sign of the vertical one, so the
    // bytes -3 and 5 are stored as {5, 3}.
    EXPECT_EQ(tables.OpticalChannelTable.Offset[1], (std::array<int, 2>{5, 3}));
    // The block counts in raw frame pixels. The cut-out starts at column 66 and row 5 and has 292
    // rows, so X is 100 - 66 = 34 and Y, turned to count from the bottom, is 292 + 5 - 250 = 47.
    EXPECT_EQ(tables.WellCoordinates[0].X, 100 - 66);
    EXPECT_EQ(tables.WellCoordinates[0].Y, 292 + 5 - 250);
    // Firmware 1.17 and 4.0 carry no offsets.
    for (double version : {1.17, 4.0}) {
        OpticsTables t;
        StoreOpticalBlock(Plate96(version), block, 0, t);
        EXPECT_EQ(t.OpticalChannelTable.Offset[1], (std::array<int, 2>{0, 0})) << version;
    }
}

TEST(DeviceParameters, TheInstrumentsKeyAndFileCopiesAreMadeOnce) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "Expo.dat", "expo");
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Parameters"), true));
    registry.WriteInteger("Old", 7);
    registry.CloseKey();
    PrepareDeviceParameters(registry, dir.Path(), "L5000001");
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Parameters"), false));
    EXPECT_EQ(registry.ReadInteger("Old"), 7);
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Parameters_L5000001"), false));
    EXPECT_EQ(registry.ReadInteger("Old"), 7);
    registry.CloseKey();
    EXPECT_EQ(test::ReadFileBytes(dir / "Expo_L5000001.dat"), "expo");
    // The folder holds no adc.dat, and a missing source must not leave an empty copy behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "adc_L5000001.dat"));
    // A copy that exists is kept.
    test::WriteFileBytes(dir / "Expo.dat", "changed");
    PrepareDeviceParameters(registry, dir.Path(), "L5000001");
    EXPECT_EQ(test::ReadFileBytes(dir / "Expo_L5000001.dat"), "expo");
    // A serial that would name a path elsewhere makes nothing.
    PrepareDeviceParameters(registry, dir.Path(), "../x");
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "x.dat"));
    EXPECT_FALSE(registry.KeyExists(platform::RegKey("\\Parameters_../x")));
    // Once the instrument's key exists, later changes of the older key do not reach it.
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Parameters"), false));
    registry.WriteInteger("Old", 8);
    registry.CloseKey();
    PrepareDeviceParameters(registry, dir.Path(), "L5000001");
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Parameters_L5000001"), false));
    EXPECT_EQ(registry.ReadInteger("Old"), 7);
    registry.CloseKey();
}

TEST(DeviceParameters, WithoutAnOlderKeyNoEmptyKeyIsMade) {
    test::TempDir dir;
    platform::Registry registry;
    PrepareDeviceParameters(registry, dir.Path(), "  L5000002 ");
    EXPECT_FALSE(registry.KeyExists(platform::RegKey("\\Parameters_L5000002")));
    // A blank serial must not produce a key that ends in the bare underscore.
    PrepareDeviceParameters(registry, dir.Path(), "   ");
    EXPECT_FALSE(registry.KeyExists(platform::RegKey("\\Parameters_")));
}

}  // namespace
}  // namespace lumora
