/*
 * Starts the real main window and checks what it shows, what it leaves in the program's global
 * state and files, and how it closes. Start takes the command-line arguments and, where the
 * start-up form is expected, a callback that presses its buttons as the operator would; it returns
 * the window in the mode chosen. Timers, window messages and helper processes work through the
 * event loop, so their effects are awaited with WaitUntil, while some timer handlers are called
 * directly to get one tick at a known moment. MainForm(), Instrument() and CrossTalkData() are
 * shared by the whole process, so tests set or restore what they depend on. A close can ask a
 * question, so AskCloseQuestion is replaced before a test closes its window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/main_form_fixture.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "device/instrument_state.h"
#include "device/device_log.h"
#include "device/instrument_link.h"
#include "device/ui/list_device_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "optics/crosstalk_tables.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/winmsg.h"
#include "programs/program_text.h"
#include "programs/recent_programs.h"
#include "resultfile/result_file_model.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/last_results.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/about_form.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

// Compares the pixels at the picture's own size, since an icon does not tell which pixmap it was
// made from.
bool Shows(const QIcon& icon, const QPixmap& picture) {
    return icon.pixmap(picture.size()).toImage() == picture.toImage();
}

TEST_F(MainFormTest, ArchiveButtonOfTheStartupFormOpensTheArchiveWindow) {
    // Starts as true so that the check below fails if the callback never runs. A start-up form
    // without the main window as its parent counts as a failure too.
    bool shownDuringStartup = true;
    auto form = Start({}, [&](TAbout_Form& startup) {
        auto* main = qobject_cast<TMainForm*>(startup.parentWidget());
        shownDuringStartup = main == nullptr || main->isVisible();
        startup.show();
        startup.Button_Archiv->click();
        return StartupFormResult(startup);
    });
    EXPECT_FALSE(shownDuringStartup);
    EXPECT_TRUE(form->isVisible());
    const auto& state = MainForm();
    EXPECT_FALSE(state.InstrumentMode);
    // Work step and page index go together: step 3 is the archive page, and the pages of the two
    // steps before it are hidden in this mode.
    EXPECT_EQ(state.WorkStep, 3);
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    EXPECT_TRUE(form->PageControl1->isTabVisible(3));
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_FALSE(form->PageControl1->isTabVisible(2));
    EXPECT_EQ(form->windowTitle(), "Lumora_PCR - Archive");
    EXPECT_EQ(form->StatusPanels[1]->text(), "ARCHIVE view");
    EXPECT_FALSE(form->Panel3->isVisible());
    EXPECT_FALSE(form->Menu("Test_menu")->menuAction()->isVisible());
    ASSERT_TRUE(form->Registration());
    EXPECT_EQ(form->Registration()->Mode(), InstanceMode::Archive);
    // Other instances find this one through its registration, so the handle they see must be this
    // window's own.
    EXPECT_EQ(FindOpenInstances().Archive, form->Handle());
    // The guest's results go to a folder of their own, not to the program folder.
    EXPECT_TRUE(std::filesystem::is_directory(state.ResultDir));
    EXPECT_FALSE(std::filesystem::equivalent(state.ResultDir, Application_Dir));
    EXPECT_EQ(state.TestInfoFile, "Test_INFO.ini");
    EXPECT_FALSE(form->Create_Protocol1->UpDown_NumProtocol->isEnabled());
    EXPECT_TRUE(Shows(form->Open_RunArchive->icon(), form->ImageList5[3]));
    EXPECT_TRUE(Shows(form->PageControl1->tabIcon(3), form->ImageList4[2]));
}

TEST_F(MainFormTest, OperatorAndInstrumentModeStartTheDeviceListAndTheStatusTimer) {
    test::TempDir results;
    {
        // The operators and their result folders are two lists matched by line: the first name
        // belongs to the first folder. They have to be in the registry before the start, which
        // reads them for the start-up form.
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), true));
        registry.WriteString("Operators", "Ann\r\n");
        registry.WriteString("Dir_Operators", results.Path().string() + "\r\n");
    }
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        // Item 0 is the operator written above; the choice decides the result folder and the name
        // of the test definitions file.
        startup.Box_NameOperator->setCurrentIndex(0);
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    const auto& state = MainForm();
    EXPECT_TRUE(state.InstrumentMode);
    EXPECT_EQ(form->Label_Operator->text(), "Ann");
    EXPECT_EQ(state.ResultDir, results.Path().string());
    EXPECT_EQ(state.TestInfoFile, "TestINFO_Ann.ini");
    // Every operator gets a test definitions file of their own on first use; the window made
    // the default one at construction.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Application_Dir) / "TestINFO_Ann.ini"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Application_Dir) / "Test_INFO.ini"));
    EXPECT_EQ(form->windowTitle(), "Lumora_PCR");
    QComboBox* box = form->Create_Protocol1->Box_NameOperator;
    ASSERT_EQ(box->count(), 2);  // the operators and the guest, without the add item
    EXPECT_EQ(box->itemText(1), "Guest");
    EXPECT_TRUE(form->ListDevice_Form->isVisible());
    EXPECT_TRUE(form->Timer_ReadUsbStatus->isActive());
    // The status poll begins at 250 ms and slows to 2000 ms further down, so the short interval
    // has to be checked before the event loop gets time to run.
    EXPECT_EQ(form->Timer_ReadUsbStatus->interval(), 250);
    // The device server beside the program is started and comes up on the message bus.
    EXPECT_TRUE(test::WaitUntil([] { return platform::FindWindow("TServerForm", "VarnoketDevice") != 0; }, 30000));
    EXPECT_TRUE(form->StatusPanels[3]->text().isEmpty());
    // The slower interval and the status text both come from timer ticks, so they are awaited and
    // not read at once.
    EXPECT_TRUE(test::WaitUntil([&] { return form->Timer_ReadUsbStatus->interval() == 2000; }));
    EXPECT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument OFF"; }));

    // With no instrument connected the window is still listed under its mode; the clock test shows
    // that a caption with a serial ends this.
    EXPECT_EQ(FindOpenInstances().Instrument, form->Handle());
    // Commands of subsystems still to come are there and disabled; the others work.
    for (const char* name : {"RunProgram_submenu"}) {
        ASSERT_TRUE(form->Item(name)) << name;
        EXPECT_FALSE(form->Item(name)->isEnabled()) << name;
    }
    // The service engineer's form waits for an instrument: the clock's tick closes its menu
    // while none is connected.
    ASSERT_TRUE(form->Item("Service_submenu") && form->Item("Motor_submenu"));
    // The menu is closed by a tick of the clock and not by the start itself, hence the wait.
    EXPECT_TRUE(test::WaitUntil([&] { return !form->Menu("Diagnostic_submenu")->isEnabled(); }));
    for (const char* name : {"ListDevice_submenu", "About_submenu", "Exit_submenu", "DefaultPreference_submenu", "Options_submenu",
                             "AddBlock_submenu", "ClearProtocol_submenu", "EditTest_submenu", "ManagerTest_submenu",
                             "AddGrouptest_submenu"})
        EXPECT_TRUE(form->Item(name)->isEnabled()) << name;
}

TEST_F(MainFormTest, TabModeAndRunButtonPicturesFollowTheStep) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    // The picture lists are indexed with fixed numbers below, so their sizes are asserted first; a
    // shorter list would be read past its end.
    ASSERT_EQ(form->ImageList4.size(), 14u);
    ASSERT_EQ(form->ImageList_Run.size(), 4u);
    EXPECT_TRUE(Shows(form->PageControl1->tabIcon(0), form->ImageList4[10]));
    EXPECT_TRUE(Shows(form->PageControl1->tabIcon(1), form->ImageList4[0]));  // the work step's page
    EXPECT_TRUE(Shows(form->PageControl1->tabIcon(2), form->ImageList4[11]));
    EXPECT_TRUE(Shows(form->PageControl1->tabIcon(3), form->ImageList4[13]));
    EXPECT_TRUE(Shows(form->Open_RunArchive->icon(), form->ImageList5[1]));
    // The run button turns while the Program page shows, and only then.
    form->Timer_RunTimer();
    EXPECT_EQ(form->RunPictureTag(), 0);
    form->PageControl1->setCurrentIndex(1);
    // Five ticks over four pictures: the fifth has to come round to picture 0 again.
    for (const int k : {0, 1, 2, 3, 0}) {
        form->Timer_RunTimer();
        EXPECT_TRUE(Shows(form->RunProgram_Button->icon(), form->ImageList_Run[static_cast<std::size_t>(k)])) << k;
    }
    // The counter already names the next picture: after picture 0 has been shown for the second
    // time it stands at 1.
    EXPECT_EQ(form->RunPictureTag(), 1);
    EXPECT_TRUE(form->Timer_Run->isActive());
    // The tube-block buttons of the Program page speak the window's language.
    EXPECT_EQ(form->Open_Block->text().toStdString(), "Open the block");
    EXPECT_EQ(form->Close_Block->text().toStdString(), "Close the block");
    EXPECT_EQ(form->IN_Button->toolTip().toStdString(), "Close the tube block");

    // Controls with a font of their own take the interface font's name and keep their size.
    form->AnalysisPCR1->OperatorCurrentResult->setFont(QFont("Serif", 11));
    // The family changes and the size of 11 set above must stay, so a label with larger type keeps
    // its proportions when the interface font is changed.
    Font_Name = "Lumora Test Sans";
    form->ApplyInterfaceFont();
    EXPECT_EQ(form->AnalysisPCR1->OperatorCurrentResult->font().family(), "Lumora Test Sans");
    EXPECT_EQ(form->AnalysisPCR1->OperatorCurrentResult->font().pointSize(), 11);
    EXPECT_EQ(form->Label_Operator->font().family(), "Lumora Test Sans");
    // Any question at the close is answered with No, which lets the close go on; Cancel would keep
    // the window open.
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, TheOtherModesNewWindowIsPlacedBesideThisOne) {
    // The window is in archive mode, so its button for the other mode starts an instrument-mode
    // instance.
    auto form = Start({"archive"});
    form->move(200, 150);
    // The new window is placed relative to this one, so the move must have taken effect before the
    // button is clicked.
    ASSERT_TRUE(test::WaitUntil([&] { return form->pos() == QPoint(200, 150); }));
    test::TempDir dir;
    const std::filesystem::path report = dir / "placed.txt";
    std::vector<std::vector<std::string>> starts;
    // The instrument-mode instance that the button starts: a stand-in that registers as one and
    // writes where it was asked to go.
    form->StartOtherMode = [&](const std::vector<std::string>& arguments) {
        // The arguments the window would pass are recorded, while the process really started is
        // the helper with arguments of its own: the mode, the caption to register under and the
        // file for its report.
        starts.push_back(arguments);
        return platform::StartProgram(platform::ExecutableDir() / "other_mode_peer",
                                      {"instrument", MainForm().Messages.FormRun_caption, report.string()});
    };
    form->Open_RunArchive->click();
    ASSERT_EQ(starts, std::vector<std::vector<std::string>>{{}});  // instrument mode: no arguments
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(report); }, 30000));
    // The position is this window's own plus 30 in each direction, 200 + 30 and 150 + 30, followed
    // by the size 950 by 700.
    EXPECT_EQ(test::ReadFileBytes(report), "230 180 950 700");

    // A window asked by another program places itself; a size no screen holds is refused.
    ASSERT_TRUE(platform::SetWindowPos(form->Handle(), 130, 90, 1000, 720).Ok());
    EXPECT_EQ(form->pos(), QPoint(130, 90));
    EXPECT_EQ(form->size(), QSize(1000, 720));
    // The call itself reports success because the request was delivered. The refusal shows only in
    // the window, which keeps the position and size of the request before.
    ASSERT_TRUE(platform::SetWindowPos(form->Handle(), 10, 10, 0, 720).Ok());
    EXPECT_EQ(form->pos(), QPoint(130, 90));
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, AMissingDeviceServerIsShownNotFatal) {
    test::TempDir empty;
    // The variable must be set in the environment of the tests, as a std::string cannot be made
    // from a null pointer. The value is copied because setenv may replace the memory that getenv
    // points to.
    const std::string bin = std::getenv("LUMORA_BIN_DIR");
    // An empty folder in place of the real one, so the device server is not found when the window
    // tries to start it.
    setenv("LUMORA_BIN_DIR", empty.Path().c_str(), 1);
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    // Put back as soon as the window is up: the environment belongs to the process, and later
    // tests start programs from the real folder.
    setenv("LUMORA_BIN_DIR", bin.c_str(), 1);
    // The failure is reported in a status panel, and the status poll runs all the same.
    EXPECT_TRUE(form->StatusPanels[3]->text().contains("Varnoket"));
    EXPECT_TRUE(form->Timer_ReadUsbStatus->isActive());
    // The list got no answer and closes by itself.
    EXPECT_TRUE(test::WaitUntil([&] { return !form->ListDevice_Form->isVisible(); }));
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// The main window stays off the screen while the start-up form is open; Cancel ends the
// program without it ever having been shown.
TEST_F(MainFormTest, StartupFormCancelledEndsTheProgram) {
    // Starts as true, so the test also fails if the start-up form is never reached.
    bool shownDuringStartup = true;
    auto form = Start({}, [&](TAbout_Form& startup) {
        auto* main = qobject_cast<TMainForm*>(startup.parentWidget());
        shownDuringStartup = main == nullptr || main->isVisible();
        startup.show();
        startup.Cancel_Button->click();
        return StartupFormResult(startup);
    });
    EXPECT_FALSE(shownDuringStartup);
    // The window is released through the event loop after Cancel, so this is awaited. The exit
    // code stays 0 because cancelling is not a failure.
    EXPECT_TRUE(test::WaitUntil([&] { return form->Released(); }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ExitCode(), 0);
    EXPECT_EQ(FindOpenInstances().Instrument, 0);
}

TEST_F(MainFormTest, CloseAsksAboutChangedPreferencesAndCancelKeepsTheWindow) {
    auto form = Start({"archive"});
    // A difference between the current and the saved preferences is what makes the close ask its
    // question.
    CurrentPreferences.Font_Size = SavedPreferences.Font_Size + 1;
    std::vector<QString> asked;
    // Captured by reference, so the same handler gives Cancel on the first close and No on the
    // second.
    CloseAnswer answer = CloseAnswer::Cancel;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return answer;
    };
    // QWidget::close() returns false when the close was refused. The window must then be fully in
    // use again, including its registration.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Timer_ReadUsbStatus->isActive());  // archive mode: not on again
    EXPECT_EQ(FindOpenInstances().Archive, form->Handle());
    answer = CloseAnswer::No;
    EXPECT_TRUE(form->close());
    // One question for each attempt: the answer to the first close is not remembered.
    EXPECT_EQ(asked, (std::vector<QString>{"ChangePre_str", "ChangePre_str"}));
    EXPECT_EQ(FindOpenInstances().Archive, 0);
    EXPECT_FALSE(std::filesystem::exists(MainForm().XmlProtocolFileName));
}

TEST_F(MainFormTest, InstrumentModeCancelAtThePreferencesTurnsTheStatusTimerOnAgain) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    // The same changed preference as in the archive test, but here the status timer was running
    // before the close and has to be running after the refusal.
    CurrentPreferences.Font_Size = SavedPreferences.Font_Size + 1;
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::Cancel; };
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->Timer_ReadUsbStatus->isActive());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::Yes; };
    EXPECT_TRUE(form->close());
    // The device list is a window of its own and has to go with the main window.
    EXPECT_TRUE(test::WaitUntil([&] { return !form->ListDevice_Form->isVisible(); }));
}

TEST_F(MainFormTest, FailingJobsEndWithTheirExitCode) {
    // One start of the program: its arguments and the exit code it must end with.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    test::TempDir dir;
    const std::string result = (dir / "run.r96").string();
    // Not the content of a result file, so a job that loads it has to fail.
    test::WriteFileBytes(result, "not read yet");
    const std::string tests = (dir / "tests.ini").string();
    test::WriteFileBytes(tests, "[#ReportForms]\r\n");
    // A folder takes the name of the external test definitions file. No file can be written under
    // that name, so the /TestInfo job fails although its input exists.
    std::filesystem::create_directories(std::filesystem::path(Application_Dir) / "TestINFO__EXTERNAL.ini");
    // The result file is damaged: its load fails, and so does a start that cannot show that.
    for (const Case& c : std::vector<Case>{{{result, "/NoMessages"}, kJobFailedExitCode},
                                           {{result, "/Convert", "out.xml", "/NoMessages"}, kJobFailedExitCode},
                                           {{"/TestInfo", tests, "/NoMessages"}, kJobFailedExitCode}}) {
        // Each case stands for a new process, so the parameters and state left by the case before
        // are dropped first. The language is chosen again after the reset.
        ResetMainForm();
        SetLanguage(1);
        auto form = Start(c.args);
        // A failed job closes the window by itself from the event loop; no test code closes it
        // here.
        EXPECT_TRUE(test::WaitUntil([&] { return !form->isVisible(); })) << c.args[0];
        EXPECT_EQ(form->ExitCode(), c.exitCode) << c.args[0];
    }
}

// "/SaveAs" without a result file is kept for the next run start; the program stays up.
TEST_F(MainFormTest, SaveAsWithoutAResultFileWaitsForTheNextRunStart) {
    auto form = Start({"/SaveAs", "x.r96", "/NoMessages"});
    EXPECT_FALSE(MainForm().InstrumentMode);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a job
    // that was wrongly started the time to close the window.
    QTest::qWait(200);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ExitCode(), 0);
    EXPECT_TRUE(MainForm().Params.SaveAs);
    EXPECT_EQ(MainForm().Params.SaveAsFile, "x.r96");
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, AnImportJobRunsWhenTheDeviceListClosesWithoutAnInstrument) {
    test::TempDir dir;
    const std::string plate = (dir / "plate.xml").string();
    // Two samples on a plate of 12 by 8, at x=1, y=1 and at x=3, y=2, with the protocol number
    // J-5.
    test::WriteFileBytes(plate,
                         "<p><create_plate size_x=\"12\" size_y=\"8\" id=\"J-5\"><cell x=\"1\" y=\"1\" name=\"a\">"
                         "<t id=\"Ext\"/></cell><cell x=\"3\" y=\"2\" name=\"b\"><t id=\"Ext\"/></cell>"
                         "</create_plate></p>");
    // Written before the start, so the definitions are already there when the window first reads
    // them and the import can resolve the test named Ext.
    test::WriteFileBytes(std::filesystem::path(Application_Dir) / "Test_INFO.ini", "[Ext v1]\r\nName_Test=Ext\r\n");
    auto form = Start({"/Import", plate, "/NoMessages"});
    ASSERT_TRUE(MainForm().InstrumentMode);
    // The job begins only after the device list has closed, so the cleared Import flag is awaited
    // before the protocol is looked at.
    EXPECT_TRUE(test::WaitUntil([&] { return !MainForm().Params.Import; })) << "the job was not started";
    const ProtocolState& s = form->Create_Protocol1->State;
    EXPECT_EQ(s.ProtocolRowCount, 2);
    // The wells are numbered by rows from 0: x=3, y=2 gives (2 - 1) * 12 + (3 - 1) = 14. The value
    // 2 is the sample's row in the protocol.
    EXPECT_EQ(s.Plate_Map[0][14], 2) << "B3";
    EXPECT_EQ(form->Create_Protocol1->Edit_NumProtocol->text(), "J-5");
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, ProgramPageKeepsTheRecentProgramsFromStartToClose) {
    auto form = Start({"archive"});
    ui::ProgramPage& page = *form->ProgramPage1;
    // The window and the page share one list widget, so both names show the same selection.
    EXPECT_EQ(form->List_Program, page.List_Program);
    ASSERT_EQ(form->List_Program->count(), 1);
    EXPECT_EQ(form->List_Program->currentText(), "EXAMPLE_1");
    EXPECT_EQ(page.CurrentProgram().front(), "XPRG 0 35 0");
    form->Edit_Volume->setValue(50);
    // Editing the volume rewrites the second number of the program's first line, from 35 to 50.
    EXPECT_EQ(page.CurrentProgram().front(), "XPRG 0 50 0");
    EXPECT_FALSE(form->Item("Open_submenu")->property("lumora_unavailable").toBool());

    // No path is given, so the program comes from the text, with semicolons between its lines. It
    // becomes the selected entry under the name in its XSAV line.
    ASSERT_TRUE(page.OpenProgramFile("", "XPRG 0 25 0;XLEV 9500 10 0 0 0 1;XCYC 40;XSAV FromTest;"));
    EXPECT_EQ(form->List_Program->currentText(), "FromTest");
    // The program text says 25, but the volume the operator has set stays at 50.
    EXPECT_EQ(SelectedProgramInfo.Volume, 50);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
    const std::string saved = test::ReadFileBytes(std::filesystem::path(Application_Dir) / "My_Program.dat");
    // A search with rfind from position 0 succeeds only at the start of the file, so the program
    // opened last must come first. It is stored with its own volume of 25 and not with the 50 set
    // in the window.
    EXPECT_EQ(saved.rfind("%PROGRAM%name=FromTest%path=%Description=\r\nXPRG 0 25 0\r\n", 0), 0u);
    // The program that was in the list before is kept after the new one.
    EXPECT_NE(saved.find("XSAV EXAMPLE_1\r\n"), std::string::npos);
}

// Two windows (two instruments, an instrument and the archive) keep one recent-program file and
// one last-results file: the window that closes last keeps what the other saved meanwhile.
TEST_F(MainFormTest, TheCloseKeepsWhatAnotherWindowSavedInTheSharedLists) {
    const std::string app = Application_Dir;
    // Builds the lines of one entry as the recent-program file stores them: a header with name and
    // path, then the program, which ends with XSAV and the same name.
    const auto program = [](const std::string& name) {
        return std::vector<std::string>{"%PROGRAM%name=" + name + "%path=/p/" + name + ".lma%Description=", "XPRG 0 25 0",
                                        "XLEV 9500 10 0 0 0 1", "XCYC 40", "XSAV " + name};
    };
    const std::vector<std::string> shared = program("Shared");
    // Both files are written before the start, so this is the state the window reads and later
    // takes as its starting point.
    SaveRecentPrograms(app, shared);
    SaveLastResults(app, {"/r/a.r96"}, {});
    auto form = Start({"archive"});
    ASSERT_EQ(form->List_Program->currentText(), "Shared");
    // This window adds one program and one result of its own. They stay in memory until the close,
    // while the files change underneath.
    ASSERT_TRUE(form->ProgramPage1->OpenProgramFile("", "XPRG 0 25 0;XLEV 9500 10 0 0 0 1;XCYC 40;XSAV Mine;"));
    form->AnalysisPCR1->AddRecentResult("/r/mine.r96");

    // The other window closes first, with a program and a result of its own.
    std::vector<std::string> others = program("Other");
    others.insert(others.end(), shared.begin(), shared.end());
    // The last argument is the list the other window read at its own start. With it the save can
    // tell what that window added from what was there already.
    SaveRecentPrograms(app, others, shared);
    SaveLastResults(app, {"/r/other.r96", "/r/a.r96"}, {"/r/a.r96"});

    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
    const RecentProgramFile saved = LoadRecentPrograms(app);
    RecentProgramList list;
    list.FillProgramList(saved.Lines);
    // The window's own order comes first, then what the other window added. Shared was known to
    // both and appears once.
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Mine", "Shared", "Other"}));
    // The results merge in the same way: this window's two entries, then the one it had not seen.
    EXPECT_EQ(LoadLastResults(app), (std::vector<std::string>{"/r/mine.r96", "/r/a.r96", "/r/other.r96"}));
}

TEST_F(MainFormTest, ProgressDisplayAndPlateGeometry) {
    auto form = Start({"archive"});
    form->BeginProgress(40, "Reading");
    EXPECT_TRUE(form->StatusProgressBar->isVisible());
    EXPECT_EQ(form->StatusProgressBar->maximum(), 40);
    EXPECT_EQ(form->StatusPanels[4]->text(), "Reading");
    // The override cursor holds for the whole application, so one left behind would show the wait
    // shape everywhere; after EndProgress there must be none.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    form->EndProgress();
    EXPECT_FALSE(form->StatusProgressBar->isVisible());
    // The maximum goes back to 100 and does not keep the 40 of the finished task.
    EXPECT_EQ(form->StatusProgressBar->maximum(), 100);
    EXPECT_TRUE(form->StatusPanels[4]->text().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    form->SetDeviceType(1);
    // Type 1 is the large plate of 16 rows by 24 columns, so the last index, 383, is well P24.
    EXPECT_EQ(MainForm().TubeCount, 384);
    EXPECT_EQ(form->Create_Protocol1->WellNames().size(), 384u);
    EXPECT_EQ(form->Create_Protocol1->WellNames()[383], "P24");
    // The change back to 96 wells also has to work after the larger plate was set.
    form->SetDeviceType(7);
    EXPECT_EQ(MainForm().TubeCount, 96);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// A process may make and close several main windows: the close says so and lets everything
// go, but leaves the application running, so a dialog after it still waits for its answer.
TEST_F(MainFormTest, AClosedWindowLeavesTheApplicationToTheWindowsAfterIt) {
    auto form = Start({"archive"});
    int closed = 0;
    // Counts the signal, as a close that reported twice would make its receivers let go twice.
    QObject::connect(form.get(), &TMainForm::Closed, [&] { ++closed; });
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(closed, 1);
    QDialog dialog;
    // The value 5 can only come from this timer. Were the application already quitting, exec()
    // would return at once with another result.
    QTimer::singleShot(0, &dialog, [&] { dialog.done(5); });
    EXPECT_EQ(dialog.exec(), 5);
}

TEST_F(MainFormTest, OffDeviceTimerConfirmsTheQuestionAndPanelsLightUpUnderTheMouse) {
    auto form = Start({"archive"});
    // Carries the program's attention caption and belongs to the window, like a question the
    // program asks itself.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(MainForm().Messages.Attention_str), "Switch off?",
                    QMessageBox::Yes | QMessageBox::No, form.get());
    box.setDefaultButton(QMessageBox::Yes);
    // open() returns at once, unlike exec(), so the test can go on and call the timer while the
    // question is still showing.
    box.open();
    ASSERT_TRUE(test::WaitUntil([&] { return box.isVisible(); }));
    form->Timer_OffDeviceTimer();
    EXPECT_TRUE(test::WaitUntil([&] { return !box.isVisible(); }));
    // The box is not merely closed: its result must be the default answer, Yes.
    EXPECT_EQ(box.result(), QMessageBox::Yes);

    // The events are sent directly, so the test does not depend on a real mouse reaching the
    // panel.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form->RunPanel, &enter);
    EXPECT_TRUE(form->RunPanel->isFlat());
    EXPECT_TRUE(form->RunPanel->styleSheet().contains("navy"));
    // The pointer is moved well outside the window first, so that it is not over the panel while
    // the leave event is handled.
    QCursor::setPos(form->mapToGlobal(QPoint(-500, -500)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->RunPanel, &leave);
    EXPECT_FALSE(form->RunPanel->isFlat());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, ClockEnablesTheInstrumentControlsByConnectionAndKind) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    InstrumentState& device = Instrument();
    // One tick of the clock, called directly. The controls follow the instrument state only at a
    // tick, so every change of that state below is followed by another.
    form->Timer_DateTimer();
    EXPECT_FALSE(form->IN_Button->isEnabled());
    EXPECT_FALSE(form->Open_Block->isEnabled());
    // Without an instrument the operator may choose the plate type; once one is connected, the
    // choice is closed.
    EXPECT_TRUE(form->Create_Protocol1->TypeProtocol->isEnabled());
    EXPECT_TRUE(form->StatusPanels[0]->text().startsWith(" "));

    // No real instrument is used: the flags of the shared state are set as if one had answered,
    // with type 2 standing for the 32-position kind.
    device.DeviceConnected = true;
    device.DeviceSerial = "A0001";
    MainForm().DeviceType = 2;
    form->Timer_DateTimer();
    EXPECT_TRUE(form->IN_Button->isEnabled());
    EXPECT_FALSE(form->Open_Block->isEnabled());  // the 32-position instrument has no block to open
    EXPECT_FALSE(form->Create_Protocol1->TypeProtocol->isEnabled());
    EXPECT_TRUE(form->AnalysisPCR1->Open_CurrentResult->isEnabled());
    EXPECT_EQ(form->StatusPanels[1]->text(), "Instrument ON");
    EXPECT_TRUE(form->Item("Video_submenu")->isEnabled());  // with an instrument connected
    // A kind with a tube block: the same connection now enables the button that stayed off for
    // type 2.
    MainForm().DeviceType = 0;
    form->Timer_DateTimer();
    EXPECT_TRUE(form->Open_Block->isEnabled());

    // An instance that holds an instrument carries the serial and is no longer found for its mode.
    form->SetWindowCaption(MainForm().Messages.FormRun_caption + "_" + device.DeviceSerial);
    // Another start in instrument mode would therefore not find this window and take it for a free
    // one.
    EXPECT_EQ(FindOpenInstances().Instrument, 0);
    // The instrument state outlives the window, so the pretended connection is taken back before
    // the close.
    device.DeviceConnected = false;
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormTest, MonitoringItemFloatsThePanelAndTheDeviceLogGoesToTheProgramFolder) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    // No instrument is open: the status poll's next tick would find that and clear the connection
    // pretended below (the failure line is logged only while an instrument counts as connected),
    // whenever the waits below let the timer run.
    form->Timer_ReadUsbStatus->stop();
    InstrumentState& device = Instrument();
    // The menu item is enabled and the log gets its name from the serial only while an instrument
    // counts as connected.
    device.DeviceConnected = true;
    device.DeviceSerial = "L5000003";
    form->Timer_DateTimer();
    QAction* item = form->Item("Monitoring_submenu");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    MonitorPanelDock* panel = form->Panel_Monitoring;
    EXPECT_EQ(panel, form->findChild<MonitorPanelDock*>("Panel_Monitoring"));
    EXPECT_EQ(panel->windowTitle(), "Monitoring ...");
    EXPECT_EQ(panel->Pausa_Monitoring->text(), "Pause");
    EXPECT_FALSE(panel->isVisible());
    // The panel starts hidden, and the menu item shows it as a floating window, not docked.
    item->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isFloating());

    // Lines may come from a thread other than the window's. The text reaches the list through the
    // event loop, so it is awaited after the thread has ended and not read right after the join.
    std::thread worker([&] { form->AddMonitorLine(">FN      3"); });
    worker.join();
    EXPECT_TRUE(test::WaitUntil([&] { return panel->Diagnostics_List->toPlainText().endsWith(">FN      3"); }));

    ASSERT_TRUE(form->OpenDeviceLog());
    // The name is kept for reading the file after the close. It is made of the serial and a
    // number, here Log_L5000003_0.log.
    const auto logFile = form->Link()->DeviceLogFile.FileName();
    EXPECT_EQ(logFile, DeviceLogFolder(Application_Dir) / "Log_L5000003_0.log");
    std::string answer;
    // The status timer's ticks during the waits above find no instrument and clear the flag.
    device.DeviceConnected = true;
    form->Link()->SendDeviceCommand("XGS", answer, 3);  // nothing open: the failure is logged
    device.DeviceConnected = false;
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
    EXPECT_FALSE(panel->isVisible());
    // Read after the window has closed, when the log is no longer being written to.
    const std::string log = test::ReadFileBytes(logFile);
    EXPECT_NE(log.find(">XGS      device does not answer command... Cydev->Open()"), std::string::npos) << log;
}

TEST_F(MainFormTest, FramesOnTheMainWindowShowTheTextsOfTheLanguageFile) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Archiv->click();
        return StartupFormResult(startup);
    });
    // The window runs in English (language id 1), so the frames' designed Russian texts are
    // replaced by the English language file's.
    auto* label = form->Create_Protocol1->findChild<QLabel*>("Label2");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Protocol number:");
    // The analysis method list before any run is loaded.
    const QComboBox* methods = form->AnalysisPCR1->Cp_Ct_Method;
    // The count is fixed before the items are read. The texts are compared without their outer
    // blanks, so padding in the language file does not matter.
    ASSERT_EQ(methods->count(), 4);
    EXPECT_EQ(methods->itemText(0).trimmed(), "Raw data");
    EXPECT_EQ(methods->itemText(2).trimmed(), "Threshold  (Ct)");
    EXPECT_EQ(methods->itemText(3).trimmed(), "Geometric  (Cp)");
    // The caption of the Cp_All results page.
    EXPECT_EQ(form->AnalysisPCR1->CpAllCaption, "Results, templates:");
    // The protocol grid's drop-downs and the captions of the frame's two choices.
    auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i).trimmed();
        return texts;
    };
    EXPECT_EQ(items(form->Create_Protocol1->Pump_Type), QStringList({"Sample", "Standard", "Control+", "Control-"}));
    EXPECT_EQ(items(form->Create_Protocol1->Fluor_Type), QStringList({"Specific", "IC", "absent"}));
    // Translating replaces the texts only; refilling the list from scratch would lose the icons.
    EXPECT_FALSE(form->Create_Protocol1->Pump_Type->itemIcon(0).isNull()) << "the tube kinds keep their pictures";
    EXPECT_EQ(form->Create_Protocol1->Add_style->title(), "Insert");
    EXPECT_EQ(form->Create_Protocol1->Format_style->title(), "Format");
}

TEST_F(MainFormTest, ConstructionListsTheReportFormsAndStartsNeutralCompensationTables) {
    for (const char* name : {"quality.qzr", "Default.qzr", "Blood.qzr"})
        test::WriteFileBytes(std::filesystem::path(Application_Dir) / "Forms" / name, "form");
    // What an instrument connected to an earlier window of this process left behind.
    CrossTalkData().CrossTalkMatrix[5][2] = 0.5;
    // The shared tables are left with a wrong factor, a short table and an error text. The new
    // window has to replace all three.
    CrossTalkData().SpectralTable.resize(2);
    CrossTalkData().Problem = "instrument";
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Archiv->click();
        return StartupFormResult(startup);
    });
    // Default.qzr is left out, the others lose their extension, and the order ignores case: Blood
    // stands before quality although the files were written the other way round.
    EXPECT_EQ(MainForm().ReportForms, "----------\r\n   Blood\r\n   quality\r\n");
    QComboBox* types = form->AnalysisPCR1->TypeANALYSIS;
    QStringList items;
    for (int i = 0; i < types->count(); ++i) items << types->itemText(i);
    ASSERT_GE(items.size(), 5);
    // The forms follow the built-in analysis types after a separator, so only the end of the list
    // is compared. The size is asserted first because mid() counts back five entries.
    EXPECT_EQ(items.mid(items.size() - 5), (QStringList{"----------", "   SNP_4", "----------", "   Blood", "   quality"}));

    // A factor of 1.0 changes nothing when it is multiplied in, unlike the 0.5 left behind above.
    EXPECT_EQ(CrossTalkData().CrossTalkMatrix[5][2], 1.0);
    EXPECT_EQ(CrossTalkData().SpectralTable.size(), DefaultSpectralTable().size());
    EXPECT_EQ(CrossTalkData().SpectralTable[1].Name, DefaultSpectralTable()[1].Name);
    EXPECT_EQ(CrossTalkData().SpectralTable[1].Coefficients, DefaultSpectralTable()[1].Coefficients);
    EXPECT_TRUE(CrossTalkData().Problem.empty());
}

TEST_F(MainFormTest, TheRelativeConcentrationPanelStartsFoldedToItsTitleRow) {
    auto form = Start({"archive"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    QWidget* panel = frame.Panel_AdditionAnalysis;
    // The layout is computed at once; without this the row's position could still be unset when it
    // is read.
    panel->layout()->activate();
    const int titleRow = frame.Type_relativeC->geometry().top();
    ASSERT_GT(titleRow, 0);
    // The height limit is the top of the first row below the title, so the title fits and that row
    // does not.
    EXPECT_EQ(panel->maximumHeight(), titleRow);
    // The folded panel is lower than its layout would like, so the limit is really cutting
    // something off.
    EXPECT_LT(panel->maximumHeight(), panel->layout()->sizeHint().height());
    // Opened, it shows the criterion.
    frame.max_Button->click();
    // After the button the limit lies below the lower edge of the criterion, so all of that row
    // can be seen.
    EXPECT_GT(panel->maximumHeight(), frame.Type_relativeC->geometry().bottom());
}

}  // namespace
}  // namespace lumora
