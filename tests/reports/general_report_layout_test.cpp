// The general report prepared into pages: which sections print for the view boxes, which columns
// each method shows, fills, row heights, two-locus rows, pictures and the samples table.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/paths.h"
#include "reports/general_report_template.h"
#include "report_fixture.h"
#include "shell/number_format.h"

namespace lumora {
namespace {

using test::ReportFixture;

report::PreparedReport Prepare(GeneralReport& r) { return r.Prepare(nullptr, "01.02.2024"); }

// Find looks through the whole prepared report, so an object counts as printed when at least one
// page holds it.
bool Printed(const report::PreparedReport& p, const std::string& name) { return !p.Find(name).empty(); }

// Gives each test its own small run of four tubes, S1 to S4, all on test 0 and with values rising
// from 20.0 to 23.0. GoogleTest builds a fresh object for each test, so changes a test makes to
// the frame, the base or the test list through f end with it.
class GeneralReportLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // The separators are fixed before any report is built, so numbers in the texts do not
        // depend on settings left from elsewhere.
        SetNumberSeparators({".", ""});
        for (int t = 0; t < 4; ++t) f.SetTube(t, "S" + std::to_string(t + 1), 0, 0x21, 20.0 + t);
        // Item 2 makes the results table print its method line Memo41; a test that wants the line
        // gone sets another item before it builds its report.
        f.Base.CpCtMethodItem = 2;
    }
    ReportFixture f;
};

TEST_F(GeneralReportLayout, WithEveryBoxOffOnlyTheRunAndTheProgramPrint) {
    auto r = f.Report(0);
    // The view boxes belong to the report object, so they are set after it is built and before it
    // is prepared.
    r->View.Table = false;
    const report::PreparedReport p = Prepare(*r);
    ASSERT_EQ(p.Pages.size(), 1u);
    for (const char* name : {"Title", "SysMemo1", "Memo2", "Memo_Test", "Memo26", "Memo24", "SysMemo2"}) EXPECT_TRUE(Printed(p, name)) << name;
    for (const char* name : {"Memo8", "Memo_N_num", "Memo41", "Memo11", "Picture_Chart", "Picture_SC", "Picture_GridPump", "Memo63"})
        EXPECT_FALSE(Printed(p, name)) << name;
    // Three program lines.
    EXPECT_EQ(p.Find("Memo24").size(), 3u);
}

TEST_F(GeneralReportLayout, TheResultsTablePrintsTheSelectedTubesAndItsMethodLine) {
    auto r = f.Report(0);
    // Index 2 is the third tube, so A3 drops out of the expected wells while A4 keeps its own name
    // and does not move up.
    f.Frame.Tube_Selected[2] = 0;
    report::PreparedReport p = Prepare(*r);
    // Only the selected tubes print while the frame shows only them.
    EXPECT_EQ(p.Texts("Memo_N_num"), (std::vector<std::string>{"A1", "A2", "A4"}));
    EXPECT_TRUE(Printed(p, "Memo41"));
    f.Base.CpCtMethodItem = 3;
    // The method item sits in the base data, so the report is built anew after the change. The
    // view box below needs no new report, because Prepare follows the boxes as they stand at each
    // call.
    r = f.Report(0);
    p = Prepare(*r);
    EXPECT_FALSE(Printed(p, "Memo41"));
    // The heading row's captions and the results rows follow the view box.
    r->View.Table = false;
    p = Prepare(*r);
    EXPECT_FALSE(Printed(p, "Memo8"));
}

