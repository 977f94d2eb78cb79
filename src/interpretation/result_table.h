// The results table by analysis type (FillResultTable): the entry that every view change of the
// analysis frame ends with, the tube order, the dispatch to the page of the active analysis
// type, and the additional-standards grid that every fill ends with. The pages write the texts
// of the results grid and of the melting grids and leave the result records the reports and
// exports read; they never compute Ct, Cp or quantities themselves.
#pragma once

#include <string>
#include <vector>

#include "interpretation/result_records.h"
#include "shell/number_format.h"
#include "testdefs/test_info.h"
#include "workspace/analysis_frame_data.h"
#include "workspace/analysis_view.h"
#include "workspace/result_grid.h"
#include "workspace/test_selection.h"

namespace lumora {

// The analysis frame's texts the pages write.
struct ResultTexts {
    std::string Invalid;         // "Invalid_str": the invalid-result word
    std::string MultiLangValue;  // "MultiLangValue_str": the synonym table (name_lookup.h)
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

// The analysis types whose page is filled by this build (the others keep their rows).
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
