// The saves of the loaded run: by the user through the save dialog, and without a sender to the
// temporary copy that a re-analysis reads back; the file's format version after a save.
#include "workspace/ui/analysis_pcr.h"

#include <QFileInfo>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "analysis/ui/analysis_result_form.h"
#include "platform/ui/qt_text.h"
#include "platform/version_constants.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "resultfile/load_procedure.h"
#include "resultfile/recent_results.h"
#include "resultfile/result_file_writer.h"
#include "resultfile/save_result.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/sample_info_xml.h"
#include "testdefs/held_tests.h"

namespace lumora {

namespace {

// The warning that names the used tubes whose names lose characters in the file (empty: none).
std::string LostNamesWarning(const ResultFileContent& content) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < content.Tubes.Name.size(); ++k)
        if (content.Tubes.Used[k] != 0) names.push_back(content.Tubes.Name[k]);
    return LostCharactersWarning(MainForm().Messages.LostCharacters_str, SamplesLosingCharacters(names));
}

}  // namespace

ResultFileSource TAnalysisPCR::SavingSource(ResultFileContent& content) const {
    const LoadedRunState& loaded = LoadedRun();
    content = loaded.Content;
    content.Tubes = TubesOfFrame(Data, loaded.Content.Tubes);
    content.Header.NumProtocol = Data.ProtocolNumber;
    content.AnalysisDefaultPreference = AnalysisDefaultPreference;
    content.SampleInfoText = WriteSampleInfoXml(MainForm().MedicInfoList);
    ResultFileSource source;
    source.Kind = ResultWriterKind::Saving;
    source.Content = &content;
    // The run's own tests, also while the table holds the laboratory's for the next run.
    int32_t count = 0;
    source.Tests = OpenedRunTests(Test_Table, Count_Test, KeptTests(), count).Records(count);
    source.CountTest = count;
    source.DeviceType = loaded.DeviceType;
    source.Run = &LoadedRunBuffers();
    source.Counts = &loaded.Counts;
    source.ProgramVersion = BuildProgramVersion();
    source.VersionText = platform::kVersionText;
    source.Variant_1_str = Text("Variant_1_str");
    source.Variant_2_str = Text("Variant_2_str");
    return source;
}

bool TAnalysisPCR::SaveTemporaryResult() {
    auto& state = MainForm();
    // Without a temporary folder (reported at start) there is no copy to write.
    if (ui::AnalysisFormOpen.load() || !LoadedRun().Loaded || state.TempFileBase.empty()) return false;
    const std::string path = TempResultPath(state.TempFileBase, state.DeviceType);
    std::vector<std::string>& files = state.TempResultFiles;
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    return WriteResultFile(path);
}

bool TAnalysisPCR::WriteResultFile(const std::string& path) {
    if (ui::AnalysisFormOpen.load() || !LoadedRun().Loaded) return false;
    ResultFileContent content;
    const ResultFileSource source = SavingSource(content);
    // Said before the file is written: the copy read back holds "?" in those names.
    if (const std::string lost = LostNamesWarning(content); !lost.empty())
        Message(QMessageBox::Warning, MainForm().Messages.Attention_str, lost);
    const SaveOutcome outcome = lumora::WriteResultFile(path, source);
    if (!outcome.ok) {
        Message(QMessageBox::Critical, MainForm().Messages.Error_str, outcome.message);
        return false;
    }
    Data.FileVersion = BuildProgramVersion();
    ShownFileRewritten(path);
    return true;
}

void TAnalysisPCR::ShownFileRewritten(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::equivalent(path, Data.ResultFileName, ec)) return;
    LoadedRun().Sealed = false;
    Image_Safety->hide();
}

std::string TAnalysisPCR::WriteRecoveryCopy(const std::string& path) {
    if (ui::AnalysisFormOpen.load()) return "an analysis holds the run";
    if (!LoadedRun().Loaded) return "no run is loaded";
    ResultFileContent content;
    const SaveOutcome outcome = lumora::WriteResultFile(path, SavingSource(content), true);
    return outcome.ok ? std::string() : outcome.message;
}

bool TAnalysisPCR::SaveResult_ButtonClick(const QString& senderName) {
    if (senderName.isEmpty()) return SaveTemporaryResult();
    return SaveByUser();
}

bool TAnalysisPCR::SaveByUser() {
    if (ui::AnalysisFormOpen.load() || !LoadedRun().Loaded) return false;
    LoadedRunState& loaded = LoadedRun();
    const int deviceType = loaded.DeviceType;
    const std::string ext(ResultExtension(deviceType));
    const OtherStoredSettings& other = OtherPreferences().Members;
    ResultNaming naming;
    naming.Template = other.TemplateOn;
    naming.NumberTemplate = other.TemplateNumber;
    naming.Caption = other.TemplateCaption;
    naming.DateFormat = other.TemplateFormatted;
    naming.NameTemplate_str = ViewText("NameTemplate_str");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string proposed = ProposedResultName(naming, Data.ResultFileName, Run_NumProtocol, local);
    SaveDialog_result->SetFilter(Q(ViewText("FilterDialog_0_str") + ": *" + ext + "; | *" + ext + ";"));
    SaveDialog_result->SetTitle(Q(ViewText("TitleDialog_0_str")));
    SaveDialog_result->SetInitialDir(Q(SaveDialogFolder(MainForm().ResultDir)));
    const QString chosen = ChooseSaveFile ? ChooseSaveFile(*SaveDialog_result, Q(proposed)) : QString();
    if (chosen.isEmpty()) return false;
    // The device extension comes first, so that the question names the file that is replaced.
    const std::string path = WithDeviceExtension(chosen.toStdString(), deviceType);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && (!ConfirmOverwrite || !ConfirmOverwrite(Q(path)))) return false;
    ResultFileContent content;
    const ResultFileSource source = SavingSource(content);
    if (const std::string lost = LostNamesWarning(content); !lost.empty())
        Message(QMessageBox::Warning, MainForm().Messages.Attention_str, lost);
    const SaveOutcome outcome = SaveResultByUser(path, source, loaded.LastResultFileName, loaded.Snapshot, {});
    if (!outcome.ok) {
        Message(QMessageBox::Critical, MainForm().Messages.Error_str, outcome.message);
        return false;
    }
    Data.FileVersion = BuildProgramVersion();
    ShownFileRewritten(path);
    // The file now holds the edited sample information too.
    SampleInfoEdited = false;
    // The file now holds the frame's protocol and its tests: the snapshot is taken again from it,
    // so that what is changed after this save is asked about again.
    loaded.Content.Tubes = content.Tubes;
    loaded.Snapshot = TakeResultInfo(content.Tubes, Data.TubeCount, source.Tests, source.CountTest, content.Header.Program);
    loaded.Snapshot.Valid = true;
    ResultChanged = false;
    std::error_code exists;
    if (std::filesystem::is_regular_file(path, exists)) Data.SavedResultName = path;
    if (ReportLib && ReportLib->Library) ReportLib->Library->SaveCalculatedResultsToLM();
    return true;
}

}  // namespace lumora
