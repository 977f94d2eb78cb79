/*
 * Parses a device text into an InfoProgram in one pass over its lines, then estimates the duration
 * from the finished lists. Level lines fill the per-level lists, and the XCYC, XHLD or XPAU line
 * that follows them adds the block entry. Totals are kept in 64 bits until they are known to fit;
 * a program beyond the bounds leaves a cleared summary and returns the line concerned. The
 * comparison of two texts works on their lines alone and does not parse them into a summary.
 */
#include "programs/program_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "programs/program_line.h"
#include "shell/text_lines.h"

namespace lumora {

InfoProgram SelectedProgramInfo;
InfoProgram RunProgramInfo;
InfoProgram AnalysisProgramInfo;
// The parser overload without a width reads this value at each call; 20 holds until something sets
// it.
int HoldPauseChartWidth = 20;

namespace {

// A number missing from a short line reads as 0, so "XLEV 9400 30" has no steps, no gradient and
// no measurement.
int NumberAt(const std::vector<int>& numbers, std::size_t i) { return i < numbers.size() ? numbers[i] : 0; }

int At(const std::vector<int>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : 0;
}

// Estimated length of the cycle blocks: every level's time over all cycles plus the ramps
// between levels at 2.5 °C per second, the return from the last level to the first included.
// Worked out in 64 bits: a program file or a result file may carry any number.
// When the total leaves the range, `overflowBlock` is the block at which it did.
std::int64_t EstimateDuration(const InfoProgram& info, const std::vector<int>& times, int& overflowBlock) {
    // For the built-in example the first block gives 30 s. The 30 cycles over 92, 62 and 72 °C
    // give 3 x 300 s of level time and ramps of 20, 30 and 10 °C, which add 240, 360 and 120 s.
    // The hold adds nothing, so the result is 1650 s.
    std::int64_t duration = 0;
    overflowBlock = -1;
    int position = 0;
    for (int b = 0; b < info.BlockCount; ++b) {
        const int levels = At(info.BlockLevels, b);
        const std::int64_t cycles = At(info.BlockCycleCounts, b);
        if (At(info.BlockKinds, b) == kBlockCycle) {
            for (int k = 0; k < levels; ++k) {
                const int level = position + k;
                duration += At(info.LevelTimeSteps, level) * cycles / 10 + At(times, level) * cycles;
                // A block of one level or one cycle gets no ramp time.
                if (levels > 1 && cycles > 1) {
                    // The first level is reached from the last one of the previous cycle.
                    const int previous = k == 0 ? position + levels - 1 : level - 1;
                    // Each temperature is cut to whole degrees before the subtraction, so 9450
                    // counts as 94.
                    const std::int64_t delta = At(info.LevelTemps, level) / 100 - At(info.LevelTemps, previous) / 100;
                    duration = static_cast<std::int64_t>(
                        std::trunc(static_cast<double>(duration) + static_cast<double>(std::abs(delta) * cycles) / 2.5));
                }
                // Tested after each level, so the sum passes the limit by one level's share at
                // most. With the cycle counts ParseProgram accepts, 64 bits hold that easily.
                if (duration > kProgramTotalLimit || duration < -kProgramTotalLimit) {
                    overflowBlock = b;
                    return duration;
                }
            }
        }
        // Blocks of other kinds add no time, but their levels must be passed over or later blocks
        // would read the wrong entries.
        position += levels;
    }
    return duration;
}

bool OutOfRange(std::int64_t value) { return value > kProgramTotalLimit || value < -kProgramTotalLimit; }

// The summary of a refused program: no blocks, no measurements, nothing to draw or run.
void ClearSummary(InfoProgram& info) {
    info.BlockCount = 0;
    info.MeasurementCount = 0;
    info.Duration = 0;
    info.TotalCycles = 0;
    info.HoldTemperature = -1.0;
    for (auto* list : {&info.BlockKinds, &info.BlockLevels, &info.LevelTimes, &info.LevelTemps, &info.LevelChartX,
                       &info.LevelMeasures, &info.LevelTempSteps, &info.LevelTimeSteps, &info.LevelGradients,
                       &info.BlockCycleCounts})
        list->clear();
}

}  // namespace

int FirstLevelOfBlock(const InfoProgram& info, int block) {
    int first = 0;
    // In the built-in example the blocks have 1, 3 and 1 levels, so block 2 starts at level 4. A
    // block number past the end gives the total number of levels.
    for (int b = 0; b < block; ++b) first += At(info.BlockLevels, b);
    return first;
}

ProgramRangeError ParseProgram(std::string_view text, InfoProgram& info) {
    return ParseProgram(text, info, HoldPauseChartWidth);
}

ProgramRangeError ParseProgram(std::string_view text, InfoProgram& info, int holdPauseChartWidth) {
    ClearSummary(info);
    info.MinMeasureTime = 60;
    // Stands when the XPRG line carries no second number.
    info.Volume = 25;

    int levelsInBlock = 0;
    int measuringInBlock = 0;
    std::int64_t measurements = 0;
    std::int64_t totalCycles = 0;
    // Starting at 60 makes that the upper bound of MinMeasureTime, also when no level measures.
    int shortestMeasured = 60;
    int lastMeasureFlag = 0;
    std::vector<int> times;
    std::vector<std::size_t> blockLines;  // the XCYC, XHLD or XPAU line that closes each block

    const auto lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A level line does not tell that it belongs to a hold or pause; only the line after it
        // does, so the parser looks one line ahead.
        const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
        const bool nextIsHold = i + 1 < lines.size() && next == "XHLD";
        const bool nextIsPause = i + 1 < lines.size() && next == "XPAU";
        if (LineContains(line, "XPRG ")) {
            // Reset here so that an XPRG line with fewer than three numbers does not keep the
            // gradient type of an earlier program.
            info.GradientType = 0;
            const auto n = ProgramLineNumbers(line, 3);
            if (n.size() > 0) info.HeaderValue = n[0];
            if (n.size() > 1) info.Volume = n[1];
            if (n.size() > 2) info.GradientType = n[2];
        } else if (LineContains(line, "XLEV ")) {
            // Refused before anything of an oversized block is kept.
            if (++levelsInBlock > kMaxBlockLevels) {
                ClearSummary(info);
                return ProgramRangeError{static_cast<int>(i) + 1, line};
            }
            const auto n = ProgramLineNumbers(line, 6);
            const int temperature = NumberAt(n, 0);
            const int time = NumberAt(n, 1);
            const int measure = NumberAt(n, 5);
            info.LevelTemps.push_back(temperature);
            // The chart gets a fixed width for a hold or pause, while `times` keeps the programmed
            // seconds for the duration estimate.
            info.LevelTimes.push_back(nextIsHold || nextIsPause ? holdPauseChartWidth : time);
            times.push_back(time);
            info.LevelMeasures.push_back(measure);
            if (measure != 0) {
                ++measuringInBlock;
                if (time < shortestMeasured) shortestMeasured = time;
            }
            lastMeasureFlag = measure;
            info.LevelTempSteps.push_back(NumberAt(n, 2));
            info.LevelTimeSteps.push_back(NumberAt(n, 3));
            info.LevelGradients.push_back(NumberAt(n, 4));
            if (nextIsHold) info.HoldTemperature = temperature * 0.01;
        } else if (LineContains(line, "XCYC ")) {
            const int cycles = NumberAt(ProgramLineNumbers(line, 1), 0);
            info.BlockCycleCounts.push_back(cycles);
            info.BlockLevels.push_back(levelsInBlock);
            // The flag of the last level read decides the kind: 2 makes the block a melting block,
            // and the duration estimate then leaves it out.
            info.BlockKinds.push_back(lastMeasureFlag == kMeasureMelting ? kBlockMelting : kBlockCycle);
            ++info.BlockCount;
            blockLines.push_back(i);
            // 30 cycles with one measuring level give 30 measurements. A block run once still adds
            // its measurements but no cycles, so the built-in example totals 30 cycles and not 31.
            measurements += static_cast<std::int64_t>(cycles) * measuringInBlock;
            if (cycles > 1) totalCycles += cycles;
            if (cycles < 0 || totalCycles > kMaxProgramCycles || OutOfRange(measurements)) {
                ClearSummary(info);
                return ProgramRangeError{static_cast<int>(i) + 1, line};
            }
            levelsInBlock = 0;
            measuringInBlock = 0;
        } else if (line == "XHLD" || line == "XPAU") {
            levelsInBlock = 0;
            info.BlockCycleCounts.push_back(1);
            info.BlockLevels.push_back(1);
            info.BlockKinds.push_back(line == "XHLD" ? kBlockHold : kBlockPause);
            ++info.BlockCount;
            blockLines.push_back(i);
        } else if (LineContains(line, "XSAV ")) {
            // The test above guarantees at least five characters, so substr(5) cannot throw.
            info.Name = TrimText(std::string_view(line).substr(5));
        }
    }

