// What the general analysis report reads of the open analysis: the analysis frame's tables and
// result grids, the state of its controls, the captions of its labels, its chart, the curves
// the chart shows, the standard-curve and GMO windows, the protocol's sample names, the result
// records of the result pages, the test table, the program and the preferences. The frame fills
// it when its report command runs; the report changes none of it.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/standard_curve_view.h"
#include "programs/program_text.h"
#include "shell/tube_colors.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"
#include "analysedrun/fluor_chart.h"
#include "analysedrun/result_grid.h"
#include "analysedrun/test_selection.h"

namespace lumora {

// A tube's result record as the result pages leave it for the reports: the result text (the
// values of the tube's targets, tab-separated), the genotype codes (tab-separated integers), the
// genotype label, and the tube's line among the tube lines of its test.
struct ReportTubeResult {
    std::string ResultText;
    std::string GenotypeCodes;
    std::string GenotypeLabel;
    int CellIndex = 0;
};

struct GeneralReportSource {
    const AnalysisFrameData* Frame = nullptr;
    const ResultGrid* GridResult = nullptr;  // Grid_Result
    const ResultGrid* GridBK = nullptr;      // Grid_BK, when the frame has it
    // Grid_Additional: rows from row 1 on, columns 0 to 3 (number, name, Ct, concentration).
    std::vector<std::array<std::string, 4>> GridAdditional;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    const InfoProgram* Program = nullptr;    // AnalysisProgramInfo
    const DyeNameTable* Dyes = nullptr;      // DyeNames
    std::vector<ReportTubeResult> TubeResults;  // per tube; empty when the pages wrote none
    std::vector<std::string> DCtText;           // per tube: dCt of the two-dye mutation analysis

    // Controls of the frame.
    TestTypeList TestTypes;                  // Test_Type (its items, choice and enabled state)
    int AnalysisKindCode = 0;                // the code of TypeANALYSIS's item (AnalysisKindCodes)
    int CurrentAnalysis = 2;
    int CpCtMethodItem = 3;                  // Cp_Ct_Method
    bool CpMethod = true;                    // Cp_Method
    bool BaseLineDown = true;
    bool FitDown = false;
    bool ANormDown = true;
    int BoxAllChannelItem = 0;               // Box_AllChannel
    bool CpAllGroupVisible = false;          // CpALL_Group with mc_cpall
    bool CpAllMelting = false;
    bool HlaDqGroupVisible = false;          // HlaDQ_Group with MC_Button
    bool HlaMeltingButton = false;
    ViewModes Modes;                         // LocateColumn, LocateProtocol, OnlySelectPump, ScaleCoef ...
    bool ShowControlChannel = false;         // Show_ControlChannel
    bool ColorMarking = false;               // the view menu's tube-colour switch
    bool NegativeDerivative = false;         // the negative-derivative box
    TestChannels Channels;                   // INFO_2CH_ANALYSIS
    int ChannelButtons = 1;                  // bit c: channel button c down
    bool FamPressedForReport = false;

    // Captions of the frame's labels and memo.
    std::string DateText;          // DateCurrentResult
    std::string OperatorText;      // OperatorCurrentResult
    std::string FileNameText;      // FileNameResult_online
    std::string CommentsText;      // Comments_CurrentResult
    std::string AddRunFileText;    // Label_FileName_add
    std::string GmiR2Text;         // R_2_value of the GMO window
    std::string InvalidText;       // "Invalid_str"
    std::string KbmText;           // "KBM_str"
    std::string ProtocolNumber;
    std::string StdCurveFormula;
    int StdCurveEfficiency = 0;
    double StdCurveSigma = 0.0;
    double StdCurveR2 = 0.0;

    // Thresholds per channel of the Ct and of the Cp method.
    std::array<float, kChannelCount> ThresholdCt{};
    std::array<float, kChannelCount> ThresholdCp{};

    // The plate and the protocol.
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    // The protocol's sample name of a tube (column 2 of its row in the grid the protocol shows).
    std::function<std::string(int tube)> ProtocolSampleName;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump (0x00BBGGRR)

    // The chart of the frame and the curves it shows (DisplayedCurves: [channel][tube][point]
    // with `DisplayedStride` points a curve), the melting temperatures, the working curves of
    // the additional-standards run.
    const FluorChart* Chart = nullptr;
    const std::vector<double>* DisplayedCurves = nullptr;
    int DisplayedStride = 0;
    const std::vector<double>* McTemp = nullptr;
    const std::vector<double>* AddRunFluorWork = nullptr;
    bool AddRunLoaded = false;

    // The standard-curve window (SCurve) and the GMO window (GMI_Curve); the window of a
    // channel: sets the frame's channel and recomputes the curve (the frame stays on it).
    StandardCurveSeries StandardCurve;
    StandardCurveSeries GmiCurve;
    std::function<StandardCurveSeries(int channel)> StandardCurveOfChannel;

    // Preferences.
    int CriteriaPcr = 0;
    int CoefThresholdDefault = 0;
    int ThresholdPositive = 0;
    int ThresholdValidity = 0;
    int IdLang = 0;
    std::filesystem::path LanguageFile;
    std::filesystem::path ApplicationDir;
    std::string FontName;

    const TEST_INFO* Test(int index) const {
        return Tests && index >= 0 && index < CountTest && index < MaxTests ? &(*Tests)[index] : nullptr;
    }
};

}  // namespace lumora
