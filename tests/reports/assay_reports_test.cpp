// The assay reports' core: the biocenosis records and pages of a small run, the patient header,
// the sample ticks, the batch walk with its picture names and "tests.ini", the information
// dialog's reading and write-back, and the merge of edited patient records into the run's list.
#include <gtest/gtest.h>

#include "assay_fixture.h"
#include "platform/mem_ini.h"
#include "reports/biocenosis_report.h"
#include "reports/medic_info_dialog.h"
#include "shell/sample_info_xml.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT because an ASSERT can't return from a function with a result. After a failed load
// the caller still gets an ini, and the message names the file.
platform::MemIniFile Ini(const fs::path& file) {
    platform::MemIniFile ini;
    EXPECT_TRUE(ini.LoadFile(file)) << file;
    return ini;
}

// Lays the report out anew on each call, so changes to ticks or view settings show only in the
// next result.
report::PreparedReport Prepare(PatientReport& r) { return r.Prepare(nullptr, "01.02.2024"); }

// The bar after each text keeps a search from matching across two neighbouring objects.
std::string AllTexts(const report::PreparedReport& p) {
    std::string out;
    for (const report::PreparedPage& page : p.Pages)
        for (const report::PreparedObject& o : page.Objects) out += o.Text() + "|";
    return out;
}

// The bar also closes the last text, so comparing with "Normocenosis|" proves that exactly one
// text was found.
std::string Joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "|";
    return out;
}

class AssayReports : public ::testing::Test {
protected:
    // 10 is the analysis type under which the flora kit's records are filled. It runs before each
    // test body, so Report() finds the records ready.
    void SetUp() override { f.FillRecords(10); }
    // Makes a new report over the fixture's present state. Tests that need saved patient data put
    // it into f first, because the report takes it over when it is made.
    std::unique_ptr<BiocenoseReport> Report() { return std::make_unique<BiocenoseReport>(f.Source()); }
    // Reports point into these tables; being locals of the test bodies, they are gone before the
    // fixture is destroyed.
    test::AssayFixture f;
};

TEST_F(AssayReports, BiocenosisRecordsAreTheFloraKitsSamples) {
    // The fixture has three replicate groups, but B1 belongs to the kit named "Other", so two
    // records remain.
    const auto r = Report();
    // The sample of the other kit has no record.
    ASSERT_EQ(r->ResultCount(), 2);
    EXPECT_EQ(r->ListItems, (std::vector<std::string>{"Иванова А.А.", "Петрова Б.Б."}));
    const Biocenose_Result& first = r->BiocenoseResults[0];
    EXPECT_EQ(first.Test_Index, 0);
    EXPECT_EQ(first.Info.date, "01.02.2024");
    EXPECT_EQ(first.Info.name, "Иванова А.А.");
    EXPECT_GT(first.Count, 0);
    // The unused channel of the second tube gives no row; an undetected probe reads 0.
    const Biocenose_Result& second = r->BiocenoseResults[1];
    for (int row = 0; row < second.Count; ++row)
        if (second.Group_Name[static_cast<std::size_t>(row)].find("Gardnerella") != std::string::npos) {
            // The second sample's tube holds -1 in this channel; the record turns that into
            // exactly 0, so no tolerance is needed.
            EXPECT_EQ(second.Lg[static_cast<std::size_t>(row)], 0.0);
        }
}

