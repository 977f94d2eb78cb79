// The run controls without the frame: adding cycles to the running block and growing the
// arrays with it, the phase and time texts, the run-file error report, the level gauge's
// display command, and the stop with its faults, messages and steps in their order.
#include "run/run_controls.h"

#include <gtest/gtest.h>

#include "run/run_stop.h"
#include "run/scripted_link.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Blocks are counted from 1 and end at XCYC or XHLD: block 1 is the single cycle, block 2 the 40
// cycles ending at index 5, block 3 the hold.
const std::vector<std::string> kProgram = {"XPRG 0 35 0", "XLEV 9500 300 0 0 0 0", "XCYC 1", "XLEV 9500 15 0 0 0 0",
                                           "XLEV 6000 30 0 0 0 1", "XCYC 40", "XLEV 1000 0 0 0 0 0", "XHLD",
                                           "XSAV Example"};

TEST(AddCycles, OnlyACycleBlockTakesMoreCycles) {
    const auto added = AddCyclesToProgram(kProgram, 2, 5);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->CycleCount, 45);
    // Only the XCYC line that closes the chosen block is rewritten, 40 + 5; the one of block 1
    // keeps its count.
    EXPECT_EQ(added->Lines[5], "XCYC 45");
    EXPECT_EQ(added->Lines[2], "XCYC 1");
    EXPECT_FALSE(AddCyclesToProgram(kProgram, 2, 0)) << "n = 0";
    EXPECT_FALSE(AddCyclesToProgram(kProgram, 3, 5)) << "a hold block";
    EXPECT_FALSE(AddCyclesToProgram(kProgram, 4, 5)) << "no such block";
    EXPECT_FALSE(AddCyclesToProgram({}, 2, 5));
    // The grown program as the run follows it.
    EXPECT_FALSE(added->Range);
    // The summary is computed from the grown program, so it counts one measurement for each of the
    // 45 cycles.
    EXPECT_EQ(added->Summary.MeasurementCount, 45);
}

TEST(AddCycles, MoreCyclesThanTheInstrumentCountsAreRefusedAtTheirLine) {
    const auto added = AddCyclesToProgram(kProgram, 2, 32767);
    ASSERT_TRUE(added);
    // A program out of range still comes back as a value, with Range set. A caller must therefore
    // check both the optional and Range before using the lines.
    ASSERT_TRUE(added->Range);
    EXPECT_EQ(added->Range.Line, 6);
    EXPECT_EQ(added->Range.Text, "XCYC 32807");
}

TEST(AddCycles, TheArraysGrowKeepingWhatTheyHeld) {
    RunningArrays a;
    ASSERT_TRUE(AllocateRunningArrays(a, 96, 2, 3, 0x1F));
    a.Line(29)[95] = 77;
    a.Header(29)[4] = 5;
    a.FluorSignal.back() = 9;
    a.FluorCorrected[RunningArrays::ValueIndex(2, 4, 95, 96)] = 8;
    // The result is the larger of the two arguments, so adding cycles never lowers the capacity.
    EXPECT_EQ(CapacityAfterAddingCycles(0, 3), 3);
    EXPECT_EQ(CapacityAfterAddingCycles(45, 3), 45);
    EXPECT_EQ(CapacityAfterAddingCycles(2, 3), 3);
    ASSERT_TRUE(GrowRunningArrays(a, 45));
    EXPECT_EQ(a.Capacity, 45);
    EXPECT_EQ(a.LineCount(), 45 * 10);
    EXPECT_EQ(a.Line(29)[95], 77);
    EXPECT_EQ(a.Header(29)[4], 5);
    // The old last value must stay at its old index and not move to the new end, because positions
    // are computed from the measurement number.
    EXPECT_EQ(a.FluorSignal[3 * kMeasureValues - 1], 9);
    EXPECT_EQ(a.FluorCorrected[RunningArrays::ValueIndex(2, 4, 95, 96)], 8);
    EXPECT_EQ(a.FluorSignal.size(), 45u * kMeasureValues);
    EXPECT_EQ(a.Line(449)[0], 0);
    EXPECT_FALSE(GrowRunningArrays(a, 45)) << "not larger";
}

