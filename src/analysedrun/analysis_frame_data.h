// Data side of the analysis frame TAnalysisPCR: the loaded run's per-tube protocol, the counts
// of the run buffers and every result array the curve analysis writes and the views read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/channel_masks.h"

namespace lumora {

inline constexpr int kMaxTubes = 384;
// [5 channels x tubes] areas, indexed channel x TubeCount + tube.
inline constexpr int kChannelTubeCells = kChannelCount * kMaxTubes;

using TubeInts = std::array<int, kMaxTubes>;
using TubeDoubles = std::array<double, kMaxTubes>;
using TubeBytes = std::array<std::uint8_t, kMaxTubes>;
using TubeTexts = std::array<std::string, kMaxTubes>;
using ChannelTubeDoubles = std::array<double, kChannelTubeCells>;
using ChannelTubeInts = std::array<int, kChannelTubeCells>;
using ChannelTubeBytes = std::array<std::uint8_t, kChannelTubeCells>;
// The float concentration tables are the one exception: index channel x 384 + tube.
using ChannelConcFloats = std::array<float, kChannelTubeCells>;

// Sigmoid parameters of one run per curve (channel x TubeCount + tube): the eight parameters
// of the analysis run's parameter block.
struct FitParameterBlock {
    ChannelTubeDoubles a{};       // amplitude
    ChannelTubeDoubles x0{};      // midpoint
    ChannelTubeDoubles b{};       // width
    ChannelTubeDoubles F0{};      // fluorescence at cycle 0
    ChannelTubeDoubles E{};       // efficiency at the start of the exponential phase
    ChannelTubeDoubles s{};       // start of the exponential phase
    ChannelTubeDoubles chi2{};    // reduced residual
    ChannelTubeDoubles relErr{};  // relative parameter error
};

// Replicate groups of the loaded run and their statistics per channel. The statistics tables
// are indexed channel x TubeCount + group.
struct ReplicateGroupTables {
    int ReplicateGroupCount = 0;
    std::vector<std::array<std::uint8_t, kMaxTubes>> ReplicateGroupMember;  // [group][tube]
    std::vector<int> ReplicateGroupType;
    std::vector<std::string> ReplicateGroupWells;   // well names separated by ","
    std::vector<std::string> ReplicateGroupSample;  // sample name of the first tube
    ChannelTubeDoubles ReplicateMeanCt{};
    ChannelTubeDoubles ReplicateCvCt{};
    ChannelTubeDoubles ReplicateMeanConc{};
    ChannelTubeDoubles ReplicateCvConc{};
};

// Standard curve per channel: Ct = intercept + slope x log10(concentration).
struct StandardCurveTables {
    std::array<std::array<double, 2>, kChannelCount> StdCurve_Coef{};  // intercept, slope
    std::array<int, kChannelCount> StdCurve_Count{};
    std::array<double, kChannelCount> StdCurve_Sigma{};
    // Per channel the log10 concentrations of the standards followed by their Ct values
    // (2 x StdCurve_Count entries; grows with the number of standards).
    std::array<std::vector<double>, kChannelCount> StdCurve_Points;
};

// A standard of a kind-784 test that the analysis of a run replaced by the curve of one of
// the run's tubes. It belongs to that run: the test keeps its own standard.
struct StandardRefinement {
    int Test = -1;
    int Standard = 0;  // 0-5: st0 .. st5
    int SourceTube = -1;
    std::string Text;
};

struct AnalysisFrameData {
    AnalysisFrameData();

    // Plate size of the loaded run (the main window's TubeCount when it was loaded).
    int TubeCount = 96;

    // Protocol of the loaded run.
    TubeInts TubeUsed{};          // 0 none, 1 standard, 2 sample, 3 positive, 4 negative control
    TubeInts TubeChannelMask{};   // 4 bits per channel; bit 4c target, bit 4c+1 internal control
    ChannelConcFloats TubeConc{};
    TubeTexts TubeName;
    TubeInts TubeNumber{};
    TubeInts TubeCopyCode{};
    TubeInts TubeTest{};
    int TestKind = 0;
    TubeInts TubeCode{};
    TubeInts FileTubeColors{};

    // Protocol of the run of additional standards.
    TubeInts AddRunTubeUsed{};
    TubeInts AddRunTubeChannelMask{};
    ChannelConcFloats AddRunTubeConc{};
    TubeTexts AddRunTubeName;
    TubeInts AddRunTubeNumber{};
    TubeInts AddRunTubeCopyCode{};
    TubeInts AddRunTubeTest{};

