// Make_AnalysisClick and the saving of the loaded run from the frame.
#include "workspace/ui/analysis_pcr.h"

#include <QApplication>

#include <algorithm>
#include <exception>

#include "analysis/ui/analysis_result_form.h"
#include "platform/version_constants.h"
#include "protocol/tube_preferences.h"
#include "resultfile/analysis_start.h"
#include "resultfile/load_procedure.h"
#include "resultfile/save_result.h"
#include "shell/main_state.h"
#include "shell/sample_info_xml.h"
#include "shell/preferences.h"

namespace lumora {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TAnalysisPCR::Make_AnalysisClick() {
    if (ui::AnalysisFormOpen.load()) return;
    RunBuffers& run = LoadedRunBuffers();
    if (!run.Allocated || run.RunFluor.empty()) return;
    const AnalysisRequest request =
        LoadedRunAnalysisRequest(Selection, Test_Table, Count_Test, LoadedRun().Crosstalk, TargetNameList);

    ui::TAnalysisResult_Form form(window(), MainForm().LanguageFile, Q(Font_Name));
    form.Prepare(Sts_Sort, Selection.FilterOn, Data.McPointsCount > 0);
    // The worker owns the frame's data and the run buffers until the form has closed; the
    // frame's entry points refuse to touch them meanwhile (AnalysisFormOpen).
    AnalysisFrameData* frame = &Data;
    form.SetWork([frame, &run, request](const AnalysisProgress& progress) {
        return lumora::Make_Analysis(*frame, run, &AddRunBuffers(), request, progress);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (Hooks.AnalysisStarting) Hooks.AnalysisStarting();
    form.exec();
    QApplication::restoreOverrideCursor();
    if (const std::exception_ptr error = form.Error()) {
        analysed_ = false;
        std::string text = "The analysis failed.";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text += std::string("\n") + e.what();
        } catch (...) {
        }
        Message(QMessageBox::Critical, MainForm().Messages.Error_str, text);
        return;
    }
    const AnalysisReport& report = form.Report();
    analysed_ = report.Ran;
    lastRequest_ = request;
    if (report.BaseLineTurnedOn) {
        Selection.BaseLineOn = true;
        lastRequest_.Settings.BaseLine_On = true;
    }
    ShowSwitches();
    // The chart turns to the processed curves and the grid to the new results.
    ValidityBlinkOn = false;
    ValidityAllClear = report.ValidityAllClear;
    Source_Data->setChecked(true);
    Source_DataClick();
    FillResultTable(LastSingleChannel);
    if (report.ValidityAllClear) Timer_Validity->stop();
    else Timer_Validity->start();
    for (const AnalysisMessageBox& box : AnalysisMessageBoxes(report, MainForm().LanguageFile))
        Message(box.Error ? QMessageBox::Critical : QMessageBox::Warning, box.Caption, box.Text);
    emit AnalysisFinished();
}

void TAnalysisPCR::RecomputeResults() {
    if (!analysed_ || ui::AnalysisFormOpen.load()) return;
    RunBuffers& run = LoadedRunBuffers();
    if (!run.Allocated) return;
    AnalysisRequest request = lastRequest_;
    request.Settings.BaseLine_On = Selection.BaseLineOn;
    request.Settings.Cp_Method = Selection.CpMethod;
    request.View.FluorType = Selection.FluorType;
    request.View.CpCtMethodItem = Selection.CpCtMethodItem;
    SelectProcessingStage(Data, run, &AddRunBuffers(), request.AddRunLoaded, request.Settings);
    AnalysisReport report;
    lumora::RecomputeResults(Data, run, &AddRunBuffers(), request, report);
    lastRequest_ = request;
}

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
    source.Tests = &Test_Table[0];
    source.CountTest = Count_Test;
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
    const SaveOutcome outcome = lumora::WriteResultFile(path, SavingSource(content));
    if (!outcome.ok) Message(QMessageBox::Critical, MainForm().Messages.Error_str, outcome.message);
    return outcome.ok;
}

bool TAnalysisPCR::SaveResult_ButtonClick(const QString& senderName) {
    if (senderName.isEmpty()) return SaveTemporaryResult();
    if (ui::AnalysisFormOpen.load() || !LoadedRun().Loaded || Data.ResultFileName.empty()) return false;
    ResultFileContent content;
    LoadedRunState& loaded = LoadedRun();
    const SaveOutcome outcome =
        SaveResultByUser(Data.ResultFileName, SavingSource(content), loaded.LastResultFileName, loaded.Snapshot, {});
    if (!outcome.ok) {
        Message(QMessageBox::Critical, MainForm().Messages.Error_str, outcome.message);
        return false;
    }
    // The file now holds the frame's protocol: the snapshot is taken again from it.
    loaded.Content.Tubes = content.Tubes;
    return true;
}

}  // namespace lumora
