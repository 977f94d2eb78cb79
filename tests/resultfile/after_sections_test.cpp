// The steps after the sections of a result file: melting arrays from the program's melting step,
// the run's standards in the test table, the test and kind lists, the titles and warnings, and
// the order in which the loaded run is handed to the protocol frame and the analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/tube_preferences.h"
#include "result_file_samples.h"
#include "resultfile/after_sections.h"
#include "resultfile/command_line_followups.h"
#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// A run of `points` measurement points with `repeats` lines per dye, whose points from
// `firstMelting` on carry the melting bit; RunFluor holds 1000 x row + point.
RunBuffers MeltingRun(int tubes, int points, int repeats, int mcPoints, int firstMelting) {
    RunBuffers run;
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(AllocRunBuffers(run, tubes, points * 5 * repeats, repeats, mcPoints));
    for (int p = 0; p < points; ++p) {
        for (int line = p * 5 * repeats; line < (p + 1) * 5 * repeats; ++line) {
            // Only the first line of a point decides; the others carry the bit the other way.
            const bool first = line == p * 5 * repeats;
            const bool melting = p >= firstMelting;
            // The comparison gives the first line the bit when the point is a melting one, and the
            // other lines when it is not. Code that looked at any other line, or at all of them,
            // would pick the wrong points.
            run.Header(line, 0) = 4 | ((melting == first) ? static_cast<int>(kMeltingLineBit) : 0);
        }
    }
    for (int r = 0; r < 5 * tubes; ++r)
        for (int p = 0; p < points; ++p) run.RunFluor[static_cast<std::size_t>(r * points + p)] = 1000.0 * r + p;
    return run;
}

InfoProgram Parsed(const std::vector<std::string>& lines) { return ParseAnalysisProgram(lines); }

// The sample run written by the saving writer to `file` and loaded into `loaded`.
LoadOutcome LoadSampleFile(const test::SampleRun& sample, const std::filesystem::path& file, test::Program& loaded) {
    // The file comes from the program's own writer, so the tests below go through writing and
    // reading. The targets lie in `loaded`, which belongs to the caller and keeps the result after
    // the return.
    test::WriteFileBytes(file, BuildResultFileBytes(test::SavingSource(sample)).bytes);
    LoadRequest request;
    request.Path = file;
    request.ProgramVersion = 8.3;
    return LoadResultFile(request, loaded.Targets());
}

const std::vector<std::string> kAmplificationThenMelting = {
    "XPRG 0 25 0", "XLEV 9500 300 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1", "XCYC 5",
    "XLEV 6500 10 25 0 0 2", "XCYC 4", "XSAV melt"};

// Points 5 to 8 of the nine are melting ones, four in all, as many as the cycles of the melting
// level.
TEST(MeltingCurveArrays, TemperaturesFromTheMeltingStepAndCurvesOfTheMeltingPoints) {
    // Two repeats per dye: the first line of point p is p x 10.
    RunBuffers run = MeltingRun(3, 9, 2, 4, 5);
    ASSERT_TRUE(BuildMeltingCurveArrays(Parsed(kAmplificationThenMelting), 4, 9, 3, run));
    EXPECT_EQ(std::vector<double>(run.McTemp.begin(), run.McTemp.begin() + 4), (std::vector<double>{65.0, 65.25, 65.5, 65.75}));
    for (int r = 0; r < 15; ++r) {
        // The melting rows are packed to a length of 4 instead of 9, and the first melting point,
        // 5, moves to place 0. Row 2 at k = 1 is element 9 and must hold 2006.
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(run.McFluor[static_cast<std::size_t>(r * 4 + k)], 1000.0 * r + 5 + k) << r << " " << k;
    }
}

