/*
 * Tests the dialog for the further preferences: its defaults, the rules for typed values, and what
 * Apply and Cancel do to the shared state and the registry. The constructor already loads the
 * controls, so several checks run before the form is shown. Some changes reach OtherPreferences()
 * at once, while others wait for Button_Ok, and the tests pin down which is which. Commands to the
 * device and the state of the filter button are caught by hooks, so no instrument is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/ui/other_form.h"
#include "shell/ui/radio_group.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Reads a text below the kOthersKey branch; the bracketed results tell a missing key from a
// missing value.
std::string StoredText(const char* subkey, const char* name) {
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey(std::string(kOthersKey) + subkey), false)) return "<no key>";
    return registry.ValueExists(name) ? registry.ReadString(name) : "<missing>";
}

// The number counterpart of StoredText: -999 means there is no key and -998 that the value is
// missing, so neither can be mistaken for the small numbers expected here.
int StoredInt(const char* subkey, const char* name) {
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey(std::string(kOthersKey) + subkey), false)) return -999;
    return registry.ValueExists(name) ? registry.ReadInteger(name) : -998;
}

class OtherFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMainForm();
        Application_Dir = app_.Path().string();
        ID_Lang = 1;
        SetLanguage(ID_Lang);  // no language file: the built-in texts
        platform::Registry registry;
        // The form loads stored values in its constructor, so anything left by an earlier test
        // would replace the defaults.
        registry.DeleteKey(platform::RegKey("\\Preference\\Others"));
        // Records command and target as one text, for example "DPIC 1@2" for the command "DPIC 1"
        // sent to target 2.
        hooks_.SendDeviceCommand = [this](const std::string& command, int target) {
            commands_.push_back(command + "@" + std::to_string(target));
        };
        hooks_.SetAnalysisFilterButton = [this](bool down) { filterDown_ = down ? 1 : 0; };
    }
    test::TempDir app_;
    OtherFormHooks hooks_;
    std::vector<std::string> commands_;
    // Stays -1 until the hook is called, then holds 1 for down and 0 for up.
    int filterDown_ = -1;
};

TEST_F(OtherFormTest, FirstStartShowsTheDefaultsAndApplyStoresTheDefaultBorders) {
    TOther_Form form(nullptr, hooks_);
    // A reference to the live state, so the checks after Button_Ok see the new values without
    // fetching it again.
    const OtherPreferenceState& s = OtherPreferences();
    EXPECT_TRUE(form.Use_CrossTalk->isChecked());
    EXPECT_FALSE(form.UnequalPlate->isChecked() || form.UnequalChannel->isChecked() || form.DependOnExpo->isChecked());
    EXPECT_TRUE(form.Filter->isChecked());
    EXPECT_FALSE(form.use_DSignal->isChecked());
    EXPECT_EQ(form.Edit_deltaSignal->text(), "33");
    EXPECT_EQ(form.TrackBar1->value(), 7);
    EXPECT_EQ(form.TrackBar2->value(), 20);
    // The bars already show 7 and 20, but the borders in the state stay 0 until the first Apply
    // stores the bars.
    EXPECT_EQ(s.Members.BorderLow, 0);
    EXPECT_EQ(s.Members.BorderHigh, 0);
    EXPECT_TRUE(s.Loaded);
    EXPECT_EQ(EffectiveValidityBorders(s).Low, 7);  // an analysis meanwhile takes the bars
    EXPECT_EQ(EffectiveValidityBorders(s).High, 20);
    EXPECT_EQ(form.Box_Format->currentText(), "PDF");
    EXPECT_TRUE(form.pdf_compress->isChecked() && form.pdf_resolution->isChecked());
    EXPECT_EQ(form.jpeg_quality->value(), 50);
    EXPECT_EQ(form.jpeg_resolution->value(), 300);
    for (QCheckBox* part : {form.Header_Report, form.Info_Sample, form.Conclusion_Report, form.Date_Report, form.Legend_Report})
        EXPECT_TRUE(part->isChecked()) << part->objectName().toStdString();
    EXPECT_EQ(form.Caption_Template->text(), "Protocol");
    EXPECT_EQ(form.Formatted_TimeDate->text(), "d mmmm h nn");
    EXPECT_FALSE(form.Template->isChecked());
    EXPECT_EQ(form.Edit_ExpoCoef->text(), "5.0");
    EXPECT_EQ(form.Label1->text(), QString::fromUtf8(kOnlyForCurrentBuiltIn));

    form.show();
    form.Button_Ok->click();
    // Button_Ok applies the values and also hides the form, so later tests call show() again
    // before the next round.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(StoredText("Boards_UnvalidResultPCR", "Unvalid_Boards"), "7 20");
    EXPECT_EQ(s.Members.BorderLow, 7);
    EXPECT_EQ(s.Members.BorderHigh, 20);
    EXPECT_EQ(StoredText("Network Test.ini", "Use_NetworkTest"), "no");
    EXPECT_EQ(StoredText("Network Test.ini", "Network_Pass"), "");
    EXPECT_EQ(StoredText("Color Compensation", "Use_ColorCompensation"), "yes");
    // The numbers are padded with blanks, and the blanks are part of the comparison.
    EXPECT_EQ(StoredText("Analysis of polimorphisms(MC)", "temp_Lim"), "   2.0  100.0  0.100     10      0    0.5");
    EXPECT_TRUE(commands_.empty());  // frame saving unchanged: nothing sent
    EXPECT_EQ(filterDown_, 1);
}

TEST_F(OtherFormTest, TypedValuesFollowTheEditRulesAndApplyStoresThem) {
    TOther_Form form(nullptr, hooks_);
    form.show();
    // The text 15 is not taken as typed: the member reads 5 here and 1 for Edit_last below. The
    // members follow the edit at once, and Apply stores these results.
    form.Edit_first->setText("15");
    EXPECT_EQ(OtherPreferences().Members.InitialArea, 5);
    form.Edit_last->setText("15");
    EXPECT_EQ(OtherPreferences().Members.FinalArea, 1);
    form.Edit_ExpoCoef->clear();
    // Sends real key events, one character at a time, so the input rules are exercised. The comma
    // becomes a point, the x is dropped, and so is the second point: "2,5x.7" gives "2.57".
    QTest::keyClicks(form.Edit_ExpoCoef, "2,5x.7");
    EXPECT_EQ(form.Edit_ExpoCoef->text(), "2.57");
    // The bars drag each other along.
    form.TrackBar1->setValue(60);
    EXPECT_EQ(form.TrackBar2->value(), 60);
    EXPECT_EQ(form.Label11->text(), "60");
    form.TrackBar2->setValue(40);
    EXPECT_EQ(form.TrackBar1->value(), 40);
    form.use_DSignal->click();
    form.Edit_deltaSignal->setText("45");
    form.Save_To_SD->click();
    form.Button_Ok->click();

    EXPECT_EQ(StoredInt("Melting Curve", "Initial area"), 5);
    EXPECT_EQ(StoredInt("Melting Curve", "Final area"), 1);
    EXPECT_EQ(StoredText("Boards_UnvalidResultPCR", "Unvalid_Boards"), "40 40");
    EXPECT_EQ(StoredText("Filter RawData", "DSignal"), "yes");
    EXPECT_EQ(StoredInt("Filter RawData", "delta_percent"), 45);
    EXPECT_EQ(OtherPreferences().Members.DeltaPercent, 33);  // the read after Apply sets it again
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "Expo coef"), false));
    EXPECT_DOUBLE_EQ(registry.ReadFloat("expo_coef"), 2.57);
    // One entry for one changed setting: the command goes out on Apply, not on the click in the
    // box.
    EXPECT_EQ(commands_, (std::vector<std::string>{"DPIC 1@2"}));
    form.show();
    form.Button_Ok->click();
    EXPECT_EQ(commands_.size(), 1u);  // unchanged since the last Apply
}

TEST_F(OtherFormTest, CancelReturnsToTheStoredAndShownStatesAndApplyKeepsTheExposureType) {
    TOther_Form form(nullptr, hooks_);
    form.show();
    form.Filter->click();
    form.UnequalPlate->click();
    // Readers see a box's change at once, before Apply.
    EXPECT_TRUE(OtherPreferences().UnequalPlate);
    EXPECT_FALSE(OtherPreferences().Filter);
    form.Type_Expo->SetItemIndex(2);
    form.Save_To_SD->click();
    form.Button_Cancel->click();
    // Cancel brings back the boxes as well as the state behind them, and nothing has been written
    // to the registry.
    EXPECT_TRUE(form.Filter->isChecked());
    EXPECT_FALSE(form.UnequalPlate->isChecked());
    EXPECT_FALSE(OtherPreferences().UnequalPlate);
    EXPECT_EQ(form.Type_Expo->ItemIndex(), 0);
    EXPECT_FALSE(form.Save_To_SD->isChecked());
    EXPECT_EQ(StoredText("Filter RawData", "Filter"), "<missing>");
    // The exposure type the load and the analysis take stays the applied one.
    EXPECT_EQ(OtherPreferences().ExposureType, 0);
    EXPECT_TRUE(commands_.empty());

    form.show();
    form.Type_Expo->SetItemIndex(1);
    form.Button_Ok->click();
    // Unlike the check boxes, the exposure type reaches the state only through Apply. Here 1 is
    // applied; the later choice of 2 is cancelled, so both the box and the state return to 1.
    EXPECT_EQ(OtherPreferences().ExposureType, 1);
    form.show();
    form.Type_Expo->SetItemIndex(2);
    form.Button_Cancel->click();
    EXPECT_EQ(form.Type_Expo->ItemIndex(), 1);
    EXPECT_EQ(OtherPreferences().ExposureType, 1);
    // A choice closed with the close box and then cancelled is shown again, never applied.
    form.show();
    form.Type_Expo->SetItemIndex(2);
    // Closing neither applies nor undoes the choice. The next show() takes 2 as the state to
    // return to, so Cancel leaves 2 in the box while the applied type remains 1.
    form.close();
    form.show();
    form.Button_Cancel->click();
    EXPECT_EQ(form.Type_Expo->ItemIndex(), 2) << "the box as the dialog was shown";
    EXPECT_EQ(OtherPreferences().ExposureType, 1);
}

TEST_F(OtherFormTest, StoredValuesComeBackAtTheNextStartAndTheExampleNameIsBuilt) {
    {
        TOther_Form form(nullptr, hooks_);
        form.show();
        form.Template->click();
        EXPECT_TRUE(form.Caption_Template->isEnabled());
        // The leading blank is trimmed before the caption is stored, so the next form shows "My
        // run".
        form.Caption_Template->setText(" My run");
        form.NumberTemplate->click();
        form.Formatted_TimeDate->setText("yyyy mm");
        // Fixes the clock so the example name is predictable. tm_year counts from 1900 and tm_mon
        // from 0, so month 2 is March and "yyyy mm" gives "2026 03".
        form.Now = [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 2;
            return t;
        };
        form.Button_Example->click();
        // Made of the caption, the number's placeholder and the formatted time, joined by
        // underscores, with the blanks inside the parts replaced by underscores too.
        EXPECT_EQ(form.Example_Template->text(), "My_run_STRNUM_2026_03");
        form.Box_Format->setCurrentIndex(1);
        // Called directly, because setting the index from code opens and closes no list. This is
        // the step that switches the format panels.
        form.Box_FormatCloseUp();
        // isHidden() reports the panel's own setting, whereas isVisible() would also be false when
        // a parent is not shown.
        EXPECT_FALSE(form.Panel_jpeg->isHidden());
        EXPECT_TRUE(form.Panel_pdf->isHidden());
        form.jpeg_quality->setValue(70);
        form.Edit_ImportDir->setText("/import");
        form.Button_Ok->click();
    }
    // Built after the first form has been destroyed, so its controls can only be filled from what
    // Apply left behind.
    TOther_Form again(nullptr, hooks_);
    EXPECT_TRUE(again.Template->isChecked());
    EXPECT_EQ(again.Caption_Template->text(), "My run");
    EXPECT_TRUE(again.NumberTemplate->isChecked());
    EXPECT_EQ(again.Box_Format->currentIndex(), 1);
    EXPECT_EQ(again.jpeg_quality->value(), 70);
    EXPECT_EQ(again.Edit_ImportDir->text(), "/import");
    EXPECT_EQ(OtherPreferences().Members.ImportDirPath, "/import");
    EXPECT_EQ(OtherPreferences().Members.TemplateCaption, "My run");
}

// The exposure group's title is no component text of the language file: the Russian file gets
// the built-in Russian title, the English one the form's message text, none the design text.
TEST_F(OtherFormTest, TheExposureGroupIsTitledInTheInterfacesLanguage) {
    const struct {
        const char* file;  // installed language file copied to the program folder, or none
        int idLang;
        const char* title;
    } cases[] = {
        {nullptr, 1, "Type_Expo * "},
        {"language_96_test.eng", 1, "Exposure type *"},
        {"language_96_test.rus", 0, "Типы экспозиций"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Empties the program folder for each case; otherwise the English file copied for the
        // second case would still be there in the third.
        std::filesystem::remove_all(app_.Path());
        std::filesystem::create_directories(app_.Path());
        if (c.file) test::WriteFileBytes(app_ / c.file, test::ReadFileBytes(platform::InstalledDataDir() / c.file));
        ID_Lang = c.idLang;
        SetLanguage(ID_Lang);
        // The title is checked without showing the form, so the language must be set before the
        // constructor runs.
        TOther_Form form(nullptr, hooks_);
        EXPECT_EQ(form.Type_Expo->title().toStdString(), c.title);
    }
}

}  // namespace
}  // namespace lumora
