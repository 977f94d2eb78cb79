#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "platform/codepage.h"
#include "programs/ui/program_editor_form.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "support/test_support.h"
#include "testdefs/test_editor.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/manager_tests_form.h"
#include "testdefs/ui/test_system_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "shell/ui/file_dialog_component.h"

namespace lumora {
namespace {

const char* const kTests =
    "[Alpha v1.0]\r\nName_Test=Alpha\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
    "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XLEV 6200 10 0 0 0 1;"
    "XLEV 7200 10 0 0 0 0;XCYC 30;XLEV 1000 10 0 0 0 0;XHLD;XSAV EXAMPLE_1;\r\nType_Analysis=0\r\nhash=\r\n\r\n"
    "[Beta v1.0]\r\nName_Test=Beta\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
    "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XCYC 30;XSAV EXAMPLE_1;\r\n"
    "Type_Analysis=1\r\nPreference=10 6 8 7 20 0 1 30 5\r\nhash=\r\n\r\n";

class MainFormTests : public MainFormTest {
protected:
    std::unique_ptr<TMainForm> StartWithTests() {
        auto form = Start({"archive"});
        test::WriteFileBytes(TestsFile(), kTests);
        form->Create_Protocol1->ReadTestsFile();
        EXPECT_EQ(Count_Test, 2);
        // The test list answers with the test it is on: the editor opens on it.
        form->RunEditTestDialog = [this](ui::TEditTest_Form& list) {
            list.show();
            list.List_Test->setCurrentRow(listChoice);
            list.Edit_Button->click();
            return list.result();
        };
        form->AskTestMenu = [this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            menuAsked.push_back(text);
            return QMessageBox::Yes;
        };
        return form;
    }
    static std::filesystem::path TestsFile() { return std::filesystem::path(Application_Dir) / "Test_INFO.ini"; }
    static std::vector<std::string> TestChoice(const TMainForm& form) {
        std::vector<std::string> names;
        for (int i = 0; i < form.Create_Protocol1->Test_Type->count(); ++i)
            names.push_back(form.Create_Protocol1->Test_Type->itemText(i).toStdString());
        return names;
    }
    // The Test menu's group import of `group`, every question answered Yes: what was asked.
    static std::vector<QString> ImportGroup(TMainForm& form, const std::filesystem::path& group) {
        form.ChooseTestGroupFile = [group](const ui::FileDialogComponent&) { return QString::fromStdString(group.string()); };
        std::vector<QString> asked;
        form.AskTestMenu = [&asked](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            asked.push_back(text);
            return QMessageBox::Yes;
        };
        form.Item("AddGrouptest_submenu")->trigger();
        form.AskTestMenu = nullptr;
        return asked;
    }
    int listChoice = 0;
    std::vector<QString> menuAsked;
};

TEST_F(MainFormTests, TestMenuOpensTheEditorAndOkSavesItsTests) {
    auto form = StartWithTests();
    EXPECT_TRUE(form->Item("EditTest_submenu")->isEnabled());
    // The other two entries are hidden by design, but no longer marked as missing.
    for (const char* name : {"EditTest_submenu", "TestSystem_submenu", "CreateTest_submenu"})
        EXPECT_FALSE(form->Item(name)->property("lumora_unavailable").toBool()) << name;
    int opened = 0;
    listChoice = 1;
    form->RunTestEditorDialog = [&](ui::TTestSystem_Form& editor) {
        ++opened;
        editor.show();
        EXPECT_EQ(ui::TestSystem_Form, &editor);
        EXPECT_EQ(editor.Box_TestName->count(), 2);
        EXPECT_EQ(editor.Edited(), 1) << "the editor opens on the test the list chose";
        editor.SetEditedTest(0);
        editor.Box_TestNameCloseUp();
        editor.UpDown_NumKminus->setValue(4);
        editor.Ok_ButtonClick();
        return editor.result();
    };
    form->Item("EditTest_submenu")->trigger();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(ui::TestSystem_Form, nullptr);
    EXPECT_EQ(TypePumpNegativeCount(Test_Table[0].Type_Pump), 4);
    const std::string file = test::ReadFileBytes(std::filesystem::path(Application_Dir) / "Test_INFO.ini");
    EXPECT_NE(file.find("[Beta v1.0]"), std::string::npos);
    EXPECT_EQ(form->Create_Protocol1->Test_Type->count(), 2);

    // Tests are refused while the protocol holds tubes (its rows address tests by index).
    std::vector<QString> warnings;
    form->ShowTestMenuWarning = [&](const QString& text) { warnings.push_back(text); };
    form->Create_Protocol1->State.Grid.Cell(GridCol::TubeType, 1) = "Sample";
    form->Item("EditTest_submenu")->trigger();
    form->Item("CreateTest_submenu")->trigger();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].toStdString(), MainForm().Messages.EditTest_str);
    form->Create_Protocol1->State.Grid.Cell(GridCol::TubeType, 1).clear();

