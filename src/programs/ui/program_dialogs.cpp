/*
 * Runs the program editor's modal dialogs as local objects that live for one exec call. The
 * template dialog works on the caller's block list; the level dialogs work on a grid adapter over
 * the model and on the editor's shared values.
 */
#include "programs/ui/program_dialogs.h"

#include <algorithm>

#include "programs/level_dialog_input.h"
#include "programs/ui/gradient_form.h"
#include "programs/ui/incr_temperature.h"
#include "programs/ui/mc_editor.h"
#include "programs/ui/template_form.h"

namespace lumora::ui {

bool RunTemplateDialog(std::vector<std::string>& blockCode, QWidget* parent) {
    TTemplate_Form form(blockCode, parent);
    return form.exec() == QDialog::Accepted;
}

void RunLevelDialog(LevelDialogKind kind, ProgramEditor& model, QWidget* parent) {
    // Declared outside the switch so that it outlives the form that refers to it.
    EditorLevelGrid grid(model);
    switch (kind) {
        case LevelDialogKind::Gradient: {
            TGradient_Form form(grid, LevelValue, model.DeviceType, parent);
            form.GradientLine = model.GradientLineOfCurrentLevel();
            // The model counts gradient types from 1, the form from 0: type 2 becomes index 1, and
            // type 0 also becomes index 0.
            form.GradientTypeIndex = std::max(0, model.GradientType - 1);
            form.exec();
            // Called after a cancel too; GradientAccepted tells the model which it was.
            model.SetGradientLineOfCurrentLevel(form.GradientLine, form.GradientAccepted, form.GradientTypeIndex);
            break;
        }
        case LevelDialogKind::TimeIncrement:
        case LevelDialogKind::TempIncrement: {
            TIncr_Temperature form(grid, LevelValue, DialogCycles, IncrementKind, parent);
            form.exec();
            break;
        }
        case LevelDialogKind::MeltingStep: {
            TMC_Editor form(grid, LevelValue, DialogCycles, parent);
            form.exec();
            break;
        }
        default: break;
    }
}

}  // namespace lumora::ui