// Without a usable melting level both arrays are filled with the numbers 1, 2, 3 and so on, and
// the function returns false. A caller thus finds defined values in either case.
TEST(MeltingCurveArrays, PlaceholdersWhereTheProgramGivesNoMeltingStep) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        bool built;
        double secondTemp;  // McTemp[1]
    };
    const std::vector<Case> cases = {
        {"no melting level", {"XLEV 6000 30 0 0 0 1", "XCYC 40"}, false, 2.0},
        {"melting level without a step", {"XLEV 6500 10 0 0 0 2", "XCYC 4"}, false, 2.0},
        {"melting level at 0 degrees", {"XLEV 0 10 25 0 0 2", "XCYC 4"}, false, 2.0},
        // A block without cycles is passed over with its levels: the next block's level counts.
        {"block of no cycle", {"XLEV 7000 10 50 0 0 2", "XCYC 0", "XLEV 6000 10 -20 0 0 2", "XCYC 4"}, true, 59.8},
    };
    // The last case is the one that is built: the block of 0 cycles is skipped and 60.00 falls by
    // 0.20 a point, which makes the second temperature 59.8. A step may be negative, while one of
    // 0 counts as none.
    for (const Case& c : cases) {
        RunBuffers run = MeltingRun(2, 6, 1, 3, 3);
        EXPECT_EQ(BuildMeltingCurveArrays(Parsed(c.program), 3, 6, 2, run), c.built) << c.name;
        EXPECT_DOUBLE_EQ(run.McTemp[1], c.secondTemp) << c.name;
        if (!c.built) {
            EXPECT_EQ(run.McFluor[0], 1.0) << c.name;
            EXPECT_EQ(run.McFluor[2], 3.0) << c.name;
        }
    }
    // Lists that do not agree (fewer steps than levels): placeholders.
    InfoProgram broken = Parsed(kAmplificationThenMelting);
    // The program has three levels, so a list with one step no longer matches them and the melting
    // level has no step to take.
    broken.LevelTempSteps.resize(1);
    RunBuffers run = MeltingRun(2, 6, 1, 3, 3);
    EXPECT_FALSE(BuildMeltingCurveArrays(broken, 3, 6, 2, run));
    EXPECT_EQ(run.McTemp[2], 3.0);
    // Fewer melting points in the run than the program promised: the missing ones stay numbered.
    RunBuffers shortRun = MeltingRun(2, 6, 1, 4, 4);
    EXPECT_TRUE(BuildMeltingCurveArrays(Parsed(kAmplificationThenMelting), 4, 6, 2, shortRun));
    EXPECT_EQ(std::vector<double>(shortRun.McTemp.begin(), shortRun.McTemp.begin() + 4), (std::vector<double>{65.0, 65.25, 3.0, 4.0}));
}

// Checks the same arrays after a whole load, where the number of melting points comes from the
// file's lines and is not passed in by the test.
TEST(MeltingCurveArrays, ALoadedMeltingRunHasItsTemperatures) {
    test::SampleRun sample = test::MakeSampleRun(0, 8, 1);
    sample.Content.Header.Program = {"XPRG 0 25 0", "XLEV 6000 30 0 0 0 1", "XCYC 5", "XLEV 7000 10 50 0 0 2", "XCYC 3",
                                     "XSAV melt"};
    for (int line = 5 * 5; line < 8 * 5; ++line) sample.Run.Header(line, 0) |= kMeltingLineBit;
    test::TempDir dir;
    test::Program loaded;
    const LoadOutcome outcome = LoadSampleFile(sample, dir / "melt.r96", loaded);
    ASSERT_TRUE(outcome.Ok()) << outcome.Problem;
    const AnalysisFrameData& frame = loaded.frame;
    const RunBuffers& run = loaded.run;
    ASSERT_EQ(frame.McPointsCount, 3);
    EXPECT_EQ(std::vector<double>(run.McTemp.begin(), run.McTemp.begin() + 3), (std::vector<double>{70.0, 70.5, 71.0}));
    const int P = frame.PointsCount;
    // Row 7 is compared in both arrays, as the rows differ in length: 3 melting points against P
    // points in all. With P = 8 and k = 0, element 21 must equal element 61.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(run.McFluor[static_cast<std::size_t>(7 * 3 + k)], run.RunFluor[static_cast<std::size_t>(7 * P + 5 + k)]);
}

