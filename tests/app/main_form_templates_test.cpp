// The protocol page's whole-protocol buttons in the instrument-mode window: an imported plate
// saved as a template, a new protocol, the template opened again with its program and
// patients, a damaged template refused, and the barcode autorun's template taken without a
// dialog; an imported plate applied with its patients.
#include <gtest/gtest.h>

#include <QFileDialog>

#include "app/main_form_fixture.h"
#include "device/instrument_state.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_template.h"
#include "shell/preferences.h"
#include "shell/ui/file_dialog_component.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

// Two test definitions that name the same program text and differ in their name and Type_Analysis.
// The cells of kPlate refer to them by the ids Alpha and Beta, so renaming a test here without the
// plate breaks the imports below. The first test also expects Count_Test to be 2.
const char* const kTemplateTests =
    "[Alpha v1.0]\r\nName_Test=Alpha\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
    "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 40;XSAV EXAMPLE_1;\r\nType_Analysis=0\r\nhash=\r\n\r\n"
    "[Beta v1.0]\r\nName_Test=Beta\r\nVersion_Test=v1.0\r\nName_Program=EXAMPLE_1\r\n"
    "Text_Program=XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 40;XSAV EXAMPLE_1;\r\nType_Analysis=1\r\nhash=\r\n\r\n";

// Three samples in the first row, listed in the column order 1, 3, 2 so that the file's order
// differs from the plate's. Only two of them have a sample element with a patient; the sample in
// column 3 has none, which is why an import leaves two patient records and not three.
const char* const kPlate =
    "<plate><create_plate size_x=\"12\" size_y=\"8\" id=\"LIS-7\">"
    "<cell x=\"1\" y=\"1\" name=\"Ivanov\"><t id=\"Alpha\"/></cell>"
    "<cell x=\"3\" y=\"1\" name=\"Sidorov\"><t id=\"Alpha\"/></cell>"
    "<cell x=\"2\" y=\"1\" name=\"Petrov\"><t id=\"Beta\"/></cell>"
    "</create_plate><sample name=\"Ivanov\" patient=\"Ivanov I.\"/><sample name=\"Petrov\" patient=\"Petrov P.\"/></plate>";

// Adds a ready instrument-mode window to the base fixture. Questions and frame messages go into
// vectors instead of dialogs, so no test stops at a message box and each can count what was asked.
class MainFormTemplates : public MainFormTest {
protected:
    // The autorun settings are globals that outlive the window. They go back to their defaults
    // here so that a test that turns the autorun on does not change how the next one opens a
    // template.
    void TearDown() override {
        AutoRunSettings = AUTORUN();
        AutoRunActive = false;
        MainFormTest::TearDown();
    }
    // Starts the window by pressing the instrument button of the start-up form, then loads the two
    // test definitions and replaces the message handlers. The caller owns the window; the handlers
    // capture the fixture, whose vectors outlive it.
    std::unique_ptr<TMainForm> StartInstrument() {
        auto form = Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Wren->click();
            return StartupFormResult(startup);
        });
        // The definitions are written after the start because MainForm().TestInfoFile names the
        // file in use. The window has already read its tests by its own means, so ReadTestsFile is
        // called to take the new content.
        test::WriteFileBytes(std::filesystem::path(Application_Dir) / MainForm().TestInfoFile, kTemplateTests);
        form->Create_Protocol1->ReadTestsFile();
        form->Create_Protocol1->ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
            frameMessages.push_back(text);
        };
        // Agrees to whatever is asked: Ok where the box offers it, as for a plain notice,
        // otherwise Yes. Code that asks a question therefore goes on as if the operator had
        // consented.
        form->AskProtocolQuestion = [this](QMessageBox::Icon, const QString&, const QString& text,
                                           QMessageBox::StandardButtons buttons) {
            asked.push_back(text);
            return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        };
        return form;
    }
    // Texts of the protocol questions in the order asked. The tests compare its size after each
    // step, so an unexpected question shows up as a wrong count.
    std::vector<QString> asked;
    std::vector<QString> frameMessages;
};

