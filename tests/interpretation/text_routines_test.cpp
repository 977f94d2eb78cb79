// The text routines of the result pages: the synonym lookup, the separated lists of the test
// settings, the melting windows and their write-back, the report list texts and the printf
// number forms.
#include <gtest/gtest.h>

#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"

namespace lumora {
namespace {

const char* kTable = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker\r\nОБМ,TBM";

TEST(FindNameInList, FindsASynonymOfTheLineWithoutRegardToCase) {
    struct Case {
        const char* name;
        int line;
        int index;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"IC", 0, 1}, {"ic", 0, 1}, {"вк", 0, 0}, {"Marker", 2, 1}, {"маркер", 2, 0}, {"IC", 1, -1}, {"I", 0, -1},
             {"", 0, -1}, {"IC", 7, -1}}) {
        int index = 99;
        EXPECT_EQ(FindNameInList(kTable, c.name, index, false, {}, c.line), c.index >= 0) << c.name << " " << c.line;
        EXPECT_EQ(index, c.index) << c.name << " " << c.line;
    }
}

TEST(FindNameInList, TranslatesANameToThePositionOfItsSynonymInTheCallersList) {
    int index = -1;
    // The first of the line's names found in the list counts, whichever name was asked for.
    EXPECT_TRUE(FindNameInList(kTable, "IC", index, true, "Fam\r\nвк\r\nIC", 0));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(FindNameInList(kTable, "ВК", index, true, "Fam\r\nic", 0));
    EXPECT_EQ(index, 1);
    // A synonym of the line, but none of the line's names in the list.
    EXPECT_FALSE(FindNameInList(kTable, "IC", index, true, "Fam\r\nHex", 0));
    EXPECT_EQ(index, -1);
    // A name that is no synonym is not looked up in the list at all.
    EXPECT_FALSE(FindNameInList(kTable, "Fam", index, true, "Fam", 0));
    EXPECT_EQ(index, -1);
}

TEST(ValueFromList, ReadsTheNumberAtAnIndexAndZeroElsewhere) {
    EXPECT_EQ(ValueFromList("1.5;2.5;x", ";", 1), 2.5);
    EXPECT_EQ(ValueFromList("1.5;2.5;x", ";", 2), 0.0);
    EXPECT_EQ(ValueFromList("1.5;2.5;x", ";", 3), 0.0);
    EXPECT_EQ(ValueFromList("1.5;2.5;x", ";", -1), 0.0);
    EXPECT_EQ(ValueFromList(" -4e1abc;", ";", 0), -40.0);
    EXPECT_EQ(ValueFromList("7~~8", "~~", 1), 8.0);
}

TEST(McWindows, AGroupOfFourItemsGivesTheBoundsOthersChangeNothing) {
    const std::string text = "60.1 65.2 70.3;62 67 72;a;b~~61 66;x;c;d~~1;2;3~~";
    McWindowSet w{9, 9, 9, 9, 9, 9};
    ReadMcTempValues(text, w, 0);
    EXPECT_EQ(w, (McWindowSet{60.1, 62, 65.2, 67, 70.3, 72}));
    // The second item holds no number: only lower bounds, the uppers stay 0 (as does lower 2).
    ReadMcTempValues(text, w, 1);
    EXPECT_EQ(w, (McWindowSet{61, 0, 66, 0, 0, 0}));
    w.fill(9);
    ReadMcTempValues(text, w, 2);  // three items
    ReadMcTempValues(text, w, 5);  // no such group
    EXPECT_EQ(w, (McWindowSet{9, 9, 9, 9, 9, 9}));

    std::array<std::string, 3> names{"x", "y", "z"};
    ReadMcNames(text, names, 0);  // four items
    EXPECT_EQ(names, (std::array<std::string, 3>{"x", "y", "z"}));
    ReadMcNames(text, names, 2);
    EXPECT_EQ(names, (std::array<std::string, 3>{"1", "2", "3"}));
}

TEST(McWindows, AWrittenGroupReadsBackRoundedAndKeepsTheRest) {
    std::string text = "60 65 70;62 67 72;keep2;keep3~~other;group~~";
    const McWindowSet dragged{58.26, 63.04, 64.95, 69.5, 71.0, 76.44};
    ASSERT_TRUE(WriteMcTempValues(text, dragged, 0));
    EXPECT_EQ(text, "58.3 65.0 71.0;63.0 69.5 76.4;keep2;keep3;~~other;group~~");
    McWindowSet back{};
    ReadMcTempValues(text, back, 0);
    EXPECT_EQ(back, (McWindowSet{58.3, 63.0, 65.0, 69.5, 71.0, 76.4}));
}

TEST(McWindows, WritingAMissingGroupOrAShortGroupLeavesTheTextUnchanged) {
    std::string text = "60 65 70;62 67 72~~one~~";
    const McWindowSet w{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(WriteMcTempValues(text, w, 2));
    EXPECT_FALSE(WriteMcTempValues(text, w, -1));
    EXPECT_FALSE(WriteMcTempValues(text, w, 1));
    EXPECT_EQ(text, "60 65 70;62 67 72~~one~~");
    std::string empty;
    EXPECT_FALSE(WriteMcTempValues(empty, w, 0));
    EXPECT_EQ(empty, "");
}

TEST(ReportListTexts, GroupedAndSortedEntries) {
    struct Case {
        const char* in;
        const char* grouped;
    };
    for (const Case& c : std::initializer_list<Case>{{"b:2,a:1,b:1", "a(1), b(1,2)"},
                                                     {"x", "x()"},
                                                     {"", ""},
                                                     {"a:2,a:,a:1,", "a(1,2)"}}) {
        std::string text = c.in;
        GroupListText(text);
        EXPECT_EQ(text, c.grouped) << c.in;
    }
    // Keys that differ only by case are one, spelled as first seen; items are trimmed; Latin
    // sorts before Cyrillic, whose letters follow the alphabet.
    std::string text = "DQ2: 02 ,dq2:01,Б:x,а:y";
    GroupListText(text);
    EXPECT_EQ(text, "DQ2(01,02), а(y), Б(x)");

    std::string list = "c;a;b";
    SortListText(list, ";");
    EXPECT_EQ(list, "a, b, c");
    std::string mixed = "b,A,c";
    SortListText(mixed, ",");
    EXPECT_EQ(mixed, "A, b, c");
    std::string none;
    SortListText(none, ";");
    EXPECT_EQ(none, "");
}

TEST(PrintFormats, FixedWidthWithTheDotAndPrintfRounding) {
    EXPECT_EQ(PrintFixed(4.545, 4, 1), " 4.5");
    EXPECT_EQ(PrintFixed(31.0, 4, 1), "31.0");
    EXPECT_EQ(PrintFixed(-1.0, 4, 1), "-1.0");
    EXPECT_EQ(PrintFixed(0.9, 5, 2), " 0.90");
    EXPECT_EQ(PrintFixed(123.456, 5, 2), "123.46");
    // 0.125 is exact in binary: printf rounds the tie to even; 0.15 lies below its decimal.
    EXPECT_EQ(PrintFixed(0.125, 4, 2), "0.12");
    EXPECT_EQ(PrintFixed(0.15, 3, 1), "0.1");
    EXPECT_EQ(RoundToHundredth(0.125), 0.12);
    EXPECT_EQ(RoundToHundredth(0.135), 0.14);
}

}  // namespace
}  // namespace lumora
