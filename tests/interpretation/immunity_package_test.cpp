// The immunity package: the quantities of the markers, the ratios with their border marks, the
// immune-status score and state at its borders, the reference and missing-marker checks, and the
// samples that cannot be evaluated.
#include <gtest/gtest.h>

#include <cmath>

#include "interpretation/immunity_package.h"
#include "page_fixture.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Runs one eight-tube sample through the immunity page and compares grid cells, evaluated
// parameters and records with worked figures. The fixture loads these cycles in tube order; they
// become quantities such as (40 - 25) / 3 = 5.0 and lead to a score of 4.9 and a result of 99.3.
// Other page tests change borders, cycles, groups or settings and fill the page again to see what
// moves. Two tests bypass the page and call the evaluation or the text functions directly.
constexpr std::array<double, 8> kCycles{25.0, 27.0, 26.0, 28.0, 24.0, 27.0, 25.0, 22.0};

// Edits to the settings and cycles last for one test, but carry over from one Fill to the next
// inside it.
class ImmunityPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        TEST_INFO& imm = Test();
        imm.Name_Test = "Immun test";
        imm.Type_Analysis = TestKind::Immunity;
        // Same order as kCycles. The last name, B2M in tube 7 (well B4), is the reference whose
        // quantity is held against the first border.
        imm.Immunity.Tube_Names = "IFNG;-\r\nIL10;-\r\nIL2;-\r\nTNF;-\r\nTLR4;-\r\nIL4;-\r\nIL6;-\r\nB2M;-\r\n";
        for (int p = 0; p < 8; ++p) {
            // Four entries a tube, of which only the first belongs to a named target. Appending
            // relies on a new test table; a second pass would double the lists to 64 entries.
            imm.Immunity.ImmunityPackage_Ni_Param += "40;0;0;0;";
            imm.Immunity.ImmunityPackage_Ei_Param += "3;0;0;0;";
            imm.Immunity.ImmunityPackage_Min_Param += "0;0;0;0;";
        }
        SetBorders(5.0, 30.0, 70.0);
        // By position: reference too low, reference sufficient, then the states S0, S1 and S2.
        imm.Immunity.ImmunityPackage_borderColor = "10;11;12;13;14";
        input.Texts.Immunity = {"valid", "low", {"S0", "S1", "S2"}, "Immune status", {"C0", "C1", "C2"}, {"R0", "R1", "R2"}};
        for (int t = 0; t < 8; ++t) frame->ConcValue[Cell(0, t)] = kCycles[static_cast<std::size_t>(t)];
        SetGroups({{"A1,A2,A3,A4,B1,B2,B3,B4", "Patient"}});
    }
    // Fifteen items: the least reference quantity, the two state borders, then four triples that
    // place the ratios.
    void SetBorders(double reference, double first, double second) {
        Test().Immunity.ImmunityPackage_border = std::to_string(reference) + ";" + std::to_string(first) + ";" +
                                                 std::to_string(second) + ";0.5;1.0;2.0;0.5;1.0;2.0;100;500;1000;1;2;4";
    }
    // at throws on an empty list, so a page that left no sample fails the test instead of being
    // read out of range.
    const ImmunityParams& Params() const { return records->ImmunityList.at(0); }
};

