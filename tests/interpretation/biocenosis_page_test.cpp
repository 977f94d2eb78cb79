// The biocenosis page: the sample summary (control, total, reference, flora sum), the probe
// rows with their values, percentages and bars, the invalid rows, and the percentage text.
#include <gtest/gtest.h>

#include "interpretation/biocenosis.h"
#include "page_fixture.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

constexpr int kSilver = 0xC0C0C0;

int Code(int ch0, int ch1, int ch2 = 0, int ch3 = 0) { return ch0 | (ch1 << 8) | (ch2 << 16) | (ch3 << 24); }

class BiocenosisPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        count = 2;
        TEST_INFO& kit = Test();
        kit.Name_Test = "Flora kit";
        kit.Type_Analysis = TestKind::Biocenose;
        kit.Names_Biocenose =
            "КВМ\r\nОБМ\r\nВК\r\nBlank_probe\r\nLactobacillus_spp.\r\nGardnerella\r\nMycoplasma_hominis\r\n";
        kit.Names_Comments = "Mycoplasmas group\r\nObligate anaerobes\r\nnormal\r\n";
        kit.Index_Biocenose[0] = Code(1, 2, 5, 3);
        kit.Index_Biocenose[1] = Code(6, 7, 4);
        kit.Index_Comments[1] = Code(2, 1);
        BIOCENOSE_PREFERENCE& bio = kit.Biocenose;
        bio.Max_Scale_Bio = 9.0;
        bio.Min_Scale_Bio = 3.0;
        bio.Biocenose_Delta_Param = 15;
        bio.coef_validity = 2.4;
        bio.Borders[0][0] = 1.0;
        bio.Borders[0][5] = 4.0;
        bio.lang_Comments = "kit";
        bio.Biocenose_type_analysis[0 * BiocenoseRows + 1] = 1;  // Gardnerella: absolute
        bio.Biocenose_type_analysis[1 * BiocenoseRows + 1] = 2;  // Mycoplasma: qualitative
        Test(1).Name_Test = "Other";
        Test(1).Type_Analysis = TestKind::Qualitative;

        test::WriteFileBytes(dir.Path() / "language.kit",
                             "[Common_msg]\r\nMIKOPLAZMA_str=Mycoplasmas\r\nF_ANAEROB_str=Facultative\r\nO_ANAEROB_str=Obligate\r\n");
        input.LanguageFile = dir.Path() / "language.eng";
        input.Texts.Bk = "ВК";
        input.Texts.PositiveResult = "detected";
        colors.fill(0x80FF00);
        colors[1] = 255;
        input.TubeColors = colors;

        frame->TubeCode[0] = Code(1, 2, 5, 3);
        frame->TubeCode[1] = Code(6, 7, 4);
        frame->TubeName[0] = frame->TubeName[1] = "P 1";
        SetConc(0, {6.0, 6.2, 5.8, 4.0});
        SetConc(1, {4.5, 3.0, -1.0, -1.0});
        frame->TubeTest[2] = 1;
        SetGroups({{"A1,A2", "P 1"}, {"A3", "Other"}});
    }

    void SetConc(int tube, std::array<double, 4> values) {
        for (int c = 0; c < 4; ++c) frame->ConcValue[Cell(c, tube)] = values[static_cast<std::size_t>(c)];
    }

    test::TempDir dir;
    std::array<std::int32_t, kMaxTubes> colors{};
};

TEST_F(BiocenosisPage, ProbesValuesPercentagesAndBarsOfASample) {
    Fill(10);
    EXPECT_EQ(records->BiocenoseGroupNames[0], "Mycoplasmas");
    EXPECT_EQ(records->BiocenoseGroupNames[2], "Obligate");
    // The control probe in Fam, the total mass, a relative flora probe and the internal control.
    EXPECT_EQ(result.Cell(1, 1), "КВМ\r\nОБМ\r\nLactobacillus_spp.\r\nВК");
    EXPECT_EQ(result.Cell(2, 1), "6.0\t6.2\t5.8\t4.0");
    // Bars of the control and of the flora probe (the total has none): below the reference level 4.0 of
    // the scale 3..9 they are silver; the channel in between reads "0 0 0".
    const std::string silver = std::to_string(kSilver);
    EXPECT_EQ(result.Cell(3, 1), "0.500\t0.667\t" + silver + " 0 0 0 0.467\t0.667\t" + silver);
    EXPECT_EQ(result.Cell(4, 1), "P~1 Flora~kit  6.2  0.0");
    EXPECT_EQ(result.RowHeight(1), 4 * 17 + 30);
    const BIOCENOSE_ANALYSIS& first = Record(0);
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.Text1, "6.0\r\n6.2\r\n5.8\r\n4.0");
    EXPECT_EQ(first.Text2, result.Cell(1, 1));
    EXPECT_EQ(first.Text3, "6.0\r\n6.2\r\n-0.2\r\n4.0\r\n");  // relative flora: its log minus the control
    EXPECT_EQ(first.Text4, "\r\n\r\n(54-73%)\r\n\r\n");
    EXPECT_EQ(first.Text5, "6.000\r\n6.200\r\n5.800\r\n4.000\r\n");
    EXPECT_EQ(first.Text6, "pp");
    EXPECT_EQ(first.Text7, "6.000\r\n\r\n\r\n\r\n");

    // An absolute probe coloured by its border, a qualitative one, a blank probe without quantity.
    EXPECT_EQ(result.Cell(1, 2), "Gardnerella\r\nMycoplasma_hominis\r\nBlank_probe");
    EXPECT_EQ(result.Cell(2, 2), "4.5\t+\t ");
    EXPECT_EQ(result.Cell(3, 2), "0.250\t0.667\t255");
    EXPECT_EQ(result.Cell(4, 2), "");
    EXPECT_EQ(result.RowHeight(2), 3 * 17);
    const BIOCENOSE_ANALYSIS& second = Record(1);
    EXPECT_EQ(second.Status, 1 | (2 << 4));
    EXPECT_EQ(second.Text3, "4.5\r\ndetected\r\n\r\n");
    EXPECT_EQ(second.Text4, "( 3- 4%)\r\n\r\n\r\n");
    EXPECT_EQ(second.Text5, "4.500\r\n3.000\r\n0.000\r\n");
    EXPECT_EQ(second.Position, 1);

    const BIOCENOSE_INFO& info = records->SampleInfo[0];
    EXPECT_DOUBLE_EQ(info.Values[0], 4.0);  // reference level: control - scale bottom + border 0
    EXPECT_DOUBLE_EQ(info.Values[1], 6.2);
    EXPECT_DOUBLE_EQ(info.Values[2], 0.0);
    EXPECT_DOUBLE_EQ(info.Values[3], 6.0);
    EXPECT_DOUBLE_EQ(info.Values[5], 1.0);
    EXPECT_DOUBLE_EQ(info.Values[6], 4.0);
    // The sample of another kind shows nothing.
    EXPECT_EQ(result.RowHeight(3), kHiddenRowHeight);
    EXPECT_EQ(result.Cell(1, 3), "");
}

