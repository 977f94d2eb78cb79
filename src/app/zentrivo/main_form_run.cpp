// The main window's side of a run on the instrument: the polling and camera-frame threads with
// what they show carried to this thread, and the run messages of the message map.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "run/manual_measure.h"
#include "run/run_messages.h"
#include "run/run_polling.h"
#include "run/ui/on_line.h"
#include "shell/main_state.h"

namespace lumora {

namespace {

constexpr std::chrono::milliseconds kRunThreadStopTimeout{5000};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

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
    manualMeasureThread_ = std::make_unique<ManualMeasure>(*link_, *run_, [this, later](int firstLine) {
        later([this, firstLine] { SaveVideoFrames(firstLine); });
    });

    PollingHooks hooks;
    hooks.SetGaugeMaximum = [this, later](int seconds) { later([this, seconds] { StatusGauge->setMaximum(seconds); }); };
    hooks.ShowTemperature = [this, later](const TemperatureShow& show) {
        later([this, show] {
            if (!Instrument().RunActive) return;
            On_Line1->ShowBlockTemperature(show.BlockTemperature);
            if (show.GaugeProgress >= 0) StatusGauge->setValue(std::min(show.GaugeProgress, StatusGauge->maximum()));
        });
    };
    hooks.DeviceNotAnswering = [this, later](bool arm) {
        later([this, arm] {
            if (!arm) Timer_ShowMessage->stop();
            else if (!ErrorBoxOpen() && !Timer_ShowMessage->isActive()) Timer_ShowMessage->start();
        });
    };
    hooks.SetRunControlsEnabled = [this, later](bool enabled) {
        later([this, enabled] { On_Line1->Fluor_Panel->setEnabled(enabled); });
    };
    hooks.ShowLidWarning = [this, later](bool warning) { later([this, warning] { On_Line1->ShowLidWarning(warning); }); };
    hooks.RunNotFollowed = [this, later] {
        later([this] {
            On_Line1->Label_Temperature->hide();
            Timer_ShowMessage->stop();
        });
    };
    hooks.ManualMeasureState = [this] { return manualMeasureThread_->State(); };
    hooks.ResumeManualMeasure = [this] { manualMeasureThread_->Resume(); };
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
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box.setObjectName("Form_AttentionExpo");
    auto* optOut = new QCheckBox(QString::fromUtf8(kExposureWarningOptOut), &box);
    box.setCheckBox(optOut);
    box.exec();
    if (optOut->isChecked()) ShowSaturationWarning = false;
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