TEST_F(ImmunityPage, EvaluationOfTheEightMarkers) {
    Fill(18);
    EXPECT_EQ(result.Cell(1, 1), "IFNG");
    EXPECT_EQ(result.Cell(2, 1), "25.0");
    EXPECT_EQ(result.Cell(3, 1), "5.0");
    EXPECT_EQ(result.Cell(3, 2), "4.3");
    // The score is 4.9 here: 0.3 ln 0.5 + 0.7 ln 2 + 1.4 ln 0.5 + ln 2 = 0.
    const double expected = std::nearbyint(1000.0 / (1.0 + std::exp(-4.9))) / 10.0;
    // 1000 / (1 + exp(-4.9)) is about 992.6, which rounds to 993 and gives 99.3.
    EXPECT_DOUBLE_EQ(Params().Result, expected);
    EXPECT_DOUBLE_EQ(Params().Result, 99.3);
    EXPECT_EQ(result.Cell(5, 1), "S1 Immun test Immune_status_=_99.3");
    EXPECT_EQ(Params().Conclusion, "R2");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "99.3 R2");
    // Eight cycles, eight quantities and eight figures derived from them. The quantities are the
    // rounded ones of the page text: 4.3, not 4.333.
    const std::vector<double> values{25, 27, 26, 28, 24, 27, 25, 22, 5.0, 4.3, 4.7, 4.0, 5.3, 4.3, 5.0, 6.0,
                                     0.5, 2, 0.5, 2, 8, 0.25, 500, 1};
    ASSERT_EQ(Params().Values.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(Params().Values[i], values[i], 1e-12) << i;
    EXPECT_EQ(Params().Marks, "\r\n\r\n\r\n\r\n\r\n\r\n\r\nvalid\r\n<--]-x\r\n<-x-]\r\n<--]x-\r\n<--x]\r\nS2\r\n");
    EXPECT_EQ(Params().Norms, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n>> 5\r\n<< 1.000]\r\n<< 1.000]\r\n<< 500.0]\r\n<< 2.0]\r\n<  30\r\n");
    EXPECT_EQ(Params().Colors, (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, -1, 11, -1, -1, -1, -1, 14}));
    EXPECT_EQ(Record(7).Text2, "B2M");
    EXPECT_EQ(Record(7).Text3, "6.0");
}

TEST_F(ImmunityPage, TheStateAtItsBorders) {
    struct Case {
        double First;
        double Second;
        const char* State;
        int Color;
    };
    // The result stays 99.3 while the borders move. Reaching a border is enough to enter the next
    // state, and the rounded result is what counts: the unrounded 99.26 would miss a border of
    // 99.3.
    for (const Case c : {Case{99.4, 99.5, "S0", 12}, Case{99.3, 99.4, "S1", 13}, Case{99.2, 99.3, "S2", 14}}) {
        SetBorders(5.0, c.First, c.Second);
        Fill(18);
        EXPECT_EQ(GetLine(Params().Marks, 12), c.State) << c.First;
        EXPECT_EQ(Params().Colors.back(), c.Color) << c.First;
    }
}

TEST_F(ImmunityPage, TooLittleReferenceMaterialLeavesTheResultOpen) {
    SetBorders(6.0, 30.0, 70.0);  // the reference's quantity 6.0 is enough
    Fill(18);
    EXPECT_DOUBLE_EQ(Params().Result, 99.3);
    SetBorders(6.1, 30.0, 70.0);
    Fill(18);
    EXPECT_DOUBLE_EQ(Params().Result, -1.0);
    EXPECT_EQ(Params().Conclusion, "C0");
    EXPECT_EQ(GetLine(Params().Marks, 7), "low");
    EXPECT_EQ(GetLine(Params().Marks, 12), "?");
    EXPECT_EQ(Params().Colors[7], 10);
    // An open result takes the colour of the middle state.
    EXPECT_EQ(Params().Colors[12], 13);
    EXPECT_EQ(result.Cell(5, 1), "S1 Immun test Immune_status_=_?");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "? C0");
}

TEST_F(ImmunityPage, MissingMarkersAreNamedExceptTheOptionalOnes) {
    frame->ConcValue[Cell(0, 1)] = -1.0;  // IL10 may be missing: its ratio counts -2.4
    Fill(18);
    // With -2.4 in place of 0.3 ln 0.5 the score is about 2.71 and the result 93.7, still above
    // the second border of 70.
    EXPECT_DOUBLE_EQ(Params().Result, std::nearbyint(1000.0 / (1.0 + std::exp(-(-2.4 + 0.7 * std::log(2.0) + 1.4 * std::log(0.5) +
                                                                                 std::log(2.0) + 4.9)))) /
                                          10.0);
    EXPECT_EQ(Params().Conclusion, "R2");
    // IL10 is still missing from the step before, so four markers now lack a cycle, yet only TNF
    // and IL4 are named.
    frame->ConcValue[Cell(0, 3)] = -1.0;
    frame->ConcValue[Cell(0, 4)] = -1.0;  // TLR4 may be missing
    frame->ConcValue[Cell(0, 5)] = -1.0;
    Fill(18);
    EXPECT_EQ(Params().Conclusion, "C1 TNF,IL4. C2");
    EXPECT_DOUBLE_EQ(Params().Result, -1.0);
    EXPECT_EQ(result.Cell(2, 4), "-");
    EXPECT_EQ(result.Cell(3, 4), "-");
}

