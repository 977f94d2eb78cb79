// Result files of the package families opened in archive mode: the analysis runs by itself and
// the family's page shows its rows, verdicts, conclusions and records, in Russian and English.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QToolButton>
#include <qcustomplot.h>
#include <cstdio>
#include <cstdlib>

#include "analysis/standard_curve.h"
#include "app/result_pages_fixture.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "reports/hpv_report.h"
#include "reports/ui/assay_report_forms.h"
#include "export/xml_protocol_file.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "shell/analysis_items.h"
#include "shell/other_preferences_model.h"
#include "testdefs/test_kinds.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

// Opens ready-made package runs through the result fixture and compares what the frame then holds:
// cells of the result grid, the tube and sample records, and the windows of the melting chart. A
// FamilyPages case runs once per language, while the HLA cases on windows, reports and export run
// with language 0 alone. The usual path is a run from the test namespace, Open(), a check of
// CurrentAnalysis, then the grid and the records filled from the same data. CurrentAnalysis is
// asserted first because column meanings differ between pages. Later steps in a test act on the
// same frame, so their order matters.
struct FamilyLanguage {
    int Id;
    const char* Invalid;
    const char* RhdPositive;    // the conclusions as the grid holds them ("@" for blanks)
    const char* RhdNegative;
    const char* Male;
    const char* Female;
    const char* ImmunityStatus;  // the evaluation's heading, blanks as "_"
    const char* ImmunityOutside;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FamilyLanguage. Without it a failing case would show its parameter as raw bytes.
void PrintTo(const FamilyLanguage& language, std::ostream* out) { *out << (language.Id == 0 ? "Russian" : "English"); }

const FamilyLanguage kFamilyRussian{0, "недостоверно", "RHD@плода@+", "RHD@плода@-", "Пол@плода@-@мужской", "Пол@плода@-@женский",
                        "Иммунный_статус_=_", "Иммунный статус отклоняется от нормы."};
const FamilyLanguage kFamilyEnglish{1, "invalid", "Fetal@RHD@+", "Fetal@RHD@-", "Fetal@gender@-@male", "Fetal@gender@-@female",
                        "Immune_status_=_", "The immune status is outside the norm."};

class FamilyPages : public test::ResultPagesFixture, public ::testing::WithParamInterface<FamilyLanguage> {
protected:
    // Hides the two-argument Open() of the base, hence the qualified call: an unqualified one
    // would find only this overload and not compile. It ties the language of the interface to the
    // language of the expected texts.
    TAnalysisPCR& Open(const test::FamilyRun& run) { return ResultPagesFixture::Open(run, GetParam().Id); }
    // Channel and tube count from 0 here, while the samples in the grid start at row 1. Tube 0 is
    // therefore compared with row 1.
    static double Conc(const TAnalysisPCR& frame, int channel, int tube) {
        return frame.Data.ConcValue[static_cast<std::size_t>(frame.Data.Cell(channel, tube))];
    }
};

TEST_P(FamilyPages, BiocenosisProbesBarsAndTheInvalidSample) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::BiocenosisRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 10);
    // The streamed front() is evaluated only when the check fails, that is when boxes_ holds at
    // least one text, so it is not called on an empty list.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    const ResultGrid& g = frame.ResultTable;
    // One grid cell holds a whole tube, a line per channel. The four names here must match the
    // four tab-separated values split from column 2 below.
    EXPECT_EQ(g.Cell(1, 1), "КВМ\r\nОБМ\r\nLactobacillus_spp.\r\nВК");
    const double control = Conc(frame, 0, 0);
    // A value above 5.0 means a cycle below 28, as (45 - 28) / 3.4 = 5.0.
    EXPECT_GT(control, 5.0);  // (45 - Ct) / 3.4 of an early rise
    const std::vector<std::string> values = SplitListItems(g.Cell(2, 1), "\t");
    ASSERT_EQ(values.size(), 4u);
    // The expected text is built from the computed value and the current separators, so a
    // different decimal separator does not break the check.
    EXPECT_EQ(values[0], FixedText(control, 5, 1, CurrentNumberSeparators()));
    EXPECT_NE(g.Cell(3, 1).find('\t'), std::string::npos);  // bars
    // rfind() with position 0 is a prefix test: it yields 0 only if the cell starts with this
    // text. What follows the prefix is left open.
    EXPECT_EQ(g.Cell(4, 1).rfind("Пациент~1 Флора~тест ", 0), 0u) << g.Cell(4, 1);
    EXPECT_EQ(g.Cell(1, 2), "Gardnerella_vaginalis\r\nMycoplasma_hominis");
    // Compares only what follows the first value. A cell without a tab would make substr() throw,
    // which also fails the test.
    EXPECT_EQ(g.Cell(2, 2).substr(g.Cell(2, 2).find('\t')), "\t-");
    EXPECT_EQ(g.Cell(3, 3), lang.Invalid);  // nothing rose, the internal control neither
    // The kit's flora groups come from its own language file, whatever the interface language.
    EXPECT_EQ(frame.Results.BiocenoseGroupNames[0], "Микоплазмы");
    EXPECT_DOUBLE_EQ(frame.Results.SampleInfo[0].Values[3], RoundToTenth(control));
    EXPECT_EQ(frame.Results.TubeResults[0].Text6, "pp");
    EXPECT_EQ(frame.Results.TubeResults[1].Position, 1);
}

