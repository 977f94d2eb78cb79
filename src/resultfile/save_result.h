// Saving the analysed result: the proposed name, the device extension, the safe write of the
// whole file, and what a save by the user changes (and does not change when it fails).
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "resultfile/recent_results.h"
#include "shell/date_time_text.h"
#include "resultfile/result_file_writer.h"

namespace lumora {

// The naming template of the further preferences ("\Preference\Others\TemplateFileName").
struct ResultNaming {
    bool Template = false;
    bool NumberTemplate = false;
    std::string Caption = "Protocol";
    std::string DateFormat = "d mmmm h nn";
    std::string NameTemplate_str = "ПЦР_";
};

// The name the save dialog proposes: the open file's own path, else a name of the naming
// template or of NameTemplate_str kept to file-name characters (SafeFileNamePart).
std::string ProposedResultName(const ResultNaming& naming, const std::string& resultFileName,
                               const std::string& runNumProtocol, const std::tm& now);

// The chosen name with the device extension appended when its own extension differs.
std::string WithDeviceExtension(const std::string& path, int deviceType);

// True when the path is the temporary copy (it holds TempFileBase + "_TMP_result").
bool IsTemporaryResultPath(const std::string& path, const std::string& tempFileBase);

struct SaveOutcome {
    bool ok = false;
    bool lossy = false;       // a text had characters code page 1251 cannot hold
    std::string message;      // what went wrong, naming the file
};
inline constexpr const char* kSaveProblemText = "There is a problem when saving the file!";
inline constexpr const char* kCreateProblemText = "Not possible create file with result...";

// TAnalysisPCR::WriteResultFile: the whole file through a temporary file in the same folder,
// fsync and rename, so the file at the path is the old one or the new one, never a part. A file
// that cannot be made at all is reported with kCreateProblemText, a failed write or replacement
// with kSaveProblemText, each followed by the reason.
// A private file is the owner's alone (0600) whatever the umask.
SaveOutcome WriteResultFile(const std::filesystem::path& path, const ResultFileSource& source, bool privateFile = false);

// The end of a save by the user: on success the path becomes LastResultFileName, the report
// library is told (when it supplied its function) and the open protocol counts as unchanged. A
// failed save changes none of them.
SaveOutcome SaveResultByUser(const std::filesystem::path& path, const ResultFileSource& source,
                             std::string& lastResultFileName, Result_INFO& snapshot,
                             const std::function<void()>& saveCalculatedResultsToLM);

}  // namespace lumora