TEST_F(GeneralReportLayout, EachMethodShowsItsOwnColumns) {
    struct Case {
        int kind;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // The hidden names are largely columns of the other methods, so a method that printed every
    // column would fail here. For example, kind 0 must leave out Memo_Ct_Rox, which kind 0x20000
    // must show.
    const Case cases[] = {
        {64, {"Memo_Tm_Fam", "Memo_Tm_Hex"}, {"Memo_Ct_Fam", "Memo_Ct_Hex", "Memo_Concentration_Fam", "Memo_Ct_Cy5"}},
        {0x20000, {"Memo_Ct_Fam", "Memo_Ct_Rox", "Memo_Ct_Cy5", "Memo_Ct_Cy55"}, {"Memo_Tm_Fam", "Memo_Concentration_Fam"}},
        {4096, {"Memo_DCt", "Memo_GMI", "Memo_Ct_Fam"}, {"Memo_Concentration_Fam", "Memo_Tm_Fam"}},
        {0, {"Memo_Ct_Fam", "Memo_Ct_Hex", "Memo_Concentration_Fam"}, {"Memo_DCt", "Memo_GMI", "Memo_Ct_Rox"}},
    };
    for (const Case& c : cases) {
        auto r = f.Report(c.kind);
        const report::PreparedReport p = Prepare(*r);
        for (const char* name : c.shown) EXPECT_TRUE(Printed(p, name)) << std::hex << c.kind << " " << name;
        for (const char* name : c.hidden) EXPECT_FALSE(Printed(p, name)) << std::hex << c.kind << " " << name;
    }
    // With the melting variant of the all-channel page every Cp head reads the melting temperature.
    f.Base.CpAllGroupVisible = f.Base.CpAllMelting = true;
    auto r = f.Report(0x20000);
    const report::PreparedReport p = Prepare(*r);
    // Comparing with a list of one text also checks that each head prints exactly once.
    for (const char* head : {"Memo_Ct_Fam_header", "Memo_Ct_Hex_header", "Memo_Ct_Rox_header", "Memo_Ct_Cy5_header", "Memo_Ct_Cy55_header"})
        EXPECT_EQ(p.Texts(head), std::vector<std::string>{"Tm, °C"}) << head;
}

TEST_F(GeneralReportLayout, QualitativeFillsAndTheBlackAndWhiteVariant) {
    f.Base.Channels = {0, 1};
    // Values lie in one flat array and Cell gives the index for a channel and a tube. Tube 1 gets
    // 30.0 in the second channel as its control, so the -1.0 below reads as a true negative; tube
    // 2 gets no such value, so the same -1.0 reads as invalid.
    f.Frame.CtValue[static_cast<std::size_t>(f.Frame.Cell(1, 1))] = 30.0;
    f.Frame.CtValue[1] = -1.0;  // tube 1 negative with its control
    f.Frame.CtValue[2] = -1.0;  // tube 2 negative without a control: invalid
    f.Base.ColorMarking = true;
    auto r = f.Report(0);
    report::PreparedReport p = Prepare(*r);
    // One cell per tube in tube order: cells[0] is the untouched positive, cells[1] the negative
    // and cells[2] the invalid one.
    const auto cells = p.Find("Memo_Concentration_Fam");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].second->Fill, report::Rgb(0xFFC6C6));
    EXPECT_EQ(cells[1].second->Fill, report::Rgb(0x8AFF8A));
    EXPECT_EQ(cells[2].second->Fill, report::Rgb(0xFFFF9F));
    EXPECT_EQ(cells[2].second->Text(), "недостоверно");
    EXPECT_EQ(p.Find("Memo_Ct_Fam")[0].second->Fill, report::Rgb(0xD6EAFE));
    EXPECT_EQ(p.Find("Shape_color")[0].second->Fill, report::FromBgr(0x00FF00));
    r->View.BlackWhite = true;
    p = Prepare(*r);
    // The objects are looked up again in the newly prepared p, since those in cells came from the
    // preparation before it.
    for (const char* name : {"Memo_Concentration_Fam", "Memo_Ct_Fam", "Memo_Ct_Hex", "Shape_color"})
        for (const auto& [page, o] : p.Find(name)) EXPECT_EQ(o->Fill, report::kNoColor) << name;
    // A fresh preparation without the variant has its fills again.
    r->View.BlackWhite = false;
    // The same report object is prepared a third time, which shows that the black and white pass
    // does not wipe the colours for later ones.
    p = Prepare(*r);
    EXPECT_EQ(p.Find("Memo_Ct_Hex")[0].second->Fill, report::Rgb(0xECFFEC));
}

