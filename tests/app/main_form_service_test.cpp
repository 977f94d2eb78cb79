// The service tools of the instrument diagnostics menu against a simulated instrument: the
// command console, the memory-card block viewer and the tube-height measurement.
#include <gtest/gtest.h>

#include <QTest>

#include "app/main_form_fixture.h"
#include "device/instrument_link.h"
#include "device/ui/diagnostic_form.h"
#include "device/ui/list_device_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "device/ui/sd_form.h"
#include "device/ui/size_tube_form.h"
#include "platform/paths.h"
#include "platform/usb.h"
#include "support/simulated_instrument.h"
#include "support/stored_measurement.h"

namespace lumora {
namespace {

class ServiceTools : public MainFormTest {
protected:
    // The instrument mode on the simulator, its instrument connected and identified.
    std::unique_ptr<TMainForm> StartConnected() {
        auto form = Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            return StartupFormResult(startup);
        });
        TListDevice_Form* list = form->ListDevice_Form;
        EXPECT_TRUE(test::WaitUntil([&] { return list->Grid().Cells[1][1] == "L5000001"; }, 30000));
        list->BitBtn_ok->click();
        EXPECT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument ON"; }, 30000));
        EXPECT_TRUE(test::WaitUntil([&] { return form->Item("CommadsString_submenu")->isEnabled() &&
                                                 Menu(*form, "Diagnostic_submenu")->isEnabled(); },
                                    30000));
        return form;
    }
    static QMenu* Menu(TMainForm& form, const char* name) { return form.Menu(name); }
    static void Close(TMainForm& form) {
        form.AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        form.close();
    }
    static QStringList MemoLines(const TDiagnostic_Form& console) { return console.Memo1->toPlainText().split('\n'); }
    // Shown from the menu, the console is activated: the offscreen platform does not activate
    // a window by itself, so the test does what the window manager's activation does.
    static bool Activated(TDiagnostic_Form& console) {
        if (!test::PollUntil([&] { return console.isVisible(); })) return false;
        console.FormActivate();
        return console.Memo1->toPlainText() == ">";
    }
    // Types the line into the console and presses Enter.
    static void Type(TDiagnostic_Form& console, const QString& line) {
        QTest::keyClicks(console.Memo1, line);
        QTest::keyClick(console.Memo1, Qt::Key_Return);
    }
};

