// TAnalysisPCR::Open_ResultClick without its window: the load modes by the sender's name, the
// checks before anything changes, the read into new structures with the conversion and the
// crosstalk correction of the readings, and the swap into the program's tables on success.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/crosstalk.h"
#include "resultfile/recent_results.h"
#include "resultfile/result_file_reader.h"
#include "analysedrun/run_buffers.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

enum class LoadSender {
    OpenResult,      // "Open_Result"
    ToolOpen,        // "Tool_Open", "Open_ToolButton"
    Frame,           // "AnalysisPCR1"
    Apply,           // "Apply_Button", "Options_submenu"
    ToolPreference,  // "Tool_Preference"
    CurrentRun,      // any other name: the current run's file, the command line, the end of a run
};
LoadSender LoadSenderOf(std::string_view componentName);

struct LoadMode {
    bool ProtocolReset = true;     // flag A
    bool KeepFileName = true;      // flag B
    bool SaveQuestion = true;
    bool RecentAndHandOff = false;
    bool TemporaryCopy = false;    // the path is the temporary copy of the open result
};
LoadMode LoadModeOf(LoadSender sender);

// ProgramVersion: the major and minor number of this build read as one number ("8.3" is 8.3),
// the format version the writers write and the reader compares a file's with.
double BuildProgramVersion();

// TempFileBase + "_TMP_result" + the device extension.
std::string TempResultPath(const std::string& tempFileBase, int deviceType);

// The loaded run as the program keeps it besides the test table, the run buffers and the frame.
struct LoadedRunState {
    ResultFileContent Content;
    MeasurementCounts Counts;
    int DeviceType = 0;
    int TubeCount = 96;
    std::string ResultFileName;      // TAnalysisPCR::ResultFileName
    std::string LastResultFileName;  // TAnalysisPCR::LastResultFileName
    bool Sealed = false;             // Image_Safety
    bool Loaded = false;
    Result_INFO Snapshot;
    CrosstalkMatrices Crosstalk;     // the per-tube matrices built for the loaded run
    // The load warned that tubes use channels the instrument did not measure
    // (TAnalysisPCR::MissingChannelWarning).
    bool MissingChannelWarning = false;
    // The file ended inside a measurement line, or a line held a value that is not a number or
    // out of range, or the file ended at a line end inside a measurement, or between two before
    // the program's last one without the seal of the run's end (the reader's and the load's
    // messages): the file and its line. The run ends with its last whole measurement before it.
    // A reload of the temporary copy, which holds only the whole lines, keeps it.
    std::string CutFile;
    int CutLine = 0;
    bool CutDamaged = false;            // the line was damaged, not cut
    bool CutInsideMeasurement = false;  // the file ends, at a line end, inside a measurement
    int ProgramMeasurements = 0;        // the file ends before these measurements of its program
};
LoadedRunState& LoadedRun();

// TemplateLoadMode: the next load takes only the protocol of a file; set by the protocol page's
// template opener, cleared by every load however it ends.
extern bool TemplateLoadMode;

// The settings the load reads (the other-settings form, the processing switches).
struct LoadSettings {
    int ExposureChoice = 0;          // 0 "Normal", 1 "First_expo", 2 "Second_expo"
    bool NegativePcr = false;        // NegativePCR_ToolButton down
    bool ViewCalibrationData = false;
    bool UseDtNorm = false;
    bool CalCoefFromFile = false;
    std::filesystem::path CalibrationFile;  // program folder's "Calib.clb"
    bool UseCrossTalk = false;
    bool UnequalPlate = false;
    bool UnequalChannel = false;
    bool DependOnExpo = false;
    // The instrument's crosstalk files chosen in the settings; each returns false when the file
    // cannot be read. Empty: not chosen.
    std::function<bool(int tubeCount, CrossTalkMatrixTable&)> ReadCrossTalkMatrixFile;
    std::function<bool(SpectralTableList&)> ReadSpectralFile;
};

struct LoadRequest {
    std::filesystem::path Path;
    LoadSender Sender = LoadSender::CurrentRun;
    bool TemplateMode = false;
    int DeviceType = 0;     // DeviceType of the program; the extension may change it
    double ProgramVersion = 0.0;
    LoadSettings Settings;
    ResultFileTexts Texts;
    // The read's progress: the line being read and the file's line count.
    std::function<void(std::size_t line, std::size_t lines)> Progress;
};

// Where a load puts what it read.
struct LoadTargets {
    TestTable* Tests = nullptr;
    int* CountTest = nullptr;
    ReportFormsList* ReportForms = nullptr;
    RunBuffers* Run = nullptr;
    AnalysisFrameData* Frame = nullptr;
    LoadedRunState* State = nullptr;
    TestPreference* DefaultPreference = nullptr;  // AnalysisDefaultPreference
    // The patient records: replaced by the file's (emptied when it has none), so that no
    // record of the run loaded before is kept for this one. Left alone in template mode.
    MedicInfoList* MedicInfo = nullptr;
};
// The program-wide ones: Test_Table, Count_Test, LoadedRunBuffers(), LoadedRun(),
// AnalysisDefaultPreference, the main window's MedicInfoList and the frame.
LoadTargets ProgramLoadTargets(AnalysisFrameData& frame, ReportFormsList& reportForms);

struct LoadOutcome {
    enum class Status {
        Loaded,
        FileAbsent,        // "File is absent!"
        NewerVersion,      // UpdateVersion_str: NewerVersion
        Failed,            // "Error when open file!": Problem
    };
    Status status = Status::Failed;
    double NewerVersion = 0.0;
    std::string Problem;                   // file, line and reason
    std::vector<ResultLoadMessage> Messages;
    bool TemplateProtocolTaken = true;     // template mode: every test was found
    int DeviceType = 0;                    // the device type in force after the load
    bool DeviceTypeChanged = false;
    bool Ok() const { return status == Status::Loaded; }
};

// The message box texts of the outcome (English built-ins of the design; the frame replaces
// the keyed ones by their localised texts).
inline constexpr const char* kFileAbsentText = "File is absent!";
inline constexpr const char* kOpenErrorText = "Error when open file!";
inline constexpr const char* kAttentionCaption = "Attention!";

// The load of one file. Nothing the targets hold changes unless the whole file was read:
// a damaged file leaves the run loaded before as it was.
LoadOutcome LoadResultFile(const LoadRequest& request, const LoadTargets& targets);

// The steps after the sections that fill the loaded structures before they are swapped in:
// conversion of the readings, negative curves, the crosstalk correction, the working and stage
// copies and the standards of the tests. Public for the benchmarks and tests.
void FinishLoadedRun(LoadedResultFile& loaded, const LoadSettings& settings, CrosstalkMatrices& crosstalk,
                     std::vector<std::uint8_t>* repeatSwitched);

}  // namespace lumora
