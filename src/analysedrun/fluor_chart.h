// What the analysis frame's fluorescence chart Fluor_Chart shows: its series (the four lines of
// the design and one curve per tube and channel), their points, colours and states, the axis
// ranges and the labels drawn on it, rebuilt by DrawFluorCurves from the frame's data and fitted
// by AutoScaleAxes. The window only copies this state into its chart.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysedrun/run_buffers.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

// One line series of the chart.
struct ChartSeries {
    std::string Title;
    bool Active = false;
    bool Dotted = false;
    ColorRef Color = kColorBlack;
    int Width = 1;
    std::vector<double> X;
    std::vector<double> Y;

    void Clear() {
        X.clear();
        Y.clear();
    }
    void Add(double x, double y) {
        X.push_back(x);
        Y.push_back(y);
    }
};

struct AxisRange {
    double Min = 0.0;
    double Max = 0.0;
    bool operator==(const AxisRange&) const = default;
};

// A label laid over the chart at a melting window or at the temperature cursor.
struct ChartLabel {
    bool Visible = false;
    std::string Caption;
    double X = 0.0;  // bottom-axis value it is centred on
};

struct FluorChart {
    // Indexes of the design-time series; the tube series start at SeriesBase (Series4).
    static constexpr int kThreshold = 0;  // Threashold_Series
    static constexpr int kMc0 = 1;        // mc_0
    static constexpr int kMc1 = 2;        // mc_1
    static constexpr int kMc = 3;         // MC
    static constexpr int SeriesBase = 4;
    // Tube series made at construction: two blocks of 384; three more blocks are added while
    // all channels of a 384- or 192-well plate are shown.
    static constexpr int kConstructedTubeSeries = 2 * kMaxTubes;
    static constexpr int kAllTubeSeries = 5 * kMaxTubes;

    std::vector<ChartSeries> Series;
    AxisRange Bottom{0.0, 60.0};
    AxisRange Left{0.0, 10000.0};
    std::string LeftAxisTitle = "Флуоресценция";
    std::string BottomAxisTitle = "Номер цикла";
    bool LogY = false;
    // Mutation_text0, Mutation_text1, Mutation_text2 (melting windows) and Mutation_X.
    std::array<ChartLabel, 3> WindowLabels;
    ChartLabel CursorLabel;
    // Counts every rebuild, so that a view can tell whether it shows the current state.
    unsigned long Revision = 0;

    int TubeSeriesCount() const { return static_cast<int>(Series.size()) - SeriesBase; }
};

// The chart as the constructor leaves it: the five design-time series (the first tube series
// titled "0") and the 767 further tube series titled 1 to 383 and 0_ to 383_, all inactive.
FluorChart MakeFluorChart();

// Fluor_TypeCloseUp's series: on plates of 384 and 192 wells the all-channels item needs five
// blocks of 384 series, a single channel the two of the construction; other plates keep two.
void SetTubeSeriesCount(FluorChart& chart, int tubeCount, int fluorTypeItem);

// What DrawFluorCurves reads besides the chart.
struct FluorChartInput {
    // Written: the melting windows read from the chosen test (McTempWindow, MutationName).
    AnalysisFrameData* Frame = nullptr;
    const RunBuffers* Run = nullptr;
    const RunBuffers* AddRun = nullptr;
    bool AddRunLoaded = false;
    ChartDataSource Source = ChartDataSource::RunFluor;
    int FluorType = 0;        // Fluor_Type item: 0-4 a channel, 5 all channels
    int CpCtMethodItem = 3;   // Cp_Ct_Method item
    int CurrentAnalysis = 2;
    bool BaseLineOn = true;
    bool CpMethod = true;
    bool ANormOn = true;
    bool NegativeDerivative = false;  // sts_dF_dT
    int BoxAllChannel = 0;
    int TargetChannel = 0;            // INFO_2CH_ANALYSIS.Target_Channel
    ViewModes Modes;
    int SelectedRow = 1;
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    bool AutoButtonDown = true;
    // Tool buttons of the melting view: windows, temperature cursor, standard curves.
    bool ViewPickDown = false;
    bool ViewXDown = false;
    bool StandardMcDown = false;
    int BoxTypeMc = 0;
    // Reads the windows and names of a melting group of an HLA DQ test into the frame; the
    // melting view of such a test shows the group chosen in Box_typeMC.
    std::function<void(const TEST_INFO& test, int group)> ReadMcGroup;
    // The leading number of the chosen Test_Type entry (-3 the all-tests entry); none without
    // a choice.
    std::optional<int> TestTypeValue;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    std::string LeftAxisText = "Флуоресценция";  // LeftAxis_0_str
};

// The number of amplification points of the source curves: the measurement lines of kinds 1
// and 2 among the first PointsCount x repeats x 5 header rows, over 5 x repeats.
int SourceAmplificationPoints(const RunBuffers& run, int pointsCount);

// Refills every series of the chart from the current data, selection, channel and switches.
// An empty run (no points) leaves the chart as it is.
void DrawFluorCurves(FluorChart& chart, const FluorChartInput& input);

// Fits the axes to the shown data; flags: 1 bottom minimum, 2 bottom maximum, 4 left minimum,
// 8 left maximum. An end whose flag is clear keeps its range.
void AutoScaleAxes(FluorChart& chart, const FluorChartInput& input, int flags);

// The series of one channel of the all-channels view again with that channel's display scale.
void RescaleChannelSeries(FluorChart& chart, const FluorChartInput& input, int channel);

// The threshold value that the line shows and its label names (Fluor_ChartAfterDraw); nothing
// when no label is drawn.
std::optional<double> ThresholdLabelValue(const FluorChart& chart, const FluorChartInput& input);

// Every tube series of the shown channels at `width`, the series of the tube 2 wider.
void SetTubeLineWidth(FluorChart& chart, int tube, int fluorTypeItem, int tubeCount, int width);
// HighlightReplicateGroup: while one channel is shown, every tube series at `width` and the
// wells of `groupWells` (well names separated by ",") 2 pixels wider; nothing in the
// all-channels view.
void HighlightReplicateGroup(FluorChart& chart, const std::string& groupWells, const PlateGeometry& plate,
                             int fluorTypeItem, int tubeCount, int width);

// One melting standard curve of a test of kind 784: curve 0-2 of the channel (channel 1 takes
// the fourth to sixth standards), numbers separated by blanks or tabs, "," read as ".".
std::vector<double> LoadMcStandardCurve(const TEST_INFO& test, int channel, int curve);
// The same curve as the loaded run's chart draws it: the standard the run's analysis refined
// from its own tubes (`AnalysisFrameData::RefinedStandards`) where there is one, else the test's.
std::vector<double> LoadRunMcStandardCurve(const AnalysisFrameData& frame, const TEST_INFO& test, int testIndex,
                                           int channel, int curve);
// The numbers of one standard text, read while at least 3 characters remain.
std::vector<double> ReadMcStandardNumbers(std::string text);

}  // namespace lumora
