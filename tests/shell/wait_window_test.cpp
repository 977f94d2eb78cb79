// The wait window: started only when none is open, closed by its "close" control or by a close
// request, and never left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/condition_wait.h"
#include "platform/winmsg.h"
#include "shell/wait_window.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using platform::FindChildWindow;
using platform::FindWindow;
using platform::MessageWindow;
using platform::WindowMessage;

// Wait programs that are children of this process, finished ones not yet collected included.
int ChildWaitPrograms() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && line.substr(open + 1, close - open - 1) == "lumora-wait") ++count;
    }
    return count;
}

class WaitWindow : public ::testing::Test {
protected:
    // The programs' folder of this build (the test environment does not always carry it).
    void SetUp() override { setenv("LUMORA_BIN_DIR", LUMORA_BIN_DIR, 1); }
    void TearDown() override {
        CloseWaitWindow();
        EXPECT_TRUE(test::PollUntil([] { return ChildWaitPrograms() == 0; }));
        unsetenv("LUMORA_BIN_DIR");
    }
};

TEST_F(WaitWindow, StartsOnceAndClosesByItsControl) {
    ASSERT_TRUE(ShowWaitWindow());
    // Coming up or up: no second copy either way.
    EXPECT_FALSE(ShowWaitWindow());
    // The control is registered just after its window.
    ASSERT_TRUE(test::PollUntil([&] {
        const auto window = FindWindow(kWaitWindowClass, "");
        return window != 0 && FindChildWindow(window, "", kWaitWindowCloseCaption) != 0;
    }));
    EXPECT_FALSE(ShowWaitWindow());
    EXPECT_EQ(ChildWaitPrograms(), 1);

    CloseWaitWindow();
    EXPECT_EQ(FindWindow(kWaitWindowClass, ""), 0);
    EXPECT_TRUE(test::PollUntil([] { return ChildWaitPrograms() == 0; }));
    // A later wait shows a new window.
    EXPECT_TRUE(ShowWaitWindow());
}

TEST_F(WaitWindow, CloseRightAfterShowLeavesNothingBehind) {
    ASSERT_TRUE(ShowWaitWindow());
    CloseWaitWindow();
    EXPECT_TRUE(test::PollUntil([] { return ChildWaitPrograms() == 0; }));
    EXPECT_EQ(FindWindow(kWaitWindowClass, ""), 0);
}

// Records what the stand-in windows of a wait program receive.
struct Log {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    platform::MessageHandler For(std::string who) {
        return [this, who](const WindowMessage& m) -> std::int64_t {
            std::lock_guard lock(mutex);
            entries.emplace_back(who, m.message);
            return 0;
        };
    }
};

TEST_F(WaitWindow, CloseUsesTheControlWhenThereIsOne) {
    Log log;
    MessageWindow window(kWaitWindowClass, "", log.For("window"));
    MessageWindow control("TButton", kWaitWindowCloseCaption, log.For("control"),
                          MessageWindow::Options{window.Handle(), nullptr});
    EXPECT_FALSE(ShowWaitWindow());
    CloseWaitWindow();
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, std::uint32_t>>{{"control", platform::BM_CLICK}}));
}

TEST_F(WaitWindow, CloseAsksTheWindowWithoutControl) {
    Log log;
    MessageWindow window(kWaitWindowClass, "", log.For("window"));
    MessageWindow other("TButton", "other", log.For("other"), MessageWindow::Options{window.Handle(), nullptr});
    CloseWaitWindow();
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.entries, (std::vector<std::pair<std::string, std::uint32_t>>{{"window", platform::WM_CLOSE}}));
}

TEST_F(WaitWindow, FailuresAreIgnored) {
    test::TempDir empty;
    setenv("LUMORA_BIN_DIR", empty.Path().c_str(), 1);
    EXPECT_FALSE(ShowWaitWindow());
    EXPECT_NO_THROW(CloseWaitWindow());
}

}  // namespace
}  // namespace lumora