TEST_F(GeneralReportLayout, GmoFillsFollowTheContent) {
    // One content per fill: grey for zero, light green for a trace, a paler red at 5.0, full red
    // at 12.0 and yellow for the negative value. The mark stays 1 throughout, so only the content
    // can change the colour.
    const std::pair<double, std::uint32_t> cases[] = {{0.0, 0xEFEFEF}, {0.05, 0xB0FFB0}, {5.0, 0xFF6464}, {12.0, 0xFF0000}, {-1.0, 0xFFFF66}};
    for (const auto& [content, rgb] : cases) {
        f.Frame.GmiContent[0] = content;
        f.Frame.GmiMark[0] = 1;
        auto r = f.Report(4096);
        const report::PreparedReport p = Prepare(*r);
        EXPECT_EQ(p.Find("Memo_GMI")[0].second->Fill, report::Rgb(rgb)) << content;
    }
}

TEST_F(GeneralReportLayout, TwoLocusRowsAreTallerAndSplitByALine) {
    // The slash parts the two loci, and each gets its own line in the cells of the row.
    f.Tests[0].Name_Test = "CHEK2:1100delC/IVS2+1G>A";
    f.Tests[0].Type_Analysis = 768;
    f.Frame.McGenotype[0] = "+";
    f.Frame.McGenotype[1] = "?";
    auto r = f.Report(768);
    const report::PreparedReport p = Prepare(*r);
    const auto ids = p.Find("Memo_Identificator");
    ASSERT_GE(ids.size(), 2u);
    EXPECT_DOUBLE_EQ(ids[0].second->Box.Height, 26.0);
    EXPECT_EQ(ids[0].second->Lines.size(), 2u);
    EXPECT_DOUBLE_EQ(ids[0].second->TextFont.Height, 8.0);
    // The second row starts a full 26 units below the first, so the greater height also pushes the
    // following rows down instead of overlapping them.
    EXPECT_DOUBLE_EQ(ids[1].second->Box.Top - ids[0].second->Box.Top, 26.0);
    const auto lines = p.Find("Line_chek2");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].second->Box.Width, 362.84);
    EXPECT_DOUBLE_EQ(lines[1].second->Box.Width, 151.18);
    // The genotype cells of "+" read the first variant's ins/ins, filled cream for CHEK2.
    const auto fam = p.Find("Memo_Concentration_Fam");
    EXPECT_EQ(fam[0].second->Text(), "Ins\nG");
    // FromBgr reads the bytes as blue, green, red: 0xF0FBFF is red FF, green FB, blue F0, which is
    // cream. Passed to Rgb, the same number would give a pale blue.
    EXPECT_EQ(fam[0].second->Fill, report::FromBgr(0xF0FBFF));
    EXPECT_DOUBLE_EQ(fam[0].second->Box.Left, report::MmToUnits(7.36) + 314);
}

TEST_F(GeneralReportLayout, StatisticsRowsGrowWithTheirWellList) {
    ReplicateGroupTables& rep = f.Frame.Replicates;
    // The count is held apart from the lists, so it is set to match them: one group, with one
    // entry for wells and one for the sample.
    rep.ReplicateGroupCount = 1;
    rep.ReplicateGroupWells = {"A1,A2,A3,A4,A5,A6,A7,A8,A9,A10"};
    rep.ReplicateGroupSample = {"S1"};
    auto r = f.Report(0);
    r->View.Statistic = true;
    const report::PreparedReport p = Prepare(*r);
    ASSERT_EQ(p.Find("Memo_GroupCopy").size(), 1u);
    EXPECT_DOUBLE_EQ(p.Find("Memo_GroupCopy")[0].second->Box.Height, 38.0);
}

