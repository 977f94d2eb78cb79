// The monitoring panel form over the instrument link: lines of worker threads reach the memo
// on the GUI thread, the pause and a hidden panel take nothing, the floating place, the
// display controller's button and the panel's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <thread>

#include "app/ui_helpers.h"
#include "device/instrument_link.h"
#include "device/scripted_usb.h"
#include "device/ui/monitor_panel_dock.h"
#include "shell/main_state.h"

namespace lumora {
namespace {

struct MonitorPanelDockTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> plate = driver.Add(platform::kCyDevInterfaceClass);
    test::PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, pauses.Function(), form, state};
    // As in the main window: docked, hidden until the menu item shows it.
    QMainWindow window;
    MonitorPanelDock* dock = new MonitorPanelDock(&window);

    void SetUp() override {
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->hide();
        window.show();
        dock->Attach(link);
    }
    void TearDown() override { dock->Detach(); }

    QStringList Memo() const {
        const QString text = dock->Diagnostics_List->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    QStringList ModelLines() const {
        QStringList lines;
        for (const std::string& line : link.Monitoring.Lines()) lines << QString::fromStdString(line);
        return lines;
    }
    // Lets the queued calls run.
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

TEST_F(MonitorPanelDockTest, LinesOfWorkerThreadsArriveThroughTheEventLoopAndMirrorTheModel) {
    dock->Monitoring_submenuClick(QSize(1000, 800));
    ASSERT_TRUE(dock->isVisible());
    // Two threads at once, 250 lines in all: the panel keeps the last 200.
    auto work = [this](int first) {
        for (int i = first; i < first + 125; ++i) link.AddMonitorLine(">FN      " + std::to_string(i));
    };
    std::thread a(work, 0), b(work, 1000);
    a.join();
    b.join();
    EXPECT_TRUE(Memo().isEmpty()) << "worker threads never write into the memo themselves";
    ASSERT_TRUE(test::WaitUntil([&] { return Memo().size() == 200; })) << Memo().size();
    EXPECT_EQ(Memo(), ModelLines());

    // Exchanges of the link made on a worker thread show the same way.
    std::thread exchange([this] {
        std::string answer;
        link.SendDeviceCommand("XGS", answer, kTargetThermal);  // no instrument open: the failure text
    });
    exchange.join();
    ASSERT_TRUE(test::WaitUntil([&] { return Memo().back().contains(">XGS      "); }));
    EXPECT_EQ(Memo(), ModelLines());
    EXPECT_EQ(Memo().size(), 200);
}

TEST_F(MonitorPanelDockTest, ManyLinesWhileTheGuiThreadIsBusyKeepOnlyTheLastOnes) {
    dock->Monitoring_submenuClick(QSize(1000, 800));
    link.AddMonitorLine(">FVER      first");
    Settle();
    ASSERT_EQ(Memo().size(), 1);
    std::thread worker([this] {
        for (int i = 0; i < 700; ++i) link.AddMonitorLine(">TI      " + std::to_string(i));
    });
    worker.join();
    Settle();
    EXPECT_EQ(Memo(), ModelLines());
    EXPECT_TRUE(Memo().front().endsWith(">TI      500")) << Memo().front().toStdString();
}

TEST_F(MonitorPanelDockTest, ThePauseAndAHiddenPanelTakeNoLines) {
    dock->Monitoring_submenuClick(QSize(1000, 800));
    link.AddMonitorLine(">RN      0");
    QTest::mouseClick(dock->Pausa_Monitoring, Qt::LeftButton);
    ASSERT_TRUE(dock->Pausa_Monitoring->isChecked());
    EXPECT_TRUE(link.Monitoring.Paused());
    std::thread worker([this] { link.AddMonitorLine(">XGS      1 2 3 4"); });
    worker.join();
    Settle();
    ASSERT_EQ(Memo().size(), 1);
    EXPECT_TRUE(Memo()[0].endsWith(">RN      0"));

    QTest::mouseClick(dock->Pausa_Monitoring, Qt::LeftButton);
    EXPECT_FALSE(link.Monitoring.Paused());
    link.AddMonitorLine(">XGS      1 2 3");
    Settle();
    ASSERT_EQ(Memo().size(), 2);
    EXPECT_TRUE(Memo()[1].endsWith(">XGS      1 2 3"));

    // Closed while paused: nothing comes, and the menu item shows it again with the pause released.
    QTest::mouseClick(dock->Pausa_Monitoring, Qt::LeftButton);
    dock->close();
    EXPECT_FALSE(link.Monitoring.Visible());
    link.AddMonitorLine(">FN      4");
    dock->Monitoring_submenuClick(QSize(1000, 800));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->Pausa_Monitoring->isChecked());
    EXPECT_FALSE(link.Monitoring.Paused());
    // A panel that is showing keeps its pause when the menu item is chosen again.
    QTest::mouseClick(dock->Pausa_Monitoring, Qt::LeftButton);
    dock->Monitoring_submenuClick(QSize(1000, 800));
    EXPECT_TRUE(dock->Pausa_Monitoring->isChecked());
    EXPECT_TRUE(link.Monitoring.Paused());
    Settle();
    EXPECT_EQ(Memo().size(), 2);
}

TEST_F(MonitorPanelDockTest, TheMenuItemFloatsThePanelAtTheUpperRight) {
    EXPECT_FALSE(dock->isFloating());
    dock->Monitoring_submenuClick(QSize(1920, 1080));
    EXPECT_TRUE(dock->isFloating());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->width(), 1824 - 1344);
    EXPECT_EQ(dock->height(), 324 - 54);
    EXPECT_EQ(dock->pos(), QPoint(1920 - dock->width() - 50, 50));
}

