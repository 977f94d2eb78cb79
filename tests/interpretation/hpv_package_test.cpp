// The HPV package page and its load texts: loads normalised to the cell count, absolute loads
// and marks, the border of clinical significance, the invalid-sample rule, the number forms.
#include <gtest/gtest.h>

#include <array>

#include "interpretation/hpv_package.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

TEST(HpvTexts, ValueForms) {
    struct Case {
        int Mode;
        double Value;
        const char* Text;
    };
    for (const Case c : {Case{0, 5.04, " 5.0"}, Case{1, 12345.0, "12300"}, Case{1, 150.4, "150"}, Case{1, 99.96, "100.0"},
                         Case{1, 100.0, "100.0"}, Case{1, 1234567.0, "1230000"}, Case{2, 12345.0, "1.2e+04"}, Case{3, 5.0, ""}})
        EXPECT_EQ(FormatValueText(c.Mode, c.Value), c.Text) << c.Mode << " " << c.Value;
    EXPECT_EQ(FillDashes("-\t5.0\t - \t", "X"), "X\t5.0\tX\t");
}

// The load texts of one sample as the page writes them into columns 3 to 5 (normalised load,
// absolute load, mark of every shown target): the settings of the test, the material control
// that counts the cells, the border of clinical significance and the invalid-sample rule.
class HpvPageLoads : public test::PageFixture {};

TEST_F(HpvPageLoads, NormalisedAndAbsoluteLoadsMarksBordersAndTheInvalidRule) {
    struct Case {
        const char* Name;
        const char* Tubes;                       // the test's tube lines
        const char* Codes;                       // HPV_type_analysis, four items a tube
        std::array<int, 4> Settings;             // Type_Min_Border, Min_Border x 10, Type_Result, Coef_Norm
        bool ShowControls;
        std::vector<std::array<double, 4>> Lg;   // per tube and channel, -1 nothing
        std::vector<std::array<const char*, 3>> Cells;  // per tube: columns 3, 4, 5
    };
    const char* kTube = "HPV16;HPV18;КВМ;ВК\r\n";
    const char* kCodes = "7;7;2;2";
    const Case cases[] = {
        // Per 10^5 cells: 5 + (6.2 - 4.0); the control and the material control show their value.
        {"normalised", kTube, kCodes, {0, 0, 0, 5}, true, {{6.2, -1, 4.0, 3.0}},
         {{"7.2\t-\t \t \t", "6.2\t-\t4.0\t3.0\t", "+\t-\t \t \t"}}},
        {"no material control", kTube, kCodes, {0, 0, 0, 5}, true, {{6.2, -1, -1, 3.0}},
         {{"?\t-\t \t \t", "6.2\t-\t-\t3.0\t", "+\t-\t \t \t"}}},
        {"border on the normalised load", kTube, kCodes, {1, 30, 0, 0}, true, {{6.2, -1, 4.0, 3.0}},
         {{"< 3.0\t-\t \t \t", "6.2\t-\t4.0\t3.0\t", "+\t-\t \t \t"}}},
        {"border on the absolute load", kTube, kCodes, {0, 30, 0, 0}, true, {{2.5, -1, 4.0, 3.0}},
         {{"-\t-\t \t \t", "< 3.0\t-\t4.0\t3.0\t", "+\t-\t \t \t"}}},
        {"loads as copies", kTube, kCodes, {0, 30, 1, 0}, true, {{2.5, -1, 4.0, 3.0}},
         {{"-\t-\t \t \t", "< 1000\t-\t10000\t1000\t", "+\t-\t \t \t"}}},
        {"control failed, nothing rose", kTube, kCodes, {0, 0, 0, 5}, true, {{-1, -1, -1, -1}},
         {{"INVALID\tINVALID\t \t \t", "INVALID\tINVALID\tINVALID\tINVALID\t", "INVALID\tINVALID\t \t \t"}}},
        // A tube without a control is not judged by one, unless the controls are hidden.
        {"no control", "HPV16;-;-;-\r\n", "7;0;0;0", {0, 0, 0, 5}, true, {{-1, -1, -1, -1}}, {{"-\t", "-\t", "-\t"}}},
        {"no control, controls hidden", "HPV16;-;-;-\r\n", "7;0;0;0", {0, 0, 0, 5}, false, {{-1, -1, -1, -1}},
         {{"INVALID\t", "INVALID\t", "INVALID\t"}}},
        // A hidden control in front: the value still belongs to its target; the cells are counted
        // in the second tube.
        {"control in front hidden", "ВК;HPV16;-;-\r\nКВМ;-;-;-\r\n", "2;7;0;0;2;0;0;0", {0, 0, 0, 5}, false,
         {{25.0, 6.0, -1, -1}, {4.0, -1, -1, -1}},
         {{"7.0\t", "6.0\t", "+\t"}, {" \t", "4.0\t", " \t"}}},
    };
    for (const Case& c : cases) {
        TEST_INFO& hpv = Test();
        hpv = TEST_INFO{};
        hpv.Name_Test = "HPV test";
        hpv.Type_Analysis = TestKind::Hpv;
        hpv.Hpv.Tube_Names = c.Tubes;
        hpv.Hpv.HPV_type_analysis = c.Codes;
        hpv.Hpv.Type_Min_Border = c.Settings[0];
        hpv.Hpv.Min_Border = c.Settings[1] / 10.0;
        hpv.Hpv.Type_Result = c.Settings[2];
        hpv.Hpv.Coef_Norm = c.Settings[3];
        input.ShowControlChannel = c.ShowControls;
        frame->ConcValue.fill(-1.0);
        for (std::size_t t = 0; t < c.Lg.size(); ++t)
            for (int ch = 0; ch < 4; ++ch) frame->ConcValue[Cell(ch, static_cast<int>(t))] = c.Lg[t][static_cast<std::size_t>(ch)];
        SetGroups({{c.Lg.size() == 1 ? "A1" : "A1,A2", "P"}});
        Fill(12);
        for (std::size_t t = 0; t < c.Cells.size(); ++t)
            for (int col = 3; col <= 5; ++col)
                EXPECT_EQ(result.Cell(col, static_cast<int>(t) + 1), c.Cells[t][static_cast<std::size_t>(col - 3)])
                    << c.Name << ", tube " << t << ", column " << col;
    }
}

class HpvPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        TEST_INFO& hpv = Test();
        hpv.Name_Test = "HPV test";
        hpv.Type_Analysis = TestKind::Hpv;
        hpv.Hpv.Tube_Names = "HPV16;HPV18;КВМ;ВК\r\nHPV31;Marker;-;ВК\r\n";
        hpv.Hpv.HPV_type_analysis = "7;7;2;0;7;7;0;0";
        hpv.Hpv.Coef_Norm = 5;
        const auto set = [&](int tube, std::array<double, 4> lg) {
            for (int c = 0; c < 4; ++c) frame->ConcValue[Cell(c, tube)] = lg[static_cast<std::size_t>(c)];
        };
        set(0, {6.2, -1.0, 4.0, 3.0});
        set(1, {-1.0, 22.0, -1.0, -1.0});
        SetGroups({{"A1,A2", "P"}});
    }
};

TEST_F(HpvPage, LgValuesLoadsAndMarksOfEachTube) {
    Fill(12);
    EXPECT_EQ(result.Cell(3, 0), "5");
    EXPECT_EQ(result.Cell(1, 1), "HPV16\tHPV18\tКВМ\tВК");
    EXPECT_EQ(result.Cell(2, 1), "6.2\t-\t4.0\t3.0");
    EXPECT_EQ(result.Cell(3, 1), "7.2\t-\t \t \t");
    EXPECT_EQ(result.Cell(4, 1), "6.2\t-\t4.0\t3.0\t");
    EXPECT_EQ(result.Cell(5, 1), "+\t-\t \t \t");
    EXPECT_EQ(result.Cell(6, 1), "S1 HPV test");
    EXPECT_EQ(result.RowHeight(1), 4 * 17 + 30);
    EXPECT_DOUBLE_EQ(records->SampleInfo[0].Values[1], 4.0);
    EXPECT_EQ(Record(0).Status, 7 + 7 * 16 + 2 * 256);
    EXPECT_EQ(Record(0).Text4, "7.2\t6.2\t+\r\n-\t-\t-\r\n \t4.0\t \r\n \t3.0\t ");
    // The second tube: nothing rose and its control failed.
    EXPECT_EQ(result.Cell(1, 2), "HPV31\tMarker\tВК");
    EXPECT_EQ(result.Cell(2, 2), "-\t...\t-");
    EXPECT_EQ(result.Cell(3, 2), "INVALID\t \t \t");
    EXPECT_EQ(result.Cell(4, 2), "INVALID\t \tINVALID\t");
    EXPECT_EQ(Record(1).Status, 7 + 7 * 16);
    EXPECT_EQ(Record(1).Position, 1);

    // The control channels hidden: the control and the marker take no line.
    input.ShowControlChannel = false;
    Fill(12);
    EXPECT_EQ(result.Cell(1, 1), "HPV16\tHPV18\tКВМ");
    EXPECT_EQ(result.Cell(3, 1), "7.2\t-\t \t");
    EXPECT_EQ(result.Cell(1, 2), "HPV31");
    EXPECT_EQ(result.Cell(5, 2), "INVALID\t");
}

TEST_F(HpvPage, AReferenceAtOrBelowTheBorderCountsNoCells) {
    Test().Hpv.Min_Border = 4.0;
    Fill(12);
    EXPECT_DOUBLE_EQ(records->SampleInfo[0].Values[1], 0.0);
    EXPECT_EQ(result.Cell(3, 1), "?\t-\t \t \t");
    EXPECT_EQ(result.Cell(4, 1), "6.2\t-\t4.0\t< 4.0\t");  // the control below the border
}

}  // namespace
}  // namespace lumora