TEST_F(MainFormTemplates, AProtocolSavedAsTemplateOpensAgainEqual) {
    auto form = StartInstrument();
    ASSERT_EQ(Count_Test, 2);
    TCreate_Protocol& frame = *form->Create_Protocol1;
    test::TempDir dir;
    test::WriteFileBytes(dir / "plate.xml", kPlate);
    // A failed import prints the last message of the frame, which would otherwise be lost since
    // the handler only records it.
    ASSERT_TRUE(frame.Import_ProtocolClick((dir / "plate.xml").string()))
        << (frameMessages.empty() ? std::string() : frameMessages.back().toStdString());
    ASSERT_GE(frame.State.ProtocolRowCount, 2);
    // Copies, not references: the steps below clear and refill the frame's state, and these values
    // are what the reopened template is compared with.
    const StringGrid grid = frame.State.Grid;
    const auto plateMap = frame.State.Plate_Map;
    const MedicInfoList patients = NextRunMedicInfo;
    ASSERT_EQ(patients.size(), 2u);

    form->PageControl1->setCurrentIndex(0);
    // Called by hand because Qt signals a page change only when the index really changes, and page
    // 0 may already be the current one.
    form->PageControl1Change();
    ASSERT_TRUE(form->NewProtocol->isEnabled());
    ASSERT_TRUE(form->Open_Protocol->isEnabled());
    ASSERT_TRUE(form->Save_Protocol->isEnabled());

    // Save: the proposed name, and the template extension in place of the one typed.
    QString proposed, filter;
    // Answers with a result file's extension on purpose: plate.r96 has to be written as plate.t96,
    // and no plate.r96 may appear.
    form->ChooseProtocolTemplateFile = [&](const QString& name, const QString& f, const QString&, const QString&) {
        proposed = name;
        filter = f;
        return QString::fromStdString((dir / "plate.r96").string());
    };
    const std::vector<std::string> program = form->ProgramPage1->CurrentProgram();
    ASSERT_FALSE(program.empty());
    form->Save_Protocol->click();
    EXPECT_TRUE(proposed.startsWith("Template_")) << proposed.toStdString();
    EXPECT_TRUE(filter.endsWith(" *.t96; | *.t96;")) << filter.toStdString();
    const auto templ = dir / "plate.t96";
    ASSERT_TRUE(std::filesystem::exists(templ));
    EXPECT_FALSE(std::filesystem::exists(dir / "plate.r96"));
    const std::string bytes = test::ReadFileBytes(templ);
    // A template holds the protocol with its sample names but no section of measurements.
    EXPECT_EQ(bytes.find("$Results of optical measurements:$"), std::string::npos);
    EXPECT_NE(bytes.find("Petrov"), std::string::npos);
    EXPECT_TRUE(asked.empty());

    // A new protocol asks first, then clears the protocol; with nothing left it asks nothing.
    form->NewProtocol->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].toStdString(), MainForm().Messages.NewProtocol_str);
    // The handler answers the question with consent, so the rows are gone, automatic filling is on
    // again and there is nothing left to apply.
    EXPECT_EQ(frame.State.ProtocolRowCount, 0);
    EXPECT_TRUE(frame.Auto_Fill->isChecked());
    EXPECT_FALSE(frame.Apply_Button->isEnabled());
    EXPECT_EQ(Run_TypePump[0], 0);
    form->NewProtocol->click();
    EXPECT_EQ(asked.size(), 1u);

    // Open: the template's protocol, patients and program come back.
    NextRunMedicInfo.clear();
    // A different program, with volume 20 and 5 cycles instead of 35 and 40, and an empty patient
    // list: if the old values are back after the open, they can only have come from the template.
    form->ProgramPage1->SetCurrentProgram({"XPRG 0 20 0", "XLEV 9000 10 0 0 0 0", "XCYC 5", "XSAV Other"});
    QString openTitle;
    // The open goes through the analysis frame's file dialog, the one used for result files, so
    // the replaced chooser belongs to that frame and its filter lists *.r96.
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent& dialog) {
        openTitle = dialog.Title();
        EXPECT_TRUE(dialog.Filter().contains("(*.r96)")) << dialog.Filter().toStdString();
        return QString::fromStdString(templ.string());
    };
    form->Open_Protocol->click();
    EXPECT_FALSE(openTitle.isEmpty());
    // Template loading is a mode kept in a global. It has to be off again after the open, or it
    // would still be set when the next file is read.
    EXPECT_FALSE(TemplateLoadMode);
    EXPECT_FALSE(MainForm().Params.NoMessages) << "the flag got its value back";
    EXPECT_EQ(frame.State.Grid, grid);
    // Entries past the plate's wells are neither written nor read.
    for (std::size_t k = 0; k < plateMap.size(); ++k)
        for (int w = 0; w < MainForm().TubeCount; ++w)
            ASSERT_EQ(frame.State.Plate_Map[k][static_cast<std::size_t>(w)], plateMap[k][static_cast<std::size_t>(w)])
                << k << " " << w;
    EXPECT_EQ(NextRunMedicInfo, patients);
    EXPECT_EQ(form->ProgramPage1->CurrentProgram(), program);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Application_Dir) / "Template.lma"));
    // Row 0 holds the headings, so row 1 is the first sample.
    EXPECT_EQ(frame.Grid_Protocol->CurrentRow(), 1);
    EXPECT_TRUE(asked.size() == 1u) << "nothing was refused";

    // A template whose test the table lacks says which, and its protocol is not taken.
    std::string renamed = bytes;
    // Only the first occurrence is changed, and the spaces on both sides keep the match to a whole
    // field. The new name makes the file one byte longer.
    const std::size_t beta = renamed.find(" Beta ");
    ASSERT_NE(beta, std::string::npos);
    renamed.replace(beta, 6, " Gamma ");
    test::WriteFileBytes(dir / "gamma.t96", renamed);
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) {
        return QString::fromStdString((dir / "gamma.t96").string());
    };
    form->Open_Protocol->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].contains("Gamma")) << asked[1].toStdString();
    // After an unknown test the protocol is left empty; the one shown before is not kept.
    EXPECT_EQ(frame.State.ProtocolRowCount, 0);
    // The intact template is opened once more so that the next step has a protocol to lose. It
    // raises no question, hence the count stays at 2.
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(templ.string()); };
    form->Open_Protocol->click();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(frame.State.Grid, grid);

    // A damaged template is refused with its name and changes nothing.
    test::WriteFileBytes(dir / "cut.t96", "$Version:$ 8.30 8.3.0.0\r\n$Information about tubes:$ 00\r\n\t0 \t2 21 1");
    // The file has a version line and the start of the tube section, but breaks off inside its
    // first tube line.
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) {
        return QString::fromStdString((dir / "cut.t96").string());
    };
    form->Open_Protocol->click();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[2].contains("cut.t96")) << asked[2].toStdString();
    EXPECT_EQ(frame.State.Grid, grid);
}