// The melting measurements of a file as the program writes them: marked in every line, or, as
// its files of runs that measure some channels only were, in the lines of the measured channels
// alone. A measurement is a melting one by its first line; melting lines elsewhere are named.
TEST(MeltingCurveArrays, TheMeltingPointsOfAFileWhicheverLinesCarryTheMark) {
    struct Case {
        const char* name;
        std::vector<int> markedDyes;  // the lines of these dyes carry the melting mark
        int mcPoints;
        int unmarked;                 // measurements named as not used as melting
    } cases[] = {
        {"every line", {0, 1, 2, 3, 4}, 3, 0},
        {"Fam lines only", {0}, 3, 0},
        {"Hex lines only", {1}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SampleRun sample = test::MakeSampleRun(0, 8, 2);
        sample.Content.Header.Program = {"XPRG 0 25 0", "XLEV 6000 30 0 0 0 1", "XCYC 5", "XLEV 7000 10 50 0 0 2", "XCYC 3",
                                         "XSAV melt"};
        for (int point = 5; point < 8; ++point)
            for (int dye : c.markedDyes)
                for (int r = 0; r < 2; ++r) sample.Run.Header((point * 5 + dye) * 2 + r, 0) |= kMeltingLineBit;
        test::TempDir dir;
        const auto file = dir / "melt.r96";
        test::Program loaded;
        const LoadOutcome outcome = LoadSampleFile(sample, file, loaded);
        ASSERT_TRUE(outcome.Ok()) << outcome.Problem;
        EXPECT_EQ(loaded.frame.McPointsCount, c.mcPoints);
        if (c.mcPoints > 0) {
            EXPECT_EQ(std::vector<double>(loaded.run.McTemp.begin(), loaded.run.McTemp.begin() + 3), (std::vector<double>{70.0, 70.5, 71.0}));
        }
        // The outcome may carry other messages too, so this one is searched for by its kind.
        const auto named = std::find_if(outcome.Messages.begin(), outcome.Messages.end(), [](const ResultLoadMessage& m) {
            return m.kind == ResultLoadMessage::Kind::UnmarkedMeltingMeasurements;
        });
        // When the first line of each melting point is marked, nothing was left out and there must
        // be no message.
        if (c.unmarked == 0) {
            EXPECT_EQ(named, outcome.Messages.end());
            continue;
        }
        ASSERT_NE(named, outcome.Messages.end());
        // The three points marked in Hex lines alone are counted once each and not once for each
        // line; the total is all 8 points.
        EXPECT_EQ(named->Unused, c.unmarked);
        EXPECT_EQ(named->Total, 8);
        const auto box = ReaderMessageBox(*named, {}, 1);
        ASSERT_TRUE(box);
        // rfind with start 0 matches at the very beginning and nowhere else: the text has to open
        // with the file's path.
        EXPECT_EQ(box->Text.rfind(file.string() + ": ", 0), 0u) << box->Text;
        EXPECT_NE(box->Text.find("3 из 8"), std::string::npos) << box->Text;
    }
}

// The counts are packed into bit fields of Type_Pump, and the concentrations of the standards go
// to a table by channel and by the standard's place among those of its test.
TEST(RunStandards, CountedPerTestInTubeOrderWithTheirConcentrations) {
    std::vector<TEST_INFO> tests(2);
    // These low bits are set beforehand to show that the counts are added to the word and do not
    // replace it.
    tests[0].Type_Pump = 0x7;  // bits the counts leave alone
    ResultTubes tubes;
    auto tube = [&](int t, int type, int test, float conc0) {
        tubes.Used[static_cast<std::size_t>(t)] = type;
        tubes.Test[static_cast<std::size_t>(t)] = test;
        tubes.Concentration[static_cast<std::size_t>(t)] = conc0;
        // The second channel's concentrations follow after kResultMaxTubes places. A tenth of the
        // first channel's value tells the two apart.
        tubes.Concentration[static_cast<std::size_t>(kResultMaxTubes + t)] = conc0 / 10;
    };
    tube(0, 1, 0, 1000.0f);
    tube(1, 2, 0, 0.0f);
    tube(2, 1, 1, 50.0f);
    tube(3, 1, 0, 100.0f);
    tube(4, 3, 0, 0.0f);
    for (int t = 5; t < 22; ++t) tube(t, 4, 1, 0.0f);  // 17 negative controls: the field wraps to 1
    tube(22, 1, 5, 9.0f);                               // a test the table does not have
    tube(23, 0, 0, 9.0f);                               // no tube
    RegisterRunStandards(tests.data(), 2, tubes, 96);
    // Two standards (tubes 0 and 3) in the field from bit 8 and one tube of type 3 in the field
    // from bit 20: 0x7 + 0x200 + 0x100000 = 0x100207. The tube of type 2 is not counted.
    EXPECT_EQ(tests[0].Type_Pump, 0x7 | (2 << 8) | (1 << 20));
    // One standard in the field from bit 8. The 17 controls leave 17 - 16 = 1 in their four bits
    // from bit 24, and nothing is carried into the bits above.
    EXPECT_EQ(tests[1].Type_Pump, (1 << 8) | (1 << 24));
    EXPECT_DOUBLE_EQ(tests[0].Conc_Standart[0][0], 1000.0);
    // Tube 3 is the second standard of test 0 and so takes place 1, with the sample in tube 1 and
    // the standard of test 1 in tube 2 passed over.
    EXPECT_DOUBLE_EQ(tests[0].Conc_Standart[0][1], 100.0);
    EXPECT_DOUBLE_EQ(tests[0].Conc_Standart[1][1], 10.0);
    EXPECT_DOUBLE_EQ(tests[1].Conc_Standart[0][0], 50.0);
    // There is no third standard: neither the 9.0 of the tube whose test is outside the table nor
    // that of the unused tube has found its way in.
    EXPECT_DOUBLE_EQ(tests[0].Conc_Standart[0][2], 0.0);
}

// The list holds the tests of the marked tubes, each once and in the order the tubes name them,
// followed by the entries -2 and -3. One test is selected at index 0. With more, the selection is
// -3, the last entry: for {1, 0, -2, -3} that is index 3.
TEST(TestTypeList, OneTestSelectsItAndMoreSelectAllTests) {
    struct Case {
        const char* name;
        std::vector<int> tubeTests;   // -1 none
        std::vector<int> unselected;  // tubes not marked
        bool templateMode;
        int countTest;
        std::vector<int> items;
        int selected;
    };
    const std::vector<Case> cases = {
        {"one test", {2, 2, 2}, {}, false, 3, {2, -2, -3}, 0},
        {"two tests in tube order", {1, -1, 0, 1}, {}, false, 3, {1, 0, -2, -3}, 3},
        {"unmarked tubes leave their test out", {1, 0}, {1}, false, 3, {1, -2, -3}, 0},
        {"template", {1, 0}, {}, true, 3, {}, -1},
        {"no tests", {1, 0}, {}, false, 0, {}, -1},
    };
    for (const Case& c : cases) {
        AnalysisFrameData frame;
        frame.TubeCount = 96;
        // Test 0 is a real test, so a tube without one has to hold -1.
        for (std::size_t t = 0; t < 96; ++t) frame.TubeTest[t] = -1;
        for (std::size_t t = 0; t < c.tubeTests.size(); ++t) {
            frame.TubeTest[t] = c.tubeTests[t];
            frame.Tube_Selected[t] = 1;
        }
        // Taken back after the loop above has marked the tubes of the case, which leaves a tube
        // with a test but no mark.
        for (int t : c.unselected) frame.Tube_Selected[static_cast<std::size_t>(t)] = 0;
        const TestTypeList list = FillTestTypeList(frame, c.templateMode, c.countTest);
        EXPECT_EQ(list.Items, c.items) << c.name;
        EXPECT_EQ(list.Selected, c.selected) << c.name;
    }
}

// Walks the tubes and adds a kind when the list does not have it yet. For CpAll the method's name
// is part of the entry, so two methods make two entries.
TEST(AnalysisKindList, EachKindOnceAndCpAllPerMethod) {
    TestTable tests;
    tests[0].Type_Analysis = TestKind::Quantitative;
    tests[1].Type_Analysis = TestKind::Biocenose;
    tests[2].Type_Analysis = TestKind::CpAll;
    tests[2].CpAll.CpALL_progMethod = "HPV quant";
    tests[3].Type_Analysis = TestKind::CpAll;
    tests[3].CpAll.CpALL_progMethod = "melting";
    tests[4].Type_Analysis = TestKind::CpAll;
    tests[4].CpAll.CpALL_progMethod = "HPV quant";
    AnalysisFrameData frame;
    frame.TubeCount = 96;
    for (std::size_t t = 0; t < 96; ++t) frame.TubeTest[t] = -1;
    // Test 1 comes twice and test 4 repeats the method of test 2, so neither adds a second entry.
    // Test 7 is beyond the count of 5 passed below and is skipped.
    const int order[] = {0, 1, 1, 2, 3, 4, 7};
    for (std::size_t t = 0; t < std::size(order); ++t) frame.TubeTest[t] = order[t];
    std::vector<std::string> list = DefaultAnalysisKindList();
    AddRunAnalysisKinds(list, frame, tests, 5);
    // Five default entries come first and stay as they are. The three added ones are written in
    // hexadecimal without the 0x in front.
    EXPECT_EQ(list, (std::vector<std::string>{"0x00", "0x01", "0x10", "0x10000", "0x40", "2000", "20000 HPV quant",
                                              "20000 melting"}));
    // The lookup takes the number and finds the entry "2000" written for it.
    EXPECT_TRUE(AnalysisKindListHas(list, 0x2000));
    EXPECT_TRUE(AnalysisKindListHas(list, 0x20000, "melting"));
    // The method has to match as a whole: "HPV" is the beginning of an entry's method and still
    // not found.
    EXPECT_FALSE(AnalysisKindListHas(list, 0x20000, "HPV"));
    EXPECT_FALSE(AnalysisKindListHas(list, 0x4000));
}

// Two titles are made of the caption and the file's bare name, without its folder: the
// application's joins them with an underscore, the window's with a space.
TEST(ArchiveTitles, OnlyForAFileOfTheArchiveMode) {
    const auto titles = ArchiveTitlesOf("/data/results/run 12.r96", "Lumora_PCR - Archive", false);
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->ApplicationTitle, "Lumora_PCR - Archive_run 12.r96");
    EXPECT_EQ(titles->WindowCaption, "Lumora_PCR - Archive run 12.r96");
    // A name with the _TMP_result ending belongs to the temporary copy and gives no titles, and
    // neither does an ordinary file when the last argument is true.
    EXPECT_FALSE(ArchiveTitlesOf("/tmp/lumora/abc_TMP_result.r96", "Lumora_PCR - Archive", false));
    EXPECT_FALSE(ArchiveTitlesOf("/data/results/run 12.r96", "Lumora_PCR - Archive", true));
}

