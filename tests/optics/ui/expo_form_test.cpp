// The exposure form against a running lumora-instrument: a trial picture at the typed exposure
// gives both well values, closing with Yes stores the exposures (read back from the instrument
// afterwards), Cancel in the question keeps the form open, the Cancel button stores nothing;
// on the 32-position instrument the trial is its frame measurement and the store its four
// exposure rows.
#include <gtest/gtest.h>

#include <QTest>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "optics/ui/expo_form.h"
#include "run/run_state.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct ExpoFormSim : ::testing::Test {
    explicit ExpoFormSim(const std::vector<std::string>& args = {"--default", "--clock", "20"}) : sim(args) {}
    test::SimulatedInstrument sim;
    InstrumentState& state = Instrument();
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), MainForm(), Instrument()};
    std::vector<std::string> questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    void SetUp() override {
        ResetMainForm();
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        // What the connection learns of the optics: the 640 x 480 camera from its hardware text.
        std::string hardware;
        ASSERT_TRUE(link.SendDeviceCommand("FHW", hardware, kTargetOptics));
        state.OpticsV4 = hardware.find("v4.0") != std::string::npos;
        state.OpticsVersion = state.OpticsV4 ? 4.0 : 3.12;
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
    void TearDown() override { state.OpticsV4 = false; }
    OpticsTables ReadBack() {
        OpticsTables t;
        EXPECT_TRUE(ReadOpticalParameters(link, t, {}));
        return t;
    }
};

struct ExpoFormV4Sim : ExpoFormSim {
    ExpoFormV4Sim() : ExpoFormSim({"--instrument", "96v4:L5000001", "--clock", "20"}) {}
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

// On the 640 x 480 optics the trial and the store count exposures in units of 0.154 ms: a trial
// at 1000 ms sees 1000 / 600 of the plate's light, and 1000 and 200 ms go to the instrument as
// 6493 and 1298 units and read back as typed.
TEST_F(ExpoFormV4Sim, ExposuresInUnitsOfTheNewerOptics) {
    ASSERT_TRUE(state.OpticsV4);
    ASSERT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    TExpo_Form form(&link, true);
    Hook(form);
    form.show();
    form.Expo_Value->selectAll();
    QTest::keyClicks(form.Expo_Value, "1000");
    form.Make_Measure->click();
    ASSERT_TRUE(questions.empty()) << questions.front();
    ASSERT_TRUE(form.ResultShown());
    ASSERT_EQ(form.DeviceWellValues().size(), 96u);
    // B2 holds a sample at the plate's Fam baseline of 450, the empty H12 only the background.
    const int dark = form.DeviceWellValues()[95] & 0x7FFF;
    EXPECT_NEAR((form.DeviceWellValues()[13] & 0x7FFF) - dark, 450 * 1000.0 / 600, 40);
    EXPECT_NEAR(form.ProgramWellValues(0)[13] & 0x7FFF, form.DeviceWellValues()[13] & 0x7FFF, 20);
    form.Ok->click();
    ASSERT_EQ(questions.size(), 1u);
    const OpticsTables back = ReadBack();
    EXPECT_EQ(back.OpticalChannelTable.Exposure[0][0], 1000);
    EXPECT_EQ(back.OpticalChannelTable.Exposure[1][0], 200);
}

// A drive that never reports itself idle: every "MBUSY" is answered "*".
struct ExpoFormLateDriveSim : ExpoFormSim {
    ExpoFormLateDriveSim() : ExpoFormSim({"--default", "--clock", "20", "--fault", "L5000001:star:channel=4,word=MBUSY"}) {}
    // A picture command has gone out since the form was shown.
    bool PictureAsked() {
        for (const std::string& line : link.Monitoring.Lines())
            if (line.find(">FPIC") != std::string::npos) return true;
        return false;
    }
};

// The filter warning comes before the picture, which is then taken all the same with the
// camera sound; the progress bar counts 200 for each poll of the frame-ready status.
TEST_F(ExpoFormLateDriveSim, TheFilterWarningComesFirstAndTheTrialGoesOn) {
    link.Monitoring.SetVisible(true);
    TExpo_Form form(&link, false);
    std::vector<std::string> events;
    form.Ask = [&](QMessageBox::Icon, const QString& caption, const QString& text, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) {
        events.push_back((caption + "|" + text).toStdString() + (PictureAsked() ? " after the picture" : ""));
        return QMessageBox::Ok;
    };
    form.CameraSound = [&] { events.push_back(std::string("sound") + (PictureAsked() ? " after the picture" : "")); };
    std::vector<int> progress;
    QObject::connect(form.Progress, &QProgressBar::valueChanged, [&](int value) {
        if (value != 0) progress.push_back(value);
    });
    form.show();
    form.Make_Measure->click();
    EXPECT_EQ(events, (std::vector<std::string>{"Внимание!|Внимание! Проблемы с выбором светофильтров (MBUSY)...", "sound"}));
    EXPECT_TRUE(form.ResultShown());
    ASSERT_TRUE(PictureAsked());
    // Up to the exposure of 600 ms, 200 at each poll.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 200);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_EQ(progress[i], std::min(600, progress[i - 1] + 200));
    form.Cancel->click();
}

// The 32-position instrument with a plate of one bright position (A1) and one empty (B3).
struct ExpoForm32Sim : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path plate = [this] {
        const auto file = dir.Path() / "plate32.txt";
        test::WriteFileBytes(file, "well * * noise=1\nwell A1 fam baseline=2000\nempty B3\n");
        return file;
    }();
    test::SimulatedInstrument sim{{"--instrument", "32:W2000001", "--scenario", plate.string(), "--clock", "20"}};
    InstrumentState& state = Instrument();
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), MainForm(), Instrument()};
    std::vector<std::string> questions;

    void SetUp() override {
        ResetMainForm();
        TMainFormState& form = MainForm();
        form.DeviceType = 2;
        form.TubeCount = 32;
        form.PlateRows = 4;
        form.PlateColumns = 8;
        ActiveChannelMask = 0x03;
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
        ASSERT_TRUE(link.BulkDevice.Open(0));
        state.OpticsVersion = 3.12;
        state.DeviceState = 0;
        ASSERT_TRUE(ReadOpticalParameters(link, Optics(), {}));
    }
    void TearDown() override { ActiveChannelMask = 0x1F; }
};

