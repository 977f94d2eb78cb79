// The qualitative package page: names, cycles, quantities and verdicts per tube, the share of
// the total mass, the marker rule and the internal-control rule.
#include <gtest/gtest.h>

#include "interpretation/qualitative_package.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

class QualitativePackagePage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        count = 2;
        TEST_INFO& pack = Test();
        pack.Name_Test = "STI pack";
        pack.Type_Analysis = TestKind::QualityPackage;
        pack.Quality.Tube_Names = "ОБМ;Pathogen A;ВК;-\r\nPathogen B;-\r\n";
        pack.Quality.QualityPackage_viewLog = true;
        pack.Quality.QualityPackage_Ni_Param = "40;40;40;0;40";
        pack.Quality.QualityPackage_Ei_Param = "3.3;3.3;3.3;0;3.3";
        pack.Quality.QualityPackage_Min_Param = "0;3.0;0;0;0";
        TEST_INFO& markers = Test(1);
        markers.Name_Test = "Marker pack";
        markers.Type_Analysis = TestKind::QualityPackage;
        markers.Quality.Tube_Names = "Marker;-\r\nPathogen C\r\n";
        frame->TubeTest[2] = frame->TubeTest[3] = 1;
        input.Texts.Bk = "ВК";
        input.Texts.Marker = "Marker";
        input.Texts.Kbm = "КВМ";
        frame->PointsCount = 2;
        run.RunFluor.assign(5 * 8 * 2, 0.0);
        input.Run = &run;
        SetGroups({{"A1,A2", "P1"}, {"A3,A4", "P2"}, {"B1", "P3"}});
    }
    void SetConc(int channel, int tube, double value) { frame->ConcValue[Cell(channel, tube)] = value; }
    void SetMarkerFluor(int channel, int tube, double value) { run.RunFluor[static_cast<std::size_t>((channel * 8 + tube) * 2 + 1)] = value; }

    RunBuffers run;
};

TEST_F(QualitativePackagePage, CyclesQuantitiesAndTheShareOfTheTotalMass) {
    SetConc(0, 0, 20.0);  // total mass: 6.1
    SetConc(1, 0, 25.0);  // 4.5, 1.6 below the total
    SetConc(2, 0, 30.0);  // internal control
    SetConc(0, 1, 32.0);  // 2.4, far below the total
    Fill(11);
    EXPECT_EQ(result.Cell(1, 1), "ОБМ\tPathogen A\tВК");
    EXPECT_EQ(result.Cell(2, 1), "20.0\t25.0\t30.0");
    EXPECT_EQ(result.Cell(3, 1), "6.1\t4.5\t3.0");
    EXPECT_EQ(result.Cell(4, 1), "+ (100%)\t+ (3%)\t ");
    EXPECT_EQ(result.Cell(5, 1), "S1 STI~pack");  // the first tube's sample name, the test's blanks as "~"
    EXPECT_EQ(result.RowHeight(1), 3 * 17 + 30);
    EXPECT_TRUE(records->PercentShown);
    EXPECT_DOUBLE_EQ(records->SampleInfo[0].Values[3], 6.1);
    // The next tube of the sample has its own line; its percentage follows the total mass.
    EXPECT_EQ(result.Cell(1, 2), "Pathogen B");
    EXPECT_EQ(result.Cell(3, 2), "2.4");
    EXPECT_EQ(result.Cell(4, 2), "+ (< 1%)");
    EXPECT_EQ(Record(0).Text1, "20.0\t25.0\t30.0");
    EXPECT_EQ(Record(0).Text2, "ОБМ\tPathogen A\tВК");
    EXPECT_EQ(Record(0).Text3, "6.1\t4.5\t3.0");
    EXPECT_EQ(Record(0).Text4, result.Cell(4, 1));
    EXPECT_EQ(Record(1).Position, 1);
}

