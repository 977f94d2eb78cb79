// The patient report of the package families (q+, HLA, AZF, fetal RhD and sex) over result files
// of their kits opened in archive mode: the report takes the frame's results as the report
// command does, and its rows, cells, conclusions and squares follow the report's rules for the
// verdicts the result pages gave.
#include <gtest/gtest.h>

#include "app/result_pages_fixture.h"
#include "interpretation/text_lists.h"
#include "reports/hpv_report.h"
#include "shell/result_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Each test builds a run, opens it as a frame, wraps that frame's results in an HpvReport and
// checks two stages: the SampleResults records, whose columns are multi-line texts with one line
// per row, and then the prepared pages, read back by the names of their printed objects. The
// expected words come mostly from the report's own text keys or from the frame, so a reworded text
// does not break the tests. The frame has to be opened before Report is called, because the report
// is built from the frame's source.
class AssayReportRows : public test::ResultPagesFixture {
protected:
    std::unique_ptr<HpvReport> Report(TAnalysisPCR& frame, int type) {
        // EXPECT is used because ASSERT can only return from a void function. The streamed front()
        // is evaluated only when the check fails, so it is not reached while boxes_ is empty.
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        return std::make_unique<HpvReport>(frame.AssayReportSourceOfFrame(), type, -1);
    }
    // The printed texts of the named object in print order, trimmed, a wrapped text on one line.
    static std::vector<std::string> Printed(const report::PreparedReport& p, const std::string& name) {
        std::vector<std::string> texts = p.Texts(name);
        // Line breaks become spaces before the trim, so a break at either end of the text
        // disappears too. Leading blanks are lost here; a check on indentation has to call Texts
        // directly.
        for (std::string& t : texts) t = TrimText(ReplaceAllText(t, "\n", " "));
        return texts;
    }
    static std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }
};

TEST_F(AssayReportRows, QpReportTellsEachTargetsVerdictWithoutTheControls) {
    TAnalysisPCR& frame = Open(test::QualitativePackageRun(), 0);
    const auto r = Report(frame, kQpReport);
    // ASSERT stops the test here, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(r->ResultCount(), 2);
    const std::string positive = r->Text("PositiveResult_str");
    const std::string negative = r->Text("NegativeResult_str");
    const HPV_Result& first = r->SampleResults[0];
    EXPECT_EQ(first.SampleName, "Пациент 1");
    EXPECT_EQ(Lines(first.TargetNames), (std::vector<std::string>{"Chlamydia", "Mycoplasma", "Ureaplasma", "Trichomonas"}));
    // The columns run in parallel: line k of QualitativeTexts is the verdict for line k of
    // TargetNames, so Chlamydia and Trichomonas are the positive ones.
    EXPECT_EQ(Lines(first.QualitativeTexts), (std::vector<std::string>{positive, negative, negative, positive}));
    EXPECT_EQ(first.RowCount, 4);
    // Nothing rose and the control neither: the page's invalid word stays.
    const std::string invalid = frame.AssayReportSourceOfFrame().InvalidText;
    // An empty word would let the comparisons below pass on blank cells.
    ASSERT_FALSE(invalid.empty());
    const HPV_Result& second = r->SampleResults[1];
    EXPECT_EQ(Lines(second.QualitativeTexts), (std::vector<std::string>{invalid, invalid}));

    const report::PreparedReport p = r->Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 2u);
    // The texts of both pages come back as one list: four rows of the first sample, then two of
    // the second.
    EXPECT_EQ(Printed(p, "Memo_NameResearch"),
              (std::vector<std::string>{"Chlamydia", "Mycoplasma", "Ureaplasma", "Trichomonas", "Chlamydia", "Mycoplasma"}));
    // Row numbers restart at 1 on the second sample's page.
    EXPECT_EQ(Printed(p, "Memo_N_tube"), (std::vector<std::string>{"1", "2", "3", "4", "1", "2"}));
    EXPECT_EQ(Printed(p, "Memo17"), (std::vector<std::string>{positive, negative, negative, positive, invalid, invalid}));
    // The qualitative column alone: no relative and no absolute column.
    EXPECT_TRUE(p.Texts("Memo15").empty());
    EXPECT_TRUE(p.Texts("Memo14").empty());
    EXPECT_EQ(Printed(p, "Memo_Research").front(), r->Text("NameReport_str"));
}

