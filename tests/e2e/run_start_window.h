// The main window against a simulated instrument for the run-start tests: the window made in
// instrument mode, the instrument chosen in the device list and identified, a protocol built
// with the add-test dialog and applied, and the run start's boxes answered.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "device/ui/list_device_form.h"
#include "programs/program_text.h"
#include "protocol/ui/add_block_pump_form.h"
#include "platform/registry.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/ui/about_form.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_writer.h"

namespace lumora::test {

// Device seconds per real second: the example program's first measurement comes about six
// real seconds after the start, and the whole run lasts about ninety.
inline constexpr int kRunClock = 20;

struct RunWindow {
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> boxes;      // messages and questions of the run start, in order
    std::filesystem::path chosen;        // what the save dialog gives

    // The program of the example test: the example program of the Program page unless a test
    // gives another.
    std::vector<std::string> program = ExampleProgramLines();
    // Standards of the example test: with some, it is a quantitative test whose block holds
    // that many standards (one copy each) of the concentrations 10000000, 100000, 1000 ...
    int standards = 0;
    // The example test's kind, when not its own.
    std::optional<int> testKind;
    // With a file, the example test's block takes the standards' values from it (the add-test
    // dialog's additional-standards file).
    std::filesystem::path standardsFile;
    // Run once the window is shown, before the instrument is chosen in the device list.
    std::function<void()> beforeConnect;
    // The window's command line (none: the start-up form chooses the instrument mode).
    std::vector<std::string> commandLine;
    // The program folder keeps the test definitions file it was given (the installed one, or
    // one the test wrote) instead of the built-in example test's.
    bool keepTestsFile = false;
    // The test the add-test dialog's list is clicked at (none: its first item).
    std::string testName;

    // A test definitions file with the built-in example test (a fresh program folder has none),
    // whose program is `program`.
    void WriteExampleTestsFile() const {
        TestsFileContext context;
        context.ApplicationDir = Application_Dir;
        TestTable table;
        table[0] = MakeExampleTest(context.Texts, context.GlobalPreference, Dye_Names);
        table[0].Text_Program.clear();
        for (const auto& line : program) table[0].Text_Program += line + ";";
        if (testKind) table[0].Type_Analysis = *testKind;
        if (standards > 0) {
            table[0].Type_Analysis = TestKind::Quantitative;
            table[0].Type_Pump = (1 << 16) | (standards << 8) | 0x03;  // samples and standards
            double concentration = 1e7;
            for (int j = 0; j < standards; ++j, concentration /= 100) table[0].Conc_Standart[0][static_cast<std::size_t>(j)] = concentration;
        }
        bool lossy = false;
        WriteFileBytes(std::filesystem::path(Application_Dir) / "Test_INFO.ini",
                       BuildTestsFileBytes(table, 1, {}, context, lossy));
    }

    // Makes the window in instrument mode and connects the instrument of `serial`.
    bool StartAndConnect(const std::string& serial) {
        ResetProgramState();
        PrepareProgramFolder();
        if (!keepTestsFile) WriteExampleTestsFile();
        form = std::make_unique<TMainForm>(commandLine);
        if (!form->Constructed()) return false;
        form->RunStartupForm = [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            EXPECT_TRUE(WaitUntil([&] { return !startup.isVisible(); }));
            return startup.result();
        };
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
        form->ShowDeviceMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            boxes.push_back(text.toStdString());
        };
        form->ShowRunMessage = [this](RunIcon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
        form->AskRunQuestion = [this](RunIcon, const QString&, const QString& text, bool) {
            boxes.push_back("? " + text.toStdString());
            return RunAnswer::Yes;
        };
        form->ChooseRunResultFile = [this](const QString&, const QString&, const QString&, const QString&) {
            return QString::fromStdString(chosen.string());
        };
        form->show();
        if (!WaitUntil([&] { return shown; })) return false;
        if (beforeConnect) beforeConnect();
        return Connect(serial);
    }

    // Chooses the instrument of `serial` in the device list (shown already) and waits until the
    // status timer has identified it.
    bool Connect(const std::string& serial) {
        TListDevice_Form* list = form->ListDevice_Form;
        int row = -1;
        if (!WaitUntil([&] { return (row = ListRow(serial)) > 0; }, 60000)) return false;
        list->Grid_Device->setCurrentCell(row, 1);
        list->BitBtn_ok->click();
        return WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument ON"; }, 60000);
    }

    // The device list's row of `serial`; -1 when it lists no such instrument.
    int ListRow(const std::string& serial) const {
        const auto& cells = form->ListDevice_Form->Grid().Cells;
        for (std::size_t r = 1; r < cells.size(); ++r)
            if (cells[r][1] == serial) return static_cast<int>(r);
        return -1;
    }