TEST_F(MonitorPanelDockTest, ARefusedDisplayChannelPutsDUcDownFromAWorkerThread) {
    ASSERT_TRUE(link.Device.Open(0));
    EXPECT_FALSE(dock->D_uC->isChecked());
    QTest::mouseClick(dock->D_uC, Qt::LeftButton);
    EXPECT_FALSE(dock->D_uC->isChecked());
    plate->controllers[kTargetDisplay].refuseOpen = true;
    std::thread worker([this] {
        std::string answer;
        link.SendDeviceCommand("DSAV 1", answer, kTargetDisplaySave);
    });
    worker.join();
    ASSERT_TRUE(test::WaitUntil([&] { return dock->D_uC->isChecked(); }));
    // The button follows the link, not the mouse.
    QTest::mouseClick(dock->D_uC, Qt::LeftButton);
    EXPECT_TRUE(dock->D_uC->isChecked());

    // A panel attached later shows the state the link already has, and the lines it holds.
    link.Monitoring.SetVisible(true);
    link.AddMonitorLine(">FN      0");
    MonitorPanelDock later;
    later.Attach(link);
    EXPECT_TRUE(later.D_uC->isChecked());
    EXPECT_EQ(later.Diagnostics_List->toPlainText().split('\n'), ModelLines());
    later.Detach();
}

TEST_F(MonitorPanelDockTest, TextsComeFromThePanelsOwnSections) {
    test::PrepareProgramFolder();
    dock->Localize(MainForm().LanguageFile);
    EXPECT_EQ(dock->windowTitle(), "Monitoring ...");
    EXPECT_EQ(dock->Pausa_Monitoring->text(), "Pause");
    EXPECT_EQ(dock->D_uC->toolTip(), "Display controller");
    MonitorPanelDock builtIn;
    EXPECT_EQ(builtIn.windowTitle(), QString::fromUtf8("Мониторинг ..."));
    EXPECT_EQ(builtIn.Pausa_Monitoring->text(), QString::fromUtf8("Пауза"));
    EXPECT_EQ(builtIn.objectName(), "Panel_Monitoring");
    EXPECT_EQ(builtIn.Diagnostics_List->objectName(), "Diagnostics_List");
}

}  // namespace
}  // namespace lumora
