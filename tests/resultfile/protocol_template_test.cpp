// The protocol template: what a new protocol asks, the template's name and extension, and a
// template written from the next run's arrays opened again in template mode.
#include <gtest/gtest.h>

#include "protocol/protocol_fixture.h"
#include "resultfile/protocol_template.h"
#include "resultfile/result_file_reader.h"
#include "shell/sample_info_xml.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Each row goes through PlanNewProtocol and its four answers are compared one by one. The two
// question texts differ, so the expected string also tells which message the plan picked.
TEST(NewProtocolPlan, TheWorkStepDecidesWhatIsAsked) {
    MainFormMessages m;
    m.NewProtocol_str = "new?";
    m.NewRunProtocol_str = "stop and new?";
    // The first five fields are inputs, the last four the expected plan. In the step 2 rows the
    // run is stopped even with no run active and device state 0, while the wording depends on
    // those two: "stop and new?" when either is set, "new?" when neither is. An empty first row
    // holds the plan back at step 1 but not at step 0.
    struct Case {
        int step;
        bool firstRowEmpty, changed, runActive;
        int deviceState;
        bool proceed, askSave;
        const char* question;
        bool stop;
    } cases[] = {
        {1, true, false, false, 0, false, false, "", false},   // an empty protocol: nothing at all
        {1, false, true, false, 0, true, false, "new?", false},
        {3, true, true, false, 0, true, true, "new?", false},  // the changed result is offered first
        {3, false, false, false, 0, true, false, "new?", false},
        {2, false, false, true, 1, true, false, "stop and new?", true},
        {2, false, false, false, 1, true, false, "stop and new?", true},  // the instrument still runs
        {2, false, false, false, 0, true, false, "new?", true},
        {0, true, false, false, 0, true, false, "", false},
    };
    for (const Case& c : cases) {
        const NewProtocolPlan plan = PlanNewProtocol(c.step, c.firstRowEmpty, c.changed, c.runActive, c.deviceState, m);
        EXPECT_EQ(plan.Proceed, c.proceed) << c.step << " " << c.firstRowEmpty;
        EXPECT_EQ(plan.AskSaveResult, c.askSave) << c.step;
        EXPECT_EQ(plan.Question, c.question) << c.step << " " << c.runActive << " " << c.deviceState;
        EXPECT_EQ(plan.StopRun, c.stop) << c.step;
    }
}

// A tm counts years from 1900 and months from 0, so the fields are 7 March 2026, 9:05. The name
// pads the month and the minutes to two digits, leaves the day and the hour unpadded and carries
// no year.
TEST(ProtocolTemplateFile, NameAndExtension) {
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 9;
    now.tm_min = 5;
    EXPECT_EQ(ProtocolTemplateName(now), "Template_7_03_9_05");
    // A bare path gains .t96, another extension is replaced and .t96 is not doubled. Just the last
    // extension counts, so "run.2026.xml" keeps its ".2026".
    EXPECT_EQ(ProtocolTemplatePath("/d/plate"), "/d/plate.t96");
    EXPECT_EQ(ProtocolTemplatePath("/d/plate.r96"), "/d/plate.t96");
    EXPECT_EQ(ProtocolTemplatePath("/d/plate.t96"), "/d/plate.t96");
    EXPECT_EQ(ProtocolTemplatePath("/d/run.2026.xml"), "/d/run.2026.t96");
}

class ProtocolTemplateRoundTrip : public ::testing::TestWithParam<int> {
protected:
    // ProtocolTemplateBytes is handed no table of tests, so the names behind the indexes in
    // TypeTest come from these globals, which must be filled before the template is written.
    void SetUp() override {
        Test_Table = TestTable();
        Test_Table[0] = test::MakeTest("Flu A", TestKind::Qualitative);
        Test_Table[1] = test::MakeTest("HBV quant", TestKind::Quantitative);
        Count_Test = 2;
    }
    // The globals outlive the test, so they are emptied for whatever runs next in the same
    // process.
    void TearDown() override {
        Test_Table = TestTable();
        Count_Test = 0;
    }
};

