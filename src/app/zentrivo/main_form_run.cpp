// The main window's side of a run on the instrument: the polling and camera-frame threads with
// what they show carried to this thread, and the run messages of the message map.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "optics/ui/attention_expo_form.h"
#include "platform/ui/qt_text.h"
#include "run/manual_measure.h"
#include "run/program_start.h"
#include "run/run_messages.h"
#include "run/run_polling.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"

namespace lumora {

namespace {

constexpr std::chrono::milliseconds kRunThreadStopTimeout{5000};

ProgramStartTexts StartTexts() {
    const auto& state = MainForm();
    ProgramStartTexts texts;
    if (ID_Lang != 0) {
        const std::string own = GetMessageText(std::string_view("MainForm"), "StartProgram_str", state.LanguageFile);
        if (!own.empty()) texts.Progress = own;
    }
    texts.Error_str = state.Messages.Error_str;
    texts.StartProgramError_str = state.Messages.StartProgramError_str;
    return texts;
}

}  // namespace

bool TMainForm::StartProgram() {
    {
        std::lock_guard lock(threadStartMutex_);
        threadStart_ = std::make_shared<const std::pair<int, ProgramStartTexts>>(MainForm().DeviceType, StartTexts());
    }
    ProgramStartHooks hooks;
    hooks.BeginProgress = [this](int maximum, const std::string& text) { BeginProgress(maximum, Q(text)); };
    hooks.StepProgress = [this] {
        StatusProgressBar->setValue(StatusProgressBar->value() + 1);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.EndProgress = [this] { EndProgress(); };
    hooks.ShowError = [this](const std::string& caption, const std::string& text) {
        QMessageBox::critical(this, Q(caption), Q(text));
    };
    return lumora::StartProgram(*link_, MainForm().DeviceType, StartTexts(), hooks) != ProgramStartOutcome::Failed;
}

bool TMainForm::ErrorBoxOpen() const {
    const QString caption = Q(MainForm().Messages.Error_str);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == caption) return true;
    return false;
}

void TMainForm::BuildRunThreads() {
    run_ = std::make_unique<RunningRun>();
    runResultFile_ = std::make_unique<RunningResultFile>();
    // What a thread hands over runs here, queued; a call still queued when the window goes is
    // dropped with it.
    auto later = [this](auto f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    // A file of the run that cannot be written is said at once, with why, while the run goes
    // on (the write is tried again with each measurement).
    runResultFile_->WriteFailed = [this, later](const std::filesystem::path&, const std::string& reason) {
        later([this, reason] {
            const MainFormMessages& m = MainForm().Messages;
            RunNotice(RunIcon::Warning, m.Attention_str, m.ResultWriteFailed_str + "\r\n" + reason);
        });
    };
    manualMeasureThread_ = std::make_unique<ManualMeasure>(*link_, *run_, [this, later](int firstLine) {
        later([this, firstLine] { SaveVideoFrames(firstLine); });
    });

    PollingHooks hooks;
    // A start the run start left to the thread runs here; its progress and boxes go to this
    // thread without holding the thread up.
    hooks.StartProgram = [this, later] {
        ProgramStartHooks start;
        start.BeginProgress = [this, later](int maximum, const std::string& text) {
            later([this, maximum, text] { BeginProgress(maximum, Q(text)); });
        };
        start.StepProgress = [this, later] {
            later([this] { StatusProgressBar->setValue(StatusProgressBar->value() + 1); });
        };
        start.EndProgress = [this, later] { later([this] { EndProgress(); }); };
        start.ShowError = [this, later](const std::string& caption, const std::string& text) {
            later([this, caption, text] { QMessageBox::critical(this, Q(caption), Q(text)); });
        };
        std::shared_ptr<const std::pair<int, ProgramStartTexts>> setup;
        {
            std::lock_guard lock(threadStartMutex_);
            setup = threadStart_;
        }
        if (setup) lumora::StartProgram(*link_, setup->first, setup->second, start);
    };
    hooks.SetGaugeMaximum = [this, later](int seconds) { later([this, seconds] { StatusGauge->setMaximum(seconds); }); };
    hooks.DeviceNotAnswering = [this, later](bool arm) {
        later([this, arm] {
            if (!arm) Timer_ShowMessage->stop();
            else if (!ErrorBoxOpen() && !Timer_ShowMessage->isActive()) Timer_ShowMessage->start();
        });
    };
    hooks.ShowLidWarning = [this, later](bool warning) { later([this, warning] { On_Line1->ShowLidWarning(warning); }); };
    hooks.RunNotFollowed = [this, later] {
        later([this] {
            On_Line1->Label_Temperature->hide();
            Timer_ShowMessage->stop();
        });
    };
    hooks.ManualMeasureState = [this] { return manualMeasureThread_->State(); };
    hooks.ResumeManualMeasure = [this] {
        // The round takes the frames of the run as the run start laid it out.
        ManualMeasureSetup setup;
        setup.DeviceType = MainForm().DeviceType;
        setup.OpticsV4 = Instrument().OpticsV4;
        setup.ChannelMask = run_->Arrays.ChannelMask;
        setup.Repeats = run_->Arrays.Repeats;
        manualMeasureThread_->Setup(setup);
        manualMeasureThread_->Resume();
    };
    // What the on-line page shows of each pass (main_form_online.cpp).
    AddOnLineHooks(hooks);
    onLineThread_ = std::make_unique<RunPolling>(*link_, *run_, *runResultFile_, std::move(hooks));
}

void TMainForm::EndRunThreads() {
    // The camera thread first, then the polling thread that may resume it.
    for (auto end : {std::function<bool()>([this] { return !manualMeasureThread_ || manualMeasureThread_->Terminate(kRunThreadStopTimeout); }),
                     std::function<bool()>([this] { return !onLineThread_ || onLineThread_->Terminate(kRunThreadStopTimeout); })}) {
        if (!end())
            qWarning("a run thread did not end within %lld ms; the close waits for its exchange to finish",
                     static_cast<long long>(kRunThreadStopTimeout.count()));
    }
    manualMeasureThread_.reset();
    onLineThread_.reset();
}

void TMainForm::SaveLastMeasure(const platform::WindowMessage& message) {
    if (!MainRegistry) return;
    lumora::SaveLastMeasure(*MainRegistry, Instrument().DeviceSerial, message.lParam);
}

void TMainForm::ShowExposureWarning(const platform::WindowMessage& message) {
    if (message.lParam != 1) return;
    exposureChannels_ = ExposureWarningChannels(message.wParam, exposureChannels_);
    const QString text = QString::fromUtf8(kExposureWarningText) + Q(exposureChannels_);
    if (ShowExposureWarningBox) {
        ShowExposureWarningBox(text);
        return;
    }
    TForm_AttentionExpo warning(exposureChannels_, this);
    warning.exec();
}

void TMainForm::SaveVideoFrames(int firstLine) {
    // Only the frames this window's thread announced; a message from elsewhere finds none.
    if (!manualMeasureThread_ || !manualMeasureThread_->FramesPending()) return;
    if (!RunVideoDir.empty())
        lumora::SaveVideoFrames(manualMeasureThread_->Frames(), run_->Arrays.ChannelMask, run_->Arrays.Repeats,
                                firstLine, RunVideoDir);
    manualMeasureThread_->FramesSaved();
}

}  // namespace lumora
