// The text, number and DOM helpers behind the extension functions.
#include <gtest/gtest.h>

#include <cmath>

#include "xslext/number_format.h"
#include "xslext/number_text.h"
#include "xslext/text_utils.h"
#include "xslext/xml_utils.h"

namespace lumora::pellarix {
namespace {

// The number locale and the current decimal separator are process-wide state that the helpers read
// without being passed it, so each test starts from a known locale and leaves a neutral one
// behind. The three texts are the decimal point, the thousand separator and the currency text.
class HelperUnits : public ::testing::Test {
protected:
    void SetUp() override { SetNumberLocale({".", " ", ""}); }
    void TearDown() override { SetNumberLocale({".", "", ""}); }
};

TEST_F(HelperUnits, ExtractBetweenFindsMarkersWithoutCaseAndCopiesTheTextUnchanged) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* expected;
    };
    // An empty start marker means the beginning of the text and an empty end marker means its end.
    // A marker that is given but not found yields empty text, not the remainder. In the first case
    // "B" matches the "b" at index 1, the search for "c" begins at index 2 and succeeds at once,
    // so nothing lies between.
    const Case cases[] = {
        {"abcABC", "B", "c", ""},                      // the end is searched right behind the start
        {"abcABC", "", "", "abcABC"},
        {"Name: Ivan; Age: 30", "name:", ";", " Ivan"},
        {"a-b-c", "", "-", "a"},
        {"-abc", "", "-", ""},
        {"a-b-c", "-", "", "b-c"},
        {"abc", "x", "", ""},
        {"abc", "a", "x", ""},
        {"ФИО: Иванов И.И.; возраст", "фио:", ";", " Иванов И.И."},
        {"Ёлка ЁЖ ёж", "ёж", "", " ёж"},              // "ЁЖ" is the first match
        {"αβγ ΔΕ δε", "Δε", "", " δε"},                // Greek letters fold as well
        {"Straße, x", "e,", "", " x"},                 // one-to-one folding keeps the positions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected) << c.text << " / " << c.start << " / " << c.end;
    }
}

TEST_F(HelperUnits, RemoveTrailingTrimsOnceThenCutsEveryHangingDelimiter) {
    EXPECT_EQ(RemoveTrailing("a;;", ";"), "a");
    EXPECT_EQ(RemoveTrailing("a,b,,", ","), "a,b");
    EXPECT_EQ(RemoveTrailing(" x; ", ";"), "x");
    // Trimming happens before the cutting and is not repeated: "a, b, , " becomes "a, b, ,", loses
    // one comma, and then ends in a space, which stops the cutting.
    EXPECT_EQ(RemoveTrailing("a, b, , ", ","), "a, b, ");
    // An empty delimiter leaves only the trimming; the comma stays.
    EXPECT_EQ(RemoveTrailing("\t a, \r\n", ""), "a,");
    EXPECT_EQ(RemoveTrailing("a--", "--"), "a");
    EXPECT_EQ(RemoveTrailing("", ","), "");
}

TEST_F(HelperUnits, ReplaceAllGoesOnBehindEachReplacement) {
    // The arguments are the sought text, its replacement and the text to search. Five letters hold
    // two whole "aa" pairs, and the odd one is kept.
    EXPECT_EQ(ReplaceAll("aa", "b", "aaaaa"), "bba");
    // The replacement contains the sought text, so a scan that resumed inside it would never
    // finish.
    EXPECT_EQ(ReplaceAll("a", "aa", "aba"), "aabaa");
    EXPECT_EQ(ReplaceAll("", "x", "abc"), "abc");
    EXPECT_EQ(ReplaceAll("ж", "Ж", "ёжик ж"), "ёЖик Ж");
    // The search starts at offset 2 and passes over the "b" at 1; the result counts from the start
    // of the text, not from the offset.
    EXPECT_EQ(FindForward("b", "abcb", 2), 3u);
    EXPECT_EQ(FindForward("x", "abc", 0), std::string::npos);
}