// Apply keeps the patient records of an imported plate, though the plate has a sample
// without one; a sample renamed on the protocol loses its record. Apply ends on the page of
// the work step.
TEST_F(MainFormTemplates, ApplyKeepsThePatientsOfAnImportedPlate) {
    auto form = StartInstrument();
    TCreate_Protocol& frame = *form->Create_Protocol1;
    test::TempDir dir;
    test::WriteFileBytes(dir / "plate.xml", kPlate);
    ASSERT_TRUE(frame.Import_ProtocolClick((dir / "plate.xml").string()));
    // The records follow the plate's samples with a patient, so index 1 is the one in column 2;
    // the checks after the renaming rely on this order.
    const MedicInfoList patients = NextRunMedicInfo;
    ASSERT_EQ(patients.size(), 2u);
    ASSERT_EQ(patients[1].name, "Petrov");
    form->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(frame.Apply_Button->isEnabled());
    frame.Apply_Button->click();
    EXPECT_FALSE(frame.Apply_Button->isEnabled());
    EXPECT_EQ(NextRunMedicInfo, patients);
    ASSERT_EQ(MainForm().WorkStep, 1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);

    form->PageControl1->setCurrentIndex(0);
    int petrov = 0;
    // Sample rows run from 1 to ProtocolRowCount inclusive. A result of 0 means not found, since
    // row 0 is the heading.
    for (int row = 1; row <= frame.State.ProtocolRowCount; ++row)
        if (frame.State.Grid.Cell(GridCol::Name, row) == "Petrov") petrov = row;
    ASSERT_GT(petrov, 0);
    frame.State.Grid.Cell(GridCol::Name, petrov) = "Petrova";
    // The cell was written straight into the state, past the grid's editing, so the button has to
    // be refreshed by hand. It was disabled by the first Apply, and Qt ignores click() on a
    // disabled button.
    frame.UpdateApplyButton();
    frame.Apply_Button->click();
    // The renamed sample no longer matches its record, so only the first patient is left.
    EXPECT_EQ(NextRunMedicInfo, MedicInfoList{patients[0]});
}

