// The selection window's lists as data: the probe combinations of a biocenosis test, tests of
// one name under one root, tubes without a place, the signed mark, and two tubes of one sample
// number both listed.
#include <gtest/gtest.h>

#include "testdefs/test_kinds.h"
#include "workspace/test_sample_selection.h"

namespace lumora {
namespace {

TEST(SelectionSubItems, BiocenosisCombinationsNameTheirProbesFromTheLowestByte) {
    TEST_INFO test;
    test.Type_Analysis = TestKind::Biocenose;
    test.Names_Biocenose = "Lacto\r\nGard\r\nCand\r\n";
    test.Num_Biocenose = 1;
    test.Index_Biocenose[0] = 0x0102;
    test.Index_Biocenose[1] = 0x030201;
    const std::vector<std::string> items = SelectionSubItems(test);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], "Gard;Lacto;-;-;");
    EXPECT_EQ(items[1], "Lacto;Gard;Cand;-;");
    EXPECT_EQ(SelectionPlaceText(test, 0x0102), items[0]);
    test.Num_Biocenose = 3;
    EXPECT_EQ(SelectionSubItems(test).size(), 24u);
    test.Type_Analysis = TestKind::Qualitative;
    EXPECT_TRUE(SelectionSubItems(test).empty());
}

TEST(TestSampleSelection, TestsOfOneNameShareARootAndEveryTubeOfASampleNumberIsListed) {
    TestTable tests;
    tests[0].Name_Test = "HBV";
    tests[0].Sign_State = 1;
    tests[1].Name_Test = "HBV";
    tests[2].Name_Test = "HCV";
    AnalysisFrameData frame;
    frame.TubeCount = 96;
    const int testOf[4] = {0, 1, 2, 2};
    const int number[4] = {1, 2, 3, 3};
    const char* names[4] = {"P1", "P2", "P3", "P3"};
    for (int t = 0; t < 4; ++t) {
        const auto i = static_cast<std::size_t>(t);
        frame.TubeUsed[i] = 2;
        frame.TubeTest[i] = testOf[t];
        frame.TubeNumber[i] = number[t];
        frame.TubeName[i] = names[t];
    }
    // A tube without a test is never listed.
    frame.TubeUsed[4] = 2;
    frame.TubeTest[4] = -1;
    frame.Tube_Selected[4] = 1;
    TestSampleSelection s;
    s.RebuildLists(frame, tests, 3);
    ASSERT_EQ(s.Nodes().size(), 2u);
    EXPECT_EQ(s.Nodes()[0].Text, "HBV");
    EXPECT_TRUE(s.Nodes()[0].Signed);
    EXPECT_FALSE(s.Nodes()[1].Signed);
    EXPECT_EQ(s.Samples(), (std::vector<std::string>{"P1", "P2", "P3"}));
    s.ApplySelection(frame);
    for (int t = 0; t < 5; ++t) EXPECT_EQ(frame.Tube_Selected[static_cast<std::size_t>(t)], t < 4 ? 1 : 0) << t;
    // Both tubes of sample number 3 go with their sample; the shared root takes both tests.
    s.SetSampleChecked(2, false);
    s.ToggleNode(0);
    s.ApplySelection(frame);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(frame.Tube_Selected[static_cast<std::size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace lumora