TEST_F(AssayReports, EachTickedSampleGetsItsPageWithItsHeaderAndRows) {
    const auto r = Report();
    // Without the legend a sample takes one page, so two ticked samples give two pages.
    r->View.Legend = false;
    report::PreparedReport p = Prepare(*r);
    ASSERT_EQ(p.Pages.size(), 2u);
    const std::string ids = Joined(p.Texts("Memo2"));
    EXPECT_NE(ids.find("Иванова А.А."), std::string::npos) << ids;
    EXPECT_NE(ids.find("Петрова Б.Б."), std::string::npos) << ids;
    const std::string names = Joined(p.Texts("_Memo_name_research"));
    // The kit writes "Lactobacillus_spp."; the page shows the underscore as a space. The
    // Mycoplasma name also carries the "**" mark.
    EXPECT_NE(names.find("Lactobacillus spp."), std::string::npos) << names;
    EXPECT_NE(names.find("Mycoplasma hominis **"), std::string::npos) << names;

    // An unticked sample prints nothing.
    r->SetTicked(0, false);
    p = Prepare(*r);
    ASSERT_EQ(p.Pages.size(), 1u);
    // One page alone would not tell which sample was left out, so the header is checked too.
    EXPECT_EQ(Joined(p.Texts("Memo2")).find("Иванова"), std::string::npos);
    // With the legend each sample has its second page.
    r->TickAll(true);
    r->View.Legend = true;
    p = Prepare(*r);
    // Two samples with a result page and a legend page each make four.
    EXPECT_EQ(p.Pages.size(), 4u);
}

TEST_F(AssayReports, TheAutomaticConclusionPrintsUntilTheUserChoosesHisOwn) {
    const auto r = Report();
    // Leaves one page, so each joined string below holds a single conclusion.
    r->SetTicked(1, false);
    // A kit without the automatic report writes no conclusion of its own.
    EXPECT_EQ(r->BiocenoseResults[0].Info.Results_Analysis, "");
    // The leading space and the closing line break are there to be trimmed: the page prints
    // "Normocenosis" alone.
    r->BiocenoseResults[0].Info.Results_Analysis = " Normocenosis\r\n";
    r->BiocenoseResults[0].Info.Results_Analysis_User = "Own conclusion";
    EXPECT_EQ(Joined(Prepare(*r).Texts("Memo_ResultAnalysis")), "Normocenosis|");
    // The switch only chooses which of the two stored texts is printed; neither is overwritten.
    r->View.AutoRes = false;
    EXPECT_EQ(Joined(Prepare(*r).Texts("Memo_ResultAnalysis")), "Own conclusion|");
}

TEST_F(AssayReports, PatientFieldsOfTheRunsListFillTheHeader) {
    // The entry is found by its sample name, here the second sample's. The "x" is a date that must
    // not reach the report.
    Medic_Info saved = NewSampleInfo("x", "Петрова Б.Б.", 0);
    saved.patient = "Петрова Божена Борисовна";
    saved.age = "34";
    // Has to precede Report(), which copies the saved fields into its records.
    f.MedicInfo.push_back(saved);
    const auto r = Report();
    const report::PreparedReport p = Prepare(*r);
    const std::string all = AllTexts(p);
    EXPECT_NE(all.find("Петрова Божена Борисовна"), std::string::npos);
    EXPECT_NE(all.find("34"), std::string::npos);
    // The report's date is the frame's, not the saved one.
    EXPECT_EQ(r->BiocenoseResults[1].Info.date, "01.02.2024");
}

TEST(BatchPictures, NamesFromSampleNamesStayInTheFolder) {
    const fs::path folder = "/tmp/LM_TEMP";
    struct Case {
        const char* Sample;
        bool Jpeg;
        const char* File;
    };
    // Characters a file name can't hold become % and two hex digits, while spaces, dots and
    // Cyrillic letters stay. The percent sign is encoded as well: otherwise "50%2F" and "50/"
    // would both give "50%2F".
    const Case cases[] = {
        {"Иванова А.А.", false, "Image_Иванова А.А._page0.pdf"},
        {"../../etc/passwd", true, "Image_..%2F..%2Fetc%2Fpasswd_page0.jpg"},
        {"a/b\\c:d*e?f\"g<h>i|j", false, "Image_a%2Fb%5Cc%3Ad%2Ae%3Ff%22g%3Ch%3Ei%7Cj_page0.pdf"},
        {"line\r\nbreak", false, "Image_line%0D%0Abreak_page0.pdf"},
        // Names that differ stay apart: the package reads each back whole.
        {"12/5", false, "Image_12%2F5_page0.pdf"},
        {"12_5", false, "Image_12_5_page0.pdf"},
        {"50%2F", false, "Image_50%252F_page0.pdf"},
    };
    for (const Case& c : cases) {
        const fs::path file = BatchPictureFile(folder, c.Sample, 0, c.Jpeg);
        // A slash left as it is would add folders to the path, and parent_path would no longer be
        // the given folder.
        EXPECT_EQ(file.parent_path(), folder) << c.Sample;
        EXPECT_EQ(file.filename().string(), c.File) << c.Sample;
    }
}

