/*
 * Fills the shared further-preferences state and checks what SnapshotAnalysisSettings takes from
 * it. Nothing is passed to the snapshot: the tests write through the reference from
 * OtherPreferences, and the next snapshot reads that same object. The Loaded flag decides whether
 * these values count, so it has to be set before any of them is expected in the result.
 */
#include <gtest/gtest.h>

#include "analysis/analysis_settings.h"
#include "shell/other_preferences_model.h"

namespace lumora {
namespace {

class AnalysisSettingsSnapshot : public ::testing::Test {
protected:
    // The state outlives a test, so it goes back to its defaults before and after; a Loaded flag
    // left on would break the first half of the test below.
    void SetUp() override { OtherPreferences() = OtherPreferenceState{}; }
    void TearDown() override { OtherPreferences() = OtherPreferenceState{}; }
};

TEST_F(AnalysisSettingsSnapshot, TheFurtherPreferencesCountOnlyOnceTheFormHasReadThem) {
    OtherPreferenceState& other = OtherPreferences();
    other.Members.FilterRawData = false;
    other.Members.InitialArea = 3;
    other.Members.FinalArea = 0;
    other.Members.DeltaPercent = 40;
    other.use_DSignal = true;
    other.Use_CrossTalk = true;
    other.DependOnExpo = true;
    other.TakeOffPoint = 12;
    other.ExposureType = 2;
    other.ExpoTypeShown = 1;  // the box as the dialog was shown: not applied
    const AnalysisSettings defaults = AnalysisSettings{};
    AnalysisSettings s = SnapshotAnalysisSettings();
    EXPECT_EQ(s.FilterRawData, defaults.FilterRawData);
    EXPECT_EQ(s.McLastArea, defaults.McLastArea);
    EXPECT_EQ(s.Use_CrossTalk, defaults.Use_CrossTalk);

    other.Loaded = true;
    s = SnapshotAnalysisSettings();
    EXPECT_FALSE(s.FilterRawData);
    EXPECT_TRUE(s.UseDSignal);
    EXPECT_EQ(s.DeltaPercent, 40);
    EXPECT_EQ(s.McFirstArea, 3);
    EXPECT_EQ(s.McLastArea, 0);
    EXPECT_EQ(s.TakeOffPoint, 12);
    EXPECT_EQ(s.FixedExposure, 2);
    EXPECT_TRUE(s.Use_CrossTalk);
    EXPECT_TRUE(s.DependOnExpo);
}

TEST_F(AnalysisSettingsSnapshot, ValidityBordersOfZeroAreTheBarsUntilAPairIsStored) {
    OtherPreferenceState& other = OtherPreferences();
    other.Loaded = true;
    other.BarLow = 7;
    other.BarHigh = 20;
    AnalysisSettings s = SnapshotAnalysisSettings();
    EXPECT_EQ(s.ValidityBorderLow, 7);
    EXPECT_EQ(s.ValidityBorderHigh, 20);
    // A stored border wins over the bar: 0 and 0 gave the bars 7 and 20, now 9 and 30 come
    // through.
    other.Members.BorderLow = 9;
    other.Members.BorderHigh = 30;
    s = SnapshotAnalysisSettings();
    EXPECT_EQ(s.ValidityBorderLow, 9);
    EXPECT_EQ(s.ValidityBorderHigh, 30);
}

}  // namespace
}  // namespace lumora
