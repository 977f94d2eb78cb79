// Entry of the main program: hands over to a running instance of the chosen mode or starts,
// shows the wait window, makes the main window and runs the message loop.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/termination_signals.h"
#include "shell/main_state.h"
#include "shell/program_entry.h"
#include "shell/wait_window.h"

int main(int argc, char** argv) {
    using namespace lumora;
    // A file-size limit makes a write past it fail (EFBIG), which the writers report as they do
    // a full disk, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        platform::SeedApplicationDir();
    } catch (const std::exception&) {
        // The preferences read names the program folder that cannot be used.
    }
    const EntryPlan plan = PlanEntry(args);
    if (plan.kind != EntryPlan::Kind::Start) return plan.ExitCode();

    ShowWaitWindow();
    QApplication app(argc, argv);
    // SIGTERM and SIGHUP end the program through its close from here on.
    const int signalFd = platform::TerminationSignalFd();
    MainForm().ApplicationTitle = plan.ApplicationTitle;
    MainForm().WindowCaption = plan.WindowCaption;
    int exitCode = 0;
    try {
        TMainForm form(args);
        if (!form.Constructed()) {
            CloseWaitWindow();
            return form.ExitCode() != 0 ? form.ExitCode() : 1;
        }
        std::unique_ptr<QSocketNotifier> ending;
        if (signalFd >= 0) {
            ending = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
            QObject::connect(ending.get(), &QSocketNotifier::activated, &form, [&form] {
                platform::TakeTerminationSignal();
                form.EndBySignal();
            });
        }
        QTimer::singleShot(0, &form, [&form] { form.FirstShow(); });
        // The window's close ends the program.
        QObject::connect(&form, &TMainForm::Closed, &app, [&form] { QApplication::exit(form.ExitCode()); });
        const int loop = app.exec();
        exitCode = loop != 0 ? loop : form.ExitCode();
        CloseWaitWindow();
    } catch (const std::exception& error) {
        CloseWaitWindow();
        // Nobody answers a box in an unattended start.
        if (MainForm().Params.NoMessages) {
            qWarning("%s", error.what());
            return kJobFailedExitCode;
        }
        QMessageBox::critical(nullptr, QString(), QString::fromUtf8(error.what()));
        return 0;
    }
    return exitCode;
}