    const int32_t count = Count_Test;
    Count_Test = MaxTests;
    form->Item("CreateTest_submenu")->trigger();
    Count_Test = count;
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(warnings[2].endsWith(" 384"));
    EXPECT_EQ(opened, 1);
}

// A family block goes only to the family grid: every Test menu entry is refused while it is
// on the plate, as for ordinary rows, and the test file is left as it was.
TEST_F(MainFormTests, EveryTestMenuEntryIsRefusedWhileAFamilyBlockIsOnThePlate) {
    auto form = Start({"archive"});
    const std::string tests = std::string(kTests) +
                              "[Hpv v1.0]\r\nName_Test=Hpv\r\nVersion_Test=v1.0\r\nType_Analysis=16384\r\n"
                              "Count_tubes=2\r\nHPV_Tube_1=16;18;IC;-\r\nHPV_Tube_2=31;33;IC;-\r\nhash=\r\n\r\n";
    test::WriteFileBytes(TestsFile(), tests);
    form->Create_Protocol1->ReadTestsFile();
    ASSERT_EQ(Count_Test, 3);
    // The block is placed with the protocol frame's own add-test dialog.
    bool placed = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TAddBlockPump_Form*>(w); d && d->isVisible()) {
                const auto it = std::find(d->TestRowMap.begin(), d->TestRowMap.end(), 2);
                ASSERT_NE(it, d->TestRowMap.end());
                const int item = static_cast<int>(it - d->TestRowMap.begin());
                d->Box_TestName->setCurrentIndex(item);
                emit d->Box_TestName->activated(item);
                d->Ok_Button->click();
                placed = true;
                if (d->isVisible()) d->Cancel_Button->click();
                return;
            }
    });
    form->Create_Protocol1->Add_Button->click();
    ASSERT_TRUE(placed);
    // Applied, and taken back from the arrays as the frame's Cancel does: the block is then in
    // the family grid only.
    form->Create_Protocol1->Apply_Button->click();
    form->Create_Protocol1->Apply_ButtonClick(true);
    const ProtocolState& state = form->Create_Protocol1->State;
    ASSERT_GT(state.BiocenoseRowCount, 0);
    ASSERT_TRUE(TrimText(state.Grid.Cell(GridCol::TubeType, 1)).empty());

    int opened = 0;
    form->RunEditTestDialog = [&](ui::TEditTest_Form&) {
        ++opened;
        return 0;
    };
    form->RunTestEditorDialog = [&](ui::TTestSystem_Form&) {
        ++opened;
        return 0;
    };
    form->RunManagerTestsDialog = [&](ui::TForm_ManagerTests&) {
        ++opened;
        return 0;
    };
    form->ChooseTestGroupFile = [&](const ui::FileDialogComponent&) {
        ++opened;
        return QString();
    };
    std::vector<QString> warnings;
    form->ShowTestMenuWarning = [&](const QString& text) { warnings.push_back(text); };
    for (const char* entry :
         {"EditTest_submenu", "TestSystem_submenu", "CreateTest_submenu", "ManagerTest_submenu", "AddGrouptest_submenu"}) {
        warnings.clear();
        form->Item(entry)->trigger();
        ASSERT_EQ(warnings.size(), 1u) << entry;
        EXPECT_EQ(warnings[0].toStdString(), MainForm().Messages.EditTest_str) << entry;
        EXPECT_EQ(opened, 0) << entry;
    }
    EXPECT_EQ(test::ReadFileBytes(TestsFile()), tests);
    EXPECT_EQ(Count_Test, 3);
}

