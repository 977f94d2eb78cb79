/*
 * Drives the analysis parameters logic without a window. ShowParameters turns a context into a
 * session whose View holds what the dialog would display, ControlsOf copies that view as an
 * untouched dialog would return it, a test alters a few controls, and ApplyParameters writes them
 * back or returns a refusal. The context points into the fixture, so results are read from its
 * test table, run block and frame values. Showing can itself change the table, so a snapshot for
 * comparison has to be taken before it. The closing test covers the melting texts read from files.
 */
#include "testsettings/analysis_parameters.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "testdefs/test_kinds.h"
#include "testsettings/melting_files.h"

namespace lumora {
namespace {

// Only the criterion, the two borders and the calibration flag vary. The rest is fixed, so two
// calls with equal arguments give equal blocks, which the whole-block comparisons below rely on.
TestPreference Block(int criterion, int upper, int lower, bool calibrated = true) {
    TestPreference p;
    p.Leng_LinFitting = 10;
    p.Depth_CheckLinFit = 6;
    p.Criteria_PCR = criterion;
    p.CoefThreshold_Default = 5;
    p.Num_Exp_Fit = 20;
    p.View_CalibrationData_Analysis = calibrated;
    p.Threshold_PositiveResult = upper;
    p.Threshold_ValidityResult = lower;
    return p;
}

// Copies field by field. A control left out here would reach ApplyParameters with its default
// instead of the shown value, and a test would then store a change it never made.
ParametersControls ControlsOf(const ParametersView& v) {
    ParametersControls k;
    k.Criterion = v.Criterion;
    k.ThresholdStd = v.ThresholdStd;
    k.AmplitudeNorm = v.AmplitudeNorm;
    k.CalibratedData = v.CalibratedData;
    k.CoefFromFile = v.CoefFromFile;
    k.Validate = v.Validate;
    k.High = v.High;
    k.Low = v.Low;
    k.Level1 = v.Level1;
    k.Level2 = v.Level2;
    k.Melting = v.Melting;
    k.BioMax = v.BioMax;
    k.BioMin = v.BioMin;
    k.BioLevel = v.BioLevel;
    k.BioLevelChecked = v.BioLevelChecked;
    return k;
}

// Context hands out addresses of these members, so the fixture must outlive the context and what
// is applied shows up in the members. The list names rows 0 and 2 and ends with -1, which is no
// row; row 1 is left out so that a test can prove it stays untouched.
struct Fixture {
    TestTable tests;
    TestPreference run = Block(7, 30, 5);
    MutationValues frame;
    ReportFormsList forms{{"hla2", "abc"}};
    bool calCoef = true;
    ParametersContext Context(int tag, int chosen, int32_t kind) {
        ParametersContext c;
        c.Tag = tag;
        c.Tests = &tests;
        c.TestCount = 3;
        c.ChosenTest = chosen;
        c.ListedTests = {0, 2, -1};
        c.AnalysisKind = kind;
        c.RunPreference = &run;
        c.FrameMutation = &frame;
        c.ReportForms = &forms;
        c.CalCoefFromFile = &calCoef;
        return c;
    }
};

TEST(AnalysisParameters, LowCriterionIsRaisedOnShowAndCancelKeepsTheRest) {
    Fixture f;
    f.tests[1].Preference = Block(3, 0, 0);
    f.tests[1].Sign_State = 1;
    auto c = f.Context(ParametersTag::OneTest, 1, 0);
    // The snapshot comes before ShowParameters because showing already raises the stored criterion
    // from 3 to 6. Taken afterwards, it would hide that write.
    const TEST_INFO before = f.tests[1];
    const ParametersSession s = ShowParameters(c);
    EXPECT_EQ(s.View.Criterion, 6);
    EXPECT_EQ(f.tests[1].Preference.Criteria_PCR, 6);
    // An upper border of 0 means the criteria are off.
    EXPECT_FALSE(s.View.Validate);
    // Cancel applies nothing: only the raised criterion differs.
    TEST_INFO expected = before;
    // Comparing the whole record proves that showing touched no other field, including Sign_State,
    // which stays 1.
    expected.Preference.Criteria_PCR = 6;
    EXPECT_EQ(f.tests[1], expected);
    EXPECT_EQ(f.forms, (ReportFormsList{{"hla2", "abc"}}));
}

TEST(AnalysisParameters, ValidityOffStoresZeroBordersAndCalibrationOffClearsTheFileSetting) {
    Fixture f;
    // The borders 30 and 5 make the validity box start ticked. The uncalibrated block makes
    // CoefFromFile show as off although calCoef starts true, and applying then stores that false
    // in the shared flag.
    f.tests[0].Preference = Block(8, 30, 5, false);
    f.tests[0].Sign_State = 1;
    auto c = f.Context(ParametersTag::OneTest, 0, 0);
    const ParametersSession s = ShowParameters(c);
    EXPECT_TRUE(s.View.Validate);
    EXPECT_FALSE(s.View.CoefFromFile);
    ParametersControls k = ControlsOf(s.View);
    // The controls still carry the shown borders 30 and 5, but with the box off both are stored as
    // 0, the same value that shows the criteria as off next time.
    k.Validate = false;
    k.ThresholdStd = 12;
    ASSERT_FALSE(ApplyParameters(c, s, k));
    EXPECT_EQ(f.tests[0].Preference.Threshold_PositiveResult, 0);
    EXPECT_EQ(f.tests[0].Preference.Threshold_ValidityResult, 0);
    EXPECT_EQ(f.tests[0].Preference.CoefThreshold_Default, 12);
    EXPECT_EQ(f.tests[0].Preference.Criteria_PCR, 8);
    EXPECT_FALSE(f.calCoef);
    EXPECT_EQ(f.tests[0].Sign_State, 0);
}

TEST(AnalysisParameters, AllTestsModeCopiesTheRunBlockIntoListedTestsOnly) {
    Fixture f;
    for (int i = 0; i < 3; ++i) {
        f.tests[i].Preference = Block(9, 40, 10);
        f.tests[i].Sign_State = 1;
    }
    // In this mode the chosen index -3 names no row. The source is the run block (7, 30, 5), and
    // the targets are the listed rows 0 and 2, whose Sign_State drops from 1 to 0. Row 1 keeps its
    // own block (9, 40, 10) and its state, and the -1 entry is passed over.
    auto c = f.Context(ParametersTag::AllTests, -3, 0);
    const ParametersSession s = ShowParameters(c);
    EXPECT_FALSE(s.View.PanelEnabled);
    EXPECT_EQ(s.View.ClientHeight, 242);
    ParametersControls k = ControlsOf(s.View);
    ASSERT_FALSE(ApplyParameters(c, s, k));
    EXPECT_EQ(f.tests[0].Preference, f.run);
    EXPECT_EQ(f.tests[2].Preference, f.run);
    EXPECT_EQ(f.tests[0].Sign_State, 0);
    EXPECT_EQ(f.tests[2].Sign_State, 0);
    EXPECT_EQ(f.tests[1].Preference, Block(9, 40, 10));
    EXPECT_EQ(f.tests[1].Sign_State, 1);
}

TEST(AnalysisParameters, LevelEditsAreHeldBetweenZeroAndTheOtherLevel) {
    // The arguments are the level being edited, its text, the other level's text and an optional
    // step. Level 1 may not exceed level 2, so 7.5 against 5.0 becomes 5.0.
    EXPECT_EQ(ClampedLevelText(1, "7.5", "5.0"), "5.0");
    // The step is added before the limits apply: 0.0 - 1.0 falls below zero and is held at 0.0,
    // while in the last case 1.0 + 1.0 stays under 4.0 and gives 2.0.
    EXPECT_EQ(ClampedLevelText(2, "0.0", "0.0", -1.0), "0.0");
    EXPECT_EQ(ClampedLevelText(2, "2.0", "1.0"), "2.0");
    EXPECT_EQ(ClampedLevelText(1, "-3", "4.0"), "0.0");
    EXPECT_EQ(ClampedLevelText(1, "1.0", "4.0", 1.0), "2.0");
}

TEST(AnalysisParameters, PolymorphismLevelsGoToTheTestOrToTheFrame) {
    Fixture f;
    f.tests[0].Level1_Mutation = 1.0;
    f.tests[0].Level2_Mutation = 3.0;
    auto c = f.Context(ParametersTag::OneTest, 0, TestKind::SnpTwoDyes);
    ParametersSession s = ShowParameters(c);
    ASSERT_TRUE(s.View.LevelsEnabled);
    EXPECT_EQ(s.View.Level1, "1.0");
    ParametersControls k = ControlsOf(s.View);
    k.Level1 = "2.5";
    ASSERT_FALSE(ApplyParameters(c, s, k));
    EXPECT_DOUBLE_EQ(f.tests[0].Level1_Mutation, 2.5);

    // With no chosen test (-1) there is no row to receive the levels, so the edited level 2 goes
    // to the frame's mutation values.
    auto none = f.Context(ParametersTag::NoRun, -1, TestKind::SnpTwoDyes);
    s = ShowParameters(none);
    k = ControlsOf(s.View);
    k.Level2 = "6.5";
    ASSERT_FALSE(ApplyParameters(none, s, k));
    EXPECT_DOUBLE_EQ(f.frame.Level2, 6.5);
}

TEST(AnalysisParameters, RefusedBiocenosisScaleWritesNothing) {
    Fixture f;
    f.tests[0].Type_Analysis = TestKind::Biocenose;
    f.tests[0].Biocenose.Max_Scale_Bio = 9.0;
    f.tests[0].Biocenose.Level_Scale_Bio = 4.0;
    f.tests[0].Preference = Block(7, 30, 5);
    auto c = f.Context(ParametersTag::OneTest, 0, TestKind::Biocenose);
    const ParametersSession s = ShowParameters(c);
    EXPECT_EQ(s.View.Page, PolymorphismPage::Biocenose);
    EXPECT_EQ(s.View.BioMax, "9.0");
    EXPECT_TRUE(s.View.BioLevelChecked);
    EXPECT_EQ(s.View.ClientHeight, 420);
    ParametersControls k = ControlsOf(s.View);
    // A valid change is made beside the bad scale on purpose. The threshold must still be 5 after
    // the refusal, which shows that the input is checked before anything is written.
    k.ThresholdStd = 50;
    k.BioMax = "1e12";
    const auto refusal = ApplyParameters(c, s, k);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Control, "Edit_Max");
    EXPECT_EQ(f.tests[0].Preference.CoefThreshold_Default, 5);
    EXPECT_DOUBLE_EQ(f.tests[0].Biocenose.Max_Scale_Bio, 9.0);