TEST_F(BiocenosisPage, AGroupMaximumJustAboveTheControlBecomesTheReferenceUnlessTheBaseFails) {
    struct Case {
        double Lacto;
        bool AutoReport;
        double Coef;
        const char* Reference;
    };
    // Control 5.0; the flora sum is the one probe (1 is added for each flora probe without value).
    for (const Case c : {Case{5.3, false, 2.4, "5.300"}, Case{5.31, false, 2.4, "5.000"}, Case{5.3, true, 2.4, "5.300"},
                         Case{5.3, true, 1.5, "5.000"}, Case{5.3, true, 0.0, "5.000"}}) {
        SetConc(0, {5.0, 6.2, c.Lacto, 4.0});
        SetConc(1, {-1.0, -1.0, -1.0, -1.0});
        Test().Biocenose.auto_report = c.AutoReport;
        Test().Biocenose.coef_validity = c.Coef;
        Fill(10);
        EXPECT_EQ(Record(0).Text7, std::string(c.Reference) + "\r\n\r\n\r\n\r\n") << c.Lacto << " " << c.Coef;
    }
}

TEST_F(BiocenosisPage, ARowWhoseInternalControlAndProbesShowNothingIsInvalid) {
    // Channel 0 without probe, the internal control in Hex, a flora probe in Rox, a qualitative one in Cy5.
    frame->TubeCode[0] = Code(0, 3, 5, 6);
    Test().Biocenose.Biocenose_type_analysis[3 * BiocenoseRows + 0] = 2;
    SetConc(0, {-1.0, -1.0, -1.0, -1.0});
    SetGroups({{"A1", "P 1"}});
    Fill(10);
    EXPECT_EQ(result.Cell(1, 1), "\r\nВК\r\nLactobacillus_spp.\r\nGardnerella");
    EXPECT_EQ(result.Cell(2, 1), "\t-\t-\t-");
    EXPECT_EQ(result.Cell(3, 1), "INVALID");

    // The control channels hidden: the internal control takes no line, its sign still counts.
    input.ShowControlChannel = false;
    Fill(10);
    EXPECT_EQ(result.Cell(1, 1), "\r\nLactobacillus_spp.\r\nGardnerella");
    EXPECT_EQ(result.Cell(3, 1), "INVALID");
    SetConc(0, {-1.0, 30.0, -1.0, -1.0});
    Fill(10);
    EXPECT_EQ(result.Cell(2, 1), "\t-\t-");
    // No control probe: the reference level is 0 and the flora bar takes the tube's colour.
    EXPECT_EQ(result.Cell(3, 1), "0 0 0 0 0 0 0.000\t0.000\t" + std::to_string(0x80FF00));
}

TEST(BiocenosisTexts, PercentRangeTexts) {
    struct Case {
        double Value;
        const char* Text;
    };
    for (const Case c : {Case{2.0, "(1.7-2.3%)"}, Case{50.0, "(42-58%)"}, Case{95.0, "(81-100%)"}, Case{0.05, "(<0.1%)"},
                         Case{0.11, "(<0.1%)"}, Case{0.2, "(0.2-0.2%)"}, Case{3.0, "( 3- 3%)"}, Case{9.0, "( 8-10%)"},
                         Case{100.0, "(85-100%)"}})
        EXPECT_EQ(PercentRangeText(c.Value, 15.0), c.Text) << c.Value;
}

TEST(BiocenosisTexts, RowInvalidOnlyWithTheInternalControlAndNoValue) {
    ResultTableInput frame;
    frame.Texts.Bk = "ВК";
    frame.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC";
    struct Case {
        const char* Names;
        const char* Values;
        bool Invalid;
    };
    for (const Case c : {Case{"A\r\nВК", "-\t-", true}, Case{"A\r\nвк", "-\t-", true}, Case{"A\tIC", "-\r\n-", true},
                         Case{"A\r\nВК", "-\t5.0", false}, Case{"A\r\nВК", "", true}, Case{"A\r\nВК", "-\t ", false},
                         Case{"A\r\nB", "-\t-", false}, Case{"\r\nВК", "\t-", true}})
        EXPECT_EQ(IsRowInvalid(frame, c.Names, c.Values), c.Invalid) << c.Names << " | " << c.Values;
}

}  // namespace
}  // namespace lumora
