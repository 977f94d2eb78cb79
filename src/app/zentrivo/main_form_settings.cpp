/*
 * Wires two modal settings dialogs to the windows that open them. The analysis frame gets a stored
 * callback that collects its current choices and the program-wide tables into a context and shows
 * the dialog on it; the options form's dialog is opened directly. Both go through Run, so
 * RunSettingsDialog can stand in for exec().
 */
#include "app/zentrivo/main_form_settings.h"

#include "interpretation/interpretation_texts.h"
#include "protocol/tube_preferences.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/options_form.h"
#include "testdefs/report_library.h"
#include "testsettings/ui/additional_preference_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "analysedrun/analysis_kind_view.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

std::function<int(QDialog&)> RunSettingsDialog;

namespace {

int Run(QDialog& dialog) { return RunSettingsDialog ? RunSettingsDialog(dialog) : dialog.exec(); }

}  // namespace

void InstallAnalysisSettingsDialog(TAnalysisPCR& frame, TCreate_Protocol& protocol, QWidget* parent) {
    // The callback keeps references to frame and protocol, so both must outlive its last call. The
    // context is built anew per call and follows the current selection.
    frame.SetParametersDialog([&frame, &protocol, parent](int tag) {
        ParametersContext c;
        c.Tag = tag;
        c.Tests = &Test_Table;
        c.TestCount = Count_Test;
        // With nothing selected, currentData().toInt() would give 0, which reads as a test number;
        // blank text therefore gives -1.
        c.ChosenTest = frame.Test_Type->currentText().trimmed().isEmpty() ? -1 : frame.Test_Type->currentData().toInt();
        for (int i = 0; i < frame.Test_Type->count(); ++i) c.ListedTests.push_back(frame.Test_Type->itemData(i).toInt());
        c.AnalysisKind = TypeItemKind(frame.TypeANALYSIS->currentIndex());
        c.RunPreference = &AnalysisDefaultPreference;
        c.FrameMutation = &FrameMutationValues;
        c.ReportForms = &protocol.TestsFile.ReportFormList;
        c.CalCoefFromFile = &CalCoef_FromFile;
        // The outside report library serves the Cp_All settings while the dialog is open.
        const std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(ReportLibrary::DefaultFile());
        ParametersHosting hosting;
        // A borrowed pointer: library is declared before dialog and so is destroyed after it.
        hosting.ReportLib = library.get();
        hosting.NameTable = LocalizeInterpretationTexts(MainForm().LanguageFile).MultiLangValue;
        hosting.RunDialog = [](QDialog& d) { return Run(d); };
        TParametersAnalysis_Form dialog(parent, c, hosting);
        Run(dialog);
        frame.update();
        // The answer comes from Applied, not from Run's return value: 1 when applied, otherwise 2.
        return dialog.Applied ? 1 : 2;
    });
}

void OpenFitParameters(TOptions_Form& options) {
    TAdditionalPreference_Form dialog(&options, options.leng_linFitting, options.depth_checkLinFit, options.num_exp_fit);
    dialog.Tag = 2;
    Run(dialog);
}

}  // namespace lumora