// The editor's analysis-parameters button edits the block of the test chosen in the editor, in
// the editor's working table: the editor's OK saves it, its Cancel leaves the file as it was.
TEST_F(MainFormTests, TheEditorsAnalysisParametersEditTheChosenTestUntilTheEditorCloses) {
    for (const bool save : {true, false}) {
        auto form = StartWithTests();
        listChoice = 1;  // Beta: criterion 8, threshold factor 7
        int shown = 0;
        std::string before;  // the file as the test list saved it before the editor opened
        form->RunTestEditorDialog = [&](ui::TTestSystem_Form& editor) {
            before = test::ReadFileBytes(TestsFile());
            editor.show();
            WhenModalShows<TParametersAnalysis_Form>([&](TParametersAnalysis_Form& dialog) {
                ++shown;
                EXPECT_EQ(dialog.criteria__pcr->value(), 8);
                EXPECT_EQ(dialog.Edit_tv->value(), 7);
                dialog.Edit_tv->setValue(9);
                dialog.Ok_Button->click();
            });
            editor.Addition_Button->click();
            EXPECT_EQ(TestSystem_Test_Table[1].Preference.CoefThreshold_Default, 9);
            EXPECT_EQ(TestSystem_Test_Table[0].Preference.CoefThreshold_Default, 5);
            EXPECT_EQ(Test_Table[1].Preference.CoefThreshold_Default, 7) << "nothing is stored before the editor's OK";
            if (save)
                editor.Ok_ButtonClick();
            else
                editor.Cancel_ButtonClick();
            return editor.result();
        };
        form->Item("EditTest_submenu")->trigger();
        ASSERT_EQ(shown, 1) << save;
        if (save) {
            EXPECT_NE(test::ReadFileBytes(TestsFile()), before);
            form->Create_Protocol1->ReadTestsFile();
            EXPECT_EQ(Test_Table[1].Preference.CoefThreshold_Default, 9);
            EXPECT_EQ(Test_Table[1].Preference.Criteria_PCR, 8);
            EXPECT_EQ(Test_Table[0].Preference.CoefThreshold_Default, 5);
        } else {
            EXPECT_EQ(test::ReadFileBytes(TestsFile()), before);
            EXPECT_EQ(Test_Table[1].Preference.CoefThreshold_Default, 7);
        }
    }
}

// The program-wide "coefficients from a file" setting follows the editor's dialog too: it is
// shown only with calibrated data and Apply sets the editor's copy from the box (clearing it
// when the chosen test's block has calibrated data off); the editor's OK stores it, its Cancel
// keeps the setting as it was.
TEST_F(MainFormTests, TheEditorsAnalysisParametersCarryTheCalibrationFileSettingToTheEditorsOk) {
    const bool kept = CalCoef_FromFile;
    const struct {
        bool calibrated, save, after;
    } cases[] = {{true, true, true}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.calibrated) + " " + std::to_string(c.save));
        auto form = StartWithTests();
        listChoice = 1;
        CalCoef_FromFile = true;
        bool checked = !c.calibrated;
        bool duringEditor = false;
        form->RunTestEditorDialog = [&](ui::TTestSystem_Form& editor) {
            editor.show();
            TestSystem_Test_Table[1].Preference.View_CalibrationData_Analysis = c.calibrated;
            WhenModalShows<TParametersAnalysis_Form>([&](TParametersAnalysis_Form& dialog) {
                checked = dialog.CoefFromFile->isChecked();
                dialog.Ok_Button->click();
            });
            editor.Addition_Button->click();
            duringEditor = CalCoef_FromFile;
            if (c.save)
                editor.Ok_ButtonClick();
            else
                editor.Cancel_ButtonClick();
            return editor.result();
        };
        form->Item("EditTest_submenu")->trigger();
        EXPECT_EQ(checked, c.calibrated);
        EXPECT_TRUE(duringEditor) << "nothing is set before the editor's OK";
        EXPECT_EQ(CalCoef_FromFile, c.after);
    }
    CalCoef_FromFile = kept;
}

