// The main window's service tools of the instrument diagnostics menu: the command console,
// the memory-card block viewer and the tube-height measurement.
#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "device/ui/diagnostic_form.h"
#include "device/ui/sd_form.h"
#include "device/ui/size_tube_form.h"
#include "shell/main_state.h"
#include "shell/preferences.h"

namespace lumora {

// Item finds the actions by name, so BuildMenus has to run first.
void TMainForm::BuildDiagnostics() {
    Diagnostic_Form = new TDiagnostic_Form(link_.get(), this);
    connect(Item("CommadsString_submenu"), &QAction::triggered, this, &TMainForm::DialogClick);
    connect(Item("ReadSD_submenu"), &QAction::triggered, this, &TMainForm::ReadSD_submenuClick);
    connect(Item("MeasTube_submenu"), &QAction::triggered, this, &TMainForm::MeasTube_submenuClick);
}

void TMainForm::DialogClick() {
    // A console already open is left as it is; going on would clear the text in its memo.
    if (Diagnostic_Form->isVisible()) return;
    Diagnostic_Form->Memo1->clear();
    Diagnostic_Form->show();
    Diagnostic_Form->raise();
    Diagnostic_Form->activateWindow();
}

void TMainForm::ReadSD_submenuClick() {
    // The form lives on the stack, so RunServiceTool, when set in place of exec(), must be done
    // with it before it returns.
    TForm_SD form(Link(), MainForm().LanguageFile, this);
    if (RunServiceTool) RunServiceTool(form);
    else form.exec();
}

void TMainForm::MeasTube_submenuClick() {
    // The form takes the link by reference here, while the card viewer takes the pointer, so
    // without a link no window opens.
    if (!Link()) return;
    TForm_SizeTube form(*Link(), MainForm().LanguageFile, std::filesystem::path(Application_Dir) / "Timer.bmp", this);
    if (RunServiceTool) RunServiceTool(form);
    else form.exec();
}

}  // namespace lumora
