/*
 * Drives RunPolling against a scripted USB instrument and checks what a pass does with its
 * answers. The fixture's replies feed XGT, FN and FDB; a pass puts the fetched blocks into the
 * run's arrays, appends them to the result file and reports through hooks, which record their
 * arguments. With five channels and two exposures a line's index is 10 x measurement + 2 x channel
 * + exposure. Calling Pass directly keeps a test on one thread, while Resume hands the passes to
 * the polling thread, hence the mutex. The device must be open, the arrays made and the file
 * header written before a pass.
 */
#include "run/run_polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/condition_wait.h"
#include "run/measurement_kinds.h"
#include "run/scripted_link.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// A 96-well instrument with two exposures whose answers the test sets: "XGT", "FN", and FDB
// blocks whose well w reads 500 + 10 x m + w at exposure 0 and 100 more at exposure 1.
struct Polling : ::testing::Test, test::ScriptedLink {
    Polling() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    std::shared_ptr<test::ScriptedUsbDevice> plate = unit;
    RunningRun run;
    RunningResultFile resultFile;
    test::TempDir dir;

    // Guards the answers xgt and fn and the hooks' records, which the polling thread touches once
    // Resume has been called. The two switches below are read without it, so they may change only
    // while no pass is running.
    std::mutex mutex;
    std::string xgt = "6200 10500";
    std::string fn = "0";
    bool repeatSame = false;       // exposure 1 reads as exposure 0 in channel 0
    int wrongChannelMeasure = -1;  // this measurement's Hex block names another channel

    // What the hooks saw.
    std::vector<TemperatureShow> temperatures;
    std::vector<NewMeasuresShow> measures;
    std::vector<bool> lidWarnings, fluorTimer, notAnswering;
    int manualResumes = 0, notFollowed = 0;

    // The recording hooks capture this, so the fixture must outlive the RunPolling that holds
    // them; one that is local to a test body is destroyed first. ManualFramesWanted stays true,
    // which leaves the instrument's state to decide how often the manual measure is resumed.
    PollingHooks Hooks() {
        PollingHooks h;
        h.ShowTemperature = [this](const TemperatureShow& t) { Note([&] { temperatures.push_back(t); }); };
        h.ShowNewMeasures = [this](const NewMeasuresShow& m) { Note([&] { measures.push_back(m); }); };
        h.ShowLidWarning = [this](bool on) { Note([&] { lidWarnings.push_back(on); }); };
        h.SetFluorTimer = [this](bool on) { Note([&] { fluorTimer.push_back(on); }); };
        h.DeviceNotAnswering = [this](bool arm) { Note([&] { notAnswering.push_back(arm); }); };
        h.ManualFramesWanted = [] { return true; };
        h.ManualMeasureState = [] { return 0; };
        h.ResumeManualMeasure = [this] { Note([&] { ++manualResumes; }); };
        h.RunNotFollowed = [this] { Note([&] { ++notFollowed; }); };
        return h;
    }
    // Runs f under the mutex. The mutex is not recursive, so f must not call Set or make the
    // instrument answer, or the thread would lock itself out.
    template <class F>
    void Note(F f) {
        std::lock_guard lock(mutex);
        f();
    }

    // The replies are installed before the device is opened, so any command sent from then on
    // finds its answer. Tests change the answers through Set, not by replacing the replies.
    void SetUp() override {
        plate->controllers[3].reply = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            if (line == "XGT") return xgt;
            if (line == "TI") return std::string("1000");
            return std::string("0");
        };
        plate->controllers[2].reply = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            if (line == "FN") return fn;
            return std::string("Ok");
        };
        plate->onCommand = [this](const std::string& line) {
            int m = 0, c = 0, p = 0;
            // Commands other than a complete FDB queue nothing. The third number is parsed just to
            // recognise the command; the block depends on measurement and channel alone.
            if (std::sscanf(line.c_str(), "FDB %d %d %d", &m, &c, &p) != 3) return;
            const bool same = repeatSame && c == 0;
            // The wrong-channel case answers a request for channel 1 with a block that names
            // channel 0. With repeatSame, channel 0 loses the 100 that otherwise separates its
            // exposures, so both read 500 + 10 x m + w.
            plate->QueueIn(test::MeasureBlock(1, m == wrongChannelMeasure && c == 1 ? 0 : c,
                                              [&](int n, int w) { return 500 + 10 * m + w + (same ? 0 : 100 * n); }));
        };
        ASSERT_TRUE(link.Device.Open(0));
        // Mask 0x1F is five channels; with 2 exposures and 10 measurements that makes 100 lines,
        // 10 to a measurement. The line counts expected in the tests rest on these figures.
        ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 2, 10, 0x1F));
        resultFile.SetWorkingFile(dir / "working.r96");
        ASSERT_TRUE(resultFile.WriteRunFileHeader("head\r\n", {}));
        // Both flags are needed: without RunStarted a pass fetches no measurements, and without
        // RunActive the polling thread goes back to waiting.
        state.RunStarted = true;
        state.RunActive = true;
    }
    void Set(std::string& field, std::string value) {
        std::lock_guard lock(mutex);
        field = std::move(value);
    }
};

