// Result files of the families the result pages cover, opened in archive mode: the analysis
// runs by itself and the pages show the family's verdicts, in Russian and in English.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/result_pages_fixture.h"
#include "app/ui_helpers.h"
#include "support/list_choice.h"
#include "interpretation/melting_genotype.h"
#include "shell/main_state.h"
#include "testdefs/test_info.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"

namespace lumora {
namespace {

struct Language {
    int Id;
    const char* Invalid;       // the invalid-result word
    const char* Qualitative;   // the caption of the qualitative page's result column
    const char* Absolute;
    const char* Gmo;
    const char* Mutation;
    const char* MeltingPage;   // the caption of the melting peaks page
    const char* SettingsProblem;
    const char* Duplicates;     // the start of the duplicate-identifier warning
    const char* WeakMarker;     // the start of the marker warning
};

void PrintTo(const Language& language, std::ostream* out) { *out << (language.Id == 0 ? "Russian" : "English"); }

const Language kRussian{0, "недостоверно", "Качественный\n\rанализ", "Абсолютная\n\rКонцентрация", "% ГМИ",
                        "Анализ мутаций", "Kривая плавления", "Настройки этих тестов отсутствуют",
                        "Внимание! Одинаковые идентификаторы", "Внимание! Флуоресценция маркера"};
const Language kEnglish{1, "invalid", "Qualitative\n\ranalysis", "Absolute\n\rConcentration", "% GMO", "Mutation analysis",
                        "Melting curve", "The settings of these tests are missing", "Attention! Samples with the same identifier",
                        "Attention! The marker fluorescence"};

class ResultPages : public test::ResultPagesFixture, public ::testing::WithParamInterface<Language> {
protected:
    TAnalysisPCR& Open(const test::FamilyRun& run) { return ResultPagesFixture::Open(run, GetParam().Id); }
};

TEST_P(ResultPages, QualitativeTubesArePositiveNegativeOrInvalidByTheirControl) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::QualitativeRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 2);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "Pos");
    EXPECT_NE(g.Cell(2, 1), "-1.0");
    EXPECT_EQ(g.Cell(2, 2), "-1.0");
    EXPECT_NE(g.Cell(3, 2), "-1.0");  // the control rose
    EXPECT_EQ(g.Cell(4, 3), lang.Invalid);
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 1), "+");
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 2), "-");
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 3), lang.Invalid);
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 4), "+");
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 0), lang.Qualitative);
    EXPECT_TRUE(boxes_.empty());
}

TEST_P(ResultPages, QuantitiesOfTheSamplesFromTheStandards) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::QuantitativeRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 1);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 4), "X1");
    // X1 rises halfway between the 10^4 and 10^3 standards.
    const double x1 = frame.Data.ConcValue[static_cast<std::size_t>(frame.Data.Cell(0, 3))];
    EXPECT_GT(x1, 1500.0);
    EXPECT_LT(x1, 7000.0);
    EXPECT_EQ(g.Cell(4, 4), ValueToText4(x1, CurrentNumberSeparators()));
    EXPECT_EQ(g.Cell(2, 5), "-1.0");
    EXPECT_EQ(Painted(*frame.Grid_Result, 4, 0), lang.Absolute);
    EXPECT_TRUE(PageShown(frame, frame.Add_Standart));
    EXPECT_FALSE(PageShown(frame, frame.Mutation_Temperature));
}

TEST_P(ResultPages, GmoContentOfTheSamples) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::GmoRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 4);
    const ResultGrid& g = frame.ResultTable;
    // The standards show their own contents; "Soy A" lies between them; "Soy B" has no Hex rise.
    EXPECT_EQ(g.Cell(5, 1), "1.0");
    EXPECT_EQ(g.Cell(5, 2), "10.0");
    const double content = frame.Data.GmiContent[2];
    EXPECT_GT(content, 1.0);
    EXPECT_LT(content, 10.0);
    EXPECT_EQ(g.Cell(5, 3), FixedText(content, 4, 1, CurrentNumberSeparators()));
    EXPECT_FALSE(g.Cell(4, 3).empty());
    EXPECT_EQ(g.Cell(4, 4), "");
    EXPECT_EQ(g.Cell(5, 4), "0.0");
    EXPECT_EQ(Painted(*frame.Grid_Result, 5, 0), lang.Gmo);
}

