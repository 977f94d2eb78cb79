// The choice of a test in Test_Type: the kind in force, the tubes shown and the channels.
#include <gtest/gtest.h>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/test_selection.h"

namespace lumora {
namespace {

class TestSelection : public ::testing::Test {
protected:
    void SetUp() override {
        tests[0].Type_Analysis = TestKind::Relative1;
        tests[0].Preference.Sts_AmplNorm = false;
        tests[1].Type_Analysis = TestKind::HlaDq;
        tests[1].Preference.Sts_AmplNorm = true;
        frame.TubeCount = 96;
        for (std::size_t t = 0; t < 96; ++t) frame.TubeTest[t] = -1;
        // Tubes 0-1 of test 1, tube 2 unused, tubes 3-4 of test 0 with Rox target and Fam control.
        for (std::size_t t : {0u, 1u, 3u, 4u}) {
            frame.TubeUsed[t] = 2;
            frame.TubeTest[t] = t < 2 ? 1 : 0;
            frame.TubeChannelMask[t] = t < 2 ? 0x21 : 0x102;
        }
        list.Items = {1, 0, TestTypeList::kSeparator, TestTypeList::kAllTests};
    }
    TestTable tests;
    AnalysisFrameData frame;
    TestTypeList list;
};

TEST_F(TestSelection, AllTestsTakeTheKindOfTheFirstItemAndEveryUsedTube) {
    list.Selected = 3;
    ApplySelectedTest(list, tests, 2, frame);
    EXPECT_EQ(frame.TestKind, TestKind::HlaDq);
    EXPECT_EQ(std::vector<int>(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + 6), (std::vector<int>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(SelectedTestAmplitudeNorm(list, tests, 2, false), false);
    // Not yet a single test chosen: the first used tube's channels, whatever test it has (HLA DQ: 0 and 1).
    EXPECT_EQ(SetTestChannels(list, false, tests, 2, frame), (TestChannels{0, 1}));
}

TEST_F(TestSelection, OneTestTakesItsKindItsTubesAndItsChannels) {
    list.Selected = 1;
    ApplySelectedTest(list, tests, 2, frame);
    EXPECT_EQ(frame.TestKind, TestKind::Relative1);
    EXPECT_EQ(std::vector<int>(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + 6), (std::vector<int>{0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(SetTestChannels(list, true, tests, 2, frame), (TestChannels{2, 0}));
    EXPECT_EQ(SelectedTestAmplitudeNorm(list, tests, 2, true), false);
    list.Selected = 0;
    EXPECT_EQ(SelectedTestAmplitudeNorm(list, tests, 2, false), true);
    // An index outside the table: kind 0, the default switch.
    list.Items[0] = 7;
    ApplySelectedTest(list, tests, 2, frame);
    EXPECT_EQ(frame.TestKind, 0);
    EXPECT_EQ(SelectedTestAmplitudeNorm(list, tests, 2, true), true);
    EXPECT_EQ(SetTestChannels(list, true, tests, 2, frame), (TestChannels{0, 1}));
}

TEST(AnalysisType, EveryKindHasItsPageAndOthersAreQualitative) {
    const std::pair<int, int> table[] = {{0x10, 0}, {0x30, 0}, {0x2, 1}, {0x0, 2}, {0x40, 3}, {0x1000, 4}, {0x200, 5},
                                         {0x10000, 6}, {0x300, 7}, {0x400, 8}, {0x500, 9}, {0x2000, 10}, {0x3000, 11},
                                         {0x4000, 12}, {0x410, 13}, {0x5000, 14}, {0x600, 15}, {0x700, 16},
                                         {0x310, 17}, {0x6000, 18}, {0x20000, 19}, {0x30000, 20}, {0x12345, 2}};
    for (const auto& [kind, type] : table) EXPECT_EQ(AnalysisTypeOfKind(kind), type) << std::hex << kind;
    AnalysisSelection selection;
    selection.CurrentAnalysis = 3;
    ApplyMethodItem(selection, 3);  // the melting list has three items
    EXPECT_EQ(selection.CpCtMethodItem, 2);
    EXPECT_FALSE(selection.CpMethod);
    ApplyMethodItem(selection, 1);  // the separator is raw data
    EXPECT_EQ(selection.CpCtMethodItem, 0);
    EXPECT_FALSE(selection.BaseLineOn);
}

}  // namespace
}  // namespace lumora
