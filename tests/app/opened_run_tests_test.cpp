// A run opened for analysis keeps the tests it was made with, and the protocol prepared for the
// next run keeps the laboratory's: the protocol page's reload, the Test menu's saves, the
// analysis page's protocol button, "/TestInfo" and the close, each as the user reaches it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <set>

#include "analysable_run.h"
#include "app/main_form_fixture.h"
#include "app/protocol_frame_steps.h"
#include "app/zentrivo/main_form.h"
#include "export/ui/form_xml.h"
#include "platform/codepage.h"
#include "protocol/run_arrays.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/command_line_followups.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_reader.h"
#include "run/ui/on_line.h"
#include "shell/other_preferences_model.h"
#include "support/list_choice.h"
#include "support/test_support.h"
#include "testdefs/held_tests.h"
#include "testdefs/tests_file_writer.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/test_system_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

std::string TestSection(const std::string& name) {
    return "[" + name + " v1.0]\r\nName_Test=" + name + "\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
           "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XCYC 30;XSAV EXAMPLE_1;\r\n"
           "Type_Analysis=1\r\nhash=\r\n\r\n";
}

// The laboratory's file: none of the opened run's tests ("Qual Fam v1.0").
const std::string kLaboratory = TestSection("Alpha") + TestSection("Beta") + TestSection("Gamma");

// What a results export or a save of the opened run says about it.
struct RunReadings {
    std::vector<std::string> Verdicts;      // the results grid's cells, row by row
    std::set<std::string> LisTests;         // the LIS package's test ids
    std::set<std::string> ShortXmlTests;    // the short results XML's test names
    std::string TestSections;               // the saved file from its test list to its tubes
};

// The text between two headings of a result file.
std::string Between(const std::string& bytes, const std::string& from, const std::string& to) {
    const std::size_t begin = bytes.find(from);
    const std::size_t end = bytes.find(to, begin);
    if (begin == std::string::npos || end == std::string::npos) return "no " + from;
    return bytes.substr(begin, end - begin);
}

// The values of `attribute`="..." (or of <element>...</element> when attribute is empty).
std::set<std::string> Values(const std::string& xml, const std::string& open, const std::string& close) {
    std::set<std::string> values;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t begin = at + open.size();
        values.insert(xml.substr(begin, xml.find(close, begin) - begin));
    }
    return values;
}

class OpenedRunTests : public MainFormTest {
protected:
    static std::filesystem::path LaboratoryFile() { return std::filesystem::path(Application_Dir) / "Test_INFO.ini"; }