TEST_P(FamilyPages, QualitativePackageVerdictsPerTarget) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::QualitativePackageRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 11);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "Chlamydia\tMycoplasma\tВК");
    EXPECT_EQ(g.Cell(4, 1), "+\t\u2013\t ");
    EXPECT_EQ(g.Cell(5, 1), "Пациент 1 ИППП~пакет");
    EXPECT_EQ(g.Cell(1, 2), "Ureaplasma\tTrichomonas\tВК");
    EXPECT_EQ(g.Cell(4, 2), "\u2013\t+\t ");
    // In the failed sample both targets get the verdict, while the place of the internal control
    // keeps its blank.
    EXPECT_EQ(g.Cell(4, 3), std::string(lang.Invalid) + "\t" + lang.Invalid + "\t ");
    EXPECT_EQ(frame.Results.TubeResults[1].Text4, g.Cell(4, 2));

    // The view menu hides the control channels: the internal control takes no line but still
    // decides the failed sample.
    ASSERT_TRUE(frame.Show_ControlChannel->isChecked());
    // trigger() flips a checkable action, so the check above is a precondition: from the unchecked
    // state this would show the channels instead of hiding them.
    frame.Show_ControlChannel->trigger();
    // g refers to the frame's own table, so it already shows the refilled rows and need not be
    // fetched again.
    EXPECT_EQ(g.Cell(1, 1), "Chlamydia\tMycoplasma");
    EXPECT_EQ(g.Cell(4, 1), "+\t\u2013");
    EXPECT_EQ(g.Cell(4, 3), std::string(lang.Invalid) + "\t" + lang.Invalid);
}

TEST_P(FamilyPages, AzfLociPresentAndDeleted) {
    TAnalysisPCR& frame = Open(test::AzfRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 14);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "ВК\tsY84\tsY86");
    EXPECT_EQ(g.Cell(3, 1), "N\tN\tN");
    EXPECT_EQ(g.Cell(3, 2), "+\tN\tDEL");
    EXPECT_EQ(g.Cell(6, 1), "Мужчина AZF тест");
    EXPECT_EQ(frame.Results.TubeResults[1].Text1, "+\tN\tDEL");
    // The material control's cycle.
    EXPECT_DOUBLE_EQ(frame.Results.SampleInfo[0].Values[1],
                     RoundToTenth(frame.Data.CtValue[static_cast<std::size_t>(frame.Data.Cell(0, 1))]));
    // Guards the equality above, which would also hold if both sides were zero because no cycle
    // was found.
    EXPECT_GT(frame.Results.SampleInfo[0].Values[1], 0.0);
}

TEST_P(FamilyPages, HlaDqAllelesAndGenotype) {
    TAnalysisPCR& frame = Open(test::HlaDqRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 13);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "0101\t0102\tВК");
    EXPECT_EQ(g.Cell(3, 1), "0101");
    EXPECT_EQ(g.Cell(3, 2), "0301");
    EXPECT_EQ(g.Cell(4, 1), "Донор HLA DQA1 *0101,*0301");
    // The genotype joins the alleles of two tubes: 0101 from row 1 and 0301 from row 2, each
    // marked with an asterisk and parted by a comma.
    EXPECT_EQ(frame.Results.SampleInfo[0].ResultText, "*0101,*0301");
    EXPECT_EQ(frame.McTable.Cell(1, 1), "Донор");
}