TEST(BatchPictures, TestsIniJoinsOrReplacesASampleOfTwoRecords) {
    test::TempDir dir;
    // P1 occurs twice to tell the two rules apart. In the last name the bracket, CR, LF and
    // bracket each become an underscore, giving "P____x".
    const std::vector<TestsIniEntry> entries{{"P1", "Flora"}, {"P2", "HPV"}, {"P1", "Flora screen"}, {"P]\r\n[x", "T"}};
    ASSERT_TRUE(WriteTestsIni(dir.Path(), entries, TestsIniRule::Join));
    const platform::MemIniFile joined = Ini(dir.Path() / "tests.ini");
    EXPECT_EQ(joined.ReadString("P1", "Tests", ""), "Flora;Flora screen");
    EXPECT_EQ(joined.ReadString("P2", "Tests", ""), "HPV");
    // A name with brackets and a line break stays one section.
    EXPECT_EQ(joined.ReadString("P____x", "Tests", ""), "T");
    EXPECT_FALSE(joined.SectionExists("x"));
    // Writes over the file of the first pass. The last entry of P1 wins, and nothing of the joined
    // value may remain.
    ASSERT_TRUE(WriteTestsIni(dir.Path(), entries, TestsIniRule::Replace));
    EXPECT_EQ(Ini(dir.Path() / "tests.ini").ReadString("P1", "Tests", ""), "Flora screen");
}

// The walk takes one call more than there are samples: the first ticks sample one, the second
// exports it and ticks sample two, the third exports that and closes.
TEST_F(AssayReports, BatchWalkRendersEverySampleAloneAndClosesAfterTheLast) {
    const auto r = Report();
    r->AutoGeneration.Enabled = true;
    r->AutoGeneration.OutputKind = 1;
    // The walk sets the ticks itself, so it starts from none.
    r->TickAll(false);
    // The first end of document only starts the walk.
    BatchStep step = r->EndDocBatchStep();
    EXPECT_FALSE(step.Export);
    EXPECT_TRUE(step.PrepareNext);
    EXPECT_EQ(r->View.Ticked, (std::vector<bool>{true, false}));
    step = r->EndDocBatchStep();
    // ASSERT, because the next lines dereference Export.
    ASSERT_TRUE(step.Export);
    EXPECT_TRUE(step.Jpeg);
    EXPECT_EQ(step.Export->filename().string(), "Image_Иванова А.А._page0.jpg");
    // The tick has already moved on while Export still names the first sample's file, so the
    // caller has to export the shown document before it prepares the next.
    EXPECT_EQ(r->View.Ticked, (std::vector<bool>{false, true}));
    EXPECT_FALSE(step.Close);
    step = r->EndDocBatchStep();
    ASSERT_TRUE(step.Export);
    // The number counts the samples of the walk: every sample is rendered alone, yet the second
    // gets page1.
    EXPECT_EQ(step.Export->filename().string(), "Image_Петрова Б.Б._page1.jpg");
    EXPECT_TRUE(step.Close);
    EXPECT_FALSE(step.PrepareNext);
    // The walk switches itself off, so a later end of document doesn't start it again.
    EXPECT_FALSE(r->AutoGeneration.Enabled);
    const platform::MemIniFile ini = Ini(BatchPictureFolder() / "tests.ini");
    EXPECT_EQ(ini.ReadString("Иванова А.А.", "Tests", ""), "Flora kit");
    EXPECT_EQ(ini.ReadString("Петрова Б.Б.", "Tests", ""), "Flora kit");
}