TEST_F(ServiceTools, TheConsoleSendsTypedLinesToTheChosenControllerAndShowsTheAnswers) {
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    auto form = StartConnected();
    form->Monitoring_submenuClick();
    ASSERT_TRUE(test::PollUntil([&] { return form->Link()->DeviceLogFile.IsOpen(); }));

    form->Item("CommadsString_submenu")->trigger();
    TDiagnostic_Form& console = *form->Diagnostic_Form;
    ASSERT_TRUE(Activated(console));
    EXPECT_EQ(console.windowTitle(), "Command line");
    EXPECT_TRUE(console.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(console.Video_uC->isEnabled());
    EXPECT_EQ(console.Console.Target, kTargetThermal);
    EXPECT_TRUE(console.Thermo_uC->isChecked());
    ASSERT_TRUE(test::PollUntil([&] { return console.StatusPictureIndex() == 6; }));
    EXPECT_EQ(console.StatusText(), "Instrument ON");

    Type(console, "FVER");
    EXPECT_EQ(MemoLines(console), (QStringList{">FVER", "THERMO 6.12", ">"}));
    console.Video_uC->click();
    EXPECT_EQ(console.Console.Target, kTargetOptics);
    Type(console, "FHW");
    EXPECT_EQ(MemoLines(console).mid(2), (QStringList{">FHW", "HW v3.0", ">"}));
    // Enter on the empty prompt repeats the last command; the left arrow cannot leave the line.
    QTest::keyClick(console.Memo1, Qt::Key_Left);
    QTest::keyClick(console.Memo1, Qt::Key_Return);
    EXPECT_EQ(MemoLines(console).mid(4), (QStringList{">FHW", "HW v3.0", ">"}));

    // Each exchange reached the monitoring panel and the device log.
    const std::string logged = ">FHW      HW v3.0";
    auto monitored = [&](const std::string& text) {
        for (const std::string& line : form->Link()->Monitoring.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(monitored(">FVER      THERMO 6.12"));
    EXPECT_TRUE(monitored(logged));
    const std::string log = test::ReadFileBytes(form->Link()->DeviceLogFile.FileName());
    EXPECT_NE(log.find(">FVER      THERMO 6.12"), std::string::npos);
    EXPECT_NE(log.find(logged), std::string::npos);

    // A line longer than a controller takes is not sent.
    const std::size_t logSize = log.size();
    Type(console, QString(static_cast<int>(kMaxCommandLength) + 1, 'X'));
    EXPECT_EQ(MemoLines(console).mid(7), (QStringList{">A command longer than 63 characters is not sent!", ">"}));
    EXPECT_EQ(test::ReadFileBytes(form->Link()->DeviceLogFile.FileName()).size(), logSize);

    // The drive controller, and an unknown word: the controller does not answer.
    console.Motor_uC->click();
    Type(console, "HSTS");
    EXPECT_EQ(MemoLines(console).mid(8), (QStringList{">HSTS", "0", ">"}));
    QTest::keyClick(console.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(console.isVisible());
    // Shown again, the memo starts over; the controller and the last command stay.
    form->DialogClick();
    ASSERT_TRUE(Activated(console));
    EXPECT_EQ(console.Console.Target, kTargetMotor);
    QTest::keyClick(console.Memo1, Qt::Key_Return);
    EXPECT_EQ(MemoLines(console), (QStringList{">HSTS", "0", ">"}));
    console.hide();
    Close(*form);
}

TEST_F(ServiceTools, TheCardViewerListsAnyBlockTheInstrumentHoldsInEitherBase) {
    test::KeepOneMeasurement(false);
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    auto form = StartConnected();
    ASSERT_TRUE(form->Item("ReadSD_submenu")->isEnabled());
    std::vector<QString> messages;
    bool ran = false;
    form->RunServiceTool = [&](QDialog& dialog) {
        auto* viewer = qobject_cast<TForm_SD*>(&dialog);
        EXPECT_TRUE(viewer);
        if (!viewer) return 0;
        ran = true;
        viewer->ShowMessage = [&](const QString& text) { messages.push_back(text); };
        viewer->show();
        EXPECT_EQ(viewer->Edit1->text(), "0 0 0");
        // Measurement 0, channel 1 (Hex), part 0: the head, then the readings from word 64.
        viewer->Edit1->setText("0 1 0");
        viewer->Send->click();
        EXPECT_EQ(viewer->ListBox1->count(), 32);
        EXPECT_EQ(viewer->ListBox1->item(0)->text(),
                  " 1.           0    22136        0        0       96        1        2        7 ");
        EXPECT_EQ(viewer->ListBox1->item(8)->text().simplified(), "9. 2000 2000 2000 2000 2000 2000 2000 2000");
        // The hex box reads the block again and lists it in the other base.
        viewer->CheckBox1->click();
        EXPECT_EQ(viewer->ListBox1->count(), 32);
        EXPECT_EQ(viewer->ListBox1->item(0)->text().simplified(), "1. 0 5678 0 0 60 1 2 7");
        // A whole line shows in the list, without scrolling sideways.
        EXPECT_LE(QFontMetrics(viewer->ListBox1->font()).horizontalAdvance(viewer->ListBox1->item(0)->text()),
                  viewer->ListBox1->viewport()->width());
        EXPECT_TRUE(messages.empty());
        // A block the instrument does not hold: the message, an empty list.
        viewer->Edit1->setText("5 0 0");
        viewer->Send->click();
        EXPECT_EQ(viewer->ListBox1->count(), 0);
        EXPECT_EQ(messages, std::vector<QString>{"Error!"});
        viewer->close();
        return 0;
    };
    form->Item("ReadSD_submenu")->trigger();
    EXPECT_TRUE(ran);
    Close(*form);
}

TEST_F(ServiceTools, TheTubeHeightIsMeasuredShownAndStoredOnConfirmation) {
    test::SimulatedInstrument sim({"--default", "--clock", "10"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    auto form = StartConnected();
    ASSERT_TRUE(form->Item("MeasTube_submenu")->isEnabled());
    std::vector<QString> questions, errors;
    TubeHeightOutcome outcome;
    form->RunServiceTool = [&](QDialog& dialog) {
        auto* measure = qobject_cast<TForm_SizeTube*>(&dialog);
        EXPECT_TRUE(measure);
        if (!measure) return 0;
        measure->AskStore = [&](const QString& caption, const QString& text) {
            questions.push_back(caption + ": " + text);
            return true;
        };
        measure->ShowError = [&](const QString& caption, const QString& text) { errors.push_back(caption + ": " + text); };
        // Shown without a nested event loop of its own: an earlier window's close asked the
        // application to leave its loops, so a nested exec would end at once.
        measure->show();
        EXPECT_TRUE(test::WaitUntil([&] { return !measure->isVisible(); }, 120000));
        const int result = measure->result();
        outcome = measure->Outcome();
        EXPECT_TRUE(measure->SizeTubeOk);
        return result;
    };
    form->Item("MeasTube_submenu")->trigger();
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(questions, std::vector<QString>{"Attention!: The tube height has been measured (212)\nStore it in the instrument?"});
    EXPECT_EQ(outcome.Height, 212);
    EXPECT_TRUE(outcome.Stored);
    // The instrument keeps the stored height.
    const auto settings = platform::SettingsRoot() / "instruments" / "L5000001" / "settings.txt";
    EXPECT_TRUE(test::PollUntil([&] {
        std::error_code ec;
        return std::filesystem::exists(settings, ec) && test::ReadFileBytes(settings).find("tube_height=212") != std::string::npos;
    }));
    Close(*form);
}

TEST_F(ServiceTools, TheTubeHeightIsNotMeasuredWhileAProgramRunsOnTheInstrument) {
    test::SimulatedInstrument sim({"--default", "--clock", "10"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    auto form = StartConnected();
    form->Monitoring_submenuClick();
    InstrumentLink& link = *form->Link();
    // A program started on the instrument by someone else: this program follows no run.
    std::string answer;
    for (const char* line : {"XPRG 0 25 0", "XLEV 9500 3000 0 0 0 0", "XCYC 1", "XSAV HOLD"}) {
        ASSERT_TRUE(link.SendDeviceCommand(line, answer, kTargetThermal)) << line;
        ASSERT_EQ(answer, "0") << line;
    }
    ASSERT_TRUE(test::WaitUntil([&] { return link.SendDeviceCommand("RN", answer, kTargetThermal) && answer == "0"; }, 30000));
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState != 0; }, 30000));
    ASSERT_FALSE(Instrument().RunActive);

    std::vector<QString> errors;
    bool asked = false;
    form->RunServiceTool = [&](QDialog& dialog) {
        auto* measure = qobject_cast<TForm_SizeTube*>(&dialog);
        EXPECT_TRUE(measure);
        if (!measure) return 0;
        measure->AskStore = [&](const QString&, const QString&) { return asked = true; };
        measure->ShowError = [&](const QString& caption, const QString& text) { errors.push_back(caption + ": " + text); };
        measure->show();
        EXPECT_TRUE(test::WaitUntil([&] { return !measure->isVisible(); }, 120000));
        EXPECT_FALSE(measure->SizeTubeOk);
        return measure->result();
    };
    form->Item("MeasTube_submenu")->trigger();
    EXPECT_EQ(errors, std::vector<QString>{
                          "Attention!: A program is running on the instrument: the tube height cannot be measured now!"});
    EXPECT_FALSE(asked);
    // Not one drive command of the measurement went out.
    for (const std::string& line : link.Monitoring.Lines()) {
        for (const char* word : {">HOPEN", ">HPOS", ">HMEAS", ">HTUBE", ">HSTS"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
    }
    ASSERT_TRUE(link.SendDeviceCommand("ST", answer, kTargetThermal));
    ASSERT_TRUE(test::WaitUntil([&] { return Instrument().DeviceState == 0; }, 30000));
    Close(*form);
}

}  // namespace
}  // namespace lumora
