#include "shell/wait_window.h"

#include <signal.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "platform/winmsg.h"

namespace lumora {
namespace {

constexpr auto kCloseTimeout = std::chrono::milliseconds(2000);

// The copy of the program this process started last, while it runs. A copy that has not yet
// registered its window is not found by class, yet must neither be started twice nor be left
// open when the caller has already asked it to close.
struct StartedCopy {
    std::mutex mutex;
    pid_t pid = 0;
};

// One started copy per window class (the wait window, the load splash).
const std::shared_ptr<StartedCopy>& Started(const char* windowClass) {
    static const auto wait = std::make_shared<StartedCopy>();
    static const auto splash = std::make_shared<StartedCopy>();
    return std::string_view(windowClass) == kLoadSplashClass ? splash : wait;
}

bool ShowWaitProgram(const char* windowClass, const std::vector<std::string>& arguments) {
    try {
        if (platform::FindWindow(windowClass, "") != 0) return false;
        const auto& started = Started(windowClass);
        platform::StartOptions options;
        options.reapWhenDone = true;
        // The exit is reported before the process id can be reused, so the id is never stale here.
        options.onExit = [weak = std::weak_ptr<StartedCopy>(started)](pid_t pid, int) {
            if (const auto s = weak.lock()) {
                std::lock_guard l(s->mutex);
                if (s->pid == pid) s->pid = 0;
            }
        };
        std::lock_guard lock(started->mutex);
        if (started->pid > 0) return false;
        const auto result = platform::StartProgram(platform::SuiteProgramPath(kWaitWindowProgram), arguments, options);
        if (!result.Ok()) return false;
        started->pid = result.pid;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CloseWaitProgram(const char* windowClass, const char* closeControl) {
    try {
        const auto& started = Started(windowClass);
        platform::WindowHandle window = 0;
        {
            std::lock_guard lock(started->mutex);
            // With a copy of our own, close that one: another program's window is not ours
            // to close, and closing it instead would leave ours open for good.
            for (const auto& info : platform::EnumWindows(windowClass)) {
                if (started->pid > 0 ? info.pid == started->pid : true) {
                    window = info.handle;
                    break;
                }
            }
            if (window == 0 && started->pid > 0) {
                // Our copy is still starting: end it rather than let it appear after the wait is over.
                ::kill(started->pid, SIGTERM);
            }
            // From here on our copy is closing; a new wait may start a new one.
            started->pid = 0;
        }
        if (window == 0) return;
        const platform::WindowHandle control = closeControl ? platform::FindChildWindow(window, "", closeControl) : 0;
        if (control != 0) {
            platform::SendMessage(control, platform::BM_CLICK, 0, 0, kCloseTimeout);
        } else {
            platform::SendMessage(window, platform::WM_CLOSE, 0, 0, kCloseTimeout);
        }
    } catch (const std::exception&) {
        // The wait windows are a courtesy; nothing depends on closing them.
    }
}

}  // namespace

bool ShowWaitWindow() { return ShowWaitProgram(kWaitWindowClass, {}); }

void CloseWaitWindow() { CloseWaitProgram(kWaitWindowClass, kWaitWindowCloseCaption); }

bool ShowLoadSplash(const std::string& text, const std::filesystem::path& picture) {
    return ShowWaitProgram(kLoadSplashClass, {"--load-program", "--text", text, "--picture", picture.string()});
}

void CloseLoadSplash() { CloseWaitProgram(kLoadSplashClass, nullptr); }

}  // namespace lumora