TEST_P(ProtocolTemplateRoundTrip, TheProtocolComesBackWithItsTestsFoundByName) {
    const int device = GetParam();
    ProtocolArrays a;
    a.TypeAnalysis = TestKind::Quantitative;
    // A standard of the quantitative test, a named sample of it, a sample of the qualitative
    // test without a name, and a negative control.
    const struct {
        int well, type, test;
        const char* name;
    } tubes[] = {{0, ArrayTubeType::Standard, 1, "St1"},
                 {1, ArrayTubeType::Sample, 1, "Ivanov 12"},
                 {5, ArrayTubeType::Sample, 0, ""},
                 {31, ArrayTubeType::NegativeControl, 0, "K-"}};
    // The number is raised between its two uses: the first tube gets NumPump 1 but row 2 in
    // PumpCopy. The two fields therefore differ in each tube, and a mix-up between them would
    // show.
    int number = 1;
    for (const auto& t : tubes) {
        const auto w = static_cast<std::size_t>(t.well);
        a.PumpEnable[w] = 1;
        a.TypePump[w] = t.type;
        a.TypeTest[w] = t.test;
        a.TypeFluor[w] = 0x21;
        a.NumPump[w] = number++;
        a.PumpCopy[w] = (number << RowWord::RowShift) | 1;
        a.ColorPump[w] = 0x00C08040 + t.well;
        a.InfoPump[0][w] = t.name;
    }
    a.Concentration[0][0] = 1500.0f;
    a.Concentration[1][0] = 2.5f;
    const std::vector<std::string> program = {"XPRG 0 30 0", "XLEV 9500 30 0 0 0 0", "XCYC 40", "XSAV Quant"};
    MedicInfoList patients = {Medic_Info{.patient = "Ivanov", .name = "Ivanov 12", .id_Test = 1}};

    const std::string bytes = ProtocolTemplateBytes(program, WriteSampleInfoXml(patients), a, device);
    // The call changes the caller's arrays too, so the name comparison further down expects "-"
    // for well 5, not the blank it was given.
    EXPECT_EQ(a.InfoPump[0][5], "-") << "a blank name is kept as \"-\" in the arrays as well";
    EXPECT_EQ(bytes.rfind("$Version:$ ", 0), 0u);
    for (const char* absent : {"$Data:$", "$Operator:$", "$Device Wren:$", "$Analysis preferences:$",
                               "$Results of optical measurements:$"})
        EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;

    // The table of the day holds the tests in another order: the tubes follow their names.
    TestTable today;
    today[0] = Test_Table[1];
    today[1] = test::MakeTest("Flu A", TestKind::Quantitative);  // same name, another kind
    today[2] = Test_Table[0];
    ResultReadOptions options;
    options.FileName = "plate.t96";
    options.TemplateMode = true;
    options.DeviceType = device;
    options.ProgramTests = &today;
    options.ProgramTestCount = 3;
    const LoadedResultFile loaded = ReadResultFileBytes(bytes, options);
    EXPECT_TRUE(loaded.TemplateTestsFound);
    const ResultTubes& r = loaded.Content.Tubes;
    // File test 1, "HBV quant", is now entry 0. File test 0, "Flu A", lands on entry 2 and passes
    // over entry 1, whose kind differs. Well 2 was not filled and has no test.
    EXPECT_EQ(r.Test[0], 0);
    EXPECT_EQ(r.Test[1], 0);
    EXPECT_EQ(r.Test[5], 2);
    EXPECT_EQ(r.Test[31], 2);
    EXPECT_EQ(r.Test[2], -1);
    for (const auto& t : tubes) {
        const auto w = static_cast<std::size_t>(t.well);
        EXPECT_EQ(r.Used[w], t.type) << t.well;
        EXPECT_EQ(r.ChannelMask[w], 0x21) << t.well;
        EXPECT_EQ(r.Number[w], a.NumPump[w]) << t.well;
        EXPECT_EQ(r.Copy[w], a.PumpCopy[w]) << t.well;
        EXPECT_EQ(r.Color[w], a.ColorPump[w]) << t.well;
        EXPECT_EQ(r.Name[w], a.InfoPump[0][w]) << t.well;
    }
    EXPECT_FLOAT_EQ(r.Concentration[0], 1500.0f);
    // The reader keeps the concentrations in one flat array, so the second row, [1][0] in the
    // protocol's arrays, starts at kResultMaxTubes.
    EXPECT_FLOAT_EQ(r.Concentration[kResultMaxTubes], 2.5f);
    EXPECT_EQ(loaded.Content.Header.Program, program);
    EXPECT_EQ(loaded.Content.Header.TemplateVolume, 30);
    ASSERT_EQ(loaded.Content.SampleInfo.size(), 1u);
    EXPECT_EQ(loaded.Content.SampleInfo[0].patient, "Ivanov");

    // Without one of its tests the protocol is not taken over.
    today[2] = TEST_INFO();
    // The options point at this table, so emptying the entry is enough for the next read to see
    // it. The "Flu A" of the other kind is still there and does not count as a match.
    EXPECT_FALSE(ReadResultFileBytes(bytes, options).TemplateTestsFound);
}

// The 32-position instrument's tube lines are read by the version of the file.
INSTANTIATE_TEST_SUITE_P(PlateKinds, ProtocolTemplateRoundTrip, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace lumora
