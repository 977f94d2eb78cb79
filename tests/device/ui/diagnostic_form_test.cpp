// The service console on the simulated 32-position instrument: the controller buttons are off
// and every line goes to the instrument's own target, also after another button was chosen
// before it connected; the status bar follows the connection.
#include <gtest/gtest.h>

#include <QTest>

#include "device/ui/diagnostic_form.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

TEST(DiagnosticForm, OnTheThirtyTwoPositionInstrumentEveryLineGoesToItsOwnTarget) {
    test::SimulatedInstrument sim({"--control", "none", "--instrument", "32:W2000001"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    TDiagnostic_Form console(&link);
    EXPECT_EQ(console.StatusPictureIndex(), 7);
    EXPECT_EQ(console.StatusText(), QString::fromUtf8("Прибор не подключен"));
    console.Motor_uC->click();
    EXPECT_EQ(console.Console.Target, kTargetMotor);

    ASSERT_TRUE(link.BulkDevice.Open(0));
    form.DeviceType = kDeviceType32;
    state.DeviceConnected = true;
    console.show();
    for (QToolButton* b : {console.Video_uC, console.Thermo_uC, console.Motor_uC, console.Display_uC})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(console.StatusPictureIndex(), 8);
    state.DeviceReady = true;
    EXPECT_EQ(console.StatusPictureIndex(), 6);
    EXPECT_EQ(console.StatusText(), QString::fromUtf8("Прибор подключен"));

    console.FormActivate();
    QTest::keyClicks(console.Memo1, "FSN");
    QTest::keyClick(console.Memo1, Qt::Key_Return);
    QTest::keyClicks(console.Memo1, "+XGS");
    QTest::keyClick(console.Memo1, Qt::Key_Enter);
    EXPECT_EQ(console.Memo1->toPlainText().split('\n'), (QStringList{">FSN", "W2000001", ">+XGS", "0 0 0 0", ">"}));
    EXPECT_EQ(console.Console.Target, kTargetBulk);
}

}  // namespace
}  // namespace lumora
