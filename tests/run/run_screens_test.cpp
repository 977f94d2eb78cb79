// What the run shows beside the frame: the instrument display's run screen and text
// primitive, the histogram's content, the run information's program picture, and the ring
// of camera-frame folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run/display_screen.h"
#include "run/histogram.h"
#include "run/run_information.h"
#include "run/run_video_dir.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Matches a whole command, so a wrong coordinate or a missing trailing space fails just as a
// missing command does.
bool Has(const std::vector<std::string>& commands, const std::string& c) {
    return std::find(commands.begin(), commands.end(), c) != commands.end();
}

// Nothing is checked here about how the parse went; a mistyped program shows up only as a failed
// expectation in the test that uses it.
InfoProgram Program(const std::string& text) {
    InfoProgram info;
    ParseProgram(text, info);
    return info;
}

// Two levels, 95.0 for 15 s and 60.0 for 30 s, repeated 40 times. The last XLEV field is 1 on the
// second level alone, which makes it the one that measures.
const char* const kFortyCycles = "XPRG 0 35 0\r\nXLEV 9500 15 0 0 0 0\r\nXLEV 6000 30 0 0 0 1\r\nXCYC 40\r\nXSAV forty\r\n";

TEST(DisplayScreen, TheTextPrimitive) {
    // The row is passed before the column, but the commands carry the column first: 20, 10 becomes
    // "10 20". The two flags add the background, picture and rectangle commands, which must come
    // before the text they would otherwise cover.
    EXPECT_EQ(DisplayTextCommands("ab", 5, 7, true, true, 20, 10, 3),
              (std::vector<std::string>{"DBGR 65535 0", "DBMP 30 100 16 0", "DFREC 10 20 24 21 65535 0 7",
                                        "DTXT 10 20 5 3 7 ab"}));
    // Empty text still produces a DTXT, with its trailing space, and without the flags nothing
    // else is sent.
    EXPECT_EQ(DisplayTextCommands("", 0, 0, false, false, 1, 2, 0), (std::vector<std::string>{"DTXT 2 1 0 0 0 "}));
    EXPECT_TRUE(HostDrawsDisplay(1.29));
    // The limit itself belongs to the displays that the host does not draw.
    EXPECT_FALSE(HostDrawsDisplay(1.3));
}