TEST_F(Polling, NewMeasurementsAreFetchedProcessedAppendedAndShown) {
    RunPolling polling(link, run, resultFile, Hooks());
    PollingRunSetup setup;
    setup.RunResultPath = dir / "chosen.r96";
    polling.Setup(setup);
    // FN answers with the number of measurements finished, so "2" means measurements 0 and 1 are
    // ready, 2 x 5 x 2 = 20 lines.
    Set(fn, "2");
    polling.Pass();
    EXPECT_EQ(run.MeasureLinesTotal, 20);
    EXPECT_EQ(run.MeasureLinesDone, 20);
    // One FDB brings both exposures of a channel, so a measurement takes five requests for its ten
    // lines. The space after the number keeps "FDB 1 " from also matching measurement 10.
    EXPECT_EQ(Sent("FDB 0 "), 5);
    EXPECT_EQ(Sent("FDB 1 "), 5);
    EXPECT_EQ(run.Arrays.Line(10)[3], 513);
    // The signal is the first exposure's reading; the second exposure would give 613 and the
    // difference of the two 100.
    EXPECT_EQ(run.Arrays.FluorSignal[RunningArrays::ValueIndex(1, 2, 3, 96)], 513);
    EXPECT_EQ(run.Arrays.FluorCorrected, run.Arrays.FluorCalibrated);
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].AmplificationBefore, 0);
    EXPECT_EQ(measures[0].AmplificationNow, 20);
    EXPECT_EQ(resultFile.LinesWritten(), 20);
    const std::string bytes = test::ReadFileBytes(setup.RunResultPath);
    EXPECT_NE(bytes.find("\r\nCy5.5_ 19 124 "), std::string::npos);
    EXPECT_EQ(Sent("XTSTC"), 1);
    EXPECT_TRUE(lidWarnings.empty());

    // The same count again fetches nothing; a later measurement only itself.
    polling.Pass();
    EXPECT_EQ(Sent("FDB "), 10);
    Set(fn, "3");
    polling.Pass();
    EXPECT_EQ(Sent("FDB 2 "), 5);
    EXPECT_EQ(Sent("FDB "), 15);
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[1].AmplificationBefore, 20);
    EXPECT_EQ(measures[1].AmplificationNow, 30);
    EXPECT_EQ(resultFile.LinesWritten(), 30);
}

TEST_F(Polling, CountsThatMustNotFetch) {
    RunPolling polling(link, run, resultFile, Hooks());
    for (const char* answer : {"-1", "3 -1", "?"}) {
        SCOPED_TRACE(answer);
        Set(fn, answer);
        polling.Pass();
        EXPECT_EQ(Sent("FDB "), 0);
    }
    // Lines already done that do not end a measurement (a continued run): eight new lines
    // are not a whole measurement.
    run.MeasureLinesDone = 2;
    // One measurement is 10 lines, so 10 - 2 = 8 are outstanding. The total is still updated,
    // while the count of lines done must stay at 2.
    Set(fn, "1");
    polling.Pass();
    EXPECT_EQ(run.MeasureLinesTotal, 10);
    EXPECT_EQ(Sent("FDB "), 0);
    EXPECT_EQ(run.MeasureLinesDone, 2);
    // Nothing is fetched for a run this program has not started.
    run.MeasureLinesDone = 0;
    state.RunStarted = false;
    polling.Pass();
    EXPECT_EQ(Sent("FDB "), 0);
}

// For the plate the count is multiplied out: 3 x 5 channels x 2 exposures = 30. The 32-position
// type needs its own conversion, since the same product would give 25 and 80 instead of 11 and 20.
TEST(MeasureLinesOfCount, PlateAndThirtyTwoPositionCounts) {
    EXPECT_EQ(MeasureLinesOfCount(0, 3, 2), 30);
    EXPECT_EQ(MeasureLinesOfCount(kDeviceType32, 5, 1), 11);
    EXPECT_EQ(MeasureLinesOfCount(kDeviceType32, 8, 2), 20);
}

