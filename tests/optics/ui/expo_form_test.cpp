// The exposure form against a running lumora-instrument: a trial picture at the typed exposure
// gives both well values, closing with Yes stores the exposures (read back from the instrument
// afterwards), Cancel in the question keeps the form open, the Cancel button stores nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "optics/ui/expo_form.h"
#include "run/run_state.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct ExpoFormSim : ::testing::Test {
    test::SimulatedInstrument sim{{"--default", "--clock", "20"}};
    InstrumentState& state = Instrument();
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), MainForm(), Instrument()};
    std::vector<std::string> questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    void SetUp() override {
        ResetMainForm();
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        state.OpticsVersion = 3.12;
        state.DeviceState = 0;
        OtherPreferences().Members.ExpoCoef = 5.0;
        ASSERT_TRUE(ReadOpticalParameters(link, Optics(), {}));
    }
    void Hook(TExpo_Form& form) {
        form.Ask = [this](QMessageBox::Icon, const QString& caption, const QString& text, QMessageBox::StandardButtons,
                          QMessageBox::StandardButton) {
            questions.push_back((caption + "|" + text).toStdString());
            return answer;
        };
    }
    OpticsTables ReadBack() {
        OpticsTables t;
        EXPECT_TRUE(ReadOpticalParameters(link, t, {}));
        return t;
    }
};

TEST_F(ExpoFormSim, ATrialAtTheTypedExposureAndTheStoreOnClosing) {
    ASSERT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    TExpo_Form form(&link, false);
    Hook(form);
    form.show();
    EXPECT_EQ(form.Expo_Value->text(), "600");
    // Row 1 at show is 600 div 5, not the instrument's 150.
    EXPECT_EQ(form.Working()[1][0], 120);
    form.Expo_Value->selectAll();
    QTest::keyClicks(form.Expo_Value, "12000");
    EXPECT_EQ(form.Expo_Value->text(), "10000");
    form.Expo_Value->selectAll();
    QTest::keyClicks(form.Expo_Value, "1000");
    EXPECT_EQ(form.Working()[0][0], 1000);
    EXPECT_EQ(form.Working()[1][0], 200);
    form.UpDown2_Up->click();
    EXPECT_EQ(form.Working()[0][0], 1100);
    form.UpDown2_Down->click();

    form.Make_Measure->click();
    ASSERT_TRUE(questions.empty()) << questions.front();
    ASSERT_TRUE(form.ResultShown());
    ASSERT_EQ(form.ProgramWellValues(0).size(), 96u);
    ASSERT_EQ(form.DeviceWellValues().size(), 96u);
    // The program's and the instrument's values of the same picture agree within the frame's noise.
    int lit = 0;
    for (int w = 0; w < 96; ++w) {
        const int pc = form.ProgramWellValues(0)[static_cast<std::size_t>(w)] & 0x7FFF;
        const int dev = form.DeviceWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        EXPECT_NEAR(pc, dev, 0.1 * dev + 20) << w;
        lit += pc > 300;
    }
    EXPECT_GT(lit, 48);
    EXPECT_EQ(form.Chart1->Series().size(), 8u);

    // Closing asks; Cancel keeps the form open, Yes stores.
    answer = QMessageBox::Cancel;
    form.Ok->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(questions.size(), 1u);
    answer = QMessageBox::Yes;
    form.Ok->click();
    EXPECT_FALSE(form.isVisible());
    const OpticsTables back = ReadBack();
    EXPECT_EQ(back.OpticalChannelTable.Exposure[0][0], 1000);
    EXPECT_EQ(back.OpticalChannelTable.Exposure[1][0], 200);
    // Hex was not touched: its second exposure is now 600 / 5 as shown.
    EXPECT_EQ(back.OpticalChannelTable.Exposure[1][1], Optics().OpticalChannelTable.Exposure[0][1] / 5);
}

TEST_F(ExpoFormSim, TheCancelButtonNeverAsksAndNeverStores) {
    const OpticsTables before = ReadBack();
    TExpo_Form form(&link, false);
    Hook(form);
    form.show();
    form.Expo_Value->selectAll();
    QTest::keyClicks(form.Expo_Value, "2000");
    form.Cancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(ReadBack().OpticalChannelTable.Exposure, before.OpticalChannelTable.Exposure);
}

TEST_F(ExpoFormSim, NoTrialWhileARunGoesOnUnlessItIsPaused) {
    TExpo_Form form(&link, false);
    Hook(form);
    form.show();
    state.DeviceState = 1;
    form.Timer1Timer();
    EXPECT_FALSE(form.Make_Measure->isEnabled());
    RunPaused = true;
    form.Timer1Timer();
    EXPECT_TRUE(form.Make_Measure->isEnabled());
    RunPaused = false;
    state.DeviceState = 0;
    form.Cancel->click();
}

}  // namespace
}  // namespace lumora
