// The main window's side of the program editor: opening it for the Program page.
#include "app/zentrivo/main_form.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/program_page.h"
#include "shell/main_state.h"

namespace lumora {

void TMainForm::RunProgramEditor(const ui::ProgramEditorRequest& request) {
    ui::TForm_Editor editor(this, MainForm().LanguageFile);
    editor.SetBlockCode(request.BlockCode);
    editor.SetFileName(request.FileName);
    editor.SetDescription(request.Description);
    if (!request.NameProgram.empty()) editor.SetProgramName(request.NameProgram);
    if (request.Volume > 0) editor.SetVolume(request.Volume);
    editor.Model().DeviceType = MainForm().DeviceType;
    editor.ResultDir = [] { return MainForm().ResultDir; };
    editor.AddProgramToList = [this](const std::vector<std::string>& lines) { ProgramPage1->AddProgramToList(lines); };
    editor.exec();
}

}  // namespace lumora
