// The service engineer's form against a running lumora-instrument: each compensation table
// read into the memo, edited, saved, opened again, written and read back the same; a text the
// reader would refuse never reaches the instrument; the tube block driven by the buttons.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>

#include "device/block_transfer.h"
#include "device/ui/init_device_form.h"
#include "device/ui/motor_form.h"
#include "optics/crosstalk_tables.h"
#include "platform/paths.h"
#include "shell/text_lines.h"
#include "shell/ui/file_dialog_component.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Counts the exchanges the link makes (every command line reaches the panel).
struct ExchangeCount : MonitorObserver {
    // Atomic because the link is shared with the motor's drive thread, whose commands can add
    // lines while the test thread reads the count.
    std::atomic<int> lines{0};
    void OnMonitorLineAdded(const std::string&, std::size_t) override { ++lines; }
};

// Member order matters: the link is built over form and state, the motor over the link, the dialog
// over both, and destruction runs in reverse, so the dialog goes before what it uses. The
// callbacks installed in SetUp capture this and read openName and saveName at the time of the
// click, so a test sets them just before pressing the button.
struct MotorFormSim : ::testing::Test {
    test::SimulatedInstrument sim{{"--instrument", "96:L5000007", "--clock", "20"}};
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    TMotor_InOut motor{link, MotorTexts{}, MotorHooks{}};
    test::TempDir dir;
    ExchangeCount exchanges;
    std::unique_ptr<TForm_Motor> dialog;
    std::vector<QString> boxes;
    QString openName, saveName;
    int saveAsked = 0;

    // A failed ASSERT here skips the test body, but TearDown still runs, perhaps before the dialog
    // exists; TearDown therefore touches only the link and the motor.
    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        ASSERT_TRUE(SetPlateGeometry(form, 0));
        // The table reads depend on this value: a test that lowers it to 2.0 gets "false" without
        // a single exchange.
        state.OpticsVersion = 3.12;
        state.MotorVersion = 7.10;
        link.Monitoring.SetVisible(true);
        link.Monitoring.SetObserver(&exchanges);
        MainForm().ResultDir = dir.Path().string();
        const auto frames = std::filesystem::path(std::getenv("LUMORA_DATA_DIR")) / "Timer.bmp";
        dialog = std::make_unique<TForm_Motor>(link, motor, std::filesystem::path(), frames);
        dialog->Tables = DeviceCompensationTables(link);
        // Messages are collected instead of shown, so no modal box can block the test and each
        // test can count what the form said.
        dialog->ShowTableMessage = [this](const QString&, const QString& text) { boxes.push_back(text); };
        dialog->ChooseOpenFile = [this](const ui::FileDialogComponent&) { return openName; };
        // Counting the calls lets a test prove that the chooser was not opened at all, which an
        // empty file name alone would not show.
        dialog->ChooseSaveFile = [this](const ui::FileDialogComponent& d) {
            ++saveAsked;
            EXPECT_EQ(d.InitialDir(), QString::fromStdString(dir.Path().string()));
            return saveName;
        };
        dialog->show();
    }
    void TearDown() override {
        // The counter is declared after the link and so destroyed before it; detaching it first
        // keeps the link from calling a dead observer, also for lines added during Terminate.
        link.Monitoring.SetObserver(nullptr);
        motor.Terminate(std::chrono::seconds(30));
    }

    QString Path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

    // Selecting a different table empties the memo, so the click must come before the read. A
    // failed read is only a non-fatal EXPECT: the caller goes on with whatever text the memo then
    // holds.
    std::string ReadBack(QRadioButton* table) {
        table->click();
        dialog->Read_Button->click();
        EXPECT_EQ(dialog->Label_Read->text(), "true");
        return dialog->MemoText();
    }

    // Goes straight to the link, past the form, so the answer is the instrument's own and not the
    // form's idea of it.
    std::string Ask(const std::string& command, int target) {
        std::string answer;
        link.SendDeviceCommand(command, answer, target);
        return answer;
    }
};

