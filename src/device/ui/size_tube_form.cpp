/*
 * Runs the tube-height measurement from a wait strip. Showing the dialog loads its texts, the base
 * class then starts a timer, and the timer's first tick runs the whole measurement on the GUI
 * thread. Hooks let the measurement draw the animation and open boxes while it holds that thread.
 * The dialog closes itself afterwards, and the caller reads SizeTubeOk or Outcome().
 */
#include "device/ui/size_tube_form.h"

#include <QApplication>
#include <QMessageBox>

#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TForm_SizeTube::TForm_SizeTube(InstrumentLink& link, const std::filesystem::path& languageFile,
                               const std::filesystem::path& frames, QWidget* owner)
    : WaitStrip("Form_SizeTube", "Внимание! Измерение высоты пробирки, ждите...", frames, owner),
      link_(link),
      languageFile_(languageFile) {
    AskStore = [this](const QString& caption, const QString& text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    ShowError = [this](const QString& caption, const QString& text) { QMessageBox::critical(this, caption, text); };
    CentreOnOwner();
}

void TForm_SizeTube::FormShow() {
    ui::LocalizeForm(this, languageFile_);
    auto text = [this](const char* key) { return GetMessageText(std::string_view("Form_SizeTube"), key, languageFile_); };
    texts_.save0 = text("SizeTubeSave0_str");
    texts_.save1 = text("SizeTubeSave1_str");
    texts_.error = text("ErrorSizeTube_str");
    texts_.running = text("RunSizeTube_str");
    texts_.attention = MainForm().Messages.Attention_str;
    texts_.errorCaption = MainForm().Messages.Error_str;
}

void TForm_SizeTube::showEvent(QShowEvent* event) {
    // The texts must be loaded before the base handler, which starts the timer on the first show.
    FormShow();
    WaitStrip::showEvent(event);
}

void TForm_SizeTube::FormActivate() {
    SizeTubeOk = true;
    WaitStrip::FormActivate();
}

void TForm_SizeTube::Timer_waitTimer() {
    // The timer repeats, and a box opened by a hook runs its own event loop. Left running, it
    // could fire there and start a second measurement inside the first.
    Timer_wait->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TubeHeightHooks hooks;
    // The measurement holds this thread; the animation is drawn from its loop.
    hooks.Tick = [this](int tick) { DrawFrame(tick); };
    hooks.Ask = [this](const std::string& caption, const std::string& text) {
        // The wait cursor is lifted while the question is open and set again after it, which keeps
        // the override stack balanced for the final restore.
        QApplication::restoreOverrideCursor();
        const bool yes = AskStore(QString::fromStdString(caption), QString::fromStdString(text));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    };
    hooks.ShowError = [this](const std::string& caption, const std::string& text) {
        QApplication::restoreOverrideCursor();
        ShowError(QString::fromStdString(caption), QString::fromStdString(text));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    outcome_ = MeasureTubeHeight(link_, link_.State().MotorVersion, texts_, hooks);
    SizeTubeOk = outcome_.SizeTubeOk;
    QApplication::restoreOverrideCursor();
    // Closes with the accepted code after a failure too, so success has to be read from
    // SizeTubeOk.
    accept();
}

}  // namespace lumora