// The first call meets all the conditions. Each call after it changes one argument, so each
// condition is shown to stop the warning alone.
TEST(NegativeResultWarning, FollowsTheFinalRiseCheckAndTheKind) {
    const std::string tubes = "\r\n   Fam: A1,B2";
    EXPECT_TRUE(ShowNegativeResultWarning(true, 20, tubes, 0, false));
    EXPECT_FALSE(ShowNegativeResultWarning(false, 20, tubes, 0, false));
    EXPECT_FALSE(ShowNegativeResultWarning(true, 0, tubes, 0, false));
    // A report that holds nothing but a line break and spaces counts as empty, although the string
    // itself is not.
    EXPECT_FALSE(ShowNegativeResultWarning(true, 20, "\r\n   ", 0, false));
    EXPECT_FALSE(ShowNegativeResultWarning(true, 20, tubes, 0, true));
    for (int kind : {64, 1280, 784, 768}) EXPECT_FALSE(ShowNegativeResultWarning(true, 20, tubes, kind, false)) << kind;
}

// The after-load steps, with every hook recording what the frame sees when it is called.
class AfterSectionsTest : public ::testing::Test {
protected:
    // Sets up a run that would pass through all the steps: six tubes of the first test, automatic
    // analysis, data marked invalid and an archive caption. Each test then takes away or changes
    // what it is about.
    void SetUp() override {
        tests[0].Name_Test = "HCV quant";
        tests[0].Type_Analysis = TestKind::Quantitative;
        tests[0].Method_Analysis = 0;
        // An unusual length and a norm switched off against the default of true below: values the
        // analysis can have got from nowhere but the test.
        tests[0].Preference.Leng_LinFitting = 14;
        tests[0].Preference.Sts_AmplNorm = false;
        tests[1].Name_Test = "Flora";
        tests[1].Type_Analysis = TestKind::Biocenose;
        frame.TubeCount = 96;
        for (std::size_t t = 0; t < 96; ++t) frame.TubeTest[t] = -1;
        for (std::size_t t = 0; t < 6; ++t) {
            frame.TubeUsed[t] = t == 0 ? 1 : 2;
            frame.TubeTest[t] = 0;
            // Each hexadecimal digit belongs to a channel, the lowest to channel 0: 0 for Fam, 1
            // for Hex and 2 for Rox.
            frame.TubeChannelMask[t] = 0x210;  // Hex target, Rox internal control
            frame.Tube_Selected[t] = 1;
        }
        frame.ResultFileName = "/data/results/run 12.r96";
        // Results of an earlier analysis, which the steps have to clear before the new one starts.
        frame.CtValue.fill(25.0);
        input.Mode = LoadModeOf(LoadSender::CurrentRun);
        input.AutoStartAnalysis = true;
        input.InvalidData = true;
        input.FormArchiveCaption = "Archive";
        input.DefaultAmplitudeNorm = true;
        input.Program = {"XPRG 0 30 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV quant"};
        input.Plate = PlateGeometry{96, 8, 12};
        selection.CpCtMethodItem = 0;
        hooks.LoadProtocolFromArrays = [this] { events.push_back("protocol"); };
        hooks.ClearProtocol = [this] { events.push_back("clear protocol"); };
        hooks.DisableApply = [this] { events.push_back("apply off"); };
        // Copies the state at the moment of the call. Later steps change some of it, such as
        // snapshot.Valid, so looking after RunAfterSections would not show what the analysis had
        // to work with.
        hooks.MakeAnalysis = [this] {
            events.push_back("analysis");
            analysedList = selection.TestTypes.Items;
            analysedSelected = std::count(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + 96, 1);
            analysedPreference = Tube_Preference[3].Leng_LinFitting;
            analysedType = selection.CurrentAnalysis;
            analysedNorm = selection.ANormOn;
            analysedSnapshotPreferences = snapshot.TubePreferences.size();
            analysedValid = snapshot.Valid;
            analysedCt = frame.CtValue[0];
        };
        hooks.MethodCloseUp = [this] { events.push_back("method"); };
        hooks.Warning = [this](const std::string& key, const std::string& detail) {
            events.push_back("warning " + key + detail);
        };
        hooks.SetTitles = [this](const ArchiveTitles& t) { events.push_back("titles " + t.WindowCaption); };
    }

