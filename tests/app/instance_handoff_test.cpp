// Real Zentrivo processes on the message bus of this test's settings root: who starts, who
// hands over to whom, and that two starts at once do not both become the instance of a mode.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "platform/winmsg.h"
#include "shell/instance_registry.h"
#include "app/ui_helpers.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

class InstanceHandoff : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::PrepareProgramStarts());
    }
    void TearDown() override {
        for (pid_t pid : started_) {
            if (!platform::WaitForProgram(pid, 0ms)) {
                kill(pid, SIGTERM);
                if (!platform::WaitForProgram(pid, 10s)) kill(pid, SIGKILL);
                platform::WaitForProgram(pid, 10s);
            }
        }
    }

    pid_t Start(std::vector<std::string> args) {
        const auto start = platform::StartProgram(platform::SuiteProgramPath("Zentrivo"), args);
        EXPECT_TRUE(start.Ok()) << start.error;
        started_.push_back(start.pid);
        return start.pid;
    }

    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 60s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    static std::string CaptionOf(platform::WindowHandle window) {
        const auto info = platform::GetWindowInfo(window);
        return info ? info->caption : std::string();
    }

    std::vector<pid_t> started_;
};

TEST_F(InstanceHandoff, SecondArchiveStartHandsOverWhateverLanguageTheCaptionsAreIn) {
    const pid_t first = Start({"archive"});
    ASSERT_TRUE(WaitFor([] { return FindOpenInstances().Archive != 0; }));
    const platform::WindowHandle archive = FindOpenInstances().Archive;
    // The window shows the English caption, while a new start reads the captions of the
    // registry's language (Russian): matching by caption could never find it.
    EXPECT_EQ(CaptionOf(archive), "Lumora_PCR - Archive");
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), false));
    EXPECT_EQ(registry.ReadInteger("ID_Lang"), 0);

    const pid_t second = Start({"archive"});
    EXPECT_EQ(platform::WaitForProgram(second, 60s), 1);
    EXPECT_FALSE(platform::WaitForProgram(first, 0ms).has_value());
    EXPECT_EQ(FindOpenInstances().Archive, archive);
}

TEST_F(InstanceHandoff, ArchiveStartBesideAnInstrumentInstanceStarts) {
    // "/TestInfo" with an existing file chooses instrument mode without the start-up form.
    test::TempDir dir;
    const std::string tests = (dir / "tests.ini").string();
    test::WriteFileBytes(tests, "[#ReportForms]\r\n");
    const pid_t instrument = Start({"/TestInfo", tests});
    ASSERT_TRUE(WaitFor([] { return FindOpenInstances().Instrument != 0; }));
    EXPECT_EQ(CaptionOf(FindOpenInstances().Instrument), "Lumora_PCR");

    Start({"archive"});
    ASSERT_TRUE(WaitFor([] { return FindOpenInstances().Archive != 0; }));
    EXPECT_NE(FindOpenInstances().Instrument, 0);

    // A second instrument-mode start hands over to the instrument instance that holds no instrument.
    const pid_t again = Start({"/TestInfo", tests});
    EXPECT_EQ(platform::WaitForProgram(again, 60s), 1);
    EXPECT_FALSE(platform::WaitForProgram(instrument, 0ms).has_value());
}

TEST_F(InstanceHandoff, TwoStartsAtOnceMakeOneInstance) {
    const pid_t a = Start({"archive"});
    const pid_t b = Start({"archive"});
    // One of them hands over to the other and ends with 1; the other stays.
    std::optional<int> codeA, codeB;
    ASSERT_TRUE(WaitFor([&] {
        codeA = platform::WaitForProgram(a, 0ms);
        codeB = platform::WaitForProgram(b, 0ms);
        return codeA.has_value() || codeB.has_value();
    }));
    const auto markers = [] {
        int count = 0;
        for (const auto& marker : platform::EnumWindows(kInstanceMarkerClass)) count += marker.caption == "archive";
        return count;
    };
    // The one that stays holds the instance: its marker names its mode.
    EXPECT_TRUE(WaitFor([&] { return markers() == 1; })) << markers();
    codeA = codeA ? codeA : platform::WaitForProgram(a, 0ms);
    codeB = codeB ? codeB : platform::WaitForProgram(b, 0ms);
    EXPECT_NE(codeA.has_value(), codeB.has_value());
    EXPECT_EQ(codeA.value_or(codeB.value_or(-1)), 1);
}

TEST_F(InstanceHandoff, TwoStartsWithoutArgumentsAtOnceShowOneStartupForm) {
    const pid_t a = Start({});
    const pid_t b = Start({});
    const auto forms = [] { return platform::EnumWindows(kStartupFormClass).size(); };
    std::optional<int> codeA, codeB;
    ASSERT_TRUE(WaitFor([&] {
        codeA = platform::WaitForProgram(a, 0ms);
        codeB = platform::WaitForProgram(b, 0ms);
        return codeA.has_value() || codeB.has_value() || forms() > 1;
    }));
    EXPECT_LE(forms(), 1u);
    // One ends with 1 as a start beside an open form does; the other keeps its form.
    EXPECT_NE(codeA.has_value(), codeB.has_value());
    EXPECT_EQ(codeA.value_or(codeB.value_or(-1)), 1);
    EXPECT_TRUE(WaitFor([&] { return forms() == 1; })) << forms();
}

TEST_F(InstanceHandoff, EveryStartEndsWhileAStartupFormIsOpen) {
    Start({});
    ASSERT_TRUE(WaitFor([] { return StartupFormOpen(); }));
    const pid_t archive = Start({"archive"});
    EXPECT_EQ(platform::WaitForProgram(archive, 60s), 1);
    const pid_t plain = Start({});
    EXPECT_EQ(platform::WaitForProgram(plain, 60s), 1);
}

}  // namespace
}  // namespace lumora
