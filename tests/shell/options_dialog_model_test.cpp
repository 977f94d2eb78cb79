/*
 * Follows the options dialog without its window: LoadOptionsValues collects what the controls
 * show, the test edits that copy, and ApplyOptions puts it into the globals and writes the
 * operator lists to the store. The globals and the preference snapshot are shared by the whole
 * process, so the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include "memory_preference_store.h"
#include "platform/registry.h"
#include "shell/main_state.h"
#include "shell/options_dialog_model.h"
#include "shell/preferences.h"

namespace lumora {
namespace {

const std::string kPreferenceKey = platform::RegKey("\\Preference");

class OptionsModelTest : public ::testing::Test {
protected:
    // The order matters: the snapshot is taken from the freshly reset globals, and only then
    // marked as saved, so no test starts with values left by an earlier one.
    void SetUp() override {
        ApplyPreferences(PreferencesBeforeRead());
        SnapshotPreferences();
        MarkPreferencesSaved();
        MainForm().DeviceType = 0;
    }
    test::MemoryPreferenceStore store;
};

TEST_F(OptionsModelTest, LoadTakesTheSnapshotOrTheGlobalAndClampsToTheControls) {
    // The snapshot holds one set, the globals another: the analysis page shows the snapshot.
    Leng_LinFitting = 50;
    Criteria_PCR = 3;
    Num_Exp_Fit = 25;
    SnapshotPreferences();
    Leng_LinFitting = 60;
    Criteria_PCR = 8;
    Num_Exp_Fit = 12;  // below the control's 17, but only the snapshot counts
    // These globals are set after the snapshot and still show up in the result, clamped to the
    // control's range: 150 becomes 100, 0 becomes 1, 250 becomes 200 and 9 becomes 4.
    Second_Point = 150;
    First_Point = 0;
    Efficiency_PCR = 250;
    Count_Simple_Measure_32 = 9;
    CurrentPreferences.Threshold_PositiveResult = 0;
    CurrentPreferences.Threshold_ValidityResult = 5;

    const OptionsValues v = LoadOptionsValues();
    EXPECT_EQ(v.Leng_LinFitting, 50);
    EXPECT_EQ(v.Criteria_PCR, 3);
    EXPECT_EQ(v.Num_Exp_Fit, 25);
    EXPECT_EQ(v.Second_Point, 100);
    EXPECT_EQ(v.First_Point, 1);
    EXPECT_EQ(v.Efficiency_PCR, 200);
    EXPECT_EQ(v.Count_Simple_Measure_32, 4);
    // The criteria box follows the upper bound only.
    EXPECT_FALSE(v.ThresholdsOn);
    EXPECT_EQ(v.Threshold_ValidityResult, 5);

    // Now the snapshot itself holds 12, so the control's lower limit of 17 applies.
    CurrentPreferences.Num_Exp_Fit = 12;
    EXPECT_EQ(LoadOptionsValues().Num_Exp_Fit, 17);
}

TEST_F(OptionsModelTest, OkPutsTheValuesIntoTheGlobalsWithTheirRules) {
    struct Case {
        int criteria, deviceType, count, count32;
        bool calibration, bold;
        int storedCriteria, exposure;
        const char *prefix, *style;
    };
    // Criteria 0 and 1 are both stored as 2, while 7 is kept. Device type 2 takes its exposure
    // from the 32 count (3 in the second case), the other types from the plain count. Calibration
    // data changes the command prefix from "FD " to "FDC ".
    const Case cases[] = {
        {0, 0, 1, 3, false, false, 2, 1, "FD ", ""},
        {1, 2, 2, 3, true, true, 2, 3, "FDC ", "bold"},
        {7, 1, 2, 4, false, true, 7, 2, "FD ", "bold"},
    };
    for (const Case& c : cases) {
        OptionsValues v = LoadOptionsValues();
        v.Criteria_PCR = c.criteria;
        v.Count_Simple_Measure = c.count;
        v.Count_Simple_Measure_32 = c.count32;
        v.Calibration_Data = c.calibration;
        v.FontName = "Sans";
        v.FontSize = 12;
        v.FontBold = c.bold;
        v.CalCoef_FromFile = true;
        const OptionsApplyResult r = ApplyOptions(v, {}, c.deviceType, store);
        EXPECT_TRUE(r.OperatorsWritten);
        EXPECT_EQ(Criteria_PCR, c.storedCriteria);
        EXPECT_EQ(ExposureCount, c.exposure);
        EXPECT_EQ(MeasureCommandPrefix, c.prefix);
        EXPECT_EQ(Font_Style, c.style);
        EXPECT_EQ(Font_Name, "Sans");
        // The chosen size 12 is stored as 8.
        EXPECT_EQ(Font_Size, 8);
        EXPECT_TRUE(CalCoef_FromFile);
    }
}

TEST_F(OptionsModelTest, SwitchingTheCriteriaOffStoresZeroForBothBounds) {
    OptionsValues v = LoadOptionsValues();
    v.Threshold_PositiveResult = 30;
    v.Threshold_ValidityResult = 5;
    // Switching on keeps the bounds already entered.
    SetThresholdsOn(v, true);
    EXPECT_EQ(v.Threshold_PositiveResult, 30);
    SetThresholdsOn(v, false);
    // The bounds 30 and 5 reach the globals as 0 because the criteria are off at this point.
    ApplyOptions(v, {}, 0, store);
    EXPECT_EQ(Threshold_PositiveResult, 0);
    EXPECT_EQ(Threshold_ValidityResult, 0);
}

TEST_F(OptionsModelTest, OperatorListsDropRepeatedNamesAndAreStoredOnOk) {
    // The second Ann goes together with her folder /a2, so names and folders stay paired. Tail has
    // no closing line break and is dropped along with /t.
    OperatorLists lists = BuildOperatorLists("Ann\r\nBob\r\nAnn\r\nCid\r\nTail", "/a\r\n/b\r\n/a2\r\n/c\r\n/t\r\n");
    EXPECT_EQ(lists.Names, (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    EXPECT_EQ(lists.Folders, (std::vector<std::string>{"/a", "/b", "/c"}));
    EXPECT_TRUE(DeleteOperatorFromLists(lists, 1));
    // Two entries are left after the first deletion, so index 2 no longer exists.
    EXPECT_FALSE(DeleteOperatorFromLists(lists, 2));

    const OptionsApplyResult r = ApplyOptions(LoadOptionsValues(), lists, 0, store);
    EXPECT_TRUE(r.KeyOpened);
    EXPECT_TRUE(r.OperatorsWritten);
    EXPECT_EQ(Operators, "Ann\r\nCid\r\n");
    EXPECT_EQ(Dir_Operators, "/a\r\n/c\r\n");
    EXPECT_EQ(store.At(kPreferenceKey, "Operators").text, "Ann\r\nCid\r\n");
    EXPECT_EQ(store.At(kPreferenceKey, "Dir_Operators").text, "/a\r\n/c\r\n");
    // In this key OK writes just the two lists; the other options go to the globals only.
    EXPECT_EQ(store.Names(kPreferenceKey, "WI"), (std::vector<std::string>{"Operators", "Dir_Operators"}));
}

TEST_F(OptionsModelTest, AFailingStoreIsReportedAndTheGlobalsKeepTheirNewValues) {
    // The failing write must neither undo nor prevent the change of the globals, and its cause is
    // passed on in Detail.
    store.failWrites = true;
    OptionsValues v = LoadOptionsValues();
    v.Second_Point = 42;
    const OptionsApplyResult r = ApplyOptions(v, BuildOperatorLists("Ann\r\n", "/a\r\n"), 0, store);
    EXPECT_FALSE(r.OperatorsWritten);
    EXPECT_EQ(r.Message, kOptionsRegistryWriteErrorText);
    EXPECT_FALSE(r.Detail.empty());
    EXPECT_EQ(Second_Point, 42);
    EXPECT_EQ(Operators, "Ann\r\n");
}

TEST_F(OptionsModelTest, TextsOfTheDialog) {
    EXPECT_EQ(CriteriaLabelText(0), "0%");
    // The label is ten times the criteria value.
    EXPECT_EQ(CriteriaLabelText(7), "70%");
    EXPECT_EQ(FontButtonCaption("Arial", 12, false), "Arial, 12");
    EXPECT_EQ(FontButtonCaption("Arial", 8, true), "Arial, 8, bold");
    EXPECT_EQ(DeleteOperatorQuestion("A:", "Ann", "B?"), "A:  Ann  B?");
    EXPECT_EQ(RunButtonCaption(true, "Start"), kStartProgramDtText);
    EXPECT_EQ(RunButtonCaption(false, "Start"), "Start");
    // One of the three conditions is enough to lock: the first flag, a second argument other than
    // 0, or a third that is too low, where 3.1 locks and 3.2 does not.
    EXPECT_TRUE(ExposureControlsLocked(true, 0, 9.0));
    EXPECT_TRUE(ExposureControlsLocked(false, 1, 9.0));
    EXPECT_TRUE(ExposureControlsLocked(false, 0, 3.1));
    EXPECT_FALSE(ExposureControlsLocked(false, 0, 3.2));
}

}  // namespace
}  // namespace lumora
