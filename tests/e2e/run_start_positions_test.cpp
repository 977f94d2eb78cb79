// The run start on the 32-position instrument from the main window's Run button against the
// simulator: exposures that were not read from the instrument (a parameter read that got no
// answer, at the connection or after the exposure settings) are never written into it, the
// start says why; and a check flag that a plate instrument connected before left does not
// refuse the 32-position instrument's runs.
#include "e2e/run_start_window.h"

#include <QMessageBox>

#include <algorithm>

#include "device/device_list.h"
#include "device/instrument_link.h"
#include "device/ui/list_device_form.h"
#include "instrument/transport/control_socket.h"
#include "optics/optical_parameters.h"
#include "optics/ui/expo_form.h"
#include "platform/registry.h"
#include "run/run_start.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "support/simulated_instrument.h"

namespace lumora {
namespace {

constexpr const char* kPositionsSerial = "W2000045";

std::filesystem::path PositionsControlSocket() { return std::filesystem::path(std::getenv("LUMORA_ROOT")) / "instrument-control.sock"; }

std::string PositionsControl(const std::string& line) { return instrument::SendControlCommand(PositionsControlSocket(), line); }

using Exposures = std::array<std::array<int, 5>, 4>;

// Fam and Hex, the channels of the 32-position instrument, of each exposure row.
std::array<std::array<int, 2>, 4> FamHex(const Exposures& e) {
    std::array<std::array<int, 2>, 4> rows{};
    for (std::size_t r = 0; r < 4; ++r) rows[r] = {e[r][0], e[r][1]};
    return rows;
}

struct RunStartPositions : ::testing::Test, test::RunWindow {
    test::SimulatedInstrument sim{{"--control", PositionsControlSocket().string(), "--clock", std::to_string(test::kRunClock),
                                   "--instrument", std::string("32:") + kPositionsSerial}};
    test::TempDir results;

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
    }
    void TearDown() override {
        StopAndClose();
        test::EndDeviceServers();
    }
    bool ConnectAndBuild() {
        if (!StartAndConnect(kPositionsSerial)) return false;
        MainForm().ResultDir = results.Path().string();
        chosen = results.Path() / "positions.r32";
        return BuildProtocol(2);
    }
    // The exposures the instrument holds, read as the connection reads them.
    Exposures InstrumentExposures() {
        OpticsTables back;
        EXPECT_TRUE(ReadBulkParameterAnswer(*form->Link(), back));
        return back.OpticalChannelTable.Exposure;
    }
    // The exposure settings, `work` done in them before they close; the main window reads the
    // parameters again after.
    void ExposureSettings(const std::function<void(TExpo_Form&)>& work) {
        ASSERT_TRUE(test::WaitUntil([&] { return form->Item("Expo_submenu")->isEnabled(); }, 30000));
        bool shown = false;
        form->RunOpticsTool = [&](QDialog& dialog) {
            auto* expo = qobject_cast<TExpo_Form*>(&dialog);
            if (!expo) return 0;
            shown = true;
            expo->Ask = [](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons,
                           QMessageBox::StandardButton) { return QMessageBox::Yes; };
            expo->show();
            work(*expo);
            return 0;
        };
        form->Item("Expo_submenu")->trigger();
        EXPECT_TRUE(shown);
    }
    bool NothingRan() {
        std::string state;
        form->Link()->SendDeviceCommand("+XGS", state, kTargetBulk);
        return state.rfind("0", 0) == 0 && !Instrument().RunActive && !std::filesystem::exists(chosen);
    }
};

// The parameters did not come at the connection: the start is refused with the reason and the
// instrument is left as it was; once the exposure settings have closed and the parameters
// have been read, the run starts with the instrument's own exposures.
TEST_F(RunStartPositions, ParametersThatDidNotComeAtTheConnectionStartNoRunUntilTheyAreRead) {
    beforeConnect = [] { ASSERT_EQ(PositionsControl(std::string("fault ") + kPositionsSerial + " no-answer:word=FPAR,count=1"), "ok\n"); };
    // The simulated instrument's own exposures: 600, 320, 160 and 80 ms.
    const Exposures own = {{{600, 600}, {320, 320}, {160, 160}, {80, 80}}};
    ASSERT_TRUE(ConnectAndBuild());
    const MainFormMessages& m = MainForm().Messages;
    ASSERT_FALSE(m.Error_ReadParameters_str.empty());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), m.Error_ReadParameters_str), boxes.end()) << "the connection says it";
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Refused);
    EXPECT_EQ(boxes, std::vector<std::string>{m.Error_ReadParameters_str});
    EXPECT_TRUE(NothingRan());
    EXPECT_EQ(InstrumentExposures(), own);

    ExposureSettings([](TExpo_Form& expo) { expo.Cancel->click(); });
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(FamHex(Optics().OpticalChannelTable.Exposure), FamHex(own));
    EXPECT_EQ(InstrumentExposures(), own);
}

