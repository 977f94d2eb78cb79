// The melting-curve genotype pages (types 7, 9 and 17) with their melting grids, and the score
// and confidence percentages of the match with the melting standards.
#include <gtest/gtest.h>

#include "interpretation/melting_genotype.h"
#include "page_fixture.h"

namespace lumora {
namespace {

TEST(McGenotypeConfidence, TheBestMatchAgainstItsDeviationAndTheRunnerUp) {
    struct Case {
        McGenotypeFitValues fit;  // matches 0-2 (deviations at 6-8)
        double R, P;
        const char* text;
    };
    const Case cases[] = {
        {{0.9, 0.2, 0.1, 0, 0, 0, 0.1, 0.0, 0.0}, 0.5, 0.5, "81"},   // alone: 0.9 / 1.1
        {{0.9, 0.6, 0.1, 0, 0, 0, 0.1, 0.2, 0.0}, 0.5, 0.5, "85"},   // a second fit: the ratio rule
        {{0.9, 0.5, 0.0, 0, 0, 0, 0.0, 0.4, 0.0}, 0.5, 0.5, "90"},   // ratio above the best: alone
        {{0.9, 0.6, 0.1, 0, 0, 0, 0.1, 0.5, 0.0}, 0.5, 0.5, "81"},   // the second's deviation at R: alone
        {{0.0, -1.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0}, 0.5, 0.5, "-"},   // no match above 0
        {{0.5, 0.1, 0.0, 0, 0, 0, 0.0, 0.0, 0.0}, 0.5, 0.5, "0"},    // best at P: not above it
        {{0.51, 0.1, 0.0, 0, 0, 0, 0.0, 0.0, 0.0}, 0.5, 0.5, "51"},  // just above
        {{0.9, 0.1, 0.0, 0, 0, 0, 0.6, 0.0, 0.0}, 0.5, 0.5, "0"},    // best's deviation above R
        {{0.9, 0.1, 0.0, 0, 0, 0, 0.5, 0.0, 0.0}, 0.5, 0.5, "60"},   // at R
        {{1.5, 0.1, 0.0, 0, 0, 0, 0.0, 0.0, 0.0}, 0.5, 0.5, "100"},  // held at 100
        {{0.2, 0.9, 0.9, 0, 0, 0, 0.0, 0.1, 0.2}, 0.5, 0.5, "57"},   // equal best: the first counts
        {{0.9, 0.2, 0.1, 0, 0, 0, -1.0, 0.0, 0.0}, 0.5, 0.5, "100"}, // a deviation of -1: held at 100
    };
    for (const Case& c : cases) {
        std::string text = "old";
        McGenotypeConfidenceText(c.fit.data(), text, c.R, c.P);
        EXPECT_EQ(text, c.text) << c.fit[0] << " " << c.fit[1] << " " << c.fit[2] << " " << c.fit[6];
    }
}

TEST(McGenotypeScore, TheDyesTheTestWeighsAndTheRoundingOfItsPercentage) {
    TEST_INFO test;
    McGenotypeFitValues fit{};
    fit[0] = 0.625;  // Fam "+-", no deviation: 62.5 %
    fit[3] = 0.375;  // Hex "+-": 37.5 %
    fit[1] = 0.5;    // Fam "+" with deviation 1: 25 %
    fit[7] = 1.0;
    McGenotypeTempValues temps{};
    struct Case {
        int genotype, channels, qualitative;
        const char* text;
    };
    for (const Case& c : {Case{0, 1, 0, "62"}, Case{0, 2, 0, "38"}, Case{0, 3, 1, "38"}, Case{0, 3, 2, "62"},
                          Case{1, 1, 0, "25"}, Case{0, 3, 0, "48"}}) {
        test.MeltCurve.MCauto_ChannelsAnalysis = c.channels;
        test.MeltCurve.MCauto_QualitativeChannel = c.qualitative;
        std::string text;
        EXPECT_TRUE(McGenotypeScoreText(c.genotype, fit, temps, text, test));
        EXPECT_EQ(text, c.text) << c.genotype << " " << c.channels << " " << c.qualitative;
    }
    // Combined with temperatures: sqrt(0.5 x 0.5) / (|80 - 81| + |78 - 78.5| + ||81 - 78.5| - |80 - 78|| + 1).
    McGenotypeFitValues half{};
    half[0] = 0.5;
    half[3] = 1.0;
    half[9] = 1.0;
    temps[0] = 80.0;
    temps[8] = 78.0;
    temps[6] = 81.0;
    temps[14] = 78.5;
    test.MeltCurve.MCauto_ChannelsAnalysis = 3;
    test.MeltCurve.MCauto_QualitativeChannel = 0;
    std::string text;
    EXPECT_TRUE(McGenotypeScoreText(0, half, temps, text, test));
    EXPECT_EQ(text, "17");
    // No dye choice: no score.
    test.MeltCurve.MCauto_ChannelsAnalysis = 0;
    EXPECT_FALSE(McGenotypeScoreText(0, half, temps, text, test));
    EXPECT_EQ(text, "");
}

class MeltingPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        TEST_INFO& t = Test();
        t.Name_Test = "F5 Leiden";
        t.Type_Analysis = 1280;
        t.Type_Fluor = 0x2021;  // Fam target, Hex and Cy5 controls
        t.Temperature_Mutation = {60, 61, 62, 63, 64, 65};
        t.MeltCurve.MCauto_P = 0.5;
        t.MeltCurve.MCauto_R = 0.5;
        t.MeltCurve.MCauto_ChannelsAnalysis = 1;
        frame->McGenotype[0] = "+";
        frame->McGenotype[1] = "+-";
        frame->McGenotype[2] = "+?";
        frame->McGenotype[3] = "INVALID";
        frame->McPeaks[0][0] = {78.44, -1.0};
        frame->McPeaks[1][0] = {78.0, 81.06};
        frame->McPeaks[0][2] = {70.0, 0.0};
        frame->McStdMatch[1] = {0.9, 0.2, 0.1, 0.3, 0.4, 0.5, 0.05, 0.1, 0.2, 0.01, 0.02, 0.034};
        frame->CpValue[Cell(1, 0)] = 0.9;   // Hex control too early: not taken
        frame->CpValue[Cell(3, 0)] = 27.3;  // Cy5 control: 28.3 to the half
        frame->CpValue[Cell(1, 1)] = 25.1;  // the first control with a curve point counts
        frame->CpValue[Cell(3, 1)] = 30.0;
        frame->TubeTest[5] = -1;
        frame->TubeTest[6] = 1;  // beyond the table's count
    }
};

