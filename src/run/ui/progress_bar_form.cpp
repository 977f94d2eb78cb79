/*
 * Shows a modal window while a worker thread reads the instrument's stored measurements. Showing
 * the window starts a one-shot timer, and its timeout starts the worker. The worker posts each
 * progress step to the window's thread as a queued call, then a last one that stores the line
 * count and accepts the dialog. The worker itself therefore touches no widget.
 */
#include "run/ui/progress_bar_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "device/instrument_link.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

TForm_ProgressBar::TForm_ProgressBar(InstrumentLink& link, RunningRun& run, int deviceType,
                                     const ExposureTableT& exposures, QWidget* parent)
    : QDialog(parent), link_(link), run_(run), deviceType_(deviceType), exposures_(exposures) {
    setObjectName("Form_ProgressBar");
    setWindowTitle(QString::fromUtf8("Чтение данных"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = ui::NamedLabel(this, "Label1", "Чтение оптических данных из прибора...        программа : ");
    Label1->setFont(QFont(QString::fromStdString(Font_Name)));
    Name = ui::NamedLabel(this, "Name", "");
    top->addWidget(Label1);
    top->addSpacing(10);
    top->addWidget(Name, 1);
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    ProgressBar = ui::Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet("QProgressBar::chunk { background: #8080FF; }");
    CountData = ui::NamedLabel(this, "CountData", "0%");
    bottom->addWidget(ProgressBar, 1);
    bottom->addWidget(CountData);
    layout->addLayout(bottom);
    Timer_Suspend = ui::Named(new QTimer(this), "Timer_Suspend");
    Timer_Suspend->setSingleShot(true);
    Timer_Suspend->setInterval(100);
    connect(Timer_Suspend, &QTimer::timeout, this, &TForm_ProgressBar::Timer_SuspendTimer);
    resize(520, 90);
}

TForm_ProgressBar::~TForm_ProgressBar() {
    // Destroying a thread that is still joinable ends the program, and the worker uses this
    // object's members, so destruction waits until the read has finished.
    if (worker_.joinable()) worker_.join();
}

void TForm_ProgressBar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::LocalizeForm(this, MainForm().LanguageFile);
    const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
    // Without a translated caption the title set in the constructor stays.
    if (!caption.isEmpty()) setWindowTitle(caption);
    // The window is painted before the long read starts.
    Timer_Suspend->start();
}

void TForm_ProgressBar::Progress(int done, int total) {
    const int shown = std::min(total, run_.Arrays.Capacity);
    // The maximum is at least 1 because a QProgressBar with both limits at 0 shows a busy
    // indicator instead of a value.
    ProgressBar->setMaximum(std::max(total, 1));
    ProgressBar->setValue(done);
    // The division is in integers, so 1 of 3 shows 33%. A total or capacity of zero shows 100% and
    // avoids dividing by zero.
    CountData->setText(QString::number(shown > 0 ? done * 100 / shown : 100) + "%");
}

void TForm_ProgressBar::Timer_SuspendTimer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The readout holds the run arrays while it reads a measurement (never across the whole
    // read, so the window's views are not held up); the window only follows its progress.
    worker_ = std::thread([this] {
        const int lines = ReadStoredMeasurements(link_, run_, deviceType_, exposures_, [this](int done, int total) {
            // The counts are captured by value because the call runs later on the window's thread,
            // when the worker may already be further on.
            QMetaObject::invokeMethod(this, [this, done, total] { Progress(done, total); }, Qt::QueuedConnection);
        });
        // linesRead_ is atomic because LinesRead can be called on another thread while the worker
        // stores the result.
        linesRead_ = lines;
        QMetaObject::invokeMethod(this, [this] {
            // Queued calls from one thread to one object run in the order they were posted, so
            // this comes after the last progress step and before the dialog closes.
            run_.MeasureLinesDone = linesRead_.load();
            QApplication::restoreOverrideCursor();
            accept();
        }, Qt::QueuedConnection);
    });
}

}  // namespace lumora
