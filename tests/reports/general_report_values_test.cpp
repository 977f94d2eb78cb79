// The values the general report prints for its variables, and the tables it keeps for the copy.
#include <gtest/gtest.h>

#include "reports/general_report_template.h"
#include "report_fixture.h"
#include "shell/number_format.h"
#include "shell/value_text.h"

namespace lumora {
namespace {

using test::ReportFixture;

// The marker text tells a variable the handler does not know, which leaves it in place, from one
// that is answered with an empty string. Asking is not free of effects: some names also add to the
// tables kept for the copy or empty them.
std::string Ask(GeneralReport& r, const std::string& name) {
    std::string value = "<untouched>";
    r.frxReportGetValue(name, value);
    return value;
}

// The handler takes its row from the data set's current record, counted from zero, so the row must
// be set before a value is asked for.
void SetRow(GeneralReport& r, const char* set, int row) { r.frxReport.FindDataSet(set)->RecNo = row; }

class GeneralReportValues : public ::testing::Test {
protected:
    // The separators are set globally, not on the report, and one test below switches to a comma.
    // Setting them before each test keeps the tests independent of their order.
    void SetUp() override { SetNumberSeparators({".", ""}); }
    ReportFixture f;
};

TEST_F(GeneralReportValues, CyclesAreRoundedLikeTheOriginalPerColumn) {
    f.SetTube(0, "S", 0, 0x11111, 23.25);
    // SetTube has filled Fam; the other four channels get the same Ct, so a difference between the
    // printed texts can come from the column's rounding alone.
    for (int c = 1; c < 5; ++c) f.Frame.CtValue[static_cast<std::size_t>(f.Frame.Cell(c, 0))] = 23.25;
    auto r = f.Report(0x20000);
    SetRow(*r, kTubeRows, 0);
    // 23.25 / 0.1 lies just below 232.5: the rounded columns give 23.2, the direct one 23.3.
    EXPECT_EQ(Ask(*r, "Ct_Fam"), "23.2");
    EXPECT_EQ(Ask(*r, "Ct_Hex"), "23.2");
    EXPECT_EQ(Ask(*r, "Ct_Rox"), "23.3");
    EXPECT_EQ(Ask(*r, "Cy55"), "23.3");
    // A Ct of zero counts as no reading and prints as an empty cell rather than 0.0.
    f.Frame.CtValue[0] = 0.0;
    r = f.Report(0x20000);
    SetRow(*r, kTubeRows, 0);
    EXPECT_EQ(Ask(*r, "Ct_Fam"), "");
}

TEST_F(GeneralReportValues, AllChannelModesAndTheCtBorderOfTheNormalisedKind) {
    f.Tests[0].Type_Analysis = TestKind::RelativeNorm;
    f.Tests[0].Coeff_CpBorder[0] = 30.0;
    f.SetTube(0, "S", 0, 0x11, 32.0);
    f.Frame.CtValue[static_cast<std::size_t>(f.Frame.Cell(1, 0))] = 28.0;
    f.Frame.ConcValue[static_cast<std::size_t>(f.Frame.Cell(1, 0))] = 2500.0;
    // Mode 2 prints signs and mode 3 concentrations in the same Ct columns. The mode is copied
    // with Base when a report is made, so changing it takes a new report.
    f.Base.BoxAllChannelItem = 2;
    auto r = f.Report(0x10000);
    SetRow(*r, kTubeRows, 0);
    EXPECT_EQ(Ask(*r, "Ct_Fam"), "-");  // a Ct above the border counts as negative
    EXPECT_EQ(Ask(*r, "Ct_Hex"), "+");
    f.Base.BoxAllChannelItem = 3;
    r = f.Report(0x10000);
    SetRow(*r, kTubeRows, 0);
    // The expected text comes from the shared formatter, so this pins which routine the column
    // uses, not how the number looks.
    EXPECT_EQ(Ask(*r, "Ct_Hex"), ValueToTextNumber(2500.0));
    // The mask 0x11 leaves Rox unused, and an unused channel prints a dash in the concentration
    // mode.
    EXPECT_EQ(Ask(*r, "Ct_Rox"), "-");
}

TEST_F(GeneralReportValues, TheCopiedResultsTableFollowsThePrintedColumns) {
    f.SetTube(0, "S1", 0, 0x21, 21.04);
    // The sequence '_' inside a sample name stands for a space and is replaced in print and copy
    // alike.
    f.SetTube(1, "S'_'2", 0, 0x21, -1.0);
    f.Frame.CtValue[static_cast<std::size_t>(f.Frame.Cell(1, 0))] = 30.0;
    f.Frame.ConcValue[0] = 5.0e4;
    f.Base.Channels = {0, 1};
    auto r = f.Report(16);
    r->MainTableText = "old";
    // N_pump prints nothing here, but asking for it empties the copied table, so it has to come
    // before the rows.
    EXPECT_EQ(Ask(*r, "N_pump"), "");
    EXPECT_EQ(r->MainTableText, "");
    for (int row = 0; row < 2; ++row) {
        SetRow(*r, kTubeRows, row);
        // The copy grows in the order of asking, N_num opening a new line and the other names
        // adding a cell each. Another order of the names would shift the columns.
        for (const char* name : {"N_num", "Identificator", "Ct_Fam", "Ct_Hex", "Concentration_Fam"}) Ask(*r, name);
    }
    // The second tube has no Ct in the target or in the control, so both Ct cells stay empty and
    // the result is given as invalid.
    EXPECT_EQ(r->MainTableText, "\r\n\tA1\tS1  (HCV quant)\t21.0\t30.0\t50000\r\n\tA2\tS 2  (HCV quant)\t\t\tнедостоверно");
}

TEST_F(GeneralReportValues, GmoContentTexts) {
    // Larger values lose their fraction first: 15.7 prints 15, and 22.9 counts as 22 and goes to
    // the nearer five, 20, while 23.0 goes to 25. Results above 100 are held at 100, and 0.05 is
    // already too little to print.
    const std::pair<double, const char*> cases[] = {{0.05, "-"}, {0.0, "-"}, {15.7, "15"}, {22.9, "~ 20"}, {23.0, "~ 25"},
                                                    {100.0, "~ 100"}, {250.0, "~ 100"}, {3.46, "3.5"}};
    for (const auto& [value, text] : cases) {
        f.Frame.GmiContent[0] = value;
        auto r = f.Report(4096);
        SetRow(*r, kTubeRows, 0);
        EXPECT_EQ(Ask(*r, "GMI"), text) << value;
    }
    // A negative content means there is no value, and then the mark decides between a question
    // mark and an empty cell.
    f.Frame.GmiContent[0] = -1.0;
    f.Frame.GmiMark[0] = 1;
    auto r = f.Report(4096);
    EXPECT_EQ(Ask(*r, "GMI"), "?");
    f.Frame.GmiMark[0] = 0;
    r = f.Report(4096);
    EXPECT_EQ(Ask(*r, "GMI"), "");
}

TEST_F(GeneralReportValues, RunInformationMethodAndSettingsLines) {
    // Of the three switches just this one is on, so a single B stands in the brackets of both
    // lines.
    f.Base.BaseLineDown = true;
    f.Base.FitDown = false;
    f.Base.ANormDown = false;
    f.Base.ThresholdCt = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    f.Base.CpCtMethodItem = 2;
    f.Base.CriteriaPcr = 10;
    f.Base.CoefThresholdDefault = 6;
    f.Base.ThresholdPositive = 7;
    f.Base.ThresholdValidity = 5;
    SetNumberSeparators({",", ""});
    auto r = f.Report(0);
    // The texts belong to one report object, so the next report below needs its method_str set
    // again.
    r->ReportTexts.Set("Manual_str", "Пороговый");
    r->ReportTexts.Set("method_str", "Метод:");
    r->ReportTexts.Set("Ct_str", "Ct");
    // The thresholds keep their points whatever the user's decimal separator.
    EXPECT_EQ(Ask(*r, "method_Analysis"), "Пороговый (B)   Threshold: { 0.1, 0.2, 0.3, 0.4, 0.5}");
    EXPECT_EQ(Ask(*r, "settings"), "Метод:  Ct(B), cr=10, vt=6, tp=7, tv=5");
    f.Base.CpCtMethodItem = 1;  // the separator names no method
    r = f.Report(0);
    r->ReportTexts.Set("method_str", "Метод:");
    EXPECT_EQ(Ask(*r, "settings"), "Метод: (B), cr=10, vt=6, tp=7, tv=5");
    f.Base.TestTypes.Enabled = false;
    r = f.Report(0);
    EXPECT_EQ(Ask(*r, "TEST_NAME"), "...");
    // A name the handler does not know must leave the caller's value alone.
    EXPECT_EQ(Ask(*r, "unknown"), "<untouched>");
}

TEST_F(GeneralReportValues, ProgramLineRemarksAndCycleCounts) {
    auto r = f.Report(0);
    SetRow(*r, kProgramRows, 0);
    EXPECT_EQ(Ask(*r, "textProgram"), "1.   95.0 °C  -  хранение");
    // The heading of the program list is served under its own name, so row 0 above is already the
    // first level.
    EXPECT_EQ(Ask(*r, "ProgramName"), "Standard  (25мкл)");
    EXPECT_EQ(Ask(*r, "Level_Remark"), "");
    EXPECT_EQ(Ask(*r, "num_cycles"), "");
    SetRow(*r, kProgramRows, 1);
    EXPECT_EQ(Ask(*r, "textProgram"), "2.   95.0 °C  -  0:00:10");
    // Gradients are kept in hundredths like the temperatures: 150 prints as 1.50, and a zero
    // gradient prints no remark.
    EXPECT_EQ(Ask(*r, "Level_Remark"), "( 1.50 )");
    EXPECT_EQ(Ask(*r, "num_cycles"), "*40");
}

TEST_F(GeneralReportValues, ReplicateStatisticsAndTheirCopy) {
    ReplicateGroupTables& rep = f.Frame.Replicates;
    rep.ReplicateGroupCount = 1;
    rep.ReplicateGroupWells = {"A1,A2"};
    rep.ReplicateGroupSample = {"S'_'1"};
    rep.ReplicateMeanCt[0] = 21.55;
    // The tables hold 96 groups for each channel, so 3 * 96 is group 0 of Cy5 and 4 * 96 is group
    // 0 of Cy5.5.
    rep.ReplicateCvCt[static_cast<std::size_t>(3 * 96)] = 1.2;
    rep.ReplicateCvCt[static_cast<std::size_t>(4 * 96)] = 2.4;
    auto r = f.Report(0x20000);
    SetRow(*r, kStatisticRows, 0);
    r->StatTableText = "old";
    // The statistics heading empties the copy when it prints.
    report::Component* heading = r->frxReport.Find("Memo12");
    ASSERT_NE(heading, nullptr);
    r->frxReportBeforePrint(*heading);
    EXPECT_EQ(r->StatTableText, "");
    EXPECT_EQ(Ask(*r, "Group_copy"), "A1,A2");
    EXPECT_EQ(Ask(*r, "Name_copy"), "S 1");
    EXPECT_EQ(Ask(*r, "ct_fam_copy"), "21.6");
    EXPECT_EQ(Ask(*r, "ct_hex_copy"), "-");
    // The Cy5.5 deviation is its own, although the name holds the Cy5 one.
    EXPECT_EQ(Ask(*r, "sigmaCt_cy55"), "2.4");
    EXPECT_EQ(Ask(*r, "sigmaCt_cy5"), "1.2");
    // The cells stand in the order they were asked for, which puts the Cy5.5 deviation 2.4 before
    // the Cy5 one. The Hex mean was not set and shows as a dash.
    EXPECT_EQ(r->StatTableText, "\r\n\tA1,A2\tS 1\t21.6\t-\t2.4\t1.2");
}

TEST_F(GeneralReportValues, TwoLocusRowsAndGenotypeNamesOfTheCopy) {
    f.Tests[0].Name_Test = "CHEK2:1100delC/IVS2+1G>A";
    f.Tests[0].Type_Analysis = 768;
    f.SetTube(0, "Pat", 0, 0x1, -1.0);
    f.Frame.McGenotype[0] = "+-";
    f.Frame.McPeaks[0][0] = {61.25, 0.0};
    auto r = f.Report(768);
    SetRow(*r, kTubeRows, 0);
    EXPECT_EQ(Ask(*r, "Identificator"), "Pat  (CHEK2:1100delC)\r\nPat  (CHEK2:)IVS2+1G>A");
    // The sample text asked for above has gone into the copy as well, so it is cleared to leave
    // just what Tm_Fam adds.
    r->MainTableText.clear();
    EXPECT_EQ(Ask(*r, "Tm_Fam"), "61.3");
    // The handler returns the temperature alone, but the copy gets the genotype's names in a cell
    // before it. The second peak is zero and prints nothing.
    EXPECT_EQ(r->MainTableText, "\tIns~G Ins~A\t61.3");
    SetRow(*r, kTestRows, 1);
    // Test 0 has two loci, so row 1 of the test rows is its second locus and not a second test.
    EXPECT_EQ(Ask(*r, "id_TEST"), "0\\1");
    EXPECT_EQ(Ask(*r, "name_TEST"), "CHEK2:IVS2+1G>A");
}

TEST_F(GeneralReportValues, ProtocolOrderRowsWithoutAWellReadTubeZero) {
    f.SetTube(0, "first", 0, 0x1, 20.0);
    f.Base.Modes.LocateRow = false;
    f.Base.Modes.LocateProtocol = true;
    auto r = f.Report(0);
    SetRow(*r, kTubeRows, 50);  // the fixture's protocol names wells only in its first 20 rows
    // Rows from 20 on have no well, given as -1, and the report then falls back to tube 0 instead
    // of indexing with a negative number.
    EXPECT_EQ(Ask(*r, "N_num"), "A1");
    f.Base.Modes.LocateProtocol = false;
    f.Base.Modes.LocateColumn = true;
    r = f.Report(0);
    SetRow(*r, kTubeRows, 1);
    // By columns the second row is the well below, B1; by rows it would be A2.
    EXPECT_EQ(Ask(*r, "N_num"), "B1");
}

}  // namespace
}  // namespace lumora
