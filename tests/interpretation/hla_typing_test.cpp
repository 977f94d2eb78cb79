// The HLA typing pages: HLA-DQ tube results with the sample reference and the melting windows,
// HLA-DRB1 marks against the reference, the silent passes of each page for the other, and the
// DQA1, DQB1 and DRB1 genotype rules.
#include <gtest/gtest.h>

#include "interpretation/hla_typing.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// The words the HLA functions compare target names with: the two control names and the list that
// pairs each with its other-language form.
ResultTableInput HlaWords() {
    ResultTableInput frame;
    frame.Texts.Invalid = "INVALID";
    frame.Texts.Bk = "ВК";
    frame.Texts.Kbm = "КВМ";
    frame.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker";
    return frame;
}

class HlaPages : public test::PageFixture {
protected:
    // Tubes 0 to 3 are one HLA-DQ sample, tubes 4 to 6 a DRB1 sample and tube 7 a DRB1 sample
    // without a single cycle. One plate thus serves both pages and the passes between them.
    void SetUp() override {
        PageFixture::SetUp();
        count = 2;
        TEST_INFO& dq = Test();
        dq.Name_Test = "HLA DQA1";
        dq.Type_Analysis = TestKind::HlaDq;
        dq.Hla.Tube_Names = "0101;0102;ВК\r\n0103;0201;ВК\r\n0301;-;ВК\r\n0401;-;ВК\r\n";
        // One block per tube position, ended by "~~". Inside a block the Fam and Hex temperatures
        // are split by ";", and the same place in both lists forms a window: 80 with 70, 78 with
        // 72, 76 with 74. The first two positions hold zeros and the tests expect no peaks shown
        // for them.
        dq.Hla.HLA_MC = "0 0 0;0 0 0~~0 0 0;0 0 0~~80 78 76;70 72 74~~80 78 76;70 72 74~~";
        dq.Hla.HLA_MC_Names = "a;b;c~~a;b;c~~A;B;C~~D;E;F~~";
        dq.Use_Abs = true;
        dq.Use_Difference = false;
        // A peak may lie this far from its window's temperature. 78.2 and 72.3 fit window 1 (78,
        // 72), while 78.2 is 1.8 away from the 80 of window 0.
        dq.MCurve_dt = 1.5;
        dq.Diff_dt = 1.5;
        TEST_INFO& drb1 = Test(1);
        drb1.Name_Test = "HLA DRB1";
        drb1.Type_Analysis = TestKind::Hla;
        drb1.Hla.Tube_Names = "01;ВК;04\r\n08;15;11\r\n16;-;-\r\n";
        // Numbers the tube code from 1 and sets the Fam, Hex and Rox cycles; -1.0 stands for no
        // cycle.
        const auto dqTube = [&](int t, double fam, double hex, double rox) {
            frame->TubeCode[static_cast<std::size_t>(t)] = t + 1;
            SetCt(0, t, fam);
            SetCt(1, t, hex);
            SetCt(2, t, rox);
        };
        dqTube(0, 25.0, -1.0, 22.0);
        dqTube(1, 30.0, -1.0, 23.0);  // 0103 more than 7 cycles after the reference 22.0
        dqTube(2, 26.0, -1.0, 23.0);
        dqTube(3, 27.0, -1.0, 23.0);
        // Indexed by tube, dye and peak. Tube 2 gets a pair for window 1, tube 3 a pair for window
        // 0.
        frame->McPeaks[2][0][0] = 78.2;
        frame->McPeaks[2][1][0] = 72.3;
        frame->McPeaks[3][0][0] = 80.5;
        frame->McPeaks[3][1][0] = 70.4;
        for (int t = 4; t < 8; ++t) frame->TubeTest[static_cast<std::size_t>(t)] = 1;
        SetCt(0, 4, 28.0);  // three cycles after the reference 25.0: "-"
        SetCt(1, 4, 24.0);
        SetCt(2, 4, 26.0);  // one cycle after: "+"
        SetCt(1, 5, 25.0);  // the reference
        SetCt(0, 6, 27.5);  // 2.5 after: doubtful, then decided by its own Hex cycle 27.0
        SetCt(1, 6, 27.0);
        SetGroups({{"A1,A2,A3,A4", "P"}, {"B1,B2,B3", "Q"}, {"B4", "R"}});
    }
};

