// The question the main window asks before its page changes while the protocol holds changes
// that were not applied, and what each answer does; the window supplies the box and the
// protocol actions, so the rules are tested without one.
#pragma once

#include "shell/close_sequence.h"

namespace lumora {

// The window's side of the question.
class PageChangingActions {
public:
    virtual ~PageChangingActions() = default;
    // "ProtocolChange_str", caption Attention_str, warning icon, Yes/No/Cancel.
    virtual CloseAnswer AskProtocolChange() = 0;
    // TMainForm::Apply_ProtocolClick: false when the protocol was not applied.
    virtual bool ApplyProtocol() = 0;
    // The protocol frame reloads from the next run's arrays (nextRun) or from the open
    // analysis, and its Apply_Button is disabled.
    virtual void ReloadProtocol(bool nextRun) = 0;
};

// What the question looks at.
struct PageChangingState {
    bool ApplyEnabled = false;     // the protocol frame's Apply_Button
    bool PointerOverTab0 = false;  // the mouse pointer lies over the protocol page's tab
    int WorkStep = 1;
};

// TMainForm::PageControl1Changing: true when the page may change.
bool PageControl1Changing(const PageChangingState& state, PageChangingActions& actions);

}  // namespace lumora
