#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cstdlib>
#include <filesystem>

#include "app/main_form_fixture.h"
#include "app/protocol_frame_steps.h"
#include "analysable_run.h"
#include "app/zentrivo/main_form.h"
#include "resultfile/load_procedure.h"
#include "platform/codepage.h"
#include "programs/ui/program_editor_form.h"
#include "run/ui/on_line.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "support/test_support.h"
#include "testdefs/test_editor.h"
#include "testdefs/tests_file_writer.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/manager_tests_form.h"
#include "testdefs/ui/test_system_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "workspace/ui/analysis_pcr.h"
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
    // The laboratory's file of `count` tests T0, T1, ... (as the writer writes them); with a
    // window, read by its protocol frame.
    static std::string WriteNumberedTests(int count, TMainForm* form = nullptr) {
        std::string tests;
        for (int i = 0; i < count; ++i)
            tests += "[T" + std::to_string(i) + " v1.0]\r\nName_Test=T" + std::to_string(i) + "\r\nVersion_Test=v1.0\r\n\r\n";
        test::WriteFileBytes(TestsFile(), tests);
        if (form) {
            form->Create_Protocol1->ReadTestsFile();
            EXPECT_EQ(Count_Test, count);
        }
        return tests;
    }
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
    // The lab's file as the program writes it: kTests and Gamma.
    std::unique_ptr<TMainForm> StartWithThreeTests(bool instrumentMode) {
        auto form = instrumentMode ? Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            return StartupFormResult(startup);
        })
                                   : StartWithTests();
        if (instrumentMode) InstallTestDialogs(*form);
        test::WriteFileBytes(TestsFile(), std::string(kTests) + kGamma);
        form->Create_Protocol1->ReadTestsFile();
        EXPECT_EQ(Count_Test, 3);
        return form;
    }
    void InstallTestDialogs(TMainForm& form) {
        form.RunEditTestDialog = [this](ui::TEditTest_Form& list) {
            list.show();
            list.List_Test->setCurrentRow(listChoice);
            list.Edit_Button->click();
            return list.result();
        };
        form.AskTestMenu = [this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            menuAsked.push_back(text);
            return QMessageBox::Yes;
        };
    }
    // The test list's delete of one test, then its OK.
    void DeleteInTheTestList(TMainForm& form, const std::string& name) {
        form.RunEditTestDialog = [name](ui::TEditTest_Form& list) {
            list.show();
            for (int i = 0; i < list.Count(); ++i)
                if (list.List_Test->item(i)->text().toStdString() == name) list.List_Test->setCurrentRow(i);
            list.Delete_ButtonClick();
            list.Ok_Button->click();
            return list.result();
        };
        ChooseInTestMenu(form, "EditTest_submenu");
        InstallTestDialogs(form);
    }
    // An entry chosen in the Test menu as the user opens it (the menu sets its entries then).
    static void ChooseInTestMenu(TMainForm& form, const char* name) {
        QMenu* menu = form.Menu("Test_menu");
        menu->popup(form.mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(test::WaitUntil([&] { return menu->isVisible(); }));
        menu->hide();
        QAction* entry = form.Item(name);
        EXPECT_TRUE(entry->isEnabled()) << name << ": " << entry->toolTip().toStdString();
        entry->trigger();
    }
    // An entry of the Test menu as the user opens the menu: whether it can be chosen and the tip
    // it shows under the pointer.
    struct ShownEntry {
        bool menuShown = false;
        bool enabled = false;
        QString tip;
    };
    // With LUMORA_SCREENSHOT_DIR set, the open menu and its tip are saved as `shot`_menu.png and
    // `shot`_tip.png.
    static ShownEntry ShowTestMenuEntry(TMainForm& form, const char* name, const char* shot = nullptr) {
        ShownEntry shown;
        QMenu* menu = form.Menu("Test_menu");
        shown.menuShown = menu->menuAction()->isVisible();
        menu->popup(form.mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(test::WaitUntil([&] { return menu->isVisible(); }));
        QAction* entry = form.Item(name);
        EXPECT_TRUE(entry->isVisible()) << name;
        shown.enabled = entry->isEnabled();
        const QPoint at = menu->actionGeometry(entry).center();
        // A tip shown before fades out first: what shows now is this entry's.
        QToolTip::hideText();
        EXPECT_TRUE(test::WaitUntil([] { return !QToolTip::isVisible(); }));
        QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QApplication::sendEvent(menu, &help);
        if (QToolTip::isVisible()) shown.tip = QToolTip::text();
        if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR"); dir && shot) {
            const std::filesystem::path base = std::filesystem::path(dir) / shot;
            menu->grab().save(QString::fromStdString(base.string() + "_menu.png"));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) w->grab().save(QString::fromStdString(base.string() + "_tip.png"));
        }
        QToolTip::hideText();
        menu->hide();
        return shown;
    }
    // Opens the analysable run through the analysis page's open button, without the automatic
    // analysis (the run's tests are in the table once it is loaded); false unless `loaded` came
    // to hold.
    static bool OpenAnalysableRun(TMainForm& form, const std::filesystem::path& run, const std::function<bool()>& loaded) {
        test::WriteFileBytes(run, test::AnalysableResultFileBytes());
        TAnalysisPCR& frame = *form.AnalysisPCR1;
        frame.ChooseOpenFile = [path = QString::fromStdString(run.string())](const ui::FileDialogComponent&) { return path; };
        const bool autoStart = AutoStart_Analysis;
        AutoStart_Analysis = false;
        frame.Open_Result->click();
        const bool done = test::WaitUntil([&] { return frame.LastLoadOk() && loaded(); }, 60000);
        AutoStart_Analysis = autoStart;
        return done;
    }
    static constexpr const char* kGamma =
        "[Gamma v1.0]\r\nName_Test=Gamma\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
        "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XCYC 30;XSAV EXAMPLE_1;\r\n"
        "Type_Analysis=1\r\nhash=\r\n\r\n";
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
    // The frame's table and its context describe the saved file: a later save of the table is
    // not taken for one over a file changed on disk.
    EXPECT_TRUE(lumora::WriteTestsFile(form->Create_Protocol1->TestsFile).Written);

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

    // The limit is the laboratory's file's: one of 384 tests takes no new one.
    WriteNumberedTests(MaxTests);
    form->Item("CreateTest_submenu")->trigger();
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(warnings[2].endsWith(" 384"));
    EXPECT_EQ(opened, 1);
}