TEST_F(HlaPages, DqTubeResultsPeaksAndTheDqa1Genotype) {
    Fill(13);
    EXPECT_EQ(result.Cell(1, 1), "0101\t0102\tВК");
    EXPECT_EQ(result.Cell(2, 1), "25.0\t-\t22.0");
    // 25.0 is 3 cycles after the reference 22.0, within the 7 allowed, so the target is positive.
    // 0103 in the next tube comes 8 cycles after it and is dropped.
    EXPECT_EQ(result.Cell(3, 1), "0101");
    EXPECT_EQ(result.Cell(3, 2), "-");  // 0103 too late: nothing positive, the control rose
    EXPECT_EQ(result.Cell(3, 3), "B");  // peaks in window 1
    EXPECT_EQ(result.Cell(3, 4), "D");
    // Tubes 3 and 4 name windows 1 and 0: 0102.
    EXPECT_EQ(result.Cell(4, 1), "S1 HLA DQA1 *0101,*0102");
    EXPECT_EQ(result.RowHeight(1), 3 * 17 + 30);
    EXPECT_EQ(mc.Cell(1, 3), "S3");
    EXPECT_EQ(mc.Cell(2, 3), "HLA DQA1");
    EXPECT_EQ(mc.Cell(3, 3), "78.2 72.3");
    // The first tube has no melting windows, so its peak cell stays empty instead of showing "-".
    EXPECT_EQ(mc.Cell(3, 1), "");
    EXPECT_EQ(Record(0).Text1, "25.0\t-\t22.0");
    EXPECT_EQ(Record(0).Text2, "0101\t0102\tВК");
    EXPECT_EQ(records->SampleInfo[0].ResultText, "*0101,*0102");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "*0101,*0102");
    // The DRB1 samples are left to their own page.
    EXPECT_EQ(result.RowHeight(5), kHiddenRowHeight);

    // On raw data the tubes are filled, the genotype is not.
    input.CpCtMethodItem = 0;
    // The tube result "B" needs no more than cycles and peaks, so it survives on raw data; the
    // caption and the sample record lose the genotype.
    Fill(13);
    EXPECT_EQ(result.Cell(3, 3), "B");
    EXPECT_EQ(result.Cell(4, 1), "S1 HLA DQA1 ");
    EXPECT_EQ(records->SampleInfo[0].ResultText, "");
}

TEST_F(HlaPages, Drb1MarksAgainstTheSampleReferenceAndTheGenotype) {
    Fill(8);
    EXPECT_EQ(result.Cell(1, 5), "01\tВК\t04");
    EXPECT_EQ(result.Cell(2, 5), "28.0\t24.0\t26.0");
    // A mark is the reference minus the target's cycle: 25.0 - 28.0 = -3.0 and 25.0 - 26.0 = -1.0.
    // The tube's own Hex cycle 24.0 is not used here, and the Hex place holds a space instead of a
    // mark.
    EXPECT_EQ(result.Cell(3, 5), "-3.0\t \t-1.0");
    EXPECT_EQ(result.Cell(4, 5), "+");
    EXPECT_EQ(result.Cell(3, 6), "-\t \t-");
    EXPECT_EQ(result.Cell(4, 6), "-");  // only the Hex channel rose
    // 25.0 - 27.5 = -2.5 is doubtful, so the tube's own Hex takes over: 27.0 - 27.5 = -0.5, which
    // is positive.
    EXPECT_EQ(result.Cell(3, 7), "-0.5");  // decided again by the tube's own Hex cycle
    EXPECT_EQ(result.Cell(4, 7), "+");
    EXPECT_EQ(result.Cell(5, 5), "S5 HLA DRB1 ?");  // three groups: "!!!_" reads "?" in the caption
    // 04 and 16 come from positive marks. 15 is named solely in the Hex place of the second tube,
    // so it counts although that mark is blank and the tube itself reads "-".
    EXPECT_EQ(records->SampleInfo[1].ResultText, "!!!_*04,*15,*16");
    EXPECT_EQ(Record(4).Text3, "-3.0\t \t-1.0");
    EXPECT_EQ(Record(4).Text5, "+");
    // A tube where nothing rose is invalid, and so is its sample's genotype.
    EXPECT_EQ(result.Cell(4, 8), "INVALID");
    EXPECT_EQ(records->SampleInfo[2].ResultText, "?");
    EXPECT_EQ(result.Cell(5, 8), "S8 HLA DRB1 ?");
    EXPECT_EQ(result.RowHeight(1), kHiddenRowHeight);  // the DQ sample

    // Hiding the controls removes ВК from the names but must not change the tube's verdict.
    input.ShowControlChannel = false;
    Fill(8);
    EXPECT_EQ(result.Cell(1, 5), "01\t04");
    EXPECT_EQ(result.Cell(4, 5), "+");
}