TEST_P(ResultPages, TwoDyeGenotypesFromTheCycleDifference) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::MutationRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 5);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(2, 1), "+-");
    EXPECT_EQ(g.Cell(2, 2), "++");
    EXPECT_EQ(g.Cell(2, 3), "--");
    EXPECT_EQ(g.Cell(2, 4), "?");
    // The verdict cell shows the test's allele names.
    EXPECT_EQ(Painted(*frame.Grid_Result, 2, 1), "GA");
    EXPECT_EQ(Painted(*frame.Grid_Result, 2, 2), "GG");
    EXPECT_EQ(Painted(*frame.Grid_Result, 2, 3), "AA");
    EXPECT_EQ(Painted(*frame.Grid_Result, 2, 0), lang.Mutation);
}

TEST_P(ResultPages, MeltingGenotypesWithTheirPeaks) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::MeltingGenotypeRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 9);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(2, 1), "MTHFR melt");
    EXPECT_EQ(g.Cell(3, 1), "+");
    EXPECT_EQ(g.Cell(3, 2), "-");
    EXPECT_EQ(g.Cell(3, 3), "+-");
    EXPECT_EQ(g.Cell(3, 4), "?");
    EXPECT_EQ(Painted(*frame.Grid_Result, 3, 1), "CC");
    EXPECT_EQ(Painted(*frame.Grid_Result, 3, 3), "CT");
    EXPECT_EQ(Painted(*frame.Grid_Result, 3, 0), lang.Mutation);
    // The Fam peaks on the melting page, no internal control on the control page.
    EXPECT_EQ(frame.McTable.Cell(1, 2), "TT");
    EXPECT_EQ(frame.McTable.Cell(3, 2).substr(0, 2), "72");
    EXPECT_EQ(frame.BkTable.Cell(3, 1), "-");
    EXPECT_TRUE(PageShown(frame, frame.Mutation_Temperature));
    EXPECT_TRUE(PageShown(frame, frame.IC_melting));
    EXPECT_FALSE(PageShown(frame, frame.PR_melting));
    EXPECT_EQ(frame.Page_Result->tabText(frame.Page_Result->indexOf(frame.Mutation_Temperature)).toStdString(),
              lang.MeltingPage);
}

// The melting genotype page at the window's start size: each header caption seen lies within
// its column and the grid, the identifier's and the genotype column's whole, not cut at the
// column's edges, though the column is narrower than the caption's one line. (The "%" column
// lies beyond the grid's right edge, its caption too, until the grid is scrolled.)
TEST_P(ResultPages, TheMeltingGenotypeCaptionsAreDrawnWithinTheirColumns) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::MeltingGenotypeRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 9);
    ASSERT_EQ(frame.Page_Result->currentWidget(), frame.Ct_result);
    QHeaderView& header = *frame.Grid_Result->horizontalHeader();
    ASSERT_TRUE(test::WaitUntil([&] { return header.isVisible() && header.count() >= 3; }));
    test::TextRecorder device;
    header.viewport()->render(&device);
    std::map<int, QStringList> lines;
    for (const test::DrawnText& drawn : device.Drawn()) {
        if (drawn.Text.trimmed().isEmpty() || drawn.Box.left() >= header.viewport()->width()) continue;
        SCOPED_TRACE(drawn.Text.toStdString());
        const int section = header.logicalIndexAt(static_cast<int>(drawn.Box.center().x()));
        ASSERT_GE(section, 0);
        const int left = header.sectionViewportPosition(section);
        EXPECT_GE(drawn.Box.left(), left);
        EXPECT_LE(drawn.Box.right(), left + header.sectionSize(section));
        EXPECT_LE(drawn.Box.right(), header.viewport()->width());
        lines[section + 1] << drawn.Text.trimmed();
    }
    EXPECT_FALSE(lines[1].isEmpty()) << "the identifier's caption";
    EXPECT_EQ(lines[3].join(' ').toStdString(), lang.Mutation);
}

