#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "analysable_run.h"
#include "app/zentrivo/main_form_settings.h"
#include "app/main_form_fixture.h"
#include "platform/registry.h"
#include "resultfile/load_procedure.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/program_entry.h"
#include "shell/ui/options_form.h"
#include "shell/ui/other_form.h"
#include "shell/ui/radio_group.h"
#include "support/test_support.h"
#include "testsettings/ui/additional_preference_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

// Answers what the settings menu asks while it lives: a box with its OK (or Yes) button, the
// settings file dialog with the given file (none: cancelled); the boxes' texts are kept in
// order. The file dialog is answered through the window's hook: a file dialog up on the screen
// ignores a file chosen for it from outside once its name field has the focus.
class ModalAnswers {
public:
    explicit ModalAnswers(TMainForm& form, QString file = {}, bool accept = true) : form_(form) {
        form_.ChooseSettingsFile = [file](bool, const QString&, const QString&, const QString&) { return file; };
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, accept] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                QAbstractButton* ok = accept ? box->button(QMessageBox::Ok) : nullptr;
                if (!ok && accept) ok = box->button(QMessageBox::Yes);
                if (ok) ok->click(); else box->reject();
            }
        });
        poll_.start();
    }
    ~ModalAnswers() { form_.ChooseSettingsFile = nullptr; }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;
    std::vector<QString> texts;

private:
    TMainForm& form_;
    QTimer poll_;
};

int StoredPreference(const char* name) {
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey("\\Preference"), false) || !registry.ValueExists(name)) return -999;
    return registry.ReadInteger(name);
}

TEST_F(MainFormTest, OptionsOkTakesANewSnapshotAndCancelLeavesItAlone) {
    auto form = Start({"archive"});
    ASSERT_TRUE(form->Item("Options_submenu")->isEnabled());
    QString title;
    form->RunOptionsDialog = [&](TOptions_Form& dialog) {
        dialog.show();
        title = dialog.windowTitle();
        dialog.Box_Lang->setCurrentIndex(0);
        dialog.Cancel_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(title, "Options");  // the English language file
    EXPECT_EQ(ID_Lang, 1);
    EXPECT_FALSE(PreferencesChanged());

    const int style = 1 - Style_XP;
    const int efficiency = Efficiency_PCR == 87 ? 88 : 87;
    form->RunOptionsDialog = [style, efficiency](TOptions_Form& dialog) {
        dialog.show();
        dialog.Style_Application->SetItemIndex(style);
        dialog.efficiency_pcr->setValue(efficiency);
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    // The analysis frame's efficiency controls show the new efficiency.
    EXPECT_EQ(Efficiency_PCR, efficiency);
    EXPECT_EQ(form->AnalysisPCR1->Edit_Eff->text(), QString::number(efficiency));
    EXPECT_EQ(form->AnalysisPCR1->UpDown_Eff->value(), efficiency);
    EXPECT_EQ(Style_XP, style);
    EXPECT_EQ(CurrentPreferences.Style_XP, style);
    EXPECT_TRUE(PreferencesChanged());
    EXPECT_EQ(form->RunProgram_Button->text(), "Run the program");
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, TheLanguageChosenInOptionsIsKeptForTheNextStartWhichStaysEnglishAndSaysSo) {
    {
        // English stored (the factory value is Russian, which the box would not change).
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), true));
        registry.WriteInteger("ID_Lang", 1);
    }
    auto form = Start({"archive"});
    form->RunOptionsDialog = ChooseRussianInOptions;
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(ID_Lang, 1) << "the running interface keeps its language";
    EXPECT_EQ(Chosen_Lang, 0);
    EXPECT_TRUE(PreferencesChanged());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::Yes; };
    ASSERT_TRUE(form->close());
    form.reset();
    EXPECT_EQ(StoredPreference("ID_Lang"), 0);

    // The next start, from the stored settings: the entry takes the window captions from the
    // Russian file; the main window sets the English interface again, and the Options dialog
    // says that the choice is only kept.
    const EntryCaptions captions = ReadEntryCaptions();
    EXPECT_EQ(captions.IdLang, 0);
    EXPECT_EQ(captions.FormArchive_caption, "Lumora_PCR - Просмотр архива");
    ResetMainForm();
    auto again = Start({"archive"});
    EXPECT_EQ(ID_Lang, 1);
    EXPECT_EQ(std::filesystem::path(MainForm().LanguageFile).filename(), "language_96_test.eng");
    QString title, note;
    again->RunOptionsDialog = [&](TOptions_Form& dialog) {
        dialog.show();
        title = dialog.windowTitle();
        note = dialog.Label_LangNote->isVisible() ? dialog.Label_LangNote->text() : QString();
        dialog.Cancel_Button->click();
        return dialog.result();
    };
    again->Item("Options_submenu")->trigger();
    EXPECT_EQ(title, "Options");
    EXPECT_EQ(note.toStdString(), "The program's windows are always in English; the language chosen here is only kept in the settings");
    again->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(again->close());
}