// HlaPassMode asks a page for a pass that updates the other locus's records and leaves the grids
// alone. The call sets the mode back to 0, so a request is used up by one Fill.
TEST_F(HlaPages, EachPageFillsTheOtherLocusRecordsSilently) {
    Fill(8);
    const ResultGrid before = result;
    const ResultGrid beforeMc = mc;
    // Cleared so that the genotype found afterwards can come from the silent pass alone.
    records->SampleInfo[0] = {};
    int mode = 1;
    input.HlaPassMode = &mode;
    Fill(8);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(records->SampleInfo[0].ResultText, "*0101,*0102");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "");  // only a filling pass shows it
    // The "-" target of this tube is left out of the stored names, not kept as an empty place.
    EXPECT_EQ(Record(2).Text2, "0301\tВК");
    for (int row = 0; row <= 8; ++row)
        for (int col = 0; col < result.ColCount(); ++col) {
            EXPECT_EQ(result.Cell(col, row), before.Cell(col, row)) << col << "," << row;
            EXPECT_EQ(mc.Cell(col, row), beforeMc.Cell(col, row)) << col << "," << row;
        }

    // The pointer is still set, but the mode is 0 again, so this is an ordinary pass that fills
    // the grids.
    Fill(13);
    const ResultGrid dq = result;
    records->SampleInfo[1] = {};
    // On the DQ page the request for the DRB1 records is 2, as 1 asked the DRB1 page for the DQ
    // records.
    mode = 2;
    Fill(13);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(records->SampleInfo[1].ResultText, "!!!_*04,*15,*16");
    for (int row = 0; row <= 8; ++row) EXPECT_EQ(result.Cell(5, row), dq.Cell(5, row)) << row;
    EXPECT_EQ(result.Cell(4, 1), "S1 HLA DQA1 *0101,*0102");
}

TEST_F(HlaPages, ReferenceCycleOfADqSample) {
    const ResultTableInput& in = input;
    // The earliest of the first tube's 25.0 and 22.0 and the 23.0 of the other Rox channels. With
    // the first Rox moved to 24.0, the 23.0 wins.
    EXPECT_DOUBLE_EQ(HlaReferenceCt(in, "A1,A2,A3,A4"), 22.0);
    SetCt(2, 0, 24.0);  // DQA1: the first tube's channels and the Rox channel of the others
    EXPECT_DOUBLE_EQ(HlaReferenceCt(in, "A1,A2,A3,A4"), 23.0);
    Test().Name_Test = "HLA DQB1";  // DQB1: every Fam, Hex and Rox cycle
    // A Hex cycle outside the first tube, which the DQA1 rule would pass over. 21.04 comes back as
    // 21.0, rounded to one decimal.
    SetCt(1, 3, 21.04);
    EXPECT_DOUBLE_EQ(HlaReferenceCt(in, "A1,A2,A3,A4"), 21.0);
    EXPECT_DOUBLE_EQ(HlaReferenceCt(in, "B1,A1"), -1.0);  // the first tube is no HLA-DQ test
    Test().Name_Test = "HLA DQ";
    // -1.0 means no reference. HlaTubeResult then drops its limit on late cycles.
    EXPECT_DOUBLE_EQ(HlaReferenceCt(in, "A1,A2"), -1.0);  // no locus in the name
}

