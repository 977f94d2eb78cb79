// Reading a result file into new structures: the header, the file's own tests, the family
// settings, the tubes and samples, the instrument's data and the measurement lines placed into
// run buffers. Nothing the program holds is changed; the load procedure swaps the result in.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resultfile/result_file_model.h"
#include "resultfile/result_file_text.h"
#include "analysedrun/run_buffers.h"
#include "testdefs/test_info.h"

namespace lumora {

// Localised texts the reader puts into what it reads (the analysis and protocol frames' keys
// of the same names); the built-in texts where the design gives them.
struct ResultFileTexts {
    std::string Variant_1_str = "Вар_1";
    std::string Variant_2_str = "Вар_2";
    std::string BiocenoseComments_str;
    // The frame's name list of internal-control targets (names separated by ","); its first
    // line decides which channels of a family tube are internal controls.
    std::string TargetNameList;
};

struct ResultReadOptions {
    std::string FileName;      // named in messages
    bool TemplateMode = false; // only the protocol is taken
    int DeviceType = 0;        // the device type the load has set (from the extension)
    // The tube count named by the file's crosstalk heading chooses the device type when it is
    // the count of one (a file given a wrong extension is read as the plate it was measured on).
    bool PlateKindFromFile = false;
    bool ReAnalysis = false;   // a re-read after a change of settings: selection and colours stay
    // Template mode: the program's test table, in which the template's tests are looked up.
    const TestTable* ProgramTests = nullptr;
    int ProgramTestCount = 0;
    // Calibration: View_CalibrationData_Analysis before the file's preferences set it, and
    // CalCoef_FromFile with the program folder's "Calib.clb".
    bool ViewCalibrationData = false;
    bool CalCoefFromFile = false;
    std::filesystem::path CalibrationFile;
    ResultFileTexts Texts;
    // Told the index of the line being read and the file's line count, line by line (the
    // measurement lines included) while a file is read.
    std::function<void(std::size_t line, std::size_t lines)> Progress;
};

// What a load tells the user once it is done (the frame shows them in message boxes).
struct ResultLoadMessage {
    enum class Kind {
        DeviceChannelsMissing,    // CheckDeviceChannels: Names, Serial
        UnmeasuredChannels,       // WarnUnmeasuredChannels: Names
        CalibrationOutOfRange,    // "Error in calibration coefficients!"; Line
        TemplateTestAbsent,       // TestAbsent_str and Names (the test's name)
        InvalidData,              // InValid_Data_str: lines the instrument marked invalid were skipped
        TubeTestAbsent,           // TubeTestAbsent_str: Names (the tubes' wells)
        CutMeasurementLine,       // Names and Line: the file and its measurement line cut short;
                                  // Unused of Total: the measurement lines not used
        DamagedMeasurementLine,   // as CutMeasurementLine, for a line with a value that is no
                                  // number or out of range
        UnmarkedMeltingMeasurements,  // Names: the file; Unused of Total: the measurements whose
                                      // melting lines were not used (no mark in their first line)
        CutMeasurement,           // Names and Line: the file ends, at a line end, inside the
                                  // measurement whose first line that is; Unused of Total as above
        ShortRun,                 // Names and Line: the file ends after its Unused whole
                                  // measurements (Line ends the last) of the program's Total,
                                  // without the seal of the run's end
    };
    Kind kind;
    std::string Names;
    std::string Serial;
    int Line = 0;
    int Unused = 0;
    int Total = 0;
    bool operator==(const ResultLoadMessage&) const = default;
};

struct LoadedResultFile {
    ResultFileContent Content;
    std::vector<TEST_INFO> Tests;  // the file's tests, CountTest of them (none in template mode)
    int CountTest = 0;
    RunBuffers Run;         // raw words and header words placed; curves not yet converted
    MeasurementCounts Counts;
    int DeviceType = 0;
    int TubeCount = 96;
    bool TemplateTestsFound = true;  // template mode: every tube's test is in the program's table
    bool HasCrossTalkSections = false;
    bool ChannelWarningShown = false;  // one channel warning per load  // the text holds both "$CrossTalk_Optic:$" and "$CrossTalk_Spectral:$"
    std::vector<ResultLoadMessage> Messages;
};

// Largest file the reader takes; larger files are refused as damaged.
inline constexpr std::size_t kMaxResultFileBytes = 64u * 1024u * 1024u;

// Throws ResultFileError naming the file and the line when the text is damaged or hostile.
LoadedResultFile ReadResultFileBytes(std::string_view bytes, const ResultReadOptions& options);
// Reads the file first; a file that cannot be read throws ResultFileError too.
LoadedResultFile ReadResultFile(const std::filesystem::path& file, const ResultReadOptions& options);

// CheckResultFileVersion: the number of the first line ("%s %lf") when it is greater than the
// program's version, else nothing (file not opened, no number, not greater).
std::optional<double> NewerResultFileVersion(const std::filesystem::path& file, double programVersion);

// Starts a test entry from the values of its kind, before the file's sections fill it.
void StartResultTestEntry(TEST_INFO& test, int kind, const ResultFileTexts& texts);

}  // namespace lumora
