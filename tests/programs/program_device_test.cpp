/*
 * Checks the path of a program text to an instrument and back: the gradient type test, the upload,
 * the read-back, the display mark and the rewrite done by MakeDtNormProgram. A program is a list
 * of lines, XPRG first and XSAV last, with XLEV levels closed into blocks by XCYC, XPAU or XHLD.
 * ScriptedChannel records each command and gives prepared answers, while ThermalControllerModel
 * answers a read with what was uploaded to it, so upload and read can be joined in one test.
 * BootCodeProgram edits the vector it gets, so the tests hand it their own copy.
 */
#include <gtest/gtest.h>

#include "programs/program_device.h"
#include "programs/program_text.h"
#include "scripted_channel.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

using test::ScriptedChannel;
using test::SentCommand;
using test::ThermalControllerModel;

// Returns a new vector each time, because an upload removes lines from the program it is given.
std::vector<std::string> Example() { return ExampleProgramLines(); }

// The gradient type is the third number of XPRG, so g = 5 gives "XPRG 0 25 5". An XTCH line, when
// asked for, stands before the level it belongs to.
std::vector<std::string> WithGradient(int g, bool gradientColumns) {
    std::vector<std::string> p = {"XPRG 0 25 " + std::to_string(g)};
    if (gradientColumns) p.push_back("XTCH 1 2 3 4 5 6");
    p.insert(p.end(), {"XLEV 9500 10 0 0 0 0", "XCYC 1", "XSAV G"});
    return p;
}

// Expected answers for gradient types 0 to 7 of a program without XTCH lines.
struct GradientRow {
    int device;
    int block;
    // Character g is the answer for type g: in "00110111" for device 0, block 1, type 4 answers 0
    // and type 5 answers 1.
    const char* answers;
};

TEST(CheckGradientType, FollowsTheTable) {
    const GradientRow rows[] = {
        {0, 0, "00001111"},   {0, 1, "00110111"}, {0, 2, "01110111"}, {0, 3, "02222111"}, {0, 7, "02222111"},
        {0, 255, "02222111"}, {2, 0, "01111011"}, {2, 255, "01111011"}, {3, 1, "01111101"}, {1, 0, "01111111"},
        {4, 2, "01111111"},
    };
    // Eleven rows by eight types make 88 checks; subtracting '0' turns the table's character into
    // the number returned.
    for (const auto& row : rows)
        for (int g = 0; g < 8; ++g)
            EXPECT_EQ(CheckGradientType(row.device, row.block, WithGradient(g, false)), row.answers[g] - '0')
                << "device " << row.device << " block " << row.block << " gradient " << g;
}

// Answer 2 needs both an XTCH line and type 0 in XPRG. It is the same for devices 0 to 4, and it
// goes away once a type is stated or the first line is not XPRG.
TEST(CheckGradientType, GradientColumnsWithoutTypeAsk) {
    for (int device = 0; device < 5; ++device) EXPECT_EQ(CheckGradientType(device, 0, WithGradient(0, true)), 2);
    EXPECT_EQ(CheckGradientType(0, 0, WithGradient(1, true)), 0);
    EXPECT_EQ(CheckGradientType(0, 0, {"XLEV 1 2 3 4 5 6", "XTCH 1 2 3 4 5 6"}), 0);  // no XPRG first
    // An empty program has no first line to look at and must still give 0.
    EXPECT_EQ(CheckGradientType(0, 0, {}), 0);
}

TEST(BootCodeProgram, SendsEveryLineToTheThermalController) {
    ScriptedChannel channel;
    auto program = Example();
    // Index 5 counts the blank line just inserted, so " 0 " lands one original line further on.
    // Both carry spaces, which shows that lines are trimmed before they are judged empty or "0".
    program.insert(program.begin() + 3, "  ");
    program.insert(program.begin() + 5, " 0 ");
    std::string progressText;
    // Starts at -1, a value no upload reports, so a start callback that never runs fails the
    // check.
    int range = -1, steps = 0, ends = 0;
    UploadProgress progress{[&](const std::string& t, int r) { progressText = t, range = r; }, [&] { ++steps; },
                            [&] { ++ends; }};
    // With language 0 the passed caption is not used: the progress text is the Russian one checked
    // below. With language 1 the caption itself is shown, as the empty program test proves.
    const auto result = BootCodeProgram(channel, 0, program, 0, "unused", progress);
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(program, Example());  // the empty and "0" lines are gone from the program itself
    std::vector<SentCommand> expected;
    // Device 0 gets its lines without a prefix and on target 3; device 2 gets them with "+" and on
    // target -1.
    for (const auto& line : Example()) expected.push_back({line, 3});
    EXPECT_EQ(channel.Sent, expected);
    EXPECT_EQ(progressText, "Загрузка кода программы ...");
    // The range is counted after the cleaning: 12 lines went in and 10 are left, with one step for
    // each line sent.
    EXPECT_EQ(range, 10);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(ends, 1);
}

