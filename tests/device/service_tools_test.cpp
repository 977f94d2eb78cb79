// The service tools over a scripted instrument: the console's command line (targets, repeat,
// memo length, answers that failed or end in LF CR, lines too long for a controller), the
// card block listing, and the tube-height measurement of both drive firmware generations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "device/card_block_view.h"
#include "device/service_console.h"
#include "device/tube_height.h"
#include "run/scripted_link.h"

namespace lumora {
namespace {

using Lines = std::vector<std::string>;

// Each controller echoes its own channel: "FVER 1" sent to channel 2 comes back as "#2>2:FVER 1",
// and once the link has stripped the three-character prompt the memo shows "2:FVER 1". So an
// answer line tells which controller was reached.
struct Console : ::testing::Test, test::ScriptedLink {
    Console() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    ServiceConsole console;
    ConsoleTexts texts{"no answer", "too long"};
    void SetUp() override {
        for (int channel = 2; channel <= 5; ++channel)
            unit->controllers[channel].reply = [channel](const std::string& line) {
                return "#" + std::to_string(channel) + ">" + std::to_string(channel) + ":" + line;
            };
        ASSERT_TRUE(link.Device.Open(0));
    }
};

TEST_F(Console, EnterOnAnEmptyPromptAtStartSendsAnEmptyCommandToTheThermalController) {
    // A bare prompt and no earlier command: an empty line goes out, and the "3:" in the memo shows
    // that the preset target is the thermal controller.
    Lines memo{">"};
    EXPECT_TRUE(console.Enter(memo, &link, texts));
    EXPECT_EQ(memo, (Lines{">", "3:", ">"}));
    EXPECT_EQ(unit->Commands(), Lines{""});
}

TEST_F(Console, ALineGoesToTheChosenControllerAndEnterOnAnEmptyPromptRepeatsIt) {
    console.Target = kTargetOptics;
    Lines memo{">", ">FVER 1"};
    EXPECT_TRUE(console.Enter(memo, &link, texts));
    EXPECT_EQ(memo, (Lines{">", ">FVER 1", "2:FVER 1", ">"}));
    console.Target = kTargetDisplaySave;
    // Blanks after the prompt count as empty. The repeated command is written into the prompt line
    // and goes to the target chosen now, channel 5, not to the one it was first sent to.
    memo.back() = ">  ";
    EXPECT_TRUE(console.Enter(memo, &link, texts));
    EXPECT_EQ(memo, (Lines{">", ">FVER 1", "2:FVER 1", ">FVER 1", "5:FVER 1", ">"}));
    EXPECT_EQ(console.LastCommand, "FVER 1");
    // The exchange went through the command routine: the monitoring panel shows it.
    link.Monitoring.SetVisible(true);
    memo.back() = ">XGS";
    console.Target = kTargetThermal;
    console.Enter(memo, &link, texts);
    ASSERT_FALSE(link.Monitoring.Lines().empty());
    EXPECT_NE(link.Monitoring.Lines().back().find(">XGS      3:XGS"), std::string::npos) << link.Monitoring.Lines().back();
}

TEST_F(Console, AFailedExchangeShowsTheMissingAnswerTextAfterThePrompt) {
    // A refused open makes the link answer "-1", but the memo gets the caller's text instead. A
    // new prompt still follows, so the user can go on typing.
    unit->controllers[4].refuseOpen = true;
    console.Target = kTargetMotor;
    Lines memo{">HSTS"};
    EXPECT_FALSE(console.Enter(memo, &link, texts));
    EXPECT_EQ(memo, (Lines{">HSTS", ">no answer", ">"}));
}

TEST_F(Console, OnTheThirtyTwoPositionInstrumentEveryLineGoesToItsOwnTarget) {
    form.DeviceType = kDeviceType32;
    // Enter itself changes the target, and does so even though the exchange then fails; unit sees
    // no command, because the bulk target does not go through it.
    console.Target = kTargetMotor;
    Lines memo{">FSN"};
    EXPECT_FALSE(console.Enter(memo, &link, texts));  // no such instrument is open here
    EXPECT_EQ(console.Target, kTargetBulk);
    EXPECT_TRUE(unit->Commands().empty());
}

TEST_F(Console, TheMemoKeepsEightyOldLinesBeforeTheAnswerAndTheNewPrompt) {
    Lines memo;
    for (int i = 0; i < 100; ++i) memo.push_back("line " + std::to_string(i));
    memo.push_back(">RDEV");
    console.Enter(memo, &link, texts);
    ASSERT_EQ(memo.size(), 82u);
    EXPECT_EQ(memo.front(), "line 21");
    EXPECT_EQ(memo[79], ">RDEV");
    EXPECT_EQ(memo[80], "3:RDEV");
}

TEST_F(Console, AnAnswerEndingInLineFeedAndCarriageReturnLosesThemOthersKeepTheirText) {
    const std::map<std::string, std::pair<std::string, std::string>> cases = {
        {"A", {"a", "a"}}, {"B", {"b\n\r", "b"}}, {"C", {"c\n\rd", "c\n\rd"}}, {"E", {"e\r\n", "e\r\n"}}};
    unit->controllers[3].reply = [&](const std::string& line) { return "#3>" + cases.at(line).first; };
    for (const auto& [command, answerShown] : cases) {
        Lines memo{">" + command};
        console.Enter(memo, &link, texts);
        EXPECT_EQ(memo[1], answerShown.second) << command;
    }
}

TEST_F(Console, ALineLongerThanAControllerTakesIsNotSent) {
    const std::string longest(kMaxCommandLength, 'X');
    Lines memo{">" + longest};
    EXPECT_TRUE(console.Enter(memo, &link, texts));
    EXPECT_EQ(unit->Commands(), Lines{longest});
    memo.back() = ">" + longest + "Y";
    EXPECT_FALSE(console.Enter(memo, &link, texts));
    EXPECT_EQ(memo.back(), ">");
    EXPECT_EQ(memo[memo.size() - 2], ">too long");
    EXPECT_EQ(unit->Commands(), Lines{longest}) << "nothing more went out";
    // The line refused is not the one Enter repeats.
    memo.back() = ">";
    console.Enter(memo, &link, texts);
    EXPECT_EQ(unit->Commands(), (Lines{longest, longest}));
}

// The card block viewer's listing and read.
TEST(CardBlockLines, ThirtyTwoLinesOfEightSignedNumbersInEitherBase) {
    // The 512 bytes are read as 256 signed 16-bit numbers, low byte first, eight to a line: bytes
    // 34 12 are 0x1234 = 4660, and offset 16 = 8 x 2 starts the second line.
    DeviceBlock block{};
    block[0] = 0xFF, block[1] = 0xFF;        // -1
    block[2] = 0x34, block[3] = 0x12;        // 4660
    block[16] = 0x00, block[17] = 0x80;      // -32768, first of line 2
    block[510] = 0xFF, block[511] = 0x7F;    // 32767, last of line 32
    const Lines dec = CardBlockLines(block, false);
    ASSERT_EQ(dec.size(), 32u);
    EXPECT_EQ(dec[0], " 1.          -1     4660        0        0        0        0        0        0 ");
    EXPECT_EQ(dec[1].substr(0, 16), " 2.      -32768 ");
    EXPECT_EQ(dec[31].substr(dec[31].size() - 9), "   32767 ");
    // Hex shows the number sign-extended to 32 bits, hence ffff8000 for -32768, while a positive
    // number such as 7fff gets no leading zeros.
    const Lines hex = CardBlockLines(block, true);
    EXPECT_EQ(hex[0], " 1.    ffffffff     1234        0        0        0        0        0        0 ");
    EXPECT_EQ(hex[1].substr(0, 16), " 2.    ffff8000 ");
    EXPECT_EQ(hex[31].substr(hex[31].size() - 9), "    7fff ");
}

struct CardBlockReadTest : ::testing::Test, test::ScriptedLink {
    CardBlockReadTest() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    void SetUp() override { ASSERT_TRUE(link.Device.Open(0)); }
};

TEST_F(CardBlockReadTest, TheBlockComesAfterAnOkOnlyAndAMissingBlockIsAFailedRead) {
    test::Bytes data(512, 0);
    data[4] = 7;
    unit->controllers[2].reply = [](const std::string& line) { return std::string(line == "FDB 7 1 0" ? "Ok" : "Error"); };
    // One block is queued for three calls, and their order matters. The refused call must leave it
    // alone, or the next one would find nothing; the third gets its "Ok" but an empty queue, which
    // is ReadFailed.
    unit->QueueIn(data);
    DeviceBlock block{};
    EXPECT_EQ(ReadCardBlock(link, "9 9 9", block), CardBlockRead::Refused);
    EXPECT_EQ(block[4], 0);
    EXPECT_EQ(ReadCardBlock(link, "7 1 0", block), CardBlockRead::Ok);
    EXPECT_EQ(block[4], 7);
    EXPECT_EQ(ReadCardBlock(link, "7 1 0", block), CardBlockRead::ReadFailed);
    EXPECT_EQ(unit->Commands(), (Lines{"FDB 9 9 9", "FDB 7 1 0", "FDB 7 1 0"}));
}

// The tube-height measurement on a scripted drive controller.
struct TubeHeight : ::testing::Test, test::ScriptedLink {
    TubeHeight() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    // The answer of each poll, by command; the last one repeats.
    std::map<std::string, Lines> polls = {{"HPOS", {"3"}}, {"HSTS", {"0"}}};
    // The two generations get different heights, 212 from HTUBE and 198 from HDIST, so a test can
    // tell which command the result came from. Commands in neither map answer "0".
    std::map<std::string, std::string> answers = {{"HTUBE", "212"}, {"HDIST", "198"}};
    std::map<std::string, int> asked;
    bool yes = true;
    Lines questions, errors;
    int ticks = 0;
    TubeHeightTexts texts{"Store the height (", "in the instrument?", "Measurement failed", "Attention", "Error"};
    TubeHeightHooks hooks;

