/*
 * Runs the drive initialisation from the wait strip's timer handler, on the GUI thread, and closes
 * the dialog with the result.
 */
#include "device/ui/init_device_form.h"

#include <QApplication>
#include <QMessageBox>

#include "device/drive_init.h"
#include "shell/language_file.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TForm_InitDevice::TForm_InitDevice(InstrumentLink& link, const std::filesystem::path& languageFile,
                                   const std::filesystem::path& frames, QWidget* owner)
    : WaitStrip("TForm_InitDevice", "Внимание! Инициализация  прибора, ждите...", frames, owner), link_(link) {
    ui::LocalizeForm(this, languageFile);
    // This text serves twice: it is passed to InitialiseDrive and shown by the error hook, which
    // ignores the string it receives.
    errorText_ = QString::fromStdString(GetMessageText(std::nullopt, "ErrorInit_str", languageFile));
    CentreOnOwner();
}

void TForm_InitDevice::Timer_waitTimer() {
    // Stopping first keeps a nested event loop, such as the message box's, from starting a second
    // initialisation.
    Timer_wait->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DriveInitHooks hooks;
    // The initialisation holds this thread; the animation is drawn from its loop.
    hooks.Tick = [this](int tick) { DrawFrame(tick); };
    hooks.ShowError = [this](const std::string&) {
        if (ShowError) ShowError(errorText_);
        else QMessageBox::critical(this, QString(), errorText_);
    };
    InitOk = InitialiseDrive(link_, errorText_.toStdString(), hooks);
    // Override cursors are stacked, so each set needs its restore.
    QApplication::restoreOverrideCursor();
    done(InitOk ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace lumora
