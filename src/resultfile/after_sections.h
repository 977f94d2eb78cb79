// What the load of a result file does after its last line: the melting-curve arrays at the
// temperatures of the program's melting step, the run's standards and controls in the test
// table, the cleared results of the frame, the test list and the analysis-kind list, and the
// order of the steps that make the read file the loaded run (protocol frame, tube preferences,
// the analysis when it starts by itself, the warnings and the window titles).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/program_text.h"
#include "resultfile/load_procedure.h"
#include "resultfile/recent_results.h"
#include "resultfile/result_file_model.h"
#include "analysedrun/run_buffers.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_kind_view.h"
#include "analysedrun/test_selection.h"

namespace lumora {

// Melting bit of a measurement line's header word.
inline constexpr std::int32_t kMeltingLineBit = 0x8;

// The program of the loaded run (Program_List, one command a line) parsed as AnalysisProgramInfo.
InfoProgram ParseAnalysisProgram(const std::vector<std::string>& lines);

// BuildMeltingCurveArrays: McTemp and McFluor first hold the placeholders 1 .. M (M = mcPoints).
// Then the first level of the program (blocks in order, a block of no cycle passed over) that
// measures the melting curve, lies above 0 and has a per-cycle step gives the temperatures: the
// k-th point whose first measurement line carries the melting bit gets McTemp[k] = start + k x
// step (hundredths of a degree in the program) and its curves in McFluor. Returns false, with
// the placeholders, when the program has no such level or its lists do not agree.
bool BuildMeltingCurveArrays(const InfoProgram& program, int mcPoints, int pointsCount, int tubeCount, RunBuffers& run);

// RegisterRunStandards: for every used tube of a test of the table, its standard (with the
// concentrations of its five channels as the test's next standard), positive or negative control
// is counted in the test's tube-count word.
void RegisterRunStandards(TEST_INFO* tests, int countTest, const ResultTubes& tubes, int tubeCount);

// FillTestTypeList: the tests of the selected tubes in tube order, each once, then the separator
// and the all-tests entry; one test selects it, more select all tests. Empty in template mode or
// without tests.
TestTypeList FillTestTypeList(const AnalysisFrameData& frame, bool templateMode, int countTest);

// The analysis kinds TypeANALYSIS always offers ("0x00", "0x01", "0x10", "0x10000", "0x40").
std::vector<std::string> DefaultAnalysisKindList();
// Adds the kind of every tube's test ("%x"; "%x %s" with the test's report-library method for
// kind 0x20000) that the list does not hold yet.
void AddRunAnalysisKinds(std::vector<std::string>& list, const AnalysisFrameData& frame, const TestTable& tests,
                         int countTest);

// The result fields of the frame cleared for a new run (Ct, quantity and Cp -1, channels not
// valid, the per-tube results empty).
void ClearResultFields(AnalysisFrameData& frame);

// The loaded run's tubes as the frame holds them now (the protocol frame may have changed them):
// the loaded tables with the frame's protocol and colours.
ResultTubes TubesOfFrame(const AnalysisFrameData& frame, const ResultTubes& loaded);

// The archive-mode titles of a loaded file: application title FormArchive_caption + "_" + name,
// window caption FormArchive_caption + " " + name. Nothing in instrument mode or for the
// temporary copy (a name holding "TMP_result.").
struct ArchiveTitles {
    std::string ApplicationTitle;
    std::string WindowCaption;
};
std::optional<ArchiveTitles> ArchiveTitlesOf(const std::string& resultFileName, const std::string& formArchiveCaption,
                                             bool instrumentMode);

// The warning on late rises of negative curves: shown when the final-rise check is on, the
// report holds a tube, the kind is none of 64, 1280, 784 and 768 and messages are not suppressed.
bool ShowNegativeResultWarning(bool useDSignal, int deltaPercent, const std::string& lateRiseReport, int testKind,
                               bool noMessages);

// The protocol frame's switches that choose the results' tube order after a load.
struct ProtocolOrderSwitches {
    bool OrderPumpDown = false;     // Order_Pump down and enabled
    bool FreeOrder = false;         // Free_Order checked
    bool AutoFill = true;           // Auto_Fill checked
};
// The item of the tube order a new protocol's load checks: 0 LocateColumn (tubes down the
// columns), 1 LocateRow, 2 LocateProtocol. The package and genotype kinds always keep the
// protocol's order.
int TubeOrderAfterLoad(const ProtocolOrderSwitches& switches, int testKind);

// What the steps after the sections read besides the program's tables.
struct AfterSectionsInput {
    LoadMode Mode;
    bool TemplateMode = false;
    bool TemplateTestsFound = true;
    bool InvalidData = false;      // the measurement section skipped invalid lines
    bool InstrumentMode = false;
    bool AutoStartAnalysis = false;
    bool NoMessages = false;
    bool UseDSignal = false;       // the final-rise check of the other settings and its count
    int DeltaPercent = 0;
    bool DefaultAmplitudeNorm = false;  // the default preferences' amplitude normalisation
    std::string FormArchiveCaption;
    std::vector<std::string> Program;   // Program_List
    PlateGeometry Plate;                // of the loaded run
};

// The frame, protocol frame and main window's parts the steps drive. Unset hooks are skipped.
struct AfterSectionsHooks {
    std::function<void()> LoadProtocolFromArrays;  // the protocol frame from the frame's tube arrays
    std::function<void()> ClearProtocol;           // the protocol frame emptied
    std::function<void()> DisableApply;            // the protocol frame's Apply_Button
    std::function<void()> MakeAnalysis;            // Make_AnalysisClick
    std::function<void()> MethodCloseUp;           // Cp_Ct_MethodCloseUp: the results again
    // A warning box of the frame's text key; detail follows the text (the negative-result warning:
    // the tubes, then CR LF and the text of InValid_NegativeResult_1_str).
    std::function<void(const std::string& key, const std::string& detail)> Warning;
    std::function<void(const ArchiveTitles&)> SetTitles;
};

struct AfterSectionsTargets {
    AnalysisFrameData* Frame = nullptr;
    AnalysisSelection* Selection = nullptr;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    Result_INFO* Snapshot = nullptr;
    MedicInfoList* MedicInfo = nullptr;
    InfoProgram* ProgramInfo = nullptr;  // AnalysisProgramInfo
};

// The steps after the last line of a successfully read file, in their order.
void RunAfterSections(const AfterSectionsInput& input, const AfterSectionsTargets& targets,
                      const AfterSectionsHooks& hooks);

}  // namespace lumora