    void SetUp() override {
        unit->controllers[4].reply = [this](const std::string& line) {
            if (const auto it = polls.find(line); it != polls.end()) {
                const int n = asked[line]++;
                // The n-th ask gets the n-th entry and later ones the last: {"1", "busy"} gives
                // "1", then "busy" from there on. A list must not be empty, since size() - 1 would
                // wrap around.
                return it->second[std::min<std::size_t>(static_cast<std::size_t>(n), it->second.size() - 1)];
            }
            const auto it = answers.find(line);
            return it != answers.end() ? it->second : std::string("0");
        };
        ASSERT_TRUE(link.Device.Open(0));
        hooks.Tick = [this](int tick) {
            if (tick == 0) ticks = 0;  // a new measurement
            EXPECT_EQ(tick, ticks);
            ++ticks;
        };
        hooks.Ask = [this](const std::string& caption, const std::string& text) {
            questions.push_back(caption + ": " + text);
            return yes;
        };
        hooks.ShowError = [this](const std::string& caption, const std::string& text) { errors.push_back(caption + ": " + text); };
    }
    // Polls whose answer is `answer` first at poll n (1-based), another answer before.
    static Lines AnswerAtPoll(int n, const std::string& before, const std::string& answer) {
        // n must be at least 1, as n - 1 becomes an unsigned size. AnswerAtPoll(75, "1", "0") is
        // 74 times "1" and then "0".
        Lines out(static_cast<std::size_t>(n - 1), before);
        out.push_back(answer);
        return out;
    }
};

TEST_F(TubeHeight, TheBlockIsNotMovedWhileAProgramRunsOnTheInstrument) {
    texts.running = "A program is running";
    const struct Case {
        const char* what;
        bool followed;
        int deviceState;
    } cases[] = {{"a run followed, the instrument not heard from yet", true, 0},
                 {"a program that nobody follows", false, 1},
                 {"a paused program", false, 2},
                 {"the storage at a program's end", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        state.RunActive = c.followed;
        state.DeviceState = c.deviceState;
        // Both generations are tried, so each case leaves two errors; the checks after the loops
        // show that the refusal comes before the first command, question or tick.
        for (const double version : {7.10, 6.0}) {
            const TubeHeightOutcome out = MeasureTubeHeight(link, version, texts, hooks);
            EXPECT_FALSE(out.SizeTubeOk);
            EXPECT_TRUE(out.RefusedInRun);
        }
        EXPECT_EQ(errors, (Lines{"Attention: A program is running", "Attention: A program is running"}));
    }
    EXPECT_TRUE(unit->Commands().empty());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(ticks, 0);
}

TEST_F(TubeHeight, NewFirmwareMeasuresAndOnYesStoresTheHeight) {
    const TubeHeightOutcome out = MeasureTubeHeight(link, 7.10, texts, hooks);
    // HPOS answers "3" and HSTS "0" at their first poll, so both waits end at once and each
    // command appears once. HTSET and WRT come only after the user's yes.
    EXPECT_EQ(unit->Commands(), (Lines{"HOPEN", "HPOS", "HMEAS", "HSTS", "HTUBE", "HTSET", "WRT"}));
    EXPECT_TRUE(out.SizeTubeOk);
    EXPECT_EQ(out.Height, 212);
    EXPECT_TRUE(out.Stored);
    EXPECT_EQ(questions, Lines{"Attention: Store the height (212)\nin the instrument?"});
    EXPECT_TRUE(errors.empty());
    // One poll every ninth tick of 100 ms.
    EXPECT_EQ(ticks, 18);
    // The HPOS and HSTS waits take one poll each, 2 x 9 = 18 pauses, and the tick number runs on
    // from the first wait into the second; a restart at 0 would have left ticks at 9.
    EXPECT_EQ(pauses.CountOf(100), 18);
}

TEST_F(TubeHeight, EarlierFirmwareMeasuresWithHtubeAndStoresWithStub) {
    const TubeHeightOutcome out = MeasureTubeHeight(link, 6.8, texts, hooks);
    // Here HTUBE starts the measurement and HDIST reads it; the "212" that HTUBE answers is
    // ignored, as the stored 198 shows. One STUB command stores the height, with no WRT after it.
    EXPECT_EQ(unit->Commands(), (Lines{"HTUBE", "HSTS", "HDIST", "STUB 198 0 0 0"}));
    EXPECT_TRUE(out.Stored);
    EXPECT_EQ(questions, Lines{"Attention: Store the height (198)\nin the instrument?"});
}

TEST_F(TubeHeight, AnsweringNoStoresNothing) {
    yes = false;
    for (const double version : {6.9, 5.0}) {
        SCOPED_TRACE(version);
        const TubeHeightOutcome out = MeasureTubeHeight(link, version, texts, hooks);
        EXPECT_FALSE(out.Stored);
        EXPECT_TRUE(out.SizeTubeOk);
    }
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Sent("HTSET") + Sent("WRT") + Sent("STUB"), 0);
}

TEST_F(TubeHeight, ABlockThatNeverReachesItsPositionIsMeasuredAfterTwentyFivePolls) {
    // The block reports "1" for ever. When the polls run out the measurement goes ahead all the
    // same, and the height is even stored.
    polls["HPOS"] = {"1"};
    MeasureTubeHeight(link, 7.10, texts, hooks);
    EXPECT_EQ(Sent("HPOS"), kTubePositionPolls);
    EXPECT_EQ(Sent("HMEAS"), 1);
    EXPECT_EQ(Sent("WRT"), 1);
}

TEST_F(TubeHeight, AnUnreadablePositionEndsTheMeasurementWithoutAMessage) {
    for (const char* answer : {"moving", "-1"}) {
        SCOPED_TRACE(answer);
        asked.clear();
        polls["HPOS"] = {"1", answer};
        // With no answer at any poll the exchanges on channel 4 all fail, and the link reports
        // "-1". The setting is not put back, so this case has to be the last.
        if (std::string(answer) == "-1") unit->controllers[4].answerAtPoll = 0;  // the exchange fails
        const int before = static_cast<int>(unit->Commands().size());
        const TubeHeightOutcome out = MeasureTubeHeight(link, 7.10, texts, hooks);
        EXPECT_FALSE(out.SizeTubeOk);
        EXPECT_EQ(Sent("HMEAS"), 0);
        EXPECT_GE(static_cast<int>(unit->Commands().size()) - before, 2);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(questions.empty());
}

TEST_F(TubeHeight, AMeasurementThatFailsShowsItsErrorCode) {
    struct Case {
        const char* what;
        Lines hsts;
        bool noAnswer;
        int code;
        int hstsSent;
    };
    // The codes tell the endings apart: 0 when the polls run out, 1 when the exchange fails, 2
    // when the answer is no number. An answer at the 75th poll comes one too late, as only
    // kTubeMeasurePolls are made.
    const Case cases[] = {
        {"done only at the 75th poll", AnswerAtPoll(75, "1", "0"), false, 0, kTubeMeasurePolls},
        {"never done", {"1"}, false, 0, kTubeMeasurePolls},
        {"not a number", {"1", "busy"}, false, 2, 2},
        {"no answer", {"0"}, true, 1, 2},  // the command routine tries twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        errors.clear();
        polls["HSTS"] = c.hsts;
        unit->controllers[4].answerAtPoll = c.noAnswer ? 0 : 1;
        const int before = Sent("HSTS");
        // The earlier firmware: its "HTUBE" is not read, so a dead controller reaches the polls.
        const TubeHeightOutcome out = MeasureTubeHeight(link, 6.0, texts, hooks);
        EXPECT_FALSE(out.SizeTubeOk);
        EXPECT_EQ(out.ErrorCode, c.code);
        EXPECT_EQ(Sent("HSTS") - before, c.hstsSent);
        EXPECT_EQ(errors, Lines{"Error: Measurement failed kod_err = " + std::to_string(c.code)});
    }
    EXPECT_EQ(Sent("HDIST") + Sent("STUB"), 0);
    EXPECT_TRUE(questions.empty());
}

TEST_F(TubeHeight, JustInTimeAtTheSeventyFourthPollCounts) {
    // The other side of the limit: success at the very last poll made still counts, with -1
    // standing for no error code.
    polls["HSTS"] = AnswerAtPoll(kTubeMeasurePolls, "1", "0");
    const TubeHeightOutcome out = MeasureTubeHeight(link, 7.10, texts, hooks);
    EXPECT_TRUE(out.SizeTubeOk);
    EXPECT_EQ(out.ErrorCode, -1);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(TubeHeight, AHeightOfZeroOrUnreadIsAnErrorWithoutCode) {
    for (const char* height : {"0", "-5", "none"}) {
        SCOPED_TRACE(height);
        errors.clear();
        // The exchange itself works here, so the failure lies in the value: it has to be a number
        // above 0. The message then carries no "kod_err" part.
        answers["HTUBE"] = height;
        const TubeHeightOutcome out = MeasureTubeHeight(link, 7.10, texts, hooks);
        EXPECT_FALSE(out.SizeTubeOk);
        EXPECT_EQ(errors, Lines{"Error: Measurement failed"});
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(Sent("HTSET"), 0);
}

}  // namespace
}  // namespace lumora
