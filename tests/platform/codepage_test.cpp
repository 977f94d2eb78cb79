/*
 * Checks the conversions between UTF-8 and code page 1251 and the case rules built on them. The
 * tests move strings across the boundary with ToCp1251 and Cp1251ToUtf8, since the 1251 functions
 * work on single bytes while the literals here are UTF-8. Where a rule exists in both encodings,
 * the tests ask both forms and expect the same answer. The tests share no state, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace lumora::platform {
namespace {

TEST(Codepage, EveryDefinedByteRoundTripsThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        // Byte 0x98 has no character in code page 1251, so it decodes to U+FFFD and cannot come
        // back as itself. The check after the loop pins that replacement.
        if (b == 0x98) continue;
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1251ToUtf8(byte);
        const Encoded1251 back = Utf8To1251(utf8);
        EXPECT_EQ(back.bytes, byte) << "byte " << b;
        EXPECT_FALSE(back.lossy) << "byte " << b;
    }
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(Codepage, KnownCharacters) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const Case cases[] = {
        {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"Ёё", "\xA8\xB8"},
        {"№ 5", "\xB9 5"},
        {"€", "\x88"},
        {"Ґґ Її Єє Іі Ўў", "\xA5\xB4 \xAF\xBF \xAA\xBA \xB2\xB3 \xA1\xA2"},
        {"«»—", "\xAB\xBB\x97"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
    }
}

TEST(Codepage, UnrepresentableAndInvalidBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string bytes;
        bool lossy;
    };
    const Case cases[] = {
        {"abc", "abc", false},
        {std::string("a\0b", 3), std::string("a\0b", 3), false},
        {"Ω中", "??", true},
        {"x\xF0\x9F\x98\x80y", "x?y", true},  // one character outside the BMP
        {"\xFF\xFEz", "??z", true},            // bytes that start nothing
        {"\xC0\xAF", "??", true},              // overlong "/"
        {"\xED\xA0\x80", "???", true},         // surrogate
        {"\xD0", "?", true},                   // truncated at the end
        {"\xD0\x9F\xD0", "\xCF?", true},
    };
    for (const Case& c : cases) {
        const Encoded1251 e = Utf8To1251(c.utf8);
        EXPECT_EQ(e.bytes, c.bytes) << c.utf8;
        EXPECT_EQ(e.lossy, c.lossy) << c.utf8;
    }
}

TEST(Codepage, CaseFoldingOfEveryCyrillicPair) {
    const char* pairs[][2] = {{"А", "а"}, {"Я", "я"}, {"Ж", "ж"}, {"Ё", "ё"}, {"Ђ", "ђ"}, {"Ѓ", "ѓ"},
                              {"Љ", "љ"}, {"Њ", "њ"}, {"Ќ", "ќ"}, {"Ћ", "ћ"}, {"Џ", "џ"}, {"Ў", "ў"},
                              {"Ј", "ј"}, {"Ґ", "ґ"}, {"Є", "є"}, {"Ї", "ї"}, {"І", "і"}, {"Ѕ", "ѕ"},
                              {"Q", "q"}};
    for (const auto& p : pairs) {
        const std::string upper = ToCp1251(p[0]);
        const std::string lower = ToCp1251(p[1]);
        // Stops the test here if a letter did not become exactly one byte, because the next checks
        // index the strings at 0.
        ASSERT_EQ(upper.size(), 1u);
        EXPECT_EQ(UpperCase1251(lower[0]), upper[0]) << p[1];
        EXPECT_EQ(UpperCase1251(upper[0]), upper[0]) << p[0];
        EXPECT_TRUE(EqualNoCase1251(upper, lower)) << p[0];
        EXPECT_TRUE(EqualNoCaseUtf8(p[0], p[1])) << p[0];
        EXPECT_EQ(FoldCaseUtf8(p[1]), p[0]);
    }
    // Letters of the upper half fold; the other characters there stay themselves.
    for (int b = 0x80; b < 0x100; ++b) {
        const char c = static_cast<char>(b);
        const std::string utf8 = Cp1251ToUtf8(std::string(1, c));
        const std::string folded = Cp1251ToUtf8(std::string(1, UpperCase1251(c)));
        // Folding the UTF-8 text must give the same character as folding the byte and then
        // decoding it. This holds for 0x98 too, where both ways end in U+FFFD.
        EXPECT_EQ(FoldCaseUtf8(utf8), folded) << "byte " << b;
    }
}

TEST(Codepage, EqualityIgnoresOnlyCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Common_msg", "COMMON_MSG", true}, {"Тест ПЦР", "тест пцр", true}, {"Ёлка", "ёЛКА", true},
        {"Елка", "Ёлка", false},            {"abc", "abd", false},          {"abc", "abcd", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualNoCase1251(ToCp1251(c.a), ToCp1251(c.b)), c.equal) << c.a << " / " << c.b;
        // A zero from the comparison must mean the same as equality, or sorted lists and lookups
        // would disagree about duplicates.
        EXPECT_EQ(CompareNoCase1251(ToCp1251(c.a), ToCp1251(c.b)) == 0, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualNoCaseUtf8(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    // Characters outside code page 1251 are not confused with one another.
    EXPECT_FALSE(EqualNoCaseUtf8("Ω", "Σ"));
    // A character outside the code page still equals itself, while the x beside it folds.
    EXPECT_TRUE(EqualNoCaseUtf8("xΩ", "XΩ"));
}

// The order is neither plain byte order nor dictionary order of one alphabet: the underscore comes
// before digits, Latin before Cyrillic, and Ё sits between Е and Ж although its byte lies apart
// from theirs. A shorter name precedes a longer one that it begins, as with Alpha and alpha1.
TEST(Codepage, SortOrderOfSortedLists) {
    std::vector<std::string> names = {"Ёж", "жук", "Еда", "beta", "Alpha", "12", "_x", "Яма", "ALPHA2", "alpha1",
                                      "Zeta", "ель"};
    const std::vector<std::string> expected = {"_x",  "12",  "Alpha", "alpha1", "ALPHA2", "beta",
                                               "Zeta", "Еда", "ель",   "Ёж",     "жук",    "Яма"};
    std::vector<std::string> encoded;
    for (const auto& n : names) encoded.push_back(ToCp1251(n));
    // The comparison is three-way, so "less than" is a negative result; using the raw value as a
    // bool would break the ordering that the sort needs.
    std::stable_sort(encoded.begin(), encoded.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase1251(a, b) < 0; });
    std::vector<std::string> sorted;
    for (const auto& e : encoded) sorted.push_back(Cp1251ToUtf8(e));
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(CompareNoCase1251("ABC", "abc"), 0);
    EXPECT_LT(CompareNoCase1251("abc1", "ABC2"), 0);
    EXPECT_GT(CompareNoCase1251("ABC2", "abc1"), 0);
}

}  // namespace
}  // namespace lumora::platform