TEST_F(HelperUnits, ParseFloatTextTakesEitherDecimalPointAndTheLocaleThousandSeparator) {
    SetCurrentDecimalSeparator(".");
    EXPECT_DOUBLE_EQ(ParseFloatText("1,5", false), 1.5);
    EXPECT_DOUBLE_EQ(ParseFloatText("1 234,5", false), 1234.5);
    SetNumberLocale({",", ".", ""});
    // The first "." becomes the decimal comma before thousand separators are removed.
    EXPECT_THROW(ParseFloatText("1.234,5", false), ExtensionError);
    // If the thousand points were removed before the decimal point was settled, this would read as
    // 25.
    EXPECT_DOUBLE_EQ(ParseFloatText("2.5", false), 2.5);
    SetNumberLocale({",", " ", "руб."});
    // The flag allows the locale's currency text behind the number; without it the same input
    // throws.
    EXPECT_DOUBLE_EQ(ParseFloatText("12,5руб.", true), 12.5);
    EXPECT_THROW(ParseFloatText("12,5руб.", false), ExtensionError);
    EXPECT_THROW(ParseFloatText("", false), ExtensionError);
    // These characters would all pass IsNumericText, so that check does not replace handling a
    // parse failure.
    EXPECT_THROW(ParseFloatText("1-2", false), ExtensionError);
}

TEST_F(HelperUnits, ThousandSeparatorEqualToTheDecimalPointIsNotRemoved) {
    SetNumberLocale({",", ".", ""});
    // This has to follow SetNumberLocale, which sets the current separator itself. The point is
    // now both decimal and thousand separator, and removing it would turn 1.5 into 15.
    SetCurrentDecimalSeparator(".");
    EXPECT_DOUBLE_EQ(ParseFloatText("1.5", false), 1.5);
}

// The check looks at characters, not at number syntax: a lone "-" or ",," passes, while a blank, a
// plus sign, an exponent or a non-ASCII digit does not.
TEST_F(HelperUnits, NumericTextAllowsDigitsCommaMinusAndPointOnly) {
    for (const char* yes : {"12", "-2,5", "1.2.3", "-", ",,"}) EXPECT_TRUE(IsNumericText(yes)) << yes;
    for (const char* no : {"", " 12", "1 2", "+1", "1e5", "abc", "١٢"}) EXPECT_FALSE(IsNumericText(no)) << no;
}

TEST_F(HelperUnits, NumberTextsFollowTheCurrentDecimalSeparator) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Texts carry at most 15 significant digits and switch to an exponent for very large or small
    // values, while 0.0001 stays plain.
    const Case cases[] = {
        {2.5, "2.5", "2,5"},         {100, "100", "100"},
        {-0.5, "-0.5", "-0,5"},      {0.0001, "0.0001", "0,0001"},
        {1e20, "1E20", "1E20"},      {1.5e-7, "1.5E-7", "1,5E-7"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
    };
    for (const Case& c : cases) {
        SetCurrentDecimalSeparator(".");
        EXPECT_EQ(FloatToText(c.value), c.point);
        SetCurrentDecimalSeparator(",");
        EXPECT_EQ(FloatToText(c.value), c.comma);
        // The text is compared with its own value, not with c.value, because rounding to 15 digits
        // loses too much for 1/3 to come back equal.
        EXPECT_DOUBLE_EQ(TextToFloat(c.comma), std::stod(c.point));
    }
    EXPECT_EQ(FloatToText(std::nan("")), "NAN");
    SetCurrentDecimalSeparator(",");
    // Unlike ParseFloatText, TextToFloat accepts the current separator only.
    EXPECT_THROW(TextToFloat("2.5"), ExtensionError);
    EXPECT_THROW(TextToFloat("abc"), ExtensionError);
    EXPECT_THROW(TextToFloat(""), ExtensionError);
}