    // The same session and controls are used again, as when the user corrects the field and
    // presses OK once more. Unticking the level stores 0.0 in place of 4.0.
    k.BioMax = "8.5";
    k.BioLevelChecked = false;
    ASSERT_FALSE(ApplyParameters(c, s, k));
    EXPECT_DOUBLE_EQ(f.tests[0].Biocenose.Max_Scale_Bio, 8.5);
    EXPECT_DOUBLE_EQ(f.tests[0].Biocenose.Level_Scale_Bio, 0.0);
}

TEST(AnalysisParameters, ApplyWithoutTheFamilyDialogKeepsTheFamilySettings) {
    Fixture f;
    f.tests[0].Type_Analysis = TestKind::Hpv;
    f.tests[0].Hpv.Coef_Norm = 3;
    f.tests[0].Hpv.Type_Result = 2;
    f.tests[0].Hpv.Sum_HPV = true;
    auto c = f.Context(ParametersTag::OneTest, 0, TestKind::Hpv);
    const ParametersSession s = ShowParameters(c);
    EXPECT_FALSE(s.View.PageVisible);
    EXPECT_TRUE(s.View.AdditionalSettings);
    EXPECT_EQ(s.View.ClientHeight, 280);
    // The HPV values have no controls of their own in this view, so an apply without further edits
    // must carry them through unchanged instead of resetting them to defaults.
    ASSERT_FALSE(ApplyParameters(c, s, ControlsOf(s.View)));
    EXPECT_EQ(f.tests[0].Hpv.Coef_Norm, 3);
    EXPECT_EQ(f.tests[0].Hpv.Type_Result, 2);
    EXPECT_TRUE(f.tests[0].Hpv.Sum_HPV);
}

TEST(AnalysisParameters, HeldFamilySettingsReachTheTestOnlyThroughApply) {
    Fixture f;
    f.tests[0].Type_Analysis = TestKind::Gender;
    f.tests[0].Gender.Gender_Borders = {35, 37};
    auto c = f.Context(ParametersTag::OneTest, 0, TestKind::Gender);
    ParametersSession s = ShowParameters(c);
    // The session holds its own copy of the family settings. Editing it leaves the table at 35
    // until ApplyParameters copies the new borders 30 and 33 into the test.
    s.Held.Test.Gender.Gender_Borders = {30, 33};
    EXPECT_DOUBLE_EQ(f.tests[0].Gender.Gender_Borders[0], 35);
    ASSERT_FALSE(ApplyParameters(c, s, ControlsOf(s.View)));
    EXPECT_DOUBLE_EQ(f.tests[0].Gender.Gender_Borders[0], 30);
    EXPECT_DOUBLE_EQ(f.tests[0].Gender.Gender_Borders[1], 33);
}

TEST(MeltingFiles, ShortFileKeepsTheTextsItDoesNotReach) {
    test::TempDir dir;
    const auto file = dir / "two.smpl";
    test::WriteFileBytes(file, "  first \r\nsecond\r\n");
    // Four lines are asked for and two exist, so Complete is false, yet the lines that were read
    // are still returned, stripped of surrounding blanks. PutSampleTypes then overwrites only the
    // texts it has lines for, and "c" and "d" survive.
    const MeltingFileLines lines = ReadMeltingFileLines(file, 4);
    EXPECT_FALSE(lines.Complete);
    MeltCurve_auto held;
    held.Invalid_type = "c";
    held.Heterozygote = "d";
    PutSampleTypes(held, lines.Lines);
    EXPECT_EQ(held.Homozygote_1, "first");
    EXPECT_EQ(held.Homozygote_2, "second");
    EXPECT_EQ(held.Invalid_type, "c");
    EXPECT_EQ(held.Heterozygote, "d");

    test::WriteFileBytes(file, "het\r\nhom1\r\nhom2\r\n");
    const MeltingFileLines standards = ReadMeltingFileLines(file, 3);
    ASSERT_TRUE(standards.Complete);
    // The true flag sends the texts to the "_second" fields. The standards file starts with the
    // heterozygote, unlike the sample types, whose first two lines are the homozygotes.
    PutStandards(held, true, standards.Lines);
    EXPECT_EQ(held.Heterozygote_second, "het");
    EXPECT_EQ(held.Homozygote_2_second, "hom2");
    // A file that does not exist is reported as incomplete, the same way as a short one.
    EXPECT_FALSE(ReadMeltingFileLines(dir / "none.st", 3).Complete);
}

}  // namespace
}  // namespace lumora