TEST_F(QualitativePackagePage, AQuantityBelowItsMinimumIsNoFindingAndWithoutTheLogViewEveryCycleIs) {
    SetConc(1, 0, 32.0);  // 2.4, below the minimum 3.0 of its entry
    SetConc(2, 0, 30.0);
    Fill(11);
    EXPECT_EQ(result.Cell(3, 1), "-\t-\t3.0");
    EXPECT_EQ(result.Cell(4, 1), "\u2013\t\u2013\t ");
    Test().Quality.QualityPackage_viewLog = false;
    Fill(11);
    EXPECT_EQ(result.Cell(3, 1), " \t \t ");
    EXPECT_EQ(result.Cell(4, 1), "\u2013\t+\t ");
}

TEST_F(QualitativePackagePage, NothingRoseAndTheInternalControlFailed) {
    // Sample P3 (B1) is position 0 of the first test: every target invalid, the control blank.
    Fill(11);
    EXPECT_EQ(result.Cell(4, 5), "INVALID\tINVALID\t ");
    // Hidden, the control takes no line but still decides.
    input.ShowControlChannel = false;
    Fill(11);
    EXPECT_EQ(result.Cell(1, 5), "ОБМ\tPathogen A");
    EXPECT_EQ(result.Cell(4, 5), "INVALID\tINVALID");
    // A control that rose: the targets are negative.
    SetConc(2, 4, 29.0);
    Fill(11);
    EXPECT_EQ(result.Cell(4, 5), "\u2013\t\u2013");
}

TEST_F(QualitativePackagePage, TheMarkerMustShineMoreThanFiveTimesTheOtherTubes) {
    SetConc(0, 3, 30.0);
    SetMarkerFluor(0, 3, 100.0);
    for (const auto& [marker, verdict] : {std::pair{500.0, "\u2013"}, std::pair{500.5, "+"}}) {
        SetMarkerFluor(0, 2, marker);
        Fill(11);
        EXPECT_EQ(result.Cell(2, 3), "...") << marker;
        EXPECT_EQ(result.Cell(4, 3), verdict) << marker;
    }
    EXPECT_EQ(result.Cell(4, 4), "+");  // Pathogen C without the log view
}

TEST(QualitativePackageTexts, ShareOfTheTotalMassOnPositiveTargets) {
    ResultTableInput frame;
    frame.Texts.Kbm = "КВМ";
    struct Case {
        const char* Quantities;
        const char* Verdicts;
    };
    for (const Case c : {Case{"6.0\t5.5", "+ (100%)\t+ (32%)"}, Case{"6.0\t3.5", "+ (100%)\t+ (< 1%)"},
                         Case{"6.0\t6.5", "+ (100%)\t+ (>100%)"}, Case{"6.0\t-", "+ (100%)\t\u2013"}})
        EXPECT_EQ(QpResultText(frame, "ОБМ\tA", "20.0\t25.0", c.Quantities, 6.0, -1, 1, {}, false, "0"), c.Verdicts)
            << c.Quantities;
    EXPECT_EQ(QpResultText(frame, "КВМ", "20.0", "5.0", 6.0, -1, 1, {}, false, "0"), "+ (...)");
    // A marker alone in its sample has nothing to stand out against.
    frame.Texts.Marker = "Marker";
    EXPECT_EQ(QpResultText(frame, "Marker", "...", " ", 0.0, 0, 1, {900.0}, false, "0"), "?");
}

TEST(QualitativePackageTexts, QuantityOfAnEntry) {
    TEST_INFO test;
    test.Quality.QualityPackage_viewLog = true;
    test.Quality.QualityPackage_Ni_Param = "40;x;40";
    test.Quality.QualityPackage_Ei_Param = "3.3;3.3;-1";
    test.Quality.QualityPackage_Min_Param = "0;0;0";
    EXPECT_EQ(QpQuantityText(test, 0, 25.0), "4.5");
    EXPECT_EQ(QpQuantityText(test, 0, -1.0), "-");
    EXPECT_EQ(QpQuantityText(test, 1, 25.0), "-");  // no intercept
    EXPECT_EQ(QpQuantityText(test, 2, 25.0), "-");  // no positive slope
    EXPECT_EQ(QpQuantityText(test, 3, 25.0), "-");  // past the lists
    test.Quality.QualityPackage_viewLog = false;
    EXPECT_EQ(QpQuantityText(test, 0, 25.0), " ");
}

}  // namespace
}  // namespace lumora
