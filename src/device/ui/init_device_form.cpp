#include "device/ui/init_device_form.h"

#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QPainter>

#include "device/drive_init.h"
#include "shell/language_file.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TForm_InitDevice::TForm_InitDevice(InstrumentLink& link, const std::filesystem::path& languageFile,
                                   const std::filesystem::path& frames, QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), link_(link), frames_(QString::fromStdString(frames.string())) {
    setObjectName("TForm_InitDevice");
    setFixedSize(347, 40);
    setWindowOpacity(200.0 / 255.0);
    setStyleSheet("TForm_InitDevice { background: silver; }");
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setGeometry(rect());
    Label1 = new QLabel(QString::fromUtf8("Внимание! Инициализация  прибора, ждите..."), this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet("color: blue;");
    Label1->setGeometry(40, 0, 300, 40);
    Image_Wait = new QWidget(this);
    Image_Wait->setObjectName("Image_Wait");
    Image_Wait->setGeometry(10, 9, 20, 22);
    Image_Wait->installEventFilter(this);
    Timer_wait = new QTimer(this);
    Timer_wait->setObjectName("Timer_wait");
    Timer_wait->setInterval(300);
    connect(Timer_wait, &QTimer::timeout, this, &TForm_InitDevice::Timer_waitTimer);
    ui::LocalizeForm(this, languageFile);
    errorText_ = QString::fromStdString(GetMessageText(std::nullopt, "ErrorInit_str", languageFile));
    if (owner) move(owner->geometry().center() - rect().center());
}

void TForm_InitDevice::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TForm_InitDevice::FormActivate() {
    frame_ = 0;
    Image_Wait->update();
    Timer_wait->start();
}

bool TForm_InitDevice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image_Wait && event->type() == QEvent::Paint && !frames_.isNull()) {
        QPainter p(Image_Wait);
        const int w = frames_.width() / 9;
        p.drawPixmap(0, 0, frames_, frame_ * w, 0, w, frames_.height());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_InitDevice::Timer_waitTimer() {
    Timer_wait->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DriveInitHooks hooks;
    // The initialisation holds this thread; the animation is drawn from its loop.
    hooks.Tick = [this](int tick) {
        frame_ = tick % 9;
        Image_Wait->repaint();
    };
    hooks.ShowError = [this](const std::string&) {
        if (ShowError) ShowError(errorText_);
        else QMessageBox::critical(this, QString(), errorText_);
    };
    InitOk = InitialiseDrive(link_, errorText_.toStdString(), hooks);
    QApplication::restoreOverrideCursor();
    done(InitOk ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace lumora
