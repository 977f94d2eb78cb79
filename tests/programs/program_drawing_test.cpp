/*
 * Checks how a parsed program is turned into pictures: the short chart with one pass through each
 * block, the full chart with the cycles written out, and the text list with its small pictures.
 * The width of hold and pause plateaus is worked out first and given to ParseProgram and
 * BuildProgramChart, which stores the level positions back in the InfoProgram. The texts depend on
 * the number separators, which are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <limits>

#include "programs/program_drawing.h"
#include "programs/program_file.h"
#include "programs/program_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

// The width is the length drawn for hold and pause plateaus, whose real time would say little on a
// chart.
InfoProgram ParsedExample(int width) {
    InfoProgram info;
    ParseProgram(JoinLinesCrLf(ExampleProgramLines()), info, width);
    return info;
}

TEST(ProgramChart, HoldPauseWidthOfTheExample) {
    // The width is three sevenths of the other levels' time: 30 + 10 + 10 + 10 = 60 s, and 60 * 3
    // / 7 = 25.7 is cut to 25.
    EXPECT_EQ(ComputeHoldPauseChartWidth(ExampleProgramLines(), 20), 25);
    // Without hold or pause levels the width stays as it was.
    EXPECT_EQ(ComputeHoldPauseChartWidth({"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XCYC 3", "XSAV A"}, 17), 17);
    // A level that is the last line counts as followed by neither.
    EXPECT_EQ(ComputeHoldPauseChartWidth({"XLEV 9500 70 0 0 0 0", "XCYC 3", "XLEV 1000 1 0 0 0 0"}, 17), 30);
}

TEST(ProgramChart, ExamplePointsColoursAndSeparators) {
    auto info = ParsedExample(25);
    const auto chart = BuildProgramChart(info, 25);
    // Each start is the end of the plateau before it plus the ramp, falling at 2 °C/s or rising at
    // 3 °C/s, cut to whole seconds. From 92 to 62 takes 15 s, so 41 becomes 56; from 62 to 72
    // takes 3 s, so 66 becomes 69.
    EXPECT_EQ(info.LevelChartX, (std::vector<int>{0, 31, 56, 69, 110}));
    // After the first point, a point's colour belongs to the stretch that leads to it: green for a
    // ramp, red for a plateau, blue for a hold. The hold runs from 110 to 135, the width of 25
    // passed in.
    const std::vector<ChartPoint> expected = {
        {0, 94, kColorRed},    {30, 94, kColorRed},    {31, 92, kColorGreen},  {41, 92, kColorRed},
        {56, 62, kColorGreen}, {66, 62, kColorRed},    {69, 72, kColorGreen},  {79, 72, kColorRed},
        {110, 10, kColorGreen}, {135, 10, kColorBlue},
    };
    ASSERT_EQ(chart.Line.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(chart.Line[i].X, expected[i].X) << i;
        EXPECT_NEAR(chart.Line[i].Y, expected[i].Y, 1e-9) << i;
        EXPECT_EQ(chart.Line[i].Color, expected[i].Color) << i;
    }
    // Separators stand at the block ends, the last one included.
    EXPECT_EQ(chart.Separators, (std::vector<double>{30, 79, 135}));
}

TEST(ProgramChart, PauseBlockIsYellow) {
    InfoProgram info;
    ParseProgram("XPRG 0 25 0\r\nXLEV 5000 10 0 0 0 0\r\nXPAU\r\nXSAV P\r\n", info, 20);
    const auto chart = BuildProgramChart(info, 20);
    ASSERT_EQ(chart.Line.size(), 2u);
    // The pause is drawn 20 wide, as passed in, although its level says 10 s.
    EXPECT_EQ(chart.Line[1].X, 20);
    EXPECT_EQ(chart.Line[1].Color, kColorYellow);
}

TEST(ProgramChart, LevelsPastTheEndOfAnIntStayAtTheEnd) {
    // A program file that the open command takes: a melting level of 68 years (melting blocks
    // do not count in the duration the parse bounds) followed by the fall to 60 degrees.
    const ProgramOpenResult opened = ReadProgramForList(
        "Melt.lma", "XPRG 0 30 0\r\nXLEV 99999 2147483600 0 0 0 2\r\nXCYC 1\r\nXLEV 6000 10 0 0 0 0\r\n"
                    "XCYC 1\r\nXSAV Melt\r\n");
    ASSERT_TRUE(opened.Program);
    InfoProgram info;
    const int width = ComputeHoldPauseChartWidth(opened.Program->Lines, 20);
    ASSERT_FALSE(ParseProgram(JoinLinesCrLf(opened.Program->Lines), info, width));
    BuildProgramChart(info, width);
    // The fall from 999.99 to 60 °C takes 469 s, and 2147483600 + 469 is past 2147483647. The
    // position stops at the largest int, where plain int addition would be undefined.
    EXPECT_EQ(info.LevelChartX, (std::vector<int>{0, std::numeric_limits<int>::max()}));
}

TEST(ProgramChart, AHoldWidthPastTheEndOfAnIntStaysAtTheEnd) {
    // Found by fuzzing: three melting levels of 68 years each, all followed by another level,
    // make the hold and pause plateau wider than an int counts.
    const ProgramOpenResult opened = ReadProgramForList(
        "Melt3.lma", "XPRG 0 30 0\r\nXLEV 99999 2147483600 0 0 0 2\r\nXLEV 99999 2147483600 0 0 0 2\r\n"
                     "XLEV 99999 2147483600 0 0 0 2\r\nXCYC 1\r\nXLEV 6000 10 0 0 0 0\r\nXHLD\r\nXSAV Melt3\r\n");
    ASSERT_TRUE(opened.Program);
    // Three sevenths of 3 * 2147483600 is about 2.76 thousand million, more than an int holds. The
    // sum has to be made in a wider type and limited before it is narrowed.
    EXPECT_EQ(ComputeHoldPauseChartWidth(opened.Program->Lines, 20), std::numeric_limits<int>::max());
}

TEST(FullProgramChart, ExpandsEveryCycle) {
    InfoProgram info;
    ParseProgram("XPRG 0 25 0\r\nXLEV 6000 10 50 10 0 1\r\nXLEV 7000 5 0 0 0 0\r\nXCYC 2\r\n"
                 "XLEV 1000 10 0 0 0 0\r\nXHLD\r\nXSAV F\r\n",
                 info, 20);
    // Plateaus give 20 and 10 s, the time step 2 s, and the ramps 3 + 5 = 8 s for each of the two
    // cycles, 48 s in all.
    ASSERT_EQ(info.Duration, 10 * 2 + 2 + 5 * 2 + 8 + 8);
    const auto points = BuildFullProgramChart(info);
    // Ramps are drawn here at 1 °C per second, cut to whole seconds: from 70 to 60.5 takes 9 s, so
    // 25 leads to 34. The hold gets 48 / 10 = 4 s.
    const std::vector<ChartPoint> expected = {
        {0, 60, kColorGreen},    {10, 60, kColorRed},     // cycle 0
        {20, 70, kColorGreen},   {25, 70, kColorGreen},
        {34, 60.5, kColorGreen}, {45, 60.5, kColorRed},   // cycle 1: +0.5 °C, +1 s
        {54, 70, kColorGreen},   {59, 70, kColorGreen},
        {119, 10, kColorGreen},  {123, 10, kColorBlue},   // hold: Duration / 10
    };
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].X, expected[i].X) << i;
        EXPECT_NEAR(points[i].Y, expected[i].Y, 1e-9) << i;
        EXPECT_EQ(points[i].Color, expected[i].Color) << i;
    }
}

TEST(ProgramText, LinesPicturesAndBrackets) {
    SetNumberSeparators({".", ""});
    InfoProgram info;
    ParseProgram("XPRG 0 25 1\r\nXLEV 9400 30 0 0 0 0\r\nXCYC 1\r\nXLEV 9505 10 0 0 0 0\r\n"
                 "XLEV 6200 70 -10 5 25 1\r\nXCYC 40\r\nXLEV 5000 10 0 0 0 0\r\nXPAU\r\n"
                 "XLEV 6000 10 100 0 0 2\r\nXCYC 30\r\nXLEV 1000 10 0 0 0 0\r\nXHLD\r\nXSAV T\r\n",
                 info, 20);
    // The last two arguments are the running block and level, both counted from 1, while Index
    // counts levels from 0 over the whole program. Block 2, level 2 is therefore Index 2.
    const auto blocks = BuildProgramText(info, ProgramWords{}, 2, 2);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].Levels[0].Text(), "94.0 °C  -  0:00:30");
    EXPECT_FALSE(blocks[0].Levels[0].Bracket);
    const auto& measured = blocks[1].Levels[1];
    // 95.05 is rounded half up to 95.1.
    EXPECT_EQ(blocks[1].Levels[0].Head, "95.1 °C  -  ");
    EXPECT_EQ(measured.Tail, "0:01:10");
    ASSERT_EQ(measured.Pictures.size(), 4u);
    EXPECT_EQ(measured.Pictures[0].Picture, kPictureMeasure);
    EXPECT_EQ(measured.Pictures[0].Offset, 3);
    EXPECT_EQ(measured.Pictures[1].Picture, kPictureGradient);
    EXPECT_EQ(measured.Pictures[1].Offset, 25);
    EXPECT_EQ(measured.Pictures[2].Picture, kPictureTempStep);
    EXPECT_EQ(measured.Pictures[2].Offset, 45);
    EXPECT_EQ(measured.Pictures[3].Picture, kPictureTimeStep);
    EXPECT_EQ(measured.Pictures[3].Offset, 60);
    EXPECT_TRUE(measured.Bracket);
    EXPECT_TRUE(measured.Marked);
    EXPECT_EQ(measured.Index, 2);
    EXPECT_FALSE(blocks[1].Levels[0].Marked);
    EXPECT_EQ(blocks[2].Levels[0].Tail, "пауза");
    EXPECT_TRUE(blocks[2].Levels[0].Bold);
    EXPECT_EQ(blocks[2].Levels[0].TailColor, kColorYellow);
    EXPECT_TRUE(blocks[2].Levels[0].Pictures.empty());
    const auto& melting = blocks[3].Levels[0];
    ASSERT_EQ(melting.Pictures.size(), 2u);
    EXPECT_EQ(melting.Pictures[0].Picture, kPictureMelting);
    EXPECT_EQ(melting.Pictures[1].Picture, kPictureTempStep);
    // Pictures are set side by side without gaps: with no gradient picture before it, the
    // temperature step moves up to offset 25 from 45.
    EXPECT_EQ(melting.Pictures[1].Offset, 25);
    EXPECT_EQ(blocks[4].Levels[0].Tail, "хранение");
    EXPECT_EQ(blocks[4].Levels[0].TailColor, kColorBlue);
    const auto marked = MarkedLevel(blocks);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->Index, 2);
}

TEST(ProgramText, NothingIsMarkedForLevelZeroOrAnotherBlock) {
    const auto info = ParsedExample(20);
    EXPECT_FALSE(MarkedLevel(BuildProgramText(info, {}, 2, 0)));
    // The example has three blocks, so block 4 matches nothing, and block 1 has no second level.
    // An unmatched position marks nothing rather than a neighbour.
    EXPECT_FALSE(MarkedLevel(BuildProgramText(info, {}, 4, 1)));
    EXPECT_FALSE(MarkedLevel(BuildProgramText(info, {}, 1, 2)));
    EXPECT_EQ(MarkedLevel(BuildProgramText(info, {}, 3, 1))->Index, 4);
}

TEST(ProgramText, DisplayMarkCommands) {
    // The same three commands, in the same order, are what MirrorMarkedLevel sends to the display.
    EXPECT_EQ(LevelMarkDisplayCommands("57"),
              (std::vector<std::string>{"DFREC 0 230 128 200 65535 0 0", "DREC 30 57 90 10 31 0 0", "DREF"}));
}

TEST(ProgramText, TemperatureTexts) {
    SetNumberSeparators({",", ""});
    EXPECT_EQ(ChartTemperatureText(94.0), "94,0°C");
    // 62.25 is an exact binary fraction, so this shows that halves go up and not to the even
    // digit.
    EXPECT_EQ(TextImageTemperature(62.25), "62,3");
    // The separators outlive the test, so the point is put back for those that run after it.
    SetNumberSeparators({".", ""});
}

}  // namespace
}  // namespace lumora
