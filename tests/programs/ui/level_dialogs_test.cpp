/*
 * Drives the template, melting step, increment and gradient dialogs with simulated keys and clicks
 * and checks what they hand back. A dialog is built on the caller's grid or program text, takes
 * its edits in its own fields and gives its result when OK or Apply is clicked; Cancel leaves the
 * caller's data as it was. The first tests own the dialogs directly, while the editor test goes
 * from PrepareLevelDialog through RunLevelDialog to FinishLevelDialog, in that order, and compares
 * the device text. Number separators, the warning handler and the language settings live outside
 * the dialogs, so they are set before a dialog is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/paths.h"
#include "programs/program_device.h"
#include "programs/program_line.h"
#include "programs/program_text.h"

#include "programs/program_dialog_texts.h"
#include "programs/program_templates.h"
#include "programs/ui/gradient_form.h"
#include "programs/ui/incr_temperature.h"
#include "programs/ui/mc_editor.h"
#include "programs/ui/program_dialogs.h"
#include "programs/ui/template_form.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "programs/ui/level_dialog_grid.h"

namespace lumora::ui {
namespace {

// Collects the warnings the dialogs raise instead of letting them be shown, so a test can count
// them and compare their text.
class LevelDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts are written with a decimal point, so the separator is fixed here and
        // does not depend on the machine's locale.
        SetNumberSeparators({".", ""});
        SetLevelDialogWarning([this](QWidget*, const QString&, const QString& text) { warnings.push_back(text); });
    }
    // The handler captures this fixture, which gtest destroys after TearDown; leaving it installed
    // would let a later warning write into a dead object.
    void TearDown() override { SetLevelDialogWarning({}); }

    // Simulated keys need a focused widget, and focus needs an active window. A failed ASSERT here
    // returns from this helper alone, so the test body still runs on after it.
    static void Show(QWidget& dialog) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it. Return then commits the value, which is what makes the dialog limit it and compute
    // the dependent fields. The dialog must already be active, so call Show before this.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::vector<QString> warnings;
};

TEST_F(LevelDialogs, TemplateDialogHandsTheChosenProgramToBlockCode) {
    // A marker value, so that a cancelled dialog that still wrote to its reference would be
    // noticed.
    std::vector<std::string> blockCode{"untouched"};
    {
        TTemplate_Form form(blockCode);
        Show(form);
        // The bottom row holds no template and cannot be chosen.
        EXPECT_FALSE(form.Template_Grid->item(2, 0)->flags() & Qt::ItemIsSelectable);
        QTest::mouseClick(form.Heating, Qt::LeftButton);
        EXPECT_EQ(form.PictureTexts()[3], "1\r\n");
        form.Cancel_Button->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(blockCode, std::vector<std::string>{"untouched"});
    }
    // A second form on the same vector starts with its options off: the click on Heating in the
    // cancelled form is not carried over.
    TTemplate_Form form(blockCode);
    Show(form);
    EXPECT_TRUE(form.Heating->isChecked() == false && form.PictureTexts()[3].empty());
    const QRect cell = form.Template_Grid->visualItemRect(form.Template_Grid->item(0, 0));
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the grid itself.
    QTest::mouseClick(form.Template_Grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(form.Heating, Qt::LeftButton);
    QTest::mouseClick(form.Holding, Qt::LeftButton);
    // One line per block with its number of levels: 1 for the pre-heating, 3 for the cycled block,
    // 1 for the hold. The program below has the same shape, with one, three and one XLEV lines.
    EXPECT_EQ(form.PictureTexts()[0], "1\r\n3\r\n1");
    EXPECT_TRUE(form.Apply_Button->hasFocus());
    EXPECT_FALSE(form.Preference_Button->isEnabled());
    QTest::mouseClick(form.Apply_Button, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Temperatures are written in hundredths of a degree, so 9400 is 94 °C. Heating contributes
    // the block that ends in XCYC 1 and Holding the one that ends in XHLD; the three levels
    // between them come from the template.
    EXPECT_EQ(blockCode, (std::vector<std::string>{"XPRG 0 35 0", "XLEV 9400 90 0 0 0 0", "XCYC 1",
                                                   "XLEV 9400 10 0 0 0 0", "XLEV 5800 20 0 0 0 1",
                                                   "XLEV 6700 10 0 0 0 0", "XCYC 60", "XLEV 2500 10 0 0 0 0",
                                                   "XHLD ", "XSAV example_0"}));
    // The empty template without options gives an empty Block_Code, still with OK.
    TTemplate_Form empty(blockCode);
    Show(empty);
    // blockCode still holds the ten lines of the accepted program here, so the empty result at the
    // end shows that Apply replaces the old content.
    empty.Template_Grid->setCurrentCell(0, 3);
    const QRect third = empty.Template_Grid->visualItemRect(empty.Template_Grid->item(0, 3));
    QTest::mouseClick(empty.Template_Grid->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseClick(empty.Apply_Button, Qt::LeftButton);
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_TRUE(blockCode.empty());
}

TEST_F(LevelDialogs, MeltingStepDialogAppliesTheRamp) {
    // The two numbers are the column and row of the cell the dialog is opened for; it writes its
    // step back to that cell.
    test::MapGrid grid(9, 3);
    // A decimal comma in the cell is read as well, although the separator in use is the point; the
    // dialog shows -0.50.
    grid.SetCell(9, 3, "-0,5");
    double levelValue = 90.0;
    int dialogCycles = 100;
    TMC_Editor dialog(grid, levelValue, dialogCycles);
    Show(dialog);
    // The end follows from the other three values: 90 - 0.5 * 100 = 40. The curve has 101 points,
    // the start and one for each of the 100 steps.
    EXPECT_EQ(dialog.Edit_T1->text(), " 40.0");
    EXPECT_EQ(dialog.Edit_dT->text(), "-0.50");
    EXPECT_EQ(dialog.Edit_N->text(), "100");
    EXPECT_FALSE(dialog.Edit_N->isEnabled());
    EXPECT_EQ(dialog.Series1->data()->size(), 101);

    // A new end: N is computed again.
    TypeInto(dialog.Edit_T1, "60");
    EXPECT_EQ(dialog.Edit_N->text(), "60");
    // Ticking N unticks T0 (ticked last), which becomes the computed value.
    QTest::mouseClick(dialog.CheckBox_N, Qt::LeftButton);
    EXPECT_FALSE(dialog.CheckBox_T0->isChecked());
    EXPECT_FALSE(dialog.Edit_T0->isEnabled());
    EXPECT_TRUE(dialog.Edit_N->isEnabled());
    // T0 is now the computed value: 60 + 40 * 0.5 = 80.
    TypeInto(dialog.Edit_N, "40");
    EXPECT_EQ(dialog.Edit_T0->text(), " 80.0");
    // Two given values lock every edit and the warning blinks until a third is ticked.
    QTest::mouseClick(dialog.CheckBox_T1, Qt::LeftButton);
    EXPECT_FALSE(dialog.Edit_N->isEnabled());
    EXPECT_FALSE(dialog.Edit_dT->isEnabled());
    EXPECT_TRUE(dialog.Timer_Attention->isActive());
    // Calling the timer's handler by hand makes one blink step without waiting for the interval.
    // After the third tick it takes one more call to hide the label and stop the timer.
    dialog.Timer_AttentionTimer();
    EXPECT_TRUE(dialog.Label5->isVisible());
    QTest::mouseClick(dialog.CheckBox_T1, Qt::LeftButton);
    dialog.Timer_AttentionTimer();
    EXPECT_FALSE(dialog.Label5->isVisible());
    EXPECT_FALSE(dialog.Timer_Attention->isActive());
    EXPECT_TRUE(dialog.Edit_dT->isEnabled());
    EXPECT_FALSE(dialog.Edit_T0->isEnabled());

    // A start beyond 100 °C is cut with the warning; the ramp then falls in whole degrees.
    EXPECT_TRUE(warnings.empty());
    // Keeping the end at 60 with 40 steps of -7 would need a start of 60 + 280 = 340. The start is
    // cut to 100, and the step is computed again from it: (60 - 100) / 40 = -1.
    TypeInto(dialog.Edit_dT, "-7");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].toStdString(), kMeltingWarning.BuiltIn);
    EXPECT_EQ(dialog.Edit_T0->text(), "100.0");
    EXPECT_EQ(dialog.Edit_dT->text(), "-1.00");
    EXPECT_EQ(dialog.Edit_N->text(), "40");

    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK writes the whole ramp into row 3, the step in column 9, the start in column 2 and the
    // count in column 5, and also updates the two variables passed by reference.
    EXPECT_EQ(grid.Cell(9, 3), "-1.00");
    EXPECT_EQ(grid.Cell(2, 3), "100.0");
    EXPECT_EQ(grid.Cell(5, 3), "40");
    EXPECT_DOUBLE_EQ(levelValue, 100.0);
    EXPECT_EQ(dialogCycles, 40);
}

TEST_F(LevelDialogs, IncrementDialogWritesTheLimitedStep) {
    test::MapGrid grid(9, 2);
    TIncr_Temperature dialog(grid, 60.0, 40, kIncrementTemperature);
    Show(dialog);
    // The first cycle runs at the level's own temperature, so 40 cycles make 39 steps.
    EXPECT_EQ(dialog.IncrementSteps(), 39);
    EXPECT_FALSE(dialog.OnOff_Increment->isChecked());
    EXPECT_FALSE(dialog.Value_Incr->isEnabled());
    EXPECT_TRUE(dialog.Panel_Tk->isVisible());
    QTest::mouseClick(dialog.OnOff_Increment, Qt::LeftButton);
    EXPECT_TRUE(dialog.Value_Incr->isEnabled());
    // 39 steps of 1.5 would end at 118.5 °C. The step is limited to (100 - 60) / 39 = 1.0256,
    // shown as 1.03, and the end temperature reads 100.0.
    TypeInto(dialog.Value_Incr, "1.5");
    EXPECT_EQ(dialog.Value_Incr->text(), "1.03");
    EXPECT_EQ(dialog.Edit_Tk->text(), "100.0");
    // A third decimal is refused.
    dialog.Value_Incr->setFocus();
    // Moves the cursor behind the last digit without selecting. With the text selected the 7 would
    // replace it, and the limit on decimals would not be tried.
    dialog.Value_Incr->end(false);
    QTest::keyClick(dialog.Value_Incr, '7');
    EXPECT_EQ(dialog.Value_Incr->text(), "1.03");
    // The end temperature gives the step.
    TypeInto(dialog.Edit_Tk, "95");
    EXPECT_EQ(dialog.Value_Incr->text(), "0.9");
    EXPECT_EQ(dialog.Edit_Tk->text(), "95.1");
    const auto& points = dialog.Series1->Points();
    ASSERT_EQ(points.size(), 1 + 39 + 38);
    // The tolerance allows for 0.9 having no exact binary value; the last point lies at 94.2.
    EXPECT_NEAR(points.back().value, 60 + 38 * 0.9, 1e-9);
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(grid.Cell(9, 2), "0.9");

    // Time steps: the cell's step opens switched on; switching off writes an empty cell.
    test::MapGrid timeGrid(8, 2);
    timeGrid.SetCell(8, 2, "2.0");
    // The kind decides the layout: for a time step the end temperature panel stays hidden, as it
    // has no meaning there.
    TIncr_Temperature time(timeGrid, 30.0, 1, kIncrementTime);
    Show(time);
    EXPECT_TRUE(time.OnOff_Increment->isChecked());
    EXPECT_FALSE(time.Panel_Tk->isVisible());
    QTest::mouseClick(time.OnOff_Increment, Qt::LeftButton);
    EXPECT_EQ(time.Value_Incr->text(), "0");
    QTest::mouseClick(time.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(timeGrid.Cell(8, 2), "");
}

TEST_F(LevelDialogs, GradientDialogReturnsZoneLineKindAndValue) {
    test::MapGrid grid(7, 4);
    TGradient_Form dialog(grid, 60.0, 0);
    // GradientTypeIndex and GradientLine are plain members used in both directions: the caller
    // fills them between construction and showing, and reads the result from them after OK.
    dialog.GradientTypeIndex = 0;
    Show(dialog);
    EXPECT_TRUE(dialog.VerticalGradient->isChecked());
    EXPECT_FALSE(dialog.StripGradient->isEnabled());
    EXPECT_EQ(dialog.VALUE_Gradient->text(), "60.0");
    EXPECT_EQ(dialog.T_init->text().toStdString(), "To = 60.0 °C");
    TypeInto(dialog.VALUE_Gradient, "70");
    EXPECT_EQ(dialog.VALUE_Gradient->text(), "68.0");  // within 8 °C of T0
    TypeInto(dialog.VALUE_Gradient, "64");
    EXPECT_EQ(dialog.Vertical_Grid->item(7, 0)->text(), "64.0");
    // Changing the kind keeps the 64 typed for the vertical one, as the cell value at the end
    // shows, and it enables StripGradient.
    QTest::mouseClick(dialog.HorizontGradient, Qt::LeftButton);
    EXPECT_TRUE(dialog.StripGradient->isEnabled());
    EXPECT_EQ(dialog.Horizontal_Grid->item(0, 11)->text().isEmpty(), false);
    QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GradientAccepted);
    EXPECT_EQ(dialog.GradientLine, "4 21 37 4 21 37");
    EXPECT_EQ(dialog.GradientTypeIndex, kGradientHorizontal);
    // The cell takes the difference from the level's temperature, not the temperature itself: 64 -
    // 60 = 4.0.
    EXPECT_EQ(grid.Cell(7, 4), "4.0");

    // Zones: a typed offset beyond 6 °C is held there; the largest value is the level's.
    test::MapGrid zoneGrid(7, 4);
    zoneGrid.SetCell(7, 4, "1,5");
    TGradient_Form zones(zoneGrid, 60.0, 0);
    zones.GradientTypeIndex = kGradientZones;
    // Zone offsets are stored in tenths of a degree: 15 opens as 1.5 and -30 as -3.0.
    zones.GradientLine = "15 -30 0 0 0 0";
    Show(zones);
    EXPECT_EQ(zones.Page_Gradient->currentWidget(), zones.Gradient);
    EXPECT_EQ(zones.Value_Gradient[1]->text(), "-3.0");
    TypeInto(zones.Value_Gradient[5], "7");
    EXPECT_EQ(zones.Value_Gradient[5]->text(), "6.0");
    // One click on the arrow moves the offset by 0.1, from 1.5 to 1.4, which goes back into the
    // line as 14.
    QTest::mouseClick(zones.UpDown[0]->Down, Qt::LeftButton);
    EXPECT_EQ(zones.Value_Gradient[0]->text(), "1.4");
    QTest::mouseClick(zones.Ok_Button, Qt::LeftButton);
    EXPECT_EQ(zones.GradientLine, "14 -30 0 0 0 60");
    EXPECT_EQ(zones.GradientTypeIndex, kGradientZones);
    EXPECT_EQ(zoneGrid.Cell(7, 4), "6.0");

    // The 48-well instrument with a program of 96-well zones shows the 96-well model; Cancel
    // hands nothing back.
    TGradient_Form other(zoneGrid, 60.0, 3);
    other.GradientTypeIndex = kGradientZones;
    other.GradientLine = "10 0 0 0 0 0";
    Show(other);
    EXPECT_EQ(other.Device_type->currentIndex(), kGradientModel96);
    EXPECT_TRUE(other.Value_Gradient[0]->isEnabled());
    QTest::mouseClick(other.Cancel_Button, Qt::LeftButton);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_FALSE(other.GradientAccepted);
    EXPECT_EQ(other.GradientLine, "10 0 0 0 0 0");
    // The 6.0 is the result of the dialog before, which shared this grid; the cancelled one has
    // not touched it.
    EXPECT_EQ(zoneGrid.Cell(7, 4), "6.0");
}

// Runs `act` on the modal dialog the editor's hook shows, once it is up.
template <typename Dialog, typename Act>
void WhenShown(Act act) {
    // RunLevelDialog and RunTemplateDialog block until their dialog closes, so the action is
    // queued beforehand and fires inside the dialog's own event loop. It is captured by value
    // because WhenShown has returned by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the dialog is not shown";
            // Closing whatever is open lets the blocked call return, so a wrong dialog ends in a
            // failure and not in a hang.
            if (auto* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*dialog);
    });
}

TEST_F(LevelDialogs, EditorHooksCarryTheDialogsIntoTheDeviceText) {
    ProgramEditor editor;
    editor.Block_Code = {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV Test"};
    editor.FormShow();
    // Col and Row choose the cell, and the column decides which kind of dialog PrepareLevelDialog
    // answers with.
    editor.Col = kColGradient;
    editor.Row = 2;
    LevelDialogKind kind = editor.PrepareLevelDialog();
    ASSERT_EQ(kind, LevelDialogKind::Gradient);
    WhenShown<TGradient_Form>([](TGradient_Form& d) {
        TypeInto(d.VALUE_Gradient, "64");
        d.Ok_Button->click();
    });
    RunLevelDialog(kind, editor, nullptr);
    editor.FinishLevelDialog(kind);
    EXPECT_EQ(editor.Cell(kColGradient, 2), "4.0");
    // The offset of 4.0 appears as 40 in the level's line, the last number of the header turns to
    // 1, and an XTCH line is put directly before the level it belongs to. The other level keeps
    // its line.
    EXPECT_EQ(editor.DeviceText, (std::vector<std::string>{"XPRG 0 25 1", "XLEV 9500 15 0 0 0 0", "XTCH 6 6 6 37 37 37",
                                                          "XLEV 6000 30 0 0 40 1", "XCYC 40", "XSAV Test"}));
    InfoProgram info;
    // Reading the text back shows that the parser finds the same offsets, 0 for the first level
    // and 40 for the second.
    ParseProgram(ProgramLinesText(editor.DeviceText), info);
    EXPECT_EQ(info.GradientType, 1);
    EXPECT_EQ(info.LevelGradients, (std::vector<int>{0, 40}));
    EXPECT_EQ(CheckGradientType(0, 0, editor.DeviceText), 0);

    // A melting block: the new end gives the step count, which becomes the block's cycles.
    ProgramEditor melting;
    // The dialog opens with the end at 65 + 60 * 0.5 = 95 °C. The new end of 90 gives (90 - 65) /
    // 0.5 = 50 steps, which FinishLevelDialog brings into the XCYC line.
    melting.Block_Code = {"XPRG 0 25 0", "XLEV 6500 10 50 0 0 2", "XCYC 60", "XSAV Melt"};
    melting.FormShow();
    melting.Col = kColTempIncr;
    melting.Row = 1;
    kind = melting.PrepareLevelDialog();
    ASSERT_EQ(kind, LevelDialogKind::MeltingStep);
    WhenShown<TMC_Editor>([](TMC_Editor& d) {
        EXPECT_EQ(d.Edit_T1->text(), " 95.0");
        TypeInto(d.Edit_T1, "90");
        d.Ok_Button->click();
    });
    RunLevelDialog(kind, melting, nullptr);
    melting.FinishLevelDialog(kind);
    EXPECT_EQ(DialogCycles, 50);
    EXPECT_EQ(melting.DeviceText, (std::vector<std::string>{"XPRG 0 25 0", "XLEV 6500 10 50 0 0 2", "XCYC 50", "XSAV Melt"}));

    // The template hook: Apply gives the program, Cancel leaves Block_Code.
    std::vector<std::string> blockCode{"kept"};
    WhenShown<TTemplate_Form>([](TTemplate_Form& d) { d.Cancel_Button->click(); });
    EXPECT_FALSE(RunTemplateDialog(blockCode, nullptr));
    EXPECT_EQ(blockCode, std::vector<std::string>{"kept"});
    WhenShown<TTemplate_Form>([](TTemplate_Form& d) {
        // Making the cell current is enough to choose a template. Without Heating and Holding the
        // program consists of the cycled block alone.
        d.Template_Grid->setCurrentCell(0, 2);
        d.Apply_Button->click();
    });
    EXPECT_TRUE(RunTemplateDialog(blockCode, nullptr));
    EXPECT_EQ(blockCode, (std::vector<std::string>{"XPRG 0 35 0", "XLEV 5800 20 0 0 0 1", "XCYC 60", "XSAV example_2"}));
}

TEST_F(LevelDialogs, DialogsTakeTheirTextsFromTheLanguageFile) {
    // The language file and ID_Lang are global and would change the texts in later tests, so they
    // are put back at the end. The checks in between do not leave the test, so that point is
    // reached after a failed one too.
    const std::string saved = MainForm().LanguageFile;
    const int savedLang = ID_Lang;
    MainForm().LanguageFile = (platform::InstalledDataDir() / "language_96_test.eng").string();
    ID_Lang = 1;
    test::MapGrid grid(7, 1);
    TGradient_Form gradient(grid, 60.0, 0);
    Show(gradient);
    EXPECT_EQ(gradient.windowTitle(), "Temperature gradient");
    EXPECT_EQ(gradient.HorizontGradient->text(), "horizontal");
    EXPECT_EQ(gradient.Cancel_Button->text(), "Cancel");
    EXPECT_EQ(gradient.Device_type->itemText(0), "Solano");
    TIncr_Temperature increment(grid, 30.0, 10, kIncrementTime);
    Show(increment);
    EXPECT_EQ(increment.Label_Name->text(), "Time increment");
    EXPECT_EQ(increment.Label2->text(), ", s");
    double levelValue = 60;
    int cycles = 10;
    TMC_Editor melting(grid, levelValue, cycles);
    Show(melting);
    EXPECT_EQ(melting.windowTitle(), "Melting step");
    EXPECT_EQ(melting.Label4->text(), "N, number of cycles");
    std::vector<std::string> blockCode;
    TTemplate_Form templates(blockCode);
    Show(templates);
    EXPECT_EQ(templates.windowTitle(), "Amplification program template");
    EXPECT_EQ(templates.Heating->text(), "Pre-heating");
    MainForm().LanguageFile = saved;
    ID_Lang = savedLang;
}

}  // namespace
}  // namespace lumora::ui
