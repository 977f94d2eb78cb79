// The main window's Test menu: the test editor on the operator's test definitions, with what
// it takes from the window (the protocol frame's test file, the program page, the texts).
#include <QApplication>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/wait_window.h"
#include "testdefs/test_info.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora {

bool TMainForm::ProtocolHoldsTubes() const {
    const StringGrid& grid = Create_Protocol1->State.Grid;
    return grid.RowCount() > 1 && !TrimText(grid.Cell(GridCol::TubeType, 1)).empty();
}

void TMainForm::TestSystem_submenuClick() {
    if (ProtocolHoldsTubes()) {
        const QString text = Msg(MainForm().Messages.EditTest_str);
        if (ShowTestMenuWarning) ShowTestMenuWarning(text);
        else QMessageBox::warning(this, Msg(MainForm().Messages.Attention_str), text);
        return;
    }
    // The test list that chooses the test comes with the test manager; the editor opens on
    // the first test and offers every test in its own list.
    RunTestEditor(0, false);
}

void TMainForm::CreateTest_submenuClick() {
    QString refusal;
    if (Count_Test >= MaxTests)
        refusal = Msg(MainForm().Messages.LimitTEST_str) + " " + QString::number(MaxTests);
    else if (ProtocolHoldsTubes())
        refusal = Msg(MainForm().Messages.EditTest_str);
    if (!refusal.isEmpty()) {
        if (ShowTestMenuWarning) ShowTestMenuWarning(refusal);
        else QMessageBox::warning(this, Msg(MainForm().Messages.Attention_str), refusal);
        return;
    }
    RunTestEditor(0, true);
}

void TMainForm::RunTestEditor(int test, bool create) {
    repaint();
    QApplication::processEvents();
    const auto& state = MainForm();
    ui::TestSystemHooks hooks;
    hooks.TestsFile = &Create_Protocol1->TestsFile;
    hooks.TestsWritten = [this] { Create_Protocol1->FillTestList(); };
    hooks.OpenProgramFile = [this](const std::string& lines) { return ProgramPage1->OpenProgramFile({}, lines); };
    hooks.RunProgramEditor = [this](const ui::ProgramEditorRequest& request) { return RunProgramEditor(request); };
    hooks.TakeFirstRecentProgram = [this] {
        if (ProgramPage1->List_Program->count() > 0) ProgramPage1->List_Program->setCurrentIndex(0);
        ProgramPage1->List_ProgramClick();
        return std::make_pair(ProgramPage1->List_Program->currentText().toStdString(), ProgramPage1->CurrentProgram());
    };
    hooks.ClearProtocolUndo = [this] {
        Create_Protocol1->UnDo_Button->setEnabled(false);
        Create_Protocol1->Undo.Clear();
    };
    hooks.ShowWaitWindow = [] { ShowWaitWindow(); };
    hooks.CloseWaitWindow = [] { CloseWaitWindow(); };
    hooks.LanguageFile = state.LanguageFile;
    hooks.Attention_str = state.Messages.Attention_str;
    hooks.BiocenoseNames_str = Create_Protocol1->State.Texts.BiocenoseNames_str;
    hooks.ReportForms = state.ReportForms;
    hooks.ReportFormNames = state.ReportFormNames;
    hooks.ReportFormsListed = true;
    hooks.ResultDir = state.ResultDir;
    hooks.TubeCount = state.TubeCount;
    hooks.IdLang = ID_Lang;
    hooks.FontName = QString::fromStdString(Font_Name);
    hooks.Words = ProgramPage1->Words;

    if (!create) ShowWaitWindow();
    ui::TTestSystem_Form editor(this, std::move(hooks));
    editor.SetEditedTest(test);
    if (create) {
        editor.AddElement_ButtonClick();
        editor.AddElement_Button->hide();
        editor.DeleteElement_Button->hide();
        editor.EditElement_Button->hide();
    } else {
        CloseWaitWindow();
    }
    ui::TestSystem_Form = &editor;
    if (RunTestEditorDialog)
        RunTestEditorDialog(editor);
    else
        editor.exec();
    ui::TestSystem_Form = nullptr;
}

}  // namespace lumora
