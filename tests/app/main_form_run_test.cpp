// The main window's run messages: the last saved measurement under the instrument's key and
// the saturation warning, sent over the message bus as another program would.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QTest>

#include "app/main_form_fixture.h"
#include "device/instrument_state.h"
#include "platform/registry.h"
#include "platform/winmsg.h"
#include "programs/ui/program_page.h"
#include "run/run_polling.h"
#include "run/manual_measure.h"
#include "shell/preferences.h"

namespace lumora {
namespace {

struct MainFormRun : MainFormTest {};

TEST_F(MainFormRun, RunMessagesFromTheBusReachTheirHandlers) {
    auto form = StartArchive();
    Instrument().DeviceSerial = "L5000042";
    std::vector<QString> warnings;
    form->ShowExposureWarningBox = [&](const QString& text) { warnings.push_back(text); };
    ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_LAST_SAVED_MEASURE, 0, 23), platform::SendStatus::Ok);
    ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_EXPOSURE_WARNING, 3, 0), platform::SendStatus::Ok);
    ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_EXPOSURE_WARNING, 3, 1), platform::SendStatus::Ok);
    ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_EXPOSURE_WARNING, 9, 1), platform::SendStatus::Ok);
    ASSERT_TRUE(test::WaitUntil([&] { return warnings.size() == 2; }));
    EXPECT_EQ(warnings[0], QString::fromUtf8("Внимание!   Произошло насыщение канала:  Hex и Fam"));
    EXPECT_EQ(warnings[1], warnings[0]) << "an unknown channel word keeps the text";

    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(platform::RegistryBaseKey) + "\\Parameters_L5000042", false));
    EXPECT_EQ(registry.ReadInteger("LastSavedMeasure"), 23);

    // Frames announced by nobody are not written.
    ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_FRAMES_READY, 0, 40), platform::SendStatus::Ok);
    ASSERT_TRUE(form->ManualMeasureThread());
    EXPECT_FALSE(form->ManualMeasureThread()->FramesPending());
    ASSERT_TRUE(form->OnLineThread());
    EXPECT_TRUE(form->OnLineThread()->Waiting()) << "made waiting with the window";

    // Each camera shot sounds the program folder's shutter sound once.
    std::vector<std::filesystem::path> played;
    form->PlaySound = [&](const std::filesystem::path& wave) { played.push_back(wave); };
    for (int shot = 0; shot < 2; ++shot)
        ASSERT_EQ(platform::PostMessage(form->Handle(), platform::MSG_CAMERA_SOUND, 0, 0), platform::SendStatus::Ok);
    ASSERT_TRUE(test::WaitUntil([&] { return played.size() == 2; }));
    EXPECT_EQ(played[0], std::filesystem::path(Application_Dir) / "CAMERA.wav");
    EXPECT_EQ(played[1], played[0]);
    EXPECT_TRUE(std::filesystem::exists(played[0])) << "the program folder is given the sound with the installed data";
    Instrument().DeviceSerial.clear();
}

// Typing into the volume field: only digits are taken, a volume above 100 becomes 100 before
// the program takes it, and Enter goes on to the comments. The run panel's on-line button
// brings the on-line page forward.
TEST_F(MainFormRun, TheVolumeFieldTakesDigitsUpToOneHundredAndEnterGoesOnToTheComments) {
    auto form = StartArchive();
    form->PageControl1->setCurrentIndex(1);
    form->activateWindow();
    QSpinBox* volume = form->Edit_Volume;
    volume->setFocus();
    struct Case {
        const char* typed;
        int value;
    } cases[] = {{"150", 100}, {"4x5", 45}, {"-7", 7}, {"60 ", 60}};
    for (const Case& c : cases) {
        volume->selectAll();
        QTest::keyClicks(volume, c.typed);
        EXPECT_EQ(volume->value(), c.value) << c.typed;
        EXPECT_EQ(volume->text().toStdString(), std::to_string(c.value)) << c.typed;
    }
    volume->selectAll();
    QTest::keyClicks(volume, "150");
    ASSERT_FALSE(form->ProgramPage1->CurrentProgram().empty());
    EXPECT_EQ(form->ProgramPage1->CurrentProgram().front(), "XPRG 0 100 0") << "the program takes the volume held at 100";
    QTest::keyClick(volume, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->Comments);
    EXPECT_EQ(volume->value(), 100);

    form->View_OnLine->click();
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_EQ(MainForm().WorkStep, 2);
}

TEST_F(MainFormRun, TheRunPanelsVolumeIsCheckedWhenTheFieldIsLeftAndRunNeedsAnInstrument) {
    auto form = StartArchive();
    std::vector<QString> shown;
    form->ShowRunMessage = [&](RunIcon, const QString&, const QString& text) { shown.push_back(text); };
    form->Edit_Volume->setValue(9);
    emit form->Edit_Volume->editingFinished();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].toStdString(), MainForm().Messages.VolumePump_str);
    EXPECT_EQ(form->Edit_Volume->value(), 35);
    form->Edit_Volume->setValue(10);
    emit form->Edit_Volume->editingFinished();
    EXPECT_EQ(shown.size(), 1u);

    // Without an instrument the Run button only says so.
    ASSERT_TRUE(form->RunProgram_Button->isEnabled());
    form->RunProgram_Button->click();
    EXPECT_EQ(form->LastRunStartOutcome, RunStartOutcome::Refused);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].toStdString(), MainForm().Messages.DeviceConnect_str);

    // Nor can the last run be read back: the Analysis page comes, and the same message.
    QAction* read = form->findChild<QAction*>("ReadLastRun_submenu");
    ASSERT_TRUE(read && read->isEnabled());
    read->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].toStdString(), MainForm().Messages.DeviceConnect_str);
}

}  // namespace
}  // namespace lumora