TEST_F(AssayReportRows, AzfReportListsTheLociInTheirRegionsWithTheirSquares) {
    TAnalysisPCR& frame = Open(test::AzfRun(), 0);
    const auto r = Report(frame, kAzfReport);
    ASSERT_EQ(r->ResultCount(), 1);
    // The internal and the material control take no row; the loci in the order of the regions.
    const HPV_Result& s = r->SampleResults[0];
    // The raw text is compared rather than its split lines, which also fixes the \r\n separator
    // and the one after the last row.
    EXPECT_EQ(s.TargetNames, "sY86\r\nsY84\r\nsY127\r\nsY254\r\n");
    EXPECT_EQ(s.AbsoluteTexts, "AZFa\r\nAZFa\r\nAZFb\r\nAZFc\r\n");
    // For this kit the relative column carries the short verdict and the absolute column the
    // region, so sY254 reads as AZFc with DEL.
    EXPECT_EQ(s.RelativeTexts, "N\r\nN\r\nN\r\nDEL\r\n");
    EXPECT_EQ(s.RowCount, 4);

    const std::string present = r->Text("azf_ResultNorm_str");
    const std::string deleted = r->Text("azf_ResultDel_str");
    for (const bool blackWhite : {false, true}) {
        // The same report is prepared twice with only this flag changed, so Prepare has to read
        // View on every call.
        r->View.BlackWhite = blackWhite;
        const report::PreparedReport p = r->Prepare(nullptr, "01.02.2024");
        EXPECT_EQ(Printed(p, "Memo_NameResearch"), (std::vector<std::string>{"sY86", "sY84", "sY127", "sY254"}));
        EXPECT_EQ(Printed(p, "Memo24"), (std::vector<std::string>{"AZFa", "AZFa", "AZFb", "AZFc"}));
        // Texts is used instead of Printed because trimming would hide the five leading blanks.
        // The record's N and DEL are printed here as full words.
        EXPECT_EQ(p.Texts("Memo15"), (std::vector<std::string>{"     " + present, "     " + present, "     " + present, "     " + deleted}));
        const auto squares = p.Find("Shape_azf");
        ASSERT_EQ(squares.size(), 4u);
        if (blackWhite) {
            // Without colour all four squares share one fill, so the deleted locus is told apart
            // by its words alone.
            for (const auto& square : squares) EXPECT_EQ(square.second->Fill, squares.front().second->Fill);
            EXPECT_NE(squares.back().second->Fill, report::FromBgr(0x0000FF));
        } else {
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(squares[k].second->Fill, report::FromBgr(0x00FF00)) << k;
            // The constant is in blue-green-red order, so 0x0000FF is pure red; green reads the
            // same in either order.
            EXPECT_EQ(squares[3].second->Fill, report::FromBgr(0x0000FF));
        }
    }
}

TEST_F(AssayReportRows, HlaReportMergesTheTestsOfOneSampleIntoOnePage) {
    test::FamilyRun run = test::HlaDqRun();
    // The second test is a copy of the first, with only its name and tube names replaced.
    TEST_INFO dqb1 = run.Tests[0];
    dqb1.Name_Test = "HLA DQB1";
    dqb1.Hla.Tube_Names = "0201;0302;ВК;-;-\r\n0501;0602;ВК;-;-\r\n";
    run.Tests.push_back(dqb1);
    for (std::size_t k = 0; k < 2; ++k) {
        test::FamilyTube tube = run.Tubes[k];
        tube.Test = 1;
        // Only the second copied tube continues the previous sample. The first one starts a new
        // sample, so the two tubes together give the second test one result of its own.
        tube.SameSampleAsPrevious = k == 1;
        run.Tubes.push_back(tube);
    }
    TAnalysisPCR& frame = Open(run, 0);
    // The frame still holds a separate result for each test; joining them into one record is the
    // report's work.
    ASSERT_GE(frame.Results.SampleInfo.size(), 2u);
    const std::string invalid = frame.AssayReportSourceOfFrame().InvalidText;
    const std::string dqa1 = SimplifyResultText(frame.Results.SampleInfo[0].ResultText, invalid);
    const std::string dqb1Genotype = SimplifyResultText(frame.Results.SampleInfo[1].ResultText, invalid);
    // This literal anchors the expectation, which is otherwise derived from the frame's own result
    // text.
    EXPECT_EQ(dqa1, "*0101,*0301");
    const auto r = Report(frame, kHlaDqReport);
    ASSERT_EQ(r->ResultCount(), 1);
    EXPECT_EQ(r->ListItems, (std::vector<std::string>{"Донор"}));
    const HPV_Result& s = r->SampleResults[0];
    EXPECT_EQ(s.TargetNames, "HLA DQA1\r\nHLA DQB1\r\n");
    EXPECT_EQ(s.RelativeTexts, dqa1 + "\r\n" + dqb1Genotype + "\r\n");
    EXPECT_EQ(s.RowCount, 2);
    EXPECT_EQ(s.TestsText, "HLA DQA1\r\n");  // each record keeps the tests of its own group

    const report::PreparedReport p = r->Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 1u);
    // The printed name drops the "HLA " that the record's target name keeps.
    EXPECT_EQ(Printed(p, "Memo_NameResearch"), (std::vector<std::string>{"DQA1", "DQB1"}));
    // Printed trims its texts, so the expected genotype is trimmed as well.
    EXPECT_EQ(Printed(p, "Memo15"), (std::vector<std::string>{dqa1, TrimText(dqb1Genotype)}));
    const auto cells = p.Find("Memo15");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_DOUBLE_EQ(cells[0].second->Box.Height, 32.0);
}

