/*
 * Builds the server's window over a scripted USB driver and checks it through its grid, menu
 * actions and place on the message bus. Constructing the form already scans the devices and
 * registers the window, so the tests read the grid with no further call. One test has a
 * notification area and the other has none, which decides whether closing hides the window or
 * minimises it. In both, only the exit entry takes the window off the bus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>

#include "device/scripted_usb.h"
#include "server/ui/server_form.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(ServerForm, TheGridShowsTheScanAndTheCloseBoxOnlyHides) {
    test::ScriptedUsbDriver driver;
    auto plate = driver.Add(platform::kCyDevInterfaceClass);
    plate->serial = "L6000001";
    // This device gives its serial in a packet exchange: a packet that starts with FSN and a
    // carriage return is answered, others get no scripted reply. The line end in the answer must
    // not reach the grid cell.
    driver.Add(platform::kBulkDevInterfaceClass)->packetReply =
        [](const std::string& packet) -> std::optional<test::PacketReply> {
        if (packet.rfind("FSN\r", 0) == 0) return test::PacketReply{"W2000001\r\n"};
        return std::nullopt;
    };
    // The hook is static and outlives the test, so each test sets its own before constructing the
    // form, which settles there whether it shows a tray icon.
    TServerForm::TrayAvailable = [] { return true; };
    TServerForm form(driver);
    ASSERT_TRUE(form.TrayIconShown());
    EXPECT_FALSE(form.isVisible()) << "the window waits for its menu";
    EXPECT_EQ(form.Handle(), platform::FindWindow("TServerForm", "VarnoketDevice"));
    EXPECT_EQ(form.Grid_FX2->item(1, 0)->text(), "1");
    EXPECT_EQ(form.Grid_FX2->item(1, 1)->text(), "L6000001");
    EXPECT_EQ(form.Grid_FX2->item(1, 2)->text(), "384");
    EXPECT_EQ(form.Grid_FX2->item(1, 5)->text(), "0x00000000");
    EXPECT_EQ(form.Grid_FX2->item(2, 1)->text(), "W2000001");
    EXPECT_EQ(form.Grid_FX2->item(2, 2)->text(), "32");
    EXPECT_EQ(form.Grid_FX2->item(2, 3)->text(), "0x1322");
    EXPECT_EQ(form.Grid_FX2->item(2, 4)->text(), "0xF055");
    EXPECT_TRUE(form.Grid_FX2->item(3, 1)->text().isEmpty());
    EXPECT_TRUE(form.Grid_FX2->item(0, 1)->text().isEmpty());

    form.ShowTable_menu->trigger();
    EXPECT_TRUE(form.ShowTable_menu->isChecked());
    EXPECT_TRUE(form.isVisible());
    // While RealClose is false a close only hides the window, and the menu's tick is cleared with
    // it to match the screen.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ShowTable_menu->isChecked());
    EXPECT_FALSE(form.RealClose);
    EXPECT_NE(platform::FindWindow("TServerForm", "VarnoketDevice"), 0) << "the server keeps running";

    // A removal rescans at once: the plate instrument is gone from the grid.
    plate->Unplug();
    // Rows close up after the rescan: W2000001 moves from row 2 to row 1, and row 2 is blanked.
    form.WndProc(DeviceChangeEvent::RemoveComplete);
    EXPECT_EQ(form.Grid_FX2->item(1, 1)->text(), "W2000001");
    EXPECT_TRUE(form.Grid_FX2->item(2, 1)->text().isEmpty());

    form.Exit_menu->trigger();
    EXPECT_TRUE(form.RealClose);
    EXPECT_EQ(platform::FindWindow("TServerForm", "VarnoketDevice"), 0);
}

// Without a notification area the window is never out of reach: it waits minimised, its close
// box minimises it again, and its menu still offers the list and "Close Varnoket".
TEST(ServerForm, WithoutANotificationAreaTheWindowStaysWithinReach) {
    test::ScriptedUsbDriver driver;
    TServerForm::TrayAvailable = [] { return false; };
    TServerForm form(driver);
    EXPECT_FALSE(form.TrayIconShown());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    form.ShowTable_menu->trigger();
    EXPECT_TRUE(form.ShowTable_menu->isChecked());
    EXPECT_FALSE(form.isMinimized());
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    EXPECT_FALSE(form.ShowTable_menu->isChecked());
    EXPECT_NE(platform::FindWindow("TServerForm", "VarnoketDevice"), 0);
    EXPECT_TRUE(form.PopupMenu->actions().contains(form.Exit_menu));
    form.Exit_menu->trigger();
    EXPECT_TRUE(form.RealClose);
    EXPECT_EQ(platform::FindWindow("TServerForm", "VarnoketDevice"), 0);
}

}  // namespace
}  // namespace lumora