// The Test menu reads the laboratory's file as it is now; another program changed it since the
// frame's table was read. A dialog closed without saving leaves the frame's table and what it
// knows of the file's state together: a save of that table still finds the file changed on
// disk, and the other program's tests stay.
TEST_F(MainFormTests, ATestDialogClosedWithoutSavingLeavesTheFileChangedOnDiskGuarded) {
    auto form = StartWithTests();
    form->RunEditTestDialog = [](ui::TEditTest_Form& list) {
        list.show();
        return 0;
    };
    form->RunTestEditorDialog = [](ui::TTestSystem_Form& editor) {
        editor.show();
        return 0;
    };
    for (void (TMainForm::*command)() : {&TMainForm::TestSystem_submenuClick, &TMainForm::CreateTest_submenuClick}) {
        const std::string other = std::string(kTests) + kGamma;
        test::WriteFileBytes(TestsFile(), other);
        (form.get()->*command)();
        const TestsFileWriteResult written = lumora::WriteTestsFile(form->Create_Protocol1->TestsFile);
        EXPECT_TRUE(written.Refused && written.ChangedOnDisk) << written.Message;
        EXPECT_EQ(test::ReadFileBytes(TestsFile()), other);
        EXPECT_EQ(Count_Test, 2);
        test::WriteFileBytes(TestsFile(), kTests);
        form->Create_Protocol1->ReadTestsFile();
    }
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// A run opened from the archive holds fewer and older tests than the laboratory's file, and the
// table holds them while its analysis is shown. Back on the program page with the analysis
// page's protocol button, the table holds the laboratory's tests again: the run's protocol, whose
// older test version the file does not have, is not taken for the next run, and the user is told
// that. The protocol cleared, the Test menu's editor opens on the laboratory's file as it is on
// disk: saving what it shows leaves the file's bytes as they were, whether the editor came from
// the test list or from "create a new test", and nothing more is said.
TEST_F(MainFormTests, TheTestMenuAfterAnOpenedRunWorksOnTheLaboratorysFile) {
    test::TempDir dir;
    for (const char* entry : {"EditTest_submenu", "CreateTest_submenu"}) {
        SCOPED_TRACE(entry);
        // The run the window before left open is no part of this one's.
        test::ResetProgramState();
        test::PrepareProgramFolder();
        auto form = StartWithTests();
        test::WriteFileBytes(TestsFile(),
                             "[Qual Fam v2.0]\r\nName_Test=Qual Fam\r\nVersion_Test=v2.0\r\nName_Program=EXAMPLE_1\r\n"
                             "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XCYC 30;XSAV EXAMPLE_1;\r\n"
                             "Type_Analysis=0\r\n\r\n" +
                                 std::string(kTests));
        form->Create_Protocol1->ReadTestsFile();
        form->Create_Protocol1->WriteTestsFile();  // the file as the writer writes it
        ASSERT_EQ(Count_Test, 3);
        const std::string lab = test::ReadFileBytes(TestsFile());
        ASSERT_TRUE(OpenAnalysableRun(*form, dir / "run.r96", [] { return Count_Test == 1; }));
        ASSERT_EQ(TestSectionName(Test_Table[0]), "Qual Fam v1.0");
        std::vector<QString> told;
        form->Create_Protocol1->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { told.push_back(text); };
        form->AnalysisPCR1->View_Program->click();
        ASSERT_EQ(MainForm().WorkStep, 1);
        EXPECT_EQ(Count_Test, 3);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].contains("Qual Fam v1.0")) << told[0].toStdString();
        EXPECT_EQ(form->Create_Protocol1->State.ProtocolRowCount, 0);
        form->Create_Protocol1->DeleteAll_Button->click();
        std::vector<std::string> shown;
        form->RunTestEditorDialog = [&](ui::TTestSystem_Form& editor) {
            editor.show();
            for (int i = 0; i < editor.Box_TestName->count(); ++i) shown.push_back(editor.Box_TestName->itemText(i).toStdString());
            editor.Ok_ButtonClick();
            return editor.result();
        };
        if (form->Item(entry)->isVisible())
            ChooseInTestMenu(*form, entry);
        else
            form->CreateTest_submenuClick();  // the entry is hidden by design
        EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Beta", "Qual Fam"}));
        EXPECT_EQ(test::ReadFileBytes(TestsFile()), lab);
        EXPECT_EQ(Count_Test, 3);
        EXPECT_EQ(TestSectionName(Test_Table[2]), "Qual Fam v2.0");
        EXPECT_EQ(told.size(), 1u);
        EXPECT_FALSE(form->Create_Protocol1->UnDo_Button->isEnabled());
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form->close();
    }
}

