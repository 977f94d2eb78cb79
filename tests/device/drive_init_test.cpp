// The instrument's mechanical initialisation over a scripted drive controller: three commands
// each polled until done, the give-up after 150 polls, an unreadable busy answer, and the
// thermal controller told "SPL 1" in every case.
#include <gtest/gtest.h>

#include "device/drive_init.h"
#include "run/scripted_link.h"

namespace lumora {
namespace {

struct DriveInit : ::testing::Test, test::ScriptedLink {
    DriveInit() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::string busy = "0";
    std::vector<std::string> errors;
    int ticks = 0;
    DriveInitHooks hooks;

    void SetUp() override {
        // The reply reads busy when it is called, so a test can change the value after SetUp.
        // Other commands sent to controller 4 get "0".
        unit->controllers[4].reply = [this](const std::string& line) { return line == "MBUSY" ? busy : std::string("0"); };
        unit->controllers[3].reply = [](const std::string&) { return std::string("0"); };
        ASSERT_TRUE(link.Device.Open(0));
        hooks.Tick = [this](int) { ++ticks; };
        hooks.ShowError = [this](const std::string& text) { errors.push_back(text); };
    }
};

TEST_F(DriveInit, ADriveDoneAtTheFirstPollTakesAboutOneAndAHalfSeconds) {
    EXPECT_TRUE(InitialiseDrive(link, "init failed", hooks));
    // The next command goes out only after MBUSY has answered "0" for the one before it.
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"VINIT", "MBUSY", "HINIT", "MBUSY", "FINIT", "MBUSY", "SPL 1"}));
    // Three commands with one poll each make 500 ms per poll, and 15 ticks over 1500 ms make one
    // tick per 100 ms.
    EXPECT_EQ(pauses.Total(), 1500);
    EXPECT_EQ(ticks, 15);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DriveInit, ADriveThatStaysBusyIsGivenUpAfterSeventyFiveSeconds) {
    busy = "1";
    EXPECT_FALSE(InitialiseDrive(link, "init failed", hooks));
    const auto commands = unit->Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "MBUSY"), kDriveInitPolls);
    // 150 polls of 500 ms, all spent on VINIT; HINIT is therefore never sent.
    EXPECT_EQ(pauses.Total(), 75000);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "HINIT"), 0);
    EXPECT_EQ(commands.back(), "SPL 1");
    EXPECT_TRUE(errors.empty()) << "only an unreadable answer is shown";
}

TEST_F(DriveInit, AnUnreadableBusyAnswerIsShownAndEndsIt) {
    busy = "?!";
    EXPECT_FALSE(InitialiseDrive(link, "init failed", hooks));
    // An unreadable answer stops the polling at once. MSTS is sent after it, and SPL 1 still
    // closes the sequence.
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"VINIT", "MBUSY", "MSTS", "SPL 1"}));
    EXPECT_EQ(errors, std::vector<std::string>{"init failed"});
}

}  // namespace
}  // namespace lumora