TEST_P(FamilyPages, HlaDrb1MarksAndGenotype) {
    TAnalysisPCR& frame = Open(test::HlaDrb1Run());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 8);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "01\t15");
    EXPECT_EQ(g.Cell(4, 1), "+");
    EXPECT_EQ(g.Cell(4, 2), "-");  // only the material control rose
    EXPECT_EQ(g.Cell(5, 1), "Донор HLA DRB1 *01,*15");
    EXPECT_EQ(frame.Results.SampleInfo[0].ResultText, "*01,*15");
    EXPECT_EQ(frame.Results.TubeResults[0].Text5, "+");
}

TEST_P(FamilyPages, HpvLoadsNormalisedToTheCellCount) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::HpvRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 12);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(3, 0), "5");
    EXPECT_EQ(g.Cell(1, 1), "HPV16\tHPV18\tКВМ\tВК");
    // Both loads are rounded before they are subtracted, and the order shows in the result: 5.26
    // and 4.94 give 5.3 - 4.9 = 0.4, whereas their raw difference of 0.32 would round to 0.3.
    const double hpv16 = RoundToTenth(Conc(frame, 0, 0));
    const double cells = RoundToTenth(Conc(frame, 2, 0));
    EXPECT_GT(hpv16, 4.0);
    // The load is the difference to the cell count raised by 5, the figure in the column's
    // heading: 5.3 against 4.9 gives 5.4. HPV18 gets a minus, and the cell count and the internal
    // control get blanks, followed by a closing tab.
    EXPECT_EQ(g.Cell(3, 1), TrimText(PrintFixed(5 + RoundToTenth(hpv16 - cells), 4, 1)) + "\t-\t \t \t");
    EXPECT_EQ(g.Cell(5, 1), "+\t-\t \t \t");
    EXPECT_EQ(g.Cell(6, 1), "Пациентка 1 ВПЧ тест");
    const std::string invalid = lang.Invalid;
    EXPECT_EQ(g.Cell(3, 2), invalid + "\t" + invalid + "\t \t \t");
    EXPECT_DOUBLE_EQ(frame.Results.SampleInfo[0].Values[1], cells);
}

TEST_P(FamilyPages, FetalRhdConclusionsAndTheControl) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::RhdRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 15);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "Fam\tHex\tRox");
    EXPECT_EQ(g.Cell(4, 1), "+\t+\t+");
    EXPECT_EQ(g.Cell(5, 1), std::string("Беременная 1 RHD тест ") + lang.RhdPositive);
    // The second patient starts at row 3. Only Hex is positive here, and that alone gives the
    // negative conclusion.
    EXPECT_EQ(g.Cell(4, 3), "-\t+\t-");
    EXPECT_EQ(g.Cell(5, 3), std::string("Беременная 2 RHD тест ") + lang.RhdNegative);
    std::string stored = lang.RhdPositive;
    // The record keeps ordinary blanks where the grid has marks: "Fetal@RHD@+" is stored as "Fetal
    // RHD +".
    std::replace(stored.begin(), stored.end(), '@', ' ');
    EXPECT_EQ(frame.Results.SampleInfo[0].Conclusion, stored);
    EXPECT_EQ(frame.Results.SampleInfo[2].ResultText, "+\t+\t+");
    // This record has the same three pluses as row 1 but no conclusion, so the signs alone do not
    // decide whether one is written.
    EXPECT_EQ(frame.Results.SampleInfo[2].Conclusion, "");
}

TEST_P(FamilyPages, FetalSexConclusions) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::GenderRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 16);
    const ResultGrid& g = frame.ResultTable;
    // The second channel is positive in both samples; the first one makes the difference, plus for
    // male and minus for female.
    EXPECT_EQ(g.Cell(3, 1), "+\t+");
    EXPECT_EQ(g.Cell(5, 1), std::string("Беременная 1 Пол плода ") + lang.Male);
    EXPECT_EQ(g.Cell(3, 2), "-\t+");
    EXPECT_EQ(g.Cell(5, 2), std::string("Беременная 2 Пол плода ") + lang.Female);
    EXPECT_EQ(frame.Results.TubeResults[1].Text4, "-\t+");
}

