// The program editor's dialogs opened for it: the template dialog of the new-program command
// and the level dialogs of the current cell, in the form of the editor window's hooks
// (TForm_Editor::RunTemplateDialog, TForm_Editor::RunLevelDialog).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "programs/program_editor.h"

namespace lumora::ui {

// Shows the template dialog modally; true when it was closed with Apply (Block_Code then holds
// the chosen program, or nothing when the chosen cell gives none).
bool RunTemplateDialog(std::vector<std::string>& blockCode, QWidget* parent);

// Shows the level dialog the model's PrepareLevelDialog chose for its current cell, modally,
// with the editor's LevelValue, DialogCycles and IncrementKind; the gradient's zone line and
// kind go back into the model. The caller runs FinishLevelDialog afterwards.
void RunLevelDialog(LevelDialogKind kind, ProgramEditor& model, QWidget* parent);

}  // namespace lumora::ui