// Exposures stored in the exposure settings whose read-back gets no answer: the tables still
// hold the exposures before, so the start is refused with the reason, and what the user
// stored stays in the instrument.
TEST_F(RunStartPositions, ExposuresStoredInTheSettingsAreNotOverwrittenWhenTheirReadBackFails) {
    ASSERT_TRUE(ConnectAndBuild());
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ExposureSettings([](TExpo_Form& expo) {
        expo.Expo_Value->selectAll();
        QTest::keyClicks(expo.Expo_Value, "1000");
        ASSERT_EQ(PositionsControl(std::string("fault ") + kPositionsSerial + " no-answer:word=FPAR,count=1"), "ok\n");
        expo.Ok->click();
    });
    const Exposures stored = InstrumentExposures();
    ASSERT_EQ(stored[0][0], 1000) << "the settings stored Fam's exposure";
    ASSERT_NE(FamHex(Optics().OpticalChannelTable.Exposure), FamHex(stored)) << "the tables hold what was read before";
    const MainFormMessages& m = MainForm().Messages;
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Refused);
    EXPECT_EQ(boxes, std::vector<std::string>{m.Error_ReadParameters_str});
    EXPECT_TRUE(NothingRan());
    EXPECT_EQ(InstrumentExposures(), stored) << "what the user stored stays in the instrument";
}

// A laboratory that measures two exposures of the four: every start writes "FEXP 0 0 r" into
// the two rows the runs leave out, and the instrument keeps them so. The parameters read after
// a run give those rows as 0, and the next run, which does not use them, starts all the same.
TEST_F(RunStartPositions, TheExposureRowsARunLeavesOutRefuseNoLaterRun) {
    test::PrepareProgramFolder();
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteInteger("Count_Simple_Measure_32", 2);
    }
    ASSERT_TRUE(ConnectAndBuild());
    ASSERT_EQ(ExposureCount, 2);
    const Exposures own = InstrumentExposures();
    boxes.clear();
    ASSERT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    const Exposures kept = InstrumentExposures();
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(FamHex(kept)[r], r < 2 ? FamHex(own)[r] : (std::array<int, 2>{0, 0}));
    }
    form->StopOnLine();
    std::string state;
    ASSERT_TRUE(test::WaitUntil([&] {
        form->Link()->SendDeviceCommand("+XGS", state, kTargetBulk);
        return state.rfind("0", 0) == 0 && !Instrument().RunActive;
    }, 30000));

    // The parameters read again, as after the exposure settings.
    boxes.clear();
    ExposureSettings([](TExpo_Form& expo) { expo.Cancel->click(); });
    const MainFormMessages& m = MainForm().Messages;
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), m.Error_ReadExpo_str), boxes.end()) << "the read refused them";
    chosen = results.Path() / "second.r32";
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(FamHex(Optics().OpticalChannelTable.Exposure)[0], FamHex(own)[0]);
}

// A plate instrument whose channel configuration could not be read, then disconnected, and the
// 32-position instrument connected in the same window: the plate instrument's flag refuses
// none of its runs.
struct RunStartAfterAPlateInstrument : ::testing::Test, test::RunWindow {
    static constexpr const char* kPlateSerial = "L5000046";
    test::SimulatedInstrument sim{{"--clock", std::to_string(test::kRunClock), "--instrument",
                                   std::string("96:") + kPlateSerial, "--instrument", std::string("32:") + kPositionsSerial,
                                   "--fault", std::string(kPlateSerial) + ":no-answer:channel=2,word=FLCFG"}};
    test::TempDir results;

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
    }
    void TearDown() override {
        StopAndClose();
        test::EndDeviceServers();
    }
};

TEST_F(RunStartAfterAPlateInstrument, APlateInstrumentsChannelFlagDoesNotRefuseTheThirtyTwoPositionInstrument) {
    ASSERT_TRUE(StartAndConnect(kPlateSerial));
    const MainFormMessages& m = MainForm().Messages;
    ASSERT_FALSE(m.Error_ReadFluorDeviceMask_str.empty());
    ASSERT_NE(std::find(boxes.begin(), boxes.end(), m.Error_ReadFluorDeviceMask_str), boxes.end())
        << "the plate instrument's channel configuration was not read";

    // The plate instrument disconnected in the device list; the server's answer names this
    // window as its owner (asked again until it has reached the list).
    TListDevice_Form* list = form->ListDevice_Form;
    form->ListDevice_submenuClick();
    ASSERT_TRUE(test::WaitUntil([&] {
        const int row = ListRow(kPlateSerial);
        if (row > 0 && RowOwner(list->Grid(), row) == form->Handle()) return true;
        list->QueryServer();
        return false;
    }, 60000));
    list->Grid_Device->setCurrentCell(ListRow(kPlateSerial), 1);
    list->BitBtn_disconnect->click();
    ASSERT_TRUE(test::WaitUntil([&] { return form->StatusPanels[1]->text() == "Instrument OFF"; }, 60000));

    form->ListDevice_submenuClick();
    ASSERT_TRUE(Connect(kPositionsSerial));
    ASSERT_EQ(MainForm().DeviceType, 2);
    MainForm().ResultDir = results.Path().string();
    chosen = results.Path() / "positions.r32";
    ASSERT_TRUE(BuildProtocol(2));
    boxes.clear();
    EXPECT_EQ(PressRun(), RunStartOutcome::Started) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), m.Error_ReadFluorDeviceMask_str), boxes.end());
}

}  // namespace
}  // namespace lumora
