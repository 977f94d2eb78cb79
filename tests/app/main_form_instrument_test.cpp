// The main window in instrument mode against a simulated instrument: the device server it
// starts lists the instrument, the device list connects it, the status timer identifies it.
#include <gtest/gtest.h>

#include <QLabel>

#include <sys/stat.h>

#include <cstdlib>

#include "app/main_form_fixture.h"
#include "device/device_list.h"
#include "device/instrument_link.h"
#include "device/server_protocol.h"
#include "device/ui/list_device_form.h"
#include "device/ui/motor_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "optics/crosstalk_tables.h"
#include "optics/optical_parameters.h"
#include "optics/ui/expo_form.h"
#include "optics/ui/video_form.h"
#include "platform/process.h"
#include "platform/usb.h"
#include "protocol/ui/create_protocol.h"
#include "platform/winmsg.h"
#include "shell/analysis_items.h"
#include "shell/text_lines.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

class MainFormInstrumentTest : public MainFormTest {
protected:
    std::unique_ptr<TMainForm> StartInstrumentMode() {
        return Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            return StartupFormResult(startup);
        });
    }
};

TEST_F(MainFormInstrumentTest, ConnectsIdentifiesAndShowsTheSimulatedInstrument) {
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    auto form = StartInstrumentMode();
    std::vector<std::string> boxes;
    form->ShowDeviceMessage = [&](QMessageBox::Icon, const QString& caption, const QString& text) {
        boxes.push_back((caption + ": " + text).toStdString());
    };
    TListDevice_Form* list = form->ListDevice_Form;
    // The server started with the window lists the instrument; nobody holds it yet.
    ASSERT_TRUE(test::WaitUntil([&] { return list->Grid().Cells[1][1] == "L5000001"; }, 30000));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Grid().Cells[1][2], "96");
    EXPECT_EQ(list->Grid().Cells[1][3], "0x1004");
    EXPECT_EQ(list->Grid().Cells[1][4], "0x04B4");
    EXPECT_EQ(list->Grid().Cells[1][5], "0x0000");
    EXPECT_EQ(list->Grid_Device->currentRow(), 1);
    EXPECT_TRUE(list->BitBtn_ok->isEnabled());
    EXPECT_FALSE(list->BitBtn_disconnect->isEnabled());

    list->BitBtn_ok->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->windowTitle(), "Lumora_PCR_L5000001");
    InstrumentState& device = Instrument();
    EXPECT_EQ(device.DeviceIndex, 0);
    // The next tick of the status timer identifies the instrument.
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument ON"; }, 30000));
    EXPECT_TRUE(device.DeviceConnected);
    EXPECT_EQ(device.DeviceSerial, "L5000001");
    EXPECT_EQ(MainForm().DeviceType, 0);
    EXPECT_EQ(MainForm().TubeCount, 96);
    EXPECT_EQ(form->Create_Protocol1->TypeProtocol->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(device.ThermoVersion, 6.12);
    EXPECT_DOUBLE_EQ(device.MotorVersion, 7.10);
    EXPECT_DOUBLE_EQ(device.OpticsVersion, 3.12);
    EXPECT_DOUBLE_EQ(device.DisplayVersion, 1.20);
    EXPECT_EQ(device.BlockType, 0);
    EXPECT_TRUE(device.DisplaySaveOk);
    EXPECT_EQ(ActiveChannelMask, 0x1F);
    EXPECT_EQ(form->StatusPanels[6]->text(), "L5000001  3.12");
    // The last panel of the status bar shows the serial and version whole (it cut them to
    // "000001  3.").
    QLabel* serial = form->StatusPanels[6];
    const auto serialWhole = [&] {
        return serial->width() >= serial->sizeHint().width() &&
               serial->mapTo(form.get(), QPoint(serial->width(), 0)).x() <= form->width();
    };
    EXPECT_TRUE(test::PollUntil(serialWhole)) << serial->width();
    form->resize(1400, 900);
    EXPECT_TRUE(test::PollUntil([&] { return form->width() == 1400 && serialWhole(); })) << serial->width();
    // The optics read at the connection passed its checks and filled the exposure table.
    EXPECT_EQ(Optics().OpticsCheckFlags, 0u);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[1][0], 150);
    // The compensation tables came from the instrument and are kept in its files.
    EXPECT_TRUE(CrossTalkData().Problem.empty());
    EXPECT_EQ(CrossTalkData().SpectralTable.size(), 7u);
    EXPECT_TRUE(std::filesystem::exists(CrossTalkFilesOf(Application_Dir, "L5000001").Matrix));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(test::PollUntil([&] { return form->Link()->DeviceLogFile.IsOpen(); }));

    // The exposure settings open on the connected instrument; the optics are read again after.
    // The clock's tick enables the instrument's commands.
    ASSERT_TRUE(test::WaitUntil([&] { return form->Item("Expo_submenu")->isEnabled(); }, 30000));
    Optics().OpticalChannelTable.Exposure[0][0] = 1;
    bool expo = false;
    form->RunOpticsTool = [&](QDialog& dialog) {
        expo = qobject_cast<TExpo_Form*>(&dialog) != nullptr;
        return 0;
    };
    form->Item("Expo_submenu")->trigger();
    EXPECT_TRUE(expo);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    // So does the frame view, with the windows it fills.
    ASSERT_TRUE(test::WaitUntil([&] { return form->Item("Video_submenu")->isEnabled(); }, 30000));
    const int rx = Optics().Rx;
    Optics().Rx = 0;
    bool video = false;
    form->RunOpticsTool = [&](QDialog& dialog) {
        video = qobject_cast<TVideo_Form*>(&dialog) != nullptr;
        return 0;
    };
    form->Item("Video_submenu")->trigger();
    EXPECT_TRUE(video);
    EXPECT_EQ(Optics().Rx, rx);
    EXPECT_TRUE(form->Form_ZoomVideo && form->Form_StatisticMeasure);

    // The service engineer's form opens with the monitoring panel and reads the instrument's
    // spectral table.
    ASSERT_TRUE(test::WaitUntil([&] { return form->Menu("Diagnostic_submenu")->isEnabled(); }, 30000));
    form->Item("Service_submenu")->trigger();
    ASSERT_TRUE(form->Form_Motor->isVisible());
    EXPECT_TRUE(form->Panel_Monitoring->isVisible());
    form->Form_Motor->Read_Button->click();
    EXPECT_EQ(form->Form_Motor->Label_Read->text(), "true");
    EXPECT_EQ(CountLines(form->Form_Motor->MemoText()), 7);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The hide asked for a rescan; the server's query made this window report its instrument,
    // so the list shows it as this window's. The server answers a query with what it knows
    // then: on a busy machine the list may ask before the owner reply has reached the server,
    // so it asks again (as a new showing would) until the answer names this window.
    form->ListDevice_submenuClick();
    ASSERT_TRUE(test::WaitUntil([&] {
        if (RowOwner(list->Grid(), 1) == form->Handle()) return true;
        list->QueryServer();
        return test::WaitUntil([&] { return RowOwner(list->Grid(), 1) == form->Handle(); }, 1000);
    }, 60000));
    EXPECT_EQ(list->Grid_Device->currentRow(), 1);
    EXPECT_FALSE(list->BitBtn_ok->isEnabled());
    EXPECT_TRUE(list->BitBtn_disconnect->isEnabled());
    EXPECT_EQ(list->Grid_Device->item(1, 1)->foreground().color(), QColor(Qt::red));

    // Disconnect: the caption goes back, the next tick sees no instrument.
    list->BitBtn_disconnect->click();
    EXPECT_EQ(form->windowTitle(), "Lumora_PCR");
    EXPECT_FALSE(form->Link()->Device.IsOpen());
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument OFF"; }, 30000));
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
    // The close takes the service engineer's form down before the drive thread and the link go.
    ASSERT_TRUE(test::PollUntil([&] { return form->Released(); }));
    EXPECT_FALSE(form->Form_Motor->isVisible());
}

