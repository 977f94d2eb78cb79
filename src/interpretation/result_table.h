// The results table by analysis type (FillResultTable): the entry that every view change of the
// analysis frame ends with, the tube order, the dispatch to the page of the active analysis
// type, and the additional-standards grid that every fill ends with. The pages write the texts
// of the results grid and of the melting grids and leave the result records the reports and
// exports read; they never compute Ct, Cp or quantities themselves.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "interpretation/result_records.h"
#include "analysedrun/run_buffers.h"
#include "shell/number_format.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"
#include "analysedrun/result_grid.h"
#include "analysedrun/test_selection.h"

namespace lumora {

// The main window's immunity messages (common section of the language file, read when the
// window is first shown; empty when a key is missing).
struct ImmunityMessages {
    std::string Valid;                             // "Imm_valid_str"
    std::string Low;                               // "Imm_low_str"
    std::array<std::string, 3> State;              // "Imm_0_str" .. "Imm_2_str"
    std::string Status;                            // "Imm_3_str"
    std::array<std::string, 3> ConclusionText;     // "Imm_Conclusion_0_str" .. "_2_str"
    std::array<std::string, 3> Result;             // "Imm_Result_0_str" .. "_2_str"
};

// The analysis frame's texts the pages write.
struct ResultTexts {
    std::string Invalid;         // "Invalid_str": the invalid-result word
    std::string MultiLangValue;  // "MultiLangValue_str": the synonym table (name_lookup.h)
    std::string Unknown;         // "Unknown_str": the undetermined word
    std::string PositiveResult;  // "PositiveResult_str"
    std::string Bk;              // "BK_str": the internal-control word
    std::string Kbm;             // "KBM_str": the sample-collection (material) control word
    std::string Marker;          // "Marker_str": the position-marker word
    std::string AzfSry;          // "AZF_SRY_str": the SRY locus in the interface language
    ImmunityMessages Immunity;
};

struct ResultTableInput {
    // The frame's arrays. Not const: the GMO and two-dye mutation pages compute their contents
    // and verdicts from the Ct values just before they show them.
    AnalysisFrameData* Frame = nullptr;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    int CurrentAnalysis = 2;      // Current_Analysis, the page 0 to 20
    TestChannels Channels;        // INFO_2CH_ANALYSIS
    ViewModes Modes;              // tube order, OnlySelectPump
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    int FluorType = 0;            // item of Fluor_Type: 0-4 one channel, 5 all
    int BoxAllChannel = 0;        // item of Box_AllChannel (per-channel page)
    int CpCtMethodItem = 3;       // item of Cp_Ct_Method, 0 raw data
    bool AddRunLoaded = false;    // an additional-standards file is loaded
    bool ShowControlChannel = true;  // Show_ControlChannel: control targets shown and counted
    int IdLang = 0;               // ID_Lang: 0 Russian, else English (the families' own words)
    // The interface language file; the biocenosis kits' flora-group names are read from the file
    // named like it with the kit's extension.
    std::filesystem::path LanguageFile;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump: display colour of each tube
    const RunBuffers* Run = nullptr;          // the loaded run's fluorescence (the marker rule)
    // TAnalysisPCR::HlaPassMode: 1 the HLA-DRB1 page runs the HLA-DQ page silently, 2 the
    // reverse; the HLA page that runs sets it back to 0. Nothing for a null pointer.
    int* HlaPassMode = nullptr;
    ResultTexts Texts;
    NumberSeparators Separators;  // the user's number format
};

// The grids the fill writes; a null grid is left alone.
struct ResultGrids {
    ResultGrid* Result = nullptr;      // Grid_Result
    ResultGrid* Additional = nullptr;  // Grid_Additional
    ResultGrid* MC = nullptr;          // Grid_MC: melting peaks
    ResultGrid* BK = nullptr;          // Grid_BK: internal control
    ResultGrid* PR = nullptr;          // Grid_PR: match with the melting standards
};

// A test whose settings for its page are missing or out of range; its tubes show what can be
// shown, the other tests' results are not affected.
struct TestSettingsProblem {
    std::string TestName;
    std::string Setting;
    bool operator==(const TestSettingsProblem&) const = default;
};

// The analysis types that have a results page (the others keep their rows).
bool ResultTableFills(int analysisType);

// FillResultTable: the page of the active analysis type, then FillAdditionalGrid. Types above
// 20 fill nothing but the additional-standards grid. Returns the settings problems met.
std::vector<TestSettingsProblem> FillResultTable(const ResultGrids& grids, ResultRecords& records,
                                                 const ResultTableInput& input);

// FillAdditionalGrid: one row per standard of the additional-standards run, or every row
// emptied when no such run is loaded.
void FillAdditionalGrid(ResultGrid& grid, const ResultTableInput& input);

// Empties every tube row of the grid.
void ClearResultGrid(ResultGrid& grid, int tubeCount);

// The control-channel verdict of a tube: no target channel carries a result and the (last)
// internal-control channel does not either. A tube without a control channel is never invalid.
bool IsTubeInvalid(const AnalysisFrameData& frame, int tube);

// A Ct or Cp as the grids store it: fixed notation, one decimal, four significant digits
// ("-1.0" for none).
std::string CycleText(double value, const NumberSeparators& separators);

// The message naming the tests whose settings are missing or out of range (one line a test);
// empty without problems.
std::string TestSettingsProblemText(const std::vector<TestSettingsProblem>& problems, const std::string& heading);

}  // namespace lumora