TEST(BootCodeProgram, ThirtyTwoPositionInstrumentTakesPlusAndAShortName) {
    ScriptedChannel channel;
    auto program = Example();
    program.back() = "XSAV ABCDEFGHIJKLMNO";  // 15 characters
    // The {} stands for a progress whose callbacks are empty. Calling an empty std::function
    // throws, so the upload has to test each one first.
    ASSERT_TRUE(BootCodeProgram(channel, 2, program, 1, "Boot", {}).Ok);
    ASSERT_EQ(channel.Sent.size(), 10u);
    EXPECT_EQ(channel.Sent.front(), (SentCommand{"+XPRG 0 35 0", -1}));
    // The name is cut to 14 characters, so the final O is lost. The "+" is not part of that count.
    EXPECT_EQ(channel.Sent.back(), (SentCommand{"+XSAV ABCDEFGHIJKLMN", -1}));

    ScriptedChannel second;
    program.back() = "XSAV ABCDEFGHIJKLMN";  // 14 characters go whole
    ASSERT_TRUE(BootCodeProgram(second, 2, program, 1, "Boot", {}).Ok);
    EXPECT_EQ(second.Sent.back().Command, "+XSAV ABCDEFGHIJKLMN");
}

TEST(BootCodeProgram, FirstRefusedLineEndsTheUpload) {
    ScriptedChannel channel;
    // The channel reports success here, but the text "1" is a refusal. Transport and answer text
    // are judged separately.
    channel.Answers["XCYC 1"] = {true, "1"};
    auto program = Example();
    const auto result = BootCodeProgram(channel, 0, program, 0, "", {});
    EXPECT_FALSE(result.Ok);
    // GradientError stays false, so a caller can tell a line refused by the instrument from a
    // program turned down before sending.
    EXPECT_FALSE(result.GradientError);
    EXPECT_EQ(result.Message, "Ошибка при загрузке программы в прибор!");
    EXPECT_EQ(result.Caption, "Error");
    // The refused line is the last one sent; the other seven of the ten never leave.
    EXPECT_EQ(channel.Commands(), (std::vector<std::string>{"XPRG 0 35 0", "XLEV 9400 30 0 0 0 0", "XCYC 1"}));
}

// A text that starts with 0 is taken, even "01". Device 0 also takes "XTCH ok", which device 2
// refuses. An empty text fails, and a failed exchange fails even if its text is "0".
TEST(BootCodeProgram, AcceptanceOfAnswers) {
    struct Case {
        int device;
        ScriptedChannel::Answer answer;
        bool accepted;
    } cases[] = {
        {0, {true, "0 Ok"}, true},  {0, {true, "XTCH ok"}, true}, {2, {true, "XTCH ok"}, false},
        {0, {true, ""}, false},     {2, {true, ""}, false},       {0, {false, "0"}, false},
        {4, {true, "01"}, true},
    };
    for (const auto& c : cases) {
        ScriptedChannel channel;
        // Default answers the commands that have no entry in Answers, so all ten lines would get
        // the same reply and the first one decides a refusal.
        channel.Default = c.answer;
        auto program = Example();
        EXPECT_EQ(BootCodeProgram(channel, c.device, program, 1, "", {}).Ok, c.accepted)
            << c.device << " '" << c.answer.Text << "'";
    }
}