    // The window in archive or instrument mode on the laboratory's file, every box of the
    // protocol page and of the Test menu noted.
    std::unique_ptr<TMainForm> StartOnTheLaboratorysTests(bool instrumentMode) {
        auto form = instrumentMode ? Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            return StartupFormResult(startup);
        })
                                   : StartArchive();
        test::WriteFileBytes(LaboratoryFile(), kLaboratory);
        form->Create_Protocol1->ReadTestsFile();
        EXPECT_EQ(Count_Test, 3);
        Note(*form);
        return form;
    }
    void Note(TMainForm& form) {
        form.Create_Protocol1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            told.push_back(text.toStdString());
        };
        form.AskTestMenu = [this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            told.push_back(text.toStdString());
            return QMessageBox::Yes;
        };
        form.AnalysisPCR1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            told.push_back(text.toStdString());
        };
    }
    // The analysable run ("Qual Fam v1.0" in its tubes) opened with the analysis page's button.
    bool OpenRun(TMainForm& form, bool analyse) {
        test::WriteFileBytes(run_, test::AnalysableResultFileBytes());
        TAnalysisPCR& frame = *form.AnalysisPCR1;
        frame.ChooseOpenFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString(run_.string()); };
        const bool autoStart = AutoStart_Analysis;
        AutoStart_Analysis = analyse;
        frame.Open_Result->click();
        const bool done = test::WaitUntil([&] { return frame.LastLoadOk() && (!analyse || frame.Analysed()); }, 60000);
        AutoStart_Analysis = autoStart;
        return done;
    }
    // The frame's own save of the opened run into `file`.
    static bool SaveRun(TAnalysisPCR& frame, const std::filesystem::path& file) {
        frame.ChooseSaveFile = [file](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(file.string()); };
        frame.ConfirmOverwrite = [](const QString&) { return true; };
        frame.Tool_Save->click();
        return std::filesystem::exists(file);
    }
    // The results grid, the LIS package, the short results XML and a save, each through the
    // frame's own tool.
    RunReadings Read(TMainForm& form, const std::string& name) {
        TAnalysisPCR& frame = *form.AnalysisPCR1;
        RunReadings r;
        for (int row = 1; row < frame.ResultTable.RowCount(); ++row)
            for (int col = 0; col < frame.ResultTable.ColCount(); ++col) r.Verdicts.push_back(frame.ResultTable.Cell(col, row));
        const std::filesystem::path lis = dir_ / ("lis_" + name);
        std::filesystem::create_directories(lis);
        OtherPreferenceState& other = OtherPreferences();
        const OtherPreferenceState saved = other;
        other.Members.ExportDirPath = lis.string();
        other.Members.ForbidName = true;
        frame.Tool_ExportLIS->click();
        other = saved;
        for (const auto& entry : std::filesystem::directory_iterator(lis))
            r.LisTests = Values(platform::Cp1251ToUtf8(test::ReadFileBytes(entry.path())), "<test id=\"", "\"");
        const std::filesystem::path shortXml = dir_ / ("short_" + name);
        frame.ChooseSaveFile = [shortXml](const ui::FileDialogComponent&, const QString&) {
            return QString::fromStdString(shortXml.string());
        };
        frame.RunLisForm = [](TForm_XML& lisForm) {
            lisForm.show();
            lisForm.Button_Ok->click();
        };
        frame.SaveAs_ToolButton->click();
        const std::filesystem::path written = shortXml.string() + ".xml";
        if (std::filesystem::exists(written))
            r.ShortXmlTests = Values(platform::Cp1251ToUtf8(test::ReadFileBytes(written)), "<test>", "</test>");
        r.ShortXmlTests.erase("...");  // the wells without a tube
        const std::filesystem::path file = dir_ / (name + ".r96");
        if (SaveRun(frame, file))
            r.TestSections = Between(test::ReadFileBytes(file), "$Information about TESTs:$", "$Information about tubes:$");
        return r;
    }
    // The names of the tests of the protocol grid's rows.
    static std::vector<std::string> GridTestNames(const TCreate_Protocol& frame) {
        std::vector<std::string> names;
        for (int r = 1; r <= frame.State.ProtocolRowCount; ++r) {
            const int t = std::atoi(frame.State.Grid.Cell(GridCol::Test, r).c_str());
            names.push_back(t >= 0 && t < Count_Test ? Test_Table[t].Name_Test : "#" + std::to_string(t));
        }
        return names;
    }
    // The Test menu's test list opened as the user opens it, and its OK; with `editor`, its
    // editor opened on the first test, and the editor's OK.
    static void SaveInTheTestMenu(TMainForm& form, bool editor = true) {
        int saved = 0;
        form.RunEditTestDialog = [editor, &saved](ui::TEditTest_Form& list) {
            list.show();
            QListWidget* tests = list.List_Test;
            const QPoint first = tests->visualItemRect(tests->item(0)).center();
            QTest::mouseClick(tests->viewport(), Qt::LeftButton, {}, first);
            if (editor) {
                QTest::mouseClick(list.Edit_Button, Qt::LeftButton);
            } else {
                QTest::mouseClick(list.Ok_Button, Qt::LeftButton);
                ++saved;
            }
            return list.result();
        };
        form.RunTestEditorDialog = [&saved](ui::TTestSystem_Form& dialog) {
            dialog.show();
            QTest::mouseClick(dialog.Ok_Button, Qt::LeftButton);
            ++saved;
            return dialog.result();
        };
        QMenu* menu = form.Menu("Test_menu");
        menu->popup(form.mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(test::WaitUntil([&] { return menu->isVisible(); }));
        menu->hide();
        QAction* entry = form.Item("EditTest_submenu");
        ASSERT_TRUE(entry->isEnabled()) << entry->toolTip().toStdString();
        entry->trigger();
        EXPECT_EQ(saved, 1);
    }
    // The reload button of the protocol page; a question it asks is answered Yes.
    static void PressReload(TMainForm& form) {
        QTimer yes;
        yes.setInterval(20);
        QObject::connect(&yes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        yes.start();
        QTest::mouseClick(form.Create_Protocol1->ReloadTests, Qt::LeftButton);
    }
    // Types `keys` into a cell of the protocol grid and commits them with Enter.
    static bool TypeIntoGrid(ui::ProtocolGridView* grid, int col, int row, const QString& keys) {
        grid->SetCurrentCell(col, row);
        QApplication::processEvents();
        grid->edit(grid->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        if (!editor) return false;
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }
    static std::vector<std::string> FileTests(const std::filesystem::path& file) {
        ResultReadOptions options;
        const LoadedResultFile loaded = ReadResultFileBytes(test::ReadFileBytes(file), options);
        std::vector<std::string> names;
        for (int k = 0; k < loaded.CountTest; ++k) names.push_back(TestSectionName(loaded.Tests[static_cast<std::size_t>(k)]));
        return names;
    }
    bool Told(const std::string& key) const {
        const std::string lead = key.substr(0, key.find("%1"));
        return std::any_of(told.begin(), told.end(), [&](const std::string& t) { return t.rfind(lead, 0) == 0; });
    }

    test::TempDir dir_;
    std::filesystem::path run_ = dir_ / "run.r96";
    std::vector<std::string> told;
};

// The run analysed in archive mode, the protocol page shown beside it and its reload button
// pressed: the reload is refused with its reason, and the run's verdicts, the test its LIS
// package and short results XML name, and the test sections its save writes are what they were
// before (they were the laboratory's Alpha, Beta and Gamma, under the run's tube numbers).
TEST_F(OpenedRunTests, TheReloadButtonLeavesAnOpenedRunWithTheTestsItWasRunWith) {
    auto form = StartOnTheLaboratorysTests(false);
    ASSERT_TRUE(OpenRun(*form, true));
    ASSERT_EQ(Count_Test, 1);
    const RunReadings before = Read(*form, "before");
    ASSERT_EQ(before.LisTests, std::set<std::string>{test::kAnalysableTestName});
    ASSERT_EQ(before.ShortXmlTests, std::set<std::string>{test::kAnalysableTestName});
    // The file writes a blank of a test name as "~".
    ASSERT_NE(before.TestSections.find(" 0\tQual~Fam "), std::string::npos) << before.TestSections;

    form->PageControl1->setCurrentIndex(0);
    told.clear();
    PressReload(*form);
    EXPECT_EQ(told, std::vector<std::string>{form->Create_Protocol1->State.Texts.ReloadTestsStep_str});
    EXPECT_EQ(Count_Test, 1);
    EXPECT_GT(form->Create_Protocol1->State.ProtocolRowCount, 0) << "the run's protocol stays";

    // Analysed again with the frame's button, then exported and saved.
    form->PageControl1->setCurrentIndex(3);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    bool analysed = false;
    QObject::connect(&frame, &TAnalysisPCR::AnalysisFinished, [&] { analysed = true; });
    frame.Make_Analysis->click();
    ASSERT_TRUE(test::WaitUntil([&] { return analysed; }, 60000));
    const RunReadings after = Read(*form, "after");
    EXPECT_EQ(after.Verdicts, before.Verdicts);
    EXPECT_EQ(after.LisTests, before.LisTests);
    EXPECT_EQ(after.ShortXmlTests, before.ShortXmlTests);
    EXPECT_EQ(after.TestSections, before.TestSections);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// An edit of the opened run, then the analysis page's protocol button, Clear, a reload (asked and
// answered Yes: the next run is prepared here) and a save in the Test menu's editor: the close
// asks about the run's edit, and Yes saves it with the run's own tests, not the laboratory's.
TEST_F(OpenedRunTests, AnOpenedRunsEditIsAskedAboutOnEveryStepAndSavedWithItsOwnTests) {
    auto form = StartOnTheLaboratorysTests(false);
    ASSERT_TRUE(OpenRun(*form, false));
    TCreate_Protocol& protocol = *form->Create_Protocol1;
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    form->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(TypeIntoGrid(protocol.Grid_Protocol, GridCol::Name, 1, "Edited"));
    ASSERT_TRUE(protocol.Apply_Button->isEnabled());
    QTest::mouseClick(protocol.Apply_Button, Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }, 60000));
    ASSERT_TRUE(frame.IsProtocolChanged());

    form->PageControl1->setCurrentIndex(3);
    frame.View_Program->click();
    ASSERT_EQ(MainForm().WorkStep, 1);
    ASSERT_TRUE(LoadedRun().Loaded);
    form->PageControl1->setCurrentIndex(0);
    QTest::mouseClick(protocol.DeleteAll_Button, Qt::LeftButton);
    PressReload(*form);
    EXPECT_EQ(Count_Test, 3) << "the next run is prepared with the laboratory's tests";
    SaveInTheTestMenu(*form);
    ASSERT_EQ(Count_Test, 3);

    std::vector<QString> asked;
    form->AskCloseQuestion = [&](const QString& key) {
        asked.push_back(key);
        return CloseAnswer::Yes;
    };
    const std::filesystem::path saved = dir_ / "saved.r96";
    frame.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(saved.string()); };
    EXPECT_TRUE(form->close());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "ChangePreRes_str"), asked.end());
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(FileTests(saved), FileTests(run_));
    EXPECT_NE(test::ReadFileBytes(saved).find("Edited"), std::string::npos);
}