TEST_F(AssayReports, InformationDialogStartsOnTheShownSampleAndWritesBackOnOk) {
    const auto r = Report();
    // One record has only an automatic conclusion and the other only a user's, which covers both
    // outcomes of Confirm.
    r->BiocenoseResults[0].Info.Results_Analysis = "Normocenosis";
    r->BiocenoseResults[1].Info.Results_Analysis_User = "Own text";
    MedicInfoDialogState d;
    // Two pages per sample with the legend: page 4 is the second sample; past the end is clamped.
    r->View.Legend = true;
    // Pages count from 1: pages 1 and 2 belong to sample 1, pages 3 and 4 to sample 2.
    r->CurrentPage = 4;
    d.Show(*r);
    EXPECT_EQ(d.CurrentSample, 2);
    r->CurrentPage = 40;
    d.Show(*r);
    EXPECT_EQ(d.CurrentSample, 2);
    EXPECT_FALSE(d.DownEnabled);
    // SetField edits the sample shown, so the dialog first goes back to sample 1.
    d.Step(-1);
    EXPECT_EQ(d.CurrentSample, 1);
    // Control characters would break the stored record's lines; they are dropped.
    d.SetField(2, "Иванова\x01 Анна\x0b");
    d.Confirm(*r, "Флора", "Лаборатория\r\nг. Москва", false);
    EXPECT_EQ(r->BiocenoseResults[0].Info.patient, "Иванова Анна");
    // A blank user conclusion takes the automatic one; a written one stays.
    EXPECT_EQ(r->BiocenoseResults[0].Info.Results_Analysis_User, "Normocenosis");
    EXPECT_EQ(r->BiocenoseResults[1].Info.Results_Analysis_User, "Own text");
    // The page was 40, past the end; after Confirm it is the first page of the edited sample.
    EXPECT_EQ(r->CurrentPage, 1);
    EXPECT_EQ(r->LabInfo.LabText, "Лаборатория\r\nг. Москва");
    EXPECT_EQ(r->LabInfo.ResearchName, "Флора");
}

TEST_F(AssayReports, EditedRecordsJoinTheRunsListOnlyWhenChanged) {
    // Same name as the first sample, so the merge must find this entry instead of adding a second
    // one.
    Medic_Info kept = NewSampleInfo("d", "Иванова А.А.", 0);
    kept.patient = "old";
    f.MedicInfo.push_back(kept);
    auto r = Report();
    r->BiocenoseResults[0].Info.patient = "new";
    r->MergeBack();
    // Editing a record is not enough: without the report's own InfoChanged, MergeBack leaves the
    // list and the run's flag alone.
    EXPECT_FALSE(f.InfoChanged);
    EXPECT_EQ(f.MedicInfo.size(), 1u);
    EXPECT_EQ(f.MedicInfo[0].patient, "old");
    r->InfoChanged = true;
    r->MergeBack();
    EXPECT_TRUE(f.InfoChanged);
    // The first sample's entry is replaced, the second sample's appended.
    ASSERT_EQ(f.MedicInfo.size(), 2u);
    EXPECT_EQ(f.MedicInfo[0].patient, "new");
    // Once the flag is set, the records are merged whether or not each was edited, so the
    // untouched second sample is added too.
    EXPECT_EQ(f.MedicInfo[1].name, "Петрова Б.Б.");
}