TEST_P(FamilyPages, ImmunityStatusOfEightMarkers) {
    const FamilyLanguage& lang = GetParam();
    TAnalysisPCR& frame = Open(test::ImmunityRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 18);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "IFNG");
    EXPECT_EQ(g.Cell(1, 8), "B2M");
    // Asserted before the reference below is taken, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(frame.Results.ImmunityList.size(), 1u);
    const ImmunityParams& params = frame.Results.ImmunityList[0];
    // The run has to reach 70.0 or more, and the conclusion expected next is the one for a status
    // outside the norm.
    EXPECT_GE(params.Result, 70.0);
    EXPECT_EQ(params.Conclusion, lang.ImmunityOutside);
    EXPECT_EQ(g.Cell(5, 1), "Пациент Иммунитет " + std::string(lang.ImmunityStatus) + PrintFixed(params.Result, 4, 1));
    EXPECT_EQ(frame.Results.SampleInfo[0].Conclusion, PrintFixed(params.Result, 4, 1) + " " + lang.ImmunityOutside);
    EXPECT_EQ(params.Values.size(), 24u);
    EXPECT_EQ(params.Colors.back(), 255);  // the state's colour from the test's settings
}

// The melting view of an HLA DQ test shows the windows and names of the melting group chosen
// in Box_typeMC; a window dragged there is written back into that group of the test only.
class HlaMeltingWindows : public test::ResultPagesFixture {};

TEST_F(HlaMeltingWindows, TheChosenGroupIsShownAndADraggedWindowGoesBackIntoIt) {
    test::FamilyRun run = test::HlaDqRun();
    // "~~" closes a group and ";" closes an entry, with "-" where an entry has no temperatures.
    // The blank before ";" matters to the test: a rewritten group comes back without it, so an
    // exact match with group0 proves that this part was not written anew.
    const std::string group0 = "60.0 61.0 62.0 ;70.0 71.0 72.0 ;-;-;~~";
    run.Tests[0].Hla.HLA_MC = group0 + "63.0 64.0 65.0 ;73.0 74.0 75.0 ;-;-;~~";
    run.Tests[0].Hla.HLA_MC_Names = "A1;B1;C1;~~A2;B2;C2;~~";
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 13);
    frame.MC_Button->setChecked(true);
    // setChecked() sends no click, so the handler is run by hand. The same goes for the list
    // below, where setting the index does not close it.
    frame.HlaDQ_GroupClick();
    ASSERT_TRUE(frame.Box_typeMC->isEnabled());
    frame.ViewPick_ToolButton->setChecked(true);
    frame.Fluor_Type->setCurrentIndex(0);
    frame.Box_typeMC->setCurrentIndex(3);  // group "2", the second of the test
    frame.Box_typeMCCloseUp();
    frame.DrawFluorCurves();
    // Returns a copy of the series as it stands at the call, so each call after a redraw sees the
    // new points.
    const auto line = [&](int series) { return frame.Chart.Series[static_cast<std::size_t>(series)]; };
    ASSERT_TRUE(line(FluorChart::kMc0).Active);
    // The three temperatures of the chosen group's first entry, 63.0 64.0 65.0, land in three
    // separate series; group 1 would have given 60.0 61.0 62.0.
    EXPECT_EQ(line(FluorChart::kMc0).X.front(), 63.0);
    EXPECT_EQ(line(FluorChart::kMc1).X.front(), 64.0);
    EXPECT_EQ(line(FluorChart::kThreshold).X.front(), 65.0);
    EXPECT_EQ(frame.Chart.WindowLabels[0].Caption, "A2");
    EXPECT_EQ(frame.Chart.WindowLabels[2].Caption, "C2");

    // Drag the first window to the middle of the chart.
    frame.WindowDrag = true;
    // The drag state is set directly, so the move event below continues a drag of window 0 without
    // a press before it.
    frame.HotWindow = 0;
    const QPointF at(frame.Fluor_Chart->width() / 2.0, frame.Fluor_Chart->height() / 2.0);
    // A move event names no button of its own; the held left button goes into the set of pressed
    // buttons, as Qt does it.
    QMouseEvent move(QEvent::MouseMove, at, frame.Fluor_Chart->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    frame.Fluor_ChartMouseMove(&move);
    const double x = frame.Data.McTempWindow[0];
    // Makes sure the window really moved. Otherwise the text expected below could match without
    // the drag having changed any temperature.
    ASSERT_NE(x, 63.0);
    const std::string& text = Test_Table[0].Hla.HLA_MC;
    EXPECT_EQ(text.substr(0, group0.size()), group0);  // the other group is left alone
    char lower[64];
    // Only the first temperature differs from the text set above: with x = 71.2 the group starts
    // "71.2 64.0 65.0;". The blanks before ";" are gone because the group was written anew.
    std::snprintf(lower, sizeof lower, "%4.1f 64.0 65.0;73.0 74.0 75.0;-;-;~~", x);
    EXPECT_EQ(text.substr(group0.size()), lower);
    // The next drawing reads the stored group again, not what the frame holds.
    frame.Data.McTempWindow[0] = 1.0;
    frame.DrawFluorCurves();
    // strtod() stops after the first number of the text, which gives the temperature as stored
    // with one decimal. Comparing with x itself could fail on the digits lost in storing.
    EXPECT_EQ(line(FluorChart::kMc0).X.front(), std::strtod(lower, nullptr));
}

