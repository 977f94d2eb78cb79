// The two Cp_All package pages: the sample walk, the target values, the own genotyping package
// with its control codes and per-sample records.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

class CpAllPages : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        count = 2;
        Test(1).Name_Test = "Plain";
        Test(1).Type_Analysis = TestKind::Qualitative;
        frame->TubeTest[3] = 1;
        SetGroups({{"A1,A2", "P1"}, {"A3", "P2"}, {"A4", "Other"}});
        records->TubeResults[3].Text1 = "stale";
        records->TubeResults[3].Text7 = "kept";
        records->TubeResults[3].Position = 5;
    }
};

class CpAllPage : public CpAllPages {
protected:
    void SetUp() override {
        CpAllPages::SetUp();
        Test().Name_Test = "Cp test";
        Test().Type_Analysis = TestKind::CpAll;
        Test().CpAll.Tube_Names = "Fam Target;Hex IC;-;-;-\r\nTarget3;-;;-;-\r\n";
        frame->ConcValue[Cell(0, 0)] = 4.45;  // one decimal, the half to the even neighbour
        frame->ConcValue[Cell(0, 1)] = 30.0;
        frame->ConcValue[Cell(0, 2)] = 0.04;  // rounds to 0: no value
        frame->McPeaks[0][0] = {81.26, -1.0};
        frame->Tube_Selected[2] = 0;
    }
};

TEST_F(CpAllPage, OneValuePerNamedTargetInSampleOrder) {
    EXPECT_TRUE(Fill(19).empty());
    EXPECT_EQ(result.Cell(1, 1), "Fam Target\tHex IC");
    EXPECT_EQ(result.Cell(2, 1), "4.4\t-");
    EXPECT_EQ(result.Cell(4, 1), "S1 Cp test");  // first selected tube of the sample: the heading
    EXPECT_EQ(result.RowHeight(1), 2 * 17 + 30);
    EXPECT_EQ(result.Cell(1, 2), "Target3");
    EXPECT_EQ(result.Cell(2, 2), "30.0");
    EXPECT_EQ(result.Cell(4, 2), "");
    EXPECT_EQ(result.RowHeight(2), kResultRowHeight);  // one target: raised to one line
    EXPECT_EQ(result.Cell(2, 3), "-\t-");  // position 0 of its sample: the first names line
    EXPECT_EQ(result.RowHeight(3), kHiddenRowHeight);  // not selected
    // A sample of another kind, and rows that no tube takes: hidden and empty.
    for (int row : {4, 5, 8}) {
        EXPECT_EQ(result.RowHeight(row), kHiddenRowHeight) << row;
        EXPECT_EQ(result.Cell(1, row), "") << row;
    }
    EXPECT_EQ(Record(0).Text1, "4.4\t-");
    EXPECT_EQ(Record(0).Text2, "Fam Target\tHex IC");
    EXPECT_EQ(Record(1).Position, 1);
    EXPECT_EQ(Record(3).Text1, "");  // reset although not shown
    EXPECT_EQ(Record(3).Position, 0);
    EXPECT_EQ(Record(3).Text7, "kept");
    EXPECT_EQ(mc.Cell(1, 1), "S1");
    EXPECT_EQ(mc.Cell(2, 1), "Cp test");
    EXPECT_EQ(mc.Cell(3, 1), "81.3 -");
    EXPECT_EQ(mc.Cell(3, 2), "");
    input.FluorType = 5;  // all dyes: the peaks are left as they are
    mc.SetCell(3, 1, "kept");
    Fill(19);
    EXPECT_EQ(mc.Cell(3, 1), "kept");
}

TEST_F(CpAllPage, TubesPastThePlateTakeNoRowAndMissingNamesAreReported) {
    SetGroups({{"A1,A2,A3,A4,B1,B2,B3", "P1"}, {"B4,A1", "P2"}});
    for (int t = 0; t < 8; ++t) frame->TubeTest[static_cast<std::size_t>(t)] = 0;
    const auto problems = Fill(19);
    // The 9th tube (A1 again) is past the 8 rows: tube 0 keeps the record of its first place.
    EXPECT_EQ(Record(0).Text1, "4.4\t-");
    EXPECT_EQ(Record(0).Position, 0);
    // Positions 2 to 6 of the first sample have no names line.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].TestName, "Cp test");
    EXPECT_EQ(problems[0].Setting, "Tube_3_Names");
    EXPECT_EQ(result.Cell(1, 3), "");
    EXPECT_EQ(result.RowHeight(3), kHiddenRowHeight);  // tube 2 is not selected
    EXPECT_EQ(result.RowHeight(4), kResultRowHeight);
}