// The upload does not follow CheckGradientType alone: device 1 takes type 4 and device 4 takes
// type 3 without XTCH lines, although the table above has 1 for them. XTCH lines turn type 5 on
// device 2 from taken to refused. Type 0 with XTCH lines, the case answered with 2, does not stop
// an upload.
TEST(BootCodeProgram, GradientRefusalsSendNothing) {
    struct Case {
        int device;
        int gradient;
        bool columns;
        bool refused;
    } cases[] = {
        {0, 5, false, true},  {1, 4, false, false}, {2, 5, false, false}, {2, 5, true, true}, {2, 1, false, true},
        {3, 6, false, false}, {3, 5, false, true},  {4, 3, false, false}, {4, 3, true, true}, {0, 0, true, false},
    };
    for (const auto& c : cases) {
        ScriptedChannel channel;
        auto program = WithGradient(c.gradient, c.columns);
        const auto result = BootCodeProgram(channel, c.device, program, 1, "", {});
        EXPECT_EQ(result.GradientError, c.refused) << c.device << " " << c.gradient << " " << c.columns;
        EXPECT_EQ(result.Ok, !c.refused);
        if (c.refused) {
            // The gradient is judged before the first command, so a refused program changes
            // nothing on the instrument.
            EXPECT_TRUE(channel.Sent.empty());
            EXPECT_EQ(result.Message, "Incorrect type of temperature gradient!");
        }
    }
}

TEST(BootCodeProgram, EmptyProgramFailsInEnglishToo) {
    ScriptedChannel channel;
    // Both lines are dropped by the cleaning, which leaves nothing to send. That counts as a
    // failure, not as an upload of zero lines.
    std::vector<std::string> program = {"", "0"};
    std::string text;
    // The caption is reported even though no line follows. The step and end callbacks are left
    // empty.
    const auto result = BootCodeProgram(channel, 0, program, 1, "Boot the code", {[&](auto& t, int) { text = t; }, {}, {}});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "Error when boot the code of the program!");
    EXPECT_EQ(text, "Boot the code");
    EXPECT_TRUE(channel.Sent.empty());
}

// Four blocks with the three closing lines XCYC, XPAU and XHLD. The level "6400 15 -50 5 0 1" has
// different values in its columns, so two swapped columns would show in the round trip.
const std::vector<std::string> kTwoBlocks = {"XPRG 1 30 0",          "XLEV 9500 60 0 0 0 0", "XLEV 9000 20 0 0 0 0",
                                             "XCYC 1",               "XLEV 9400 10 0 0 0 0", "XLEV 6400 15 -50 5 0 1",
                                             "XCYC 45",              "XLEV 3000 10 0 0 0 0", "XPAU",
                                             "XLEV 1000 10 0 0 0 0", "XHLD",                 "XSAV TwoBlocks"};

TEST(ReadProgramFromDevice, UploadedProgramComesBackUnchanged) {
    for (int device : {0, 1, 2, 3, 4}) {
        // Device 2 gets its commands with a leading "+", so the model has to expect the same
        // prefix.
        ThermalControllerModel controller(device == 2 ? "+" : "");
        auto program = kTwoBlocks;
        ASSERT_TRUE(BootCodeProgram(controller, device, program, 1, "", {}).Ok);
        const auto back = ReadProgramFromDevice(controller, device);
        ASSERT_TRUE(back.Ok) << device;
        EXPECT_EQ(back.Text, JoinLinesCrLf(kTwoBlocks));
    }
}

// Level numbers run on from block to block: block 1 owns levels 1 to 3, so the single level of
// block 2 is asked for as XGL 4. The reader has to add up the level counts of the earlier blocks.
TEST(ReadProgramFromDevice, LevelsAreNumberedOverTheWholeProgram) {
    ThermalControllerModel controller;
    auto program = Example();
    ASSERT_TRUE(BootCodeProgram(controller, 0, program, 1, "", {}).Ok);
    // Drops the upload's commands, so that the list compared below holds the read alone.
    controller.Received.clear();
    ASSERT_TRUE(ReadProgramFromDevice(controller, 0).Ok);
    EXPECT_EQ(controller.Received, (std::vector<std::string>{"XGP", "XGB 0", "XGL 0", "XGB 1", "XGL 1", "XGL 2",
                                                             "XGL 3", "XGB 2", "XGL 4", "XGN"}));
}

TEST(ReadProgramFromDevice, ScriptedAnswersForThe32PositionInstrument) {
    ScriptedChannel channel;
    // XGP answers with the block count as its third number and the gradient type as its fifth: "0
    // 25 1 0 5" becomes "XPRG 0 25 5". XGB answers cycles, kind and level count, so "40 1 2" is a
    // cycling block of two levels, written as XCYC 40 after them.
    channel.Answers = {{"+XGP", {true, "0 25 1 0 5"}},
                       {"+XGB 0", {true, "40 1 2"}},
                       {"+XGL 0", {true, "9500 15 0 0 25 0"}},
                       {"+XGL 1", {true, "6000 30 0 0 0 1"}},
                       {"+XGN", {true, "Short"}}};
    const auto back = ReadProgramFromDevice(channel, 2);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Text, "XPRG 0 25 5\r\nXLEV 9500 15 0 0 25 0\r\nXLEV 6000 30 0 0 0 1\r\nXCYC 40\r\nXSAV Short\r\n");
    for (const auto& sent : channel.Sent) EXPECT_EQ(sent.Target, -1);
}

