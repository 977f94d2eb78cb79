/*
 * Builds a small fixed-size tool window with a label and a thin bar that a timer steps forward.
 * The class sets the timer up but does not start it; hiding the window stops it.
 */
#include "shell/ui/mysql_form.h"

#include <QApplication>
#include <QVBoxLayout>

namespace lumora {

TMySQL_Form::TMySQL_Form(QWidget* parent) : QDialog(parent) {
    setObjectName("MySQL_Form");
    setWindowTitle("MySQL");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    setFixedSize(437, 57);
    QFont font("Tahoma");
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Label1", this);
    Label1->setObjectName("Label1");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedSize(409, 11);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet("QProgressBar::chunk { background-color: rgb(128, 128, 255); }");
    ProgressBar->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TMySQL_Form::TimerTimer);
}

void TMySQL_Form::TimerTimer() {
    // Counts from 0 to 100 and starts again, so the bar shows activity and not real progress; at
    // 200 ms a step one pass takes about 20 seconds.
    ProgressBar->setValue(ProgressBar->value() < ProgressBar->maximum() ? ProgressBar->value() + 1 : 0);
    repaint();
    // Other handlers can run inside this call, so the window may already be hidden when it
    // returns.
    QApplication::processEvents();
}

void TMySQL_Form::hideEvent(QHideEvent* event) {
    Timer->stop();
    QDialog::hideEvent(event);
}

}  // namespace lumora