    // Hands out pointers to the fixture's members, so the steps write where the tests read. The 2
    // is the number of tests in use; the table itself is larger.
    AfterSectionsTargets Targets() { return {&frame, &selection, &tests, 2, &snapshot, &medic, &program}; }

    TestTable tests;
    AnalysisFrameData frame;
    AnalysisSelection selection;
    Result_INFO snapshot;
    MedicInfoList medic;
    InfoProgram program;
    AfterSectionsInput input;
    AfterSectionsHooks hooks;
    std::vector<std::string> events;
    std::vector<int> analysedList;
    // These start values differ from what the first test expects, so a hook that did not run could
    // not pass: a type of -1 against 1, a Ct of 0.0 against -1, and both switches true against
    // false.
    long analysedSelected = 0;
    int analysedPreference = 0;
    int analysedType = -1;
    bool analysedNorm = true;
    std::size_t analysedSnapshotPreferences = 0;
    bool analysedValid = true;
    double analysedCt = 0.0;
};

// Covers a complete load. The protocol comes before the analysis, and the warning about invalid
// data after it, when the results are there to be doubted.
TEST_F(AfterSectionsTest, TheRunIsReadyBeforeTheAnalysisStartsByItself) {
    RunAfterSections(input, Targets(), hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"protocol", "apply off", "analysis", "warning InValid_Data_str", "method",
                                                "titles Archive run 12.r96"}));
    // At the start of the analysis: the old results are gone, the one test is chosen with its
    // tubes, the tubes carry their test's preferences, the type is the test's.
    EXPECT_EQ(analysedCt, -1.0);
    EXPECT_EQ(analysedList, (std::vector<int>{0, -2, -3}));
    EXPECT_EQ(analysedSelected, 6);
    // Read from tube 3, one of the six that carry the first test, so the 14 was copied from the
    // test to its tubes.
    EXPECT_EQ(analysedPreference, 14);
    EXPECT_EQ(analysedType, 1);
    EXPECT_FALSE(analysedNorm);
    EXPECT_EQ(analysedSnapshotPreferences, 96u);
    // The snapshot is not valid while the analysis runs and becomes valid by the end. A reader in
    // between can tell that it is not complete.
    EXPECT_FALSE(analysedValid);
    EXPECT_TRUE(snapshot.Valid);
    // Place 0 of a tube's stored preferences is the fitting length, here the 14 of the test.
    EXPECT_EQ(snapshot.TubePreferences[3][0], 14);

    // Taken from the program's lines: the second number of XPRG and the name behind XSAV.
    EXPECT_EQ(program.Volume, 30);
    EXPECT_EQ(program.Name, "quant");
    EXPECT_EQ(frame.TestKind, TestKind::Quantitative);
    EXPECT_EQ(selection.TestLabel, "HCV quant");
    EXPECT_EQ(selection.Channels, (TestChannels{1, 2}));
    EXPECT_EQ(selection.FluorType, 1);
    // The threshold method of the test: item 2, the baseline on.
    EXPECT_EQ(selection.CpCtMethodItem, 2);
    EXPECT_FALSE(selection.CpMethod);
    EXPECT_TRUE(selection.BaseLineOn);
    // Bits 1 and 2, for the two channels that have a digit in the tubes' masks. Fam's bit 0 stays
    // clear.
    EXPECT_EQ(selection.UsedChannelMask, 0b110);
    EXPECT_TRUE(AnalysisKindListHas(selection.AnalysisKindList, TestKind::Quantitative));
    // The kind is among the default entries, so the list has not grown.
    EXPECT_EQ(selection.AnalysisKindList.size(), 5u);
}