// Values and targets are matched by place. Nothing positive is "-" if the control rose and INVALID
// if it did not, or if the sample lacks its control.
TEST(HlaTexts, TubeResults) {
    ResultTableInput frame = HlaWords();
    TEST_INFO test;
    test.Use_Abs = true;
    test.MCurve_dt = 1.5;
    test.Diff_dt = 1.5;
    const std::string targets = "0101\r\n0102\r\nВК\r\n";
    struct Case {
        const char* Values;
        double Reference;
        bool ControlMissing;
        const char* Result;
    };
    for (const Case c : {Case{"-\t-\t22.0", 22.0, false, "-"}, Case{"-\t-\t-", 22.0, false, "INVALID"},
                         Case{"-\t-\t22.0", 22.0, true, "INVALID"}, Case{"29.0\t-\t22.0", 22.0, false, "0101"},
                         Case{"29.1\t-\t22.0", 22.0, false, "-"}, Case{"25.0\t26.0\t22.0", 22.0, false, "0101, 0102"},
                         Case{"40.0\t-\t22.0", -1.0, false, "0101"}})
        EXPECT_EQ(HlaTubeResult(frame, targets, c.Values, test, c.Reference, c.ControlMissing, "", "", ""), c.Result)
            << c.Values << " " << c.ControlMissing;
    // The peaks choose a window: its name, "..." past the names, "?" for none.
    const char* windows = "80 78 76;70 72 74";
    // Decimal commas in the peaks are read like points: 80,1 and 70,2 fit window 0, named A. The
    // next pair fits window 2, but "A;B" has no third name.
    EXPECT_EQ(HlaTubeResult(frame, targets, "25.0\t-\t22.0", test, 22.0, false, "80,1 70,2", windows, "A;B"), "A");
    EXPECT_EQ(HlaTubeResult(frame, targets, "25.0\t-\t22.0", test, 22.0, false, "76.0 74.0", windows, "A;B"), "...");
    EXPECT_EQ(HlaTubeResult(frame, targets, "25.0\t-\t22.0", test, 22.0, false, "90.0 90.0", windows, "A;B"), "?");
    // A reference target takes its own value.
    EXPECT_EQ(HlaTubeResult(frame, "КВМ\r\n0101\r\nВК\r\n", "20.0\t25.0\t22.0", test, 22.0, false, "", "", ""), "0101");
    // With the controls hidden only the sample's missing control makes the tube invalid.
    frame.ShowControlChannel = false;
    // The control's value is absent from the list here, so its silence cannot be told from the
    // text and the caller's flag has to decide.
    EXPECT_EQ(HlaTubeResult(frame, targets, "-\t-", test, 22.0, false, "", "", ""), "-");
    EXPECT_EQ(HlaTubeResult(frame, targets, "-\t-", test, 22.0, true, "", "", ""), "INVALID");
}

// Joins tube results in tube order, each ended by a line break, the last one included. The
// genotype rules depend on that position.
std::string Lines(std::initializer_list<const char*> results) {
    std::string text;
    for (const char* r : results) text += std::string(r) + "\r\n";
    return text;
}