// A bad header ends the read at once. After a good header the name is still asked for last, even
// if a block or level was bad, and the read fails all the same. A negative time is refused, while
// a negative step such as -50 passes in the round trip above.
TEST(ReadProgramFromDevice, Failures) {
    struct Case {
        const char* name;
        std::map<std::string, ScriptedChannel::Answer> answers;
        bool nameAsked;
    } cases[] = {
        {"header fails", {{"XGP", {false, ""}}}, false},
        {"header answers -1", {{"XGP", {true, "-1"}}}, false},
        {"header answers ?", {{"XGP", {true, "?"}}}, false},
        {"header too short", {{"XGP", {true, "0 25 1"}}}, false},
        {"block fails", {{"XGP", {true, "0 25 1 0 0"}}, {"XGB 0", {true, "-1"}}}, true},
        {"level negative",
         {{"XGP", {true, "0 25 1 0 0"}}, {"XGB 0", {true, "1 1 1"}}, {"XGL 0", {true, "9500 -1 0 0 0 0"}}},
         true},
        {"level starts -1",
         {{"XGP", {true, "0 25 1 0 0"}}, {"XGB 0", {true, "1 1 1"}}, {"XGL 0", {true, "-10 10 0 0 0 0"}}},
         true},
        {"unknown block kind",
         {{"XGP", {true, "0 25 1 0 0"}}, {"XGB 0", {true, "1 7 1"}}, {"XGL 0", {true, "9500 10 0 0 0 0"}}},
         true},
    };
    for (const auto& c : cases) {
        ScriptedChannel channel;
        channel.Answers = c.answers;
        const auto back = ReadProgramFromDevice(channel, 0);
        EXPECT_FALSE(back.Ok) << c.name;
        // No partial text is handed out, so a caller cannot mistake half a program for a whole
        // one.
        EXPECT_TRUE(back.Text.empty()) << c.name;
        EXPECT_EQ(back.Message, "Ошибка при чтении программы из прибора!");
        const auto commands = channel.Commands();
        EXPECT_EQ(!commands.empty() && commands.back() == "XGN", c.nameAsked) << c.name;
    }
}

// The name is the one part of the program that may be missing: its blocks and levels are what
// the instrument runs.
TEST(ReadProgramFromDevice, ANameThatCannotBeReadLeavesOutOnlyTheNameLine) {
    ScriptedChannel channel;
    // Kind 3 in "1 3 1" makes the second block a hold, closed with XHLD instead of a cycle count.
    channel.Answers = {{"XGP", {true, "0 25 2 0 0"}},         {"XGB 0", {true, "40 1 2"}},
                       {"XGL 0", {true, "9500 15 0 0 0 0"}},  {"XGL 1", {true, "6000 30 0 0 0 1"}},
                       {"XGB 1", {true, "1 3 1"}},            {"XGL 2", {true, "1000 10 0 0 0 0"}},
                       {"XGN", {false, "-1"}}};
    const auto back = ReadProgramFromDevice(channel, 0);
    ASSERT_TRUE(back.Ok) << back.Message;
    EXPECT_EQ(back.Text, "XPRG 0 25 0\r\nXLEV 9500 15 0 0 0 0\r\nXLEV 6000 30 0 0 0 1\r\nXCYC 40\r\n"
                         "XLEV 1000 10 0 0 0 0\r\nXHLD\r\n");
    // The missing name is not reported as an error either; the text just ends without an XSAV
    // line.
    EXPECT_TRUE(back.Message.empty());
    EXPECT_EQ(channel.Commands().back(), "XGN");
}

// Version 1.2 gets the three drawing commands on target 5 and 1.3 gets none. The text "57" becomes
// the second number of DREC.
TEST(MirrorMarkedLevel, OnlyOlderDisplayFirmware) {
    ScriptedChannel older;
    MirrorMarkedLevel(older, 1.2, "57");
    EXPECT_EQ(older.Sent, (std::vector<SentCommand>{{"DFREC 0 230 128 200 65535 0 0", 5},
                                                    {"DREC 30 57 90 10 31 0 0", 5},
                                                    {"DREF", 5}}));
    ScriptedChannel newer;
    MirrorMarkedLevel(newer, 1.3, "57");
    EXPECT_TRUE(newer.Sent.empty());
}