TEST_F(MainFormTests, ProgramSavedInTheProgramEditorBecomesTheTestsProgram) {
    auto form = StartWithTests();
    test::TempDir dir;
    form->RunTestEditorDialog = [&](ui::TTestSystem_Form& editor) {
        editor.show();
        WhenModalShows<ui::TForm_Editor>([&](ui::TForm_Editor& programs) {
            programs.Name_Program->setText("Handed");
            programs.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString& name) {
                return QString::fromStdString((dir.Path() / name.toStdString()).string());
            };
            programs.Ok_Button->click();
        });
        editor.EditProgram_ButtonClick();
        const TEST_INFO& t = TestSystem_Test_Table[editor.Edited()];
        EXPECT_EQ(t.Name_Program, "Handed");
        EXPECT_TRUE(t.Text_Program.starts_with("XPRG 0 35 0;XLEV 9400 30")) << t.Text_Program;
        EXPECT_TRUE(t.Text_Program.ends_with("XSAV Handed;"));
        EXPECT_EQ(editor.Name_Program->text(), "Handed");
        editor.Cancel_ButtonClick();
        return editor.result();
    };
    form->Item("EditTest_submenu")->trigger();
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Handed.lma"));
    EXPECT_EQ(form->List_Program->currentText(), "Handed");
    EXPECT_EQ(Test_Table[0].Name_Program, "EXAMPLE_1");  // cancelled: the table keeps its program
}

TEST_F(MainFormTests, AGroupOfTestsJoinsTheTestFileAndTheProtocolsTestChoice) {
    auto form = StartWithTests();
    EXPECT_TRUE(form->Item("AddGrouptest_submenu")->isEnabled());
    EXPECT_TRUE(form->Item("AddGrouptest_submenu")->isVisible());
    test::TempDir dir;
    const auto group = dir / "group.ini";
    form->ChooseTestGroupFile = [&](const ui::FileDialogComponent& dialog) {
        EXPECT_EQ(dialog.Filter(), "Test_template (*.ini)|*.ini");
        return QString::fromStdString(group.string());
    };
    std::vector<QString> asked;
    form->AskTestMenu = [&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        asked.push_back(text);
        return QMessageBox::Yes;
    };

    // A section the reader could not read back is named and left out; the one after it, with a
    // key the reader passes over, is taken as it stands.
    const std::string kit = "[Kit v1.0]\r\nName_Test=Kit\r\nKit_Note=shipped by the maker\r\n";
    test::WriteFileBytes(group, "[Bad v1.0]\r\nName_Test=Bad\r\nType_Analysis=1792\r\nCount_tubes=999999\r\n\r\n" + kit);
    const std::string before = test::ReadFileBytes(TestsFile());
    form->Item("AddGrouptest_submenu")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains("line 1: section [Bad v1.0], key \"Count_tubes\"")) << asked[0].toStdString();
    EXPECT_EQ(test::ReadFileBytes(TestsFile()), before + kit + "\r\n");
    EXPECT_EQ(TestChoice(*form), (std::vector<std::string>{"Alpha", "Beta", "Kit"}));

    // A sound group: a new test, and Alpha again (Yes replaces it).
    asked.clear();
    test::WriteFileBytes(group, "[Kat v1.0]\r\nName_Test=Kat\r\nType_Analysis=0\r\n\r\n"
                                "[Alpha v1.0]\r\nName_Test=Alpha\r\nType_Analysis=16\r\n");
    form->Item("AddGrouptest_submenu")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains("Alpha v1.0"));
    EXPECT_EQ(Count_Test, 4);
    EXPECT_EQ(TestChoice(*form), (std::vector<std::string>{"Alpha", "Beta", "Kat", "Kit"}));
    EXPECT_EQ(Test_Table[0].Type_Analysis, 16);

    // Refused while the protocol holds tubes.
    std::vector<QString> warnings;
    form->ShowTestMenuWarning = [&](const QString& text) { warnings.push_back(text); };
    form->Create_Protocol1->State.Grid.Cell(GridCol::TubeType, 1) = "Sample";
    form->Item("AddGrouptest_submenu")->trigger();
    form->Item("ManagerTest_submenu")->trigger();
    EXPECT_EQ(warnings.size(), 2u);
}