TEST_F(MeltingPage, VerdictPeaksControlAndFitFiguresOfEveryTube) {
    EXPECT_TRUE(Fill(9).empty());
    EXPECT_EQ(result.Cell(1, 1), "S1");
    EXPECT_EQ(result.Cell(2, 1), "F5 Leiden");
    EXPECT_EQ(result.Cell(3, 1), "+");
    EXPECT_EQ(result.Cell(3, 4), "INVALID");
    for (const ResultGrid* g : {&mc, &bk}) {
        EXPECT_EQ(g->Cell(1, 2), "S2");
        EXPECT_EQ(g->Cell(2, 2), "F5 Leiden");
    }
    EXPECT_EQ(pr.Cell(1, 2), "S2");
    EXPECT_EQ(mc.Cell(3, 1), "78.4 -");
    EXPECT_EQ(mc.Cell(3, 2), "78.0 81.1");
    EXPECT_EQ(mc.Cell(3, 3), "");  // no peak at all
    EXPECT_EQ(bk.Cell(3, 1), "28.5");
    EXPECT_EQ(bk.Cell(3, 2), "26.0");
    EXPECT_EQ(bk.Cell(3, 3), "-");
    EXPECT_EQ(pr.Cell(3, 2), " 0.90 0.20 0.10     0.05 0.10 0.20");
    // Not a test with melting standards: no confidence, no score.
    EXPECT_EQ(pr.Cell(2, 2), "-");
    EXPECT_EQ(pr.Cell(4, 2), "");
    // A tube without a valid test.
    for (int row : {6, 7}) {
        EXPECT_EQ(result.Cell(2, row), "...") << row;
        EXPECT_EQ(mc.Cell(2, row), "...") << row;
        EXPECT_EQ(bk.Cell(2, row), "...") << row;
        EXPECT_EQ(bk.Cell(3, row), "-") << row;
        EXPECT_EQ(pr.Cell(2, row), "-") << row;
        EXPECT_EQ(pr.Cell(4, row), "") << row;
    }
}