class CpAllMyPage : public CpAllPages {
protected:
    void SetUp() override {
        CpAllPages::SetUp();
        Test().Name_Test = "SNP Panel 1";
        Test().Type_Analysis = TestKind::CpAllMy;
        Test().CpAllMy.Tube_Names = "MTHFR A;MTHFR G;IC;TBM;-\r\nMTHFR A;MTHFR G;-;-;-\r\n";
        Test().CpAllMy.use_ic = 1;
        Test().CpAllMy.value_ic = 30.0;
        frame->McGenotype[0] = "0\r\n-777\r\n";
        frame->McGenotype[1] = "1\r\n-1\r\n";
        frame->McGenotype[2] = "2\r\n-777\r\n";
        frame->CpValue[Cell(2, 0)] = 29.96;  // the control: 31.0
        frame->CpValue[Cell(0, 0)] = 24.04;
        frame->McPeaks[1][0] = {77.77, 80.0};
    }
    std::string Genotype(int row) const { return result.Cell(2, row); }
};

TEST_F(CpAllMyPage, NamesLabelsGenotypesAndTheControlCode) {
    frame->TubeTest[5] = -1;
    Fill(20);
    EXPECT_EQ(result.Cell(1, 1), "MTHFR\tIC\tTBM");
    EXPECT_EQ(result.Cell(3, 1), "A\tG\t\t\t");
    EXPECT_EQ(Genotype(1), "-2\t5\t");  // the control is later than value_ic: invalid
    EXPECT_EQ(result.Cell(5, 1), "S1 SNP~Panel~1");
    EXPECT_EQ(result.RowHeight(1), 3 * 17 + 30);
    // One target named twice with two alleles: the name once, one line high.
    EXPECT_EQ(result.Cell(1, 2), "MTHFR");
    EXPECT_EQ(result.Cell(3, 2), "A\tG\t");
    EXPECT_EQ(Genotype(2), "1\t");  // two named channels: the genotype's second line goes
    EXPECT_EQ(result.RowHeight(2), kResultRowHeight);
    EXPECT_TRUE(records->PercentShown);  // the total-mass target
    EXPECT_EQ(Record(0).Text4, "31.0");
    EXPECT_EQ(Record(1).Text4, "");  // no control in this tube
    EXPECT_EQ(Record(0).Text3, "-2\t5\t");
    ASSERT_EQ(records->Snp4List.size(), 3u);  // one per sample, whatever its kind
    EXPECT_EQ(records->Snp4List[0].TestNames, "MTHFR\tIC\tTBM\tMTHFR");
    EXPECT_EQ(records->Snp4List[0].Alleles, "A\tG\t\t\tA\tG\t");
    EXPECT_EQ(records->Snp4List[0].GenotypeCodes, "-2\t5\t1\t");
    EXPECT_EQ(records->Snp4List[2].TestNames, "");
    // The second pass in display order: melting peak and control cycle of the shown dye.
    EXPECT_EQ(mc.Cell(1, 2), "S2");
    EXPECT_EQ(bk.Cell(2, 2), "SNP Panel 1");
    EXPECT_EQ(bk.Cell(2, 6), "...");
    EXPECT_EQ(mc.Cell(3, 2), "77.8");
    EXPECT_EQ(mc.Cell(3, 1), "-");
    EXPECT_EQ(bk.Cell(3, 1), "25.0");
    EXPECT_EQ(bk.Cell(3, 2), "-");
}

TEST_F(CpAllMyPage, TheControlCodeAtTheBordersOfItsLimit) {
    struct Case {
        int useIc;
        double valueIc;
        double cp;
        const char* genotype;
        const char* control;
    };
    for (const Case& c : {Case{1, 31.0, 29.96, "0\t3\t", "31.0"},   // at the limit: valid
                          Case{1, 30.9, 29.96, "-2\t5\t", "31.0"},  // just past it
                          Case{1, 31.0, -1.0, "-2\t4\t", "-"},      // the control has no curve point
                          Case{1, 31.0, 0.04, "-2\t4\t", "-"},      // 1.0: not above 1
                          Case{1, 31.0, 0.06, "0\t3\t", " 1.1"},
                          Case{0, 30.0, 29.96, "0\t6\t", "31.0"},   // no control check
                          Case{0, 30.0, -1.0, "0\t6\t", "-"}}) {
        Test().CpAllMy.use_ic = c.useIc;
        Test().CpAllMy.value_ic = c.valueIc;
        frame->CpValue[Cell(2, 0)] = c.cp;
        Fill(20);
        EXPECT_EQ(Genotype(1), c.genotype) << c.useIc << " " << c.valueIc << " " << c.cp;
        EXPECT_EQ(Record(0).Text4, c.control) << c.cp;
    }
    // A control check without a limit is reported.
    Test().CpAllMy.use_ic = 1;
    Test().CpAllMy.value_ic = 0.0;
    const auto problems = Fill(20);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Setting, "value_ic");
    // An empty genotype stays empty.
    frame->McGenotype[0].clear();
    Test().CpAllMy.value_ic = 31.0;
    Fill(20);
    EXPECT_EQ(Genotype(1), "");
}

}  // namespace
}  // namespace lumora
