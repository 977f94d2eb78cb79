/*
 * Checks the cell texts, headings, cell sizes and file name used to print the plate map.
 */
#include "protocol/plate_print.h"

#include <gtest/gtest.h>

#include "protocol_fixture.h"

namespace lumora {
namespace {

TEST(PlatePrint, WellsShowTheNumberAndTestOfTheirRow) {
    TestTable tests;
    tests[0] = test::MakeTest("FluA", TestKind::Qualitative);
    ProtocolState s = test::MakeState(test::Plate384());
    test::FillRows(s, 2, 0);
    // The number is printed without its outer blanks, and a test index that names no test leaves
    // the second text empty.
    s.Grid.Cell(GridCol::Number, 2) = " 17 ";
    s.Grid.Cell(GridCol::Test, 2) = "5";  // no such test
    s.Plate_Map[0][0] = 1;
    s.Plate_Map[0][24 * 15 + 23] = 2;  // P24
    EXPECT_EQ(PlatePrintCell(s, tests, 1, 1, 1), (PlateMapCell{"1", "FluA"}));
    EXPECT_EQ(PlatePrintCell(s, tests, 1, 16, 24), (PlateMapCell{"17", ""}));
    EXPECT_EQ(PlatePrintCell(s, tests, 1, 1, 2), PlateMapCell{});
    // On the biocenosis page the wells show tube numbers only.
    s.Page = 1;
    // With page 1 set, the row is read from the Bio grid, while the well still finds its row
    // through Plate_Map.
    s.Bio.Cell(BioCol::Number, 1) = "9";
    s.Bio.Cell(BioCol::Test, 1) = "0";
    EXPECT_EQ(PlatePrintCell(s, tests, 1, 1, 1), (PlateMapCell{"9", ""}));
    EXPECT_EQ(PlatePrintHeading(0, 24), "24");
    EXPECT_EQ(PlatePrintHeading(16, 0), "P");
    EXPECT_EQ(PlatePrintHeading(17, 0), "");
    EXPECT_EQ(PlatePrintCaption(""), "Protocol - ");
}

TEST(PlatePrint, GridSizesAndTheJpegName) {
    // Height 500 less 8 leaves 492 for nine rows: 54 each for the eight plate rows, and the
    // heading row takes the remaining 60.
    const PlatePrintSizes s = FitPlatePrint(1000, 500, 8, 12);
    EXPECT_EQ(s.Column, (1000 - 12) / 13);
    EXPECT_EQ(s.HeaderColumn, s.Column + (1000 - 12) % 13);
    EXPECT_EQ(s.Row, (500 - 8) / 9);
    EXPECT_EQ(s.HeaderRow + 8 * s.Row + 8, 500);
    EXPECT_EQ(JpegFileName("/tmp/plate.png"), "/tmp/plate.jpg");
    EXPECT_EQ(JpegFileName("/tmp/P-7"), "/tmp/P-7.jpg");
}

}  // namespace
}  // namespace lumora