TEST_F(HelperUnits, FormatTextIsReadNotHandedToPrintf) {
    struct Case {
        const char* format;
        double value;
        const char* expected;  // nullptr: the format is unusable
    };
    // There is one value, argument 0. "%0:" names it explicitly and may be repeated, whereas a
    // second plain specifier or "%1:" asks for a value that does not exist. "n" is a number with
    // thousand separators, here the blank set in SetUp. Integer and string specifiers, "*" and
    // huge widths or precisions make the format unusable.
    const Case cases[] = {
        {"%.3f", 2, "2.000"},
        {"%8.2f|", 3.14159, "    3.14|"},
        {"%-8.1e|", 12345, "1.2e+04 |"},
        {"%0:.1f / %0:.2f", 2, "2.0 / 2.00"},
        {"100%% = %g", 1, "100% = 1"},
        {"%.1n", 1234567.25, "1 234 567.2"},
        {"%d", 2, nullptr},
        {"%s", 2, nullptr},
        {"%n%n%n", 2, nullptr},
        {"%f %f", 2, nullptr},
        {"%1:f", 2, nullptr},
        {"%*f", 2, nullptr},
        {"%99999f", 2, nullptr},
        {"%.5000f", 2, nullptr},
        {"%", 2, nullptr},
        {"%lf", 2, nullptr},
    };
    for (const Case& c : cases) {
        const auto text = FormatNumber(c.format, c.value);
        if (c.expected == nullptr) {
            EXPECT_FALSE(text.has_value()) << c.format;
        } else {
            ASSERT_TRUE(text.has_value()) << c.format;
            EXPECT_EQ(*text, c.expected) << c.format;
        }
    }
}

TEST_F(HelperUnits, LoadXmlFromTextRefusesBlankTextAndReadsNoDtd) {
    try {
        LoadXmlFromText(" \r\n\t ");
        FAIL() << "a blank text loaded";
    } catch (const ExtensionError& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading XML file \"XML is empty.\". ");
    }
    try {
        LoadXmlFromText("<a><b></a>");
        FAIL() << "a broken text loaded";
    } catch (const ExtensionError& e) {
        // Searching backwards from position 0 is a "starts with" test; the parser's own wording
        // follows the prefix and is not pinned.
        EXPECT_EQ(std::string(e.what()).rfind("Error loading XML file \"Error parsing XML. ", 0), 0u) << e.what();
    }
    // XML knows only the upper-case DOCTYPE, so this text loads only because the declaration is
    // taken out, in either case, before parsing.
    const XmlDocument doc = LoadXmlFromText("<!doctype a SYSTEM \"http://example.invalid/a.dtd\"><a>12</a>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->intSubset, nullptr);
    // A libxml2 document begins with the same fields as a node, which makes the cast valid; its
    // value here is the root's text.
    EXPECT_EQ(NodeValue(reinterpret_cast<xmlNodePtr>(doc.get())), "12");
}

TEST_F(HelperUnits, LoadXmlFromTextExpandsNoEntityOfAnInternalSubset) {
    // The subset goes with the DOCTYPE, so an entity it declares is unknown and never expanded.
    EXPECT_THROW(LoadXmlFromText("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"),
                 ExtensionError);
}

TEST_F(HelperUnits, NodeValueTakesTheFirstChildTextOnly) {
    // No blanks stand between the elements, since they would become text nodes and break the walk
    // over children and next below.
    const XmlDocument doc = LoadXmlFromText("<r><a>12</a><b><c>x</c>y</b><d><![CDATA[z]]></d><e k=\"v\"/></r>");
    const xmlNodePtr r = xmlDocGetRootElement(doc.get());
    const xmlNodePtr a = r->children;
    const xmlNodePtr b = a->next;
    const xmlNodePtr d = b->next;
    const xmlNodePtr e = d->next;
    EXPECT_EQ(NodeValue(a), "12");
    EXPECT_EQ(NodeValue(a->children), "12");
    // The first child is the element c, so the "y" behind it does not count; NodeText below
    // gathers both into "xy".
    EXPECT_EQ(NodeValue(b), "");
    // A CDATA section is not taken as a text child.
    EXPECT_EQ(NodeValue(d), "");
    EXPECT_EQ(NodeValue(reinterpret_cast<xmlNodePtr>(e->properties)), "v");
    EXPECT_EQ(NodeText(b), "xy");
}

}  // namespace
}  // namespace lumora::pellarix
