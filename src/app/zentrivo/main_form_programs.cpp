// The main window's side of the program editor: opening it for the Program page.
#include "app/zentrivo/main_form.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/program_page.h"
#include "shell/main_state.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora {

int TMainForm::RunProgramEditor(const ui::ProgramEditorRequest& request) {
    ui::TForm_Editor editor(this, MainForm().LanguageFile);
    editor.SetBlockCode(request.BlockCode);
    editor.SetFileName(request.FileName);
    editor.SetDescription(request.Description);
    if (!request.NameProgram.empty()) editor.SetProgramName(request.NameProgram);
    if (request.Volume > 0) editor.SetVolume(request.Volume);
    editor.Model().DeviceType = MainForm().DeviceType;
    editor.ResultDir = [] { return MainForm().ResultDir; };
    editor.AddProgramToList = [this](const std::vector<std::string>& lines) { ProgramPage1->AddProgramToList(lines); };
    // While the test editor is open, a saved program becomes the program of its test.
    editor.GiveNameToTestEditor = [](const std::string& name) {
        if (ui::TestSystem_Form) ui::TestSystem_Form->TakeProgramName(name);
    };
    return editor.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace lumora