// Holds the device list's showing once the list has asked the device server for its instruments
// (its show handler has run) until the server's window is up: the server the window has just
// started comes up after the list's question and before the window's next step.
class ServerUpWhileTheListOpens : public QObject {
public:
    explicit ServerUpWhileTheListOpens(std::filesystem::path go) : go_(std::move(go)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) upAtTheQuestion = ServerUp();
        if (event->type() == QEvent::ShowToParent && !released_) {
            released_ = true;
            test::WriteFileBytes(go_, "");
            upAfterTheQuestion = test::PollUntil([] { return ServerUp(); });
        }
        return false;
    }
    bool upAtTheQuestion = true, upAfterTheQuestion = false;

private:
    static bool ServerUp() { return platform::FindWindow(kServerWindowClass, kServerWindowCaption) != 0; }
    std::filesystem::path go_;
    bool released_ = false;
};

// The device server started with the window comes up while the device list opens, after the
// list's question found no server: the list still gets the instruments and shows them.
TEST_F(MainFormInstrumentTest, TheListShowsTheInstrumentsOfAServerThatCameUpWhileItOpened) {
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    // The suite's programs, the device server through a stand-in that starts it on the go.
    test::TempDir bin;
    const std::filesystem::path suite = platform::SuiteProgramPath("Varnoket").parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::filesystem::path name = entry.path().filename();
        if (name != "Varnoket") std::filesystem::create_symlink(entry.path(), bin / name);
    }
    const std::filesystem::path go = bin / "go";
    test::WriteFileBytes(bin / "Varnoket", "#!/bin/sh\nfor i in $(seq 3000); do [ -e '" + go.string() +
                                               "' ] && break; sleep 0.01; done\n"
                                               "exec '" + (suite / "Varnoket").string() + "' \"$@\"\n");
    ASSERT_EQ(::chmod((bin / "Varnoket").c_str(), 0755), 0);
    const std::string suiteBin = std::getenv("LUMORA_BIN_DIR");
    setenv("LUMORA_BIN_DIR", bin.Path().c_str(), 1);
    ServerUpWhileTheListOpens hold(go);
    auto form = Start({}, [&hold](TAbout_Form& startup) {
        qobject_cast<TMainForm*>(startup.parentWidget())->ListDevice_Form->installEventFilter(&hold);
        startup.show();
        startup.Button_Wren->click();
        return StartupFormResult(startup);
    });
    setenv("LUMORA_BIN_DIR", suiteBin.c_str(), 1);
    ASSERT_FALSE(hold.upAtTheQuestion);
    ASSERT_TRUE(hold.upAfterTheQuestion);
    TListDevice_Form* list = form->ListDevice_Form;
    list->removeEventFilter(&hold);
    EXPECT_TRUE(test::WaitUntil([&] { return list->Grid_Device->item(1, 1)->text() == "L5000001"; }, 30000))
        << list->Grid_Device->item(1, 1)->text().toStdString();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

