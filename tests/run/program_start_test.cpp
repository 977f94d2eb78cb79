/*
 * Runs StartProgram against a scripted instrument and checks the outcome, the commands sent and
 * the errors shown. A start goes through RN, then repeated XGS polls until the state shows the
 * program running, then FN, which must report no stored measurements. Controller 3 answers the
 * first two and controller 2 the last. A failure at any of these stages sends ST and shows one
 * error, while a deferred start does neither.
 */
#include "run/program_start.h"

#include <gtest/gtest.h>

#include "run/scripted_link.h"

namespace lumora {
namespace {

// A plate instrument whose "RN" answer, run states ("XGS" answers in turn, then the last) and
// "FN" answer the test sets.
struct Start : ::testing::Test, test::ScriptedLink {
    Start() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::string rn = "0";
    std::vector<std::string> states = {"0 0 0 0", "4 1 0 0"};
    std::string fn = "0";
    std::vector<std::string> errors;
    int steps = 0;
    ProgramStartHooks hooks;
    ProgramStartTexts texts;

    void SetUp() override {
        // The replies read the fixture's members when a command arrives, so a test can change rn,
        // states or fn after SetUp and between two starts.
        unit->controllers[3].reply = [this](const std::string& line) {
            if (line == "RN") return rn;
            if (line == "XGS") {
                // The last state is kept and repeated, so the script never runs dry however long
                // the polling lasts. A test must leave at least one entry, since front() on an
                // empty vector is undefined.
                std::string s = states.front();
                if (states.size() > 1) states.erase(states.begin());
                return s;
            }
            return std::string("0");
        };
        unit->controllers[2].reply = [this](const std::string&) { return fn; };
        ASSERT_TRUE(link.Device.Open(0));
        hooks.ShowError = [this](const std::string& caption, const std::string& text) {
            errors.push_back(caption + ": " + text);
        };
        hooks.StepProgress = [this] { ++steps; };
        texts.StartProgramError_str = "Old measurements";
        state.DeviceReady = true;
    }
    ProgramStartOutcome Run() { return StartProgram(link, 0, texts, hooks); }
};

TEST_F(Start, AStartSeenOnTheSecondPollIsConfirmedAndTheOpticsChecked) {
    EXPECT_EQ(Run(), ProgramStartOutcome::Started);
    EXPECT_TRUE(state.RunStarted);
    EXPECT_EQ(steps, 2);
    // Two polls need just one pause, the one between them.
    EXPECT_EQ(pauses.CountOf(1000), 1);
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"RN", "XGS", "XGS", "FN"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Start, NotReadyOnOldFirmwareDefersWithoutACommand) {
    state.DeviceReady = false;
    state.ThermoVersion = 6.0;
    EXPECT_EQ(Run(), ProgramStartOutcome::Deferred);
    EXPECT_TRUE(unit->Commands().empty());
    // The limit lies directly above 6.0: at 6.0 a device that is not ready defers before RN is
    // sent, at 6.01 it starts.
    state.ThermoVersion = 6.01;
    EXPECT_EQ(Run(), ProgramStartOutcome::Started) << "newer firmware starts without the ready state";
}

TEST_F(Start, StartAnswers) {
    struct Case {
        const char* answer;
        bool noAnswer;
        ProgramStartOutcome outcome;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"2", false, ProgramStartOutcome::Deferred, ""},
        {"3", false, ProgramStartOutcome::Failed, "Error: Error when starting the program! (code error: 3)"},
        {"", false, ProgramStartOutcome::Failed, "Error: Error when starting the program! (code error: 10)"},
        {"", true, ProgramStartOutcome::Failed, "Error: Error when starting the program! (code error: -1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        errors.clear();
        rn = c.answer;
        // Zero keeps the controller silent, which is reported as code -1; an empty answer that
        // does arrive is reported as 10.
        unit->controllers[3].answerAtPoll = c.noAnswer ? 0 : 1;
        // The command log grows over all cases, so each case compares with the count taken before
        // it.
        const int stops = Sent("ST");
        EXPECT_EQ(Run(), c.outcome);
        EXPECT_FALSE(state.RunStarted);
        if (c.outcome == ProgramStartOutcome::Deferred) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(Sent("ST"), stops);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.error);
            EXPECT_GT(Sent("ST"), stops) << "the program is stopped";
        }
        EXPECT_EQ(Sent("XGS"), 0);
    }
}

TEST_F(Start, TheTwentyFifthPollStillConfirmsAndNoneFails) {
    // 24 idle answers put the running state exactly on the last poll allowed.
    states.assign(24, "0 0 0 0");
    states.push_back("1 1 0 0");
    EXPECT_EQ(Run(), ProgramStartOutcome::Started);
    EXPECT_EQ(Sent("XGS"), 25);

    states = {"0 0 0 0"};
    EXPECT_EQ(Run(), ProgramStartOutcome::Failed);
    // The second start adds its own 25 polls to the 25 of the first.
    EXPECT_EQ(Sent("XGS"), 50);
    EXPECT_EQ(errors, std::vector<std::string>{"Error: Error when starting the program!"});
    EXPECT_EQ(Sent("ST"), 1);
}

TEST_F(Start, MeasurementsOfAnEarlierRunStopTheProgramAndTheRun) {
    fn = "3";
    // Set beforehand to show that the failure clears it. The default states confirm the start, so
    // only the FN answer makes this run fail.
    state.RunActive = true;
    EXPECT_EQ(Run(), ProgramStartOutcome::Failed);
    EXPECT_FALSE(state.RunActive);
    EXPECT_FALSE(state.RunStarted);
    EXPECT_EQ(errors, std::vector<std::string>{"Ошибка!: Old measurements (FN = 3)"});
    EXPECT_EQ(Sent("ST"), 1);
}

}  // namespace
}  // namespace lumora