TEST_F(MotorFormSim, EachTableReadsEditsSavesOpensWritesAndReadsBackTheSame) {
    struct Case {
        QRadioButton* table;
        const char* extension;
        std::size_t lines;
        std::string from, to;
        bool last;  // edit the last occurrence (the matrix's last well)
    };
    // Each replacement has the length of the text it replaces and stays within what the reader
    // accepts, so the write must succeed and the only difference to read back is the value itself.
    const std::vector<Case> cases = {
        {dialog->Spectral_Button, ".cor", 7, "Fam 0\t 1.000 0.000", "Fam 0\t 1.000 0.125", false},
        {dialog->Optical_Button, ".crs", 96, " 1.000", " 0.750", true},
        {dialog->Unequal_Button, ".une", 7, "Hex 1\t 1.000 2000", "Hex 1\t 0.800 1500", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string original = ReadBack(c.table);
        ASSERT_EQ(static_cast<std::size_t>(CountLines(original)), c.lines);
        std::string edited = original;
        const std::size_t at = c.last ? edited.rfind(c.from) : edited.find(c.from);
        // Without this stop, replace would throw out_of_range for npos instead of naming the
        // missing text.
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, c.from.size(), c.to);
        // The text widget separates lines with a bare LF while MemoText returns CRLF, so the text
        // is converted on the way in and still compares equal to edited afterwards.
        dialog->Memo->setPlainText(QString::fromStdString(edited).replace("\r\n", "\n"));

        // Saved under the chosen name with the table's extension, byte for byte the memo.
        saveName = Path("table.txt");
        dialog->SaveDoc_Button->click();
        const auto file = dir / (std::string("table") + c.extension);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(test::ReadFileBytes(file), edited);

        // Emptied first, so that the text found after opening can only have come from the file.
        dialog->Clear_Button->click();
        EXPECT_TRUE(dialog->MemoText().empty());
        openName = QString::fromStdString(file.string());
        dialog->OpenDoc_Button->click();
        EXPECT_EQ(dialog->MemoText(), edited);
        dialog->Write_Button->click();
        EXPECT_EQ(dialog->Label_Write->text(), "true");
        EXPECT_FALSE(dialog->Label_Write->isHidden());

        // Emptied again, so that the final comparison sees the instrument's table and not the text
        // just written.
        dialog->Clear_Button->click();
        EXPECT_EQ(ReadBack(c.table), edited);
    }
    // The message is evaluated only when the expectation fails, so front() is not reached with an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

TEST_F(MotorFormSim, AFileTheReaderWouldRefuseIsRefusedBeforeAnythingIsSent) {
    const std::string spectral = ReadBack(dialog->Spectral_Button);
    const std::string unequal = ReadBack(dialog->Unequal_Button);
    const std::string matrix = ReadBack(dialog->Optical_Button);
    const std::string fourLines = spectral.substr(0, spectral.find("R610"));
    std::string tooHigh = spectral;
    tooHigh.replace(tooHigh.find("1.000"), 5, "2.500");
    std::string channel8 = unequal;
    channel8.replace(channel8.find("Hex 1"), 5, "Hex 8");
    std::string negativeLevel = unequal;
    // Five characters give way to six, so the text grows by one and only the sign of the level
    // changes.
    negativeLevel.replace(negativeLevel.find(" 2000"), 5, " -2000");
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += GetLine(spectral, 0) + "\r\n";
    // Drops the last line. Searching from size - 3 skips the closing CRLF and finds the one before
    // it, and + 2 keeps that one: "a\r\nb\r\n" has size 6, the search from 3 finds 1, and the
    // first 3 characters, "a\r\n", remain.
    const std::string wellMissing = matrix.substr(0, matrix.rfind("\r\n", matrix.size() - 3) + 2);
    std::string valueTooLow = matrix;
    valueTooLow.replace(valueTooLow.find(" 1.000"), 6, " 0.050");
    struct Case {
        QRadioButton* table;
        std::string text;
    };
    // The too low matrix value stays last, because the message checked after the loop is the one
    // this case leaves in boxes.
    const std::vector<Case> cases = {
        {dialog->Spectral_Button, fourLines}, {dialog->Spectral_Button, sixteen},
        {dialog->Spectral_Button, tooHigh},   {dialog->Unequal_Button, channel8},
        {dialog->Unequal_Button, negativeLevel}, {dialog->Optical_Button, wellMissing},
        {dialog->Optical_Button, valueTooLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        c.table->click();
        test::WriteFileBytes(dir / "bad.cor", c.text);
        openName = Path("bad.cor");
        dialog->OpenDoc_Button->click();
        // Opening takes the text unchecked, whatever the table or extension; the refusal has to
        // come from Write.
        ASSERT_EQ(dialog->MemoText(), c.text);
        boxes.clear();
        const int sent = exchanges.lines;
        dialog->Write_Button->click();
        EXPECT_EQ(dialog->Label_Write->text(), "false");
        EXPECT_EQ(exchanges.lines, sent) << "nothing reached the instrument";
        EXPECT_EQ(boxes.size(), 1u);
    }
    EXPECT_EQ(boxes.back(), "Invalid file format!\r\nline 1: five values between 0.1 and 2 are expected");
    // The instrument kept its tables.
    EXPECT_EQ(ReadBack(dialog->Spectral_Button), spectral);
    EXPECT_EQ(ReadBack(dialog->Unequal_Button), unequal);
    EXPECT_EQ(ReadBack(dialog->Optical_Button), matrix);
}

TEST_F(MotorFormSim, SwitchingTablesEmptiesTheMemoAndAnEmptyMemoIsNeitherWrittenNorSaved) {
    ReadBack(dialog->Spectral_Button);
    ASSERT_FALSE(dialog->MemoText().empty());
    dialog->Optical_Button->click();
    EXPECT_TRUE(dialog->Memo->toPlainText().isEmpty()) << "a spectral text is never written as the matrix";

    const int sent = exchanges.lines;
    dialog->Write_Button->click();
    // An empty memo gives a third outcome besides "true" and "false": the label is shown but has
    // no text.
    EXPECT_FALSE(dialog->Label_Write->isHidden());
    EXPECT_TRUE(dialog->Label_Write->text().isEmpty());
    dialog->SaveDoc_Button->click();
    EXPECT_EQ(saveAsked, 0);
    EXPECT_EQ(exchanges.lines, sent);

    // Below the optics firmware that keeps the tables, nothing is asked and the read fails.
    state.OpticsVersion = 2.0;
    dialog->Spectral_Button->click();
    dialog->Read_Button->click();
    EXPECT_EQ(dialog->Label_Read->text(), "false");
    EXPECT_TRUE(dialog->Memo->toPlainText().isEmpty());
    // Still compared with the count taken before the empty write, so it covers the write, the save
    // and this read together.
    EXPECT_EQ(exchanges.lines, sent);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MotorFormSim, ATableTheInstrumentHoldsOutOfRangeReadsAsFalseWithTheFormatBox) {
    // A spectral block of three entries, stored in the instrument behind the form's back.
    DeviceBlock block{};
    block[30] = 3;
    ASSERT_TRUE(BlockTransfers(link).WriteDeviceBlock(block, TableStoreCommand(kSpectralBlock)));
    // Old text is put in so that the empty memo below proves that a failed read clears it. No
    // table button is clicked, as the form starts on the spectral table.
    dialog->Memo->setPlainText("left from before");
    dialog->Read_Button->click();
    EXPECT_EQ(dialog->Label_Read->text(), "false");
    EXPECT_TRUE(dialog->Memo->toPlainText().isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString(), form.Messages.Invalid_FormatSpectral_str);
}

TEST_F(MotorFormSim, TheBlockButtonsDriveTheTubeBlockThroughTheDriveThread) {
    // Idle is tested first, so the position is asked only once the drive has finished, and both
    // must hold in the same poll.
    auto settled = [&](const char* place) {
        return test::PollUntil([&] { return motor.Idle() && Ask("MPLC", kTargetMotor) == place; },
                               std::chrono::seconds(60));
    };
    dialog->Open_Button->click();
    EXPECT_EQ(motor.MotorCommand(), MotorCode::Open);
    // A second button while the block moves is ignored.
    dialog->Close_Button->click();
    EXPECT_EQ(motor.MotorCommand(), MotorCode::Open);
    EXPECT_TRUE(settled("0")) << "the block is out";
    dialog->Close_Button->click();
    EXPECT_TRUE(settled("2")) << "the block is in and pressed";
    dialog->OUT_Button->click();
    EXPECT_TRUE(settled("0"));
    dialog->IN_Button->click();
    // IN ends at "1", short of the pressed position "2" that Close reaches.
    EXPECT_TRUE(settled("1"));
}

TEST_F(MotorFormSim, InitialisationOpensTheWaitDialogModally) {
    bool waitDialog = false;
    // Neither Accepted (1) nor Rejected (0), so a dialog that never ran cannot pass for a result.
    int result = -1;
    // Runs the real modal loop and hands its result back to the form, keeping a copy for the
    // checks below.
    dialog->RunInitDialog = [&](QDialog& d) {
        waitDialog = qobject_cast<TForm_InitDevice*>(&d) != nullptr;
        result = d.exec();
        return result;
    };
    dialog->Init_Motor->click();
    EXPECT_TRUE(waitDialog);
    EXPECT_EQ(result, QDialog::Accepted) << "the simulated drives initialise";
    // Null means that no override cursor is left on the application's stack once initialisation
    // has ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace lumora