// With the English texts the report prints no Russian word in any method: the captions of the
// results table and of the replicate statistics come from the language file.
TEST_F(GeneralReportLayout, TheEnglishReportPrintsNoRussian) {
    ReplicateGroupTables& rep = f.Frame.Replicates;
    rep.ReplicateGroupCount = 1;
    rep.ReplicateGroupWells = {"A1,A2"};
    rep.ReplicateGroupSample = {"S1"};
    f.Base.LanguageFile = platform::InstalledDataDir() / "language_96_test.eng";
    f.Base.IdLang = 1;
    f.Base.InvalidText = "invalid";  // the grid's own word, English here
    // In UTF-8 the lead bytes D0 to D3 cover U+0400 to U+04FF, the Cyrillic block. Continuation
    // bytes stay within 80 to BF and cannot match, and the degree sign starts with C2, so "°C"
    // passes. The cast matters where char is signed, as D0 would otherwise compare as -48.
    auto cyrillic = [](const std::string& text) {
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0xD0 && static_cast<unsigned char>(c) <= 0xD3) return true;
        return false;
    };
    for (int kind = 0; kind <= 18; ++kind) {
        auto r = f.Report(kind);
        r->LoadActivationTexts();
        r->View.Statistic = true;
        const report::PreparedReport p = Prepare(*r);
        // Keeps the search below from passing only because the section was left out; the kind in
        // the message tells which method failed.
        ASSERT_TRUE(Printed(p, "Memo11")) << "kind " << kind;
        for (const report::PreparedPage& page : p.Pages)
            for (const report::PreparedObject& o : page.Objects)
                EXPECT_FALSE(cyrillic(o.Text())) << "kind " << kind << ": " << o.Name << " \"" << o.Text() << "\"";
    }
}

TEST_F(GeneralReportLayout, CurvePicturesPlateAndProgramMarks) {
    auto r = f.Report(0);
    // One single channel and the picture of all channels together are asked for, hence two charts.
    // Their tags tell them apart: 0 is the first channel, and 5 follows the five single channels 0
    // to 4.
    r->View.Channels = {true, false, false, false, false};
    r->View.AllChannels = true;
    r->View.Plate = true;
    report::PreparedReport p = Prepare(*r);
    const auto charts = p.Find("Picture_Chart");
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].second->Tag, 0);
    EXPECT_EQ(charts[1].second->Tag, 5);
    ASSERT_TRUE(charts[0].second->Vector);
    EXPECT_DOUBLE_EQ(charts[0].second->Vector->Width, 300.0);
    EXPECT_TRUE(Printed(p, "Picture_GridPump"));
    EXPECT_EQ(p.Find("Picture_GridPump")[0].second->Vector, r->PlatePicture);
    // The plate band goes on on the last page of the first page template when there is room.
    EXPECT_EQ(p.Find("Picture_GridPump")[0].second->Box.Width, 470.55);
    // Program lines: a bracket beside the cycling block, none during the RTF export.
    EXPECT_EQ(p.Find("Picture_Cycle").size(), 2u);
    // The export flag is a member of the report itself, not a view box, and it also takes effect
    // on the next Prepare.
    r->RtfExport = true;
    p = Prepare(*r);
    EXPECT_TRUE(p.Find("Picture_Cycle").empty());
}

