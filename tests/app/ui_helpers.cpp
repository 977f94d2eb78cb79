/*
 * Runs the Qt event loop on behalf of a test, starts Zentrivo as a child process and prepares the
 * environment and preferences for both. The two run functions share StartAndWait, which lends the
 * child this process's error output through a temporary file and gives an empty optional when
 * there is no exit code. Environment variables and preferences are process-wide, so what the
 * Prepare functions set stays in force after they return.
 */
#include "app/ui_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"

namespace lumora::test {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds returns true without
        // an event being processed, even with a time-out of 0.
        if (timer.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void AnswerNextModal(std::string* text) {
    // A modal dialog's own event loop blocks its caller, so the answer has to be armed before the
    // dialog opens; the timer then fires inside that loop. The string behind `text` must live
    // until then.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Only a message box fills `text`; another dialog is rejected with the string left as it
        // was.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && text) *text = box->text().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

namespace {

std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<int> StartAndWait(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& said,
                                std::string* errorOutput) {
    // The program inherits the error output: a file of ours for the time of the start.
    int capture = -1;
    std::string captureName;
    int saved = -1;
    const bool captured = errorOutput || said;
    if (captured) {
        // In the test's settings root: a start may be given a temporary folder it cannot use.
        const char* root = std::getenv("LUMORA_ROOT");
        captureName = ((root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
                       "lumora-stderr-XXXXXX")
                          .string();
        // mkstemp replaces the X's in place, so captureName is the real file name from here on.
        capture = ::mkstemp(captureName.data());
        if (capture < 0) return std::nullopt;
        saved = ::dup(STDERR_FILENO);
        ::dup2(capture, STDERR_FILENO);
    }
    const auto start = platform::StartProgram(platform::SuiteProgramPath("Zentrivo"), args);
    if (captured) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(capture);
    }
    std::optional<int> code;
    if (start.Ok()) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        bool told = false;
        do {
            // With `said` the wait is cut into 100 ms slices so the error output can be read again
            // between them; without it a single wait covers the 90 s. `told` limits the SIGTERM to
            // one, and the loop then goes on for the exit code.
            code = platform::WaitForProgram(start.pid, std::chrono::milliseconds(said ? 100 : 90000));
            if (!code && said && !told && said(FileText(captureName))) {
                told = true;
                kill(start.pid, SIGTERM);
            }
        } while (!code && std::chrono::steady_clock::now() < giveUp);
        if (!code) {
            kill(start.pid, SIGKILL);
            // The result is dropped, so a killed program still gives the caller nothing.
            platform::WaitForProgram(start.pid, std::chrono::seconds(10));
        }
    }
    if (captured) {
        if (errorOutput) *errorOutput = FileText(captureName);
        std::filesystem::remove(captureName);
    }
    return code;
}

}  // namespace

std::optional<int> RunZentrivo(const std::vector<std::string>& args, std::string* errorOutput) {
    return StartAndWait(args, {}, errorOutput);
}

std::optional<int> RunZentrivoUntil(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& said,
                                    std::string* errorOutput) {
    return StartAndWait(args, said, errorOutput);
}

void UseBuildTree() {
    // The test environment of CTest may not reach the test; the build tree's folders do.
    setenv("LUMORA_BIN_DIR", LUMORA_BIN_DIR, 0);
    // Built from the compile-time folder, not from the variable: a LUMORA_BIN_DIR already in the
    // environment does not move the data folder.
    setenv("LUMORA_DATA_DIR", (std::string(LUMORA_BIN_DIR) + "/../share/lumora").c_str(), 0);
}

bool PrepareProgramStarts() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UseBuildTree();
    platform::SeedApplicationDir();
    platform::Registry registry;
    return ReadPreferences(registry).ok;
}

void PrepareProgramFolder() {
    UseBuildTree();
    platform::SeedApplicationDir();
    platform::Registry registry;
    ReadPreferences(registry);
    SnapshotPreferences();
    MarkPreferencesSaved();
    ID_Lang = 1;
    SetLanguage(ID_Lang);
}

}  // namespace lumora::test
