// The initialisation wait dialog: shown, it initialises the instrument itself, animates from
// its loop and closes with OK or Cancel by the outcome.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "device/scripted_usb.h"
#include "device/ui/init_device_form.h"
#include "platform/paths.h"

namespace lumora {
namespace {

TEST(InitDeviceForm, ClosesWithTheOutcomeOfTheInitialisation) {
    test::ScriptedUsbDriver driver;
    auto unit = driver.Add(platform::kCyDevInterfaceClass);
    std::string busy = "0";
    // Captures busy by reference, so changing the string later changes the MBUSY answer for the
    // second dialog without a new script.
    unit->controllers[4].reply = [&](const std::string& line) { return line == "MBUSY" ? busy : std::string("0"); };
    unit->controllers[3].reply = [](const std::string&) { return std::string("0"); };
    TMainFormState form;
    InstrumentState state;
    // The pause does nothing, so the initialisation does not wait in real time.
    InstrumentLink link{{}, driver, [](std::chrono::milliseconds) {}, form, state};
    ASSERT_TRUE(link.Device.Open(0));
    const auto frames = std::filesystem::path(std::getenv("LUMORA_DATA_DIR")) / "Timer.bmp";
    ASSERT_TRUE(std::filesystem::exists(frames));
    {
        TForm_InitDevice dialog(link, {}, frames);
        EXPECT_EQ(dialog.Label1->text(), QString::fromUtf8("Внимание! Инициализация  прибора, ждите..."));
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.InitOk);
        // The frame index wraps after nine frames: 14 ticks pass 0 to 8 once and end at 14 - 9 =
        // 5.
        EXPECT_EQ(dialog.Frame(), 14 % 9) << "the animation went round with the ticks";
    }
    // An MBUSY answer that is not a number makes the initialisation fail, so the dialog must close
    // as rejected.
    busy = "x";
    TForm_InitDevice dialog(link, {}, frames);
    QString shown;
    dialog.ShowError = [&](const QString& text) { shown = text; };
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.InitOk);
    // Even after the failure, SPL 1 must be the last command the instrument receives.
    EXPECT_EQ(unit->Commands().back(), "SPL 1");
}

}  // namespace
}  // namespace lumora