// The E / StD / R_2 lines of the standard curve against where the curve runs: their own place
// at the lower right while it is free, the next free corner of the plot, right of the picture
// when the curve reaches every corner.
TEST_F(GeneralReportLayout, TheStandardCurveStatisticsGoWhereTheCurveIsNot) {
    // The places stand in the order they are tried: a falling line leaves both the upper right and
    // the lower left free, and the upper right is taken.
    enum class Place { Own, UpperRight, LowerLeft, Outside };
    struct Case {
        const char* name;
        CurvePoints line, standards;
        Place expected;
    };
    // Each curve is a list of x values and a list of y values. The rising line from (1, 10) to (7,
    // 30) fills the lower left and upper right, so the own place stays free. The falling one ends
    // at (7, 10), in the own place. Adding a standard at (7, 30) blocks the upper right too. In
    // the last case the line takes two corners and the points (1, 30) and (7, 10) the other two,
    // so nothing inside is left.
    const Case cases[] = {
        {"rising line", {{1, 7}, {10, 30}}, {{1, 4, 7}, {10, 20, 30}}, Place::Own},
        {"falling line", {{1, 7}, {30, 10}}, {{1, 4, 7}, {30, 20, 10}}, Place::UpperRight},
        {"falling line, a point in the upper right", {{1, 7}, {30, 10}}, {{1, 7, 7}, {30, 10, 30}}, Place::LowerLeft},
        {"rising line, points in the other corners", {{1, 7}, {10, 30}}, {{1, 7}, {30, 10}}, Place::Outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.Base.StandardCurve = {c.line, c.standards, CurvePoints{}};
        auto r = f.Report(1);
        ASSERT_EQ(r->ReportMethod, 1);
        r->View.StandardCurve = true;
        const report::PreparedReport p = Prepare(*r);
        const auto pictures = p.Find("Picture_SC");
        const auto first = p.Find("Memo27");
        const auto last = p.Find("Memo50");
        ASSERT_EQ(pictures.size(), 1u);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(last.size(), 1u);
        const report::Rect picture = pictures[0].second->Box;
        // Memo27 is the first line of the statistics and Memo50 the last, so together they bound
        // the block: its top and left come from e, its bottom and right from r2.
        const report::Rect e = first[0].second->Box, r2 = last[0].second->Box;
        const double middleX = picture.Left + picture.Width / 2, middleY = picture.Top + picture.Height / 2;
        switch (c.expected) {
            case Place::Own:
                // Measured from the picture's corner, not the page, so the check holds wherever
                // the band puts the picture: 359.06 to the right and 105.83 down.
                EXPECT_NEAR(e.Left - picture.Left, 434.65 - 75.59, 1e-6);
                EXPECT_NEAR(e.Top - picture.Top, 170.08 - 64.25, 1e-6);
                break;
            case Place::UpperRight:
                EXPECT_GT(e.Left, middleX);
                EXPECT_LT(r2.Bottom(), middleY);
                break;
            case Place::LowerLeft:
                EXPECT_LT(r2.Right(), middleX);
                EXPECT_GT(e.Top, middleY);
                break;
            case Place::Outside:
                EXPECT_GE(e.Left, picture.Right());
                break;
        }
        EXPECT_GE(e.Top, picture.Top);
        // The lines keep their order and spacing.
        EXPECT_NEAR(r2.Top - e.Top, 200.32 - 170.08, 1e-6);
    }
}

TEST_F(GeneralReportLayout, TheSamplesReportAddsTheTestListAndTheSamplesTable) {
    auto r = f.Report(0);
    r->ReportTexts.Set("Memo58_str", "Результаты по образцам:");
    report::PreparedReport p = Prepare(*r);
    EXPECT_FALSE(Printed(p, "Memo60"));
    r->View.Samples = true;
    // The samples need both the view box and their pages shown; the preparation above, with
    // neither, has no test list.
    r->ShowSamplesPages(true);
    p = Prepare(*r);
    EXPECT_EQ(p.Texts("Memo60"), std::vector<std::string>{"0"});
    EXPECT_EQ(p.Texts("Memo62"), std::vector<std::string>{"HCV quant"});
    const auto cells = p.Find("Cross1");
    ASSERT_FALSE(cells.empty());
    std::vector<std::string> texts;
    for (const auto& [page, o] : cells) texts.push_back(o->Text());
    // The cells read row by row in pairs: an empty corner and the test's number 0 as the head,
    // then each sample with its mark. The 0 is the number listed in Memo60 beside the test's name
    // in Memo62.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "0", "S1", "+", "S2", "+", "S3", "+", "S4", "+"}));
    EXPECT_EQ(cells[0].second->BandName, "NullBand");
    EXPECT_EQ(p.Pages.back().TemplateName, "Page4");
    EXPECT_EQ(p.Texts("Memo58"), std::vector<std::string>{"Результаты по образцам:"});
}

}  // namespace
}  // namespace lumora
