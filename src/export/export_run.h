// What the exports read of the analysed run: the analysis frame's tables and captions, the
// result records, the test table, the run buffers, the instrument's calibration and the
// patient records. The analysis frame fills one of these for every export; nothing is copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/crosstalk.h"
#include "interpretation/result_records.h"
#include "analysedrun/run_buffers.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"
#include "analysedrun/result_grid.h"
#include "analysedrun/test_selection.h"

namespace lumora {

struct ExportRun {
    const AnalysisFrameData* Frame = nullptr;
    const ResultRecords* Records = nullptr;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    const RunBuffers* Run = nullptr;
    const MedicInfoList* MedicInfo = nullptr;
    const SpectralTableList* SpectralTable = nullptr;
    const CrossTalkMatrixTable* CrossTalkMatrix = nullptr;
    const ResultGrid* Grid = nullptr;  // Grid_Result as it shows
    PlateGeometry Plate;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    int CurrentAnalysis = 2;                   // Current_Analysis
    TestChannels Channels;                     // INFO_2CH_ANALYSIS: target and control channel
    // The tube order of the reports and exports (the view-mode menu) and the protocol rows.
    ViewModes Modes;
    ProtocolRowWellFunction ProtocolRowWell;
    // Captions of the frame's labels and the run's header values.
    std::string ProtocolNumberCaption;  // Protocol_Number_Analysis
    std::string OperatorCaption;        // OperatorCurrentResult
    std::string DateCaption;            // DateCurrentResult
    std::string Barcode;                // PlateBarcode
    std::string DeviceSerial;           // DeviceSerialName
    std::string ResultFileName;         // the loaded result file
    int FluorDeviceMask = 0;
    std::vector<std::string> ProgramLines;  // Program_List
    std::string ReportData;
    std::string ReportHash;
    std::string InvalidText;  // the invalid-result word (SimplifyResultText)
    // Dye names per channel, 16 each (DyeNames); entry 0 of each channel names the channel.
    const std::array<std::array<std::string, 16>, 5>* Dyes = nullptr;

    bool ValidTest(int test) const { return test >= 0 && test < CountTest && Tests != nullptr; }
    const TEST_INFO& Test(int test) const { return (*Tests)[test]; }
    int TubeCount() const { return Plate.TubeCount; }
    // The well shown at display position i (0-based), negative for none.
    int WellAt(int position) const;
    // The sample group (of the frame's replicate groups) whose first well is the well's, -1 none.
    int FindSampleGroup(int well) const;
};

}  // namespace lumora