TEST(RunTexts, PhaseTimeAndErrorTexts) {
    EXPECT_EQ(RegimeText("Пауза...", "Пауза", "Хранение", "Прогрев", 65), "Пауза...   0:01:05");
    EXPECT_EQ(RegimeText("хранение", "Пауза", "Хранение", "Прогрев", 3600), "Хранение...   1:00:00")
        << "the status timer's lower-case word";
    // An empty phase leaves only the dots in front of the time.
    EXPECT_EQ(RegimeText("", "Пауза", "Хранение", "", 1), "...   0:00:01");

    // The fields are the current time, the start, the end, then the seconds left and the seconds
    // elapsed. 125 seconds left read 0:02:05.
    TimeLabelValues v{"12:00:01", "11:30:00", "12:45", 125, 30};
    EXPECT_EQ(TimeLabelText(kTimeNow, v), "12:00:01");
    EXPECT_EQ(TimeLabelText(kTimeStart, v), "11:30:00");
    EXPECT_EQ(TimeLabelText(kTimeLeft, v), "0:02:05");
    EXPECT_EQ(TimeLabelText(kTimeElapsed, v), "0:00:30");
    EXPECT_EQ(TimeLabelText(kTimeEnd, v), "12:45");

    // The code is inserted at the end of the first line, before the line break. The log line
    // carries only the time and the code, not the message.
    const DeviceErrorReport r = MakeDeviceErrorReport("Attention! Writing failed\r\nCheck it!", 0x105, "9:05:07");
    EXPECT_EQ(r.Message, "Attention! Writing failed:(0x105)\r\nCheck it!");
    EXPECT_EQ(r.LogLine, "\n9:05:07> error_code:(0x105)");
    // Without a line break the code goes at the end of the text.
    EXPECT_EQ(MakeDeviceErrorReport("Failed", 1, "").Message, "Failed:(0x1)");
}

TEST(RunTexts, AClosedDeviceLogIsOpenedForTheReportAndClosedAgain) {
    test::TempDir dir;
    DeviceLog log;
    const auto file = dir / "Log_L5000042_0.log";
    // The log is closed before each call, so each one opens the file, writes and closes it. The
    // second line must follow the first, which fails if opening truncates the file.
    ASSERT_TRUE(WriteDeviceErrorLine(log, file, "\nfirst"));
    ASSERT_TRUE(WriteDeviceErrorLine(log, file, "\nsecond"));
    EXPECT_EQ(test::ReadFileBytes(file), "\nfirst\nsecond");
    EXPECT_FALSE(log.IsOpen());
    // With no path there is nothing to open, and the call reports failure.
    EXPECT_FALSE(WriteDeviceErrorLine(log, {}, "x"));
}

TEST(RunTexts, TheLevelGaugeOnTheInstrumentsDisplay) {
    // The last argument decides: 1.2 still yields the command, 1.3 an empty string.
    EXPECT_EQ(LevelProgressCommand(15, 30, "258", 1.2), "DFREC 30 258 45 10 31 0 0");
    EXPECT_EQ(LevelProgressCommand(15, 30, "258", 1.3), "") << "the display draws its own screen";
}

// The stop over a scripted 96-well instrument: the thermal controller answers RSTS, RFLT and
// TGNS as the case sets them; the hooks write down what happened.
struct Stop : ::testing::Test, test::ScriptedLink {
    Stop() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::string rsts = "0", rflt = "0", tgns = "1";
    OnLineMessages texts;
    std::vector<std::string> steps;
    StopAnswer answer = StopAnswer::Yes;
    bool switchOff = true, offChecked = false;
    bool notified = false;

