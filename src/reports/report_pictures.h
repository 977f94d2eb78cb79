// The pictures the analysis reports draw themselves and the cell routines their value and
// layout handlers share: the plate picture, the curves of one channel and of all channels, the
// standard curve, the place of a program line in its cycling block, the two allele cells of a
// genotype and the channel names of a tube's result lines.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/report/drawing.h"
#include "platform/report/report_model.h"
#include "reports/general_report_source.h"
#include "reports/report_chart.h"

namespace lumora {

// Colours of the all-channel curves: Fam blue, Hex lime, Rox orange, Cy5 fuchsia, Cy5.5 red.
inline constexpr std::array<ColorRef, kChannelCount> kReportChannelColors{0xFF0000, 0x00FF00, 0x0080FF, 0xFF00FF, 0x0000FF};

// The plate picture's size and cell for a plate of `columns` columns (24: the 384-well plate).
struct PlatePictureGeometry {
    int Width = 405;
    int Height = 250;
    int CellWidth = 30;
    int CellHeight = 25;
};
PlatePictureGeometry PlatePictureGeometryFor(int columns);

struct PlatePictureInput {
    PlateGeometry Plate;
    const AnalysisFrameData* Frame = nullptr;  // TubeUsed, TubeNumber, Tube_Selected
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    std::string KPlus = "K+";
    std::string KMinus = "K-";
};
// The picture of the plate: column numbers, row letters, and a mark in the tube's colour on
// every selected tube, with its protocol number or K+ / K-.
std::shared_ptr<report::Drawing> DrawPlatePicture(const PlatePictureInput& in);

// What the curve charts read besides the frame.
struct CurveChartInput {
    const GeneralReportSource* Source = nullptr;
    int Method = 0;
    bool MeltMode = false;
    bool BlackWhite = false;
    std::array<float, kChannelCount> Thresholds{};  // ReportThresholds
    std::string TemperatureText;  // "Temperature_str"
    std::string CycleText;        // "NumberCycle_str"
};

// The melting methods 3, 7, 9 and 17.
bool IsMeltingReportMethod(int method);

// Chart_ (2 x tubes + 1 series) and Chart_FamHex (5 x tubes series) as the constructor sets them
// up: the tube series titled by their wells.
ReportChart MakeChannelChart(const PlateGeometry& plate);
ReportChart MakeAllChannelsChart(const PlateGeometry& plate);
// Chart_SC: the fitted line, the standards and the samples, with the template's axis titles.
ReportChart MakeStandardCurveChart(const std::string& lineTitle, const std::string& standardsTitle,
                                   const std::string& samplesTitle);

// Fills Chart_ with the curves of channel c.
void DrawChannelChart(ReportChart& chart, const CurveChartInput& in, int c);
// Fills Chart_FamHex with the curves of the channels whose buttons are down.
void DrawAllChannelsChart(ReportChart& chart, const CurveChartInput& in);
// Copies a standard-curve window's three series into Chart_SC (red, red, yellow) and fits its
// axes to them.
void CopyStandardCurve(ReportChart& chart, const StandardCurveSeries& series);

// Where program line `line` (among the level lines, the program's name not counted) lies in a
// cycling block: true when it does, with the block's cycle count on its middle line (0 on the
// others), whether the block has an even number of levels, and the line's position (0 first,
// 1 middle, 2 last, 3 the only line).
bool LocateCycleLevel(const InfoProgram& program, int line, int& cycles, bool& even, int& position);

// Text and fill of one of the two allele cells of a genotype row (the memo named
// Memo_Concentration_Fam takes the first, Memo_Concentration_Hex the second).
struct GenotypeCellInput {
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    std::array<std::string, 2> FrameAlleles;  // the frame's current allele names
    std::string InvalidText;
};
void FillGenotypeCells(report::Memo& memo, const std::string& genotype, int test, const GenotypeCellInput& in);

// The channel names of a tube's result lines: one value per tab, each the next channel of the
// roles word that is a target (or, when shown, an internal control); lines joined by CR-LF.
std::string ChannelNamesText(const std::string& values, int roles, bool showControlChannel);

}  // namespace lumora
