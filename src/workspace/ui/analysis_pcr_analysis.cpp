// Make_AnalysisClick: the analysis of the loaded run on a worker in the progress window.
#include "workspace/ui/analysis_pcr.h"

#include <QApplication>

#include <algorithm>
#include <exception>

#include "analysis/ui/analysis_result_form.h"
#include "platform/ui/qt_text.h"
#include "platform/version_constants.h"
#include "protocol/tube_preferences.h"
#include "resultfile/analysis_start.h"
#include "resultfile/load_procedure.h"
#include "resultfile/save_result.h"
#include "shell/main_state.h"
#include "shell/sample_info_xml.h"
#include "shell/preferences.h"

namespace lumora {

void TAnalysisPCR::ShowAnalysisFailure(const std::exception_ptr& error) {
    std::string text = "The analysis failed.";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text += std::string("\n") + e.what();
    } catch (...) {
    }
    Message(QMessageBox::Critical, MainForm().Messages.Error_str, text);
}

void TAnalysisPCR::Make_AnalysisClick() {
    if (ui::AnalysisFormOpen.load()) return;
    RunBuffers& run = LoadedRunBuffers();
    if (!run.Allocated || run.RunFluor.empty()) return;
    AnalysisRequest request = LoadedRunAnalysisRequest(Selection, Test_Table, Count_Test, LoadedRun().Crosstalk, TargetNameList);
    ApplyViewState(request);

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
        Data.RefinedStandards.clear();
        ShowAnalysisFailure(error);
        return;
    }
    const AnalysisReport& report = form.Report();
    // The standards the run refined from its own tubes are this run's: its chart draws them,
    // while the tests keep the kit's, so that every analysis of a run starts from the same
    // standards and no later run or result file takes one run's curves for the kit's.
    Data.RefinedStandards = report.RefinedStandards;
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
    RefreshDerivative();
    emit AnalysisFinished();
}

}  // namespace lumora
