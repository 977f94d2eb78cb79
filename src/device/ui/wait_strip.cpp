/*
 * Provides a frameless notice strip with a small animation and a timer as the base for dialogs
 * that do long work. The first show calls FormActivate, which starts the timer, and its tick calls
 * Timer_waitTimer, where a derived class does its work. That work calls DrawFrame to advance the
 * picture.
 */
#include "device/ui/wait_strip.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

namespace lumora {

WaitStrip::WaitStrip(const char* name, const char* notice, const std::filesystem::path& frames, QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), frames_(QString::fromStdString(frames.string())) {
    setObjectName(name);
    setFixedSize(347, 40);
    setWindowOpacity(200.0 / 255.0);
    setStyleSheet(QString(name) + " { background: silver; }");
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setGeometry(rect());
    Label1 = new QLabel(QString::fromUtf8(notice), this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet("color: blue;");
    Label1->setGeometry(40, 0, 300, 40);
    Label1->setWordWrap(true);  // a longer translation takes a second line
    Image_Wait = new QWidget(this);
    Image_Wait->setObjectName("Image_Wait");
    Image_Wait->setGeometry(10, 9, 20, 22);
    Image_Wait->installEventFilter(this);
    Timer_wait = new QTimer(this);
    Timer_wait->setObjectName("Timer_wait");
    Timer_wait->setInterval(300);
    connect(Timer_wait, &QTimer::timeout, this, [this] { Timer_waitTimer(); });
}

// Without an owner the position is left alone.
void WaitStrip::CentreOnOwner() {
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
}

void WaitStrip::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show activates the strip; hiding and showing it again does not restart the
    // work.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void WaitStrip::FormActivate() {
    frame_ = 0;
    Image_Wait->update();
    Timer_wait->start();
}

void WaitStrip::DrawFrame(int tick) {
    frame_ = tick % 9;
    // repaint draws at once, while update would wait for an event loop that blocking work does not
    // run.
    Image_Wait->repaint();
}

bool WaitStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image_Wait && event->type() == QEvent::Paint && !frames_.isNull()) {
        QPainter p(Image_Wait);
        // The picture holds nine frames side by side: at 180 pixels wide each is 20, and frame 3
        // starts at x = 60.
        const int w = frames_.width() / 9;
        p.drawPixmap(0, 0, frames_, frame_ * w, 0, w, frames_.height());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumora
