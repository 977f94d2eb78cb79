// What the drawings of a program show, computed from its InfoProgram: the points and block
// separators of the Program page chart, the whole-program chart, and the lines, pictures and
// brackets of the text image with its running-level mark. The widgets only paint these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "programs/program_text.h"
#include "shell/tube_colors.h"

namespace lumora {

// Colours of the drawings (0x00BBGGRR).
inline constexpr ColorRef kColorRed = MakeColor(255, 0, 0);
inline constexpr ColorRef kColorGreen = MakeColor(0, 128, 0);
inline constexpr ColorRef kColorBlue = MakeColor(0, 0, 255);
inline constexpr ColorRef kColorYellow = MakeColor(255, 255, 0);
inline constexpr ColorRef kColorAqua = MakeColor(0, 255, 255);
inline constexpr ColorRef kColorMoneyGreen = MakeColor(192, 220, 192);
inline constexpr ColorRef kColorBtnFace = MakeColor(240, 240, 240);

// Width of a hold or pause level on the chart: 3/7 of the time of the levels followed by
// another level or an XCYC line, shared among the other levels; the current width when every
// level is followed by one.
int ComputeHoldPauseChartWidth(const std::vector<std::string>& program, int current);

struct ChartPoint {
    double X = 0;
    double Y = 0;
    ColorRef Color = kColorBlack;
    bool operator==(const ChartPoint&) const = default;
};

struct ProgramChart {
    std::vector<ChartPoint> Line;     // a segment takes the colour of the point it ends in
    std::vector<double> Separators;   // x of the vertical line after each block
};

// The Program page chart: one pass through every block, ramps cooling at 2 °C and heating at
// 3 °C per second, plateaus as long as their level (hold and pause levels HoldPauseChartWidth).
// Fills info.LevelChartX with the start of each level's plateau.
ProgramChart BuildProgramChart(InfoProgram& info, int holdPauseChartWidth);

// The whole-program chart: every cycle expanded at 1 °C per second, seconds from the start.
std::vector<ChartPoint> BuildFullProgramChart(const InfoProgram& info);

// Pictures of the drawings' image list.
inline constexpr int kPictureMeasure = 0;
inline constexpr int kPictureMelting = 1;
inline constexpr int kPictureDtNorm = 2;
inline constexpr int kPictureGradient = 6;
inline constexpr int kPictureTimeStep = 7;
inline constexpr int kPictureTempStep = 8;

struct PlacedPicture {
    int Picture = 0;
    int Offset = 0;  // pixels right of the end of the level's text
};

struct TextImageLevel {
    std::string Head;    // "94.0 °C  -  "
    std::string Tail;    // the time "0:00:30", or the storage or pause word
    ColorRef TailColor = kColorBlack;
    bool Bold = false;   // pause levels
    std::vector<PlacedPicture> Pictures;
    bool Bracket = false;  // last level of a block of more than one cycle
    bool Marked = false;   // the level the instrument runs now
    int Index = 0;         // over the whole program, from 0
    std::string Text() const { return Head + Tail; }
};

struct TextImageBlock {
    int Number = 0;  // from 1
    int Kind = kBlockCycle;
    int Cycles = 0;
    std::vector<TextImageLevel> Levels;
};

// Words the text image and chart bands show for hold, pause and melting blocks (the main
// window's Storage_str, Pause_str and Melting_str).
struct ProgramWords {
    std::string Storage = "хранение";
    std::string Pause = "пауза";
    std::string Melting = "плавление";
};

// The text image: blocks with their level lines. The level marked is level `levelNumber`
// (from 1) of block `runBlockNumber` (from 1); 0 marks nothing.
std::vector<TextImageBlock> BuildProgramText(const InfoProgram& info, const ProgramWords& words, int runBlockNumber,
                                             int levelNumber);

// The marked level among the blocks, or nothing.
std::optional<TextImageLevel> MarkedLevel(const std::vector<TextImageBlock>& blocks);

// The display commands that mirror a marked level at its display row (display firmware below
// 1.3 only; the link sends nothing to a display on the 32-position instrument).
std::vector<std::string> LevelMarkDisplayCommands(const std::string& displayRow);

// Temperature label of the chart: one decimal, precision 3, "°C" appended ("94.0°C").
std::string ChartTemperatureText(double celsius);
// Temperature of a text-image line: one decimal, precision 4 ("94.0").
std::string TextImageTemperature(double celsius);

}  // namespace lumora