TEST_F(MeltingPage, TheShownDyeChoosesThePeaksAndTheFitFigures) {
    input.FluorType = 2;  // Rox: its peaks, but the fit figures of Fam
    Fill(7);
    EXPECT_EQ(mc.Cell(3, 1), "70.0 -");
    EXPECT_EQ(pr.Cell(3, 2), " 0.90 0.20 0.10     0.05 0.10 0.20");
    input.FluorType = 1;
    Fill(7);
    EXPECT_EQ(pr.Cell(3, 2), " 0.30 0.40 0.50     0.01 0.02 0.03");
    for (int item : {4, 5}) {
        input.FluorType = item;
        Fill(7);
        EXPECT_EQ(mc.Cell(3, 1), "   ") << item;
    }
}

TEST_F(MeltingPage, WithMeltingStandardsTheConfidenceAndTheScoreOfTheVerdict) {
    Test().Type_Analysis = 784;
    frame->McStdMatch[0] = {0.9, 0.625, 0.1, 0, 0, 0, 0.1, 0.0, 0.0, 0, 0, 0};
    Fill(17);
    EXPECT_EQ(pr.Cell(2, 1), "68");  // a second fit: the ratio rule
    EXPECT_EQ(pr.Cell(4, 1), "62");  // the "+" genotype of Fam: 62.5 to the even
    EXPECT_EQ(pr.Cell(2, 2), "85");  // alone: 0.9 / 1.05
    EXPECT_EQ(pr.Cell(4, 2), "86");  // "+-": 0.9 / 1.05 rounded
    // An undecided verdict: confidence 0, no score; the invalid word: no score.
    EXPECT_EQ(pr.Cell(2, 3), "0");
    EXPECT_EQ(pr.Cell(4, 3), "");
    EXPECT_EQ(pr.Cell(4, 4), "");
    // A test that names no dye choice is reported; the other results stay.
    Test().MeltCurve.MCauto_ChannelsAnalysis = 7;
    const auto problems = Fill(17);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].TestName, "F5 Leiden");
    EXPECT_EQ(problems[0].Setting, "MCauto_ChannelsAnalysis = 7");
    EXPECT_EQ(pr.Cell(4, 1), "");
    EXPECT_EQ(pr.Cell(2, 1), "68");
}

TEST_F(MeltingPage, WindowsOutOfRangeAreReported) {
    Test().Temperature_Mutation[3] = 0.0;
    const auto problems = Fill(9);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Setting, "Temperature_Mutation");
    Test().Temperature_Mutation[3] = 100.5;
    EXPECT_EQ(Fill(9).size(), 1u);
    Test().Temperature_Mutation[3] = 100.0;
    EXPECT_TRUE(Fill(9).empty());
}

TEST_F(MeltingPage, TheNamedTwoMutationTestShowsBothMutations) {
    Test().Name_Test = "CHEK2:1100delC/IVS2+1G>A";
    Test().Type_Analysis = 768;
    frame->McGenotype[2] = "-";
    frame->McGenotype[4] = "?";
    frame->Tube_Selected[1] = 0;
    Fill(7);
    EXPECT_EQ(result.Cell(2, 1), "CHEK2: 1100delC\tCHEK2: IVS2+1G>A");
    EXPECT_EQ(result.Cell(3, 1), "CHEK2: + Ins~G Ins~G");
    EXPECT_EQ(result.Cell(3, 2), "CHEK2: +- Ins~G Ins~A");
    EXPECT_EQ(result.Cell(3, 3), "CHEK2: - Ins~G Del~G");
    EXPECT_EQ(result.Cell(3, 5), "?");
    EXPECT_EQ(result.RowHeight(1), 34);
    EXPECT_EQ(result.RowHeight(2), kResultRowHeight);  // not selected
    // Another kind of the same name is an ordinary test.
    Test().Type_Analysis = 1280;
    Fill(9);
    EXPECT_EQ(result.Cell(3, 1), "+");
    EXPECT_EQ(result.RowHeight(1), kResultRowHeight);
}

}  // namespace
}  // namespace lumora