// The same steps with nothing to start or to warn about: the hooks for the protocol, the apply
// button and the method still run, in the same order.
TEST_F(AfterSectionsTest, NoAnalysisWithoutTheSettingAndNoTitlesForTheTemporaryCopy) {
    input.AutoStartAnalysis = false;
    input.InvalidData = false;
    frame.ResultFileName = "/tmp/lumora/x_TMP_result.r96";
    frame.Tube_Selected.fill(0);
    RunAfterSections(input, Targets(), hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"protocol", "apply off", "method"}));
    // No tube was marked: every tube of the plate is.
    EXPECT_EQ(std::count(frame.Tube_Selected.begin(), frame.Tube_Selected.end(), 1), 96);
}

// This sender runs the steps again for a run that is already loaded, so what the operator has
// chosen since must survive: the list, its selection and the marked tubes.
TEST_F(AfterSectionsTest, ReAnalysisKeepsTheProtocolAndTheChosenTest) {
    input.Mode = LoadModeOf(LoadSender::ToolPreference);
    input.InvalidData = false;
    // Differs on purpose from what the tubes would give: they name test 0 alone, and a refilled
    // list would be {0, -2, -3}. Index 1 selects test 0.
    selection.TestTypes.Items = {1, 0, -2, -3};
    selection.TestTypes.Selected = 1;
    frame.TestKind = TestKind::Quantitative;
    frame.Tube_Selected.fill(0);
    // One marked tube of the six. Marking the test's tubes again would bring the count back to 6.
    frame.Tube_Selected[2] = 1;
    RunAfterSections(input, Targets(), hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"apply off", "analysis", "method", "titles Archive run 12.r96"}));
    EXPECT_EQ(selection.TestTypes.Items, (std::vector<int>{1, 0, -2, -3}));
    EXPECT_EQ(analysedSelected, 1);  // the operator's tube selection stays
    // No preferences had been stored in the snapshot when the analysis began, in contrast to the
    // 96 of a fresh load.
    EXPECT_EQ(analysedSnapshotPreferences, 0u);
}