TEST_F(MainFormTest, OptionsMoreButtonOpensTheFitParametersWhichTheOptionsOkStores) {
    auto form = Start({"archive"});
    const int before = Leng_LinFitting;
    const int chosen = before == 11 ? 12 : 11;
    int fitOpened = 0;
    RunSettingsDialog = [&](QDialog& d) {
        auto& fit = dynamic_cast<TAdditionalPreference_Form&>(d);
        fit.show();
        ++fitOpened;
        fit.Edit_lf->setValue(chosen);
        fit.Ok_Button->click();
        return fit.result();
    };
    form->RunOptionsDialog = [chosen](TOptions_Form& dialog) {
        dialog.show();
        dialog.AskAdditional = [](const QString&) { return true; };
        EXPECT_TRUE(dialog.AdditionalPreference_Button->isEnabled());
        dialog.AdditionalPreference_Button->click();
        EXPECT_EQ(dialog.leng_linFitting->value(), chosen);
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    RunSettingsDialog = nullptr;
    EXPECT_EQ(fitOpened, 1);
    EXPECT_EQ(Leng_LinFitting, chosen);
    Leng_LinFitting = before;  // later cases of this process analyse with the usual fit
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, OtherItemShowsTheOneFurtherPreferencesFormWithoutWaiting) {
    auto form = Start({"archive"});
    ASSERT_TRUE(Other_Form());
    TOther_Form* other = Other_Form();
    EXPECT_FALSE(other->isVisible());
    form->Item("Other_submenu")->trigger();
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(other->isModal());
    // Titled as the menu item that opens it.
    EXPECT_EQ(other->windowTitle() + "...", form->Item("Other_submenu")->text());
    EXPECT_EQ(other->Button_Ok->text(), "Apply");
    form->Item("Other_submenu")->trigger();
    EXPECT_EQ(Other_Form(), other);
    other->UnequalChannel->click();
    other->Save_To_SD->click();  // no instrument: nothing to send, and nothing breaks
    other->Filter->click();
    const bool filter = other->Filter->isChecked();
    other->Button_Ok->click();
    EXPECT_FALSE(other->isVisible());
    // The analysis frame's filter button follows the filter.
    EXPECT_EQ(form->AnalysisPCR1->Filter_ToolButton->isChecked(), filter);
    EXPECT_TRUE(OtherPreferences().Members.UnequalChannel);
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "Color Compensation"), false));
    EXPECT_EQ(registry.ReadString("Unequal_Channel"), "yes");
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

