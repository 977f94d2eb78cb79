// The HPV package page and its load texts: loads normalised to the cell count, absolute loads
// and marks, the border of clinical significance, the invalid-sample rule, the number forms.
#include <gtest/gtest.h>

#include "interpretation/hpv_package.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

ResultTableInput Words() {
    ResultTableInput frame;
    frame.Texts.Invalid = "INVALID";
    frame.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker";
    return frame;
}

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

TEST(HpvTexts, LoadsOfATube) {
    const ResultTableInput frame = Words();
    const char* tubes = "HPV16;HPV18;КВМ;ВК\r\n";
    const char* codes = "7;7;2;2";
    HpvLoadSettings s{0, 0.0, 0, 5};
    // Normalised 5 + (6.2 - 4.0); the reference and the control show their absolute values.
    EXPECT_EQ(HpvLoadTexts(frame, tubes, "6.2\t-\t4.0\t30.0\r\n", "30.0\r\n", s, 4.0, codes),
              "7.2\t-\t \t \t&\r\n6.2\t-\t4.0\t30.0\t&\r\n+\t-\t \t \t&");
    // Without a reference quantity a value has no normalised load.
    EXPECT_EQ(HpvLoadTexts(frame, tubes, "6.2\t-\t4.0\t30.0\r\n", "30.0\r\n", s, 0.0, codes).substr(0, 7), "?\t-\t \t ");
    // The border on the normalised load, then on the absolute load.
    s = {1, 3.0, 0, 0};
    EXPECT_EQ(HpvLoadTexts(frame, tubes, "6.2\t-\t4.0\t30.0\r\n", "30.0\r\n", s, 4.0, codes).substr(0, 6), "< 3.0\t");
    s = {0, 3.0, 0, 0};
    EXPECT_EQ(HpvLoadTexts(frame, tubes, "2.5\t-\t4.0\t30.0\r\n", "30.0\r\n", s, 4.0, codes),
              "-\t-\t \t \t&\r\n< 3.0\t-\t4.0\t30.0\t&\r\n+\t-\t \t \t&");
    s = {0, 3.0, 1, 0};  // as copies: 10^3
    EXPECT_EQ(HpvLoadTexts(frame, tubes, "2.5\t-\t4.0\t30.0\r\n", "30.0\r\n", s, 4.0, codes).find("< 1000\t"), 11u);
}

TEST(HpvTexts, ATubeWhoseControlFailedAndNothingRoseIsInvalid) {
    ResultTableInput frame = Words();
    const HpvLoadSettings s{0, 0.0, 0, 5};
    EXPECT_EQ(HpvLoadTexts(frame, "HPV16;HPV18;КВМ;ВК\r\n", "-\t-\t-\t-\r\n", "-1.0\r\n", s, 0.0, "7;7;2;2"),
              "INVALID\tINVALID\t \t \t&\r\nINVALID\tINVALID\tINVALID\tINVALID\t&\r\nINVALID\tINVALID\t \t \t&");
    // A tube without a control is not judged by one, unless the control channels are hidden.
    EXPECT_EQ(HpvLoadTexts(frame, "HPV16\r\n", "-\r\n", "0\r\n", s, 0.0, "7"), "-\t&\r\n-\t&\r\n-\t&");
    frame.ShowControlChannel = false;
    EXPECT_EQ(HpvLoadTexts(frame, "HPV16\r\n", "-\r\n", "0\r\n", s, 0.0, "7"), "INVALID\t&\r\nINVALID\t&\r\nINVALID\t&");
    EXPECT_EQ(HpvLoadTexts(frame, "HPV16;ВК\r\n", "6.0\r\n", "0\r\n", s, 4.0, "7;2"), "7.0\t&\r\n6.0\t&\r\n+\t&");
    // A hidden control in front leaves an empty item: the value still belongs to its target.
    EXPECT_EQ(HpvLoadTexts(frame, "ВК;HPV16\r\n", "\t6.0\r\n", "25.0\r\n", s, 4.0, "2;7"), "7.0\t&\r\n6.0\t&\r\n+\t&");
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
