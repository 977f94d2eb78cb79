// The test editor's two "Дополнительно..." buttons: the dialog of the edited test's kind opened
// on the working-table entry, what its Apply writes there and the shared "hla2" report form.
#include <gtest/gtest.h>

#include <QPushButton>

#include "support/test_support.h"
// The editor's fixture folder lives beside the editor's own widget tests.
#undef LUMORA_FIXTURE
#define LUMORA_FIXTURE(name) \
    (std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / ".." / ".." / "testdefs" / "ui" / "fixtures" / (name))
#include "../../testdefs/ui/test_editor_fixture.h"
#include "shell/analysis_items.h"
#include "testdefs/test_kinds.h"
#include "testsettings/ui/biocenose_preference_form.h"
#include "testsettings/ui/editor_kind_settings.h"
#include "testsettings/ui/hla_preference_form.h"

namespace lumora::ui {
namespace {

class EditorKindSettings : public TestEditorForm {
protected:
    void SetUp() override {
        TestEditorForm::SetUp();
        hooks.OpenKindSettings = [this](const KindSettingsRequest& request) {
            EditorKindSettingsOptions options;
            options.LoadReportLibrary = false;
            options.Run = [this](QDialog& dialog) {
                dialog.show();
                QApplication::processEvents();
                ++shown;
                if (act) act(dialog);
                QApplication::processEvents();
                return dialog.result();
            };
            OpenEditorKindSettings(request, options);
        };
    }
    static void Press(QDialog& dialog, const char* button) {
        auto* b = dialog.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    std::function<void(QDialog&)> act;
    int shown = 0;
};

TEST_F(EditorKindSettings, TheButtonsAreEnabledAndThePackageDialogWritesOnlyOnApply) {
    TTestSystem_Form& f = Open("QP");
    EXPECT_TRUE(f.AdditionalPreference_ButtonQP->isEnabled());
    EXPECT_FALSE(f.AdditionalPreference_ButtonQP->property("lumora_unavailable").toBool());
    EXPECT_TRUE(f.AdditionalPreference_Button->isEnabled());
    TEST_INFO& qp = TestSystem_Test_Table[IndexOf("QP")];
    // The button first fits the entry to the tube grid, as the tube spinner does.
    f.UpDown_TubesQPClick();
    const TEST_INFO before = qp;

    act = [](QDialog& d) { Press(d, "Cancel_Button"); };
    f.AdditionalPreference_ButtonQP->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(qp.Quality.QualityPackage_Ni_Param, before.Quality.QualityPackage_Ni_Param);
    EXPECT_EQ(qp.Quality.QualityPackage_Ei_Param, before.Quality.QualityPackage_Ei_Param);
    EXPECT_EQ(qp.Quality.QualityPackage_Min_Param, before.Quality.QualityPackage_Min_Param);

    // Apply rebuilds the texts with one "%4.1lf;" item per tube and channel (two tubes).
    act = [](QDialog& d) { Press(d, "Ok_Button"); };
    f.AdditionalPreference_ButtonQP->click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(qp.Quality.QualityPackage_Ni_Param, " 1.0; 2.0; 3.0; 4.0; 5.0; 6.0; 7.0; 8.0;");
    // The test definitions file is untouched until the editor's OK.
    EXPECT_EQ(test::ReadFileBytes(File()), test::ReadFileBytes(LUMORA_FIXTURE("editor_tests.ini")));
}

// The tube-package page offers its button to the kinds it has a dialog for, as the test is moved
// from kind to kind on the page.
TEST_F(EditorKindSettings, ThePackagePageOffersTheButtonOnlyToKindsWithADialog) {
    TTestSystem_Form& f = Open("QP");
    const std::pair<int32_t, bool> cases[] = {
        {TestKind::Hla, false},   {TestKind::Hpv, true},      {TestKind::HlaDq, true},
        {TestKind::Azf, false},   {TestKind::Rhd, true},      {TestKind::Gender, true},
        {TestKind::Immunity, true}, {TestKind::CpAllMy, true}, {TestKind::QualityPackage, true},
    };
    for (const auto& [kind, offered] : cases) {
        Pick(f.Type_ANALYSIS_QualitatePackage, AnalysisItemOfKind(kind));
        ASSERT_EQ(TestSystem_Test_Table[IndexOf("QP")].Type_Analysis, kind);
        ASSERT_EQ(f.Page_TypeTest->currentIndex(), TestEditorPage::Package) << kind;
        EXPECT_EQ(f.AdditionalPreference_ButtonQP->isEnabled(), offered) << kind;
    }
}

TEST_F(EditorKindSettings, AKindWithoutADialogOpensNothing) {
    TTestSystem_Form& f = Open("Qual");
    TestSystem_Test_Table[IndexOf("Qual")].Type_Analysis = TestKind::Azf;
    f.AdditionalPreference_ButtonQPClick();
    EXPECT_EQ(shown, 0);
}

TEST_F(EditorKindSettings, HlaReportSettingsGoToTheFirstHla2Form) {
    TTestSystem_Form& f = Open("QP");
    TestSystem_Test_Table[IndexOf("QP")].Type_Analysis = TestKind::HlaDq;
    std::string given;
    const auto withText = [&](const std::string& text, const char* button) {
        act = [&given, text, button](QDialog& d) {
            auto& hla = static_cast<TForm_AddHlaPreference&>(d);
            given = hla.Input.ReportSettings;
            EXPECT_FALSE(hla.MeltingCurve_Page->isTabVisible(2));
            hla.ReportSettingsText = text;
            Press(d, button);
        };
    };
    f.EditReportFormList.clear();
    withText("abc", "Cancel_Button");
    f.AdditionalPreference_ButtonQPClick();
    EXPECT_TRUE(f.EditReportFormList.empty());
    withText("   ", "Apply_Button");
    f.AdditionalPreference_ButtonQPClick();
    EXPECT_TRUE(f.EditReportFormList.empty());
    withText("abc", "Apply_Button");
    f.AdditionalPreference_ButtonQPClick();
    ASSERT_EQ(f.EditReportFormList, (ReportFormsList{{"hla2", "abc"}}));

    // Only the first "hla2" item is read and changed.
    f.EditReportFormList = {{"cp", "x"}, {"hla2", "first"}, {"hla2", "second"}};
    withText(" new ", "Apply_Button");
    f.AdditionalPreference_ButtonQPClick();
    EXPECT_EQ(given, "first");
    EXPECT_EQ(f.EditReportFormList, (ReportFormsList{{"cp", "x"}, {"hla2", " new "}, {"hla2", "second"}}));
}

// The biocenosis dialog gets the probes of the test as the editor loaded it: tube 1 holds Base1
// (Fam) and Base2 (Hex), tube 2 Base3 (Fam). What its Apply writes lands in those probes' slots
// (channel x 24 + tube) and reaches the file with the editor's OK.
TEST_F(EditorKindSettings, TheBiocenosisDialogTakesEachTubesProbesAndApplyWritesIntoThem) {
    TTestSystem_Form& f = Open("Bio");
    ASSERT_EQ(f.Box_CountTube->currentText(), "8");
    std::vector<BiocenoseRow> rows;
    act = [&rows](QDialog& d) {
        auto& dialog = static_cast<TForm_AddBiocenosePreference&>(d);
        rows = dialog.Settings.Rows;
        dialog.AskApply = [](const QString&) { return true; };
        for (int row = 0; row < dialog.Grid->rowCount(); ++row)
            if (dialog.Grid->item(row, 1) && dialog.Grid->item(row, 1)->text() == "Base3")
                dialog.Grid->item(row, 2)->setText("1.5");  // N_i of Base3
        Press(d, "Ok_Button");
    };
    f.AdditionalPreference_ButtonClick();
    ASSERT_EQ(shown, 1);
    std::vector<std::pair<std::string, int>> probes;
    for (const auto& row : rows) probes.emplace_back(row.Name, row.Position);
    EXPECT_EQ(probes, (std::vector<std::pair<std::string, int>>{{"Base1", 0x0000}, {"Base2", 0x0100}, {"Base3", 0x0001}}));
    const TEST_INFO& bio = TestSystem_Test_Table[IndexOf("Bio")];
    EXPECT_DOUBLE_EQ(bio.Biocenose.Biocenose_Ni_Param[1], 1.5);
    EXPECT_DOUBLE_EQ(bio.Biocenose.Biocenose_Ni_Param[0], 0.0);

    f.Ok_ButtonClick();
    ASSERT_FALSE(ReadTestsFile(context).Failed);
    const TEST_INFO& saved = Test_Table[TableIndexOf("Bio")];
    EXPECT_DOUBLE_EQ(saved.Biocenose.Biocenose_Ni_Param[1], 1.5);
    EXPECT_DOUBLE_EQ(saved.Biocenose.Biocenose_Ni_Param[0], 0.0);
}

}  // namespace
}  // namespace lumora::ui
