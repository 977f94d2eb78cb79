/*
 * Carries a save from the proposed name to the written file and the state that follows from it.
 * WriteResultFile builds all the bytes before it touches the disk and reports a failed write in
 * its SaveOutcome instead of throwing. SaveResultByUser builds on it and changes the caller's
 * state after a success.
 */
#include "resultfile/save_result.h"

#include "platform/file_io.h"
#include "resultfile/result_file_text.h"
#include "shell/file_names.h"

namespace lumora {

std::string ProposedResultName(const ResultNaming& naming, const std::string& resultFileName,
                               const std::string& runNumProtocol, const std::tm& now) {
    std::error_code ec;
    // The open file's own path stays as it is; a name built from the protocol number (an
    // imported plate's id), the caption or the texts keeps to the file-name characters, so
    // that it names a file in the dialog's folder and nowhere else.
    if (!naming.Template) {
        // With the error_code form a path that cannot be examined counts as no file instead of
        // throwing.
        if (!resultFileName.empty() && std::filesystem::is_regular_file(resultFileName, ec)) return resultFileName;
        return SafeFileNamePart(naming.NameTemplate_str + FormatDateTimeText("d_mm_h_nn", now));
    }
    std::string name(TrimView(naming.Caption));
    if (naming.NumberTemplate) name += runNumProtocol;
    const std::string_view format = TrimView(naming.DateFormat);
    if (!format.empty()) {
        // No "_" is put before the date when caption and number gave nothing. Caption "My run"
        // with number "12" and a blank date format ends as "My_run12".
        if (!name.empty()) name += "_";
        name += FormatDateTimeText(format, now);
    }
    return SafeFileNamePart(ReplaceAll(name, " ", "_"));
}

std::string WithDeviceExtension(const std::string& path, int deviceType) {
    const std::string ext(ResultExtension(deviceType));
    // The comparison is exact, case included, and the extension is added, not exchanged: were it
    // ".abc", "run.txt" would become "run.txt.abc".
    return std::filesystem::path(path).extension().string() == ext ? path : path + ext;
}

bool IsTemporaryResultPath(const std::string& path, const std::string& tempFileBase) {
    // An empty base is ruled out first, since otherwise the bare "_TMP_result" anywhere in a path
    // would match.
    return !tempFileBase.empty() && path.find(tempFileBase + "_TMP_result") != std::string::npos;
}

SaveOutcome WriteResultFile(const std::filesystem::path& path, const ResultFileSource& source, bool privateFile) {
    SaveOutcome outcome;
    const ResultFileBytes bytes = BuildResultFileBytes(source);
    // Set before the write, so the flag is valid for a failed save too.
    outcome.lossy = bytes.lossy;
    try {
        if (privateFile) platform::WritePrivateFileAtomically(path, bytes.bytes);
        else platform::WriteFileAtomically(path, bytes.bytes);
        outcome.ok = true;
    } catch (const platform::FileCreateError& e) {
        outcome.message = std::string(kCreateProblemText) + "\n" + e.what();
    } catch (const std::exception& e) {
        outcome.message = std::string(kSaveProblemText) + "\n" + e.what();
    }
    return outcome;
}

SaveOutcome SaveResultByUser(const std::filesystem::path& path, const ResultFileSource& source,
                             std::string& lastResultFileName, Result_INFO& snapshot,
                             const std::function<void()>& saveCalculatedResultsToLM) {
    SaveOutcome outcome = WriteResultFile(path, source);
    if (!outcome.ok) return outcome;
    // Stands before the callback, so the new name is already in place when the report library is
    // told.
    lastResultFileName = path.string();
    if (saveCalculatedResultsToLM) saveCalculatedResultsToLM();
    snapshot.Valid = false;
    return outcome;
}

}  // namespace lumora
