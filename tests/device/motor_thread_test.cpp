// The tube-block drive thread over a scripted drive controller: the command of each code, the
// wait for the drive with its time-out and error reports, the press after a close, and a
// second button press while a command runs.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "device/motor_thread.h"
#include "run/scripted_link.h"
#include "platform/condition_wait.h"

namespace lumora {
namespace {

// The drive thread calls the replies and hooks while the test body reads their results, so the
// mutex guards the strings and vectors, and the two counters are atomic. The motor is declared
// last so that it is destroyed first, while everything its hooks touch still exists.
struct Motor : ::testing::Test, test::ScriptedLink {
    Motor() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::mutex mutex;
    std::string hsts = "0";   // what the drive reports
    std::string hpress = "0";
    std::vector<std::string> errors, busy;
    std::atomic<int> steps{0}, ends{0};
    std::unique_ptr<TMotor_InOut> motor;

    void SetUp() override {
        unit->controllers[4].reply = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            if (line == "HSTS") return hsts;
            if (line == "HPRESS") return hpress;
            return std::string("0");
        };
        ASSERT_TRUE(link.Device.Open(0));
        // New enough for a close to be followed by HPRESS; a later test lowers it to 5.9 to see
        // the press left out.
        state.MotorVersion = 7.1;
        MotorTexts texts;
        texts.Error_str = "Error";
        texts.CloseBlock_str = "closing";
        texts.OpenBlock_str = "opening";
        texts.RaiseBlock_str = "raising";
        texts.LowerBlock_str = "lowering";
        texts.ErrorInit_str = "drive failed";
        MotorHooks hooks;
        hooks.BeginBusy = [this](const std::string& text) {
            std::lock_guard lock(mutex);
            busy.push_back(text);
        };
        hooks.StepProgress = [this] { ++steps; };
        hooks.EndBusy = [this] { ++ends; };
        hooks.ShowError = [this](const std::string&, const std::string& text) {
            std::lock_guard lock(mutex);
            errors.push_back(text);
        };
        motor = std::make_unique<TMotor_InOut>(link, texts, hooks);
    }
    // Starts one command and waits until the thread is idle and has called EndBusy. Because ends
    // only has to be above zero, a test must reset it before calling Run again, or the count from
    // the previous command would already satisfy that half of the wait.
    void Run(int code) {
        ASSERT_TRUE(motor->Command(code));
        ASSERT_TRUE(test::PollUntil([&] { return motor->Idle() && ends > 0; }, std::chrono::seconds(20)));
    }
};

TEST_F(Motor, EachCodeSendsItsCommandAndWaitsForTheDrive) {
    struct Case {
        int code;
        std::vector<std::string> commands;
        std::string status;
    };
    // ClosePress and Close send the same HCLOSE, but only ClosePress adds HPRESS and shows a
    // status text. Close still calls BeginBusy, with an empty text.
    for (const Case& c : {Case{MotorCode::In, {"MBACK", "HSTS"}, "closing"}, {MotorCode::Out, {"MFORW", "HSTS"}, "opening"},
                          {MotorCode::Up, {"MUP", "HSTS"}, "raising"}, {MotorCode::Down, {"MDOWN", "HSTS"}, "lowering"},
                          {MotorCode::Open, {"HOPEN", "HSTS"}, "opening"},
                          {MotorCode::ClosePress, {"HCLOSE", "HSTS", "HPRESS"}, "closing"},
                          {MotorCode::Close, {"HCLOSE", "HSTS"}, ""}}) {
        SCOPED_TRACE(c.code);
        // The command log grows over the whole test, so each case compares only what was added
        // after this point.
        const std::size_t before = unit->Commands().size();
        ends = 0;
        busy.clear();
        Run(c.code);
        const auto all = unit->Commands();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.commands);
        EXPECT_EQ(busy, std::vector<std::string>{c.status});
    }
    EXPECT_TRUE(errors.empty());
    // The drive answers "0" at its first poll for all seven codes, which makes seven pauses.
    EXPECT_EQ(pauses.CountOf(1000), 7) << "one second before each poll";
}

TEST_F(Motor, ADriveThatStaysBusyOrFailsIsReported) {
    // "1" means still busy, so the wait runs through all its tries, with one pause and one
    // progress step for each.
    hsts = "1";
    Run(MotorCode::Up);
    EXPECT_EQ(pauses.CountOf(1000), kMotorWaitTries);
    EXPECT_EQ(steps, kMotorWaitTries);
    EXPECT_EQ(errors, std::vector<std::string>{"Wait motor error"});
    ends = 0;
    Run(MotorCode::Open);
    // The open has just run into the same time-out, yet the list still holds only the error from
    // Up.
    EXPECT_EQ(errors.size(), 1u) << "the open reports no time-out";

    // A negative status ends the wait as a drive failure, unlike "1", which only keeps it polling.
    hsts = "-1";
    ends = 0;
    Run(MotorCode::Down);
    EXPECT_EQ(errors.back(), "drive failed");
    ends = 0;
    Run(MotorCode::ClosePress);
    // One time-out from Up, one failure from Down, and two from ClosePress: the general drive text
    // followed by one naming HCLOSE.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[2], "drive failed");
    EXPECT_EQ(errors[3], "Внимание! Произошла ошибка привода (HCLOSE)");
    int presses = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& c : unit->Commands()) presses += c == "HPRESS";
    EXPECT_EQ(presses, 0) << "no press after a failed close";
}

TEST_F(Motor, ThePressFollowsACloseOnNewerDrivesOnly) {
    // The close itself succeeds because HSTS is still "0", so the one error comes from the answer
    // to HPRESS.
    hpress = "1";
    Run(MotorCode::ClosePress);
    EXPECT_EQ(errors, std::vector<std::string>{"Внимание! Произошла ошибка привода (HPRESS)"});
    state.MotorVersion = 5.9;
    const auto before = unit->Commands().size();
    ends = 0;
    Run(MotorCode::ClosePress);
    const auto all = unit->Commands();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              (std::vector<std::string>{"HCLOSE", "HSTS"}));
}

TEST_F(Motor, ASecondPressWhileACommandRunsDoesNothing) {
    {
        std::lock_guard lock(mutex);
        // A busy drive keeps Up running, so the second command finds the thread occupied.
        hsts = "1";
    }
    ASSERT_TRUE(motor->Command(MotorCode::Up));
    EXPECT_FALSE(motor->Command(MotorCode::Down));
    // The refused command must not overwrite the code of the one in progress.
    EXPECT_EQ(motor->MotorCommand(), MotorCode::Up);
    {
        // The thread is still polling HSTS at this point, so the value has to be changed under the
        // mutex that the reply takes.
        std::lock_guard lock(mutex);
        hsts = "0";
    }
    // Exactly one EndBusy is expected, because the refused press never began a command of its own.
    ASSERT_TRUE(test::PollUntil([&] { return motor->Idle() && ends == 1; }, std::chrono::seconds(20)));
    int ups = 0, downs = 0;
    for (const auto& c : unit->Commands()) {
        ups += c == "MUP";
        downs += c == "MDOWN";
    }
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 0);
}

}  // namespace
}  // namespace lumora
