#include <gtest/gtest.h>

#include "testdefs/test_kinds.h"
#include "testdefs/test_list.h"
#include "testdefs/tests_file_support.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {
namespace {

TestTable Tests(const std::vector<std::pair<std::string, std::string>>& namesAndVersions) {
    TestTable table;
    for (size_t i = 0; i < namesAndVersions.size(); ++i) {
        table[static_cast<int>(i)].Name_Test = namesAndVersions[i].first;
        table[static_cast<int>(i)].Version_Test = namesAndVersions[i].second;
    }
    return table;
}

TEST(TestList, VersionOfANewTest) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> tests;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"B", "v1.0"}}, "v1.0"},                                  // a name not yet used
        {{{"A", "v1.0"}, {"A", "v1.3"}, {"B", "v9.9"}}, "v1.4"},   // one above the highest of the name
        {{{"A", "v0.5"}}, "v1.1"},                                  // never below 1.1
        {{{"A", "vX"}}, "v10.1"},                                   // no number counts as 10.0
        {{{"A", "v1.25"}}, "v1.3"},                                 // 12.5 rounds to the even 12
        {{{"a ", "v3.0"}}, "v3.1"},  // names compare as section names: case and blanks aside
    };
    for (const auto& c : cases) {
        const TestTable table = Tests(c.tests);
        EXPECT_EQ(NextTestVersion(table, static_cast<int>(c.tests.size()), "A"), c.expected);
    }
}

TEST(TestList, NewTestsTakeThePlaceTheReaderWouldGiveThem) {
    // "A 1" sorts after "A" by name, but its section "A 1 v1.0" before "A v1.0".
    const TestTable table = Tests({{"A 1", "v1.0"}, {"A", "v1.0"}, {"B", "v1.0"}});
    EXPECT_EQ(PlaceOfNewTest(table, 3, "A", "v1.1"), 2);
    EXPECT_EQ(PlaceOfNewTest(table, 3, "0", "v1.0"), 0);
    EXPECT_EQ(PlaceOfNewTest(table, 3, "Z", "v1.0"), 3);
    EXPECT_EQ(PlaceOfNewTest(table, 3, "a", "v1.0"), 2);  // equal sections go after
}

TEST(TestList, DeletingATestAndItsPlaceInMultiTests) {
    TestTable table = Tests({{"A", "v1.0"}, {"M1", "v1.0"}, {"M2", "v1.0"}, {"X", "v1.0"}});
    table[1].Multi_Test = table[2].Multi_Test = true;
    table[1].Multi_Text = "a\r\nX\r\n";
    table[2].Multi_Text = "X\r\nA\r\n";
    table[3].Multi_Test = true;
    table[3].Multi_Text = "A\r\n";
    EXPECT_EQ(MultiTestsWithMember(table, 4, "A", 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MultiTestsWithMember(table, 4, "A", 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(MemberListWithout(table[1].Multi_Text, "A"), "X\r\n");
    EXPECT_EQ(MemberListWithout(table[2].Multi_Text, "A"), "X\r\n");

    RemoveTestEntry(table, 4, 1);
    EXPECT_EQ(table[0].Name_Test, "A");
    EXPECT_EQ(table[1].Name_Test, "M2");
    EXPECT_EQ(table[2].Name_Test, "X");
    EXPECT_EQ(table[3].Name_Test, "X");  // the last slot keeps what it held
}

TEST(TestList, ANewTestIsAQualitativeTestOfTheProgramsPreferences) {
    test::TestsFolder f;
    f.context.GlobalPreference = {11, 7, 8, 6, 21, true, false, 31, 6};
    const TEST_INFO t = NewTestRecord("Chlamydia ", "v1.0", false, f.context);
    EXPECT_EQ(t.Name_Test, "Chlamydia ");
    EXPECT_EQ(t.Version_Test, "v1.0");
    EXPECT_EQ(t.Manual_Test, "...");
    EXPECT_EQ(t.Type_Analysis, 0);
    EXPECT_EQ(t.Method_Analysis, 1);
    EXPECT_EQ(t.Volume_Pump, 35);
    EXPECT_EQ(t.Type_Fluor, 0x21);
    EXPECT_EQ(t.Index_Fluor, 0x11111);
    EXPECT_EQ(t.Name_Fluor, (std::array<std::string, 5>{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}));
    EXPECT_EQ(t.Type_Pump, 0x222040D);
    EXPECT_EQ(t.Name_Program, "...");
    EXPECT_TRUE(t.Use_Difference && t.Use_Abs);
    EXPECT_EQ(t.MCurve_df, 5.0);
    EXPECT_EQ(t.Preference, f.context.GlobalPreference);
    // What the table does not name is what the file reader gives a fresh section, not what
    // another test left in the slot: nothing is signed, every channel is measured.
    EXPECT_EQ(t.Sign_State, SignUnsigned);
    EXPECT_TRUE(t.hash.empty());
    EXPECT_EQ(t.Timed_Channels, DefaultTimedChannels);

    const TEST_INFO multi = NewTestRecord("Panel", "v1.0", true, f.context);
    EXPECT_TRUE(multi.Multi_Test);
    EXPECT_TRUE(multi.Multi_Text.empty());
    EXPECT_EQ(multi.Type_MultiTest, 0);

    TEST_INFO source = t;
    source.Sign_State = SignVerified;
    source.hash = "ABCD";
    source.Temperature_Mutation = {60, 61, 62, 63, 64, 65};
    source.Names_Mutation = {"A", "G", "", "", ""};
    const TEST_INFO copy = CopiedTestRecord(source, "Copy", "v1.0");
    EXPECT_EQ(copy.Name_Test, "Copy");
    EXPECT_EQ(copy.hash, "ABCD");
    EXPECT_EQ(copy.Sign_State, SignVerified);
    EXPECT_EQ(copy.Temperature_Mutation, (std::array<double, 6>{}));
    EXPECT_TRUE(copy.Names_Mutation[0].empty() && copy.Names_Mutation[1].empty());
}

}  // namespace
}  // namespace lumora