TEST_F(MainFormTemplates, TheBarcodeAutorunTakesItsTemplateWithoutADialog) {
    auto form = StartInstrument();
    TCreate_Protocol& frame = *form->Create_Protocol1;
    test::TempDir dir;
    test::WriteFileBytes(dir / "plate.xml", kPlate);
    ASSERT_TRUE(frame.Import_ProtocolClick((dir / "plate.xml").string()));
    const StringGrid grid = frame.State.Grid;
    // A name without an extension: the save adds one, and the autorun below asks for auto.t96.
    form->ChooseProtocolTemplateFile = [&](const QString&, const QString&, const QString&, const QString&) {
        return QString::fromStdString((dir / "auto").string());
    };
    form->Save_Protocol->click();
    form->NewProtocol->click();
    ASSERT_EQ(frame.State.ProtocolRowCount, 0);

    int dialogs = 0;
    // Counts the times the operator is asked; the empty name stands for a cancelled dialog.
    form->AnalysisPCR1->ChooseOpenFile = [&](const ui::FileDialogComponent&) {
        ++dialogs;
        return QString();
    };
    // The settings alone are not enough. They are filled in first, and the open still shows the
    // dialog until AutoRunActive is set as well.
    AutoRunSettings.Enabled = true;
    AutoRunSettings.NameProtocol = (dir / "auto.t96").string();
    // Outside an autorun the operator chooses.
    form->Open_Protocol->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame.State.ProtocolRowCount, 0);
    AutoRunActive = true;
    form->Open_ProtocolClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame.State.Grid, grid);
}

// The template's save dialog names what it saves, a protocol, in its title and its filter, and
// opens in the results folder; cancelled, it writes nothing there.
TEST_F(MainFormTemplates, TheTemplatesSaveDialogAsksForAProtocolInTheResultsFolder) {
    auto form = StartInstrument();
    form->PageControl1->setCurrentIndex(0);
    form->PageControl1Change();
    ASSERT_TRUE(form->Save_Protocol->isEnabled());
    test::TempDir dir;
    MainForm().ResultDir = dir.Path().string();
    QString title, folder;
    QStringList filters;
    // Has to be set up before the click: the click does not return until the modal dialog is
    // closed. ChooseProtocolTemplateFile is left alone here so that the real dialog appears.
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        folder = dialog.directory().absolutePath();
        dialog.reject();
    });
    form->Save_Protocol->click();
    EXPECT_EQ(title.toStdString(), "Choose the file to save the optical measurement protocol");
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].toStdString(), "Optical measurement protocol: *.t96 (*.t96)");
    // Both paths are resolved first, because the temporary folder may be reached through a
    // symbolic link and the dialog may report it differently.
    EXPECT_EQ(std::filesystem::weakly_canonical(folder.toStdString()), std::filesystem::weakly_canonical(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace lumora