std::string Text(const std::vector<std::string>& lines) { return JoinLinesCrLf(lines); }

// The measuring block of 30 cycles is split into 10 and 20, so the total stays the same. In the
// first part the hottest level gets flag 3; the second part keeps the levels as they were.
TEST(MakeDtNormProgram, ExampleGetsATenCycleCopy) {
    const auto result = MakeDtNormProgram(Text(Example()));
    ASSERT_TRUE(result.Changed);
    EXPECT_EQ(result.Text, Text({"XPRG 0 35 0", "XLEV 9400 30 0 0 0 0", "XCYC 1", "XLEV 9200 10 0 0 0 3",
                                 "XLEV 6200 10 0 0 0 1", "XLEV 7200 10 0 0 0 0", "XCYC 10", "XLEV 9200 10 0 0 0 0",
                                 "XLEV 6200 10 0 0 0 1", "XLEV 7200 10 0 0 0 0", "XCYC 20", "XLEV 1000 10 0 0 0 0",
                                 "XHLD", "XSAV EXAMPLE_1"}));
    // Parsing the result proves that it is still a program and that the split block counts as two.
    InfoProgram info;
    ParseProgram(result.Text, info, 20);
    EXPECT_EQ(info.BlockCycleCounts, (std::vector<int>{1, 10, 20, 1}));
}

// Up to ten cycles need no second part. The hottest level takes the measuring level's 25 s in
// place of its own 5 s, and flag 3.
TEST(MakeDtNormProgram, EightCyclesAreRewrittenInPlace) {
    const auto result = MakeDtNormProgram(
        Text({"XPRG 0 25 0", "XLEV 9500 5 0 0 0 0", "XLEV 6000 25 0 0 0 1", "XCYC 8", "XSAV Eight"}));
    ASSERT_TRUE(result.Changed);
    EXPECT_EQ(result.Text, Text({"XPRG 0 25 0", "XLEV 9500 25 0 0 0 3", "XLEV 6000 25 0 0 0 1", "XCYC 8",
                                 "XSAV Eight"}));
}

// Each XTCH line goes with the level after it into both parts. The 40 cycles become 10 and 30, and
// the longer time of 20 s and flag 3 are given to the first part alone.
TEST(MakeDtNormProgram, GradientLevelsKeepTheirColumnsInTheCopy) {
    const std::vector<std::string> program = {"XPRG 0 25 1",          "XTCH 1 2 3 4 5 6",     "XLEV 9500 10 0 0 5 0",
                                              "XTCH 6 5 4 3 2 1",     "XLEV 6000 20 0 0 5 1", "XLEV 7200 10 0 0 0 0",
                                              "XCYC 40",              "XSAV Grad"};
    const auto result = MakeDtNormProgram(Text(program));
    ASSERT_TRUE(result.Changed);
    EXPECT_EQ(result.Text,
              Text({"XPRG 0 25 1", "XTCH 1 2 3 4 5 6", "XLEV 9500 20 0 0 5 3", "XTCH 6 5 4 3 2 1",
                    "XLEV 6000 20 0 0 5 1", "XLEV 7200 10 0 0 0 0", "XCYC 10", "XTCH 1 2 3 4 5 6",
                    "XLEV 9500 10 0 0 5 0", "XTCH 6 5 4 3 2 1", "XLEV 6000 20 0 0 5 1", "XLEV 7200 10 0 0 0 0",
                    "XCYC 30", "XSAV Grad"}));
}

TEST(MakeDtNormProgram, PassesOverBlocksThatDoNotQualify) {
    // Block 1 measures at its hottest level, block 2 is a melting block; block 3 is changed.
    const auto result = MakeDtNormProgram(Text({"XPRG 0 25 0", "XLEV 9500 10 0 0 0 1", "XLEV 6000 10 0 0 0 0",
                                                "XCYC 5", "XLEV 9500 10 0 0 0 0", "XLEV 6500 10 50 0 0 2",
                                                "XCYC 30", "XLEV 9000 10 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 2",
                                                "XSAV P"}));
    ASSERT_TRUE(result.Changed);
    // Two cycles are not split: the 90 °C level goes from 10 s to 30 s in place.
    EXPECT_NE(result.Text.find("XLEV 9000 30 0 0 0 3\r\nXLEV 6000 30 0 0 0 1\r\nXCYC 2\r\n"), std::string::npos);
    EXPECT_NE(result.Text.find("XLEV 9500 10 0 0 0 1\r\nXLEV 6000 10 0 0 0 0\r\nXCYC 5\r\n"), std::string::npos);
}

