// The end of the main window asked by the system (SIGTERM, SIGHUP) rather than by the user.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/zentrivo/main_form.h"

namespace lumora {

void TMainForm::EndBySignal() {
    if (endRequested_) return;
    endRequested_ = true;
    // Nobody answers a dialog now: each one is closed in turn (modal dialogs run loops of their
    // own, so this runs from a timer inside whichever loop is running), then the window.
    endTimer_ = new QTimer(this);
    endTimer_->setInterval(20);
    connect(endTimer_, &QTimer::timeout, this, &TMainForm::EndStep);
    endTimer_->start();
}

void TMainForm::EndStep() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        return;
    }
    // A run start under way holds the instrument link and the run's file: the close waits until
    // the start has started the run or refused (its questions, closed above, answer as a cancel),
    // then goes as during a run.
    if (runStartBusy_) return;
    if (released_) {
        // The close has let everything go and told Closed; whoever runs the application ends it.
        endTimer_->stop();
        return;
    }
    // The second half of the close follows its pause by itself.
    if (closePause_->isActive()) return;
    close();
}

}  // namespace lumora
