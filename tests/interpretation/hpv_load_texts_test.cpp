// The viral-load texts of the HPV package tubes.
#include <gtest/gtest.h>

#include "interpretation/hpv_load_texts.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

class HpvLoads : public test::PageFixture {};

TEST_F(HpvLoads, OneLoadPerNamedTargetFromTheCoefficientsOfItsPlace) {
    Test().Type_Analysis = TestKind::Hpv;
    Test().Hpv.Tube_Names = "HPV16;-;HPV18;IC\r\nHPV31;HPV33;;-\r\n";
    // Position 0: channel 0 a = 40, b = 3.3; channel 2 no Ct; channel 3 b = 0. Position 1:
    // channel 0 a = 30 (entry 4), channel 1 a = 20 with a Ct later than that (negative load).
    Test().Hpv.HPV_Ni_Param = "40;0;40;40;30;20";
    Test().Hpv.HPV_Ei_Param = "3.3;0;3.3;0;2;2";
    SetGroups({{"A1,A2", "P1"}, {"A3", "P2"}});
    SetCt(0, 0, 25.0);
    SetCt(3, 0, 25.0);
    SetCt(0, 1, 20.0);
    SetCt(1, 1, 21.0);
    SetCt(0, 2, 25.0, false);  // a Ct without a result
    records->TubeResults[3].Text1 = "kept";
    MakeHpvLoadTexts(input, *records);
    EXPECT_EQ(Record(0).Text1, " 4.5\t-\t-\t");
    EXPECT_EQ(Record(1).Text1, " 5.0\t-\t");
    EXPECT_EQ(Record(2).Text1, "-\t-\t-\t");
    EXPECT_EQ(Record(3).Text1, "kept");  // in no sample
    // A sample whose first tube is not of the kind is left alone.
    Test().Type_Analysis = TestKind::Qualitative;
    records->TubeResults[0].Text1 = "other";
    MakeHpvLoadTexts(input, *records);
    EXPECT_EQ(Record(0).Text1, "other");
}

}  // namespace
}  // namespace lumora
