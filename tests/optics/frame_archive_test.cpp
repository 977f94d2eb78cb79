// Frames away from the camera: the spot grid rebuilt from its corners, frame and grid files of
// a run's video folder (with their size and format checks), stepping between numbered frames
// of one dye, and the record of a frame stored in the instrument.
#include <gtest/gtest.h>

#include "optics/frame_archive.h"
#include "optics/well_grid.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Every pixel gets the same value, low byte first: 0x0ABC is stored as BC 0A. The value must fit
// in 16 bits.
std::string FrameFile(std::size_t pixels, unsigned value) {
    std::string bytes(pixels * 2, '\0');
    for (std::size_t i = 0; i < pixels; ++i) {
        bytes[2 * i] = static_cast<char>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
}

TEST(WellGrid, PointsBetweenTwoWellsRoundTiesToEvenAndEndAtTheEnd) {
    std::array<WellPoint, 5> out{};
    // The end point is passed before the start point. Five points make four steps, here 10 / 4 =
    // 2.5 in X.
    InterpolatePoints(5, out, {10, 3}, {0, 0});
    std::vector<int> xs, ys;
    for (const WellPoint& p : out) xs.push_back(p.X), ys.push_back(p.Y);
    // The X values 2.5 and 7.5 are both ties: one goes down to 2 and the other up to 8, the even
    // neighbour each time.
    EXPECT_EQ(xs, (std::vector<int>{0, 2, 5, 8, 10}));
    // 0.75, 1.5, 2.25 steps: 1, 2 (tie to even), 2, then the end exactly.
    EXPECT_EQ(ys, (std::vector<int>{0, 1, 2, 2, 3}));
}

TEST(WellGrid, APlateFollowsItsFourCorners) {
    // A slanted 96-well grid: every row runs between the interpolated ends of the two columns.
    const auto wells = GridFromCorners(12, 8, {{100, 250}, {650, 260}, {90, 40}, {640, 50}});
    ASSERT_EQ(wells.size(), 96u);
    // Wells are numbered row by row, row x 12 + column, so 11 ends the first row, 84 starts the
    // last and 95 ends it. The corners are given in that same order.
    EXPECT_EQ(wells[0].X, 100);
    EXPECT_EQ(wells[11].X, 650);
    EXPECT_EQ(wells[11].Y, 260);
    EXPECT_EQ(wells[84].X, 90);
    EXPECT_EQ(wells[95].X, 640);
    EXPECT_EQ(wells[95].Y, 50);
    // Row 7 left end (90, 40), right end (640, 50): column 6 at 90 + round(6 x 50) = 390.
    EXPECT_EQ(wells[84 + 6].X, 390);
    EXPECT_EQ(wells[84 + 6].Y, 40 + 5);  // 6 x 10/11 = 5.45
}

TEST(FrameArchive, TheFilesSizeDecidesTheFrameAndOtherSizesAreRefused) {
    test::TempDir dir;
    struct Case {
        std::size_t bytes;
        ArchiveReadStatus status;
        int rows, columns;
    };
    // Two bytes per pixel give 480 x 640 x 2 = 614400 and 292 x 752 x 2 = 439168. Sizes one pixel
    // off are refused, so a cut or lengthened file is not shown as a shifted picture.
    const Case cases[] = {{614400, ArchiveReadStatus::Ok, 480, 640},
                          {439168, ArchiveReadStatus::Ok, 292, 752},
                          {439166, ArchiveReadStatus::Invalid, 0, 0},
                          {439170, ArchiveReadStatus::Invalid, 0, 0},
                          {614402, ArchiveReadStatus::Invalid, 0, 0},
                          {0, ArchiveReadStatus::Invalid, 0, 0}};
    for (const Case& c : cases) {
        const auto file = dir / "video_fam_1.dat";
        std::string bytes = FrameFile(c.bytes / 2, 0x0ABC);
        // This matters only for an odd size, whose last byte FrameFile cannot make. The sizes
        // listed are all even.
        bytes.resize(c.bytes, '\x01');
        test::WriteFileBytes(file, bytes);
        const ArchiveFrameResult r = ReadArchiveFrame(file);
        EXPECT_EQ(r.Status, c.status) << c.bytes;
        EXPECT_EQ(r.Frame.Rows, c.rows) << c.bytes;
        EXPECT_EQ(r.Frame.Columns, c.columns) << c.bytes;
        if (c.status == ArchiveReadStatus::Ok) {
            // The 12-bit value: the file's value shifted right by 4.
            EXPECT_EQ(r.Frame.Cells.back(), 0xAB);
        }
    }
    // A missing file has a status of its own, apart from a file that was read but has the wrong
    // size.
    EXPECT_EQ(ReadArchiveFrame(dir / "absent.dat").Status, ArchiveReadStatus::Unreadable);
}

TEST(FrameArchive, ContrastShiftsTheGreyAndWrapsBrightAreas) {
    FrameImage f{1, 2, {0x0ABC, 0x0FFF}};
    // Multiplying by 0x010101 copies the grey byte into all three colours, and the top byte FF
    // makes the pixel opaque: 0xFFABABAB.
    EXPECT_EQ(FrameGreyPixels(f, 0)[0], 0xFF000000u | 0xABu * 0x010101u);
    // Contrast 4 uses the lowest eight bits, so 0xABC shows as BC and its top digit A is lost.
    // That loss is the wrapping of bright areas.
    EXPECT_EQ(FrameGreyPixels(f, 4)[0], 0xFF000000u | 0xBCu * 0x010101u);
    EXPECT_EQ(FrameGreyPixels(f, 2)[1], 0xFF000000u | 0xFFu * 0x010101u);
}

TEST(FrameArchive, TheGridFileIsReadWholeOrRefusedWithItsLine) {
    test::TempDir dir;
    const auto file = dir / "CoordinatesSize.dat";
    // The lines hold the type, the four corners as X and Y (first row left and right, last row
    // left and right) and the two radii.
    test::WriteFileBytes(file, "1\r\n30 280\r\n720 282\r\n28 12\r\n718 14\r\n7 6\r\n");
    const ArchiveGeometryResult ok = ReadArchiveGeometry(file);
    ASSERT_EQ(ok.Status, ArchiveReadStatus::Ok) << ok.Problem;
    EXPECT_EQ(ok.Geometry.DeviceType, 1);
    EXPECT_EQ(ok.Geometry.Corners.Last.X, 718);
    EXPECT_EQ(ok.Geometry.Rx, 7);
    EXPECT_EQ(ok.Geometry.Ry, 6);
    const auto grid = ArchiveGrid(ok.Geometry);
    // Type 1 gives 384 wells in rows of 24, so index 360 = 15 x 24 starts the last row and 383
    // ends it, both on their corners.
    ASSERT_EQ(grid.size(), 384u);
    EXPECT_EQ(grid[383].Y, 14);
    EXPECT_EQ(grid[360].X, 28);

    struct Bad {
        std::string text, problem;
    };
    // Lines are counted from 1, and a missing line is reported by the number it would have had. A
    // number too many is refused like one that cannot be read, as "30 280 5" shows.
    const Bad bad[] = {{"1\r\n30 280\r\n720 282\r\n28 12\r\n718 14\r\n", "line 6"},
                       {"1\r\n30 280\r\n720 x\r\n28 12\r\n718 14\r\n7 6\r\n", "line 3"},
                       {"\r\n", "line 1"},
                       {"0\r\n30 280 5\r\n720 282\r\n28 12\r\n718 14\r\n7 6\r\n", "line 2"},
                       {std::string(5000, '1'), "too large"}};
    for (const Bad& b : bad) {
        test::WriteFileBytes(file, b.text);
        const ArchiveGeometryResult r = ReadArchiveGeometry(file);
        EXPECT_EQ(r.Status, ArchiveReadStatus::Invalid) << b.problem;
        // Only the key part of the message is searched for, so its other wording may change.
        EXPECT_NE(r.Problem.find(b.problem), std::string::npos) << r.Problem;
    }
}

TEST(FrameArchive, TypesSetThePlateAndOtherTypesAreTheNinetySixWellPlate) {
    EXPECT_EQ(ArchivePlateOf(3).Wells, 48);
    EXPECT_EQ(ArchivePlateOf(4).Columns, 16);
    EXPECT_EQ(ArchivePlateOf(7).Wells, 96);
    EXPECT_EQ(ArchivePlateOf(-1).Rows, 8);
}

TEST(FrameArchive, StepsGoToTheNextExistingFrameOfTheSameDye) {
    test::TempDir dir;
    // The content "x" is no valid frame, so stepping has to work from the file names alone.
    for (const char* name : {"video_cy5.5_12.dat", "video_cy5.5_14.dat", "video_cy5_13.dat", "video_fam_0.dat"})
        test::WriteFileBytes(dir / name, "x");
    // 13 exists only for Cy5: Cy5.5 goes on to 14.
    EXPECT_EQ(StepArchiveFrame(dir / "video_cy5.5_12.dat", 1), dir / "video_cy5.5_14.dat");
    EXPECT_EQ(StepArchiveFrame(dir / "video_cy5.5_14.dat", -1), dir / "video_cy5.5_12.dat");
    // There are three ways to get no result: no later frame, none before 0, and a name without the
    // video pattern.
    EXPECT_FALSE(StepArchiveFrame(dir / "video_cy5.5_14.dat", 1));
    EXPECT_FALSE(StepArchiveFrame(dir / "video_fam_0.dat", -1));
    EXPECT_FALSE(StepArchiveFrame(dir / "picture_12.dat", 1));
    // "cy5.5" begins with "cy5", so the longer name must not be taken for the shorter one.
    EXPECT_EQ(ArchiveDyeIndex("video_cy5.5_12.dat"), 4);
    EXPECT_EQ(ArchiveDyeIndex("video_cy5_13.dat"), 3);
    EXPECT_EQ(ArchiveDyeIndex("video_ROX_1.dat"), 2);
    EXPECT_EQ(ArchiveDyeIndex("frame.dat"), 0);
    // The word equals the index for Cy5 but not for Cy5.5, so an index must not be written to a
    // header directly.
    EXPECT_EQ(DyeHeaderWord(4), 0x100);
    EXPECT_EQ(DyeHeaderWord(3), 3);
}

TEST(FrameArchive, TheStoredFramesRecordFollowsTheFrame) {
    std::vector<std::uint8_t> raw(0x7FE00, 0);
    // In order these are number, type, block, cycle, dye and exposure, each 16 bits with the low
    // byte first, starting at 0x7FC00, which is 512 bytes before the end.
    const unsigned fields[] = {17, 1, 2, 33, 7, 185};
    for (std::size_t i = 0; i < 6; ++i) {
        raw[0x7FC00 + 2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        raw[0x7FC00 + 2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    const auto t = ReadDeviceFrameTrailer(raw);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Number, 17u);
    EXPECT_EQ(t->Type, 1u);
    EXPECT_EQ(t->Block, 2u);
    EXPECT_EQ(t->Cycle, 33u);
    EXPECT_EQ(t->Exposure, 185u);
    // The record holds dye 7, which has no name and shows as dots.
    EXPECT_EQ(DeviceFrameDyeName(t->Dye), "...");
    EXPECT_EQ(DeviceFrameDyeName(4), "Cy5.5");
    // Six fields take 12 bytes, so with 11 the last one is incomplete and no record is returned.
    raw.resize(0x7FC00 + 11);
    EXPECT_FALSE(ReadDeviceFrameTrailer(raw));
}

}  // namespace
}  // namespace lumora
