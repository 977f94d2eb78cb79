// The gradient dialog's logic: a level's temperature gradient across the thermal block,
// either a swing from T0 at one end to T1 at the other or six zone offsets; the limits of
// the values, the block's bars as the chart shows them, and the zone line, gradient value
// and gradient kind OK hands back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tube_colors.h"

namespace lumora {

// GradientTypeIndex: the program's gradient type is the index + 1.
inline constexpr int kGradientNone = -1;
inline constexpr int kGradientVertical = 0;    // along the rows
inline constexpr int kGradientHorizontal = 1;  // along the columns
inline constexpr int kGradientStrip = 2;       // along the columns of a strip block
inline constexpr int kGradientZones = 3;       // six zones of the 96-well block
inline constexpr int kGradientZones32 = 4;     // the 32-position instrument
inline constexpr int kGradientZones48 = 5;     // the 48-well instrument

// Instrument models of the model box.
inline constexpr int kGradientModel96 = 0;
inline constexpr int kGradientModel32 = 1;
inline constexpr int kGradientModel48 = 2;

inline constexpr int kGradientZoneCount = 6;
inline constexpr int kGradientColumn = 7;  // grid column of the level's gradient value

using GradientZoneValues = std::array<int, kGradientZoneCount>;  // tenths of a degree
using GradientZoneTemps = std::array<double, kGradientZoneCount>;

// Temperatures the block reaches at its two ends (X, Y) and in the middle (Z) for a swing
// from T0 to the end temperature T1.
struct SwingEndTemps {
    double X = 0, Y = 0, Z = 0;
};
SwingEndTemps SwingEnds(double t1, double t0, int kind);
// Temperature of each row (vertical, 8) or column (horizontal kinds, 12) between the ends.
std::vector<double> SwingProfile(double x, double y, int kind);

// Zone offsets of a level's gradient line (six whole numbers, missing ones 0) in tenths of
// a degree; the 32-position instrument's line holds hundredths.
GradientZoneValues ReadGradientLine(std::string_view line, int index);

// The swing end on leaving its field: a value above 0 kept within 8 °C of T0 and at most
// 100; 0 or below, or no number (nullopt), gives T0.
double LimitSwingEnd(std::optional<double> value, double t0);
// An arrow of the swing end: plus or minus 0.1, held to 0 ... 100, then the rule above.
double StepSwingEnd(double value, int direction, double t0);
// A zone offset on leaving its field (no number gives 0): within -6 ... +6, and such that
// T0 + offset stays within 0 ... 100.
double LimitZoneOffset(std::optional<double> offset, double t0);
// An arrow of a zone offset: plus or minus 0.1, then the rule above.
double StepZoneOffset(double offset, int direction, double t0);

// Model item shown for the connected instrument kind (DeviceType).
int GradientModelForDevice(int deviceType);
// False when a program of that gradient index cannot run on the connected instrument; the
// dialog then shows the model of the program's own kind.
bool GradientFitsDevice(int deviceType, int index);
int GradientModelForIndex(int index);
// Wells drawn for a model, and the zone of each well.
int GradientModelRows(int model);
int GradientModelColumns(int model);
int GradientZoneOfWell(int row, int column, int model);
// Models other than the 96-well block are shown per zone and cannot be edited here.
bool GradientModelEditable(int model);
// Index of the per-zone kind for a model.
int GradientZoneIndex(int model);

// What the chart shows: one bar per well (Heights[row][column]) with its colour, the colour
// range, the value strips above (per column) and beside (per row) the chart, and the left
// axis range.
struct GradientChart {
    int Rows = 8;
    int Columns = 12;
    std::vector<std::vector<double>> Heights;
    std::vector<std::vector<ColorRef>> Colors;
    double Low = 0, High = 0;
    std::vector<std::string> ColumnStrip;  // 12 cells; empty texts when not used
    std::vector<std::string> RowStrip;     // 8 cells
    double AxisMin = 0, AxisMax = 0;
    bool ZoneLabels = false;               // the zone temperatures are written above the zones
    std::vector<double> ZoneTemps;         // the zones that get a label
};
inline constexpr ColorRef kGradientUnusedColumn = MakeColor(192, 192, 192);

struct GradientChartInput {
    bool SwingPage = true;
    int Index = kGradientVertical;
    int Model = kGradientModel96;
    double T0 = 0;
    double T1 = 0;
    GradientZoneTemps ZoneTemps{};
};
GradientChart DrawGradientChart(const GradientChartInput& input);

// What OK hands back.
struct GradientResult {
    GradientZoneValues Zones{};
    int Value = 0;               // the level's gradient value in tenths (q)
    int Index = kGradientNone;   // GradientTypeIndex, -1 when no gradient remains
    std::string Line;            // GradientLine: the six zone values separated by single blanks
    std::string CellText;        // column 7: q / 10 with one decimal, empty for no gradient
};
GradientResult GradientOk(const GradientChartInput& input);

}  // namespace lumora
