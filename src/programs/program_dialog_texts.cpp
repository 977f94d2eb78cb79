/*
 * Collects the texts of the gradient, increment, melting and template dialogs into one list for
 * code that walks them all.
 */
#include "programs/program_dialog_texts.h"

namespace lumora {

const std::vector<ProgramsMessage>& ProgramDialogMessages() {
    // A constant left out here never reaches the list.
    static const std::vector<ProgramsMessage> messages = {
        kGradientCaption, kGradientHorizontalText, kGradientVerticalText, kGradientStripText,   kIncrementCaption,
        kIncrementTimeName, kIncrementTempName, kIncrementTimeAxis,    kIncrementTempAxis,   kIncrementSeconds,
        kIncrementBottomAxis, kIncrementEnd,    kMeltingCaption,       kMeltingBottomAxis,   kMeltingWarning,
        kTemplateCaption,
    };
    return messages;
}

}  // namespace lumora
