// The main window's side of a page change the user asks for: the question about unapplied
// protocol changes before the page goes, and the protocol's application to the next run.
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>

#include "app/zentrivo/main_form.h"
#include "device/instrument_state.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/load_procedure.h"
#include "shell/list_helpers.h"
#include "shell/main_state.h"
#include "shell/page_change.h"
#include "testdefs/test_info.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

class WindowPageChangingActions : public PageChangingActions {
public:
    explicit WindowPageChangingActions(TMainForm& form) : form_(form) {}

    CloseAnswer AskProtocolChange() override {
        if (form_.AskProtocolChange) return form_.AskProtocolChange();
        const auto& m = MainForm().Messages;
        const auto button = QMessageBox::warning(&form_, Q(m.Attention_str), Q(m.ProtocolChange_str),
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (button == QMessageBox::Yes) return CloseAnswer::Yes;
        if (button == QMessageBox::No) return CloseAnswer::No;
        return CloseAnswer::Cancel;
    }
    bool ApplyProtocol() override { return form_.Apply_ProtocolClick(); }
    void ReloadProtocol(bool nextRun) override {
        form_.Create_Protocol1->LoadProtocolFromArrays(nextRun ? kTargetNextRun : kTargetAnalysis);
        form_.Create_Protocol1->Apply_Button->setEnabled(false);
    }

private:
    TMainForm& form_;
};

}  // namespace

bool TMainForm::PageControl1Changing(bool pointerOverTab0) {
    WindowPageChangingActions actions(*this);
    const PageChangingState state{Create_Protocol1->Apply_Button->isEnabled(), pointerOverTab0, MainForm().WorkStep};
    return lumora::PageControl1Changing(state, actions);
}

bool TMainForm::GuardPageChange(QObject* watched, QEvent* event, const QPoint& pointer) {
    if (!Create_Protocol1->Apply_Button->isEnabled()) return false;
    QTabBar* bar = PageControl1->tabBar();
    const int before = PageControl1->currentIndex();
    int target = before;
    {
        // The tab bar and the page control handle the event as ever, but the page they choose
        // is taken back before anything shows it; it is made current once the question allows.
        const QSignalBlocker blockBar(bar);
        const QSignalBlocker blockPages(PageControl1);
        watched->event(event);
        target = bar->currentIndex();
        if (target != before) bar->setCurrentIndex(before);
    }
    if (target == before) return true;
    const bool overTab0 = bar->tabRect(0).contains(bar->mapFromGlobal(pointer));
    // The question is a modal box: it waits until the event that asked for the change is done.
    QTimer::singleShot(0, this, [this, target, overTab0] {
        if (PageControl1->currentIndex() == target) return;
        if (PageControl1Changing(overTab0)) PageControl1->setCurrentIndex(target);
    });
    return true;
}

bool TMainForm::Apply_ProtocolClick() {
    auto& state = MainForm();
    TCreate_Protocol* frame = Create_Protocol1;
    // The program of the first row's test becomes the current program, unless a run is
    // followed (its program stays on the Program page).
    const int test = RowTest(frame->State, 1);
    std::string text;
    if (ValidTest(test, Count_Test)) {
        for (const char c : Test_Table[test].Text_Program) {
            if (c == ';') text += "\r\n";
            else text += c;
        }
    }
    const bool takesProgram = !Instrument().RunActive && Count_Test > 0 && !Trimmed(text).empty();
    // On the analysis step the protocol goes into the open run, which is then read again: a
    // program that cannot be opened refuses the protocol before any of it is written.
    if (state.WorkStep == 3 && takesProgram && !ProgramPage1->ProgramOpens({}, text)) {
        frame->Grid_Protocol->setFocus();
        return false;
    }
    if (!frame->ApplyProtocol()) {
        frame->Grid_Protocol->setFocus();
        return false;
    }
    // The records of the protocol applied: the open run's on the analysis step, else the next run's.
    ResetMedicInfoList(state.WorkStep == 3 ? state.MedicInfoList : NextRunMedicInfo, true, frame->State.SampleNames);
    if (takesProgram && !ProgramPage1->OpenProgramFile({}, text)) {
        // The protocol is the next run's, the program before it stays current: the start
        // refuses until another program is chosen or a protocol applied again.
        if (state.WorkStep != 3) {
            unopenedProgramReason_ = ProgramPage1->LastProblemText().toStdString();
            programLeftCurrent_ = ProgramPage1->CurrentProgram();
        }
        return true;
    }
    if (state.WorkStep != 3) unopenedProgramReason_.clear();
    frame->Apply_Button->setEnabled(false);
    // On the analysis step the open run is saved with the applied protocol to its temporary
    // copy and read back from it, so that it is analysed again. A copy that could not be
    // written is not read: an older copy would take the applied protocol back.
    if (state.WorkStep == 3 && LoadedRun().Loaded && AnalysisPCR1->SaveTemporaryResult())
        AnalysisPCR1->Open_ResultClick("Apply_Button");
    return true;
}

}  // namespace lumora