TEST(DisplayScreen, ACycleBlockOfTwoLevelsRepeatedFortyTimes) {
    RunScreenTexts t;
    t.WindowCaption = "Lumora";
    t.Storage = "Storage";
    const RunScreen s = BuildRunScreen(t, Program(kFortyCycles));
    // Levels are 15 rows apart. A level's text stands 3 above its row value, 240 and 255, and its
    // measuring picture 13 below, so the second level's picture is at 258 + 13 = 271.
    EXPECT_EQ(s.LevelRows, (std::vector<int>{243, 258}));
    EXPECT_TRUE(Has(s.Commands, "DTXT 130 240 5 0 0 1. "));
    EXPECT_TRUE(Has(s.Commands, "DTXT 155 240 5 0 0 95.0°C  -  0:00:15"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 155 255 5 0 0 60.0°C  -  0:00:30"));
    EXPECT_TRUE(Has(s.Commands, "DBMP 350 271 18 0"));
    EXPECT_FALSE(Has(s.Commands, "DBMP 350 256 18 0")) << "the first level does not measure";
    EXPECT_TRUE(Has(s.Commands, "DHLIN 390 240 5 0 1 0"));
    // The bracket spans both levels: it starts at 240 and runs 2 x 15 = 30 down, where the lower
    // arm at 270 closes it.
    EXPECT_TRUE(Has(s.Commands, "DVLIN 395 240 30 0 1 0"));
    EXPECT_TRUE(Has(s.Commands, "DHLIN 390 270 5 0 1 0"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 400 245 3 0 0 x40"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 250 45 5 0 0 (v6.1)"));
    EXPECT_EQ(s.Commands.front(), "DBGR 65535 0");
    // The background comes first, since it would wipe anything drawn before it, and DREF closes
    // the list.
    EXPECT_EQ(s.Commands.back(), "DREF");
}

TEST(DisplayScreen, AHoldBlockShowsItsWordWithoutBracketOrPicture) {
    RunScreenTexts t;
    // The hold word comes from the texts handed in, whatever the language flag says; Russian only
    // switches the built-in labels, so the two languages can mix.
    t.Storage = "Хранение";
    t.Russian = false;
    const RunScreen s = BuildRunScreen(t, Program("XPRG 0 35 0\r\nXLEV 1000 0 0 0 0 1\r\nXHLD\r\nXSAV h\r\n"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 155 240 5 0 0 10.0°C  -  Хранение"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 30 100 5 0 0 Protocol: №"));
    EXPECT_TRUE(Has(s.Commands, "DTXT 30 205 5 0 0 Number cycle:"));
    // Counted by prefix so that a picture or a bracket arm on any row is caught, not just on the
    // row of this level.
    EXPECT_EQ(std::count_if(s.Commands.begin(), s.Commands.end(), [](const std::string& c) { return c.rfind("DBMP 350", 0) == 0; }), 0);
    EXPECT_EQ(std::count_if(s.Commands.begin(), s.Commands.end(), [](const std::string& c) { return c.rfind("DHLIN", 0) == 0; }), 0);
}

TEST(Histogram, ANinetySixWellPlateFillsEightRowsOfTwelve) {
    RunningArrays a;
    ASSERT_TRUE(AllocateRunningArrays(a, 96, 1, 3, 0x1F));
    // Well 13 of a plate 12 wide is row 13 / 12 = 1, column 13 % 12 = 1, which is why the checks
    // look at Series[1][1]. The indices here are measurement 2, channel 3, well 13.
    a.FluorSignal[RunningArrays::ValueIndex(2, 3, 13, 96)] = 1234;
    a.FluorCalibrated[RunningArrays::ValueIndex(2, 3, 13, 96)] = 999;
    std::array<std::uint8_t, 384> enable{};
    std::array<std::int32_t, 384> colors{};
    enable[13] = 1;
    colors[13] = 0xABCDEF;
    // Initialised by position: 3 is the channel and 2 the measurement. Swapping them would ask for
    // measurement 3, which these arrays of three do not hold.
    HistogramInput in{&a, false, 3, 2, 0, 8, 12, 96, enable, colors};
    HistogramContent c = FillHistogram(in);
    ASSERT_TRUE(c.Filled);
    ASSERT_EQ(c.Series.size(), 8u);
    ASSERT_EQ(c.Series[1].size(), 12u);
    EXPECT_FALSE(c.Series[1][1].Empty);
    EXPECT_EQ(c.Series[1][1].Value, 1234);
    EXPECT_EQ(c.Series[1][1].Color, 0xABCDEFu);
    EXPECT_TRUE(c.Series[1][0].Empty) << "a position without a tube of the run";
    EXPECT_EQ(c.DepthPercent, 50);
    // Only the flag changes, so 999 instead of 1234 shows that the value now comes from the
    // calibrated array.
    in.Calibrated = true;
    EXPECT_EQ(FillHistogram(in).Series[1][1].Value, 999);
    in.Measure = 3;
    EXPECT_FALSE(FillHistogram(in).Filled) << "beyond the arrays";
    in.Measure = -1;
    EXPECT_FALSE(FillHistogram(in).Filled);
    in.Arrays = nullptr;
    // The measurement is made valid again so that the null arrays are the only reason left for an
    // unfilled result.
    in.Measure = 0;
    EXPECT_FALSE(FillHistogram(in).Filled) << "no run yet";
    EXPECT_EQ(HistogramDepth(1), 25);
    EXPECT_EQ(HistogramDepth(2), 80);
    // 40 lines at 5 channels x 2 exposures are 4 measurements.
    EXPECT_EQ(HistogramMeasureCount(40, 2), 4);
    EXPECT_EQ(HistogramTitle(kHistogramTitleRu, "Cy5"), "Текущие значения канала Cy5");
}

// Every character 7 pixels wide.
struct FixedMeter : TextWidthMeter {
    // size() counts bytes, so a letter stored as two bytes adds 14 pixels. A fixed width keeps the
    // expected layout independent of installed fonts.
    int TextWidth(std::string_view text) const override { return 7 * static_cast<int>(text.size()); }
};

TEST(RunInformation, TheProgramPicture) {
    const ProgramPicture p = LayoutProgramPicture(Program(kFortyCycles), FixedMeter(), 10, {});
    // Searches p alone and returns an iterator into it, so the second picture below needs a search
    // of its own.
    auto text = [&](const std::string& caption) {
        return std::find_if(p.Items.begin(), p.Items.end(), [&](const PictureItem& i) { return i.Caption == caption; });
    };
    const auto bracketLabel = text("x 40");
    ASSERT_NE(bracketLabel, p.Items.end());
    const auto bracket = std::find_if(p.Items.begin(), p.Items.end(), [](const PictureItem& i) { return i.What == PictureItem::Bracket; });
    ASSERT_NE(bracket, p.Items.end());
    // The first row is at 15 and rows are 13 apart. The bracket ends 10 below the start of the
    // second row: 15 + 13 + 10 = 38.
    EXPECT_EQ(bracket->Y, 15);
    EXPECT_EQ(bracket->Y2, 15 + 13 + 10);
    const auto level = text("60.0 °C  -  0:00:30");
    ASSERT_NE(level, p.Items.end());
    EXPECT_EQ(level->Y, 15 + 13);
    const auto mark = std::find_if(p.Items.begin(), p.Items.end(), [](const PictureItem& i) { return i.What == PictureItem::Picture; });
    ASSERT_NE(mark, p.Items.end());
    EXPECT_EQ(mark->Image, 0);
    EXPECT_EQ(text("Применена dT нормировка!"), p.Items.end());

    // A dT-normalised level: the red note, and the blocks begin twice as low.
    const ProgramPicture dt = LayoutProgramPicture(
        Program("XPRG 0 35 0\r\nXLEV 6000 30 0 0 0 3\r\nXCYC 10\r\nXLEV 1000 0 0 0 0 0\r\nXHLD\r\nXSAV dt\r\n"),
        FixedMeter(), 10, {});
    EXPECT_EQ(dt.Items[0].Caption, "Применена dT нормировка!");
    EXPECT_EQ(dt.Items[0].Color, kDtNoteColor);
    // The first block moves from 15 down to 30 to leave room for the note above it.
    EXPECT_EQ(dt.Items[1].Y, 30);
    const auto hold = std::find_if(dt.Items.begin(), dt.Items.end(), [](const PictureItem& i) { return i.Caption == "10.0 °C  -  хранение"; });
    ASSERT_NE(hold, dt.Items.end());
    EXPECT_EQ(hold->Color, kHoldTextColor);

    InfoProgram named = Program(kFortyCycles);
    named.Volume = 25;
    EXPECT_EQ(ProgramNameLine(named, {}), " Имя программы:  forty       ( V = 25 мкл)");
    // A blank name empties the whole line, even though the volume of 25 is still set.
    named.Name = "  ";
    EXPECT_EQ(ProgramNameLine(named, {}), "");
}

TEST(RunVideoDir, TheRingOfFiveFolders) {
    test::TempDir dir;
    const auto base = dir / "VIDEO_L5000042";
    // Folders 0, 1, 2 and 4 exist, so 3 is the first gap and is taken. Clearing folder 4 moves the
    // gap one place on, and that gap is how the next call finds its turn.
    for (int n = 0; n < 3; ++n) std::filesystem::create_directories(base / ("Video_" + std::to_string(n)));
    std::filesystem::create_directories(base / "Video_4");
    EXPECT_EQ(MakeRunVideoDir(base), base / "Video_3");
    EXPECT_FALSE(std::filesystem::exists(base / "Video_4")) << "the one after it is cleared";
    // All five present: folder 4 is reused with its frames and folder 0 goes.
    std::filesystem::create_directories(base / "Video_4");
    test::WriteFileBytes(base / "Video_4" / "old.dat", "x");
    EXPECT_EQ(MakeRunVideoDir(base), base / "Video_4");
    EXPECT_TRUE(std::filesystem::exists(base / "Video_4" / "old.dat"));
    // Removing folder 0 opens the ring again: 1 to 4 remain, so a further call would take 0.
    EXPECT_FALSE(std::filesystem::exists(base / "Video_0"));
    // A missing base folder is made.
    EXPECT_EQ(MakeRunVideoDir(dir / "new"), dir / "new" / "Video_0");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new" / "Video_0"));
}

}  // namespace
}  // namespace lumora