    void SetUp() override {
        LocalizeOnLineMessages(texts, {});
        // These short texts are set after LocalizeOnLineMessages so that it cannot overwrite them.
        // The other messages keep what it filled in, and the tests read them from texts.
        texts.StopMsg_Error_str = "fault end";
        texts.EmergencyMsg_Error_str = "emergency";
        texts.RejimeOffDevice_str = "switch off?";
        unit->controllers[3].reply = [this](const std::string& line) {
            if (line == "RSTS") return rsts;
            if (line == "RFLT") return rflt;
            if (line == "TGNS") return tgns;
            return std::string("0");
        };
        ASSERT_TRUE(link.Device.Open(0));
    }
    // The context is new for each stop, but RunNotified points to the fixture's flag, so a second
    // stop knows whether the first one has already told the LIS.
    StopEnd Run() {
        RunStopContext c;
        c.Link = &link;
        c.Texts = &texts;
        c.ResultFileErrors = 0x4;
        c.RunNotified = &notified;
        // The returned hook keeps only the pointer to the step's name. That holds because the
        // names are string literals, which outlive the call.
        auto note = [this](const char* step) { return [this, step] { steps.push_back(step); }; };
        RunStopHooks& h = c.Hooks;
        h.RaiseMainWindow = note("raise");
        h.Show = [this](StopBoxIcon icon, const std::string& text) {
            steps.push_back(std::string(icon == StopBoxIcon::Error ? "error: " : "info: ") + text);
        };
        h.AskStop = [this](const std::string&) {
            steps.push_back("ask");
            return answer;
        };
        h.AskSwitchOff = [this](const std::string& text) {
            steps.push_back("ask " + text);
            return switchOff;
        };
        h.ReportDeviceError = [this](unsigned flags) { steps.push_back("errors " + std::to_string(flags)); };
        h.OffDeviceChecked = [this] { return offChecked; };
        h.UncheckOffDevice = note("uncheck off");
        h.StopFrames = note("frames off");
        h.StopOnLine = [this] {
            steps.push_back("stop on line");
            // The hook ends the run as well as noting the step, so a later stop finds no active
            // run unless the test sets RunActive again.
            state.RunActive = false;
        };
        h.EndPolling = note("end polling");
        h.FinishRunResultFile = note("finish");
        h.CloseDeviceLog = note("close log");
        h.SealResultFile = note("seal");
        h.HideRunGauge = note("gauge");
        h.ClearDisplay = note("display");
        h.StopFluorMarker = note("marker");
        h.LisNotify = [this](int kind, const std::string& text) { steps.push_back("lis " + std::to_string(kind) + " " + text); };
        return StopRun(c);
    }
    // The steps that close a run, in the order they must happen; the LIS is told last, after the
    // files are finished and sealed.
    std::vector<std::string> Closing(const std::string& lis) {
        return {"frames off", "stop on line", "end polling", "finish", "close log", "seal", "gauge", "display", "marker", lis};
    }
};

TEST_F(Stop, AProgramThatEndedClosesTheRunThenTheAnalysisOpens) {
    state.RunActive = true;
    state.DeviceState = 0;
    EXPECT_EQ(Run(), StopEnd::OpenAnalysis);
    // The program has already ended, so no question is asked: the box with StopMsg_0_str comes
    // straight after the error report.
    std::vector<std::string> expected = {"raise", "errors 4", "info: " + texts.StopMsg_0_str};
    for (const auto& s : Closing("lis 1 ")) expected.push_back(s);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Sent("DSAV 1"), 1);
    EXPECT_EQ(Sent("DREF"), 1);
    EXPECT_TRUE(notified);
}