// The steps stop after the warning. The automatic start and the invalid data are still set by
// SetUp, and yet neither the analysis nor the other warning follows.
TEST_F(AfterSectionsTest, ATemplateWithATestTheTableLacksLeavesTheProtocolEmpty) {
    input.TemplateMode = true;
    input.TemplateTestsFound = false;
    RunAfterSections(input, Targets(), hooks);
    EXPECT_EQ(events, (std::vector<std::string>{"clear protocol", "warning LoadProtocol_str"}));
    EXPECT_FALSE(snapshot.Valid);
    EXPECT_TRUE(selection.TestTypes.Items.empty());
}

TEST_F(AfterSectionsTest, TheNegativeResultWarningNamesTheTubes) {
    input.InvalidData = false;
    input.UseDSignal = true;
    input.DeltaPercent = 15;
    // Takes the place of the recording hook and leaves a report as an analysis would. The warning
    // can name the tube only if the report is read after this call.
    hooks.MakeAnalysis = [this] { frame.LateRiseReport = "\r\n   Hex: A2"; };
    RunAfterSections(input, Targets(), hooks);
    // back() on an empty vector is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "warning InValid_NegativeResult_0_str\r\n   Hex: A2");
}

TEST(LoadMessages, ChannelWarningsInTheOrderOfTheLanguage) {
    // The fields are the kind, the text put into the message, the device and a number. What the
    // text and the number mean depends on the kind.
    const ResultLoadMessage missing{ResultLoadMessage::Kind::DeviceChannelsMissing, "Cy5,Cy5.5", "A6X001", 0};
    // With an empty path there is no language file, and the built-in Russian texts are used.
    EXPECT_EQ(ReaderMessageBox(missing, {}, 0)->Text,
              "Внимание! Каналы, не активные в приборе (A6X001): Cy5,Cy5.5.\r\nРезультаты в этих каналах недостоверны!");
    test::TempDir dir;
    const auto english = dir / "language_96_test.eng";
    // The message is put together from three pieces, with the channels after the first and the
    // device in brackets after the second. The escaped \r\n in the third must come out as a real
    // line break.
    test::WriteFileBytes(english, test::CrLf({"[AnalysisPCR1_msg]", "Attention_str=Attention!",
                                              "WarningDeviceChannels1_str=Attention! The channels",
                                              "WarningDeviceChannels2_str=are not active in the instrument",
                                              "WarningDeviceChannels3_str=\\r\\nThe results are not reliable!",
                                              "CutMeasurementLine_str=the line is cut short."}));
    const auto box = ReaderMessageBox(missing, english, 1);
    EXPECT_EQ(box->Caption, "Attention!");
    EXPECT_EQ(box->Text,
              "Attention! The channels Cy5,Cy5.5 are not active in the instrument (A6X001).\r\nThe results are not reliable!");
    // A measurement line cut short: the file and the line, then the text of the interface's language.
    const ResultLoadMessage cut{ResultLoadMessage::Kind::CutMeasurementLine, "cut.r96", "", 212};
    EXPECT_EQ(ReaderMessageBox(cut, english, 1)->Text, "cut.r96, line 212: the line is cut short.");
    EXPECT_EQ(ReaderMessageBox(cut, {}, 0)->Text,
              "cut.r96, line 212: строка измерений не полна и не использована; запуск заканчивается последним целым "
              "измерением перед ней.");
    // A key the file lacks keeps its built-in text.
    EXPECT_EQ(ReaderMessageBox({ResultLoadMessage::Kind::TemplateTestAbsent, "HCV", "", 0}, english, 1)->Text,
              "Отсутствует тест: HCV");
    const ResultLoadMessage unmeasured{ResultLoadMessage::Kind::UnmeasuredChannels, "Rox", "", 0};
    EXPECT_EQ(ReaderMessageBox(unmeasured, {}, 0)->Text,
              "Внимание! Нет оптических измерений в каналах протокола: Rox.\r\nРезультаты в этих каналах недостоверны!");
    const auto calibration = ReaderMessageBox({ResultLoadMessage::Kind::CalibrationOutOfRange, "", "", 4}, {}, 0);
    // This kind is shown as an error and not as a warning, and its caption is the English
    // "Attention!" even without a language file.
    EXPECT_EQ(calibration->icon, LoadMessageBox::Icon::Error);
    EXPECT_EQ(calibration->Caption, "Attention!");
    EXPECT_EQ(ReaderMessageBox({ResultLoadMessage::Kind::TemplateTestAbsent, "HCV", "", 0}, {}, 0)->Text,
              "Отсутствует тест: HCV");
    // Invalid data has no box here. In the steps after the sections it is reported through the
    // Warning hook.
    EXPECT_FALSE(ReaderMessageBox({ResultLoadMessage::Kind::InvalidData, "", "", 0}, {}, 0));
    // The version is written with two decimals, so 9.1 becomes 9.10.
    EXPECT_EQ(NewerVersionText(9.1, {}),
              "Файл записан более новой версией программы. Для его открытия обновите программу до версии: 9.10");
}

