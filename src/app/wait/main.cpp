// The wait window shown around the main program's long operations. Its window of class
// "TForm_Wait" holds a child control captioned "close"; a click on it or a close request ends it.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <memory>

#include "platform/process.h"
#include "platform/ui/gui_message_window.h"

namespace {

constexpr const char* kWaitWindowClass = "TForm_Wait";
constexpr const char* kCloseControlClass = "TButton";
constexpr const char* kCloseControlCaption = "close";
constexpr const char* kWindowTitle = "Lumora PCR";

}  // namespace

int main(int argc, char** argv) {
    using namespace lumora::platform;
    QApplication app(argc, argv);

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
    const pid_t starter = ::getppid();
    QTimer orphanCheck;
    QObject::connect(&orphanCheck, &QTimer::timeout, &form, [&] {
        if (::getppid() != starter) end();
    });
    orphanCheck.start(500);
    if (!StartedHidden()) form.show();
    const int rc = app.exec();
    control.reset();
    window.reset();
    return rc;
}
