// The main window's openers of the test analysis settings: the analysis frame's
// analysis-parameters dialog and the options dialog's fit-parameter dialog.
#pragma once

#include <QDialog>

#include <functional>

namespace lumora {

class TAnalysisPCR;
class TCreate_Protocol;
class TOptions_Form;

// Runs a settings dialog modally (tests answer it); unset: exec().
extern std::function<int(QDialog&)> RunSettingsDialog;

// Gives the frame its analysis-parameters dialog: the context of the frame's chosen test and
// analysis kind, the run's block and the program's report forms.
void InstallAnalysisSettingsDialog(TAnalysisPCR& frame, TCreate_Protocol& protocol, QWidget* parent);
// The options dialog's fit-parameter dialog on its own curve-fit controls.
void OpenFitParameters(TOptions_Form& options);

}  // namespace lumora