// "/TestInfo" gives tests other than the program folder's file (Beta, Gamma, Zeta for Alpha,
// Beta, Gamma). A block of Gamma applied, the protocol cleared and the Test menu's list or editor
// saved: the run start's arrays still hold Gamma's tubes, and Undo (after the list, whose save
// keeps the undo steps) or the frame's Cancel (after the editor, whose save empties them) brings
// Gamma's rows back, without a word. They became Beta's, the program folder's second test.
TEST_F(OpenedRunTests, TestNumbersOfAnExternalTestFileFollowTheirTests) {
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "test list");
        test::ResetProgramState();
        told.clear();
        test::WriteFileBytes(LaboratoryFile(), kLaboratory);
        const std::filesystem::path external = dir_ / "other.ini";
        test::WriteFileBytes(external, TestSection("Beta") + TestSection("Gamma") + TestSection("Zeta"));
        auto form = Start({"/TestInfo", external.string()});
        ASSERT_TRUE(MainForm().InstrumentMode);
        ASSERT_TRUE(test::WaitUntil([] { return Count_Test == 3 && Test_Table[0].Name_Test == "Beta"; }));
        Note(*form);
        TCreate_Protocol& protocol = *form->Create_Protocol1;
        std::vector<std::string> choice;
        for (int i = 0; i < protocol.Test_Type->count(); ++i) choice.push_back(protocol.Test_Type->itemText(i).toStdString());
        EXPECT_EQ(choice, (std::vector<std::string>{"Beta", "Gamma", "Zeta"}));

        form->PageControl1->setCurrentIndex(0);
        test::PlaceBlockOf(*form, 1);
        const std::vector<std::string> placed = GridTestNames(protocol);
        ASSERT_FALSE(placed.empty());
        ASSERT_EQ(placed.front(), "Gamma");
        QTest::mouseClick(protocol.Apply_Button, Qt::LeftButton);
        ASSERT_EQ(test::NextRunTestNames(), placed);
        QTest::mouseClick(protocol.DeleteAll_Button, Qt::LeftButton);
        SaveInTheTestMenu(*form, editor);
        EXPECT_EQ(test::NextRunTestNames(), placed);
        if (editor) {
            QTest::mouseClick(protocol.Cancel_Button, Qt::LeftButton);
        } else {
            ASSERT_TRUE(protocol.UnDo_Button->isEnabled());
            QTest::mouseClick(protocol.UnDo_Button, Qt::LeftButton);
        }
        EXPECT_EQ(GridTestNames(protocol), placed);
        EXPECT_TRUE(told.empty()) << told.front();
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form->close();
        test::EndDeviceServers();
    }
}