// Tubes of Beta (test 1 of Alpha, Beta, Gamma). The test list deletes Alpha, so the file read
// again has Beta as test 0 and Gamma as test 1: the undo step taken before the protocol was
// cleared, and the next run's arrays applied before, still name Beta. Taken back by Undo and
// applied, or by the frame's Cancel, or by No on leaving the page, the run start's arrays hold
// Beta's tubes.
TEST_F(MainFormTests, TestNumbersKeptByTheProtocolNameTheSameTestsAfterTheTestsAreReadAgain) {
    enum class Back { Undo, Cancel, NoOnLeaving };
    for (const Back back : {Back::Undo, Back::Cancel, Back::NoOnLeaving}) {
        SCOPED_TRACE(static_cast<int>(back));
        auto form = StartWithThreeTests(true);
        ASSERT_EQ(MainForm().WorkStep, 1);
        TCreate_Protocol& protocol = *form->Create_Protocol1;
        test::PlaceBlockOf(*form, 1);
        const std::vector<std::string> placed = [&] {
            std::vector<std::string> names;
            for (int r = 1; r <= protocol.State.ProtocolRowCount; ++r) names.push_back("Beta");
            return names;
        }();
        ASSERT_FALSE(placed.empty());
        if (back != Back::Undo) {
            protocol.Apply_Button->click();
            ASSERT_EQ(test::NextRunTestNames(), placed);
        }
        QTest::mouseClick(protocol.DeleteAll_Button, Qt::LeftButton);
        ASSERT_TRUE(protocol.UnDo_Button->isEnabled());
        DeleteInTheTestList(*form, "Alpha");
        ASSERT_EQ(Count_Test, 2);
        ASSERT_EQ(Test_Table[0].Name_Test, "Beta");
        if (back == Back::Undo) {
            ASSERT_TRUE(protocol.UnDo_Button->isEnabled());
            protocol.UnDo_Button->click();
            protocol.Apply_Button->click();
        } else if (back == Back::Cancel) {
            protocol.Cancel_Button->click();
        } else {
            form->AskProtocolChange = [] { return CloseAnswer::No; };
            ASSERT_TRUE(protocol.Apply_Button->isEnabled());
            EXPECT_TRUE(form->PageControl1Changing(false));
        }
        EXPECT_EQ(test::NextRunTestNames(), placed);
        for (int r = 1; r <= protocol.State.ProtocolRowCount; ++r)
            EXPECT_EQ(protocol.State.Grid.Cell(GridCol::Test, r), "0") << r;
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form->close();
    }
}