TEST_P(ResultPages, GenotypesAgainstTheMeltingStandardsWithTheirMatch) {
    TAnalysisPCR& frame = Open(test::MeltingStandardsRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 17);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(3, 1), "+-");
    EXPECT_EQ(g.Cell(3, 2), "+");
    EXPECT_EQ(g.Cell(3, 3), "-");
    EXPECT_EQ(Painted(*frame.Grid_Result, 3, 1), "GA");
    EXPECT_TRUE(PageShown(frame, frame.PR_melting));
    // Each tube matches its own genotype's standard best: a confidence and a score in percent.
    for (int row = 1; row <= 3; ++row) {
        const auto& fit = frame.Data.McStdMatch[static_cast<std::size_t>(row - 1)];
        std::string expected;
        McGenotypeConfidenceText(fit.data(), expected, 0.6, 0.4);
        EXPECT_EQ(frame.PrTable.Cell(2, row), expected) << row;
        EXPECT_GT(std::atoi(expected.c_str()), 0) << row;
        EXPECT_FALSE(frame.PrTable.Cell(4, row).empty()) << row;
        EXPECT_EQ(frame.PrTable.Cell(1, row), g.Cell(1, row));
    }
}

TEST_P(ResultPages, CpAllSamplesAndATestWithoutTargetNamesIsNamed) {
    const Language& lang = GetParam();
    TAnalysisPCR& frame = Open(test::CpAllRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 19);
    const ResultGrid& g = frame.ResultTable;
    EXPECT_EQ(g.Cell(1, 1), "Flu A\tFlu B\tIC");
    EXPECT_EQ(g.Cell(4, 1), "Pat 1 Resp panel");
    EXPECT_EQ(g.Cell(1, 2), "RSV\tIC");
    EXPECT_EQ(g.Cell(2, 2).substr(0, 2), "-\t");
    EXPECT_EQ(g.Cell(4, 3), "Pat 2 Resp panel");
    EXPECT_EQ(g.RowHeight(1), 3 * 17 + 30);
    // The records the reports read: values and names of every tube.
    EXPECT_EQ(frame.Results.TubeResults[0].Text2, "Flu A\tFlu B\tIC");
    EXPECT_EQ(frame.Results.TubeResults[0].Text1, g.Cell(2, 1));
    EXPECT_EQ(frame.Results.TubeResults[3].Position, 1);
    // The test without names is reported once; the other test's results are shown.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(lang.SettingsProblem, 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find("Bare panel (Tube_1_Names)"), std::string::npos) << boxes_[0];
    EXPECT_EQ(boxes_[0].find("Resp panel"), std::string::npos);
    EXPECT_EQ(g.Cell(4, 5), "Pat 3 Bare panel");
    frame.FillResultTable(0);
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_P(ResultPages, SamplesOfOneNameInOneTestAreWarnedAbout) {
    const Language& lang = GetParam();
    // Two samples "Pos" of the qualitative test; controls may repeat.
    test::FamilyRun qualitative = test::QualitativeRun();
    qualitative.Tubes[2].Name = "Pos";
    qualitative.Tubes.push_back(qualitative.Tubes[1]);
    qualitative.Tubes.back().Name = "K-";
    qualitative.Tubes.push_back(qualitative.Tubes[1]);
    qualitative.Tubes.back().Name = "K-";
    Open(qualitative);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(lang.Duplicates, 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find(" HSV qual."), std::string::npos) << boxes_[0];
}

TEST_P(ResultPages, AWeakMarkerIsWarnedAboutAfterTheLoad) {
    const Language& lang = GetParam();
    // The first tube of a Cp_All sample holds the marker in Fam and shows no more light there
    // than the other tube of its sample: the check after the load names its well.
    test::FamilyRun panel = test::CpAllRun();
    panel.Tests[0].CpAll.Tube_Names = "Marker;Flu B;IC;-;-\r\nRSV;-;IC;-;-\r\n";
    panel.Tests.pop_back();
    panel.Tubes.pop_back();
    panel.Tubes[0].Midpoint[0] = -1;
    Open(panel);
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes_.empty(); }, 10000));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(lang.WeakMarker, 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find(":  A1"), std::string::npos) << boxes_[0];
}

// A genotype group of two tubes gives the run a standard of its own: the curve of the tube
// that matched the group's standard best ("%6.1lf " a value) replaces the test's standard for
// the calls of that run and in its chart. It belongs to that run alone: the test keeps the
// kit's standard, so a second analysis gives the same calls and the result file saved
// afterwards holds the kit's standard.
class RefinedStandards : public test::ResultPagesFixture {};