// A group with report-form settings joins a file that has its own: the file keeps every setting
// it has and takes the forms it had none for, nothing is asked about them, and the setting not
// taken is named.
TEST_F(MainFormTests, AGroupImportKeepsTheFilesReportFormSettings) {
    auto form = StartWithTests();
    const std::string own = "[#ReportForms]\r\nhla2=LAB\r\n\r\n";
    test::WriteFileBytes(TestsFile(), own + kTests);
    form->Create_Protocol1->ReadTestsFile();
    test::TempDir dir;
    const auto group = dir / "group.ini";
    test::WriteFileBytes(group, "[#ReportForms]\r\nhla2=KIT\r\nquality=Q1\r\n\r\n[Kat v1.0]\r\nName_Test=Kat\r\n");
    const std::vector<QString> asked = ImportGroup(*form, group);
    ASSERT_EQ(asked.size(), 1u) << "only what was not taken is said";
    EXPECT_TRUE(asked[0].contains("hla2")) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains("quality")) << asked[0].toStdString();
    EXPECT_EQ(test::ReadFileBytes(TestsFile()), "[#ReportForms]\r\nhla2=LAB\r\nquality=Q1\r\n\r\n" + std::string(kTests) +
                                                    "[Kat v1.0]\r\nName_Test=Kat\r\n\r\n");
    EXPECT_EQ(form->Create_Protocol1->TestsFile.ReportFormList,
              (ReportFormsList{{"hla2", "LAB"}, {"quality", "Q1"}}));
    EXPECT_EQ(TestChoice(*form), (std::vector<std::string>{"Alpha", "Beta", "Kat"}));
}

// Three new tests for a table of 383: the first joins, the limit is said at the second, the
// third is not looked at, and the test taken is saved and read.
TEST_F(MainFormTests, AGroupImportStopsAtTheLimitAndKeepsTheTestTakenBefore) {
    auto form = StartWithTests();
    std::string tests;
    for (int i = 0; i < 383; ++i)
        tests += "[T" + std::to_string(i) + " v1.0]\r\nName_Test=T" + std::to_string(i) + "\r\nVersion_Test=v1.0\r\n\r\n";
    test::WriteFileBytes(TestsFile(), tests);
    form->Create_Protocol1->ReadTestsFile();
    ASSERT_EQ(Count_Test, 383);
    test::TempDir dir;
    const auto group = dir / "group.ini";
    test::WriteFileBytes(group, "[N1 v1.0]\r\nName_Test=N1\r\n\r\n[N2 v1.0]\r\nName_Test=N2\r\n\r\n"
                                "[T0 v1.0]\r\nName_Test=T0\r\n");
    const std::vector<QString> asked = ImportGroup(*form, group);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith(QString::fromStdString(MainForm().Messages.Test_Limit_str) + " 384"))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("[N2 v1.0]"));
    EXPECT_EQ(Count_Test, 384);
    EXPECT_EQ(test::ReadFileBytes(TestsFile()), tests + "[N1 v1.0]\r\nName_Test=N1\r\n\r\n");
}

