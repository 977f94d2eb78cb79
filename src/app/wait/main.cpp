// The wait windows shown around the main program's long operations. The wait window of class
// "TForm_Wait" holds a child control captioned "close"; a click on it or a close request ends
// it. With --load-program it is the load splash "TForm_LoadProgram" instead: a strip with a
// text and an animation of nine frames, ended by a close request. Both run in a process of
// their own, so they move while the main program's own thread waits for the instrument.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/process.h"
#include "platform/ui/gui_message_window.h"

namespace {

constexpr const char* kWaitWindowClass = "TForm_Wait";
constexpr const char* kCloseControlClass = "TButton";
constexpr const char* kCloseControlCaption = "close";
constexpr const char* kWindowTitle = "Lumora PCR";

// The starter's end ends the window: nobody is left to close it.
void EndWithStarter(QObject* owner, const std::function<void()>& end) {
    const pid_t starter = ::getppid();
    auto* orphanCheck = new QTimer(owner);
    QObject::connect(orphanCheck, &QTimer::timeout, owner, [starter, end] {
        if (::getppid() != starter) end();
    });
    orphanCheck->start(500);
}

// The strip of the load splash: the text above the animation frame drawn every 100 ms.
class LoadSplash : public QWidget {
public:
    LoadSplash(const QString& text, const QPixmap& frames)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), frames_(frames) {
        setObjectName("Form_LoadProgram");
        setFixedSize(369, 38);
        setWindowOpacity(180.0 / 255.0);
        setCursor(Qt::WaitCursor);
        auto* label = new QLabel(text, this);
        label->setObjectName("Label1");
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet("color: blue;");
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(40, 0, 329, 38);
        frameWidth_ = frames_.width() / 9;
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] {
            frame_ = (frame_ + 1) % 9;
            update(QRect(8, (height() - frames_.height()) / 2, frameWidth_, frames_.height()));
        });
        tick->start(100);
        if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.setPen(QColor(64, 64, 64));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (frame_ >= 0)
            p.drawPixmap(8, (height() - frames_.height()) / 2, frames_, frame_ * frameWidth_, 0, frameWidth_, frames_.height());
    }

private:
    QPixmap frames_;
    int frameWidth_ = 1;
    int frame_ = -1;
};

int RunLoadSplash(QApplication& app, const QStringList& args) {
    using namespace lumora::platform;
    const int textAt = args.indexOf("--text");
    const int pictureAt = args.indexOf("--picture");
    const QString text = textAt >= 0 && textAt + 1 < args.size() ? args[textAt + 1] : QString("...");
    const QString picture = pictureAt >= 0 && pictureAt + 1 < args.size() ? args[pictureAt + 1] : QString();
    QPixmap frames(picture);
    if (frames.isNull()) {
        qWarning("lumora-wait: Cannot open file \"%s\"", qPrintable(picture));
        return 1;
    }
    LoadSplash splash(text, frames);
    std::unique_ptr<GuiMessageWindow> window;
    auto end = [&] {
        if (window) window->Close();
        splash.hide();
        QCoreApplication::quit();
    };
    try {
        window = std::make_unique<GuiMessageWindow>("TForm_LoadProgram", "Form_LoadProgram", [&](const WindowMessage& m) {
            if (m.message == WM_CLOSE) end();
            return std::int64_t{0};
        });
    } catch (const std::exception& e) {
        qWarning("lumora-wait: %s", e.what());
        return 1;
    }
    EndWithStarter(&splash, end);
    if (!StartedHidden()) splash.show();
    const int rc = app.exec();
    window.reset();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lumora::platform;
    QApplication app(argc, argv);
    if (app.arguments().contains("--load-program")) return RunLoadSplash(app, app.arguments());

    QWidget form(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    form.setObjectName("Form_Wait");
    form.setWindowTitle(kWindowTitle);
    auto* layout = new QVBoxLayout(&form);
    auto* busy = new QProgressBar(&form);
    busy->setObjectName("Progress");
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
    // The caller closes the window through this control; the operator has the window's close box.
    auto* closeButton = new QPushButton(kCloseControlCaption, &form);
    closeButton->setObjectName(kCloseControlCaption);
    closeButton->hide();
    form.setFixedSize(280, 60);

    std::unique_ptr<GuiMessageWindow> window;
    std::unique_ptr<GuiMessageWindow> control;
    // The windows leave the register before the caller's message returns, so a caller that shows
    // the wait window again right away starts a new one.
    auto end = [&] {
        if (control) control->Close();
        if (window) window->Close();
        form.hide();
        QCoreApplication::quit();
    };
    QObject::connect(closeButton, &QPushButton::clicked, &form, end);
    try {
        window = std::make_unique<GuiMessageWindow>(kWaitWindowClass, kWindowTitle, [&](const WindowMessage& m) {
            if (m.message == WM_CLOSE) end();
            return std::int64_t{0};
        });
        control = std::make_unique<GuiMessageWindow>(kCloseControlClass, kCloseControlCaption,
                                                     [&](const WindowMessage& m) {
                                                         if (m.message == BM_CLICK) closeButton->click();
                                                         return std::int64_t{0};
                                                     },
                                                     nullptr, window->Handle());
    } catch (const std::exception& e) {
        qWarning("lumora-wait: %s", e.what());
        return 1;
    }
    // The wait is its starter's: once the program that started it has ended (killed, crashed, or
    // ended before it could close the window), nobody is left to close it.
    EndWithStarter(&form, end);
    if (!StartedHidden()) form.show();
    const int rc = app.exec();
    control.reset();
    window.reset();
    return rc;
}
