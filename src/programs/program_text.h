// An amplification program in the instrument's command language: the parsed summary
// InfoProgram, its parser, the comparison of two program texts and the built-in example.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Block kinds as the summary and the drawings number them (the instrument's read-back
// numbers them otherwise, see program_device.h).
inline constexpr int kBlockCycle = 0;
inline constexpr int kBlockHold = 1;
inline constexpr int kBlockPause = 2;
inline constexpr int kBlockMelting = 3;

// Measure flags of a level.
inline constexpr int kMeasureNone = 0;
inline constexpr int kMeasureAmplification = 1;
inline constexpr int kMeasureMelting = 2;
inline constexpr int kMeasureDtNorm = 3;

// The parsed summary of one program. The per-block and per-level lists hold one entry per
// block, or per XLEV line of the whole program, in program order (the levels of block b
// follow those of every earlier block).
struct InfoProgram {
    int ListIndex = 0;  // recent-list entry the program came from; the parse leaves it alone
    int BlockCount = 0;
    int HeaderValue = 0;
    int Volume = 0;         // µl
    int GradientType = 0;
    int MeasurementCount = 0;
    int MinMeasureTime = 0;  // s, at most 60
    int Duration = 0;        // s, of the cycle blocks
    int TotalCycles = 0;
    double HoldTemperature = 0.0;  // °C, -1.0 when the program has no hold block
    std::string Name;
    std::vector<int> BlockKinds;
    std::vector<int> BlockLevels;
    std::vector<int> LevelTimes;  // s; hold and pause levels get HoldPauseChartWidth
    std::vector<int> LevelTemps;  // 0.01 °C
    std::vector<int> LevelChartX; // filled by the program chart
    std::vector<int> LevelMeasures;
    std::vector<int> LevelTempSteps;  // 0.01 °C per cycle
    std::vector<int> LevelTimeSteps;  // 0.1 s per cycle
    std::vector<int> LevelGradients;
    std::vector<int> BlockCycleCounts;

    bool operator==(const InfoProgram&) const = default;
};

// Index of the first level of block b in the level lists; the levels of earlier blocks are
// passed over by their BlockLevels.
int FirstLevelOfBlock(const InfoProgram& info, int block);

// Program-wide records (GUI thread): the program chosen on the Program page, the program of
// the run in progress, and the program of the result file open for analysis.
extern InfoProgram SelectedProgramInfo;
extern InfoProgram RunProgramInfo;
extern InfoProgram AnalysisProgramInfo;

// Width, in seconds, that the Program page chart gives a hold or pause level; recomputed by
// the chart before each parse of the selected program.
extern int HoldPauseChartWidth;

// Largest measurement count, cycle total or duration (s) a program may reach; the summary
// keeps them in int.
inline constexpr std::int64_t kProgramTotalLimit = 2147483647;

// What an instrument can run: a block of at most kMaxBlockLevels levels (the program editor's
// 99 rows hold one block of 98 levels with its closing row), cycle counts from 0 and at most
// kMaxProgramCycles cycles over the whole program (the instrument gives the cycle of a
// measurement in a signed 16-bit word).
inline constexpr int kMaxBlockLevels = 98;
inline constexpr std::int64_t kMaxProgramCycles = 32767;

// A program refused because it goes beyond those bounds or a total leaves the range: `Line`
// (1-based) is the line at which it did and `Text` that line; Line 0 means the program was
// accepted.
struct ProgramRangeError {
    int Line = 0;
    std::string Text;
    explicit operator bool() const { return Line != 0; }
};

// Fills the record from a device text (lines separated by CR-LF, CR or LF). Unknown lines
// are skipped. ListIndex is not touched; HeaderValue, GradientType and Name keep their values
// until a line sets them. A program with a block of more levels, a cycle count or a cycle total
// beyond the bounds above, or whose measurement count or duration leaves the range, is refused
// at the first line that shows it: the summary is left with no blocks and the line is returned.
ProgramRangeError ParseProgram(std::string_view text, InfoProgram& info, int holdPauseChartWidth);
ProgramRangeError ParseProgram(std::string_view text, InfoProgram& info);


// True when the two texts (CR-LF or ";" between lines) describe the same program: the same
// lines from the first "XPRG " on, the XPRG lines compared without their volume.
bool CompareProgramTexts(std::string_view first, std::string_view second);

// The program the recent list is seeded with, one command a line.
const std::vector<std::string>& ExampleProgramLines();
inline constexpr const char* kExampleProgramName = "EXAMPLE_1";

}  // namespace lumora