TEST_F(Polling, TemperatureReadings) {
    RunPolling polling(link, run, resultFile, Hooks());
    struct Case {
        const char* answer;
        double temperature;
        bool inRange;
    };
    // The order matters: an answer that is not taken must leave the value of the case before it.
    // XGT counts hundredths of a degree, so 6250 is 62.5, and 15000 is still in range while 15001
    // is not.
    const std::vector<Case> cases = {
        {"0 0", 20.0, true},      // kept: 20 before the first reading
        {"6250 10500", 62.5, true},
        {"7000 0", 62.5, true},   // one number 0: kept
        {"", 62.5, true},
        {"-500 100", -5.0, false},
        {"15001 100", 150.01, false},
        {"15000 100", 150.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Set(xgt, c.answer);
        const int tiBefore = Sent("TI");
        polling.Pass();
        ASSERT_FALSE(temperatures.empty());
        EXPECT_DOUBLE_EQ(temperatures.back().BlockTemperature, c.temperature);
        EXPECT_DOUBLE_EQ(polling.Temperature(), c.temperature);
        EXPECT_EQ(temperatures.back().InRange, c.inRange);
        EXPECT_EQ(Sent("TI") - tiBefore, c.inRange ? 1 : 0) << "the time is read only with a point drawn";
        EXPECT_EQ(temperatures.back().TimeKnown, c.inRange);
    }
    EXPECT_EQ(temperatures.back().TimeLeft, 1000);
    EXPECT_EQ(temperatures.back().Elapsed, 1) << "no gauge maximum: elapsed taken as 1";
    EXPECT_EQ(temperatures.back().GaugeProgress, -1);
    // The hook is called once in each pass, with false whenever XGT was answered, even if the
    // answer was empty or out of range.
    EXPECT_EQ(notAnswering, std::vector<bool>(cases.size(), false));

    plate->controllers[3].answerAtPoll = 0;
    polling.Pass();
    EXPECT_TRUE(notAnswering.back()) << "an unanswered XGT arms the delayed box";
}

// Each state is polled twice, so a hook that fired on the state rather than on its change would be
// recorded twice.
TEST_F(Polling, TheMeasuringStateStartsTheFluorTimerAndTheFramesOnlyOnItsChange) {
    RunPolling polling(link, run, resultFile, Hooks());
    plate->statusByte = 0x08;
    polling.Pass();
    polling.Pass();
    EXPECT_EQ(polling.FluorFlag(), kFluorMeasuring);
    EXPECT_EQ(manualResumes, 1);
    EXPECT_EQ(fluorTimer, std::vector<bool>{true});
    plate->statusByte = 0x04;
    polling.Pass();
    polling.Pass();
    EXPECT_EQ(polling.FluorFlag(), kFluorIdle);
    EXPECT_EQ(fluorTimer, (std::vector<bool>{true, false}));
    plate->statusByte = 0x08;
    polling.Pass();
    // Going idle in between re-arms the change, so measuring again resumes the frames a second
    // time.
    EXPECT_EQ(manualResumes, 2);
}

TEST_F(Polling, AMeasurementThatDidNotComeWholeIsAskedForAgainBeforeItCounts) {
    RunPolling polling(link, run, resultFile, Hooks());
    // Measurement 0 is whole; measurement 1's Hex block names another channel once.
    wrongChannelMeasure = 1;
    // Measurement 0 must not be held back by the failure of measurement 1: its ten lines count and
    // are written, and the count stops there.
    Set(fn, "2");
    polling.Pass();
    EXPECT_EQ(run.MeasureLinesDone, 10) << "the whole measurement before it counts";
    EXPECT_EQ(resultFile.LinesWritten(), 10);
    EXPECT_TRUE(lidWarnings.empty());
    wrongChannelMeasure = -1;
    polling.Pass();
    EXPECT_EQ(run.MeasureLinesDone, 20);
    EXPECT_EQ(Sent("FDB 1 1 "), 3 + 1) << "three reads in the first pass, one in the second";
    EXPECT_EQ(run.Arrays.Line(12)[0], 510) << "the measurement as the second pass read it";
    EXPECT_EQ(run.Arrays.Header(12)[0] & kLineFaultBit, 0);
    EXPECT_TRUE(lidWarnings.empty());
    EXPECT_EQ(resultFile.LinesWritten(), 20);
}

TEST_F(Polling, AnUnreadBlockAndRepeatedReadingsRaiseTheWarningWithTheirCodes) {
    RunPolling polling(link, run, resultFile, Hooks());
    wrongChannelMeasure = 0;
    Set(fn, "1");
    // Asked for again in as many passes as the polling allows, then kept with its mark.
    for (int pass = 1; pass < RunPolling::kFetchAttempts; ++pass) {
        polling.Pass();
        EXPECT_EQ(run.MeasureLinesDone, 0) << "pass " << pass;
        EXPECT_EQ(resultFile.LinesWritten(), 0);
    }
    polling.Pass();
    EXPECT_EQ(run.MeasureLinesDone, 10);
    EXPECT_EQ(lidWarnings, std::vector<bool>{true});
    EXPECT_EQ(Sent("err_Optical: 0x1"), 1);
    EXPECT_EQ(run.Arrays.Line(2)[0], 1) << "the unread channel's readings are missing";
    EXPECT_NE(test::ReadFileBytes(resultFile.WorkingFile()).find("\r\nHex_ 2 1"), std::string::npos)
        << "the unread lines go to the file with their mark";

    // Both: the code is 3. The warning, already on, is not shown again.
    repeatSame = true;
    // Code 0x1 is an unread block and 0x2 repeated readings. Measurement 0 still carries its mark
    // while measurement 1 repeats, so the two combine to 0x3.
    Set(fn, "2");
    polling.Pass();
    EXPECT_EQ(Sent("err_Optical: 0x3"), 1);
    EXPECT_EQ(lidWarnings, std::vector<bool>{true});
    // The marked line stays in the run: the warning stays on.
    repeatSame = false;
    Set(fn, "3");
    polling.Pass();
    EXPECT_EQ(Sent("err_Optical: 0x1"), 2);
    EXPECT_EQ(lidWarnings, std::vector<bool>{true});
}

TEST_F(Polling, TheInstrumentsCountIsTakenOnlyAsFarAsTheArraysReach) {
    RunPolling polling(link, run, resultFile, Hooks());
    Set(fn, "12");  // the arrays hold 10 measurements
    polling.Pass();
    // The instrument reports 12 measurements, 120 lines, but the count stops at the 100 the arrays
    // hold. Measurements 0 to 9 at five requests each make the 50 FDB commands expected below.
    EXPECT_EQ(run.MeasureLinesDone, 100);
    EXPECT_EQ(Sent("FDB 10 "), 0);
    EXPECT_EQ(Sent("FDB 9 "), 5);
    EXPECT_EQ(resultFile.LinesWritten(), 100);
    EXPECT_NE(resultFile.Errors() & kAppendTooManyLines, 0u);
    polling.Pass();
    EXPECT_EQ(Sent("FDB "), 50) << "nothing more until the arrays grow";
}

// Unlike an unread block, repeated readings leave no lasting mark: measurement 0 stays in the
// arrays with equal exposures, yet a good measurement 1 turns the warning off.
TEST_F(Polling, RepeatedReadingsAloneComeAndGo) {
    RunPolling polling(link, run, resultFile, Hooks());
    repeatSame = true;
    Set(fn, "1");
    polling.Pass();
    EXPECT_EQ(Sent("err_Optical: 0x2"), 1);
    repeatSame = false;
    Set(fn, "2");
    polling.Pass();
    EXPECT_EQ(lidWarnings, (std::vector<bool>{true, false}));
}

TEST_F(Polling, TheThreadFollowsWhileTheRunIsActiveThenWaitsForTheNextResume) {
    // Short periods keep the test quick; the 30 s limits are only there to end a run that hangs.
    RunPolling polling(link, run, resultFile, Hooks(), PollingPeriods{5ms, 5ms});
    EXPECT_TRUE(polling.Waiting());
    Set(fn, "1");
    polling.Resume();
    ASSERT_TRUE(test::PollUntil([&] { return run.MeasureLinesDone == 10; }, 30s));
    Set(fn, "2");
    ASSERT_TRUE(test::PollUntil([&] { return run.MeasureLinesDone == 20; }, 30s));
    state.RunActive = false;
    ASSERT_TRUE(test::PollUntil([&] { return polling.Waiting(); }, 30s));
    EXPECT_GE(notFollowed, 1);
    const int xgtSent = Sent("XGT");
    // RunActive is set before Resume, because a thread that wakes to an inactive run goes back to
    // waiting.
    state.RunActive = true;
    Set(fn, "3");
    polling.Resume();
    ASSERT_TRUE(test::PollUntil([&] { return run.MeasureLinesDone == 30; }, 30s));
    EXPECT_GT(Sent("XGT"), xgtSent);
    // The thread is ended before the file's line count is read, so no append can still be under
    // way.
    EXPECT_TRUE(polling.Terminate(30s));
    EXPECT_EQ(resultFile.LinesWritten(), 30) << "every fetched line is in the file";
}

}  // namespace
}  // namespace lumora