// A donor typed for both HLA loci: the HLA report and the XML protocol asked for on either page
// read the genotypes of both, whichever page the run was opened on.
class HlaBothLoci : public test::ResultPagesFixture {
protected:
    // Merges two runs into one. The DRB1 test is appended as the second test, so its tubes must be
    // pointed at index 1; with their old index they would be counted to the DQ test.
    static test::FamilyRun Run() {
        test::FamilyRun run = test::HlaDqRun();
        const test::FamilyRun drb1 = test::HlaDrb1Run();
        run.Tests.push_back(drb1.Tests[0]);
        for (test::FamilyTube tube : drb1.Tubes) {
            tube.Test = 1;
            run.Tubes.push_back(tube);
        }
        return run;
    }
};

TEST_F(HlaBothLoci, TheReportAndTheProtocolOfEitherPageHoldBothGenotypes) {
    TAnalysisPCR& frame = Open(Run(), 0);
    // The DQ test comes first: the run opens on the DQ page, and no DRB1 page was filled yet.
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 13);
    std::vector<std::string> rows;
    int reportType = -1;
    // Takes the place of showing the form and copies what the report holds. The rows are appended,
    // which is why they are cleared before each case.
    frame.RunAssayReportForm = [&](PatientReportForm& form) {
        auto* hpv = dynamic_cast<TForm_HpvReport*>(&form);
        ASSERT_TRUE(hpv);
        reportType = hpv->Report().ReportType;
        for (const HPV_Result& r : hpv->Report().SampleResults) rows.push_back(r.SampleName + ": " + r.RelativeTexts);
    };
    frame.RunXmlProtocolForm = [](TForm_XMLResult&) {};
    auto* report = frame.findChild<QToolButton*>("HLA_ToolButton");
    ASSERT_TRUE(report);
    struct Case {
        bool Report;  // else the XML protocol
        int Page;
    };
    // The protocol on page 13 has to come first, while the DRB1 page is still unfilled. The page
    // changes only once, before the third case.
    const Case cases[] = {{false, 13}, {true, 13}, {true, 8}, {false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Report ? "report" : "protocol") + " on page " + std::to_string(c.Page));
        if (c.Page != frame.Selection.CurrentAnalysis) {
            frame.TypeANALYSIS->setCurrentIndex(AnalysisItemOfKind(TestKind::Hla));
            frame.TypeANALYSISCloseUp();
            ASSERT_EQ(frame.Selection.CurrentAnalysis, c.Page);
        }
        rows.clear();
        if (c.Report) {
            report->click();
            // The merged page of the donor: one row per locus.
            EXPECT_EQ(reportType, c.Page == 8 ? 3 : 2);
            // One entry for the donor, with the DQ genotype first on both pages.
            EXPECT_EQ(rows, std::vector<std::string>{"Донор: *0101,*0301\r\n*01,*15\r\n"});
        } else {
            frame.xml_protocolClick();
        }
        // What the protocol and the report read: the genotype of each of the donor's groups.
        std::vector<std::string> genotypes;
        // Records without a genotype are skipped. The comparison with exactly two entries also
        // catches a genotype that was gathered twice.
        for (const auto& info : frame.Results.SampleInfo)
            if (!info.ResultText.empty()) genotypes.push_back(info.ResultText);
        EXPECT_EQ(genotypes, (std::vector<std::string>{"*0101,*0301", "*01,*15"}));
        // The frame is shared by the cases, so a mode left set would carry over into the next one.
        EXPECT_EQ(frame.HlaPassMode, 0);
    }
}