// Each action notes its name, so one list shows both which actions ran and their order. They
// return true for success, and the closing code is then 0.
TEST(CommandLineFollowUps, ConvertAloneAndTheCombinedStartTakeTheirOwnBranch) {
    std::vector<std::string> ran;
    FollowUpActions actions;
    actions.SaveAs = [&](const std::string& file) { ran.push_back("save " + file); return true; };
    actions.Convert = [&] { ran.push_back("convert"); return true; };
    actions.ExportAfterOpen = [&] { ran.push_back("export"); return true; };
    actions.ImportCombined = [&] { ran.push_back("import"); return true; };
    actions.ShowAnalysisPage = [&] { ran.push_back("page 3"); };
    actions.Close = [&](int code) { ran.push_back("close " + std::to_string(code)); };

    // Saving is asked for as well, but the conversion comes first and ends the program's work:
    // neither save nor export is in the list.
    FollowUpRequest convert{true, "/out.r96", true, false, true, false, true};
    RunCommandLineFollowUps(convert, true, actions);
    EXPECT_EQ(ran, (std::vector<std::string>{"convert", "close 0"}));
    EXPECT_TRUE(convert.SaveAs);  // taken by the next load

    ran.clear();
    // The request is changed by the call, which is why the same object is passed twice. The first
    // call does the import and takes it out of the request; page, save, export and closing wait
    // for the load that the import brings.
    FollowUpRequest combined{true, "/out.r96", false, true, true, true, true};
    RunCommandLineFollowUps(combined, true, actions);
    EXPECT_EQ(ran, (std::vector<std::string>{"import"}));
    // The load the import leads to finishes the jobs.
    RunCommandLineFollowUps(combined, true, actions);
    // The list was not cleared between the calls, so "import" from the first one is still in
    // front. Closing has to be last, as nothing can be saved or exported after it.
    EXPECT_EQ(ran, (std::vector<std::string>{"import", "page 3", "save /out.r96", "export", "close 0"}));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The kind is looked at first and, for some kinds, settles the order alone. Otherwise the three
// switches decide.
TEST(TubeOrderAfterLoad, TheProtocolFramesSwitchesChooseTheOrderUnlessTheKindKeepsTheProtocols) {
    struct Case {
        ProtocolOrderSwitches switches;
        int kind;
        int item;  // 0 columns, 1 rows, 2 protocol
    };
    // The first and fifth cases have the same switches and differ in the kind alone: the result
    // goes from columns to the protocol's order. Kind 1 in the second case does not interfere with
    // the switches.
    const Case cases[] = {
        {{true, false, true}, 0, 0},      // Order_Pump down: down the columns
        {{false, false, false}, 1, 1},    // fixed order: by rows
        {{false, true, true}, 0, 1},      // free order filled automatically: by rows
        {{false, true, false}, 0, 2},     // free order filled by hand: as the protocol lists them
        {{true, false, true}, 0x2000, 2}, // the package kinds keep the protocol's order
        {{false, false, true}, 0x410, 2},
        {{true, false, true}, 0x30000, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TubeOrderAfterLoad(c.switches, c.kind), c.item) << c.kind << " " << c.switches.OrderPumpDown
                                                                  << c.switches.FreeOrder << c.switches.AutoFill;
}

}  // namespace
}  // namespace lumora
