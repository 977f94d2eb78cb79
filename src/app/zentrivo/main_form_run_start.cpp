// The main window's run start: the Run button and menu item, the take-over timer of a run
// found in progress, the window's side of every hook of the run start, the end of a run found
// by the status timer, the result file's finishing step and the LIS notification.
#include <QApplication>
#include <QDate>
#include <cmath>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/zentrivo/main_form.h"

#include <algorithm>

#include "device/instrument_link.h"
#include "device/status_poll.h"
#include "platform/ui/qt_text.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/checksum.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_template.h"
#include "run/barcode_autorun.h"
#include "run/finish_run_file.h"
#include "run/pre_run_checks.h"
#include "run/lis_notify.h"
#include "run/run_controls.h"
#include "run/run_polling.h"
#include "run/run_stop.h"
#include "run/run_start.h"
#include "run/run_video_dir.h"
#include "run/run_state.h"
#include "run/ui/histogram_form.h"
#include "run/ui/on_line.h"
#include "shell/date_time_text.h"
#include "shell/language_file.h"
#include "shell/wait_window.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

// Hands the key presses of a control to a handler that may drop them.
class KeyPressFilter : public QObject {
public:
    // The filter becomes a child of the given parent and is deleted with it. The handler is kept
    // for that whole time, so whatever it captures has to live at least as long as the parent.
    KeyPressFilter(QObject* parent, std::function<bool(QKeyEvent&)> handler)
        : QObject(parent), handler_(std::move(handler)) {}
    // Returning true ends the event here and the watched control does not see the key. When the
    // handler returns false, the event goes on to QObject and then to the control as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is tested first because the cast to QKeyEvent is valid only for a key event;
        // the short circuit keeps other events away from the handler.
        if (event->type() == QEvent::KeyPress && handler_(*static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent&)> handler_;
};

// Warning has no case of its own: it and any later icon without a case come out as the warning
// box.
QMessageBox::Icon BoxIcon(RunIcon icon) {
    switch (icon) {
        case RunIcon::Error: return QMessageBox::Critical;
        case RunIcon::Question: return QMessageBox::Question;
        case RunIcon::Information: return QMessageBox::Information;
        default: return QMessageBox::Warning;
    }
}

}  // namespace

