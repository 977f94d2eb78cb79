// A stand-in for the program started in the other mode: it registers as the instance of the mode
// it is given, with its main window under the caption, and writes the placement it is asked for
// ("left top width height") to the report file, then ends.
//   other_mode_peer <instrument|archive> <caption> <report file>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/winmsg.h"
#include "platform/winmsg_inbox.h"
#include "shell/instance_registry.h"

using namespace lumora;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string word = argv[1];
    if (word != "instrument" && word != "archive") return 2;
    const InstanceMode mode = word == "archive" ? InstanceMode::Archive : InstanceMode::Instrument;
    const std::string caption = argv[2];
    const std::filesystem::path report = argv[3];
    auto inbox = platform::ThreadInbox::ForCurrentThread();
    bool placed = false;
    platform::MessageWindow window(
        kMainWindowClass, caption,
        [&](const platform::WindowMessage& m) -> std::int64_t {
            if (m.message != platform::WM_WINDOWPOSCHANGING) return 0;
            const auto position = platform::WindowPairOf(m.wParam);
            const auto size = platform::WindowPairOf(m.lParam);
            const std::filesystem::path staging = report.string() + ".new";
            std::ofstream(staging) << position.First << ' ' << position.Second << ' ' << size.First << ' ' << size.Second;
            std::filesystem::rename(staging, report);
            placed = true;
            return 1;
        },
        platform::MessageWindow::Options{0, inbox});
    InstanceRegistration registration(mode, caption, caption);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!placed && std::chrono::steady_clock::now() < end) inbox->WaitAndRun(std::chrono::milliseconds(200));
    return placed ? 0 : 3;
}
