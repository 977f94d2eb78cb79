/*
 * Lets the page change at once when nothing awaits applying or the pointer is over tab 0;
 * otherwise the user's answer decides, and a failed apply keeps the page.
 */
#include "shell/page_change.h"

namespace lumora {

bool PageControl1Changing(const PageChangingState& state, PageChangingActions& actions) {
    if (!state.ApplyEnabled || state.PointerOverTab0) return true;
    switch (actions.AskProtocolChange()) {
        case CloseAnswer::Cancel: return false;
        case CloseAnswer::Yes: return actions.ApplyProtocol();
        case CloseAnswer::No:
            // WorkStep 3 reloads from the open analysis, any other step from the next run's
            // arrays.
            actions.ReloadProtocol(state.WorkStep != 3);
            return true;
    }
    return false;
}

}  // namespace lumora