// Wires the window to the run start, the status timer and the stop. statusPoll_, On_Line1 and the
// run panel's controls must exist by now, as they are dereferenced here. To be called once per
// window: a second call would connect the signals again, and one click would then run its handler
// twice.
void TMainForm::BuildRunStart() {
    Comments = new QPlainTextEdit(RunPanel);
    Comments->setObjectName("Comments");
    Comments->setMaximumHeight(60);
    // The field goes to the second place of the panel's layout. With a layout of another type it
    // stays a child of the panel but gets no place from the layout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(RunPanel->layout())) layout->insertWidget(1, Comments);
    RunProgram_Button->setEnabled(true);
    // The signal carries a bool of its own; connected directly to the method, it would arrive as
    // autoRun. The lambda drops it, so a click starts an ordinary run.
    connect(RunProgram_Button, &QPushButton::clicked, this, [this] { RunProgram_ButtonClick(); });
    if (QAction* item = Item("RunProgram_submenu"))
        connect(item, &QAction::triggered, this, [this] { RunProgram_ButtonClick(); });
    // The window is the filter's parent, so the captured this stays valid for as long as the
    // filter is installed.
    Edit_Volume->installEventFilter(new KeyPressFilter(this, [this](QKeyEvent& key) { return Edit_VolumeKeyPress(key); }));
    // Comes for setValue as well as for typing, so a volume set by the run start's SetVolume hook
    // takes the same path through Edit_VolumeChange.
    connect(Edit_Volume, &QSpinBox::valueChanged, this, [this] { Edit_VolumeChange(); });
    connect(Edit_Volume, &QSpinBox::editingFinished, this, [this] { Edit_VolumeExit(); });
    Timer_RunProgram->setSingleShot(true);
    connect(Timer_RunProgram, &QTimer::timeout, this, &TMainForm::Timer_RunProgramTimer);

    // The status timer's part of a run.
    StatusHooks& hooks = statusPoll_->Hooks();
    hooks.StopRun = [this] { On_Line1->Stop_ButtonClick(); };
    hooks.StartCheckFailed = [this] { StartCheckFailed(); };
    hooks.RunCycles = [] { return RunProgramCycles{RunProgramInfo.BlockCycleCounts, RunProgramInfo.TotalCycles}; };
    // Tells whether the stop may go ahead with regard to storage: no hold temperature is set
    // (negative), the block is already less than 5 away from it, or Off_Device is checked. With
    // storage 10, a block at 13.5 gives 3.5 and true; a block at 60 gives 50 and false, unless the
    // box is checked.
    hooks.StopAtStorage = [this] {
        const double storage = RunProgramInfo.HoldTemperature;
        // Without a polling thread the block counts as 0.0, so a storage value of 4 then passes
        // the distance test.
        const double block = onLineThread_ ? onLineThread_->BlockTemperature() : 0.0;
        return storage < 0 || std::abs(storage - block) < 5 || On_Line1->Off_Device->isChecked();
    };
    hooks.OnLinePageActive = [this] { return PageControl1->currentIndex() == 2; };
    hooks.FollowPause = [this](int deviceState) { FollowPause(deviceState); };
    hooks.BarcodeStart = [this] { BarcodeStart(); };
    hooks.ShowRunState = [this](const RunStateShow& show) { ShowRunState(show); };

    // The stop's steps that belong to the run's result file and the LIS.
    RunStopHooks& stop = On_Line1->Hosting.StopHooks;
    // The stop lets the finishing step ask its questions, hence true.
    stop.FinishRunResultFile = [this] { FinishRunResultFile(true); };
    stop.LisNotify = [this](int kind, const std::string& error) { LisNotify(kind, error); };
    stop.ShowProgramEnd = [this] { ShowRunTimes(true); };
    // Reads the request and clears it in one go, so one request is reported once. ImportFile is
    // left as it is, because RunImport reads it afterwards.
    hooks.ImportPending = [] {
        PARAM_STR& params = MainForm().Params;
        const bool pending = params.Import;
        params.Import = false;
        return pending;
    };
    // The frame shows why a file was refused.
    hooks.RunImport = [this] { Create_Protocol1->Import_ProtocolClick(MainForm().Params.ImportFile); };
}