// The first two lines give alleles directly; the third and fourth name melting windows, which
// together choose one.
TEST(HlaTexts, Dqa1Genotypes) {
    const ResultTableInput frame = HlaWords();
    TEST_INFO test;
    test.Hla.HLA_MC_Names = "a;b;c~~a;b;c~~A;B;C~~D;E;F~~";
    struct Case {
        std::string Results;
        const char* Genotype;
    };
    for (const Case& c : {Case{Lines({"0101", "0101"}), "*0101,*0101"}, Case{Lines({"0101", "0102"}), "*0101,*0102"},
                          Case{Lines({"0101, 0102", "0301"}), "!!!_*0101,*0102,*0301"},
                          Case{Lines({"0101", "-", "A", "X"}), "?,*0101"}, Case{Lines({"0101", "-", "b", "d"}), "*0101,*0102"},
                          Case{Lines({"0101", "-", "C", "F"}), "*0101,*0103"}, Case{Lines({"0101", "-", "B?", "D"}), "*0101,*0101"},
                          Case{Lines({"INVALID", "0101"}), "INVALID,*0101"}, Case{Lines({"0101", "?"}), "?,*0101"},
                          Case{Lines({"-", "-"}), ""}})
        EXPECT_EQ(HlaDqa1Genotype(frame, c.Results, test), c.Genotype) << c.Results;
}

// All six lines are needed; five give an empty genotype. The later lines refine the groups found
// in the first ones.
TEST(HlaTexts, Dqb1Genotypes) {
    const ResultTableInput frame = HlaWords();
    struct Case {
        std::string Results;
        const char* Genotype;
    };
    for (const Case& c : {Case{Lines({"0401", "0601", "-", "-", "-"}), ""},
                          Case{Lines({"0401", "0601", "-", "-", "-", "-"}), "*?,*0601"},
                          Case{Lines({"0401", "05", "-", "-", "0401", "0502/0504"}), "*0401/*0402,*0502/*0504"},
                          Case{Lines({"03, 02", "-", "0302, 0303", "-", "-", "-"}), "*02,*0303"},
                          Case{Lines({"INVALID", "0601", "-", "-", "-", "-"}), "INVALID,*0601"},
                          Case{Lines({"02", "-", "-", "-", "-", "-"}), "*02,*02"},
                          Case{Lines({"-", "-", "0302", "-", "-", "-"}), "*?"},
                          Case{Lines({"02", "0601", "-", "-", "-", "0603"}), "!!!_*?,*02,*0601"}})
        EXPECT_EQ(HlaDqb1Genotype(frame, c.Results), c.Genotype) << c.Results;
}

// Names and marks are parallel tables, one line per tube and one tab column per channel, with one
// verdict per line.
TEST(HlaTexts, Drb1Genotypes) {
    const ResultTableInput frame = HlaWords();
    struct Case {
        const char* Names;
        const char* Marks;
        const char* Verdicts;
        const char* Genotype;
    };
    for (const Case c : {Case{"13a\t13b\r\n", "+\t+\r\n", "+\r\n", "*13,*13"},
                         Case{"13a\t13b\t14-2\r\n", "+\t+\t+\r\n", "+\r\n", "*13/14,*14"},
                         Case{"01\t04\r\n", "+\t-\r\n", "+\r\n", "*01,*01"},
                         Case{"\t01\r\n", "\t+\r\n", "+\r\n", "*01,*01"},
                         Case{"01\r\n04\r\n", "+\r\n+\r\n", "+\r\n?\r\n", "?"},
                         Case{"01\r\n", "+\r\n", "INVALID\r\n", "?"},
                         Case{"03\r\n", "+\r\n", "+\r\n", "?"},
                         Case{"11\t14-1\t01\r\n", "+\t+\t+\r\n", "+\r\n", "*01,*11"},
                         Case{"11\t14-1\r\n", "+\t+\r\n", "+\r\n", "*11,*11/14"},
                         Case{"03\t13a\t11\r\n", "+\t+\t+\r\n", "+\r\n", "*03,*11"},
                         Case{"01\t04\t15\r\n", "+\t+\t+\r\n", "+\r\n", "!!!_*01,*04,*15"}})
        EXPECT_EQ(HlaDrb1Genotype(frame, c.Names, c.Marks, c.Verdicts), c.Genotype) << c.Names;
}

}  // namespace
}  // namespace lumora
