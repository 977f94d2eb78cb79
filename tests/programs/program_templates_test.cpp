/*
 * Checks the twelve program templates from text to picture. A template's program text and picture
 * text share an index, and the picture gives the number of levels of each cycle block, one line
 * per block. TemplateProgram adds the heating and storage options to a program text, and
 * ParseProgram can read the result. The Apply functions put the same options into the picture
 * texts, from which LayoutTemplatePicture works out the bars.
 */
#include <gtest/gtest.h>

#include "programs/program_device.h"
#include "programs/program_line.h"
#include "programs/program_templates.h"
#include "programs/program_text.h"

namespace lumora {
namespace {

using Lines = std::vector<std::string>;

TEST(ProgramTemplates, ProgramTextsFollowTheTable) {
    const auto programs = TemplateProgramTexts();
    ASSERT_EQ(programs.size(), 12u);
    EXPECT_EQ(programs[0],
              "XPRG 0 35 0\r\nXLEV 9400 10 0 0 0 0\r\nXLEV 5800 20 0 0 0 1\r\nXLEV 6700 10 0 0 0 0\r\nXCYC 60\r\n"
              "XSAV example_0");
    EXPECT_EQ(programs[2], "XPRG 0 35 0\r\nXLEV 5800 20 0 0 0 1\r\nXCYC 60\r\nXSAV example_2");
    // A template without levels keeps a blank line where its cycle blocks would stand; templates 3
    // and 11 differ only in the name.
    EXPECT_EQ(programs[3], "XPRG 0 35 0\r\n\r\nXSAV example_3");
    EXPECT_EQ(programs[11], "XPRG 0 35 0\r\n\r\nXSAV example_11");
    EXPECT_EQ(programs[6],
              "XPRG 0 35 0\r\nXLEV 9400 10 0 0 0 0\r\nXLEV 5800 20 0 0 0 1\r\nXLEV 6700 10 0 0 0 0\r\nXCYC 60\r\n"
              "XLEV 9400 10 0 0 0 0\r\nXLEV 5800 20 0 0 0 1\r\nXCYC 30\r\nXSAV example_6");
    const auto pictures = TemplatePictureTexts();
    EXPECT_EQ(pictures, (Lines{"3", "2", "1", "", "3\r\n3", "2\r\n3", "3\r\n2", "2\r\n2", "", "", "", ""}));
}

TEST(ProgramTemplates, OptionsGiveTheProgramLines) {
    const auto programs = TemplateProgramTexts();
    struct Case {
        int number;
        bool heating, storage;
        Lines expected;
    };
    // Heating goes in right after the header as one level with XCYC 1, storage right before the
    // XSAV line. Template 3 has no levels, so without an option it gives no lines, yet either
    // option makes it a program, in which its blank line stays.
    const std::vector<Case> cases = {
        {0, true, true,
         {"XPRG 0 35 0", "XLEV 9400 90 0 0 0 0", "XCYC 1", "XLEV 9400 10 0 0 0 0", "XLEV 5800 20 0 0 0 1",
          "XLEV 6700 10 0 0 0 0", "XCYC 60", "XLEV 2500 10 0 0 0 0", "XHLD ", "XSAV example_0"}},
        {2, false, false, {"XPRG 0 35 0", "XLEV 5800 20 0 0 0 1", "XCYC 60", "XSAV example_2"}},
        {3, false, false, {}},
        {3, false, true, {"XPRG 0 35 0", "", "XLEV 2500 10 0 0 0 0", "XHLD ", "XSAV example_3"}},
        {3, true, false, {"XPRG 0 35 0", "XLEV 9400 90 0 0 0 0", "XCYC 1", "", "XSAV example_3"}},
        {9, false, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateProgram(programs[static_cast<std::size_t>(c.number)], c.heating, c.storage), c.expected)
            << "template " << c.number << " heating " << c.heating << " storage " << c.storage;
    EXPECT_TRUE(TemplateProgram("no program here", true, true).empty());
}

TEST(ProgramTemplates, ChosenProgramParsesAndFitsTheInstrument) {
    const auto lines = TemplateProgram(TemplateProgramTexts()[5], true, false);
    InfoProgram info;
    ParseProgram(ProgramLinesText(lines), info);
    EXPECT_EQ(info.BlockCount, 3);
    EXPECT_EQ(info.BlockLevels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(info.BlockCycleCounts, (std::vector<int>{1, 30, 60}));
    EXPECT_EQ(info.Volume, 35);
    EXPECT_EQ(info.GradientType, 0);
    // 30 + 60 cycles with one measured level each; the heating level ends in 0, so it is not
    // measured and adds nothing.
    EXPECT_EQ(info.MeasurementCount, 90);
    EXPECT_EQ(info.Name, "example_5");
    EXPECT_EQ(CheckGradientType(0, 0, lines), 0);
}

TEST(ProgramTemplates, OptionMarksComeOffExactly) {
    const auto original = TemplatePictureTexts();
    auto pictures = original;
    ApplyPreHeatingToPictures(pictures, true);
    ApplyStorageToPictures(pictures, true);
    EXPECT_EQ(pictures[0], "1\r\n3\r\n1");
    // The blank line stands for the missing cycle blocks and keeps the two marks apart, so that
    // one can come off without the other.
    EXPECT_EQ(pictures[3], "1\r\n\r\n1");
    EXPECT_EQ(pictures[8], "");
    ApplyPreHeatingToPictures(pictures, false);
    EXPECT_EQ(pictures[3], "\r\n1");
    ApplyStorageToPictures(pictures, false);
    EXPECT_EQ(pictures, original);
}

TEST(ProgramTemplates, PictureLayout) {
    // Cell 100 x 80: p = 4, q = 5; bars from x 25 to 60, 6 high, 8 apart, 8 more between blocks.
    const auto picture = LayoutTemplatePicture("2\r\n1", 100, 80, true);
    ASSERT_EQ(picture.Bars.size(), 3u);
    EXPECT_EQ(picture.Bars[0].Left, 25);
    EXPECT_EQ(picture.Bars[0].Right, 60);
    EXPECT_EQ(picture.Bars[0].Top, 10);
    EXPECT_EQ(picture.Bars[0].Bottom, 16);
    EXPECT_EQ(picture.Bars[1].Top, 18);
    // The second bar starts at 18; one step of 8 and the 8 between blocks give 18 + 8 + 8 = 34.
    EXPECT_EQ(picture.Bars[2].Top, 34);
    EXPECT_FALSE(picture.Bars[1].StorageBar);
    EXPECT_TRUE(picture.Bars[2].StorageBar);
    ASSERT_EQ(picture.Brackets.size(), 1u);
    EXPECT_EQ(picture.Brackets[0].Top, 10);
    // The bracket ends with the second bar, 18 + 6 = 24; the single storage bar gets none.
    EXPECT_EQ(picture.Brackets[0].Bottom, 24);
    EXPECT_EQ(picture.Brackets[0].X1, 63);
    EXPECT_EQ(picture.Brackets[0].LetterX, 70);
    // Pre-heating alone on the empty template: one single bar.
    auto pictures = TemplatePictureTexts();
    ApplyPreHeatingToPictures(pictures, true);
    EXPECT_EQ(LayoutTemplatePicture(pictures[3], 100, 80, false).Bars.size(), 1u);
    EXPECT_TRUE(LayoutTemplatePicture("", 100, 80, true).Bars.empty());
    EXPECT_FALSE(TemplateCellSelectable(0, 2));
    EXPECT_TRUE(TemplateCellSelectable(3, 1));
    // With four cells to a row, cell (3, 1) is 1 x 4 + 3 = 7, the last template before the blank
    // ones from 8 on.
    EXPECT_EQ(TemplateNumber(3, 1), 7);
}

}  // namespace
}  // namespace lumora
