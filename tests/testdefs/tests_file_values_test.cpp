/*
 * Checks the helpers that turn the texts of the tests file into values and back. Reading has a
 * strict form, which wants the whole text to be a number, and a lenient one for list items, which
 * uses as much of an item as makes sense. The writing side covers line break escapes and fixed
 * number formats.
 */
#include <gtest/gtest.h>

#include "testdefs/tests_file_formats.h"
#include "testdefs/tests_file_values.h"

namespace lumora {
namespace {

TEST(TestsFileValues, DecimalsWithCommaToo) {
    EXPECT_EQ(ParseDecimal("2,5", true), 2.5);
    // The comma counts as a decimal sign only where the caller allows it.
    EXPECT_FALSE(ParseDecimal("2,5"));
    EXPECT_EQ(ParseDecimal("-0.25"), -0.25);
    EXPECT_FALSE(ParseDecimal("1.5x", true));
}

TEST(TestsFileValues, ListItemsReadFromTheirStart) {
    std::array<double, 4> d{};
    const std::array<double, 4> defaults = {-1, -2, -3, -4};
    // "12abc" gives 12 from its leading digits. "x" and the missing fourth item each take the
    // default of their own position.
    ReadDoubleList("1.5\t 12abc x", d, defaults);
    EXPECT_EQ(d, (std::array<double, 4>{1.5, 12, -3, -4}));
    std::array<int32_t, 3> h{};
    ReadIntList("ff 0x10 zz 7", ListItem::Hex, h, 9);
    EXPECT_EQ(h, (std::array<int32_t, 3>{255, 16, 9}));
    EXPECT_EQ(ScanIntItem("35;XLEV", ListItem::Integer), 35);
    EXPECT_FALSE(ScanDecimalItem("nan"));
    EXPECT_EQ(FirstWord("Name v1.0"), "Name");
}

TEST(TestsFileValues, LineBreakEscape) {
    EXPECT_EQ(EscapeLineBreaks("a\r\nb\nc\rd"), "a\\r\\nb\\r\\nc\\r\\nd");
    EXPECT_EQ(UnescapeLineBreaks("a\\r\\nb\\r\\n"), "a\r\nb\r\n");
    // Only the complete escaped pair \r\n becomes a line break. The single \r and \n in this path
    // stay as they are.
    EXPECT_EQ(UnescapeLineBreaks("C:\\reports\\new"), "C:\\reports\\new");
    const std::string text = "line 1\r\n[Section v1]\r\nkey=value";
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(text)), text);
    EXPECT_EQ(EscapeLineBreaks(text).find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(LinesToSemicolons("a\r\nb\nc\r"), "a;b;c;");
    EXPECT_EQ(SemicolonsToLines("a;b;"), "a\r\nb\r\n");
}

TEST(TestsFileValues, WriterNumberForms) {
    EXPECT_EQ(FormatFixed(0.4, 4, 1), " 0.4");
    EXPECT_EQ(FormatFixed(-1, 6, 2), " -1.00");
    EXPECT_EQ(FormatFixedRounded(1.25, 3, 1), "1.2");  // ties go to the even tenth
    EXPECT_EQ(FormatFixedRounded(1.35, 3, 1), "1.4");
    EXPECT_EQ(FormatFixedRounded(0.035, 4, 2), "0.04");
    EXPECT_EQ(FormatTenthsInteger(9.0), "90");
    EXPECT_EQ(FormatTenthsInteger(0.7), "7");
    // A negative number is written as its 32-bit pattern.
    EXPECT_EQ(FormatHex(-1), "ffffffff");
    EXPECT_EQ(FormatGeneralPD(2.5, 5, 3), "2.5");
    EXPECT_EQ(FormatGeneralPD(1e6, 12, 6), "1000000");
    EXPECT_EQ(FormatGeneralPD(1e13, 12, 6), "1E0013");
    EXPECT_EQ(FormatGeneralPD(2.5, 4, 1, ","), "2,5");
    const std::array<int32_t, 3> ints = {1, -2, 255};
    EXPECT_EQ(FormatHexList(ints), "1 fffffffe ff");
    EXPECT_EQ(FormatIntList(ints), "1 -2 255");
}

}  // namespace
}  // namespace lumora
