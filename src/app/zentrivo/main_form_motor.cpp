// The main window's tube-block buttons and the drive thread they resume: its progress in the
// status bar and its error boxes carried to this thread; the service engineer's form over the
// same thread.
#include <QApplication>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "device/motor_thread.h"
#include "device/ui/monitor_panel_dock.h"
#include "device/ui/motor_form.h"
#include "optics/crosstalk_tables.h"
#include "platform/ui/qt_text.h"
#include "shell/preferences.h"
#include "shell/language_file.h"
#include "shell/main_state.h"

namespace lumora {

// Sets up one drive thread and puts two sets of controls on it: the six block buttons and the
// engineer's form. A button handler only hands a MotorCode to the thread, and what happens next
// comes back through hooks that queue small functions onto the window's thread. BuildMotorThread
// needs link_ to exist, since it is dereferenced here, and has to run before any handler or menu
// item below, because they use MotorThread and Form_Motor without a null check.
void TMainForm::BuildMotorThread() {
    const std::string& file = MainForm().LanguageFile;
    auto text = [&file](const char* key) { return GetMessageText(std::nullopt, key, file); };
    MotorTexts texts;
    // Only a non-empty translation replaces Error_str, so the text MotorTexts starts with stays
    // when the lookup gives nothing. The captions below are taken as they come, even empty.
    if (const std::string error = text("Error_str"); !error.empty()) texts.Error_str = error;
    texts.CloseBlock_str = text("CloseBlock_str");
    texts.OpenBlock_str = text("OpenBlock_str");
    texts.RaiseBlock_str = text("RaiseBlock_str");
    texts.LowerBlock_str = text("LowerBlock_str");
    texts.ErrorInit_str = text("ErrorInit_str");
    // The thread's steps run here, queued; the thread never waits for this thread.
    auto later = [this](auto f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    MotorHooks hooks;
    hooks.BeginBusy = [this, later](const std::string& status) { later([this, status] { BeginProgress(30, Q(status)); }); };
    // The old value is read inside the queued call, on the window's thread, so two steps posted
    // close together still move the bar by two.
    hooks.StepProgress = [this, later] { later([this] { StatusProgressBar->setValue(StatusProgressBar->value() + 1); }); };
    hooks.EndBusy = [this, later] { later([this] { EndProgress(); }); };
    hooks.ShowError = [this, later](const std::string& caption, const std::string& message) {
        // Both strings are captured by value: the queued call runs after the hook has returned,
        // when the caller's strings may be gone.
        later([this, caption, message] {
            if (ShowMotorError) ShowMotorError(Q(caption), Q(message));
            else QMessageBox::critical(this, Q(caption), Q(message));
        });
    };
    MotorThread = std::make_unique<TMotor_InOut>(*link_, texts, hooks);

    connect(IN_Button, &QPushButton::clicked, this, &TMainForm::IN_ButtonClick);
    connect(OUT_Button, &QPushButton::clicked, this, &TMainForm::OUT_ButtonClick);
    connect(UP_Button, &QPushButton::clicked, this, &TMainForm::UP_ButtonClick);
    connect(DOWN_Button, &QPushButton::clicked, this, &TMainForm::DOWN_ButtonClick);
    connect(Open_Block, &QPushButton::clicked, this, &TMainForm::Open_BlockClick);
    connect(Close_Block, &QPushButton::clicked, this, &TMainForm::Close_BlockClick);

    Form_Motor = new TForm_Motor(*link_, *MotorThread, file, std::filesystem::path(Application_Dir) / "Timer.bmp", this);
    Form_Motor->Tables = DeviceCompensationTables(*link_);
    Form_Motor->ShowTableMessage = [this](const QString& caption, const QString& text) {
        ShowDeviceMessage(QMessageBox::Critical, caption, text);
    };
}

void TMainForm::Motor_submenuClick() {
    if (!Form_Motor->isVisible()) Form_Motor->show();
}

void TMainForm::Service_submenuClick() {
    // Leaving first when the form is already open keeps a repeated choice from bringing back a
    // monitoring panel that was hidden meanwhile.
    if (Form_Motor->isVisible()) return;
    if (Panel_Monitoring->isHidden()) Monitoring_submenuClick();
    Form_Motor->show();
}

void TMainForm::IN_ButtonClick() { MotorThread->Command(MotorCode::In); }
void TMainForm::OUT_ButtonClick() { MotorThread->Command(MotorCode::Out); }
void TMainForm::UP_ButtonClick() { MotorThread->Command(MotorCode::Up); }
void TMainForm::DOWN_ButtonClick() { MotorThread->Command(MotorCode::Down); }
void TMainForm::Close_BlockClick() { MotorThread->Command(MotorCode::Close); }

void TMainForm::Open_BlockClick() {
    // Tested before the question, so that a busy drive does not raise a box about an opening that
    // cannot start now.
    if (!MotorThread->Idle()) return;
    if (link_->State().DeviceState != 0) {
        const auto& m = MainForm().Messages;
        // Any answer but Yes leaves the block as it is. With DeviceState 0 the command goes out
        // without a question.
        if (AskRun(RunIcon::Warning, m.Attention_str, m.WarningOpenBlock_str, false, true) != RunAnswer::Yes) return;
    }
    MotorThread->Command(MotorCode::Open);
}

}  // namespace lumora