// The group's report forms are no test: a table of 383 takes them and one more test.
TEST_F(MainFormTests, AGroupImportAtTheLimitDoesNotCountItsReportForms) {
    auto form = StartWithTests();
    std::string tests;
    for (int i = 0; i < 383; ++i)
        tests += "[T" + std::to_string(i) + " v1.0]\r\nName_Test=T" + std::to_string(i) + "\r\nVersion_Test=v1.0\r\n\r\n";
    test::WriteFileBytes(TestsFile(), tests);
    form->Create_Protocol1->ReadTestsFile();
    ASSERT_EQ(Count_Test, 383);
    test::TempDir dir;
    const auto group = dir / "group.ini";
    test::WriteFileBytes(group, "[#ReportForms]\r\nhla2=LAB\r\n\r\n[N1 v1.0]\r\nName_Test=N1\r\n\r\n");
    const std::vector<QString> asked = ImportGroup(*form, group);
    EXPECT_TRUE(asked.empty()) << asked.front().toStdString();
    EXPECT_EQ(Count_Test, 384);
    EXPECT_EQ(test::ReadFileBytes(TestsFile()),
              tests + "[#ReportForms]\r\nhla2=LAB\r\n\r\n[N1 v1.0]\r\nName_Test=N1\r\n\r\n");
    EXPECT_EQ(form->Create_Protocol1->TestsFile.ReportFormList, (ReportFormsList{{"hla2", "LAB"}}));
}

TEST_F(MainFormTests, TheManagerCopiesIntoAnotherFileAndTheProgramReadsItsOwnAgain) {
    auto form = StartWithTests();
    EXPECT_TRUE(form->Item("ManagerTest_submenu")->isEnabled());
    EXPECT_FALSE(form->Item("ManagerTest_submenu")->property("lumora_unavailable").toBool());
    const auto other = std::filesystem::path(Application_Dir) / "TestINFO_Petrov.ini";
    test::WriteFileBytes(other, "[Gamma v1.0]\r\nName_Test=Gamma\r\n");
    Operators = "Petrov\r\n";
    int ran = 0;
    form->RunManagerTestsDialog = [&](ui::TForm_ManagerTests& manager) {
        ++ran;
        manager.show();
        EXPECT_FALSE(manager.ImportMode);
        manager.Source_List->setCurrentIndex(1);
        manager.Source_ListCloseUp();
        manager.Target_List->setCurrentIndex(0);
        manager.Target_ListCloseUp();
        manager.Checked_ALLClick();
        manager.Copy_TestClick();
        return 0;
    };
    form->Item("ManagerTest_submenu")->trigger();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Count_Test, 3);
    EXPECT_EQ(TestChoice(*form), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTests, ImportTestsOpensTheManagerOnTheFileAndEndsTheProgram) {
    test::TempDir dir;
    const auto group = dir / "group.ini";
    test::WriteFileBytes(group, "[Kit v1.0]\r\nName_Test=Kit\r\n");
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"/ImportTests", group.string()});
    ASSERT_TRUE(form->Constructed());
    bool ran = false;
    form->AskTestMenu = [](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
    form->RunManagerTestsDialog = [&](ui::TForm_ManagerTests& manager) {
        ran = true;
        manager.show();
        EXPECT_TRUE(manager.ImportMode);
        EXPECT_EQ(manager.SourceFile, group.string());
        manager.Timer2Timer();
        manager.Copy_ALLTestClick();
        return 0;
    };
    form->show();
    ASSERT_TRUE(test::WaitUntil([&] { return ran && !form->isVisible(); }, 60000));
    EXPECT_EQ(form->ExitCode(), 0);
    EXPECT_NE(test::ReadFileBytes(TestsFile()).find("[Kit v1.0]"), std::string::npos);
}

// The protocol page's reload of the test list asks first, naming the operator after the text.
TEST_F(MainFormTests, TheTestListReloadQuestionNamesTheOperatorApart) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Box_NameOperator->setCurrentIndex(0);
        startup.Button_Archiv->click();
        return StartupFormResult(startup);
    });
    test::WriteFileBytes(TestsFile(), kTests);
    TCreate_Protocol& frame = *form->Create_Protocol1;
    frame.ReadTestsFile();
    const QString name = frame.Box_NameOperator->currentText();
    ASSERT_EQ(name, "Guest");
    std::string text;
    test::AnswerNextModal(&text);
    frame.ReloadTests->click();
    EXPECT_EQ(text, "Attention! The protocol will be cleared and the test list loaded again for the operator: " +
                        name.toStdString() + ". Continue?");
    EXPECT_EQ(Count_Test, 2) << "answered No: the list stays";
}

}  // namespace
}  // namespace lumora
