// The reader of the second result file whose standards complete the open run's: its tubes by
// their order, the concentrations of its standards only, its measurement lines with every dye's
// prefix, and the older files' fifth dye supplied.
#include <gtest/gtest.h>

#include <string>

#include "resultfile/additional_run.h"
#include "result_file_samples.h"

namespace lumora {
namespace {

constexpr int kTubes = 2;

// Tube lines "%d %d %x %d %x %x %d %s": the index they carry is not the tube they fill.
std::string File(const std::string& version, const std::vector<std::string>& measurements) {
    std::vector<std::string> lines = {"$Version:$ " + version,
                                      "$Information about tubes:$ 01",
                                      "7 1 1 3 100 ff 0 St~one",
                                      "0 2 11 4 101 ff 0 Sample",
                                      "$MultiChannel:$",
                                      "0 1000 2000 0 0 0",
                                      "1 55 0 0 0 0",
                                      "$Device Wren:$",
                                      "$Results of optical measurements:$"};
    lines.insert(lines.end(), measurements.begin(), measurements.end());
    return test::CrLf(lines);
}

TEST(AdditionalRunReader, TubesByTheirOrderAndConcentrationsOfStandardsOnly) {
    const AdditionalRunFile f = ReadAdditionalRunBytes(File("8.3", {}), kTubes, "add.r96");
    EXPECT_DOUBLE_EQ(f.Version, 8.3);
    EXPECT_EQ(f.TubeUsed[0], 1);
    EXPECT_EQ(f.TubeChannelMask[0], 1);
    EXPECT_EQ(f.TubeNumber[0], 3);
    EXPECT_EQ(f.TubeCopyCode[0], 0x100);
    EXPECT_EQ(f.TubeName[0], "St one");
    EXPECT_EQ(f.TubeUsed[1], 2);
    EXPECT_EQ(f.TubeChannelMask[1], 0x11);
    // The line of the sample's concentrations is passed over; tubes beyond the file stay empty.
    EXPECT_FLOAT_EQ(f.TubeConc[0], 1000.0f);
    EXPECT_FLOAT_EQ(f.TubeConc[static_cast<std::size_t>(kMaxTubes)], 2000.0f);
    EXPECT_FLOAT_EQ(f.TubeConc[1], 0.0f);
    EXPECT_EQ(f.TubeName[2], "-");
    EXPECT_EQ(f.PointsCount, 0);
}

TEST(AdditionalRunReader, EveryDyeLineIsReadWithTheSameFieldsAndInvalidLinesAreTaken) {
    const AdditionalRunFile f = ReadAdditionalRunBytes(File("8.3", {"Fam_  0 0 10 20 30 40   11 12",
                                                                    "Hex_  1 1001 10 20 30 40   21 22",
                                                                    "Rox_  2 2 10 20 30 40   31 32",
                                                                    "Cy5_  3 3 10 20 30 40   41 42",
                                                                    "Cy5.5_  4 100 11 21 31 41   51 52"}),
                                                       kTubes, "add.r96");
    ASSERT_TRUE(f.Run.Allocated);
    EXPECT_EQ(f.PointsCount, 1);
    EXPECT_EQ(f.Run.LinesCount, 5);
    EXPECT_EQ(f.Run.Header(1, 0), 0x1001);  // marked invalid, read all the same
    EXPECT_EQ(f.Run.Raw(1, 1), 22);
    EXPECT_EQ(f.Run.Header(4, 0), 0x100);
    EXPECT_EQ(f.Run.Header(4, 4), 41);
    EXPECT_EQ(f.Run.Raw(4, 0), 51);
    EXPECT_EQ(f.Run.Raw(4, 1), 52);
}

TEST(AdditionalRunReader, AnOlderFileGetsItsFifthDyeSupplied) {
    // Two measurements of four dyes with two repeats each.
    std::vector<std::string> lines;
    const char* dyes[] = {"Fam_", "Hex_", "Rox_", "Cy5_"};
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d)
            for (int r = 0; r < 2; ++r)
                lines.push_back(std::string(dyes[d]) + "  0 " + (m == 1 ? "1c" : "4") + " 10 20 30 40   100 200");
    const AdditionalRunFile f = ReadAdditionalRunBytes(File("6.1", lines), kTubes, "add.r96");
    EXPECT_EQ(f.Run.RepeatsPerDye, 2);
    EXPECT_EQ(f.Run.LinesCount, 20);
    EXPECT_EQ(f.PointsCount, 2);
    for (int line : {8, 9, 18, 19}) {
        // The header word of the measurement's first line with the dye bits of the fifth dye.
        const int first = line < 10 ? 0 : 10;
        EXPECT_EQ(f.Run.Header(line, 0), (f.Run.Header(first, 0) & ~0x103) | 0x100) << line;
        EXPECT_EQ(f.Run.Header(line, 1), 0) << line;
        EXPECT_EQ(f.Run.Raw(line, 0), 1) << line;
    }
    EXPECT_EQ(f.Run.Header(10, 0), 0x1c);
    EXPECT_EQ(f.Run.Raw(17, 1), 200);
}

}  // namespace
}  // namespace lumora