    // The built-in test for `samples` samples on the protocol page, applied to the next run.
    bool BuildProtocol(int samples) {
        TCreate_Protocol* frame = form->Create_Protocol1;
        form->PageControl1->setCurrentIndex(0);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<TAddBlockPump_Form*>(w);
                if (!d || !d->isVisible()) continue;
                ran = true;
                if (testName.empty()) {
                    d->Box_TestName->setCurrentIndex(0);
                    emit d->Box_TestName->activated(0);
                } else {
                    EXPECT_TRUE(ChooseInList(*d->Box_TestName, testName)) << testName << " is not in the test list";
                }
                if (!standardsFile.empty()) {
                    d->Box_AdditionalStandart->click();
                    d->ChooseStandardsFile = [this] { return standardsFile.string(); };
                    d->Open_AddStandart->click();
                }
                d->Edit_NumSample->selectAll();
                QTest::keyClicks(d->Edit_NumSample, QString::number(samples));
                QTest::mouseClick(d->Ok_Button, Qt::LeftButton);
                return;
            }
        });
        QTest::mouseClick(frame->Add_Button, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the add-test dialog did not open; tests: " << Count_Test << " enabled " << frame->Add_Button->isEnabled();
        EXPECT_TRUE(frame->Apply_Button->isEnabled()) << frame->State.ProtocolRowCount << " rows";
        if (!ran || !frame->Apply_Button->isEnabled()) return false;
        QTest::mouseClick(frame->Apply_Button, Qt::LeftButton);
        return !frame->Apply_Button->isEnabled();
    }

    // Opens the list and clicks its item of `text`, as a user does; false when it has none.
    static bool ChooseInList(QComboBox& box, const std::string& text) {
        const int item = box.findText(QString::fromStdString(text));
        if (item < 0) return false;
        box.showPopup();
        QAbstractItemView& list = *box.view();
        if (!WaitUntil([&] { return list.isVisible(); })) return false;
        list.scrollTo(list.model()->index(item, 0));
        const QPoint at = list.visualRect(list.model()->index(item, 0)).center();
        QTest::mouseMove(list.viewport(), at);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        return WaitUntil([&] { return !list.isVisible(); }) && box.currentIndex() == item;
    }

    // Presses Run on the Program page.
    RunStartOutcome PressRun() {
        form->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(form->RunProgram_Button, Qt::LeftButton);
        return form->LastRunStartOutcome;
    }

    // Stops the instrument's program and closes the window without its questions.
    void StopAndClose() {
        if (!form) return;
        form->StopOnLine();
        form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form->close();
        form.reset();
    }
    // The end of a test whose boxes were closed by CloseUnansweredBoxes: each one closed so is a
    // failure; then the window and the device servers go.
    void EndTest(const std::vector<std::string>& unanswered) {
        for (const auto& m : unanswered) ADD_FAILURE() << "unanswered " << m;
        StopAndClose();
        test::EndDeviceServers();
    }
};

// The simulated instrument `instrument` ("KIND:SERIAL") with the plate of `scenario` at the
// clock factor, controlled through `control`, plugged in; and the program folder prepared with
// the finished run analysed as soon as it is opened. Null when the instrument did not come.
inline std::unique_ptr<SimulatedInstrument> StartInstrumentForRuns(const std::filesystem::path& control, int clock,
                                                                  const std::filesystem::path& scenario,
                                                                  const std::string& instrument) {
    auto sim = std::make_unique<SimulatedInstrument>(std::vector<std::string>{
        "--control", control.string(), "--clock", std::to_string(clock), "--scenario", scenario.string(), "--instrument",
        instrument});
    EXPECT_TRUE(sim->Start().Ok()) << sim->Start().error;
    if (!sim->Start().Ok() || !WaitForInterface(platform::kCyDevInterfaceClass)) return nullptr;
    PrepareProgramFolder();
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey(kPreferenceKey), true)) return nullptr;
    registry.WriteString("AutoStart_Analysis", "yes");
    registry.CloseKey();
    return sim;
}

// The export folder `lis` (made when missing) in the LIS key, with the package named by the
// protocol number, as the further-preferences dialog stores them for the programs started next.
inline bool ExportLisPackagesInto(const std::filesystem::path& lis) {
    std::error_code ec;
    std::filesystem::create_directories(lis, ec);
    platform::Registry registry;
    if (!registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true)) return false;
    registry.WriteString("Export_Dir", lis.string());
    registry.WriteString("Forbid_Name", "yes");
    registry.CloseKey();
    return std::filesystem::is_directory(lis, ec);
}

// The stop's question whether to end the run answered Yes, each one noted with "? " before it.
inline void AnswerStopYes(TOn_Line::Host& h, std::vector<std::string>& noted) {
    h.AskYesNoCancel = [&noted](const QString&, const QString& text) {
        noted.push_back("? " + text.toStdString());
        return StopAnswer::Yes;
    };
}

// A message box without a test's answer would wait for ever: while `watch` runs, each one is
// noted in `noted` and closed.
inline void CloseUnansweredBoxes(QTimer& watch, std::vector<std::string>& noted) {
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&noted] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        noted.push_back(box->text().toStdString());
        box->reject();
    });
    watch.start();
}

// The words sent to the instrument, in order, as the device log holds them.
inline std::vector<std::string> LoggedCommands(const std::string& log) {
    std::vector<std::string> commands;
    std::size_t at = 0;
    while ((at = log.find('>', at)) != std::string::npos) {
        const std::size_t end = log.find("      ", at);
        const std::size_t line = log.find('\r', at);
        if (end != std::string::npos && (line == std::string::npos || end < line)) commands.push_back(log.substr(at + 1, end - at - 1));
        at = end == std::string::npos ? log.size() : end;
    }
    return commands;
}

}  // namespace lumora::test