TEST(LabInfo, HeaderRoundTripsThroughItsFileWithLineBreaksAndTheLogo) {
    test::TempDir app;
    // The logo starts outside the program folder, so finding it there later proves the copy.
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere / "logo.png", "png");
    const fs::path file = LabInfoFilePath(app.Path(), 0);
    InfoLab lab;
    lab.Logotype = true;
    lab.LogoFile = (elsewhere / "logo.png").string();
    lab.LabText = "Line 1\r\nLine 2";
    lab.ResearchName = "Research";
    ASSERT_TRUE(WriteLabInfo(file, app.Path(), lab));
    // The logo is copied into the program folder and read from there.
    EXPECT_TRUE(fs::exists(app / "logo.png"));
    const InfoLab back = ReadLabInfo(file, app.Path());
    EXPECT_TRUE(back.Logotype);
    EXPECT_EQ(fs::path(back.LogoFile).parent_path(), app.Path());
    // The CR LF pair has to come back unchanged, although the file stores the text on one line.
    EXPECT_EQ(back.LabText, lab.LabText);
    EXPECT_EQ(back.ResearchName, "Research");
    // The laboratory text keeps to one line of the file.
    EXPECT_EQ(Ini(file).ReadString(kLabInfoSection, "Info_Lab", "").find('\n'), std::string::npos);
}

TEST_F(AssayReports, MaleKitTotalMassIsRaisedWithinItsBordersOrTheSampleRefused) {
    const auto report = Report();
    struct Case {
        double Total, Excess;
        bool Refused;
        double Raised;
    };
    // A group above the total raises it by at most 0.3, and not past lg 4 or 5 when it starts
    // below them: 3.9 + 0.2 stops at 4.0, 4.8 + 0.3 at 5.0, 6.0 + 0.5 at 6.3. An excess over 0.5
    // refuses the sample and leaves the total as it was; a group below the total changes nothing.
    for (const Case c : {Case{3.9, 0.2, false, 4.0}, Case{4.8, 0.3, false, 5.0}, Case{6.0, 0.2, false, 6.2},
                         Case{6.0, 0.5, false, 6.3}, Case{6.0, 0.51, true, 6.0}, Case{6.0, -0.4, false, 6.0}}) {
        Biocenose_Result r;
        r.Count = 2;
        r.Total_Row = 0;
        // The total is held in three places, which have to agree before the correction.
        r.Lg_Total = r.Lg[0] = r.Lg_Measured[0] = c.Total;
        r.Group_Name[0] = "Total";
        r.Group_Name[1] = "Enterococcus_spp.";
        r.Lg[1] = c.Total + c.Excess;
        std::string text;
        // The text stays empty unless the sample is refused; then it receives the reason and
        // Show_Values goes off.
        report->TotalMassCorrection(r, text);
        EXPECT_EQ(!text.empty(), c.Refused) << c.Total << " + " << c.Excess;
        EXPECT_EQ(r.Show_Values, !c.Refused) << c.Total << " + " << c.Excess;
        EXPECT_NEAR(r.Lg[0], c.Raised, 1e-9) << c.Total << " + " << c.Excess;
        if (c.Refused) {
            EXPECT_NE(text.find(report->Text("marsilo_stop_3_str")), std::string::npos);
        }
    }
}

TEST_F(AssayReports, MaleKitDropsAGroupWhoseCurveDidNotRise) {
    const int points = f.Frame->PointsCount;
    // Draws a step in channel 0 of a tube: the first half of the points at one level, the second
    // half at the other. It uses the saved point count, so the layout of Fluor stays that of 40
    // points.
    const auto curve = [&](int tube, double early, double late) {
        for (int p = 0; p < points; ++p)
            f.Fluor[static_cast<std::size_t>(tube * points + p)] = p < points / 2 ? early : late;
    };
    curve(0, 100.0, 105.0);  // 5 % rise
    curve(1, 100.0, 150.0);  // 50 % rise
    struct Case {
        int Tube, Points, Device;
        bool Dropped;
    };
    // The flat tube 0 is dropped only in the first case. With 14 points, or with device type 2,
    // the check doesn't apply and the same curve keeps its value.
    for (const Case c : {Case{0, 40, 0, true}, Case{1, 40, 0, false}, Case{0, 14, 0, false}, Case{0, 40, 2, false}}) {
        f.Frame->PointsCount = c.Points;
        // Built anew for each case, since the device type reaches the report through its source.
        AssayReportSource source = f.Source();
        source.DeviceType = c.Device;
        BiocenoseReport r(source);
        Biocenose_Result result;
        result.Lg[0] = 5.0;
        // The rises of 5 % and 50 % lie on either side of the 10.0 passed here.
        r.FlatCurveCheck(result, 0, 0, c.Tube, 10.0);
        EXPECT_EQ(result.Lg[0] == 0.0, c.Dropped) << c.Tube << " " << c.Points << " " << c.Device;
    }
    f.Frame->PointsCount = points;
}

