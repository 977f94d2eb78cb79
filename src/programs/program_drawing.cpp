/*
 * Computes chart points, block separators and text lines from a program. The level lists of
 * InfoProgram are flat over the whole program, so the builders walk the blocks in order with a
 * running level index and use BlockLevels to tell where a block ends. Temperatures come in
 * hundredths of a degree. BuildProgramChart also writes LevelChartX back into the InfoProgram it
 * is given, and MarkedLevel looks for the mark that BuildProgramText sets.
 */
#include "programs/program_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "programs/program_line.h"
#include "shell/number_format.h"
#include "shell/value_text.h"

namespace lumora {
namespace {

// A list may be shorter than the program has levels: a missing entry reads as 0, which for the
// measurement, gradient and step lists means none.
int At(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : 0; }

// A program of absurd level times may run past what an int holds; such a value stays at the
// int's end instead of wrapping round.
int SaturatedInt(double v) {
    // The clamp works on the double, because converting a double outside the int range is
    // undefined.
    return static_cast<int>(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

bool IsHoldOrPause(int kind) { return kind == kBlockHold || kind == kBlockPause; }

ColorRef BlockColor(int kind) {
    switch (kind) {
        case kBlockHold: return kColorBlue;
        case kBlockPause: return kColorYellow;
        default: return kColorRed;
    }
}

}  // namespace

int ComputeHoldPauseChartWidth(const std::vector<std::string>& program, int current) {
    double sum = 0;
    int others = 0;
    for (std::size_t i = 0; i < program.size(); ++i) {
        if (program[i].find("XLEV ") == std::string::npos) continue;
        // The last line has nothing after it and so counts among the others.
        const bool followed = i + 1 < program.size() && (program[i + 1].find("XLEV ") != std::string::npos ||
                                                         program[i + 1].find("XCYC ") != std::string::npos);
        if (followed) {
            const auto n = ProgramLineNumbers(program[i], 2);
            sum += n.size() > 1 ? n[1] : 0;
        } else {
            ++others;
        }
    }
    // Followed levels of 30 and 40 with one other level give 70 * 3 / 7 / 1 = 30. Without other
    // levels, keeping current avoids a division by zero.
    return others ? SaturatedInt(std::trunc(sum * 3 / 7 / others)) : current;
}

ProgramChart BuildProgramChart(InfoProgram& info, int holdPauseChartWidth) {
    ProgramChart chart;
    info.LevelChartX.clear();
    double x = 0;
    std::size_t c = 0;
    for (int b = 0; b < info.BlockCount; ++b) {
        const int kind = At(info.BlockKinds, static_cast<std::size_t>(b));
        const ColorRef color = BlockColor(kind);
        const int levels = At(info.BlockLevels, static_cast<std::size_t>(b));
        for (int j = 0; j < levels && c < info.LevelTemps.size(); ++j, ++c) {
            const double t = info.LevelTemps[c] * 0.01;
            // The first level has no ramp: it starts at x = 0 in its block's colour.
            if (c == 0) {
                chart.Line.push_back({0, t, color});
            } else {
                const double p = info.LevelTemps[c - 1] * 0.01;
                // From 94 to 60 degrees x grows by 34 * 0.5 = 17, from 60 to 72 by 12 / 3 = 4. The
                // fraction is dropped, so x stays whole.
                x = std::trunc(p > t ? x + (p - t) * 0.5 : x + (t - p) / 3);
                chart.Line.push_back({x, t, kColorGreen});
            }
            // Recorded before the plateau's length is added, so the entry marks where the plateau
            // begins.
            info.LevelChartX.push_back(SaturatedInt(x));
            x += IsHoldOrPause(kind) ? holdPauseChartWidth : At(info.LevelTimes, c);
            chart.Line.push_back({x, t, color});
        }
        // A block without levels repeats the x of the block before it.
        chart.Separators.push_back(x);
    }
    return chart;
}

std::vector<ChartPoint> BuildFullProgramChart(const InfoProgram& info) {
    std::vector<ChartPoint> points;
    if (info.LevelTemps.empty()) return points;
    // Starting from the first level's own temperature makes the first ramp zero seconds long.
    double previous = info.LevelTemps[0] * 0.01;
    double t = 0;
    std::size_t first = 0;
    for (int b = 0; b < info.BlockCount; ++b) {
        const int kind = At(info.BlockKinds, static_cast<std::size_t>(b));
        const int levels = At(info.BlockLevels, static_cast<std::size_t>(b));
        const int cycles = At(info.BlockCycleCounts, static_cast<std::size_t>(b));
        const ColorRef blockColor = kind == kBlockHold ? kColorBlue : kind == kBlockPause ? kColorYellow : kColorGreen;
        for (int c = 0; c < cycles; ++c) {
            for (int i = 0; i < levels; ++i) {
                const std::size_t level = first + static_cast<std::size_t>(i);
                if (level >= info.LevelTemps.size()) break;
                // c counts cycles from 0, so the first cycle runs at the plain temperature. A
                // level of 6000 with a step of -50 is at 59.0 in the third cycle.
                const double temp = info.LevelTemps[level] * 0.01 + At(info.LevelTempSteps, level) * 0.01 * c;
                t += std::trunc(std::fabs(temp - previous));
                points.push_back({t, temp, kColorGreen});
                previous = temp;
                if (IsHoldOrPause(kind)) {
                    t += std::trunc(info.Duration / 10.0);
                    points.push_back({t, temp, blockColor});
                } else {
                    // The time step counts in tenths of a second per cycle: a level of 30 with a
                    // step of 5 lasts 32 seconds in the fifth cycle.
                    t += std::trunc(At(info.LevelTimeSteps, level) * 0.1 * c + At(info.LevelTimes, level));
                    points.push_back({t, temp, At(info.LevelMeasures, level) != 0 ? kColorRed : kColorGreen});
                }
            }
        }
        // Advances even when the block has no cycles, so the next block finds its own levels. A
        // negative count must not move the index back.
        first += static_cast<std::size_t>(std::max(levels, 0));
    }
    return points;
}

std::vector<TextImageBlock> BuildProgramText(const InfoProgram& info, const ProgramWords& words, int runBlockNumber,
                                             int levelNumber) {
    std::vector<TextImageBlock> blocks;
    std::size_t n = 0;
    for (int q = 0; q < info.BlockCount; ++q) {
        TextImageBlock block;
        block.Number = q + 1;
        block.Kind = At(info.BlockKinds, static_cast<std::size_t>(q));
        block.Cycles = At(info.BlockCycleCounts, static_cast<std::size_t>(q));
        const int levels = At(info.BlockLevels, static_cast<std::size_t>(q));
        for (int j = 0; j < levels && n < info.LevelTemps.size(); ++j, ++n) {
            TextImageLevel level;
            level.Index = static_cast<int>(n);
            level.Head = TextImageTemperature(info.LevelTemps[n] * 0.01) + " °C" + "  -  ";
            if (block.Kind == kBlockHold) {
                level.Tail = words.Storage;
                level.TailColor = kColorBlue;
            } else if (block.Kind == kBlockPause) {
                level.Tail = words.Pause;
                level.TailColor = kColorYellow;
                level.Bold = true;
            } else {
                level.Tail = SecondsToTimeText(At(info.LevelTimes, n));
            }
            level.Marked = runBlockNumber == q + 1 && levelNumber == j + 1;
            if (!IsHoldOrPause(block.Kind)) {
                const int measure = At(info.LevelMeasures, n);
                // Offsets run on from the pictures already placed: with all four the level gets 3,
                // 25, 45 and 60; without a measurement the other three get 7, 27 and 42.
                int next = 7;
                if (measure != 0) {
                    const int picture = measure == kMeasureMelting ? kPictureMelting
                                        : measure == kMeasureDtNorm ? kPictureDtNorm
                                                                    : kPictureMeasure;
                    level.Pictures.push_back({picture, 3});
                    next = 25;
                }
                if (At(info.LevelGradients, n) != 0) {
                    level.Pictures.push_back({kPictureGradient, next});
                    next += 20;
                }
                if (At(info.LevelTempSteps, n) != 0) {
                    level.Pictures.push_back({kPictureTempStep, next});
                    next += 15;
                }
                if (At(info.LevelTimeSteps, n) != 0) level.Pictures.push_back({kPictureTimeStep, next});
                // Hold and pause levels never get here, so they have no bracket whatever their
                // cycle count.
                level.Bracket = j == levels - 1 && block.Cycles > 1;
            }
            block.Levels.push_back(std::move(level));
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// Returns a copy, which stays valid after the blocks are rebuilt.
std::optional<TextImageLevel> MarkedLevel(const std::vector<TextImageBlock>& blocks) {
    for (const auto& block : blocks)
        for (const auto& level : block.Levels)
            if (level.Marked) return level;
    return std::nullopt;
}

// The second DREC number is the one part that varies. displayRow goes in as text, so the caller
// must pass a plain number.
std::vector<std::string> LevelMarkDisplayCommands(const std::string& displayRow) {
    return {"DFREC 0 230 128 200 65535 0 0", "DREC 30 " + displayRow + " 90 10 " + "31" + " 0 0", "DREF"};
}

std::string ChartTemperatureText(double celsius) { return FormatNumber(celsius, 3, 1) + "°C"; }

std::string TextImageTemperature(double celsius) { return FormatNumber(celsius, 4, 1); }

}  // namespace lumora
