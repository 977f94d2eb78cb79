#include <QCloseEvent>
#include <QMessageBox>

#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "app/zentrivo/main_form.h"
#include "device/ui/motor_form.h"
#include "platform/ui/qt_text.h"
#include "run/manual_measure.h"
#include "run/run_polling.h"
#include "run/run_state.h"
#include "device/device_list.h"
#include "device/instrument_link.h"
#include "device/motor_thread.h"
#include "device/status_poll.h"
#include "device/instrument_state.h"
#include "device/ui/diagnostic_form.h"
#include "device/ui/list_device_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "resultfile/load_procedure.h"
#include "programs/recent_programs.h"
#include "programs/ui/program_page.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/recovery_copies.h"
#include "shell/ui/mysql_form.h"
#include "shell/ui/other_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

constexpr std::chrono::milliseconds kThreadStopTimeout{5000};
constexpr const char* kRunFileLead = "The run's result file: ";

// The window's side of the close questions.
class WindowCloseActions : public CloseActions {
public:
    WindowCloseActions(TMainForm& form, InstrumentLink* link, platform::Registry* registry)
        : form_(form), link_(link), registry_(registry) {}

    void SetStatusTimer(bool on) override {
        if (on) form_.Timer_ReadUsbStatus->start(); else form_.Timer_ReadUsbStatus->stop();
    }
    CloseAnswer AskRunningProgram() override { return Ask("FormClose_str", QMessageBox::Cancel, RunFileText()); }
    void StopShowMessageTimer() override { form_.Timer_ShowMessage->stop(); }
    void SendDeviceCommand(const std::string& command, int target) override {
        std::string answer;
        if (link_) link_->SendDeviceCommand(command, answer, target);
    }
    void FinishRunResultFile() override { form_.FinishRunResultFile(true); }
    void NoteSwitchOffRunFile() override {
        qWarning("The instrument switches itself off after its program; the program ends.%s", qUtf8Printable(RunFileText()));
    }
    void ReportResultFileErrors() override { form_.On_Line1->ReportDeviceError(form_.RunResultFile().OutstandingErrors()); }
    bool SaveProgramList() override {
        try {
            form_.ProgramPage1->SaveRecentProgramFile(Application_Dir);
            return true;
        } catch (const platform::FileError&) {
            return false;
        }
    }
    void ShowProgramListWriteError() override { TellError(QString::fromUtf8(kProgramListWriteErrorText)); }
    CloseAnswer AskUnsavedAnalysis() override {
        const CloseAnswer answer = Ask("ChangePreRes_str", QMessageBox::No);
        // An end nobody answers drops no analysis edits: they are kept in a recovery copy.
        if (endBySignal && answer == CloseAnswer::No) KeepRecoveryCopy("Ended by the system");
        else if (unattended_ && answer == CloseAnswer::No) KeepRecoveryCopy("/NoMessages");
        return answer;
    }
    void ClearAnalysisChanged() override { form_.AnalysisPCR1->ClearChangedMark(); }
    bool SaveAnalysisResult() override {
        TAnalysisPCR& frame = *form_.AnalysisPCR1;
        return frame.SaveResult_ButtonClick(frame.Tool_Save->objectName());
    }
    CloseAnswer AskChangedPreferences() override { return Ask("ChangePre_str", QMessageBox::No); }
    void WritePreferences() override {
        const PreferencesResult result = registry_ ? lumora::WritePreferences(*registry_) : PreferencesResult{};
        if (!result.ok) TellError(Q(result.message.empty() ? kWritePreferencesFailedText : result.Text()));
    }
    void UpdateManifest(int styleXp) override { UpdateManifestFile(Application_Dir, styleXp); }

    std::function<CloseAnswer(const QString&)> ask;
    bool endBySignal = false;

private:
    // Nobody answers a box in an unattended start: the window's routine sends the text to the
    // error output then.
    void TellError(const QString& text) { form_.TellMessage(QMessageBox::Critical, QString(), text); }
    // The unsaved analysis written into the recovery folder of the settings root, the user's
    // alone; the log names the copy, and the next start names it to the user.
    void KeepRecoveryCopy(const char* why) {
        TAnalysisPCR& frame = *form_.AnalysisPCR1;
        std::filesystem::path folder;
        try {
            folder = platform::RecoveryDir();
        } catch (const std::exception& error) {
            qWarning("%s: the unsaved analysis is lost (%s)", why, error.what());
            return;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::filesystem::path copy =
            folder / RecoveryCopyName(frame.Data.ResultFileName, std::string(ResultExtension(LoadedRun().DeviceType)), ::getpid(), local);
        const std::string problem = frame.WriteRecoveryCopy(copy.string());
        if (problem.empty())
            qWarning("%s: the unsaved analysis is kept in %s", why, copy.string().c_str());
        else
            qWarning("%s: the unsaved analysis could not be written to %s (%s)", why, copy.string().c_str(), problem.c_str());
    }

    // The line that says where the followed run's file is; empty without one.
    QString RunFileText() const {
        std::filesystem::path file = RunResultPath;
        if (file.empty()) file = form_.RunResultFile().WorkingFile();
        if (file.empty()) return {};
        return "\n\n" + QString::fromUtf8(kRunFileLead) + QString::fromStdString(file.string());
    }

    // The answer of a close nobody can answer (/NoMessages) that loses nothing: the running
    // program goes on on the instrument with its file finished, the unsaved analysis goes into
    // a recovery copy, the changed preferences are written. The error output says which.
    CloseAnswer Unattended(const char* key, const QString& text) {
        unattended_ = true;
        const CloseAnswer answer = std::string_view(key) == "ChangePre_str" ? CloseAnswer::Yes : CloseAnswer::No;
        qWarning("/NoMessages: \"%s\" answered %s", qUtf8Printable(text.isEmpty() ? QString(key) : text),
                 answer == CloseAnswer::Yes ? "Yes" : "No");
        return answer;
    }

    CloseAnswer Ask(const char* key, QMessageBox::StandardButton defaultButton, const QString& more = {}) {
        unattended_ = false;
        if (ask) return ask(key);
        const auto& state = MainForm();
        const QString text = Q(GetMessageText(std::string_view("MainForm"), key, state.LanguageFile)) + more;
        if (state.Params.NoMessages) return Unattended(key, text);
        const auto button = QMessageBox::warning(&form_, Q(state.Messages.Attention_str), text,
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, defaultButton);
        if (button == QMessageBox::Yes) return CloseAnswer::Yes;
        if (button == QMessageBox::No) return CloseAnswer::No;
        return CloseAnswer::Cancel;
    }

    TMainForm& form_;
    InstrumentLink* link_;
    platform::Registry* registry_;
    bool unattended_ = false;
};

}  // namespace

