/*
 * Checks how ParseProgram turns a program text into an InfoProgram, how CompareProgramTexts
 * compares two texts, and how single lines are read. A block is a run of level lines closed by a
 * cycle, hold or pause line, and the summary keeps its values per block and per level in parallel
 * vectors. Several tests parse twice into the same InfoProgram, because what a second parse resets
 * or keeps is part of the contract. Most calls pass 20 as the chart width of a hold level, which
 * makes them independent of the global HoldPauseChartWidth.
 */
#include <gtest/gtest.h>

#include "programs/program_line.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

std::string Text(const std::vector<std::string>& lines) { return JoinLinesCrLf(lines); }

std::string Example() { return Text(ExampleProgramLines()); }

TEST(ParseProgram, ExampleProgramGivesItsSummary) {
    InfoProgram info;
    // The list position belongs to the caller, so parsing must leave it alone.
    info.ListIndex = 4;
    ParseProgram(Example(), info, 20);
    EXPECT_EQ(info.ListIndex, 4);
    EXPECT_EQ(info.BlockCount, 3);
    EXPECT_EQ(info.BlockKinds, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(info.BlockLevels, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(info.BlockCycleCounts, (std::vector<int>{1, 30, 1}));
    EXPECT_EQ(info.HeaderValue, 0);
    EXPECT_EQ(info.Volume, 35);
    EXPECT_EQ(info.GradientType, 0);
    EXPECT_EQ(info.MeasurementCount, 30);
    EXPECT_EQ(info.MinMeasureTime, 10);
    // The first block runs once and is not counted here: a cycle block with XCYC 1 adds nothing to
    // the total.
    EXPECT_EQ(info.TotalCycles, 30);
    EXPECT_DOUBLE_EQ(info.HoldTemperature, 10.0);
    EXPECT_EQ(info.Name, "EXAMPLE_1");
    // The last value is the chart width passed in, not a time from the program: a hold level has
    // no end, so it is drawn with a fixed width.
    EXPECT_EQ(info.LevelTimes, (std::vector<int>{30, 10, 10, 10, 20}));
    EXPECT_EQ(info.LevelTemps, (std::vector<int>{9400, 9200, 6200, 7200, 1000}));
    EXPECT_EQ(info.LevelMeasures, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(info.LevelTempSteps, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(info.LevelChartX.empty());
    // Level times give 30 + 30 x (10 + 10 + 10) = 930 s. The ramps of the cycled block, 30, 10 and
    // 20 °C with the way back to its first level, take 60 x 30 / 2.5 = 720 s at 2.5 °C per second.
    // The hold block adds nothing.
    EXPECT_EQ(info.Duration, 1650);
}

struct RangeCase {
    const char* name;
    const char* text;
    int line;
};

class ProgramTotalsBeyondRange : public ::testing::TestWithParam<RangeCase> {};

// Programs past what an instrument runs (levels of a block, cycles) and totals past the range of
// int (the duration estimate) refuse the program at the line where they leave it, and leave
// nothing wrapped around in the summary.
TEST_P(ProgramTotalsBeyondRange, AreRefusedAtTheirLineWithAnEmptySummary) {
    const auto& c = GetParam();
    InfoProgram info;
    // Fill the summary with a good program first, so that values left over from it would show up
    // in the checks below.
    ParseProgram(Example(), info, 20);
    const ProgramRangeError range = ParseProgram(c.text, info, 20);
    ASSERT_TRUE(range);
    EXPECT_EQ(range.Line, c.line);
    EXPECT_EQ(range.Text, ProgramTextLines(c.text)[static_cast<std::size_t>(c.line - 1)]);
    EXPECT_EQ(info.BlockCount, 0);
    EXPECT_EQ(info.MeasurementCount, 0);
    EXPECT_EQ(info.TotalCycles, 0);
    EXPECT_EQ(info.Duration, 0);
    EXPECT_TRUE(info.BlockCycleCounts.empty());
    EXPECT_TRUE(info.LevelTimes.empty());
}

// A block one level past what an instrument runs: its last level is line 100.
const std::string& OneLevelTooMany() {
    // The text is static because RangeCase keeps only the pointer from c_str(), which must still
    // be valid when the registered tests run.
    static const std::string text = [] {
        std::string t = "XPRG 0 25 0\r\n";
        // The loop runs one past the limit, and only the first level is measured, so the number of
        // levels is what goes out of range and not the number of measurements.
        for (int l = 0; l <= kMaxBlockLevels; ++l) t += "XLEV 9500 10 0 0 0 " + std::to_string(l == 0 ? 1 : 0) + "\r\n";
        return t + "XCYC 40\r\nXSAV A\r\n";
    }();
    return text;
}

// The numbers step just over a limit where they can. 30000 + 2768 = 32768 is one cycle too many,
// and no level there is measured. 1073741824 cycles with two measured levels would be 2147483648
// measurements, one past the range of int. The duration case has only 32 cycles, but 2 x
// 2000000000 s does not fit an int. The line is counted from 1 and is the one that closes the
// block, except for too many levels, where it is the level itself.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramTotalsBeyondRange,
    ::testing::Values(
        RangeCase{"cycles", "XPRG 0 25 0\r\nXLEV 9500 0 0 0 0 0\r\nXCYC 30000\r\nXLEV 9500 0 0 0 0 0\r\nXCYC 2768\r\n", 5},
        RangeCase{"levels", OneLevelTooMany().c_str(), kMaxBlockLevels + 2},
        RangeCase{"negative_cycles", "XPRG 0 25 0\r\nXLEV 9500 0 0 0 0 1\r\nXCYC -3\r\nXSAV A\r\n", 3},
        RangeCase{"one_block_of_cycles",
                  "XPRG 0 25 0\r\nXLEV 9500 0 0 0 0 1\r\nXLEV 6000 0 0 0 0 1\r\nXCYC 1073741824\r\nXSAV A\r\n", 4},
        RangeCase{"duration", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 1\r\nXCYC 30\r\nXLEV 9500 2000000000 0 0 0 1\r\nXCYC 2\r\n", 5},
        RangeCase{"ramps", "XPRG 0 25 0\r\nXLEV 9500 0 0 0 0 0\r\nXLEV 1000 0 0 0 0 1\r\nXCYC 200000000\r\n", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseProgram, ProgramsAtTheInstrumentsBoundsAreKept) {
    InfoProgram info;
    std::string text = "XPRG 0 25 0\r\n";
    for (int l = 0; l < kMaxBlockLevels; ++l) text += "XLEV 9500 0 0 0 0 " + std::to_string(l == 0 ? 1 : 0) + "\r\n";
    // 32000 + 767 = 32767 is the limit itself and must pass; with one measured level in each block
    // the measurements reach the same number.
    text += "XCYC 32000\r\nXLEV 6000 0 0 0 0 1\r\nXCYC 767\r\n";
    EXPECT_FALSE(ParseProgram(text, info, 20));
    EXPECT_EQ(info.BlockLevels, (std::vector<int>{kMaxBlockLevels, 1}));
    EXPECT_EQ(info.MeasurementCount, 32767);
    EXPECT_EQ(info.TotalCycles, kMaxProgramCycles);
}

TEST(ParseProgram, HoldLevelTakesTheCurrentChartWidth) {
    InfoProgram info;
    HoldPauseChartWidth = 25;
    ParseProgram(Example(), info);
    // Put the global back before the check, so that later tests do not see 25.
    HoldPauseChartWidth = 20;
    EXPECT_EQ(info.LevelTimes.back(), 25);
}

TEST(ParseProgram, EmptyTextResetsCountsAndKeepsNameHeaderAndGradient) {
    InfoProgram info;
    ParseProgram("XPRG 2 50 3\r\nXLEV 9500 10 0 0 0 1\r\nXCYC 5\r\nXSAV Old\r\n", info, 20);
    ASSERT_EQ(info.BlockCount, 1);
    ParseProgram("", info, 20);
    EXPECT_EQ(info.BlockCount, 0);
    // 25 is the reset value, not the 50 of the program parsed before. In the same way -1 stands
    // for no hold level, and 60 is the measuring time when no level is measured.
    EXPECT_EQ(info.Volume, 25);
    EXPECT_DOUBLE_EQ(info.HoldTemperature, -1.0);
    EXPECT_EQ(info.MinMeasureTime, 60);
    EXPECT_EQ(info.MeasurementCount, 0);
    EXPECT_EQ(info.Duration, 0);
    EXPECT_TRUE(info.LevelTemps.empty());
    EXPECT_TRUE(info.BlockKinds.empty());
    EXPECT_EQ(info.Name, "Old");
    EXPECT_EQ(info.HeaderValue, 2);
    EXPECT_EQ(info.GradientType, 3);
}

struct ParseCase {
    const char* name;
    std::vector<std::string> lines;
    // 0 is a cycle block, 1 a hold, 2 a pause and 3 a melting block. The instrument's own answers
    // number them differently: 1 cycle, 2 pause, 3 hold.
    std::vector<int> kinds;
    std::vector<int> levels;
    int measurements;
    int totalCycles;
    int duration;
    double hold;
    int minMeasure;
};

class ParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, Summary) {
    const auto& c = GetParam();
    InfoProgram info;
    ParseProgram(Text(c.lines), info, 20);
    EXPECT_EQ(info.BlockKinds, c.kinds);
    EXPECT_EQ(info.BlockLevels, c.levels);
    EXPECT_EQ(info.MeasurementCount, c.measurements);
    EXPECT_EQ(info.TotalCycles, c.totalCycles);
    EXPECT_EQ(info.Duration, c.duration);
    EXPECT_DOUBLE_EQ(info.HoldTemperature, c.hold);
    EXPECT_EQ(info.MinMeasureTime, c.minMeasure);
}

// The expected durations are written as sums of level times and ramps. In the gradient case the
// levels give 4 x 90 = 360 s and each ramp 12 x 2 / 2.5 = 9.6 s; cutting the fraction after each
// ramp gives 369 and then 378, where a single cut at the end would give 379.
INSTANTIATE_TEST_SUITE_P(
    Programs, ParseCases,
    ::testing::Values(
        // 45 melting steps: counted in cycles and measurements, not in the duration.
        ParseCase{"melting",
                  {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6000 10 0 0 0 1", "XCYC 2", "XLEV 5000 15 100 0 0 2",
                   "XCYC 45", "XSAV Melt"},
                  {0, 3}, {2, 1}, 2 + 45, 2 + 45,
                  // 2 x 10 + 2 x 10 plus ramps (95 - 60) x 2 / 2.5 twice
                  40 + 28 + 28, -1.0, 10},
        // A hold block before the cycle block leaves the cycle block's levels in place.
        ParseCase{"hold first",
                  {"XPRG 0 25 0", "XLEV 4000 60 0 0 0 0", "XHLD", "XLEV 9500 10 0 0 0 0", "XLEV 6000 20 0 0 0 1",
                   "XCYC 10", "XSAV H"},
                  {1, 0}, {1, 2}, 10, 10, 100 + 200 + 140 + 140, 40.0, 20},
        // A pause block is a block of its own kind; a trailing blank makes "XHLD " no terminator.
        ParseCase{"pause and bad hold",
                  {"XPRG 0 25 0", "XLEV 5000 30 0 0 0 0", "XPAU", "XLEV 4000 10 0 0 0 0", "XHLD ", "XSAV P"},
                  {2}, {1}, 0, 0, 0, -1.0, 60},
        // Time steps add (step x cycles) div 10; the one-cycle block has no ramps.
        ParseCase{"time step",
                  {"XPRG 0 25 0", "XLEV 9500 30 0 15 0 0", "XCYC 1", "XLEV 9500 10 0 15 0 1", "XLEV 6500 10 0 0 0 0",
                   "XCYC 3", "XSAV T"},
                  {0, 0}, {1, 2}, 3, 3, (30 + 1) + (4 + 30) + 36 + 30 + 36, -1.0, 10},
        // Gradient lines are skipped; measuring time above 60 still gives 60.
        ParseCase{"gradient",
                  {"XPRG 0 25 1", "XTCH 1 2 3 4 5 6", "XLEV 6000 90 0 0 25 1", "XLEV 7200 90 0 0 0 0", "XCYC 2",
                   "XSAV G"},
                  {0}, {2}, 2, 2, 378, -1.0, 60},  // ramps of 12 °C: 9.6 s, truncated after each
        // A level line with fewer than six numbers reads the missing ones as 0.
        ParseCase{"short level",
                  {"XPRG 0 25 0", "XLEV 9500", "XLEV 6000 10", "XCYC 2", "XSAV S"},
                  {0}, {2}, 0, 2, 20 + 28 + 28, -1.0, 60}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Google Test takes no blanks in test names, so "hold first" becomes "hold_first".
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(ParseProgram, LineBreaksOfEveryKindSeparate) {
    InfoProgram a, b;
    ParseProgram(Example(), a, 20);
    std::string lf;
    for (const auto& l : ExampleProgramLines()) lf += l + "\n";
    ParseProgram(lf, b, 20);
    EXPECT_EQ(a, b);
    std::string cr;
    for (const auto& l : ExampleProgramLines()) cr += l + "\r";
    ParseProgram(cr, b, 20);
    EXPECT_EQ(a, b);
}

TEST(ParseProgram, LastLevelAsLastLineIsNoHoldLevel) {
    InfoProgram info;
    ParseProgram("XPRG 0 25 0\r\nXLEV 1000 33 0 0 0 0", info, 20);
    // Without a closing XHLD line the level keeps its own 33 s instead of the chart width 20, and
    // no hold temperature is set.
    EXPECT_EQ(info.LevelTimes, (std::vector<int>{33}));
    EXPECT_DOUBLE_EQ(info.HoldTemperature, -1.0);
}

TEST(ParseProgram, HeaderWithoutGradientTypeReadsZero) {
    InfoProgram info;
    info.GradientType = 4;
    ParseProgram("XPRG 1 40\r\nXSAV A\r\n", info, 20);
    // A header that lacks the number sets the type to 0, while a text without a header keeps the
    // old one.
    EXPECT_EQ(info.GradientType, 0);
    EXPECT_EQ(info.HeaderValue, 1);
    EXPECT_EQ(info.Volume, 40);
}

TEST(FirstLevelOfBlock, PassesOverEarlierBlocks) {
    InfoProgram info;
    ParseProgram(Example(), info, 20);
    EXPECT_EQ(FirstLevelOfBlock(info, 0), 0);
    EXPECT_EQ(FirstLevelOfBlock(info, 1), 1);
    // The blocks before it have 1 + 3 levels, so the hold level is number 4.
    EXPECT_EQ(FirstLevelOfBlock(info, 2), 4);
}

struct CompareCase {
    const char* a;
    const char* b;
    bool same;
};

class CompareCases : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCases, Result) {
    EXPECT_EQ(CompareProgramTexts(GetParam().a, GetParam().b), GetParam().same) << GetParam().a << " / " << GetParam().b;
}

// The volume, second number of the header, is left out of the comparison; the other header
// numbers, the block lines and the name all count. Semicolons separate lines as line breaks do,
// and text before XPRG is ignored. An empty text equals nothing, not even another empty one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompareCases,
    ::testing::Values(
        CompareCase{"XPRG 0 35 0\r\nXLEV 9400 30 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n",
                    "XPRG 0 25 0\r\nXLEV 9400 30 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", true},
        CompareCase{"XPRG 0 35 0\r\nXSAV A\r\n", "XPRG 1 35 0\r\nXSAV A\r\n", false},
        CompareCase{"XPRG 0 35 0\r\nXSAV A\r\n", "XPRG 0 35 2\r\nXSAV A\r\n", false},
        CompareCase{"XPRG 0 35 0\r\nXSAV A\r\n", "XPRG 0 35 0\r\nXSAV B\r\n", false},
        CompareCase{"XPRG 0 35 0;XLEV 9400 30 0 0 0 0;XCYC 1;XSAV A;",
                    "XPRG 0 35 0\r\nXLEV 9400 30 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", true},
        CompareCase{"junk before XPRG 0 35 0;XSAV A", "XPRG 0 20 0;XSAV A", true},
        CompareCase{"XPRG 0 35 0;XCYC 1;XSAV A", "XPRG 0 35 0;XSAV A", false},
        CompareCase{"XPRG 0 35 0\tX;XSAV A", "XPRG 0 99 0\tX;XSAV A", true},
        CompareCase{"", "", false}, CompareCase{"XPRG 0 35 0;XSAV A", "", false}));

TEST(ProgramLine, NumbersStopAtTheFirstWordThatIsNoNumber) {
    // "3x" still gives its leading 3 and then ends the reading, so the 4 is lost. ReadExactNumbers
    // below is strict: a further word, a half number or a value past int makes it fail.
    EXPECT_EQ(ProgramLineNumbers("XLEV 1 -2 3x 4"), (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(ProgramLineNumbers("XLEV a 1"), (std::vector<int>{}));
    EXPECT_EQ(ProgramLineKeyword("  XCYC 3"), "XCYC");
    std::vector<int> n;
    EXPECT_TRUE(ReadExactNumbers("XCYC 30", 1, n));
    EXPECT_FALSE(ReadExactNumbers("XCYC 30 x", 1, n));
    EXPECT_FALSE(ReadExactNumbers("XCYC 3x", 1, n));
    EXPECT_FALSE(ReadExactNumbers("XCYC 99999999999", 1, n));
}

}  // namespace
}  // namespace lumora