    info.MinMeasureTime = shortestMeasured;
    // Both casts are lossless, because each XCYC line has been checked against the limits.
    info.MeasurementCount = static_cast<int>(measurements);
    info.TotalCycles = static_cast<int>(totalCycles);
    int overflowBlock = -1;
    const std::int64_t duration = EstimateDuration(info, times, overflowBlock);
    if (OutOfRange(duration)) {
        // blockLines has one entry per block, so the block index leads back to the line that
        // closed it. A duration out of range implies at least one block, so the list is not empty
        // here.
        const std::size_t at = blockLines[static_cast<std::size_t>(std::max(overflowBlock, 0))];
        ClearSummary(info);
        return ProgramRangeError{static_cast<int>(at) + 1, lines[at]};
    }
    info.Duration = static_cast<int>(duration);
    return {};
}

namespace {

// The XPRG line without its volume: "XPRG " + first number + " " + what follows the first
// two numbers. Each of the two scans looks at no more than 140 characters.
std::string NormalisedHeader(std::string_view line) {
    // The caller has checked that the line starts with "XPRG". From "XPRG 0 35 0" the two rounds
    // below take off " 0" and " 35", which leaves "XPRG 0 0"; with 25 in place of 35 the result is
    // the same.
    std::string_view rest = line.substr(4);
    const auto numbers = ProgramLineNumbers(line, 1);
    const std::string first = numbers.empty() ? std::string() : std::to_string(numbers[0]);
    for (int word = 0; word < 2; ++word) {
        std::size_t i = 0;
        const std::size_t limit = std::min<std::size_t>(rest.size(), 140);
        while (i < limit && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        while (i < limit && rest[i] != ' ' && rest[i] != '\t') ++i;
        rest.remove_prefix(i);
    }
    return "XPRG " + first + " " + TrimText(rest);
}

std::vector<std::string> ComparableLines(std::string_view text) {
    const auto start = text.find("XPRG ");
    if (start != std::string_view::npos) text.remove_prefix(start);
    return ProgramTextLines(text);
}

}  // namespace

bool CompareProgramTexts(std::string_view first, std::string_view second) {
    const auto a = ComparableLines(first);
    const auto b = ComparableLines(second);
    // A text that gives no lines equals nothing, not even another such text.
    if (a.empty() || b.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].rfind("XPRG", 0) == 0 && b[i].rfind("XPRG", 0) == 0) {
            if (NormalisedHeader(a[i]) != NormalisedHeader(b[i])) return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

const std::vector<std::string>& ExampleProgramLines() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The XSAV name must agree with kExampleProgramName, which LoadRecentPrograms puts into
    // the header of the seeded entry.
    static const std::vector<std::string> lines = {
        "XPRG 0 35 0",          "XLEV 9400 30 0 0 0 0", "XCYC 1", "XLEV 9200 10 0 0 0 0",
        "XLEV 6200 10 0 0 0 1", "XLEV 7200 10 0 0 0 0", "XCYC 30", "XLEV 1000 10 0 0 0 0",
        "XHLD",                 "XSAV EXAMPLE_1"};
    return lines;
}

}  // namespace lumora