TEST_F(ExpoForm32Sim, TheTrialIsTheFrameMeasurementAndTheStoreItsFourRows) {
    ASSERT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    TExpo_Form form(&link, false);
    form.Ask = [this](QMessageBox::Icon, const QString& caption, const QString& text, QMessageBox::StandardButtons,
                      QMessageBox::StandardButton) {
        questions.push_back((caption + "|" + text).toStdString());
        return QMessageBox::Yes;
    };
    form.show();
    EXPECT_TRUE(form.QZ_digitize->isChecked());
    EXPECT_FALSE(form.PC_digitize->isEnabled());
    form.Expo_Value->selectAll();
    QTest::keyClicks(form.Expo_Value, "1000");
    // The rows below follow in halves, rounded down to steps of 40 ms.
    EXPECT_EQ(form.Working()[1][0], 480);
    EXPECT_EQ(form.Working()[2][0], 240);
    EXPECT_EQ(form.Working()[3][0], 120);

    form.Make_Measure->click();
    ASSERT_TRUE(questions.empty()) << questions.front();
    ASSERT_TRUE(form.ResultShown());
    const std::vector<int>& values = form.DeviceWellValues();
    ASSERT_EQ(values.size(), 32u);
    // The instrument's positions come back in the program's order: A1 the brightest, B3
    // (position 10) the darkest, the rest at the plate's Fam baseline.
    EXPECT_EQ(std::max_element(values.begin(), values.end()) - values.begin(), 0);
    EXPECT_EQ(std::min_element(values.begin(), values.end()) - values.begin(), 10);
    const int dark = values[10];
    // 2000 and 450 counts at 1000 ms, a quarter of them on the 10-bit camera.
    EXPECT_NEAR(values[0] - dark, 2000 * 1000.0 / 600 * 0.25, 40);
    for (int j : {1, 9, 17, 31}) EXPECT_NEAR(values[static_cast<std::size_t>(j)] - dark, 450 * 1000.0 / 600 * 0.25, 20) << j;
    EXPECT_EQ(form.Chart1->Series().size(), 4u);

    form.Ok->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    OpticsTables back;
    ASSERT_TRUE(ReadOpticalParameters(link, back, {}));
    const int fam[] = {1000, 480, 240, 120};
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(back.OpticalChannelTable.Exposure[r][0], fam[r]) << r;
    EXPECT_EQ(back.OpticalChannelTable.Exposure[0][1], 600) << "Hex kept its first exposure";
}

}  // namespace
}  // namespace lumora
