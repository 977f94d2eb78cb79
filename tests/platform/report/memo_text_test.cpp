// Memo texts: line breaks, the HTML tags the reports use, and word wrapping.
#include <gtest/gtest.h>

#include "platform/report/memo_text.h"

namespace lumora::report {
namespace {

TEST(MemoText, LineBreaksOfEveryKindSplitTheText) {
    const auto lines = ParseMemoText("a\r\nb\nc\rd", Font{}, false);
    // The text uses all three kinds of break. "\r\n" has to count as one: if CR and LF each ended
    // a line, an empty line would follow "a" and the count would be five.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(PlainText(lines), "a\nb\nc\nd");
}

TEST(MemoText, TagsStyleRunsOnlyWhereTheMemoAllowsThem) {
    // The sample mixes known tags, an entity, a <br> and the unknown tag <x>. With tags not
    // allowed it has to come back byte for byte, as one line.
    const char* text = "10<sup>3</sup> <b>fat</b>&amp;<i>it</i><br>next <font color=\"#FF0000\">red</font> <x>";
    const auto plain = ParseMemoText(text, Font{}, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(PlainText(plain), text);

    // With tags allowed, <br> ends the first line and "&amp;" becomes "&", while <x> is kept as
    // plain text because it is no known tag.
    const auto html = ParseMemoText(text, Font{}, true);
    ASSERT_EQ(html.size(), 2u);
    EXPECT_EQ(PlainText(html[0]), "103 fat&it");
    EXPECT_EQ(PlainText(html[1]), "next red <x>");
    struct Expect {
        std::size_t line, run;
        const char* text;
        bool bold, italic;
        int script;
    };
    // Each change of style starts a new run, so "10<sup>3</sup> <b>fat</b>" gives "10", "3", " "
    // and "fat". Even the single blank between two tags is a run of its own.
    const Expect runs[] = {{0, 0, "10", false, false, 0}, {0, 1, "3", false, false, 1}, {0, 2, " ", false, false, 0},
                           {0, 3, "fat", true, false, 0}, {0, 4, "&", false, false, 0}, {0, 5, "it", false, true, 0}};
    for (const Expect& e : runs) {
        const TextRun& run = html[e.line][e.run];
        EXPECT_EQ(run.Text, e.text);
        EXPECT_EQ(run.Bold, e.bold) << e.text;
        EXPECT_EQ(run.Italic, e.italic) << e.text;
        EXPECT_EQ(run.Script, e.script) << e.text;
    }
    EXPECT_EQ(html[1][1].Text, "red");
    EXPECT_EQ(html[1][1].TextColor, Rgb(0xFF0000));
    // Run 2 is the text after </font>, so the closing tag has to bring back the colour that was in
    // force before it.
    EXPECT_EQ(html[1][2].TextColor, kBlack);
}

TEST(MemoText, WrappingBreaksAtBlanksAndCutsOverlongWords) {
    EstimatingMeasurer measure;
    Font font;
    font.Height = 10;
    const TextLine line{{"Результат анализа положительный"}};
    // The width is that of the first two words plus one unit, so the third word can't fit. The
    // blank at the break belongs to neither wrapped line.
    const double width = measure.LineWidth(font, {{"Результат анализа"}}) + 1.0;
    const auto wrapped = WrapLine(line, font, width, measure);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(PlainText(wrapped[0]), "Результат анализа");
    EXPECT_EQ(PlainText(wrapped[1]), "положительный");

    // A word wider than the line is cut between characters, never inside one.
    const auto cut = WrapLine({{"ДлинноеСловоБезПробелов"}}, font, measure.LineWidth(font, {{"Длинное"}}) + 0.5, measure);
    // The word has 23 letters and the width is that of its first seven, so several pieces are
    // needed. Only a lower bound is checked, since the exact cuts depend on the measured letter
    // widths.
    ASSERT_GE(cut.size(), 3u);
    std::string joined;
    for (const auto& l : cut) {
        EXPECT_LE(measure.LineWidth(font, l), measure.LineWidth(font, {{"Длинное"}}) + 0.5);
        joined += PlainText(l);
    }
    // Joining the pieces with nothing between them has to give the word back, so a cut neither
    // loses a letter nor adds a blank or hyphen.
    EXPECT_EQ(joined, "ДлинноеСловоБезПробелов");
}

}  // namespace
}  // namespace lumora::report