TEST(MakeDtNormProgram, Declines) {
    std::vector<std::string> many = {"XPRG 0 25 0"};
    // Makes levels from 9500 down to 8500. The last is then replaced by a measuring level, so the
    // block has eleven levels, one more than is taken.
    for (int i = 0; i < 11; ++i) many.push_back("XLEV " + std::to_string(9500 - i * 100) + " 10 0 0 0 0");
    many.back() = "XLEV 6000 10 0 0 0 1";
    many.insert(many.end(), {"XCYC 40", "XSAV Many"});
    // The two step cases have 40 cycles and would need a split. Steps count from the start of a
    // block, so after ten cycles of -0.50 °C the eleventh would begin again at 65.00 instead of
    // 60.00.
    struct Case {
        const char* name;
        std::vector<std::string> program;
        DtNormDecline reason;
    } cases[] = {
        {"no measuring block", {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6000 10 0 0 0 0", "XCYC 40", "XSAV N"},
         DtNormDecline::NoMeasuringBlock},
        {"one cycle", {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6000 10 0 0 0 1", "XCYC 1", "XSAV N"},
         DtNormDecline::NoMeasuringBlock},
        {"one level", {"XPRG 0 25 0", "XLEV 6000 10 0 0 0 1", "XCYC 40", "XSAV N"}, DtNormDecline::NoMeasuringBlock},
        {"more than ten levels", many, DtNormDecline::TooManyLevels},
        {"already normalised",
         {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 3", "XLEV 6000 10 0 0 0 1", "XCYC 10", "XLEV 9500 10 0 0 0 0",
          "XLEV 6000 10 0 0 0 1", "XCYC 20", "XSAV N"},
         DtNormDecline::AlreadyNormalised},
        {"temperature steps over a split",
         {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6500 10 -50 0 0 1", "XCYC 40", "XSAV N"},
         DtNormDecline::StepsWouldRestart},
        {"time steps over a split",
         {"XPRG 0 25 0", "XLEV 9500 10 0 5 0 0", "XLEV 6500 10 0 0 0 1", "XCYC 40", "XSAV N"},
         DtNormDecline::StepsWouldRestart},
        {"not a program", {"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6000 10 0 0 0 1", "XCYC 40"},
         DtNormDecline::NotAProgram},
        {"empty", {}, DtNormDecline::NotAProgram},
    };
    for (const auto& c : cases) {
        const auto result = MakeDtNormProgram(Text(c.program));
        EXPECT_FALSE(result.Changed) << c.name;
        EXPECT_TRUE(result.Text.empty()) << c.name;
        EXPECT_EQ(result.Reason, c.reason) << c.name;
        // Each reason tested must lead to a key that is not empty, so the user can be told why
        // nothing changed.
        EXPECT_NE(std::string(DtNormDeclineKey(c.reason)), "") << c.name;
    }
}

// The same -50 step is accepted with ten cycles, since no second part is made where it could start
// again.
TEST(MakeDtNormProgram, StepsWithinTenCyclesAreKept) {
    const auto result = MakeDtNormProgram(
        Text({"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6500 10 -50 0 0 1", "XCYC 10", "XSAV T"}));
    ASSERT_TRUE(result.Changed);
    EXPECT_EQ(result.Text, Text({"XPRG 0 25 0", "XLEV 9500 10 0 0 0 3", "XLEV 6500 10 -50 0 0 1", "XCYC 10", "XSAV T"}));
}

// Semicolons separate lines as line breaks do, and the empty item between two of them vanishes. An
// XPRG line with two numbers is passed on without a third being added.
TEST(MakeDtNormProgram, ReadsTestRecordTextAndDropsEmptyLines) {
    const auto result =
        MakeDtNormProgram("XPRG 0 35;XLEV 9500 5 0 0 0 0;;XLEV 6000 25 0 0 0 1;XCYC 8;XSAV Rec;");
    ASSERT_TRUE(result.Changed);
    EXPECT_EQ(result.Text, Text({"XPRG 0 35", "XLEV 9500 25 0 0 0 3", "XLEV 6000 25 0 0 0 1", "XCYC 8", "XSAV Rec"}));
}

}  // namespace
}  // namespace lumora