    std::string ProtocolNumber;
    std::string ResultFileName;
    // The file the user saved the run on screen into (empty until the run is saved after its load).
    std::string SavedResultName;
    std::string DeviceText;
    double FileVersion = 1.0;
    std::int16_t FixedExposure = 0;

    // Counts.
    int PointsCount = 0;
    int AddRunPointsCount = 0;
    int McPointsCount = 0;
    int AmpPointsCount = 0;
    int AddRunAmpPointsCount = 0;

    // Results of the amplification analysis.
    ChannelTubeDoubles CpValue{};
    ChannelTubeDoubles AddRunCpValue{};
    ChannelTubeDoubles CtEstimate{};
    ChannelTubeDoubles AddRunCtEstimate{};
    ChannelTubeDoubles CtValue{};
    ChannelTubeDoubles AddRunCtValue{};
    ChannelTubeBytes ChannelValid{};
    ChannelTubeBytes AddRunChannelValid{};
    ChannelTubeInts CurveValidity{};
    ChannelTubeDoubles ConcValue{};
    ChannelTubeDoubles ConcLogValue{};
    std::array<double, kChannelCount> ConcLogMax{};
    std::array<double, kChannelCount> ChannelMaxFluorAtCp{};
    double DefaultThresholdMax = 0.0;
    std::uint8_t QuestionableFound = 0;
    std::string QuestionableWells;
    std::string LateRiseReport;
    ChannelTubeBytes RepeatSwitched{};

    // Fit results and default thresholds of the last analysis run.
    FitParameterBlock RunFitParameters;
    FitParameterBlock AddRunFitParameters;
    std::array<float, kChannelCount> DefaultThreshold{};
    std::array<float, kChannelCount> MaxFluorAtCp{};

    // GMO content, mutation and melting results.
    TubeDoubles GmiDeltaCt{};
    TubeDoubles GmiContent{};
    TubeBytes GmiMark{};
    double GmiIntercept = 0.0;
    double GmiSlope = 0.0;
    std::array<std::string, kChannelCount> MutationName;
    double MutationLimitLow = 2.0;
    double MutationLimitHigh = 5.0;
    TubeTexts McGenotype;
    TubeTexts McAutoGenotype;
    TubeTexts McGenotypeNote;
    std::array<double, 12> McTempWindow{};
    // Tube-major: [tube][channel][first, second].
    std::array<std::array<std::array<double, 2>, kChannelCount>, kMaxTubes> McPeaks{};
    std::array<std::array<std::array<double, 2>, kChannelCount>, kMaxTubes> McPeakHeight{};
    std::array<std::array<double, 12>, kMaxTubes> McStdMatch{};
    std::array<std::array<double, 16>, kMaxTubes> McStdPoints{};
    // The kind-784 standards the last analysis of this run refined from its own tubes: drawn
    // with this run in place of its tests' own; no test, later run or result file takes them.
    std::vector<StandardRefinement> RefinedStandards;

    // Fine melting grid of the last run with melting data: 3 x McPointsCount points.
    int McFinePointsCount = 0;
    std::vector<double> McFineTemp;
    std::vector<double> McFineFluor;       // (channel x TubeCount + tube) x fine count + point
    std::vector<double> McFineDerivative;  // same shape

    // Replicate groups, standard curves.
    ReplicateGroupTables Replicates;
    StandardCurveTables StdCurve;

    // View state the analysis reads.
    TubeBytes Tube_Selected{};
    std::array<double, kChannelCount> ChannelScale{};
    std::array<int, kChannelCount> RelativeRefTube{};

    // View state of the chart and the result grids.
    int ChannelShowMask = 3;           // bit c: channel c drawn in the all-channels view
    std::uint8_t ShowMelting = 0;      // the HLA page shows melting data
    std::uint8_t CpAllMode = 0;        // the Cp_All pages show melting data
    int SavedTopRow = 1;               // top row of Grid_Result kept across a channel change
    int SavedMethodCpAll = 3;          // Cp_Ct_Method item kept while the Cp_All page shows melting data
    int SavedMethodHla = 3;            // the same for the HLA page
    int HlaMcGroup = 0;                // melting-group filter of Box_typeMC: -1 all, 0 named groups, 1-6 one
    std::vector<int> TubeColors;       // per channel and tube (channel x TubeCount + tube)

    // Index of channel c, tube t in a [5 x tubes] area of this run.
    int Cell(int channel, int tube) const { return channel * TubeCount + tube; }
};

}  // namespace lumora
