/*
 * Checks how values and times become text. The three value formatters share the "-1" answer for
 * anything not above zero and differ in rounding and in where the exponent form begins. The time
 * functions are checked for holding their input within one day.
 */
#include "shell/value_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumora {
namespace {

const NumberSeparators kDot{".", ","};
// The thousands separator here is a no-break space, two bytes in UTF-8.
const NumberSeparators kComma{",", "\xC2\xA0"};

TEST(ValueText, NotAboveZeroIsMinusOne) {
    // NaN belongs here because it does not compare greater than zero.
    const double values[] = {0.0, -0.0, -1.0, -1e-300, std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        EXPECT_EQ(ValueToText(v, kDot), "-1") << v;
        EXPECT_EQ(ValueToText4(v, kDot), "-1") << v;
        EXPECT_EQ(ValueToTextNumber(v, kDot), "-1") << v;
    }
}

TEST(ValueText, ValueToTextByMagnitude) {
    struct Case {
        double value;
        const char* text;
    };
    // The exponent form begins at 1e9: 987654321 is still written out, 1e9 is not.
    const Case cases[] = {
        {123.456, "123.456"},     {2.5e9, "2.5E+09"},     {1e9, "1.0E+09"},
        {5e-7, "5.0E-07"},        {5e-5, "5E-5"},         {0.000123456789, "0.00012345679"},
        {987654321.0, "987654321"}, {1234567.891, "1234567.89"}, {12.3456789, "12.34568"},
        {0.5, "0.5"},             {100.0, "100"},         {0.001, "0.001"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToText(c.value, kDot), c.text) << c.value;
    EXPECT_EQ(ValueToText(123.456, kComma), "123,456");
    EXPECT_EQ(ValueToText(2.5e9, kComma), "2,5E+09");
}

TEST(ValueText, ValueToText4RoundsToThreeDigitsFirst) {
    struct Case {
        double value;
        const char* text;
    };
    // 1.125 is exact in binary, so "1.13" shows that a tie is rounded up.
    const Case cases[] = {
        {456.78, "457"}, {0.0012345, "0.00123"}, {12345.0, "12300"}, {999.6, "1000"},
        {1.125, "1.13"}, {2.5e9, "2.5E+09"},     {4.567e-7, "4.6E-07"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToText4(c.value, kDot), c.text) << c.value;
}

TEST(ValueText, ValueToTextNumberByMagnitude) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding can change the form: 999999 to three digits is 1000000, hence "1.0E+06".
    const Case cases[] = {
        {456.78, "457"},       {12345.0, "12,300"},   {2.5e6, "2.5E+06"},  {999999.0, "1.0E+06"},
        {45.678, "45.7"},      {1.25, "1.3"},         {0.5678, "0.568"},   {0.0001234, "0.000123"},
        {4.567e-7, "4.5700000E-07"}, {3e10, "3.0E+10"}, {1.0, "1.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToTextNumber(c.value, kDot), c.text) << c.value;
    // The literal is split because a hex escape would take the following digits 300 as its own.
    EXPECT_EQ(ValueToTextNumber(12345.0, kComma), "12\xC2\xA0" "300");
    EXPECT_EQ(ValueToTextNumber(45.678, kComma), "45,7");
}

TEST(ValueText, SecondsToTimeText) {
    // 3725 is 3600 + 2 * 60 + 5. Only zero and below get a two-digit zero hour; a day or more
    // stays at 23:59:59.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00:00"}, {-5, "00:00:00"}, {59, "0:00:59"}, {3725, "1:02:05"},
        {86399, "23:59:59"}, {86400, "23:59:59"}, {1000000, "23:59:59"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(SecondsToTimeText(seconds), text) << seconds;
}

TEST(ValueText, SecondsToTimeIsAFractionOfADay) {
    EXPECT_DOUBLE_EQ(SecondsToTime(0), 0.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(43200), 0.5);
    EXPECT_DOUBLE_EQ(SecondsToTime(3725), 3725.0 / 86400.0);
    // 90000 seconds exceed a day and are held at 86399, so the fraction stays below 1.
    EXPECT_DOUBLE_EQ(SecondsToTime(90000), 86399.0 / 86400.0);
}

}  // namespace
}  // namespace lumora
