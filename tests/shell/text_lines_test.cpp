/*
 * Checks the helpers that treat one string as a numbered list of lines, plus a few that count
 * items or read and change numbers in text. Lines count from 0, and an index out of range gives an
 * empty line or no edit. The helpers differ in what ends a line, so their counts for one text can
 * disagree.
 */
#include "shell/text_lines.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace lumora {
namespace {

TEST(TextLines, SplitFollowsStringListRules) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR, LF or the pair CR LF ends a line, so LF CR makes an empty line between. A final break
    // adds no line. A zero byte ends the text; the s suffix keeps that byte in the literal.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\0b\r\nc"s, {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextLines, GetTrimmedLineNeedsACarriageReturnAfterTheLine) {
    EXPECT_EQ(GetTrimmedLine("a\r\nb", 0), "a");
    EXPECT_EQ(GetTrimmedLine("a\r\nb", 1), "");
    EXPECT_EQ(GetTrimmedLine("a\r\nb\r\n", 1), "b");
    EXPECT_EQ(GetTrimmedLine("  x \t\r\n", 0), "x");
    EXPECT_EQ(GetTrimmedLine("a\r\n", -1), "");
    // The character after a CR is dropped whether or not it is an LF.
    EXPECT_EQ(GetTrimmedLine("a\rbc\r", 1), "c");
}

TEST(TextLines, GetLine) {
    EXPECT_EQ(GetLine("a\nb\rc", 2), "c");
    EXPECT_EQ(GetLine("a\nb\rc", 3), "");
    EXPECT_EQ(GetLine("a\nb\rc", -1), "");
    EXPECT_EQ(GetLine("", 0), "");
}

TEST(TextLines, DeleteLineRebuildsTheTextInEveryCase) {
    std::string text = "a\nb";
    DeleteLine(text, 5);
    EXPECT_EQ(text, "a\r\nb\r\n");
    DeleteLine(text, 0);
    EXPECT_EQ(text, "b\r\n");
    DeleteLine(text, 0);
    EXPECT_EQ(text, "");
}

TEST(TextLines, PutLineReplacesAppendsOrOnlyRebuilds) {
    std::string text = "a\r\nb";
    // Index 2 equals the line count, so the line is appended; index 3 would leave a gap and adds
    // nothing.
    PutLine(text, "c", 2);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\n");
    text = "a\r\nb";
    PutLine(text, "c", 3);
    EXPECT_EQ(text, "a\r\nb\r\n");
    PutLine(text, "x", 0);
    EXPECT_EQ(text, "x\r\nb\r\n");
    PutLine(text, "y", -1);
    EXPECT_EQ(text, "x\r\nb\r\n");
}

TEST(TextLines, CountListItemsAndCountLines) {
    const std::pair<const char*, int> items[] = {{"a;b", 2}, {"a;b;", 2}, {"a;;b", 3}, {";", 1}, {"", 0}, {"abc", 1}};
    for (const auto& [text, count] : items) EXPECT_EQ(CountListItems(text), count) << text;
    // Counts CR LF pairs, not lines, so the unfinished last line is left out.
    EXPECT_EQ(CountLines("a\r\nb"), 1);
    EXPECT_EQ(CountLines("a\r\nb\r\n"), 2);
    EXPECT_EQ(CountLines("a\nb\r"), 0);
}

TEST(TextLines, ShiftNumberInText) {
    // Adds the difference of the last two arguments: 7 + 5 - 3 = 9. Results below zero become 0,
    // leading zeros are lost, and only the first number changes.
    EXPECT_EQ(ShiftNumberInText("Sample 7", 3, 5), "Sample 9");
    EXPECT_EQ(ShiftNumberInText("K-12a", 12, 2), "K-2a");
    EXPECT_EQ(ShiftNumberInText("T3", 5, 1), "T0");
    EXPECT_EQ(ShiftNumberInText("no digits", 1, 9), "no digits");
    EXPECT_EQ(ShiftNumberInText("P007-3", 0, 1), "P8-3");
}

TEST(TextLines, ScanLeadingIntReadsLikePercentD) {
    int value = 0;
    EXPECT_TRUE(ScanLeadingInt(" 12x", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(ScanLeadingInt("-3", value));
    EXPECT_EQ(value, -3);
    EXPECT_FALSE(ScanLeadingInt("x1", value));
    EXPECT_FALSE(ScanLeadingInt("", value));
    // Too large a number is held at the int maximum and still counts as read.
    EXPECT_TRUE(ScanLeadingInt("99999999999", value));
    EXPECT_EQ(value, 2147483647);
}

}  // namespace
}  // namespace lumora