TEST_F(AssayReportRows, RhdReportConcludesFromTheSampleVerdictAndAControlShowsItsOwn) {
    TAnalysisPCR& frame = Open(test::RhdRun(), 0);
    const auto r = Report(frame, kRhdReport);
    ASSERT_EQ(r->ResultCount(), 3);
    struct Expected {
        const char* Sample;
        std::string Absolute, Relative, Conclusion;
    };
    const Expected expected[] = {
        {"Беременная 1", r->Text("Rhd_PositiveResult_str"), r->Text("Rhd_PosRes_str"), r->Text("Rhd_PositiveConclusion_str")},
        {"Беременная 2", r->Text("Rhd_NegativeResult_str"), r->Text("Rhd_NegRes_str"), r->Text("Rhd_NegativeConclusion_str")},
        // The control: its own verdict of the tubes, no conclusion.
        {"K+", "+", "", ""},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const HPV_Result& s = r->SampleResults[k];
        const Expected& e = expected[k];
        EXPECT_EQ(s.SampleName, e.Sample);
        EXPECT_EQ(s.TargetNames, "RHD тест\r\n") << e.Sample;
        // A blank value still takes its line: the control's relative column is just "\r\n", which
        // keeps the columns aligned row by row.
        EXPECT_EQ(s.AbsoluteTexts, e.Absolute + "\r\n") << e.Sample;
        EXPECT_EQ(s.RelativeTexts, e.Relative + "\r\n") << e.Sample;
        EXPECT_EQ(s.MedicInfo.Results_Analysis, e.Conclusion) << e.Sample;
        // The user's copy of the conclusion starts out equal to the computed one.
        EXPECT_EQ(s.MedicInfo.Results_Analysis_User, e.Conclusion) << e.Sample;
    }
    const report::PreparedReport p = r->Prepare(nullptr, "01.02.2024");
    ASSERT_EQ(p.Pages.size(), 3u);
    const std::string research = r->Text("Rhd_NameResearch_str");
    EXPECT_EQ(Printed(p, "Memo_NameResearch"), (std::vector<std::string>{research, research, research}));
    EXPECT_EQ(Printed(p, "Memo14"), (std::vector<std::string>{expected[0].Absolute, expected[1].Absolute, "+"}));
    EXPECT_EQ(Printed(p, "Memo15"), (std::vector<std::string>{expected[0].Relative, expected[1].Relative, ""}));
    // The control's page still prints the conclusion object, only with an empty text, hence three
    // entries.
    EXPECT_EQ(Printed(p, "Memo_ResultInfo"), (std::vector<std::string>{expected[0].Conclusion, expected[1].Conclusion, ""}));
    // No row numbers and no qualitative column; rows 72 high.
    EXPECT_TRUE(p.Texts("Memo_N_tube").empty());
    EXPECT_TRUE(p.Texts("Memo17").empty());
    EXPECT_DOUBLE_EQ(p.Find("Memo15").front().second->Box.Height, 72.0);
    EXPECT_EQ(Printed(p, "Memo12").front(), r->Text("Rhd_InterpretingResult_str"));
    EXPECT_EQ(Printed(p, "Memo19").front(), r->Text("Rhd_PosComment_str"));
}

TEST_F(AssayReportRows, SexReportNamesTheFetalSexAndAControlStaysBlank) {
    test::FamilyRun run = test::GenderRun();
    // The control differs from the copied tube only in its name, so its blank cells must come from
    // that name and not from other data.
    test::FamilyTube control = run.Tubes[1];
    control.Name = "К-";
    run.Tubes.push_back(control);
    TAnalysisPCR& frame = Open(run, 0);
    const auto r = Report(frame, kGenderReport);
    ASSERT_EQ(r->ResultCount(), 3);
    const std::string absolute[] = {r->Text("Gender_PositiveResult_str"), r->Text("Gender_NegativeResult_str"), ""};
    const std::string relative[] = {r->Text("Gender_PosRes_str"), r->Text("Gender_NegRes_str"), ""};
    for (std::size_t k = 0; k < 3; ++k) {
        const HPV_Result& s = r->SampleResults[k];
        EXPECT_EQ(s.AbsoluteTexts, absolute[k] + "\r\n") << s.SampleName;
        EXPECT_EQ(s.RelativeTexts, relative[k] + "\r\n") << s.SampleName;
        // The conclusion is empty for the two patients as well, unlike in the RhD report.
        EXPECT_EQ(s.MedicInfo.Results_Analysis, "") << s.SampleName;
    }
    // The sex report prints no conclusion unless asked.
    const report::PreparedReport p = r->Prepare(nullptr, "01.02.2024");
    EXPECT_EQ(Printed(p, "Memo14"), (std::vector<std::string>{absolute[0], absolute[1], ""}));
    EXPECT_EQ(Printed(p, "Memo15"), (std::vector<std::string>{relative[0], relative[1], ""}));
    // An empty list means the object is on no page at all; a blank cell would still appear as an
    // empty string, as the control's does above.
    EXPECT_TRUE(p.Texts("Memo_ResultInfo").empty());
    EXPECT_EQ(Printed(p, "Memo_NameResearch").front(), r->Text("Gender_NameResearch_str"));
}

}  // namespace
}  // namespace lumora
