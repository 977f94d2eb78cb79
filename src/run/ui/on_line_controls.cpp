// The run controls of the on-line frame: pause and continue with the blinking phase shape,
// skip and add cycles on the running block, the switch-off request, the stop, and the level
// gauge's timer.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "platform/ui/qt_text.h"
#include "programs/program_text.h"
#include "programs/programs_messages.h"
#include "run/display_screen.h"
#include "run/run_controls.h"
#include "run/run_state.h"
#include "run/ui/on_line.h"
#include "run/ui/online_chart_view.h"
#include "shell/language_file.h"
#include "shell/main_state.h"

namespace lumora {

namespace {

// Turns the operator's clicks on the run controls into instrument commands and keeps the frame's
// own state in step with them. Commands go out through Send, and SendThermal first lets
// ThermalCommand fit the word to the instrument kind. Pause, storage and warm-up share one
// caption, one visibility flag and Timer_Regime, which the temperature chart is replotted to show.
// Skip and add count as accepted once the instrument's answer holds a '0'. The stop lends StopRun
// a set of hooks, through which StopOnLine and ReportDeviceError are reached, and then opens
// whatever StopRun's result names.
int SecondsSince(RunClock::time_point t) {
    // The cast cuts off the fraction, so 1.9 seconds count as 1.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(RunClock::now() - t).count());
}

QMessageBox::Icon IconOf(StopBoxIcon icon) {
    switch (icon) {
        case StopBoxIcon::Information: return QMessageBox::Information;
        case StopBoxIcon::Warning: return QMessageBox::Warning;
        // Error leaves the switch and shares the return below, so a value outside the enumeration
        // also gets the critical icon.
        case StopBoxIcon::Error: break;
    }
    return QMessageBox::Critical;
}

// The run's boxes wait while the histogram and the run information, which stay on top of the
// other windows, may be open: a box stays on top too and, once it is up, comes to the front as
// the active window.
int ExecInFront(QMessageBox& box) {
    // The flag has to be set before exec shows the box, because Qt hides a visible widget when its
    // window flags change.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A zero timer fires only once exec's event loop runs, when the box is already on screen;
    // raising it before exec would act on a hidden window.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}

}  // namespace

// Without a link nothing is sent and the caller's answer keeps its value. Skip and add start from
// an empty answer, so a frame with no instrument reads as a refusal. A caller that passes no
// answer has the reply dropped with the local string.
void TOn_Line::Send(const std::string& command, int target, std::string* answer) {
    std::string local;
    if (Hosting.Link) Hosting.Link->SendDeviceCommand(command, answer ? *answer : local, target);
}

void TOn_Line::SendThermal(const std::string& word, std::string* answer) {
    // Both the text and the target come from the instrument kind, so callers pass just the plain
    // word, such as "ST" or "XSP 1".
    const DeviceCommand c = ThermalCommand(DeviceType(), word);
    Send(c.text, c.target, answer);
}

void TOn_Line::Box(StopBoxIcon icon, const std::string& text) {
    // A hook replaces the box completely; without one the call blocks here until the operator
    // closes the box.
    if (Hosting.ShowBox) {
        Hosting.ShowBox(icon, Q(Attention_str), Q(text));
        return;
    }
    QMessageBox box(IconOf(icon), Q(Attention_str), Q(text), QMessageBox::Ok, window());
    ExecInFront(box);
}

void TOn_Line::SetPauseToggle(bool toggle) {
    // setChecked has no effect on a button that is not checkable, so the check is cleared before
    // the toggle is taken away.
    if (!toggle) PausaContinue_Button->setChecked(false);
    PausaContinue_Button->setCheckable(toggle);
}

// A checked toggle means pause; any other state means continue, including a plain button.
void TOn_Line::PausaContinue_ButtonClick() {
    if (PausaContinue_Button->isCheckable() && PausaContinue_Button->isChecked()) {
        // Timer_RegimeTimer counts the seconds of the pause from this moment.
        PauseStartTime = RunClock::now();
        SendThermal("XSP 1");
        RunPaused = true;
        PausaContinue_Button->setToolTip(Q(ContinueRun_str));
        PausaContinue_Button->setText(Q(Continue_str));
        ShowRegime(Q(Pause_str + "..."), Qt::yellow);
    } else {
        SendThermal("XSP 0");
        RunPaused = false;
        PausaContinue_Button->setToolTip(Q(PauseRun_str));
        PausaContinue_Button->setText(Q(Pause_str));
        HideRegime();
    }
}

void TOn_Line::ShowRegime(const QString& text, const QColor& color) {
    RegimeCaption = text;
    RegimeColor = color;
    RegimeVisible = true;
    // Starting a timer that already runs restarts its interval, so a new caption stays up for one
    // whole interval before it first blinks off.
    Timer_Regime->start();
    Temperature_Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TOn_Line::HideRegime() {
    Timer_Regime->stop();
    RegimeCaption.clear();
    RegimeVisible = false;
    Temperature_Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TOn_Line::Timer_RegimeTimer() {
    // The caption is both input and result: RegimeText gets the text now shown, with the seconds
    // since the pause began, and the next tick starts from what it returned.
    RegimeCaption = Q(RegimeText(RegimeCaption.toStdString(), Pause_str, Storage_str, WarmingUp_str,
                                 SecondsSince(PauseStartTime)));
    RegimeVisible = !RegimeVisible;
    Temperature_Chart->replot(QCustomPlot::rpQueuedReplot);
}

// The check box alone opens the number and its labels, while the two buttons also need a changed
// block and device state 1. With the box checked and BlockChanged false, a number can be typed but
// neither button can be pressed.
void TOn_Line::Sts_EditCurrentBlockClick() {
    const bool on = Sts_EditCurrentBlock->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label9, Label10, Edit1}) w->setEnabled(on);
    const InstrumentState& device = Instrument();
    const bool editable = on && device.BlockChanged && device.DeviceState == 1;
    Add_Button->setEnabled(editable);
    Skip_Button->setEnabled(editable);
    if (OnLinePageShown()) GroupBox2->setFocus();
}

void TOn_Line::Skip_ButtonClick() {
    const bool yes = Hosting.AskYesNo ? Hosting.AskYesNo(Q(Attention_str), Q(RemainedCycles_str))
                                      : QMessageBox::warning(window(), Q(Attention_str), Q(RemainedCycles_str),
                                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    std::string answer;
    SendThermal("XSC 1", &answer);
    // A '0' anywhere in the answer counts as acceptance; an empty answer does not.
    if (answer.find('0') != std::string::npos) {
        Skip_Button->setEnabled(false);
        // With this cleared, checking the edit box again leaves both skip and add off until
        // BlockChanged is set once more.
        Instrument().BlockChanged = false;
        Box(StopBoxIcon::Information, OkRemain_str);
    }
    // setChecked does not emit clicked, so the handler is called directly to turn the controls
    // off. This happens after a refusal too.
    Sts_EditCurrentBlock->setChecked(false);
    Sts_EditCurrentBlockClick();
}

void TOn_Line::Add_ButtonClick() {
    if (OnLinePageShown() && GroupBox2->isEnabled()) GroupBox2->setFocus();
    const int n = Edit1->value();
    // Zero cycles or an empty program ends the click before any question, with the edit box still
    // checked.
    if (n == 0 || RunProgramLines.empty()) return;
    const std::string question = AddCycles_0_str + " " + std::to_string(n) + " " + AddCycles_1_str;
    const bool yes = Hosting.AskYesNo ? Hosting.AskYesNo(Q(Attention_str), Q(question))
                                      : QMessageBox::warning(window(), Q(Attention_str), Q(question),
                                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    const std::optional<AddedCycles> added = AddCyclesToProgram(RunProgramLines, Instrument().CurrentBlock, n);
    if (!added) return;
    if (added->Range) {
        // More cycles than the instrument counts: nothing is sent, the run goes on as it was.
        const std::string file = Hosting.Link ? Hosting.Link->MainFormState().LanguageFile : std::string();
        // The language file's text is used when it has one, otherwise the built-in text.
        auto text = [&](const ProgramsMessage& m) {
            const std::string found = GetMessageText(std::string_view(m.Form), m.Key, file);
            return found.empty() ? std::string(m.BuiltIn) : found;
        };
        std::string where = text(kProgramTextLineMessage);
        if (const auto at = where.find("%line%"); at != std::string::npos) where.replace(at, 6, std::to_string(added->Range.Line));
        Box(StopBoxIcon::Warning, text(kProgramRangeMessage) + "\n" + where + ": " + added->Range.Text);
        return;
    }
    // The instrument takes the new count first; the arrays grow only once it has.
    std::string answer;
    // The command carries the count worked out for the program, not the number the operator typed.
    SendThermal("XSC " + std::to_string(added->CycleCount), &answer);
    if (answer.find('0') != std::string::npos) {
        RunProgramLines = added->Lines;
        RunProgramInfo = added->Summary;
        if (Hosting.Run) {
            // The lock covers only the growth; its scope ends before the program is drawn again.
            std::lock_guard lock(Hosting.Run->RunArraysLock);
            RunningArrays& a = Hosting.Run->Arrays;
            // The new capacity is worked out from the new measurement count, so RunProgramInfo
            // must be replaced before this line.
            GrowRunningArrays(a, CapacityAfterAddingCycles(RunProgramInfo.MeasurementCount, a.Capacity));
        }
        DrawRunProgram(0);
        // Back at zero, another click returns at the check above instead of adding the same cycles
        // twice. A refused request keeps the number.
        Edit1->setValue(0);
        QApplication::beep();
    }
    Sts_EditCurrentBlock->setChecked(false);
    Sts_EditCurrentBlockClick();
}

void TOn_Line::Off_DeviceClick() {
    // Goes straight to the thermal target, without the instrument-kind mapping of SendThermal.
    Send(std::string("TSNS ") + (Off_Device->isChecked() ? "1" : "0"), kTargetThermal);
}

void TOn_Line::StopOnLine() {
    SendThermal("ST");
    if (Hosting.StopDeviceNotAnswering) Hosting.StopDeviceNotAnswering();
    Instrument().RunActive = false;
    Timer_Fluor->stop();
    Image_Fluor->hide();
    RunPaused = false;
    // Sent whether or not the run was paused, so the instrument does not keep a pause after the
    // stop.
    SendThermal("XSP 0");
    SetPauseToggle(false);
}

void TOn_Line::ReportDeviceError(unsigned flags) {
    // The name is noted while the log is open, even when there is nothing to report, so that a
    // later call can still name the file after the log was closed.
    if (Hosting.Link && Hosting.Link->DeviceLogFile.IsOpen()) runLogFile_ = Hosting.Link->DeviceLogFile.FileName();
    if (flags == 0) return;
    // The time is taken before the box waits, so the report holds the moment of the error however
    // long the box stays open.
    const DeviceErrorReport report = MakeDeviceErrorReport(WarningRUN_str, flags, ClockTimeText(RunClock::now()));
    Box(StopBoxIcon::Warning, report.Message);
    if (Hosting.Link) WriteDeviceErrorLine(Hosting.Link->DeviceLogFile, runLogFile_, report.LogLine);
}

void TOn_Line::Stop_ButtonClick() {
    if (!Hosting.Link) return;
    RunStopContext context;
    context.Link = Hosting.Link;
    context.DeviceType = DeviceType();
    context.Texts = this;
    context.ResultFileErrors = Hosting.ResultFileErrors ? Hosting.ResultFileErrors() : 0;
    // Passed by address so that the mark outlives this context; ResetForRun clears it for the next
    // run.
    context.RunNotified = &RunNotified;
    // This is a copy: the hooks set below leave Hosting.StopHooks as the main window filled it, so
    // a second stop does not wrap the first one's hooks.
    context.Hooks = Hosting.StopHooks;
    RunStopHooks& h = context.Hooks;
    h.Show = [this](StopBoxIcon icon, const std::string& text) { Box(icon, text); };
    h.AskStop = [this](const std::string& text) {
        if (Hosting.AskYesNoCancel) return Hosting.AskYesNoCancel(Q(Attention_str), Q(text));
        QMessageBox box(QMessageBox::Warning, Q(Attention_str), Q(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window());
        // Pressing Enter leaves the run going, and closing the box without a Yes or No also ends
        // as Cancel.
        box.setDefaultButton(QMessageBox::Cancel);
        const int answer = ExecInFront(box);
        return answer == QMessageBox::Yes ? StopAnswer::Yes : answer == QMessageBox::No ? StopAnswer::No : StopAnswer::Cancel;
    };
    h.AskSwitchOff = [this](const std::string& text) {
        // The timer runs just while the question is open, and both ways of asking reach the call
        // that ends it.
        if (Hosting.OffDeviceTimer) Hosting.OffDeviceTimer(true);
        bool ok = false;
        if (Hosting.AskOkCancel) {
            ok = Hosting.AskOkCancel(Q(Attention_str), Q(text));
        } else {
            QMessageBox box(QMessageBox::Information, Q(Attention_str), Q(text), QMessageBox::Ok | QMessageBox::Cancel,
                            window());
            box.setDefaultButton(QMessageBox::Ok);
            ok = ExecInFront(box) == QMessageBox::Ok;
        }
        if (Hosting.OffDeviceTimer) Hosting.OffDeviceTimer(false);
        return ok;
    };
    h.ReportDeviceError = [this](unsigned flags) { ReportDeviceError(flags); };
    h.OffDeviceChecked = [this] { return Off_Device->isChecked(); };
    h.UncheckOffDevice = [this] { Off_Device->setChecked(false); };
    h.StopOnLine = [this] { StopOnLine(); };
    // The frame's marker is put away first and then the main window's own hook runs. It is
    // captured here because this assignment replaces it in the copy.
    h.StopFluorMarker = [this, outer = Hosting.StopHooks.StopFluorMarker] {
        Timer_Fluor->stop();
        Image_Fluor->hide();
        if (outer) outer();
    };
    switch (StopRun(context)) {
        case StopEnd::OpenAnalysis:
            if (Hosting.OpenAnalysis) Hosting.OpenAnalysis();
            break;
        case StopEnd::ReturnToProtocol:
            if (Hosting.ReturnToProtocol) Hosting.ReturnToProtocol();
            break;
        case StopEnd::CloseMainWindow:
            if (Hosting.CloseMainWindow) Hosting.CloseMainWindow();
            break;
        case StopEnd::Nothing: break;
    }
}

void TOn_Line::View_AnalyseClick() {
    if (Hosting.ShowAnalysisPage) Hosting.ShowAnalysisPage();
}

void TOn_Line::Timer_LevelTimer() {
    // Stopped on entry and started again only at the end, so no tick comes in while a command is
    // sent, and a hidden gauge leaves the timer off.
    Timer_Level->stop();
    const double display = Hosting.DisplayVersion ? Hosting.DisplayVersion() : Instrument().DisplayVersion;
    // isHidden asks about the gauge itself, so a gauge on a page that is not in front still counts
    // on.
    if (ProgressBar_Level->isHidden()) {
        Send(kLevelAreaClear, kTargetDisplay);
        return;
    }
    // A level of 30 advances for 30 ticks; after that the timer goes on but nothing more is sent.
    if (ProgressBar_Level->value() < ProgressBar_Level->maximum()) {
        ProgressBar_Level->setValue(ProgressBar_Level->value() + 1);
        const int n = MarkedLevelIndex;
        // An index outside the rows gives row "0" instead of reading past the vector.
        const std::string row =
            n >= 0 && n < static_cast<int>(DisplayLevelRows.size()) ? std::to_string(DisplayLevelRows[static_cast<std::size_t>(n)]) : "0";
        const std::string command =
            LevelProgressCommand(ProgressBar_Level->value(), ProgressBar_Level->maximum(), row, display);
        if (!command.empty()) Send(command, kTargetDisplay);
    }
    Timer_Level->start();
}

}  // namespace lumora
