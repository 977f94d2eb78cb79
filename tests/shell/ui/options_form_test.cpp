/*
 * Drives the options dialog through its controls and checks what OK and Cancel leave behind in the
 * global preferences, in the registry and in the calls to the main window. The fixture puts the
 * globals into a known state before each test and records the hook calls. The dialog's own
 * callbacks for adding, deleting and picking a font are replaced wherever a test reaches them, so
 * no modal window waits for a user. Settings that the form reads while it is being built must be
 * made before its constructor runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/add_operator_form.h"
#include "shell/ui/options_form.h"
#include "shell/ui/radio_group.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Reads a value back from the registry. The two bracketed markers keep a missing key and a missing
// value apart from a stored empty text.
std::string StoredText(const char* name) {
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey("\\Preference"), false)) return "<no key>";
    return registry.ValueExists(name) ? registry.ReadString(name) : "<missing>";
}

// The hooks capture this and write into calls_ and runCaption_, so a form must not outlive the
// fixture that lent it the hooks.
class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMainForm();
        MainForm().ProgramVersionNumber = 9.0;
        ApplyPreferences(PreferencesBeforeRead());
        // Set before SetLanguage, which looks for the language file in this folder.
        Application_Dir = app_.Path().string();
        ID_Lang = 1;
        SetLanguage(ID_Lang);  // no language file: the built-in texts
        // Operators and folders pair up by line: Ann has /a, Bob has /b, and the second Ann has
        // /a2. The repeated name tests how duplicates are handled.
        Operators = "Ann\r\nBob\r\nAnn\r\n";
        Dir_Operators = "/a\r\n/b\r\n/a2\r\n";
        Font_Name = "Sans";
        Font_Size = 8;
        // Above what the control accepts, so the form shows 100, and OK stores 100 even if nobody
        // touches the control.
        Second_Point = 150;
        Threshold_PositiveResult = 30;
        Threshold_ValidityResult = 5;
        SnapshotPreferences();
        MarkPreferencesSaved();
        // Each hook appends its own word, so calls_ shows the order of the calls as well as which
        // ones were made.
        hooks_.ApplyAnalysisSwitches = [this] { calls_ += "switches "; };
        hooks_.SetBackgroundButton = [this](bool on) { calls_ += on ? "base-on " : "base-off "; };
        hooks_.SetRunButtonCaption = [this](const QString& text) { runCaption_ = text; };
        hooks_.ApplyInterfaceFont = [this] { calls_ += "font "; };
        hooks_.FormResize = [this] { calls_ += "resize "; };
    }
    test::TempDir app_;
    OptionsFormHooks hooks_;
    std::string calls_;
    QString runCaption_;
};

TEST_F(OptionsFormTest, OkStoresTheControlsTheOperatorListsAndUpdatesTheMainWindow) {
    TOptions_Form form(nullptr, hooks_);
    form.show();
    // The repeated operator is shown once; the out-of-range cycle is shown clamped.
    ASSERT_EQ(form.List_Operator->rowCount(), 2);
    EXPECT_EQ(form.second_point->value(), 100);
    EXPECT_TRUE(form.sts_thresholdPR->isChecked());
    EXPECT_TRUE(form.Change_Button->isEnabled());

    // Add an operator through the real add-operator dialog, then delete Bob.
    const std::string folder = (app_.Path() / "cid").string();
    // Runs inside the click on Add_Operators in place of the modal loop: it fills in the dialog,
    // presses its OK and returns the result as the loop would.
    form.RunAddOperatorDialog = [&](TAddOperator_Form& dialog) {
        dialog.show();
        dialog.Edit_NameOperator->setText(" Cid ");
        dialog.Edit_Dir->setText(QString::fromStdString(folder));
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form.Add_Operators->click();
    ASSERT_EQ(form.List_Operator->rowCount(), 3);
    EXPECT_EQ(form.List_Operator->item(2, 0)->text(), "Cid");
    EXPECT_EQ(form.List_Operator->currentRow(), 2);

    QString question;
    form.AskDelete = [&](const QString& q) {
        question = q;
        return true;
    };
    // The rows are now Ann, Bob, Cid, so row 1 is Bob.
    form.List_Operator->selectRow(1);
    form.Delete_Operators->click();
    EXPECT_EQ(question, QString::fromUtf8("Внимание! Удалить оператора:  Bob  из списка операторов?"));
    ASSERT_EQ(form.List_Operator->rowCount(), 2);

    // Analysis and measurement values, and a bold 12-point font.
    form.criteria_pcr->setValue(1);
    EXPECT_EQ(form.Label20->text(), "10%");
    // Unchecking the box sets the shown threshold to 0 and disables Edit_Validate. OK then stores
    // 0 for both thresholds, which began at 30 and 5.
    form.sts_thresholdPR->click();
    EXPECT_EQ(form.Edit_valueTPR->value(), 0);
    EXPECT_FALSE(form.Edit_Validate->isEnabled());
    form.backGround_substructed->click();
    EXPECT_TRUE(form.first_point->isEnabled());
    // Returning a filled optional stands for a font the user has picked.
    form.PickFont = [](const QFont&) {
        QFont font("Serif", 12);
        font.setBold(true);
        return std::optional<QFont>(font);
    };
    form.Font_Button->click();
    EXPECT_EQ(form.Font_Button->text(), "Serif, 12, bold");
    form.Ok_Button->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Operators, "Ann\r\nCid\r\n");
    // Ann keeps /a, the folder of her first entry; the repeated entry with /a2 is gone once OK has
    // stored the list.
    EXPECT_EQ(Dir_Operators, "/a\r\n" + folder + "\r\n");
    EXPECT_EQ(StoredText("Operators"), Operators);
    EXPECT_EQ(StoredText("Dir_Operators"), Dir_Operators);
    // The stored number is not the control's own: control value 1, labelled 10%, is stored as 2.
    EXPECT_EQ(Criteria_PCR, 2);
    EXPECT_EQ(Threshold_PositiveResult, 0);
    EXPECT_EQ(Threshold_ValidityResult, 0);
    EXPECT_EQ(Second_Point.load(), 100);
    EXPECT_TRUE(BackGround_Substructed.load());
    EXPECT_EQ(Font_Name, "Serif");
    EXPECT_EQ(Font_Size, 8);
    EXPECT_EQ(Font_Style, "bold");
    EXPECT_EQ(calls_, "switches base-on font resize ");
    EXPECT_EQ(runCaption_, QString::fromUtf8("Запустить программу"));
    // The other preferences reach the registry only with the close's write.
    EXPECT_EQ(StoredText("Criteria_PCR"), "<missing>");
}

TEST_F(OptionsFormTest, CancelChangesNothing) {
    // Captured before the form exists, so a change made by merely building or showing the form
    // would also fail the comparison.
    const PreferenceValues before = CapturePreferences();
    const std::string storedBefore = StoredText("Operators");
    TOptions_Form form(nullptr, hooks_);
    form.show();
    form.RunAddOperatorDialog = [](TAddOperator_Form& dialog) {
        dialog.show();
        dialog.Edit_NameOperator->setText("Dan");
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form.Add_Operators->click();
    // Agrees to the deletion, so both an added and a deleted operator are pending when Cancel is
    // pressed. Neither may reach the globals or the registry.
    form.AskDelete = [](const QString&) { return true; };
    form.List_Operator->selectRow(0);
    form.Delete_Operators->click();
    form.criteria_pcr->setValue(9);
    form.view_calibrationData->click();
    form.Box_Lang->setCurrentIndex(0);
    form.Style_Application->SetItemIndex(1);
    form.Cancel_Button->click();

    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(CapturePreferences(), before);
    EXPECT_EQ(StoredText("Operators"), storedBefore);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(OptionsFormTest, ArchiveModeShowsOnlyTheInterfacePageAndOkStillStoresEverything) {
    // Has to precede the constructor, since the form is built for the mode it finds.
    MainForm().InstrumentMode = false;
    Style_XP = 2;  // no such item: given back unchanged
    TOptions_Form form(nullptr, hooks_);
    form.show();
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        EXPECT_EQ(form.PageControl1->isTabVisible(i), form.PageControl1->widget(i) == form.Preference_Sheet) << i;
    }
    // The main window is English whatever the box holds; the box says what it does instead.
    EXPECT_TRUE(form.Label_LangNote->isVisible());
    EXPECT_TRUE(form.Label_LangNote->text().contains(QString::fromUtf8("английском")));
    form.Box_Lang->setCurrentIndex(0);
    form.Ok_Button->click();
    EXPECT_EQ(Chosen_Lang, 0);
    // OK puts the box's choice into Chosen_Lang, while ID_Lang, the language of the running
    // interface, stays at 1.
    EXPECT_EQ(ID_Lang, 1);
    EXPECT_EQ(Style_XP, 2);
    // The control for this value sits on a hidden page, yet OK still reads it and stores the
    // clamped 100.
    EXPECT_EQ(Second_Point.load(), 100);
    EXPECT_EQ(Num_Exp_Fit, 17);  // the hidden control's lower limit
}

// Choosing Russian is kept for the settings; the English interface keeps its English run button.
TEST_F(OptionsFormTest, ChoosingRussianLeavesTheEnglishRunButtonEnglish) {
    const std::filesystem::path english = platform::InstalledDataDir() / "language_96_test.eng";
    test::WriteFileBytes(app_ / english.filename().string(), test::ReadFileBytes(english));
    // Called again because the call in SetUp ran before the file was in the folder.
    SetLanguage(ID_Lang);
    // Without the file the form would use the built-in texts, and the caption check below would be
    // testing something else.
    ASSERT_TRUE(LanguageFileExists(MainForm().LanguageFile));
    TOptions_Form form(nullptr, hooks_);
    form.show();
    form.Box_Lang->setCurrentIndex(0);
    form.Ok_Button->click();
    EXPECT_EQ(Chosen_Lang, 0);
    EXPECT_EQ(ID_Lang, 1);
    EXPECT_EQ(runCaption_.toStdString(), "Run the program");
}

TEST_F(OptionsFormTest, ChangeReplacesTheSelectedOperatorAndALockedInstrumentKeepsItsExposureCount) {
    // Set before the hooks are passed to the constructor. An active run locks the exposure count
    // and the automatic exposure, but not Edit_countMeas_32.
    hooks_.RunActive = true;
    TOptions_Form form(nullptr, hooks_);
    form.show();
    EXPECT_FALSE(form.Edit_countMeas->isEnabled());
    EXPECT_FALSE(form.automatic_exp->isEnabled());
    EXPECT_TRUE(form.Edit_countMeas_32->isEnabled());

    form.List_Operator->selectRow(1);
    form.RunAddOperatorDialog = [](TAddOperator_Form& dialog) {
        dialog.show();
        // For a change the dialog opens with the selected operator's name and folder already
        // filled in.
        EXPECT_EQ(dialog.Edit_NameOperator->text(), "Bob");
        EXPECT_EQ(dialog.Edit_Dir->text(), "/b");
        dialog.Edit_NameOperator->setText(" Bert ");
        dialog.Edit_Dir->setText("");
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form.Change_Button->click();
    EXPECT_EQ(form.List_Operator->item(1, 0)->text(), "Bert");
    // The table shows the trimmed name, but the stored list below keeps the blanks. An added
    // operator differs: " Cid " is stored as "Cid".
    form.Ok_Button->click();
    EXPECT_EQ(Operators, "Ann\r\n Bert \r\n");  // the working list keeps the name as typed
}

}  // namespace
}  // namespace lumora