void TMainForm::closeEvent(QCloseEvent* event) {
    if (released_ || !constructed_) {
        event->accept();
        return;
    }
    // A run start on the stack (its boxes and progress run event loops) still uses the link and
    // the run's file that the close releases.
    if (runStartBusy_) {
        event->ignore();
        return;
    }
    // While the pause after the running-program question runs, the close is already decided.
    if (closePause_->isActive()) {
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    AnalysisPCR1->CloseSatelliteWindows();
    ReleaseAll();
    event->accept();
    emit Closed();
}

CloseState TMainForm::CurrentCloseState() const {
    const auto& state = MainForm();
    const InstrumentState& device = Instrument();
    CloseState s;
    s.DeviceState = device.DeviceState;
    s.RunActive = device.RunActive;
    s.SwitchOffConfirmed = switchOffClose_;
    // After the protocol button the run stays open on a step that does not show it.
    s.RunOpened = LoadedRun().Loaded;
    s.ProtocolChanged = AnalysisPCR1->IsProtocolChanged();
    s.ExitAfterExport = state.Params.ExitAfterExport;
    s.PreferencesChanged = PreferencesChanged();
    s.InstrumentMode = state.InstrumentMode;
    s.DeviceType = state.DeviceType;
    s.StyleXpCurrent = CurrentPreferences.Style_XP;
    s.StyleXpSaved = SavedPreferences.Style_XP;
    return s;
}

bool TMainForm::FormClose() {
    WindowCloseActions actions(*this, link_.get(), MainRegistry.get());
    actions.ask = AskCloseQuestion;
    if (endRequested_) {
        // Nobody to ask: every question is answered No, and the log says which.
        actions.endBySignal = true;
        actions.ask = [](const QString& key) {
            const std::string text = GetMessageText(std::string_view("MainForm"), key.toStdString(), MainForm().LanguageFile);
            qWarning("Ended by the system: \"%s\" answered No", text.empty() ? qUtf8Printable(key) : text.c_str());
            return CloseAnswer::No;
        };
    }
    // The second half of a close whose running-program question was answered before the pause.
    if (pausedClose_) {
        const RunningProgramStep running = *pausedClose_;
        pausedClose_.reset();
        return FinishCloseQuestions(CurrentCloseState(), running, actions);
    }
    const RunningProgramStep running = AskAboutRunningProgram(CurrentCloseState(), actions);
    if (running.Cancelled()) return false;
    if (running.Asked) {
        // The box goes and the window repaints before the instrument is stopped.
        pausedClose_ = running;
        closePause_->start();
        return false;
    }
    return FinishCloseQuestions(CurrentCloseState(), running, actions);
}

void TMainForm::ReleaseAll() {
    if (released_) return;
    released_ = true;
    auto& state = MainForm();
    if (state.DeviceType != 2 && Instrument().DeviceConnected && link_) {
        std::string answer;
        link_->SendDeviceCommand("DSAV 0", answer, 6);
    }
    if (link_) link_->CloseDeviceLog();
    if (constructed_) SaveLastResults();
    Timer_ReadUsbStatus->stop();
    AnalysisPCR1->Timer_Validity->stop();
    AnalysisPCR1->Timer_RunningString->stop();
    Panel_Monitoring->hide();
    // The service engineer's form works on the drive thread and the link released below.
    if (Form_Motor) Form_Motor->close();
    ListDevice_Form->close();
    Diagnostic_Form->hide();
    if (Other_Form()) Other_Form()->close();
    MySQL_Form->close();
    EndRunThreads();
    if (MotorThread && !MotorThread->Terminate(kThreadStopTimeout))
        qWarning("the drive thread did not stop within %lld ms; the close waits for its exchange to finish",
                 static_cast<long long>(kThreadStopTimeout.count()));
    MotorThread.reset();
    MainRegistry.reset();
    DeleteTemporaryFiles(state.XmlProtocolFileName, state.TempResultFiles);
    state.MedicInfoList.clear();
    const bool heldInstrument = windowTitle().size() > Q(state.Messages.FormRun_caption).size() && state.InstrumentMode;
    Panel_Monitoring->Detach();
    ListDevice_Form->Hosting.Link = nullptr;
    Diagnostic_Form->SetLink(nullptr);
    // The level bar's timer sends to the instrument's display through the same link.
    On_Line1->Timer_Level->stop();
    On_Line1->Hosting.Link = nullptr;
    statusPoll_.reset();
    link_.reset();
    RequestDeviceList();
    if (keepAwake_) keepAwake_->End();
    if (heldInstrument) SendToDeviceManager("Check all Devices");
    registration_.reset();
    messageWindow_.reset();
}

}  // namespace lumora