TEST_F(RefinedStandards, AGroupOfTwoTubesRefinesTheStandardOfItsRunOnly) {
    test::FamilyRun run = test::MeltingStandardsRun();
    for (int k : {0, 1}) {
        test::FamilyTube twin = run.Tubes[static_cast<std::size_t>(k)];
        twin.Name += " 2";
        run.Tubes.push_back(twin);
    }
    const MeltCurve_auto before = run.Tests[0].MeltCurve;
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_TRUE(boxes_.empty()) << boxes_.front();
    const ResultGrid& g = frame.ResultTable;
    const auto calls = [&] { return std::vector<std::string>{g.Cell(3, 1), g.Cell(3, 2), g.Cell(3, 3), g.Cell(3, 4), g.Cell(3, 5)}; };
    const std::vector<std::string> first = calls();
    ASSERT_EQ(first[0], "+-");
    ASSERT_EQ(first[1], "+");
    ASSERT_EQ(first[2], "-");
    // The twins share their tube's curve, so either supplies the same values.
    const AnalysisFrameData& data = frame.Data;
    ASSERT_GT(data.McFinePointsCount, 0);
    const auto curve = [&](int tube) {
        const std::size_t fine = static_cast<std::size_t>(data.McFinePointsCount);
        std::vector<double> values;
        char buffer[32];
        for (std::size_t i = 0; i < fine; ++i) {
            std::snprintf(buffer, sizeof buffer, "%6.1f", data.McFineDerivative[static_cast<std::size_t>(tube) * fine + i]);
            values.push_back(std::strtod(buffer, nullptr));  // channel 0
        }
        return values;
    };
    // The chart's standards of the run: the refined heterozygote and first homozygote, the
    // test's own second homozygote (its group has one tube).
    const auto drawn = [&](int standard) {
        if (!frame.standartMC_ToolButton->isChecked()) frame.standartMC_ToolButton->click();
        const ChartSeries& s = frame.Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + data.TubeCount + standard)];
        std::vector<double> values;
        for (std::size_t k = 0; k < s.Y.size(); ++k) values.push_back(s.Y[k]);
        return values;
    };
    const auto kitCurve = [&](const std::string& text) {
        std::vector<double> values;
        std::string plain = text;
        std::replace(plain.begin(), plain.end(), ',', '.');
        std::istringstream in(plain);
        for (double v; in >> v;) values.push_back(v);
        return values;
    };
    EXPECT_EQ(drawn(0), curve(0));
    EXPECT_EQ(drawn(1), curve(1));
    EXPECT_EQ(drawn(2), kitCurve(before.Homozygote_2));
    EXPECT_NE(curve(0), kitCurve(before.Heterozygote));
    // The test keeps the kit's standards (the result file keeps a standard without its last
    // blank).
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    const auto expectKit = [&](const MeltCurve_auto& kept) {
        EXPECT_EQ(kept.Heterozygote, trimmed(before.Heterozygote));
        EXPECT_EQ(kept.Homozygote_1, trimmed(before.Homozygote_1));
        EXPECT_EQ(kept.Homozygote_2, trimmed(before.Homozygote_2));
    };
    expectKit(Test_Table[0].MeltCurve);
    // A second analysis starts from the same standards: the same calls and refined curves.
    frame.Make_AnalysisClick();
    EXPECT_EQ(calls(), first);
    EXPECT_EQ(drawn(0), curve(0));
    expectKit(Test_Table[0].MeltCurve);
    // The result file saved now holds the kit's standards: opened again, its test has them.
    const std::string saved = (dir_.Path() / "saved.r96").string();
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saved); };
    ASSERT_TRUE(frame.SaveResult_ButtonClick("SaveResult_Button"));
    file_ = saved;
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    expectKit(Test_Table[0].MeltCurve);
    EXPECT_EQ(calls(), first);
}

INSTANTIATE_TEST_SUITE_P(Languages, ResultPages, ::testing::Values(kRussian, kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.Id == 0 ? "Russian" : "English"; });

}  // namespace
}  // namespace lumora
