/*
 * Pins the text forms of doubles (general, exponent and grouped) and the parsing of text back to a
 * number. Most tests pass their separators explicitly and so do not depend on the process-wide
 * ones; the one test that changes those saves them first and puts them back at the end.
 */
#include "shell/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumora {
namespace {

TEST(NumberFormat, GeneralForm) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    // Precision counts significant digits, and a half rounds away from zero on the decimal digits:
    // 2.675 at 3 gives 2.68 although the stored double lies just below it. 0.0001 stays plain
    // while 5e-5 turns to exponent form, and 999999999.6 at 9 digits rounds up to a tenth digit
    // and so prints as 1E9.
    const Case cases[] = {
        {123.456, 9, "123.456"},
        {0.0, 7, "0"},
        {5e-5, 8, "5E-5"},
        {0.0001, 8, "0.0001"},
        {0.00012345678, 8, "0.00012345678"},
        {1.5e10, 9, "1.5E10"},
        {123456789.0, 9, "123456789"},
        {999999999.6, 9, "1E9"},
        {1.25, 2, "1.3"},
        {-1.25, 2, "-1.3"},
        {2.675, 3, "2.68"},
        {0.125, 2, "0.13"},
        {1.0 / 3.0, 7, "0.3333333"},
        {0.1 + 0.2, 7, "0.3"},
        {100.0, 9, "100"},
        {-2.5e-7, 2, "-2.5E-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.precision, 0, "."), c.text) << c.value;
    EXPECT_EQ(FormatGeneral(123.5, 9, 0, ","), "123,5");
    // The third argument is the least number of exponent digits: 3 pads the 5 to 005.
    EXPECT_EQ(FormatGeneral(5e-5, 8, 3, ","), "5E-005");
}

TEST(NumberFormat, ExponentForm) {
    struct Case {
        double value;
        int precision, digits;
        const char* text;
    };
    // The digit before the point counts towards precision, so 456.78 at 3 gives 4.57. 9.96 at 2
    // rounds to 10, which moves the exponent up to +01. An exponent longer than the asked width is
    // printed in full, as in E-300.
    const Case cases[] = {
        {1.5e9, 2, 2, "1.5E+09"},
        {2.5e9, 2, 2, "2.5E+09"},
        {5e-7, 2, 2, "5.0E-07"},
        {456.78, 3, 0, "4.57E+2"},
        {9.96, 2, 2, "1.0E+01"},
        {1.25e-300, 2, 2, "1.3E-300"},
        {0.0, 2, 2, "0.0E+00"},
        {-3.0, 3, 2, "-3.00E+00"},
        {7.0, 1, 2, "7E+00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExponent(c.value, c.precision, c.digits, "."), c.text) << c.value;
    EXPECT_EQ(FormatExponent(1.5e9, 2, 2, ","), "1,5E+09");
}

TEST(NumberFormat, NumberForm) {
    const NumberSeparators comma{".", ","};
    // The two bytes are the UTF-8 form of the no-break space.
    const NumberSeparators russian{",", "\xC2\xA0"};
    struct Case {
        double value;
        int precision, decimals;
        const char* text;
    };
    // Precision limits the significant digits even left of the point: 123456789 at 3 becomes
    // 123,000,000. A negative value that rounds to zero loses its sign.
    const Case cases[] = {
        {12300.0, 7, 0, "12,300"},
        {1234567.0, 7, 0, "1,234,567"},
        {457.0, 7, 0, "457"},
        {45.7, 7, 1, "45.7"},
        {1.25, 7, 1, "1.3"},
        {0.5, 7, 0, "1"},
        {0.0004, 7, 3, "0.000"},
        {0.0005, 7, 3, "0.001"},
        {-0.0004, 7, 3, "0.000"},
        {-1234.5, 7, 1, "-1,234.5"},
        {0.000123, 8, 6, "0.000123"},
        // One rounding only: 1.2451 to one decimal is 1.2, not 1.25 and then 1.3.
        {1.2451, 3, 1, "1.2"},
        {123456789.0, 3, 0, "123,000,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.precision, c.decimals, comma), c.text) << c.value;
    // The literal is split because a hex escape takes in every hex digit that follows, so the 3
    // would become part of \xA0.
    EXPECT_EQ(FormatNumber(12300.0, 7, 0, russian), "12\xC2\xA0" "300");
    EXPECT_EQ(FormatNumber(1234.5, 7, 2, russian), "1\xC2\xA0" "234,50");
    // An empty thousands separator turns grouping off.
    EXPECT_EQ(FormatNumber(1234.5, 7, 2, NumberSeparators{".", ""}), "1234.50");
}

TEST(NumberFormat, NotFiniteValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatGeneral(nan, 7, 0, "."), "NAN");
    EXPECT_EQ(FormatExponent(inf, 2, 2, "."), "INF");
    EXPECT_EQ(FormatNumber(-inf, 7, 0, NumberSeparators{}), "-INF");
}

TEST(NumberFormat, ParseNumberTextUsesTheGivenSeparator) {
    EXPECT_EQ(ParseNumberText("36,6", ","), 36.6);
    EXPECT_EQ(ParseNumberText(" -4.57E+2 ", "."), -457.0);
    EXPECT_EQ(ParseNumberText("1e-5", "."), 1e-5);
    EXPECT_EQ(ParseNumberText("+.5", "."), 0.5);
    EXPECT_EQ(ParseNumberText("7", ","), 7.0);
    // With a comma as separator, "36.6" fails on its point, "," has no digit and "1E" has no
    // exponent digits. Grouped input such as "1 000" is refused as well.
    const char* refused[] = {"", "36.6x", "36.6", ",", "1E", "1,000,5", "--1", "1 000"};
    for (const char* text : refused) EXPECT_FALSE(ParseNumberText(text, ",")) << text;
    // Beyond the range of a double the result is no value, not infinity.
    EXPECT_FALSE(ParseNumberText("1e999", "."));
}

TEST(NumberFormat, ProcessWideSeparatorsAreSettable) {
    const NumberSeparators saved = CurrentNumberSeparators();
    SetNumberSeparators({",", " "});
    EXPECT_FALSE(DecimalPointIsDot());
    EXPECT_EQ(FormatGeneral(1.5, 7), "1,5");
    EXPECT_EQ(FormatNumber(12345.0, 7, 1), "12 345,0");
    EXPECT_EQ(ParseNumberText("1,5"), 1.5);
    SetNumberSeparators({".", ","});
    EXPECT_TRUE(DecimalPointIsDot());
    EXPECT_EQ(FormatExponent(1.5, 2, 2), "1.5E+00");
    SetNumberSeparators(saved);
}

TEST(NumberFormat, SeparatorsOfLocales) {
    EXPECT_EQ(NumberSeparatorsOfLocale("C"), (NumberSeparators{".", ""}));
    // An unknown locale name gives the same separators as "C".
    EXPECT_EQ(NumberSeparatorsOfLocale("no_SUCH.locale"), (NumberSeparators{".", ""}));
}

}  // namespace
}  // namespace lumora