// The LIS package of the donor carries the genotypes of both loci, whichever page is shown, and
// so does the protocol the outside library renders the report pictures from.
TEST_F(HlaBothLoci, TheLisPackageOfEitherPageHoldsBothGenotypes) {
    TAnalysisPCR& frame = Open(Run(), 0);
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 13);
    OtherPreferenceState& other = OtherPreferences();
    // A copy, because other refers to the shared preferences, which are changed below and put back
    // at the end.
    const OtherPreferenceState saved = other;
    other.Members.ExportDirPath = (dir_.Path() / "lis").string();
    std::filesystem::create_directories(dir_.Path() / "lis");
    other.Members.ForbidName = true;
    const auto pictures = [](bool on) {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "LIS"), true));
        registry.WriteString("Add_PDF_Image", on ? "yes" : "no");
        registry.CloseKey();
    };
    pictures(true);
    ::setenv("LUMORA_PLUGIN_DIR", LUMORA_TEST_REPORT_LIBRARY_DIR, 1);
    // The number becomes the name of the package file, so "pictures", "hla13" and "hla8" do not
    // overwrite one another.
    frame.Data.ProtocolNumber = "pictures";
    // The outcome is kept and checked only after the plugin directory and the picture setting are
    // put back, so a failed export does not leave them behind.
    const bool exported = frame.ExportQuorvexLIS_ButtonClick();
    ::unsetenv("LUMORA_PLUGIN_DIR");
    pictures(false);
    EXPECT_TRUE(exported) << (boxes_.empty() ? std::string() : boxes_.back());
    const std::string protocol = test::ReadFileBytes(XmlProtocolFileName());
    for (const char* genotype : {R"(<item name="genotype" value="*0101,*0301"/>)", R"(<item name="genotype" value="*01,*15"/>)"})
        EXPECT_NE(protocol.find(genotype), std::string::npos) << genotype;

    for (const int page : {13, 8}) {
        SCOPED_TRACE("page " + std::to_string(page));
        if (page != frame.Selection.CurrentAnalysis) {
            frame.TypeANALYSIS->setCurrentIndex(AnalysisItemOfKind(TestKind::Hla));
            frame.TypeANALYSISCloseUp();
            ASSERT_EQ(frame.Selection.CurrentAnalysis, page);
        }
        frame.Data.ProtocolNumber = "hla" + std::to_string(page);
        ASSERT_TRUE(frame.ExportQuorvexLIS_ButtonClick());
        // The package is written in code page 1251 and converted here, so that the search and the
        // failure message work on UTF-8 text.
        const std::string package =
            platform::Cp1251ToUtf8(test::ReadFileBytes(dir_.Path() / "lis" / (frame.Data.ProtocolNumber + ".xml")));
        // The package splits a genotype into its alleles: "*0101,*0301" becomes the entries _0 and
        // _1 under the name of the locus. The last entry is a single mark of the DRB1 test with
        // its own value.
        for (const char* genotype : {R"(<test id="HLA DQA1\_0" value="*0101"/>)", R"(<test id="HLA DQA1\_1" value="*0301"/>)",
                                     R"(<test id="HLA DRB1\_0" value="*01"/>)", R"(<test id="HLA DRB1\_1" value="*15"/>)",
                                     R"(<test id="HLA DRB1\01" value="21.7">)"})
            EXPECT_NE(package.find(genotype), std::string::npos) << genotype << "\n" << package;
        EXPECT_EQ(frame.HlaPassMode, 0);
    }
    other = saved;
}

// The lambda gives the cases readable endings, Russian and English, in place of 0 and 1.
// GoogleTest requires these names to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Languages, FamilyPages, ::testing::Values(kFamilyRussian, kFamilyEnglish),
                         [](const ::testing::TestParamInfo<FamilyLanguage>& info) { return info.param.Id == 0 ? "Russian" : "English"; });

}  // namespace
}  // namespace lumora