TEST_F(Stop, TheQuestionWhileTheProgramRuns) {
    for (const auto& [reply, end] : {std::pair{StopAnswer::Yes, StopEnd::OpenAnalysis},
                                     std::pair{StopAnswer::No, StopEnd::ReturnToProtocol},
                                     std::pair{StopAnswer::Cancel, StopEnd::Nothing}}) {
        steps.clear();
        // Set again on each pass, because a reply that closes the run clears it through the
        // StopOnLine hook.
        state.RunActive = true;
        state.DeviceState = 1;
        answer = reply;
        EXPECT_EQ(Run(), end);
        const bool closed = std::find(steps.begin(), steps.end(), "stop on line") != steps.end();
        // Yes and No both close the run and differ only in where the user goes next; Cancel leaves
        // it running.
        EXPECT_EQ(closed, reply != StopAnswer::Cancel);
    }
}

TEST_F(Stop, AFaultIsShownAndTheLisHearsOfIt) {
    state.RunActive = true;
    state.DeviceState = 0;
    rsts = "C001";
    rflt = "22";
    EXPECT_EQ(Run(), StopEnd::OpenAnalysis);
    // Both answers are read as hexadecimal and shown in lower case. The emergency box comes before
    // the file error report, so that report moves to steps[2] and the end message to steps[3].
    EXPECT_EQ(steps[1], "error: emergency (0xc001):0x22");
    EXPECT_EQ(steps[3], "error: fault end");
    // A fault changes the kind from 1 to 2 and sends the text of the emergency box along.
    EXPECT_EQ(steps.back(), "lis 2 emergency (0xc001):0x22");
}

TEST_F(Stop, TheLidFaultCodeShowsNoEmergencyBoxAndTellsTheLisNoText) {
    state.RunActive = true;
    state.DeviceState = 0;
    rsts = "8000";
    rflt = "1000";
    Run();
    // The end message stands at index 2 instead of 3, because no emergency box precedes the error
    // report. The LIS still gets kind 2, with an empty text.
    EXPECT_EQ(steps[2], "error: fault end");
    EXPECT_EQ(steps.back(), "lis 2 ");
}

TEST_F(Stop, StorageWithTheSwitchOffRequest) {
    state.RunActive = true;
    state.DeviceState = 3;
    offChecked = true;
    // With the TGNS answer 0 the switch-off request is withdrawn and the stop ends there. Only
    // with 1 is the user asked, and yes closes the main window.
    tgns = "0";
    EXPECT_EQ(Run(), StopEnd::Nothing);
    EXPECT_EQ(steps.back(), "uncheck off");
    steps.clear();
    tgns = "1";
    EXPECT_EQ(Run(), StopEnd::CloseMainWindow);
    EXPECT_EQ(steps.back(), "ask switch off?");
    steps.clear();
    // The uncheck hook only notes its step and leaves offChecked true, so this stop meets the
    // request again and the refusal withdraws it.
    switchOff = false;
    EXPECT_EQ(Run(), StopEnd::Nothing);
    EXPECT_EQ(steps.back(), "uncheck off");
    steps.clear();
    // Without the request, storage ends like a finished program, with its own message, and the
    // analysis opens.
    offChecked = false;
    EXPECT_EQ(Run(), StopEnd::OpenAnalysis);
    EXPECT_EQ(steps[2], "info: " + texts.StopMsg_2_str);
}

TEST_F(Stop, ASecondStopKeepsTheNotificationOfTheClosedRun) {
    state.RunActive = true;
    state.DeviceState = 0;
    Run();
    ASSERT_EQ(steps.back(), "lis 1 ");
    steps.clear();
    EXPECT_EQ(Run(), StopEnd::Nothing);
    // The first stop cleared RunActive, so of the closing steps only the device log is closed. The
    // LIS hears nothing more, because notified is still true from the first stop.
    EXPECT_EQ(steps, (std::vector<std::string>{"raise", "errors 4", "info: " + texts.StopMsg_3_str, "close log"}));
    // A stop with nothing followed and no run closed before tells the LIS that the run ended.
    notified = false;
    steps.clear();
    Run();
    EXPECT_EQ(steps.back(), "lis 2 " + texts.StopMsg_3_str);
}

}  // namespace
}  // namespace lumora