TEST_F(MainFormTest, SettingsMenuSavesAFileLoadsItBackAndRestoresTheFactoryValues) {
    auto form = Start({"archive"});
    test::TempDir folder;
    const std::string chosen = (folder.Path() / "lab.txt").string();
    Leng_LinFitting = 33;
    {
        ModalAnswers answers(*form, QString::fromStdString(chosen));
        form->Item("UserPreferenceToFile_submenu")->trigger();
    }
    const auto saved = folder.Path() / "lab.lmc";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_FALSE(PreferencesChanged());

    {
        ModalAnswers refuse(*form, {}, false);
        form->Item("DefaultPreference_submenu")->trigger();
        ASSERT_EQ(refuse.texts.size(), 1u);  // the question only
    }
    EXPECT_EQ(Leng_LinFitting, 33);
    {
        ModalAnswers answers(*form);
        form->Item("DefaultPreference_submenu")->trigger();
        ASSERT_EQ(answers.texts.size(), 2u);  // the question, then the success text
    }
    EXPECT_EQ(Leng_LinFitting, 12);
    EXPECT_EQ(StoredPreference("Leng_LinFitting"), 12);
    EXPECT_FALSE(PreferencesChanged());

    {
        ModalAnswers answers(*form, QString::fromStdString(saved.string()));
        form->Item("UserPreference_submenu")->trigger();
    }
    EXPECT_EQ(Leng_LinFitting, 33);
    EXPECT_EQ(StoredPreference("Leng_LinFitting"), 33);
    EXPECT_EQ(CurrentPreferences.Leng_LinFitting, 33);
    EXPECT_FALSE(PreferencesChanged());

    Leng_LinFitting = 44;
    {
        ModalAnswers answers(*form);
        form->Item("CurrentPreferenceToDefault_submenu")->trigger();
    }
    EXPECT_EQ(StoredPreference("Leng_LinFitting"), 44);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

// The settings file carries no language, and the factory values name none: either load keeps
// the language the running program uses (English) and the one the settings keep (Russian).
TEST_F(MainFormTest, ASettingsLoadKeepsTheLanguageTheProgramRunsIn) {
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), true));
        registry.WriteInteger("ID_Lang", 0);
    }
    auto form = Start({"archive"});
    ASSERT_EQ(ID_Lang, 1);
    test::TempDir folder;
    const auto saved = folder.Path() / "lab.lmc";
    {
        ModalAnswers answers(*form, QString::fromStdString(saved.string()));
        form->Item("UserPreferenceToFile_submenu")->trigger();
    }
    ASSERT_TRUE(std::filesystem::exists(saved));
    for (const char* item : {"DefaultPreference_submenu", "UserPreference_submenu"}) {
        SCOPED_TRACE(item);
        {
            ModalAnswers answers(*form, QString::fromStdString(saved.string()));
            form->Item(item)->trigger();
            ASSERT_EQ(answers.texts.size(), 2u);  // the question, then the success text
        }
        EXPECT_EQ(ID_Lang, 1);
        EXPECT_EQ(Chosen_Lang, 0);
        EXPECT_EQ(StoredPreference("ID_Lang"), 0);
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

// OK in the options dialog analyses the open run again through its temporary copy: the user's
// file stays byte for byte as it was, and the new settings are in force.
TEST_F(MainFormTest, OptionsOkOnTheAnalysisPageAnalysesAgainWithoutTouchingTheUsersFile) {
    test::TempDir folder;
    const std::string file = (folder.Path() / "run.r96").string();
    // Two tests: the run shows all tests, whose normalisation is the options' default.
    test::AnalysableRun spec;
    spec.TestCount = 2;
    const std::string bytes = test::AnalysableResultFileBytes(spec);
    test::WriteFileBytes(file, bytes);
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("AutoStart_Analysis", "yes");
    }
    test::PrepareProgramFolder();
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    std::vector<QString> boxes;
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text); };
    form->PageControl1->setCurrentWidget(form->Analysis);
    form->Item("LoadArchiv_submenu")->trigger();
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    ASSERT_EQ(frame.Data.ResultFileName, file);
    ASSERT_TRUE(frame.Selection.TestTypes.AllTestsSelected());
    const bool normalised = frame.Selection.ANormOn;
    int loads = 0;
    QObject::connect(&frame, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });

    form->RunOptionsDialog = [](TOptions_Form& dialog) {
        dialog.show();
        dialog.Cancel_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(loads, 0);

    form->RunOptionsDialog = [&](TOptions_Form& dialog) {
        dialog.show();
        dialog.criteria_pcr->setValue(5);
        dialog.sts_amplNorm->setChecked(!normalised);
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(Criteria_PCR, 5);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    // The file on disk is the one the user opened, unchanged; the frame still names it.
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    EXPECT_EQ(frame.Data.ResultFileName, file);
    // The run was read from the temporary copy and analysed with the new default.
    EXPECT_EQ(LoadedRun().LastResultFileName, TempResultPath(MainForm().TempFileBase, MainForm().DeviceType));
    EXPECT_EQ(frame.Selection.ANormOn, !normalised);
    EXPECT_EQ(frame.ANorm_Button->isChecked(), !normalised);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