// Shows or hides the splash together with the wait cursor. Qt stacks override cursors, so each one
// set has to be restored once; the test against splashShown_ drops repeated calls and keeps the
// two in step.
void TMainForm::LoadSplash(bool shown, bool selfCheck) {
    if (shown == splashShown_) return;
    splashShown_ = shown;
    if (!shown) {
        CloseLoadSplash();
        QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::filesystem::path picture = std::filesystem::path(Application_Dir) / "Timer.bmp";
    std::error_code ec;
    // The error_code form reports a missing or unreadable path as false instead of throwing. On
    // this way out splashShown_ stays true and the wait cursor stays on, and the later hiding call
    // undoes both.
    if (!std::filesystem::is_regular_file(picture, ec)) {
        RunMessage(RunIcon::Error, MainForm().Messages.Error_str, "Cannot open file \"" + picture.string() + "\"");
        return;
    }
    // The dots remain as the text when the language file has no Label1 entry for this form.
    std::string text = "...";
    if (selfCheck) {
        text = ID_Lang == 0 ? "Диагностика прибора..." : "Self-diagnostics is in progress...";
    } else {
        for (const FormTextEntry& entry : ReadFormTexts("TForm_LoadProgram", MainForm().LanguageFile))
            if (entry.component == "Label1") text = entry.text;
    }
    ShowLoadSplash(text, picture);
}

// Returns true for a key that is to be dropped, which KeyPressFilter turns into a swallowed event.
// Enter is used up by moving on to the comments; the volume field then loses the focus, which ends
// its editing and brings Edit_VolumeExit.
bool TMainForm::Edit_VolumeKeyPress(QKeyEvent& key) {
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        Comments->setFocus();
        return true;
    }
    // Keys that type a character; the others (arrows, Tab, shortcuts) keep their own work.
    const QString text = key.text();
    // Arrows give no text at all and leave here. Ctrl and Alt combinations do too, so copy and
    // paste are not judged as typed characters.
    if (text.size() != 1 || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const char16_t c = text[0].unicode();
    // Tab and Escape do give a one-character text below 0x20 and are let through here, as is
    // Delete (0x7F). Backspace is the exception and goes on to VolumeKeyPasses.
    if ((c < 0x20 && c != '\b') || c == 0x7F) return false;
    // The range test comes first so that only ASCII reaches the cast to char. A Cyrillic letter
    // such as U+0430 is dropped without the cast, which would cut it to 0x30, the digit 0.
    return c > 0x7F || !VolumeKeyPasses(static_cast<char>(c));
}

// Nothing is done while VolumeAfterChange gives no value; the text is then left for further
// typing, and Edit_VolumeExit judges it at the end of editing.
void TMainForm::Edit_VolumeChange() {
    const std::optional<int> volume = VolumeAfterChange(Edit_Volume->cleanText().toStdString());
    if (!volume) return;
    // The value taken back comes here again and is the one the program gets.
    if (*volume != Edit_Volume->value()) {
        // setValue emits valueChanged before it returns, so the nested call has already done the
        // work with the corrected value. Without the return the program would be taken up twice.
        Edit_Volume->setValue(*volume);
        return;
    }
    ProgramPage1->List_ProgramClick();
}

// The range is checked at the end of editing rather than at each key, since a number half typed
// may still be out of range. The default put back passes through Edit_VolumeChange if it differs
// from the field's value.
void TMainForm::Edit_VolumeExit() {
    if (VolumeInRange(Edit_Volume->cleanText().toStdString())) return;
    RunMessage(RunIcon::Warning, MainForm().Messages.Attention_str, MainForm().Messages.VolumePump_str);
    Edit_Volume->setValue(kDefaultVolume);
}

void TMainForm::Timer_RunProgramTimer() {
    Timer_RunProgram->stop();
    RunProgram_ButtonClick();
}

// Puts a yes/no question, first to AskRunQuestion if one is set, then to nobody if the system is
// ending the window, and otherwise to a modal box. The box runs the event loop, so timers and
// queued calls go on while it is open.
RunAnswer TMainForm::AskRun(RunIcon icon, const std::string& caption, const std::string& text, bool withCancel,
                            bool defaultNo) {
    if (AskRunQuestion) return AskRunQuestion(icon, Q(caption), Q(text), withCancel);
    // An end asked by the system has nobody to ask: No (Cancel where the box offers it, as a
    // start under way takes a closed box), and the log says so.
    if (endRequested_) {
        qWarning("Ended by the system: \"%s\" answered %s", text.c_str(), withCancel ? "Cancel" : "No");
        return withCancel ? RunAnswer::Cancel : RunAnswer::No;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(BoxIcon(icon), Q(caption), Q(text), buttons, this);
    // The default button is the one Enter presses; defaultNo is for questions where a hasty Enter
    // should not agree.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return RunAnswer::Yes;
    if (answer == QMessageBox::No) return RunAnswer::No;
    // Reached by Cancel, and by Escape or closing the box where Cancel is offered. With only Yes
    // and No, Qt takes No as the escape button, so closing gives No.
    return RunAnswer::Cancel;
}

// Tells the user something and returns once it is acknowledged. A set ShowRunMessage takes the
// text instead of the box, and it is asked before NoMessages, so it gets the message in either
// case.
void TMainForm::RunMessage(RunIcon icon, const std::string& caption, const std::string& text) {
    if (ShowRunMessage) {
        ShowRunMessage(icon, Q(caption), Q(text));
        return;
    }
    // With messages turned off nothing waits for a click, but the text still reaches the log.
    if (MainForm().Params.NoMessages) {
        qWarning("%s: %s", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(BoxIcon(icon), Q(caption), Q(text), QMessageBox::Ok, this);
    box.exec();
}

void TMainForm::RunNotice(RunIcon icon, const std::string& caption, const std::string& text) {
    // In both of these cases RunMessage opens no box and does not hold up the run, so it can be
    // used as it is.
    if (ShowRunMessage || MainForm().Params.NoMessages) {
        RunMessage(icon, caption, text);
        return;
    }
    // Shown without waiting for the answer: the run it tells of goes on meanwhile.
    auto* box = new QMessageBox(BoxIcon(icon), Q(caption), Q(text), QMessageBox::Ok, this);
    // The box outlives this call, so it is made on the heap and deletes itself when closed. If the
    // window goes first, it takes the box along as its child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// Gives the comments with CR LF line ends, where the edit field has a bare LF: "a\nb" of 3
// characters becomes 4. Going byte by byte is sound for UTF-8, as no byte of a multi-byte
// character equals LF.
std::string TMainForm::CommentsText() const {
    std::string text = Comments->toPlainText().toStdString();
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

// Builds the window's side of the run start afresh for each start. The lambdas hold this and read
// the controls when they are called, not when they are made, so a hook sees what the user or an
// earlier step has changed meanwhile.
RunStartHooks TMainForm::RunStartWindowHooks() {
    RunStartHooks h;
    h.Ask = [this](RunIcon icon, const std::string& caption, const std::string& text, bool withCancel, bool defaultNo) {
        return AskRun(icon, caption, text, withCancel, defaultNo);
    };
    h.Message = [this](RunIcon icon, const std::string& caption, const std::string& text) { RunMessage(icon, caption, text); };
    h.ShowPage = [this](int page) {
        PageControl1->setTabVisible(page, true);
        PageControl1->setCurrentIndex(page);
        // Called directly because the tab widget signals a change only when the index differs; the
        // page's own work is thus done even if it was already in front.
        PageControl1Change();
    };
    h.EnablePages = [this](bool enabled) { PageControl1->setEnabled(enabled); };
    h.FocusComments = [this] { Comments->setFocus(); };
    h.Comments = [this] { return CommentsText(); };
    h.SetComments = [this](const std::string& text) { Comments->setPlainText(Q(text)); };
    h.VolumeText = [this] { return std::to_string(Edit_Volume->value()); };
    h.SetVolume = [this](int volume) { Edit_Volume->setValue(volume); };
    h.LoadProtocolFromArrays = [this] { Create_Protocol1->LoadProtocolFromArrays(kTargetNextRun); };
    // Works on the same next-run arrays that LoadProtocolFromArrays reads, so the page and the
    // arrays can be brought into line in either direction.
    h.SaveProtocolToArrays = [this] { return Create_Protocol1->SaveProtocolToArrays(kTargetNextRun); };
    h.DisableApply = [this] { Create_Protocol1->Apply_Button->setEnabled(false); };
    h.OpenProtocolTemplate = [this] { Open_ProtocolClick(); };
    h.OperatorName = [this] { return Create_Protocol1->Box_NameOperator->currentText().toStdString(); };
    h.ProtocolFileName = [this] { return Create_Protocol1->State.ProtocolFileName; };
    h.SetProtocolFileName = [this](const std::string& file) { Create_Protocol1->State.ProtocolFileName = file; };
    h.CurrentProgram = [this] { return ProgramPage1->CurrentProgram(); };
    h.SetCurrentProgram = [this](const std::vector<std::string>& lines) { ProgramPage1->SetCurrentProgram(lines); };
    h.ProgramIndex = [this] { return List_Program->currentIndex(); };
    h.ProgramTitle = [this] { return List_Program->currentText().toStdString(); };
    h.ProgramPath = [this] { return FileName_Program->text().toStdString(); };
    // Puts the entry first in the recent list and selects it. Example: 5 programs with index 3
    // selected. A new path makes 6 and pushes the old entry to 4, which old + 1 deletes; an entry
    // of a known path leaves the count at 5, and nothing more is removed.
    h.MoveProgramToTop = [this](const std::vector<std::string>& entry) {
        // Index and count are both taken before the insertion, as the two decisions below compare
        // against the earlier list.
        const int old = List_Program->currentIndex();
        const int before = ProgramPage1->Recent().Count();
        // An entry of the same path is replaced by the new one; otherwise the old one goes.
        ProgramPage1->AddProgramToList(entry);
        if (ProgramPage1->Recent().Count() > before) ProgramPage1->DeleteProgramFromList(old + 1);
        List_Program->setCurrentIndex(0);
        ProgramPage1->List_ProgramClick();
    };
    // A failed write is turned into false here, so the exception does not pass through the run
    // start.
    h.SaveRecentPrograms = [this] {
        try {
            ProgramPage1->SaveRecentProgramFile(Application_Dir);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    h.List_ProgramClick = [this] { ProgramPage1->List_ProgramClick(); };
    // Gives the reason that stops the start, or an empty string when there is none. The stored
    // reason counts only while the current program is still the one left in place by the failed
    // opening; once another program is current, it no longer holds the run back.
    h.ProgramNotOpened = [this] {
        if (unopenedProgramReason_.empty() || ProgramPage1->CurrentProgram() != programLeftCurrent_) return std::string();
        return std::string(ID_Lang == 0 ? "Программа первого теста протокола не может быть открыта, запуск остановлен:"
                                        : "The program of the protocol's first test could not be opened; the run is "
                                          "not started:") +
               "\n" + unopenedProgramReason_;
    };
    h.ChooseResultFile = [this](const std::string& name, const std::string& filter, const std::string& title,
                                const std::filesystem::path& folder) {
        if (ChooseRunResultFile) return ChooseRunResultFile(Q(name), Q(filter), Q(title), Q(folder.string())).toStdString();
        QString pattern = Q(filter);
        // Rewrites the filter into Qt's form: "Results; | *.abc;" becomes "Results (*.abc;" and
        // then "Results (*.abc)". The longer pattern has to go first, since replacing the single
        // semicolons would destroy it.
        pattern.replace(QString("; | "), QString(" (")).replace(QString(";"), QString(")"));
        // A cancelled dialog gives an empty string, which the run start receives as the file name.
        return QFileDialog::getSaveFileName(this, Q(title), Q((folder / name).string()), pattern).toStdString();
    };
    h.SelfCheck = [this] { return SelfCheckDevice(); };
    h.Splash = [this](bool shown) { LoadSplash(shown, false); };
    h.BeginProgress = [this](int maximum, const std::string& text) { BeginProgress(maximum, Q(text)); };
    h.StepProgress = [this] {
        StatusProgressBar->setValue(StatusProgressBar->value() + 1);
        // Lets the bar and other windows repaint during the long exchange. User input is held
        // back, so no click can interfere, but timers still fire; runStartBusy_ is what stops
        // those from beginning a second start.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    h.EndProgress = [this] { EndProgress(); };
    // Sends the program through a channel that lives only for this call. A failure is told to the
    // user here, and the run start learns just that it failed. The program is passed on by
    // reference, so changes made during the upload reach the caller.
    h.BootCodeProgram = [this](std::vector<std::string>& program) {
        LinkCommandChannel channel(*link_);
        UploadProgress progress;
        progress.Begin = [this](const std::string& text, int range) { BeginProgress(range, Q(text)); };
        progress.Step = [this] { StatusProgressBar->setValue(StatusProgressBar->value() + 1); };
        progress.End = [this] { EndProgress(); };
        const std::string text = GetMessageText(std::string_view("MainForm"), "BootCodeProgram_str", MainForm().LanguageFile);
        const UploadResult result = lumora::BootCodeProgram(channel, MainForm().DeviceType, program, ID_Lang, text, progress);
        if (!result.Ok) RunMessage(RunIcon::Error, result.Caption, result.Message);
        return result.Ok;
    };
    h.StartProgram = [this] { return StartProgram(); };
    h.StopOnLine = [this] { StopOnLine(); };
    h.ShowLidAttention = [this](bool shown) { On_Line1->ShowLidWarning(shown); };
    h.PrepareOnLine = [this](const OnLineStartInfo& info) {
        On_Line1->ResetForRun(info.RunCapacity);
        // The histogram shows nothing of an earlier run.
        Histogramma_Form->Histogramma->Clear();
        Histogramma_Form->Histogramma->update();
        On_Line1->NameProgram_online->setText(Q(info.ProgramName));
        // The comments arrive with CR LF line ends from CommentsText and are joined with spaces to
        // make one line for the label.
        On_Line1->Comments_online->setText(Q(info.Comments).replace("\r\n", " "));
        const QString path = Q(info.RunResultPath.string());
        // The middle of a long path is cut so that its start and the file name stay readable; the
        // tool tip keeps the whole. A label 300 wide leaves 290 for the text, while one of 40
        // still gets 80, so a label not yet laid out does not reduce the path to nothing.
        On_Line1->FileNameResult_online->setText(
            "(" + On_Line1->FileNameResult_online->fontMetrics().elidedText(path, Qt::ElideMiddle,
                                                                             std::max(On_Line1->FileNameResult_online->width() - 10, 80)) +
            ")");
        On_Line1->FileNameResult_online->setToolTip(path);
        On_Line1->Protocol_Num->setText(Q(info.NumProtocol));
        On_Line1->Operator_Label->setText(Q(info.Operator));
        On_Line1->Date_Label->setText(QDate::currentDate().toString(" d.MM.yyyy"));
    };
    h.DrawRunningProgram = [this] { DrawProgramText(1, 0); };
    h.BoxFluorSelect = [this](int channel) {
        // A channel outside the list leaves the selection as it was. Box_FluorSelect runs either
        // way, so the page is refreshed for whichever channel is then selected.
        if (channel >= 0 && channel < On_Line1->Box_Fluor->count()) On_Line1->Box_Fluor->setCurrentIndex(channel);
        On_Line1->Box_FluorSelect();
    };
    h.PrepareRunControls = [this] {
        On_Line1->SetPauseToggle(true);
        On_Line1->Sts_EditCurrentBlock->setChecked(false);
        On_Line1->SetFluorTimer(false);
    };
    h.MakeRunVideoDir = [this](const std::filesystem::path& base) {
        // The folder is kept in the window as well as returned: SaveVideoFrames writes there
        // later, and writes no frames while it is empty.
        RunVideoDir = MakeRunVideoDir(base);
        return RunVideoDir;
    };
    h.ShowRunScreen = [this] { ShowRunScreen(); };
    h.SetGauge = [this](int maximum, bool shown) {
        // A negative maximum counts as 0, which keeps the range from being turned upside down.
        StatusGauge->setRange(0, std::max(maximum, 0));
        StatusGauge->setValue(0);
        StatusGauge->setVisible(shown);
    };
    h.SetOffDevice = [this](bool, bool checked, bool enabled) {
        On_Line1->Off_Device->setChecked(checked);
        On_Line1->Off_Device->setEnabled(enabled);
    };
    h.ClearLoadedResult = [] { LoadedRun().Loaded = false; };
    h.OpenDeviceLog = [this] { OpenDeviceLog(); };
    h.StatusTimer = [this](bool running) {
        // Once released_ is set the timer can be stopped but not started again, whatever the run
        // start asks for.
        if (running && !released_) Timer_ReadUsbStatus->start();
        else Timer_ReadUsbStatus->stop();
    };
    h.LisNotify = [this](int kind) { LisNotify(kind, std::string()); };
    h.ProcessEvents = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // Comes last, so the override sees the complete set and can replace any hook in it.
    if (RunStartHooksOverride) RunStartHooksOverride(h);
    return h;
}

// Runs one start from beginning to end, for the button, the menu item, the timer and the barcode
// alike. BuildRunThreads has to come before it, since run_ and runResultFile_ are dereferenced for
// the context.
void TMainForm::RunProgram_ButtonClick(bool autoRun) {
    // A box of the start runs the event loop: a timer's start while one is under way waits.
    // Nor does a start begin once the system asked the window to end.
    if (runStartBusy_ || endRequested_ || !link_ || !MainRegistry) return;
    // Set before the first hook can open a box, and cleared as the last step, so a timer or
    // barcode start arriving in between is turned away.
    runStartBusy_ = true;
    // The run panel loses its hover look while the start runs.
    RunPanel->setFlat(false);
    RunPanel->setStyleSheet("QGroupBox { color: black; }");
    // The context borrows everything by reference or plain pointer and ends with this call; the
    // window stays the owner. The polling thread is handed over as a pointer because it may be
    // absent.
    RunStartContext context{*link_, *run_, *runResultFile_, onLineThread_.get(), *MainRegistry, Application_Dir};
    context.AutoRunActive = autoRun;
    const RunStartHooks hooks = RunStartWindowHooks();
    AutoRunActive = autoRun;
    LastRunStartOutcome = lumora::RunProgram_ButtonClick(context, hooks);
    AutoRunActive = false;
    // A start that ended early may have left the splash up; this takes it down and restores the
    // cursor.
    if (splashShown_) LoadSplash(false, false);
    runStartBusy_ = false;
}

void TMainForm::StopOnLine() { On_Line1->StopOnLine(); }

// Collects what the window knows (protocol, comments, operator) and passes it to the finishing
// step together with ask. False is returned when there is nothing to finish.
bool TMainForm::FinishRunResultFile(bool ask) {
    // Only a run this window started or took over has a file to finish.
    if (!link_ || !MainRegistry || runResultFile_->WorkingFile().empty()) return false;
    FinishRunHooks hooks;
    hooks.SaveProtocolToArrays = [this] { return Create_Protocol1->SaveProtocolToArrays(kTargetNextRun); };
    hooks.OnLineComments = [this] { return CommentsText(); };
    hooks.SetComments = [this](const std::string& text) { Comments->setPlainText(Q(text)); };
    hooks.OperatorName = [this] { return Create_Protocol1->Box_NameOperator->currentText().toStdString(); };
    hooks.ProtocolFileName = [this] { return Create_Protocol1->State.ProtocolFileName; };
    // Only Yes counts as agreement; No, a closed box and the answer given at a system end all
    // refuse.
    hooks.Ask = [this](const std::string& text) {
        return AskRun(RunIcon::Warning, MainForm().Messages.Attention_str, text, false, false) == RunAnswer::Yes;
    };
    hooks.Warning = [this](const std::string& caption, const std::string& text) { RunMessage(RunIcon::Warning, caption, text); };
    hooks.Error = [this](const std::string& caption, const std::string& text) { RunMessage(RunIcon::Error, caption, text); };
    return lumora::FinishRunResultFile(ask, *link_, *runResultFile_, *MainRegistry, Application_Dir, hooks);
}

// The kind is cast to LisNotification without a check, so callers must pass the value of one of
// its enumerators. The run start passes an empty error.
void TMainForm::LisNotify(int kind, const std::string& error) {
    if (!MainRegistry) return;
    lumora::LisNotify(*MainRegistry, OtherPreferences().Members.ExportDirPath, Run_NumProtocol, Instrument().DeviceSerial,
                      static_cast<LisNotification>(kind), error, LocalNow());
}

// Brings the pause button into line with the state read from the device, which may pause without
// the button. In state 2 a raised button is pressed and relabelled once; at the next tick it is
// already down and nothing is repeated. In state 0 or 1 the regime display is hidden only while
// the button is up.
void TMainForm::FollowPause(int deviceState) {
    TOn_Line* f = On_Line1;
    const bool down = f->PausaContinue_Button->isChecked();
    if ((deviceState == 0 || deviceState == 1) && f->Timer_Regime->isActive() && !down) f->HideRegime();
    // A button that is not checkable would ignore setChecked, so its text and RunPaused are left
    // alone as well.
    if (deviceState == 2 && !down && f->PausaContinue_Button->isCheckable()) {
        f->PausaContinue_Button->setChecked(true);
        RunPaused = true;
        f->PausaContinue_Button->setToolTip(Q(f->ContinueRun_str));
        f->PausaContinue_Button->setText(Q(f->Continue_str));
    }
}

// The status timer writes the time labels while the program runs; its last tick comes a while
// before the program's end, so the end writes them once more: nothing left, the program's whole
// duration behind it.
void TMainForm::ShowRunTimes(bool programEnded) {
    TOn_Line* f = On_Line1;
    TimeLabelValues times;
    times.Now = ClockTimeText(RunClock::now());
    times.StartText = RunStartTimeText;
    times.EndText = RunEndTimeText;
    // Without a polling thread the two durations keep the defaults of TimeLabelValues, and the
    // clock texts are still shown.
    if (onLineThread_) {
        times.TimeLeft = programEnded ? 0 : onLineThread_->RunTimeLeft();
        // The larger of the two is taken at the end: a gauge maximum of 3600 with 3588 elapsed at
        // the last tick shows 3600, while a run that took 3610 keeps its 3610.
        times.TimeElapsed = programEnded ? std::max(onLineThread_->GaugeMaximum(), onLineThread_->RunTimeElapsed())
                                         : onLineThread_->RunTimeElapsed();
    }
    f->TimeForEnd_0->setText(Q(TimeLabelText(f->TimeLabelModes[0], times)));
    f->TimeForEnd_1->setText(Q(TimeLabelText(f->TimeLabelModes[1], times)));
}

// Puts one reading of the status timer on the on-line page. The counters and times are rewritten
// each time; the buttons, the program drawing and the regime display change only under their own
// conditions.
void TMainForm::ShowRunState(const RunStateShow& show) {
    TOn_Line* f = On_Line1;
    // A new block makes Skip and Add available again, but only while editing of the current block
    // is switched on and the device is in state 1.
    if (show.BlockChanged && f->Sts_EditCurrentBlock->isChecked() && show.DeviceState == 1) {
        f->Skip_Button->setEnabled(true);
        f->Add_Button->setEnabled(true);
    }
    f->Current_Block->setText(QString::number(show.CurrentBlock));
    f->NumCycle->setText(QString::number(show.CycleNumber));
    f->Remained_Cycles->setText(QString::number(show.RemainingCycles));
    // The level index counts from 0 and the drawing from 1: index 0 is passed as 1. The value 0 is
    // what DrawRunningProgram passes at the start of a run.
    if (show.RedrawLevel) DrawProgramText(1, show.LevelIndex + 1);
    ShowRunTimes(false);
    // While Timer_Regime is active this part is passed over, so later ticks of the same pause do
    // not move PauseStartTime forward.
    if (show.DeviceState >= 2 && show.DeviceState <= 4 && !f->Timer_Regime->isActive()) {
        PauseStartTime = RunClock::now();
        if (show.DeviceState == 2) {
            f->ShowRegime(Q(f->Pause_str), Qt::yellow);
        } else if (show.DeviceState == 3) {
            // In state 3 the choice of switching the device off can no longer be changed.
            f->Off_Device->setEnabled(false);
            f->ShowRegime(Q(f->Storage_str), Qt::blue);
        } else {
            f->ShowRegime(Q(f->WarmingUp_str), QColor(0xE6, 0xE6, 0));
        }
    }
}

// Reads the plate's barcode, finds its file in the import folder and applies it as the next run's
// protocol. True means the arrays and the program belong to this plate; after any false the caller
// must not start.
bool TMainForm::LoadProtocolByBarcode() {
    if (!link_ || !link_->State().DeviceConnected) return false;
    const std::string barcode = ReadPlateBarcode(*link_);
    if (barcode.empty()) return false;
    // The plate size of the connected device type narrows the search, so the barcode alone does
    // not decide which file is taken.
    const auto file = FindPlateFileByBarcode(OtherPreferences().Members.ImportDirPath, barcode,
                                             PlateSizeOfDevice(MainForm().DeviceType));
    if (!file) return false;
    PageControl1->setCurrentIndex(0);
    PARAM_STR& params = MainForm().Params;
    params.Import = true;
    params.ImportFile = file->string();
    const bool imported = Create_Protocol1->Import_ProtocolClick(params.ImportFile);
    // Cleared whether or not the import worked; left set, the flag would make ImportPending ask
    // for the same file again at the status timer.
    params.Import = false;
    if (!imported) return false;
    // A protocol the frame refuses to apply (its box says why) leaves the next-run arrays as
    // another plate's, and one whose program could not be opened (the Program page said why)
    // would run with the program before it: the start does not go on with either.
    if (!Create_Protocol1->Apply_ButtonClick(false) || !unopenedProgramReason_.empty()) return false;
    // Set only when every step before it has succeeded, so a refused barcode leaves the setting as
    // it was.
    params.SaveAs = true;
    return true;
}

void TMainForm::BarcodeStart() {
    // Tested before loading, not just in RunProgram_ButtonClick, because loading a protocol would
    // overwrite the next-run arrays under a start still in progress.
    if (runStartBusy_) return;
    if (!LoadProtocolByBarcode()) {
        RunMessage(RunIcon::Error, MainForm().Messages.Error_str,
                   ID_Lang == 0 ? "Невозможно запустить протокол по штрих-коду микропланшета!"
                                : "It is impossible to run the Protocol on the bar code of the Plate!");
        return;
    }
    PageControl1->setCurrentIndex(1);
    // True marks the start as automatic, both in the context and in AutoRunActive for as long as
    // the start lasts.
    RunProgram_ButtonClick(true);
}

// Ends the following of a run whose start check failed and returns the user to the Program page.
// The stop comes before the message, since the box may stay open for a long time and the on-line
// work should not go on behind it.
void TMainForm::StartCheckFailed() {
    StopOnLine();
    RunMessage(RunIcon::Error, "Error", "Error when starting the program!(XTSTC)");
    MainForm().WorkStep = 1;
    // The tab is made visible before it is selected, in the same order as in the ShowPage hook,
    // and the page's change handler is then called directly.
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentIndex(1);
    PageControl1Change();
}

}  // namespace lumora
