// What the general report's constructor builds from the open analysis: the report method, the
// tests and sub-tests, the samples table, the program lines, the dataset rows and the boxes that
// may be used.
#include <gtest/gtest.h>

#include "reports/general_report_template.h"
#include "report_fixture.h"

namespace lumora {
namespace {

using test::ReportFixture;

// The set must be one the report holds, since the pointer found is used without a check.
int Rows(const GeneralReport& r, const char* set) { return r.frxReport.FindDataSet(set)->RangeEndCount; }

TEST(GeneralReportLists, TheMethodFollowsTheAnalysisKind) {
    // A kind is matched as a whole value, not bit by bit: 4096 gives 4 and 8192 gives 10, but
    // their sum 0x3000 gives 11. Kinds without an entry of their own, here 0x5000 and 2, fall back
    // to 0, which is also the method of kinds 0 and 16.
    const std::pair<int, int> cases[] = {{0, 2},     {1, 1},      {16, 0},      {64, 3},      {512, 5},  {768, 7},
                                         {784, 17},  {1024, 8},   {1040, 13},   {1280, 9},    {4096, 4}, {8192, 10},
                                         {0x3000, 11}, {0x4000, 12}, {0x6000, 18}, {0x10000, 6}, {0x20000, 6}, {0x30000, 6},
                                         {0x5000, 0},  {2, 0}};
    // The hex switch reaches just the failure message, where the kind is easier to match with the
    // table.
    for (const auto& [kind, method] : cases) EXPECT_EQ(ReportMethodOfKind(kind), method) << std::hex << kind;
}

TEST(GeneralReportLists, TestsOfTheListAreTakenOnlyWhenTheTableHoldsThem) {
    ReportFixture f;
    f.CountTest = 2;
    // The slash parts two loci, so under kind 768 this one test becomes two report tests, keyed
    // 1\0 and 1\1.
    f.Tests[1].Name_Test = "CHEK2:1100delC/IVS2+1G>A";
    f.Tests[1].Type_Analysis = 768;
    // An index the table does not hold (a damaged protocol) is passed over.
    f.Base.TestTypes.Items = {0, 1, 7, TestTypeList::kSeparator, TestTypeList::kAllTests};
    // With CountTest at 2 only the indexes 0 and 1 can name a test. The separator and the
    // all-tests entry are list items without a test behind them and give no key either, which
    // leaves one row for test 0 and two for test 1.
    auto report = f.Report(768);
    EXPECT_EQ(report->ReportMethod, 7);
    EXPECT_EQ(report->ReportTests, (std::vector<std::string>{"0", "1\\0", "1\\1"}));
    EXPECT_EQ(Rows(*report, kTestRows), 3);
    // The two loci live in the keys alone; they do not make a sub-test entry.
    EXPECT_TRUE(report->SubTests.empty());
}

TEST(GeneralReportLists, SubTestsComeFromTheFamilysTargetLists) {
    ReportFixture f;
    f.CountTest = 3;
    TEST_INFO& hla = f.Tests[0];
    hla.Name_Test = "HLA";
    hla.Type_Analysis = TestKind::Hla;
    // Each line belongs to a tube and semicolons part its names. Names are trimmed, and a dash or
    // a blank gives no sub-test. Of the first line's six fields just the first and the third come
    // through; DQB1 and extra, which stand behind the blank, do not.
    hla.Hla.Tube_Names = " DRB1*01 ; - ;DQA1;;DQB1;extra\r\nB27\r\n";
    hla.Hla.Count_tubes = 2;
    auto report = f.Report(1024);
    ASSERT_EQ(report->SubTests.size(), 1u);
    EXPECT_EQ(report->SubTests[0].Names, "DRB1*01\r\nDQA1\r\nB27\r\n");
    // The number behind the backslash counts the names that were kept, not the fields: DQA1 is the
    // third field of its line but gets 0\1. Code that goes from a key back to a tube must not read
    // it as a field position.
    EXPECT_EQ(report->SubTestKeys, (std::vector<std::string>{"0\\0", "0\\1", "0\\2"}));
    EXPECT_EQ(Rows(*report, kTestRows), 3);
    EXPECT_FALSE(report->Enabled.Statistic);

    // This is the same Tests[0] as before. The HLA names are still in it, and the changed type
    // alone decides which lists are read.
    TEST_INFO& bio = f.Tests[0];
    bio.Type_Analysis = TestKind::Biocenose;
    bio.Num_Biocenose = 3;
    bio.Names_Biocenose = "Total\r\nLacto\r\nKBM";
    bio.Index_Biocenose[0] = 0x0301;    // tube 0: Fam Total, Hex KBM
    bio.Index_Biocenose[23] = 0x020000;  // tube 23: Rox Lacto
    report = f.Report(8192);
    ASSERT_EQ(report->SubTests.size(), 1u);
    // The order is that of the tubes and their channels, not of the name list, so KBM from tube 0
    // comes before Lacto from tube 23.
    EXPECT_EQ(report->SubTests[0].Names, "Total\r\nKBM\r\nLacto\r\n");

    TEST_INFO& own = f.Tests[0];
    own.Type_Analysis = TestKind::CpAllMy;
    // Only the first word of a name counts, so "rs1 a" and "rs1 c" merge into one sub-test. The ВК
    // entries must stay apart and get the index of their tube line, hence ВК_0 and ВК_2.
    own.CpAllMy.Tube_Names = "rs1 a;ВК x\r\nrs2 b;-\r\nrs1 c;ВК y;rs3\r\n";
    own.CpAllMy.Count_tubes = 3;
    report = f.Report(0x30000);
    ASSERT_EQ(report->SubTests.size(), 1u);
    EXPECT_EQ(report->SubTests[0].Names, "rs1\r\nВК_0\r\nrs2\r\nВК_2\r\nrs3\r\n");
}

TEST(GeneralReportLists, TheSamplesTableHasOneRowPerSampleWithItsValuesByMethod) {
    ReportFixture f;
    // The mask keeps four bits for each channel, Fam lowest: 0x21 is 1 for Fam, the target, and 2
    // for Hex, the control.
    f.SetTube(0, "P1", 0, 0x21, 25.0);
    f.SetTube(1, "P2", 0, 0x21, -1.0);   // Hex control with a Ct: negative
    // SetTube stores the Fam Ct alone, so the control's Ct is written through Cell(1, 1), channel
    // 1 of tube 1.
    f.Frame.CtValue[static_cast<std::size_t>(f.Frame.Cell(1, 1))] = 30.0;
    f.SetTube(2, "P3", 0, 0x21, -1.0);   // no control either: invalid
    f.SetTube(3, "P1", 0, 0x21, -1.0);   // the second tube of P1 is not read
    f.SetTube(4, "", 0, 0x21, 20.0);     // no name: no sample
    f.Frame.TubeName[5] = "P4";          // a sample without a tube of the test
    f.Frame.TubeTest[5] = -1;
    f.Base.Channels = {0, 1};
    auto report = f.Report(0);
    // Names keep the order in which the tubes first bring them, and a repeated name adds no second
    // entry.
    EXPECT_EQ(report->SampleNames, (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(report->SampleRows, (std::vector<std::string>{"P1\t+", "P2\t-", "P3\tнедостоверно", "P4\t..."}));

    // 1234.5 is printed as 1230: the digits behind the third are not shown.
    f.Frame.ConcValue[0] = 1234.5;
    report = f.Report(1);
    EXPECT_EQ(report->SampleRows[0], "P1\t1230");
    EXPECT_EQ(report->SampleRows[1], "P2\t");

    // The signs turn into the fixture's allele names, G and A, while a question mark passes
    // through as it is.
    f.Frame.McGenotype[0] = "+-";
    f.Frame.McGenotype[1] = "?";
    report = f.Report(768);
    EXPECT_EQ(report->SampleRows[0], "P1\tG A");
    EXPECT_EQ(report->SampleRows[1], "P2\t?");
}

TEST(GeneralReportLists, PackageRowsGetPlaceholdersAndTheRecordsOfTheirTubes) {
    ReportFixture f;
    TEST_INFO& qp = f.Tests[0];
    qp.Type_Analysis = TestKind::QualityPackage;
    // Two lines make two tubes, the first with the cells A and B, the second with C. The record of
    // tube 0 fills both cells of its line with one tab-separated text, so "+\t-" and "+" together
    // give the three values behind the name.
    qp.Quality.Tube_Names = "A;B\r\nC\r\n";
    qp.Quality.Count_tubes = 2;
    f.SetTube(0, "S", 0, 0x11, 20.0);
    f.SetTube(1, "S", 0, 0x1, 21.0);
    f.Base.TubeResults.resize(96);
    f.Base.TubeResults[0] = {"+\t-", "", "", 0};
    f.Base.TubeResults[1] = {"+", "", "", 1};
    auto report = f.Report(0x3000);
    EXPECT_EQ(report->SubTestKeys.size(), 3u);
    // A record's line replaces the line's placeholders.
    EXPECT_EQ(report->SampleRows, std::vector<std::string>{"S\t+\t-\t+"});
    // A record naming a line the test does not have is dropped, not written past the cells.
    f.Base.TubeResults[1].CellIndex = 500;
    report = f.Report(0x3000);
    // The blank at the end is the placeholder of line C, kept because its record was dropped. The
    // row still has three value cells and its columns stay aligned.
    EXPECT_EQ(report->SampleRows, std::vector<std::string>{"S\t+\t-\t "});
}

TEST(GeneralReportLists, ProgramLinesAndTheirCycleBlocks) {
    ReportFixture f;
    auto report = f.Report(0);
    // Temperatures are kept in hundredths of a degree, so 9500 prints as 95.0. The number at the
    // front counts blocks, not levels: the second level of block 2 is indented without one.
    EXPECT_EQ(report->List_Program, (std::vector<std::string>{"Standard  (25мкл)", "1.   95.0 °C  -  хранение",
                                                               "2.   95.0 °C  -  0:00:10", "      60.0 °C  -  0:00:30"}));
    // The list has four entries, but its first is the program heading, which is no row of the data
    // set.
    EXPECT_EQ(report->frxReport.FindDataSet(kProgramRows)->RangeEndCount, 3);

    // The block's cycle count comes with its first level and the second yields 0, so it can be
    // printed once. The position is 0 for the first level of a block, 2 for the last and 3 for a
    // level that is alone in its block.
    struct Case {
        int line;
        bool found;
        int cycles;
        bool even;
        int position;
    };
    // Line 0 is the hold block; lines 1 and 2 the two levels of the 40-cycle block.
    for (const Case& c : {Case{0, false, 0, false, 0}, Case{1, true, 40, true, 0}, Case{2, true, 0, false, 2}}) {
        int cycles = -1, position = -1;
        bool even = false;
        EXPECT_EQ(report->LocateCycleLevel(c.line, cycles, even, position), c.found) << c.line;
        if (!c.found) continue;
        EXPECT_EQ(cycles, c.cycles) << c.line;
        EXPECT_EQ(even, c.even) << c.line;
        EXPECT_EQ(position, c.position) << c.line;
    }
    // A copy keeps the fixture's program as it was. The block count and the three block lists
    // change together because they describe the same blocks.
    InfoProgram single = f.Program;
    single.BlockCount = 1;
    single.BlockKinds = {kBlockCycle};
    single.BlockLevels = {1};
    single.BlockCycleCounts = {5};
    int cycles = 0, position = 0;
    bool even = true;
    EXPECT_TRUE(LocateCycleLevel(single, 0, cycles, even, position));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(cycles, 5);
    // A cycle block that runs once repeats nothing and is reported as not found, just as a hold
    // block is.
    single.BlockCycleCounts = {1};
    EXPECT_FALSE(LocateCycleLevel(single, 0, cycles, even, position));
}

TEST(GeneralReportLists, StandardCurveChannelsAndTheBoxesTheMethodAllows) {
    ReportFixture f;
    f.Base.BoxAllChannelItem = 3;
    auto report = f.Report(0x10000);
    EXPECT_TRUE(report->StCurveChannels.empty());
    EXPECT_EQ(report->frxReport.FindDataSet(kStCurveRows)->RangeEndCount, 0);
    EXPECT_TRUE(report->Enabled.StandardCurve);
    EXPECT_FALSE(report->Enabled.Samples);
    EXPECT_EQ(report->AllChannelMode, 3);
    // Concentrations lie in one flat table, channel by channel with kMaxTubes places each, so this
    // is tube 5 of channel 2. An entry in either table, the run's own or the additional run's, is
    // enough to list its channel.
    f.Frame.TubeConc[static_cast<std::size_t>(2 * kMaxTubes + 5)] = 100.0f;
    f.Frame.AddRunTubeConc[static_cast<std::size_t>(4 * kMaxTubes + 1)] = 10.0f;
    report = f.Report(0x10000);
    EXPECT_EQ(report->StCurveChannels, (std::vector<std::string>{"2", "4"}));

    f.Frame.Replicates.ReplicateGroupCount = 3;
    report = f.Report(1);
    EXPECT_TRUE(report->Enabled.AddStandards);
    EXPECT_TRUE(report->Enabled.Statistic);
    EXPECT_EQ(report->frxReport.FindDataSet(kStatisticRows)->RangeEndCount, 3);
    // Kind 1 has a single curve row, although the frame still holds concentrations for channels 2
    // and 4.
    EXPECT_EQ(report->frxReport.FindDataSet(kStCurveRows)->RangeEndCount, 1);
}

TEST(GeneralReportLists, AdditionalStandardsEndAtTheFirstEmptyRow) {
    ReportFixture f;
    // The cells are trimmed before use. The third row has a blank number and ends the list, so the
    // row numbered 4 behind it is not taken. The concentration stays text, which is why 1E4 comes
    // back unchanged.
    f.Base.GridAdditional = {{" 1 ", " St 1 ", "20.1", "1E5"}, {"2", "St 2", "23.4", "1E4"}, {" ", "x", "", ""}, {"4", "late", "", ""}};
    auto report = f.Report(1);
    ASSERT_EQ(report->AddStandards.size(), 2u);
    EXPECT_EQ(report->AddStandards[0].Number, 1);
    EXPECT_EQ(report->AddStandards[0].Name, "St 1");
    EXPECT_EQ(report->AddStandards[1].Conc, "1E4");
    EXPECT_EQ(report->frxReport.FindDataSet(kAddStRows)->RangeEndCount, 2);
}

}  // namespace
}  // namespace lumora