TEST_F(MainFormInstrumentTest, TheOpticsToolsReadTheTablesOfTheThirtyTwoPositionInstrumentAgain) {
    test::SimulatedInstrument sim({"--instrument", "32:W2000001"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
    auto form = StartInstrumentMode();
    std::vector<std::string> boxes;
    form->ShowDeviceMessage = [&](QMessageBox::Icon, const QString& caption, const QString& text) {
        boxes.push_back((caption + ": " + text).toStdString());
    };
    TListDevice_Form* list = form->ListDevice_Form;
    ASSERT_TRUE(test::WaitUntil([&] { return list->Grid().Cells[1][1] == "W2000001"; }, 30000));
    list->BitBtn_ok->click();
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument ON"; }, 30000));
    ASSERT_EQ(MainForm().DeviceType, 2);
    const int rx = Optics().Rx;
    const int exposure = Optics().OpticalChannelTable.Exposure[0][0];
    ASSERT_GT(rx, 0);
    ASSERT_GT(exposure, 0);
    // Each tool leaves the tables as the instrument holds them after it closes.
    for (const char* tool : {"Expo_submenu", "Video_submenu"}) {
        ASSERT_TRUE(test::WaitUntil([&] { return form->Item(tool)->isEnabled(); }, 30000)) << tool;
        Optics().Rx = 0;
        Optics().OpticalChannelTable.Exposure[0][0] = 1;
        int shown = 0;
        form->RunOpticsTool = [&](QDialog&) {
            ++shown;
            return 0;
        };
        form->Item(tool)->trigger();
        EXPECT_EQ(shown, 1) << tool;
        EXPECT_EQ(Optics().Rx, rx) << tool;
        EXPECT_EQ(Optics().OpticalChannelTable.Exposure[0][0], exposure) << tool;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