// A protocol of Beta prepared and applied, cleared (its undo step holds it), then a run opened
// for analysis whose file has none of the laboratory's tests. Back on the protocol step with the
// analysis page's button: the table holds the laboratory's tests again, the run start's arrays
// still hold Beta's tubes and Undo brings Beta's rows back. The one box says what happened: the
// opened run's protocol was not taken, its test not being the laboratory's (it said the test
// list had been read again, and Beta's tubes and undo step were gone).
TEST_F(OpenedRunTests, WhatIsPreparedForTheNextRunKeepsTheLaboratorysTestsWhileARunIsOpened) {
    auto form = StartOnTheLaboratorysTests(true);
    TCreate_Protocol& protocol = *form->Create_Protocol1;
    form->PageControl1->setCurrentIndex(0);
    test::PlaceBlockOf(*form, 1);
    const std::vector<std::string> placed = GridTestNames(protocol);
    ASSERT_FALSE(placed.empty());
    ASSERT_EQ(placed.front(), "Beta");
    QTest::mouseClick(protocol.Apply_Button, Qt::LeftButton);
    ASSERT_EQ(test::NextRunTestNames(), placed);
    QTest::mouseClick(protocol.DeleteAll_Button, Qt::LeftButton);

    ASSERT_TRUE(form->On_Line1->View_Analyse->isEnabled());
    QTest::mouseClick(form->On_Line1->View_Analyse, Qt::LeftButton);
    ASSERT_TRUE(OpenRun(*form, false));
    ASSERT_EQ(MainForm().WorkStep, 3);
    EXPECT_EQ(Count_Test, 1) << "the analysis works on the run's tests";
    form->AnalysisPCR1->View_Program->click();
    ASSERT_EQ(MainForm().WorkStep, 1);
    EXPECT_EQ(Count_Test, 3);
    EXPECT_EQ(test::NextRunTestNames(), placed);
    form->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(protocol.State.ProtocolRowCount, 0);
    ASSERT_TRUE(protocol.UnDo_Button->isEnabled());
    QTest::mouseClick(protocol.UnDo_Button, Qt::LeftButton);
    EXPECT_EQ(GridTestNames(protocol), placed);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Told(protocol.State.Texts.RunTestsAbsent_str)) << told[0];
    EXPECT_NE(told[0].find("Qual Fam v1.0"), std::string::npos) << told[0];
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// A result file, "/TestInfo" and "/Import" together: the opened run takes the external file's
// tests with its reload. A plate file naming a test that file lacks is refused, and the run's
// tubes, whose test the external file lacks too, leave its protocol: none names another test
// (they were Ext's, the external file's first test).
TEST_F(OpenedRunTests, TheOpenedRunTakesAnExternalTestFileWithItsTubes) {
    test::WriteFileBytes(run_, test::AnalysableResultFileBytes());
    const std::filesystem::path external = dir_ / "ext.ini";
    test::WriteFileBytes(external, "[Ext v1.0]\r\nName_Test=Ext\r\n");
    const std::filesystem::path plate = dir_ / "plate.xml";
    test::WriteFileBytes(plate, "<p><create_plate size_x=\"12\" size_y=\"8\" id=\"J-5\"><cell x=\"1\" y=\"1\" name=\"a\">"
                                "<t id=\"Other\"/></cell></create_plate></p>");
    auto form = Start({run_.string(), "/TestInfo", external.string(), "/Import", plate.string(), "/NoMessages"});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    // The job ends the program once the plate file was refused.
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk() && !MainForm().Params.ResultFileArg; }, 60000));
    ASSERT_EQ(Count_Test, 1);
    EXPECT_EQ(Test_Table[0].Name_Test, "Ext");
    EXPECT_EQ(KeptTests().TableHolds, HeldTests::OpenedRun);
    int used = 0;
    for (int t = 0; t < frame.Data.TubeCount; ++t) {
        if (frame.Data.TubeUsed[static_cast<std::size_t>(t)] == 0) continue;
        ++used;
        const int test = frame.Data.TubeTest[static_cast<std::size_t>(t)];
        EXPECT_FALSE(test >= 0 && test < Count_Test) << "tube " << t << " of the run names " << Test_Table[test].Name_Test;
    }
    EXPECT_EQ(used, 0);
    EXPECT_TRUE(test::WaitUntil([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->ExitCode(), kJobFailedExitCode);
}

// In archive mode the protocol page's plate-type box stays free. A 96-well run analysed, the
// protocol page shown beside it and "Merlin" (384 wells) clicked in the box's open list: the
// page is empty, for 384 wells, and nothing on it reaches the opened run: Apply stays off, also
// after a sample is typed in. The run keeps its samples, its test and its verdicts, and its save
// is what it was (before: Apply emptied the run's protocol, its tubes lost their test).
TEST_F(OpenedRunTests, AnotherPlateTypeChosenBesideAnOpenedRunLeavesTheRunAsItIs) {
    auto form = StartOnTheLaboratorysTests(false);
    ASSERT_TRUE(OpenRun(*form, true));
    TCreate_Protocol& protocol = *form->Create_Protocol1;
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    const int tubes = frame.Data.TubeCount;
    ASSERT_EQ(tubes, 96);
    const RunReadings before = Read(*form, "before");

    form->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(protocol.TypeProtocol->isEnabled());
    ASSERT_TRUE(test::ClickListItem(protocol.TypeProtocol, 1));
    EXPECT_EQ(protocol.TypeProtocol->currentText(), "Merlin");
    EXPECT_EQ(protocol.State.Plate.TubeCount, 384);
    EXPECT_FALSE(protocol.Apply_Button->isEnabled());
    QTest::mouseClick(protocol.Apply_Button, Qt::LeftButton);
    ASSERT_TRUE(TypeIntoGrid(protocol.Grid_Protocol, GridCol::Name, 1, "Next"));
    EXPECT_FALSE(protocol.Apply_Button->isEnabled());
    QTest::mouseClick(protocol.Apply_Button, Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return frame.LastLoadOk(); }, 60000));

    form->PageControl1->setCurrentIndex(3);
    EXPECT_EQ(frame.Data.TubeCount, tubes);
    EXPECT_EQ(LoadedRun().DeviceType, 0);
    const RunReadings after = Read(*form, "after");
    EXPECT_EQ(after.Verdicts, before.Verdicts);
    EXPECT_EQ(after.LisTests, before.LisTests);
    EXPECT_EQ(after.TestSections, before.TestSections);
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
