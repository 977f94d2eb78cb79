/*
 * Drives the settings dialogs through their real widgets: a case fills a test, opens a dialog on
 * it, types and clicks, and then reads the test back. Two routes are covered. With
 * FamilyTag::Editor a dialog writes straight into the TEST_INFO; with FamilyTag::Parameters it
 * writes a HeldSettings copy, which reaches the test only when the analysis-parameters dialog
 * applies it or WriteHeldSettings is called. Modal steps are replaced by hooks such as RunDialog,
 * AskApply and ui::ChooseColour, or answered by a timer, and these have to be set before the click
 * that needs them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/options_form.h"
#include "shell/ui/radio_group.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"
#include "testsettings/ui/additional_preference_form.h"
#include "testsettings/ui/biocenose_preference_form.h"
#include "testsettings/ui/control_preference_forms.h"
#include "testsettings/ui/edit_comments_form.h"
#include "testsettings/ui/hla_preference_form.h"
#include "testsettings/ui/hpv_preference_form.h"
#include "testsettings/ui/immunity_preference_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "testsettings/ui/qp_preference_form.h"
#include "testsettings/ui/snp4_preference_form.h"

namespace lumora {
namespace {

// Answers the next message box with `button` once it is shown; its text lands in `text`.
void AnswerMessageBox(QString* text, QMessageBox::StandardButton button = QMessageBox::Ok) {
    // Call this before the click that raises the box: the box runs its own event loop and holds up
    // that click, so the answer has to come from a timer. The string behind text is written from
    // there and must stay alive until then.
    auto* timer = new QTimer;
    // Shared by the ticks through a pointer, because the lambda outlives this function and
    // captures by value.
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (text) *text = box->text();
            // A box without the wanted button is closed as rejected so that the test does not
            // hang.
            box->button(button) ? box->button(button)->click() : box->reject();
        } else if (++*tries < 500) {
            // Keeps polling: 499 ticks without a box, at 10 ms each, are about five seconds; the
            // next one gives up.
            return;
        }
        // Stopped before tries is freed, and deleted later because this code runs inside the
        // timer's own signal.
        timer->stop();
        timer->deleteLater();
        delete tries;
    });
    timer->start(10);
}

class SettingsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the point as decimal separator, which expected texts such as 35.0 rely on.
        SetNumberSeparators({".", ""});
        for (int i = 0; i < 3; ++i) tests[i] = TEST_INFO{};
    }
    // Hands the dialog pointers into the fixture, so what it applies can be read back from the
    // members below. The dialog must therefore be gone before the fixture is; the cases keep it as
    // a local. The listed -3 is the entry chosen in the all-tests mode.
    ParametersContext Context(int tag, int chosen, int32_t kind) {
        ParametersContext c;
        c.Tag = tag;
        c.Tests = &tests;
        c.TestCount = 3;
        c.ChosenTest = chosen;
        c.ListedTests = {0, 1, 2, -3};
        c.AnalysisKind = kind;
        c.RunPreference = &run;
        c.FrameMutation = &frame;
        c.ReportForms = &forms;
        c.CalCoefFromFile = &calCoef;
        return c;
    }
    TestTable tests;
    TestPreference run;
    MutationValues frame;
    ReportFormsList forms;
    bool calCoef = false;
};

TEST_F(SettingsDialogs, FamilyDialogWritesTheHeldCopyAndOnlyApplyReachesTheTest) {
    tests[1].Type_Analysis = TestKind::Gender;
    tests[1].Gender.Gender_Borders = {35, 37};
    tests[1].Gender.Gender_Kplus = 1;
    tests[1].Sign_State = 1;
    // Cancel runs first, since it must leave 35 in the test for the second pass, which again
    // expects 35.0 in the edit.
    for (bool apply : {false, true}) {
        ParametersHosting hosting;
        int opened = 0;
        // Takes the place of the modal run: it edits the family dialog, presses its OK and hands
        // back the result.
        hosting.RunDialog = [&](QDialog& d) {
            auto& gender = dynamic_cast<TForm_AddGenderPreference&>(d);
            d.show();
            ++opened;
            EXPECT_EQ(gender.Edit_Fam->text(), "35.0");
            gender.Edit_Fam->clear();
            QTest::keyClicks(gender.Edit_Fam, "30,.5.");  // the comma and the second point are refused
            EXPECT_EQ(gender.Edit_Fam->text(), "30.5");
            gender.Edit_Kplus->setValue(4);
            QTest::mouseClick(gender.Ok_Button, Qt::LeftButton);
            return d.result();
        };
        TParametersAnalysis_Form dialog(nullptr, Context(ParametersTag::OneTest, 1, TestKind::Gender), hosting);
        dialog.show();
        ASSERT_TRUE(dialog.AdditionalPreference_Button->isEnabled());
        QTest::mouseClick(dialog.AdditionalPreference_Button, Qt::LeftButton);
        ASSERT_EQ(opened, 1);
        // The family dialog's OK has only changed the held copy, so the test still has 35 here.
        EXPECT_DOUBLE_EQ(tests[1].Gender.Gender_Borders[0], 35);
        QTest::mouseClick(apply ? dialog.Ok_Button : dialog.Cancel_Button, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), apply ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_DOUBLE_EQ(tests[1].Gender.Gender_Borders[0], apply ? 30.5 : 35.0);
        EXPECT_EQ(tests[1].Gender.Gender_Kplus, 1);  // counts come back only in the editor's route
        EXPECT_EQ(tests[1].Sign_State, apply ? 0 : 1);
    }
}

// Type_Fluor keeps one four-bit role per channel. Choosing item 3 as internal control turns 0x1111
// into 0x0211: the third channel gets role 2, the first two keep 1 and the fourth is cleared.
TEST_F(SettingsDialogs, MeltingPageInternalControlSetsTheChannelRolesAndCp) {
    TEST_INFO& t = tests[0];
    t.Type_Analysis = TestKind::SnpMelting;
    t.Type_Fluor = 0x1111;
    t.Name_Fluor = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    t.Temperature_Mutation = {61.5, -1, -1, -1, -1, -1};
    t.Names_Mutation[0] = "A";
    t.Names_Mutation[1] = "G";
    TParametersAnalysis_Form dialog(nullptr, Context(ParametersTag::OneTest, 0, TestKind::SnpMelting));
    dialog.show();
    EXPECT_EQ(dialog.Page_Polimorfizm->currentIndex(), 1);
    EXPECT_EQ(dialog.Polimorfizm_Grid->item(0, 1)->text(), "61.5");
    EXPECT_EQ(dialog.Polimorfizm_Grid->item(2, 0)->text(), "AG");
    EXPECT_FALSE(dialog.criteria__pcr->isEnabled());  // the block of a melting kind is not edited here
    dialog.Box_IC->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is sent by hand.
    emit dialog.Box_IC->activated(3);
    EXPECT_EQ(dialog.Edit_Cp_melting->text(), "32.0");
    dialog.Polimorfizm_Grid->item(0, 2)->setText(" ");
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    ASSERT_TRUE(dialog.Applied);
    EXPECT_EQ(t.Type_Fluor, 0x211);
    EXPECT_DOUBLE_EQ(t.Cp_melting, 32.0);
    EXPECT_DOUBLE_EQ(t.Temperature_Mutation[0], 61.5);
    EXPECT_DOUBLE_EQ(t.Temperature_Mutation[1], -1.0);
}

TEST_F(SettingsDialogs, AllTestsModeShowsNothingEditableAndCopiesTheRunBlock) {
    run.Criteria_PCR = 8;
    run.CoefThreshold_Default = 9;
    tests[2].Sign_State = 1;
    // -3 with AllTests chooses no single test: the run's own block is shown, 8 as 80 %, and OK
    // copies it into the tests and clears Sign_State, checked here on test 2.
    TParametersAnalysis_Form dialog(nullptr, Context(ParametersTag::AllTests, -3, 0));
    dialog.show();
    EXPECT_FALSE(dialog.criteria__pcr->isEnabled());
    EXPECT_FALSE(dialog.Validate_Result->isEnabled());
    EXPECT_EQ(dialog.Value_criteria->text(), "80 %");
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(tests[2].Preference, run);
    EXPECT_EQ(tests[2].Sign_State, 0);
}

TEST_F(SettingsDialogs, ScaleBeyondWhatTheFileKeepsIsRefusedWithAMessage) {
    tests[0].Type_Analysis = TestKind::Biocenose;
    tests[0].Biocenose.Max_Scale_Bio = 9.0;
    TParametersAnalysis_Form dialog(nullptr, Context(ParametersTag::OneTest, 0, TestKind::Biocenose));
    dialog.show();
    EXPECT_EQ(dialog.Edit_Max->text(), "9.0");
    dialog.Edit_Max->clear();
    QTest::keyClicks(dialog.Edit_Max, "9999999999");
    QString message;
    // Armed before the click, because the click does not return until the message box is closed.
    AnswerMessageBox(&message);
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_FALSE(message.isEmpty());
    // The refusal leaves the dialog open and the stored 9.0 untouched, so the number can still be
    // corrected.
    EXPECT_FALSE(dialog.Applied);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(tests[0].Biocenose.Max_Scale_Bio, 9.0);
}

TEST_F(SettingsDialogs, LevelEditsClampWhenLeftAndOnTheirArrows) {
    tests[0].Type_Analysis = TestKind::SnpTwoDyes;
    tests[0].Level1_Mutation = 7.5;
    tests[0].Level2_Mutation = 5.0;
    TParametersAnalysis_Form dialog(nullptr, Context(ParametersTag::OneTest, 0, TestKind::SnpTwoDyes));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.Edit_Level1->setFocus();
    // Sent directly to stand for leaving the field; 7.5 then comes down to 5.0.
    emit dialog.Edit_Level1->editingFinished();
    EXPECT_EQ(dialog.Edit_Level1->text(), "5.0");
    dialog.Edit_Level2->setText("0.0");
    dialog.Edit_Level1->setText("0.0");
    // The arrow stops at the lower bound: a step down from 0.0 leaves 0.0.
    QTest::mouseClick(dialog.UpDown_Level2Down, Qt::LeftButton);
    EXPECT_EQ(dialog.Edit_Level2->text(), "0.0");
    QTest::keyClicks(dialog.Edit_Level2, "+-a");
    EXPECT_EQ(dialog.Edit_Level2->text(), "0.0");
}

TEST_F(SettingsDialogs, RhdFromTheEditorWritesCountsIntoTheTubeWord) {
    TEST_INFO t;
    t.Rhd.RHD_Borders = {41, 35, 41, 2, 1};
    t.Type_Pump = 0x00100001;
    TForm_AddRhdPreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    dialog.Settings = RhdSettingsOf(t);
    dialog.show();
    EXPECT_EQ(dialog.Edit_L->text(), " 1.0");  // "%4.1lf"
    dialog.Edit_H->setText("2.5");
    dialog.Edit_Kplus->setValue(2);
    dialog.Edit_Kminus->setValue(3);
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(t.Rhd.RHD_Borders[3], 2.5);
    EXPECT_EQ(t.Rhd.RHD_Kminus, 3);
    // 0x00100001 becomes 0x03200001: the positive count 2 replaces 1 at bit 20, the negative count
    // 3 goes in at bit 24 and the low bits stay.
    EXPECT_EQ(t.Type_Pump, 0x03200001);
}

TEST_F(SettingsDialogs, QpDialogWritesEveryEntryAlsoWithTheGridOff) {
    TEST_INFO t;
    t.Quality.Count_tubes = 1;
    t.Quality.Tube_Names = "A;-;B\r\n";
    t.Quality.QualityPackage_Ni_Param = "1.0;2.0;3.0;4.0;";
    TForm_AddQpPreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    dialog.Input = QpInputOf(t);
    dialog.show();
    // Channel 1 is unnamed, so the rows are channels 0 and 2, and grid row 1 shows the third
    // number, 3.0.
    ASSERT_EQ(dialog.Grid->rowCount(), 2);
    EXPECT_FALSE(dialog.Grid->isEnabled());
    EXPECT_EQ(dialog.Grid->item(1, 2)->text(), "3.0");
    dialog.Grid->item(1, 2)->setText("2.25");
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    // The items without a row, 2.0 and 4.0, are carried over; 2.25 is exactly halfway and prints
    // as 2.2.
    EXPECT_EQ(t.Quality.QualityPackage_Ni_Param, " 1.0; 2.0; 2.2; 4.0;");
    EXPECT_EQ(t.Quality.QualityPackage_Ei_Param, " 0.0; 0.0; 0.0; 0.0;");
    EXPECT_FALSE(t.Quality.QualityPackage_viewLog);
}

TEST_F(SettingsDialogs, FitParametersFromTheOptionsDialogWriteOnlyItsControls) {
    const int before = Leng_LinFitting;
    OptionsFormHooks hooks;
    int opened = 0;
    // The fit dialog works on the controls of the options dialog passed to it, not on the stored
    // settings, so its OK changes only those spin boxes.
    hooks.AdditionalPreference = [&](TOptions_Form& options) {
        TAdditionalPreference_Form fit(&options, options.leng_linFitting, options.depth_checkLinFit, options.num_exp_fit);
        fit.show();
        ++opened;
        EXPECT_EQ(fit.Edit_lf->value(), std::clamp(options.leng_linFitting->value(), 6, 20));
        fit.Edit_lf->setValue(14);
        fit.Edit_nf->setValue(25);
        QTest::mouseClick(fit.Ok_Button, Qt::LeftButton);
    };
    TOptions_Form options(nullptr, hooks);
    // The question comes before the hook; when it is declined the fit dialog is not opened.
    options.AskAdditional = [](const QString&) { return false; };
    ASSERT_TRUE(options.AdditionalPreference_Button->isEnabled());
    QTest::mouseClick(options.AdditionalPreference_Button, Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    options.AskAdditional = [](const QString&) { return true; };
    QTest::mouseClick(options.AdditionalPreference_Button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(options.leng_linFitting->value(), 14);
    EXPECT_EQ(options.num_exp_fit->value(), 25);
    EXPECT_EQ(Leng_LinFitting, before);  // stored only by the options dialog's own OK

    // Without the hook there is nothing to open, so the button is off.
    TOptions_Form without(nullptr, {});
    EXPECT_FALSE(without.AdditionalPreference_Button->isEnabled());
}

TEST_F(SettingsDialogs, Snp4CellsKeepTheirRangeAndApplyStoresTheDocument) {
    TEST_INFO t;
    TForm_AddSNP4Preference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    // The number of tubes comes from these names: two lines give two tubes and 24 entries.
    dialog.PackageTubeNames = "A;B;C;D\r\nE;F;-;-\r\n";
    dialog.show();
    ASSERT_EQ(dialog.Box_tube->count(), 2);
    EXPECT_EQ(dialog.Edit_dt->text(), "1.5");
    EXPECT_EQ(dialog.Edit_df->text(), "5.0");
    dialog.Box_tube->setCurrentIndex(1);
    emit dialog.Box_tube->activated(1);
    // 150 is shown as 100, but the entry is not stored: Snp4Entry(1, 1, 1) is still - after Apply.
    dialog.Polimorfizm_Grid->item(0, 0)->setText("150");
    EXPECT_EQ(dialog.Polimorfizm_Grid->item(0, 0)->text(), "100");
    // Grid cells count from 0 and Snp4Entry's row and column from 1, so cell (2, 3) of tube 1 is
    // read back below as Snp4Entry(1, 3, 4).
    dialog.Polimorfizm_Grid->item(2, 3)->setText("63.5");
    // The two curve boxes cannot both be off.
    dialog.Use_Abs->setChecked(true);
    // The click switches Use_Abs off, which switches Use_Difference on.
    QTest::mouseClick(dialog.Use_Abs, Qt::LeftButton);
    EXPECT_TRUE(dialog.Use_Difference->isChecked());
    dialog.MeltingCurve_Page->setCurrentIndex(1);
    dialog.Edit_ic->setText("31.5");
    QTest::mouseClick(dialog.Apply_Button, Qt::LeftButton);
    ASSERT_TRUE(dialog.Applied);
    const Snp4Property stored = ReadSnp4Settings(t.CpAllMy.Property, 2);
    ASSERT_EQ(stored.Tmax.size(), 24u);
    EXPECT_EQ(stored.Tmax[static_cast<std::size_t>(Snp4Entry(1, 1, 1))], "-");
    EXPECT_EQ(stored.Tmax[static_cast<std::size_t>(Snp4Entry(1, 3, 4))], "63.5");
    EXPECT_DOUBLE_EQ(stored.Dt, 1.5);
    EXPECT_DOUBLE_EQ(stored.Ic, 31.5);
    EXPECT_TRUE(stored.UseDifference);
    EXPECT_FALSE(stored.UseAbs);
}

TEST_F(SettingsDialogs, HpvTypesOfFixedTargetsCannotChangeAndTheLevelSwitchGivesThree) {
    TEST_INFO t;
    t.Hpv.Count_tubes = 1;
    t.Hpv.Tube_Names = "IC;HPV16;HPV18\r\n";
    t.Hpv.Coef_Norm = 3;
    TForm_AddHpvPreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    // Only IC is in the name table, so row 0 is fixed and the two others are free.
    dialog.Input = HpvInputOf(t, "IC\r\n\r\n\r\n");
    dialog.show();
    ASSERT_EQ(dialog.Grid_TypeAnalysis->rowCount(), 3);
    EXPECT_EQ(dialog.Box_Norm->currentIndex(), 3);
    dialog.PageControl1->setCurrentIndex(1);
    // Clicks go to the viewport, since item rectangles are in its coordinates; the page with the
    // grid is made current first so that the cells are on screen.
    auto click = [&](int row, int column) {
        const QRect cell = dialog.Grid_TypeAnalysis->visualItemRect(dialog.Grid_TypeAnalysis->item(row, column));
        QTest::mouseClick(dialog.Grid_TypeAnalysis->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Type columns start at 2. The click on IC is ignored; the one on column 4 sets the third cell
    // of HPV16, stored as 4.
    click(0, 2);
    click(1, 4);
    EXPECT_EQ(dialog.Types().TypeCells[0], (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(dialog.Types().TypeCells[1], (std::array<bool, 3>{false, false, true}));
    dialog.PageControl1->setCurrentIndex(2);
    EXPECT_FALSE(dialog.Edit_MinBorder->isEnabled());
    QTest::mouseClick(dialog.CheckBox_MinBorder, Qt::LeftButton);
    EXPECT_EQ(dialog.Edit_MinBorder->text(), "3.0");
    EXPECT_TRUE(dialog.ComboBox_typeAnalysis->isEnabled());
    dialog.PageControl1->setCurrentIndex(0);
    dialog.Grid->item(2, 2)->setText("1.25");
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(t.Hpv.HPV_type_analysis, "2;4;0;0;");
    EXPECT_EQ(t.Hpv.HPV_Ni_Param, " 0.0; 0.0; 1.2; 0.0;");
    EXPECT_DOUBLE_EQ(t.Hpv.Min_Border, 3.0);
    EXPECT_EQ(t.Hpv.Coef_Norm, 3);
}

TEST_F(SettingsDialogs, ImmunityBarsKeepTheirOrderAndApplyWritesBandsAndColours) {
    TEST_INFO t;
    t.Immunity.Count_tubes = 1;
    t.Immunity.Tube_Names = "B2M;TLR4\r\n";
    std::string borders;
    // Border 4 is the middle one of indicator 2, whose borders are 3 to 5; 1.0 puts its bar at
    // 5660.
    for (int i = 0; i < 15; ++i) borders += i == 4 ? "1;" : "0;";
    t.Immunity.ImmunityPackage_border = borders;
    TForm_AddImmunityPreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    dialog.Input = ImmunityInputOf(t);
    dialog.show();
    dialog.PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(dialog.TrackBar[1]->isVisible());  // B2M: one bar, two colours
    EXPECT_TRUE(dialog.PaintBox[1]->isVisible());
    EXPECT_FALSE(dialog.PaintBox[2]->isVisible());
    dialog.CommentsBox_Border->setCurrentIndex(2);
    emit dialog.CommentsBox_Border->activated(2);
    EXPECT_TRUE(dialog.TrackBar[2]->isVisible());
    EXPECT_EQ(dialog.TrackBar[1]->value(), 5660);
    // Raising the lowest bar to 7000 pushes both higher bars up to it, which is why borders 3 and
    // 5 end equal and above 1.0, the value at 5660.
    dialog.TrackBar[0]->setValue(7000);
    EXPECT_EQ(dialog.TrackBar[1]->value(), 7000);
    EXPECT_EQ(dialog.TrackBar[2]->value(), 7000);
    // A shared hook in place of the colour dialog; it is cleared after use so that it does not
    // reach later tests.
    ui::ChooseColour = [](int32_t) { return std::optional<int32_t>(0x0000FF); };
    QTest::mouseClick(dialog.PaintBox[3], Qt::LeftButton);
    ui::ChooseColour = nullptr;
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    const ImmunityBands stored = ReadImmunityBands(t.Immunity.ImmunityPackage_border, t.Immunity.ImmunityPackage_borderColor);
    EXPECT_DOUBLE_EQ(stored.Borders[3], stored.Borders[5]);
    EXPECT_GT(stored.Borders[3], 1.0);
    EXPECT_EQ(stored.Colors[8], 0x0000FF);  // the fourth colour of the first ratio indicator
    EXPECT_EQ(stored.Colors[7], kWhite);
    EXPECT_EQ(t.Immunity.ImmunityPackage_Ni_Param, " 0.0; 0.0; 0.0; 0.0;");
}

TEST_F(SettingsDialogs, HlaListsCoverEveryTubeAndACellRewritesItsTubeLine) {
    TEST_INFO t;
    t.Hla.Tube_Names = "A;B\r\nC;D\r\nE\r\nF\r\n";
    t.Hla.HLA_MC_Names = "a;b;c;~~d;e;f;~~";
    t.Hla.HLA_MC = "60 61 62 ;70 71 72 ;-;-;~~";
    t.MCurve_df = 5.27;
    TForm_AddHlaPreference dialog(nullptr, false);
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    dialog.Input = HlaInputOf(t);
    dialog.show();
    ASSERT_EQ(dialog.Box_tube->count(), 4);
    EXPECT_EQ(dialog.Polimorfizm_Grid->item(1, 2)->text(), "71.0");
    EXPECT_EQ(dialog.Edit_dt->text(), "1.5");
    // Column 2 is the second entry and the rows are its three values, so this cell is the 70 of
    // tube 0.
    dialog.Polimorfizm_Grid->item(0, 2)->setText("37.5");
    QTest::mouseClick(dialog.Preference, Qt::LeftButton);  // no report library: nothing happens
    QTest::mouseClick(dialog.Apply_Button, Qt::LeftButton);
    ASSERT_TRUE(dialog.Applied);
    // Tube 0 is written anew with one decimal, 60 as 60.0, and the list is filled up with - to the
    // four tubes.
    EXPECT_EQ(t.Hla.HLA_MC, "60.0 61.0 62.0 ;37.5 71.0 72.0 ;-;-;~~-;-;-;-;~~-;-;-;-;~~-;-;-;-;~~");
    EXPECT_EQ(t.Hla.HLA_MC_Names, "a;b;c;~~d;e;f;~~;;;~~;;;~~");
    EXPECT_DOUBLE_EQ(t.MCurve_df, 5.3);
    EXPECT_DOUBLE_EQ(t.MCurve_dt, 1.5);
}

TEST_INFO BiocenoseTest() {
    TEST_INFO t;
    t.Type_Analysis = TestKind::Biocenose;
    t.Names_Biocenose = "Total\r\nKBM\r\nL\r\nX\r\nFifth\r\nSixth\r\nSeventh\r\n";
    t.Names_Comments = "first\r\nsecond";
    // Each byte is a number into Names_Biocenose counted from 1, channel 0 lowest and 0 for none:
    // 0x0201 is Total and KBM.
    t.Index_Biocenose[0] = 0x00000201;  // tube 0: Total (channel 0), KBM (channel 1)
    t.Index_Biocenose[1] = 0x00070605;  // tube 1: Fifth, Sixth, Seventh
    // The same byte positions hold the comment numbers, so Fifth has 0, Sixth 1 and Seventh 2.
    t.Index_Comments[1] = 0x00020100;
    t.Biocenose.coef_validity = 1.5;
    return t;
}

TEST_F(SettingsDialogs, BiocenosisDialogEditsValuesTypesAndCommentsAndAsksBeforeWriting) {
    tests[0] = BiocenoseTest();
    // The dialog edits this held copy; tests[0] changes only when WriteHeldSettings is called at
    // the end.
    HeldSettings held = HoldSettings(tests[0]);
    TForm_AddBiocenosePreference dialog;
    dialog.Tag = FamilyTag::Parameters;
    dialog.Target = {FamilyTag::Parameters, nullptr, &held};
    dialog.Settings = BiocenoseFromHeld(tests[0], held, "default");
    bool confirm = false;
    dialog.AskApply = [&](const QString&) { return confirm; };
    dialog.show();
    ASSERT_EQ(dialog.Grid->rowCount(), 5);
    EXPECT_EQ(dialog.Grid->item(3, 0)->text(), "2(2)");
    dialog.Grid->item(3, 2)->setText("1,5");
    EXPECT_EQ(dialog.Grid->item(3, 2)->text(), " 1.5");
    EXPECT_FALSE(dialog.Grid->item(3, 5)->flags() & Qt::ItemIsEditable);  // female kit

    dialog.Page_AddParam->setCurrentWidget(dialog.TypeAnalysis_Sheet);
    auto click = [](QTableWidget* grid, int row, int column) {
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    click(dialog.Grid_TypeAnalysis, 3, 4);  // Sixth: free
    click(dialog.Grid_TypeAnalysis, 2, 4);  // Fifth: fixed
    // Slots are channel x 24 + tube: Sixth is channel 1 of tube 1, slot 25, and Fifth channel 0,
    // slot 1. Column 4 stands for type 2; the fixed Fifth keeps 0.
    EXPECT_EQ(dialog.Settings.TargetType[24 + 1], 2);
    EXPECT_EQ(dialog.Settings.TargetType[1], 0);

    dialog.Page_AddParam->setCurrentWidget(dialog.Comments_Sheet);
    EXPECT_EQ(dialog.Grid_Comments->item(3, 2)->text(), "first");
    click(dialog.Grid_Comments, 0, 2);  // Total takes no comment
    EXPECT_FALSE(dialog.Comments_Box->isVisible());
    click(dialog.Grid_Comments, 2, 2);  // Fifth takes one
    ASSERT_TRUE(dialog.Comments_Box->isVisible());
    dialog.Comments_Box->setCurrentIndex(2);
    emit dialog.Comments_Box->activated(2);
    EXPECT_EQ(dialog.Grid_Comments->item(2, 2)->text(), "second");

    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);  // declined: nothing written, still open
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(held.Test.Biocenose.Biocenose_Ni_Param[25], 0.0);
    confirm = true;
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(held.Test.Biocenose.Biocenose_Ni_Param[25], 1.5);
    EXPECT_EQ(held.BiocenoseComments, (std::vector<int>{0, 0, 2, 1, 2}));
    EXPECT_DOUBLE_EQ(held.Test.Biocenose.coef_validity, 1.5);
    // Only the analysis-parameters dialog's Apply reaches the test.
    EXPECT_EQ(tests[0].Index_Comments[1], 0x00020100);
    WriteHeldSettings(held, TestKind::Biocenose, tests[0]);
    // Only the low byte, Fifth's, changes, from 0 to 2.
    EXPECT_EQ(tests[0].Index_Comments[1], 0x00020102);
}

TEST_F(SettingsDialogs, CommentEditorRenumbersTheTargetsOnlyWhenApplied) {
    TEST_INFO t = BiocenoseTest();
    TForm_AddBiocenosePreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    // Four names per tube, with empty places for unused channels.
    dialog.Settings = BiocenoseFromEditor(t, {"Total", "KBM", "", "", "Fifth", "Sixth", "Seventh", ""}, "default");
    dialog.AskApply = [](const QString&) { return true; };
    ASSERT_EQ(dialog.Settings.Rows[3].Comment, 1);
    // Cancel comes first: it must leave the list and the numbers alone, or the second pass would
    // delete a different comment.
    for (bool apply : {false, true}) {
        dialog.RunCommentsEditor = [apply](TForm_EditComments& editor) {
            editor.AskDelete = [](const QString&) { return true; };
            editor.show();
            // Row 1 is "first", below the default. Deleting it moves "second" up to 1, and the
            // inserted comment goes to the end.
            editor.Grid->setCurrentCell(1, 0);
            QTest::mouseClick(editor.Button_Delete, Qt::LeftButton);
            QTest::mouseClick(editor.Button_Insert, Qt::LeftButton);
            QTest::keyClicks(editor.Edit_Comments, "new");
            QTest::mouseClick(apply ? editor.Button_ok : editor.Button_Cancel, Qt::LeftButton);
            return editor.result();
        };
        dialog.show();
        dialog.Edit_CommentsClick();
    }
    EXPECT_EQ(dialog.Settings.Comments, (std::vector<std::string>{"default", "second", "new"}));
    EXPECT_EQ(dialog.Settings.Rows[3].Comment, 0);  // pointed at the deleted comment
    EXPECT_EQ(dialog.Settings.Rows[4].Comment, 1);  // followed its comment down
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    // The default is not part of the stored text, and Seventh's comment 1 sits in the third byte.
    EXPECT_EQ(t.Names_Comments, "second\r\nnew");
    EXPECT_EQ(t.Index_Comments[1], 0x00010000);
}

TEST_F(SettingsDialogs, ColourBandPageStoresBordersAndShowsTheScalesControls) {
    TEST_INFO t = BiocenoseTest();
    // Borders are decimal logarithms of a share, and a bar has 100 steps per percent: -1 is 10%
    // and sits at 1000.
    t.Biocenose.Borders[0][0] = -1.0;
    t.Biocenose.Borders[0][1] = -0.5;
    t.Biocenose.Borders[0][2] = 0.0;
    TForm_AddBiocenosePreference dialog;
    dialog.Tag = FamilyTag::Editor;
    dialog.Target = {FamilyTag::Editor, &t, nullptr};
    dialog.Settings = BiocenoseFromEditor(t, {}, "default");
    dialog.AskApply = [](const QString&) { return true; };
    dialog.show();
    dialog.Page_AddParam->setCurrentWidget(dialog.ColorBorder_TabSheet);
    EXPECT_EQ(dialog.TrackBar[0]->value(), 1000);
    EXPECT_EQ(dialog.StaticText[0]->text(), "-1.00  (10%)");
    dialog.TrackBar[0]->setValue(5000);
    EXPECT_EQ(dialog.TrackBar[1]->value(), 5000);  // the next border is pushed along
    // One press adds 100 steps, a full percent, so 5000 becomes 5100.
    QTest::mouseClick(dialog.Plus[1], Qt::LeftButton);
    EXPECT_EQ(dialog.TrackBar[1]->value(), 5100);
    ui::ChooseColour = [](int32_t) { return std::optional<int32_t>(0x00FF00); };
    QTest::mouseClick(dialog.PaintBox[2], Qt::LeftButton);
    ui::ChooseColour = nullptr;
    auto* qualitative = dialog.RadioGroup_TypeAnalysis->findChildren<QRadioButton*>().at(2);
    QTest::mouseClick(qualitative, Qt::LeftButton);
    // The third choice hides the band controls and shows Label_Pos; the borders edited before are
    // still written by OK.
    EXPECT_FALSE(dialog.TrackBar[0]->isVisible());
    EXPECT_TRUE(dialog.Label_Pos->isVisible());
    EXPECT_FALSE(dialog.PaintBox[2]->isVisible());
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    // 5000 is 50% and is stored as log10(50) - 2, about -0.301; the bar at 5100 gives log10(51) -
    // 2.
    EXPECT_NEAR(t.Biocenose.Borders[0][0], std::log10(50.0) - 2.0, 1e-12);
    EXPECT_NEAR(t.Biocenose.Borders[0][1], std::log10(51.0) - 2.0, 1e-12);
    EXPECT_EQ(t.Biocenose.Border_Colors[0][2], 0x00FF00);
}

}  // namespace
}  // namespace lumora