TEST_F(AssayReports, TextsTypedIntoTheDialogKeepTheResultFilesLines) {
    const auto r = Report();
    MedicInfoDialogState d;
    d.Show(*r);
    // Field 7 is the note. Its line break has to survive, while the escape character is dropped.
    d.SetField(7, "first line\r\nsecond line\x1b");
    d.SetResult("Conclusion\nwith two lines");
    d.Confirm(*r, "", "", false);
    // MergeBack does nothing without this flag.
    r->InfoChanged = true;
    r->MergeBack();
    // The patient records are saved as one line of the result file after their declaration.
    const std::string xml = WriteSampleInfoXml(f.MedicInfo);
    const std::size_t firstBreak = xml.find('\n');
    ASSERT_NE(firstBreak, std::string::npos);
    // Skips the declaration's line; the loop below removes closing breaks, so any break still
    // found lies inside the records.
    std::string document = xml.substr(firstBreak + 1);
    while (!document.empty() && (document.back() == '\n' || document.back() == '\r')) document.pop_back();
    // Breaks typed by the user must therefore be stored in an escaped form, or a record would
    // spread over several lines.
    EXPECT_EQ(document.find_first_of("\r\n"), std::string::npos) << xml;
    MedicInfoList back;
    ReadSampleInfoXml(xml.substr(firstBreak + 1), back, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].note, "first line\r\nsecond line");
    // A lone LF comes back as a lone LF and is not widened to CR LF.
    EXPECT_EQ(back[0].Results_Analysis_User, "Conclusion\nwith two lines");
}

TEST_F(AssayReports, MaleKitMarksFollowTheClassesAndTheConclusion) {
    const auto report = Report();
    // Colours keep red in the low byte, so 0x0000FF is red, not blue.
    constexpr std::int32_t white = 0xFFFFFF, red = 0x0000FF, lime = 0x00FF00;
    Biocenose_Result r;
    r.Count = 4;
    r.Lg_Total = 6.0;
    r.Group_Name[1] = "Staphylococcus_spp.";
    r.Comment[1] = report->Text("marsilo_comments_2_str");
    r.Group_Name[2] = "Ureaplasma";
    r.Comment[2] = report->Text("marsilo_comments_3_str");
    // Row 3 is the summary row. Its comment is not yet the normal-flora class, so the first call
    // finds no such row.
    r.Group_Name[3] = report->Text("marsilo_summ_0_str");
    r.Comment[3] = "other";
    // The male kit's conclusion for staphylococci alone; it decides the marks, while the bars
    // depend on each row's comment.
    r.Info.Results_Analysis = report->Text("marsilo_result_24_str");
    // Without a normal-flora row the marks stay white; the bars take their class colours.
    report->MaleMarkColors(r);
    EXPECT_EQ(r.Bar_Color[1], red);
    EXPECT_EQ(r.Bar_Color[2], lime);
    EXPECT_EQ(r.Mark_Color[1], white);
    EXPECT_EQ(r.Mark_Color[3], white);
    // With one, the conclusion of staphylococcal dominance marks that row and the summary red.
    r.Comment[3] = report->Text("marsilo_comments_10_str");
    report->MaleMarkColors(r);
    EXPECT_EQ(r.Mark_Color[1], red);
    EXPECT_EQ(r.Mark_Color[3], red);
}

}  // namespace
}  // namespace lumora