TEST_F(ImmunityPage, SamplesThatCannotBeEvaluated) {
    SetGroups({{"A1,A2,A3,A4,B1,B2,B3", "Patient"}, {"B4", "Other"}});
    // B4 goes to the second test as well as to another sample, which leaves the first sample seven
    // tubes of the eight it needs.
    frame->TubeTest[7] = 1;
    count = 2;
    Test(1).Type_Analysis = TestKind::Qualitative;
    Fill(18);
    // A sample that cannot be evaluated still gets its entry in the list.
    ASSERT_EQ(records->ImmunityList.size(), 2u);
    EXPECT_TRUE(Params().Values.empty());
    EXPECT_DOUBLE_EQ(Params().Result, -1.0);
    EXPECT_EQ(result.Cell(5, 1), "S1 Immun test ");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "? ");
    EXPECT_EQ(records->SampleInfo[1].Conclusion, "? ");

    // Eight markers but a border list too short: the test is named, the sample not evaluated.
    SetGroups({{"A1,A2,A3,A4,B1,B2,B3,B4", "Patient"}});
    // Tube 7 returns to the first test, so the border list is the only thing left wrong.
    frame->TubeTest[7] = 0;
    // Covers the reference and the state borders but none of the ratio triples.
    Test().Immunity.ImmunityPackage_border = "5;30;70";
    const auto problems = Fill(18);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Setting, "ImmunityPackage_border");
    EXPECT_DOUBLE_EQ(Params().Result, -1.0);
}

TEST_F(ImmunityPage, AMissingQuantityLineReadsAsNoQuantity) {
    // The reference tube's Fam channel not shown: its quantity line is missing.
    const std::string cts = "25.0\r\n27.0\r\n26.0\r\n28.0\r\n24.0\r\n27.0\r\n25.0\r\n22.0";
    const std::string quantities = "5.0\r\n4.3\r\n4.7\r\n4.0\r\n5.3\r\n4.3\r\n5.0\r\n";
    ImmunityParams params;
    input.Texts.Immunity.Low = "low";
    input.Texts.Immunity.ConclusionText[0] = "C0";
    EvaluateImmunity(input, &Test(), cts, quantities, params);
    EXPECT_EQ(GetLine(params.Marks, 7), "low");
    EXPECT_EQ(params.Conclusion, "C0");
    EXPECT_DOUBLE_EQ(params.Result, -1.0);
}

TEST(ImmunityTexts, QuantitiesAndBorderPositions) {
    TEST_INFO test;
    // Entry 0 is usable, entry 1 has a minimum of 4.5, entry 2 has no intercept, and entry 3 lies
    // past the lists.
    test.Immunity.ImmunityPackage_Ni_Param = "40;40;0";
    test.Immunity.ImmunityPackage_Ei_Param = "3;3;3";
    test.Immunity.ImmunityPackage_Min_Param = "0;4.5;0";
    EXPECT_EQ(ImmunityQuantityText(test, 0, 25.0), "5.0");
    EXPECT_EQ(ImmunityQuantityText(test, 1, 27.0), "-");  // 4.3, below its minimum
    EXPECT_EQ(ImmunityQuantityText(test, 1, 26.0), "4.7");
    EXPECT_EQ(ImmunityQuantityText(test, 2, 25.0), "-");
    EXPECT_EQ(ImmunityQuantityText(test, 3, 25.0), "-");
    EXPECT_EQ(ImmunityQuantityText(test, 0, -1.0), "-");
    // The first three items are skipped; group 0 uses items 3 to 5 and group 1 items 6 to 8. The
    // position counts the borders reached: 2.5 passes 1 and 2, giving 2.
    const std::vector<double> borders{0, 0, 0, 1, 2, 3, 10, 20, 30};
    for (const auto& [value, position] : {std::pair{0.5, 0}, std::pair{1.0, 1}, std::pair{2.5, 2}, std::pair{3.0, 3}})
        EXPECT_EQ(BorderPosition(borders, 0, value), position) << value;
    EXPECT_EQ(BorderPosition(borders, 1, 25.0), 2);
}

}  // namespace
}  // namespace lumora
