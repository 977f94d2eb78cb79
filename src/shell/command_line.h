// The command line of the main program: the import-start test of the entry, the options
// record the first show fills from the switches, the mode the switches choose, and the
// result file an archive-mode start opens.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// The command-line options, fields in the order the record always had.
struct PARAM_STR {
    bool Import = false;
    bool TestInfo = false;
    bool ExportAfterOpen = false;
    bool ExitAfterExport = false;
    bool ImportTests = false;
    bool ResultFileArg = false;
    bool SaveAs = false;
    bool Exit = false;
    bool NoMessages = false;
    bool Convert = false;
    std::string ImportFile;
    std::string TestInfoFile;
    std::string ImportTestsFile;
    std::string SaveAsFile;
    std::string ConvertFile;
    bool ImportAutoApply = false;
    bool operator==(const PARAM_STR&) const = default;
};

// Error boxes of the switches (caption: the main window's error caption).
inline constexpr const char* kImportFileAbsentText = "Import File is absent!";
inline constexpr const char* kTestInfoFileAbsentText = "TestIni File is absent!";
inline constexpr const char* kSaveAsFileAbsentText = "SaveAz File is absent!";
inline constexpr const char* kSaveAsFormatText = "Invalid format for SaveAz File!";
inline constexpr const char* kImportTestsFileAbsentText = "ImportTests File is absent!";
inline constexpr const char* kConvertFileAbsentText = "Convert File is absent!";
// Shown with the argument when the result file of an archive-mode start cannot be found.
inline constexpr const char* kOpenFileErrorText = "Произошла ошибка при открытии файла: ";

// Tells whether a path names an existing regular file (tests give their own).
using FileExistsFunction = std::function<bool(const std::string&)>;
bool FileExistsOnDisk(const std::string& path);
// "<path>: not a regular file" when the path names something on disk that is not a regular
// file (a folder, a FIFO, a device, a link to one); nothing for a regular or a missing file.
std::optional<std::string> NotRegularFileText(const std::string& path);

// Entry step 1: at least two arguments, the first trimmed is "-import" (case-sensitive)
// and the second names an existing file. Arguments exclude the program's own path.
bool IsImportStart(const std::vector<std::string>& args, const FileExistsFunction& exists = FileExistsOnDisk);

// True for ".r96", ".384", ".r48" and ".192" as written (case-sensitive) at the end.
bool HasResultFileExtension(const std::string& path);

struct CommandLineParse {
    PARAM_STR Params;
    // The error boxes to show, in the order the switches came.
    std::vector<std::string> Errors;
    // "/Import" was accepted: the protocol's operator list becomes the guest alone.
    bool OperatorListToGuest = false;
};

// The first show's reading of the switches (exact, case-sensitive comparisons; an option
// that needs a following argument takes it), then ImportAutoApply.
CommandLineParse ParseCommandLine(const std::vector<std::string>& args,
                                  const FileExistsFunction& exists = FileExistsOnDisk);

enum class StartMode {
    StartupForm,  // no arguments: the operator chooses on the start-up form
    Instrument,
    Archive,
};

// The mode the command line chooses (first show step 7).
StartMode ModeForCommandLine(const std::vector<std::string>& args, const PARAM_STR& params);

// The result file an archive-mode start opens: the first argument when it contains anywhere
// (case-sensitive) one of the result-file marks, else nothing.
std::optional<std::string> ArchiveFileArgument(const std::vector<std::string>& args);

// The long (absolute, resolved) form of an existing file, at most 800 characters; nothing
// when the file does not exist or the form is longer.
std::optional<std::string> LongPathForm(const std::string& path);

}  // namespace lumora