// A test the file no longer has takes its tubes with it, and the user is told which test went:
// the applied protocol's tubes and the undo step that held them are dropped, whether the tests
// were read again after the test list's save or by the protocol page's reload button.
TEST_F(MainFormTests, TubesOfATestTheFileNoLongerHasAreDroppedWithAWord) {
    for (const bool reloadButton : {false, true}) {
        SCOPED_TRACE(reloadButton);
        auto form = StartWithThreeTests(true);
        TCreate_Protocol& protocol = *form->Create_Protocol1;
        std::vector<QString> told;
        protocol.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { told.push_back(text); };
        test::PlaceBlockOf(*form, 1);
        protocol.Apply_Button->click();
        ASSERT_FALSE(test::NextRunTestNames().empty());
        QTest::mouseClick(protocol.DeleteAll_Button, Qt::LeftButton);
        if (reloadButton) {
            // Another program saved the file without Beta; the reload's question is answered Yes.
            test::WriteFileBytes(TestsFile(), std::string(kTests).substr(0, std::string(kTests).find("[Beta")) + kGamma);
            WhenModalShows<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
            protocol.ReloadTests->click();
        } else {
            DeleteInTheTestList(*form, "Beta");
        }
        ASSERT_EQ(Count_Test, 2);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].contains("Beta v1.0")) << told[0].toStdString();
        EXPECT_TRUE(test::NextRunTestNames().empty());
        // The undo steps left bring no tube back.
        while (protocol.UnDo_Button->isEnabled()) {
            protocol.UnDo_Button->click();
            EXPECT_EQ(protocol.State.ProtocolRowCount, 0);
        }
        protocol.Cancel_Button->click();
        EXPECT_EQ(protocol.State.ProtocolRowCount, 0);
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form->close();
    }
}

// In instrument mode the Test menu stays on every step. While tests cannot be edited its entries
// are disabled and say why under the pointer: on the analysis step of an opened run, and while
// the protocol holds tubes; a new protocol makes them available again.
TEST_F(MainFormTests, TheTestMenuShowsOnEveryStepAndADisabledEntrySaysWhy) {
    auto form = StartWithThreeTests(true);
    const auto& m = MainForm().Messages;
    ShownEntry e = ShowTestMenuEntry(*form, "EditTest_submenu");
    EXPECT_TRUE(e.menuShown);
    EXPECT_TRUE(e.enabled);
    EXPECT_TRUE(e.tip.isEmpty()) << e.tip.toStdString();

    // A run ends on the analysis page (as the run's end shows it), where a run is opened.
    form->On_Line1->Hosting.ShowAnalysisPage();
    test::TempDir dir;
    ASSERT_TRUE(OpenAnalysableRun(*form, dir / "run.r96", [] { return LoadedRun().Loaded; }));
    ASSERT_EQ(MainForm().WorkStep, 3);
    e = ShowTestMenuEntry(*form, "EditTest_submenu", "test_menu_after_a_run");
    EXPECT_TRUE(e.menuShown) << "the menu is there after a run";
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.tip.toStdString(), m.EditTestStep_str);
    // The refusal holds for a call that bypasses the menu too: nothing opens.
    std::vector<QString> warnings;
    form->ShowTestMenuWarning = [&](const QString& text) { warnings.push_back(text); };
    int opened = 0;
    form->RunEditTestDialog = [&](ui::TEditTest_Form&) { return ++opened; };
    form->TestSystem_submenuClick();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].toStdString(), m.EditTestStep_str);

    form->AskProtocolQuestion = [](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Ok;
    };
    form->NewProtocol->click();
    ASSERT_EQ(MainForm().WorkStep, 1);
    e = ShowTestMenuEntry(*form, "EditTest_submenu");
    EXPECT_TRUE(e.enabled);
    EXPECT_TRUE(e.tip.isEmpty()) << e.tip.toStdString();

    test::PlaceBlockOf(*form, 0);
    e = ShowTestMenuEntry(*form, "EditTest_submenu");
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.tip.toStdString(), m.EditTest_str);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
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
    test::PlaceBlockOf(*form, 2);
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
    // Each entry the menu shows is disabled and says why (the other two are hidden by design).
    for (const char* entry : {"EditTest_submenu", "ManagerTest_submenu", "AddGrouptest_submenu"}) {
        const ShownEntry shown = ShowTestMenuEntry(*form, entry);
        EXPECT_FALSE(shown.enabled) << entry;
        EXPECT_EQ(shown.tip.toStdString(), MainForm().Messages.EditTest_str) << entry;
    }
    // Reached without the menu, each command refuses by itself.
    std::vector<QString> warnings;
    form->ShowTestMenuWarning = [&](const QString& text) { warnings.push_back(text); };
    for (void (TMainForm::*command)() : {&TMainForm::TestSystem_submenuClick, &TMainForm::CreateTest_submenuClick,
                                         &TMainForm::ManagerTest_submenuClick, &TMainForm::AddGrouptest_submenuClick}) {
        warnings.clear();
        (form.get()->*command)();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].toStdString(), MainForm().Messages.EditTest_str);
        EXPECT_EQ(opened, 0);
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
    auto form = StartWithTests();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.calibrated) + " " + std::to_string(c.save));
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
    const std::string tests = WriteNumberedTests(383, form.get());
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
    const std::string tests = WriteNumberedTests(383, form.get());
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
