// The XML plate import driven through the protocol frame's button and the pending job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "protocol/plate_placement.h"
#include "protocol/ui/frame_fixture.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using test::FrameTest;
using test::kQual;
using test::kQuant;

// The fixture swaps the frame's file dialog and message box for lambdas, so a click on the import
// button runs to its end with no modal window. A test sets `chosen` before the click and reads
// `messages` and `icons` after it.
class ImportTest : public FrameTest {
protected:
    void SetUp() override {
        // The base set-up runs first because it creates the frame that the next lines write to. It
        // also fills the test table whose names, such as FluA, the imported files refer to.
        FrameTest::SetUp();
        frame->Box_NameOperator->addItem("Guest");
        frame->AskImportFile = [this](const QString&, const QString&) { return chosen; };
        // A message adds one entry to both lists, so their indexes match only while a test clears
        // them together. A test that clears just `messages` has to read the newest icon with
        // back().
        frame->ShowMessage = [this](QMessageBox::Icon icon, const QString&, const QString& text) {
            messages << text;
            icons.push_back(icon);
        };
    }
    void TearDown() override {
        // Import flags set in Params belong to the main form, not to the frame, so they are put
        // back to their defaults before the frame goes.
        MainForm().Params = PARAM_STR();
        FrameTest::TearDown();
    }
    // The path the replaced dialog returns; an empty one stands for a cancelled dialog. The lambda
    // reads it at the time of the click, so a test can change it between two imports.
    QString chosen;
    QStringList messages;
    std::vector<QMessageBox::Icon> icons;
};

TEST_F(ImportTest, A384WellPlateFromTheButton) {
    // The plate file of the protocol core tests, beside this folder.
    chosen = QString::fromStdString((std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / ".." / "fixtures" / "plate_384.xml").string());
    ASSERT_TRUE(frame->Import_Protocol->isEnabled());
    QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    const ProtocolState& s = frame->State;
    EXPECT_EQ(MainForm().DeviceType, 1) << "the file's plate kind became the plate type";
    EXPECT_EQ(frame->TypeProtocol->currentIndex(), 1);
    // A 384-well plate has 16 rows of 24 wells; the grid shows one row more than that.
    EXPECT_EQ(frame->Grid_Plate->rowCount(), 17);
    EXPECT_EQ(s.ProtocolRowCount, 384);
    EXPECT_EQ(PlacedWellCount(s), 384);
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "LIS-2041");
    EXPECT_EQ(ImportedPlateCode, "PL-384-0007");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 7), "Sample'_'007");
    // The protocol rows run along the plate rows here: 24 wells to a row put rows 1 to 24 in A1 to
    // A24, and row 25 starts B.
    EXPECT_EQ(frame->Grid_Protocol->CellText(0, 25), "B1") << "row 25 sits in the first well of row B";
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 1), "0");
    EXPECT_DOUBLE_EQ(s.Tube_Conc[0][3], 1e6);
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 5), "2");
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 6), "3");
    // Grid cells hold text, and the test column holds the index into Test_Table, so the expected
    // value is the index turned into text and not the test's name.
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 100), std::to_string(kQual));
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 2), std::to_string(kQuant));
    // The patient records are counted apart from the tubes: 380 of them for 384 filled wells.
    // ASSERT is needed because back() on an empty vector is undefined.
    ASSERT_EQ(NextRunMedicInfo.size(), 380u);
    EXPECT_EQ(NextRunMedicInfo.back().patient, "Patient 384");
    EXPECT_FALSE(frame->Auto_Fill->isChecked());
    EXPECT_TRUE(frame->Free_Order->isChecked());
    EXPECT_FALSE(frame->Order_Pump->isEnabled()) << "its order would re-place the imported tubes";
    EXPECT_TRUE(frame->Apply_Button->isEnabled());
    // A picture is saved only when the environment names a folder for it. The events are processed
    // after the resize so that the grab shows the new layout.
    if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR")) {
        frame->resize(1500, 900);
        QApplication::processEvents();
        frame->grab().save(QString::fromStdString((std::filesystem::path(dir) / "import_384.png").string()));
    }
}

// The plate code is the file's own: a list-form file, which names no plate, leaves none, also
// when it keeps the plate kind of the file before it.
TEST_F(ImportTest, AListFormFileLeavesNoPlateCodeOfTheFileBefore) {
    chosen = QString::fromStdString((std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / ".." / "fixtures" / "plate_384.xml").string());
    QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // This is the precondition of the second half: had the first file left no code, the empty code
    // expected at the end would prove nothing.
    ASSERT_EQ(ImportedPlateCode, "PL-384-0007");
    test::TempDir dir;
    // The list form gives its wells as separate elements with a well name. Its create_plate
    // element carries the code PL-9, yet the test expects an empty code, so that attribute must
    // not be taken over either.
    test::WriteFileBytes(dir / "list.xml",
                         "<protocol protocol_name=\"L-5\"><t number=\"A2\"><id>S1</id><test>FluA</test>"
                         "<tube_type>2</tube_type><concentration>-</concentration></t><create_plate code=\"PL-9\"/></protocol>");
    chosen = QString::fromStdString((dir / "list.xml").string());
    QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // The value 1 comes from the first file; the base set-up had chosen plate kind 0.
    EXPECT_EQ(MainForm().DeviceType, 1) << "the list form keeps the plate";
    EXPECT_EQ(frame->Edit_NumProtocol->text(), "L-5");
    EXPECT_EQ(ImportedPlateCode, "");
}

// Names the program's files cannot hold are named in one warning and held with "?" for those
// characters; the patient records' fields, which the result file keeps whole, stay whole.
TEST_F(ImportTest, NamesTheCodePageCannotHoldAreNamedAndPatientFieldsStayWhole) {
    test::TempDir dir;
    struct Case {
        const char* file;
        std::string text;
        // The list runs from the plate code over the plate's id to the sample names. "Ωmega"
        // stands in both a cell and a sample record but is listed once, and the Cyrillic name is
        // missing because it can be held.
        std::string names;          // the warning's list
        std::string number, first;  // the protocol number and the first identifier
    } cases[] = {
        {"plate.xml",
         "<p><create_plate size_x=\"12\" size_y=\"8\" id=\"J-Ω\" code=\"PL-ø\"><cell x=\"1\" y=\"1\" "
         "name=\"Ωmega\"><t id=\"FluA\"/></cell><cell x=\"2\" y=\"1\" name=\"Проба\"><t id=\"FluA\"/>"
         "</cell></create_plate><sample name=\"Ωmega\" patient=\"Zoë Ω\" /></p>",
         "PL-ø, J-Ω, Ωmega", "J-?", "?mega"},
        {"list.xml",
         "<protocol protocol_name=\"L-Ω\"><t number=\"A2\"><id>SΩ</id><test>FluA</test>"
         "<tube_type>2</tube_type><concentration>-</concentration></t><create_plate/></protocol>",
         "L-Ω, SΩ", "L-?", "S?"},
    };
    // Both cases run on the same frame, so both lists are emptied first; otherwise index 0 would
    // still be the message of the case before.
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / c.file, c.text);
        chosen = QString::fromStdString((dir / c.file).string());
        messages.clear();
        icons.clear();
        QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1) << c.file;
        EXPECT_EQ(icons[0], QMessageBox::Warning);
        EXPECT_EQ(messages[0].toStdString(), frame->State.Texts.NamesNotHeld_str + " " + c.names);
        EXPECT_EQ(frame->Edit_NumProtocol->text().toStdString(), c.number);
        EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 1), c.first);
    }
    // The plate form's records: the name finds its tube, the other fields are the file's.
    chosen = QString::fromStdString((dir / "plate.xml").string());
    // The list file was imported last and replaced the protocol, so the plate file is read once
    // more before its records are checked.
    QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
    EXPECT_EQ(ImportedPlateCode, "PL-?");
    EXPECT_EQ(frame->State.Grid.Cell(GridCol::Name, 2), "Проба");
    ASSERT_EQ(NextRunMedicInfo.size(), 1u);
    // The record's name is changed in the same way as the tube's, so the two still match; a name
    // left as "Ωmega" would find no tube called "?mega".
    EXPECT_EQ(NextRunMedicInfo[0].name, "?mega");
    EXPECT_EQ(NextRunMedicInfo[0].patient, "Zoë Ω");
}

TEST_F(ImportTest, ARefusedFileLeavesTheProtocolOnScreen) {
    WithDialog([&](TAddBlockPump_Form& d) {
        ChooseTest(d, kQual);
        SetCount(d.Edit_NumSample, 5);
        QTest::mouseClick(d.Ok_Button, Qt::LeftButton);
    });
    ASSERT_GT(frame->State.ProtocolRowCount, 0);
    // This has to be a copy. A reference would follow whatever the import did to the state, and
    // the comparisons below would pass in any case.
    const ProtocolState before = frame->State;
    // The patient records and the plate code live outside State, so they get marker values that
    // none of the files contains; an import that stored part of its data before failing would
    // overwrite them.
    NextRunMedicInfo = {Medic_Info{.patient = "kept"}};
    ImportedPlateCode = "OLD";
    test::TempDir dir;
    // The three files fail at different stages: one breaks off inside a cell on its third line,
    // one is well-formed but names a test the table lacks, and one uses an external entity. The
    // first two ask for a 24 by 16 plate, so a half-done import would also show as plate kind 1.
    struct Case {
        std::string name, text, expected;
    } cases[] = {
        {"cut.xml", "<plate>\n<create_plate size_x=\"24\" size_y=\"16\" code=\"X\">\n<cell x=\"1\" y=\"1\"", "cut.xml\", line 3"},
        {"unknown.xml",
         "<plate><create_plate size_x=\"24\" size_y=\"16\" code=\"X\"><cell x=\"1\" y=\"1\" name=\"a\"><t id=\"Zika\"/>"
         "</cell></create_plate><sample name=\"a\" patient=\"new\"/></plate>",
         "Zika"},
        {"entity.xml", "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p><create_plate/>&e;</p>", "entity.xml"},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / c.name, c.text);
        chosen = QString::fromStdString((dir / c.name).string());
        messages.clear();
        QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(c.expected))) << messages[0].toStdString();
        // The icons are not cleared in this loop, so the newest one is read.
        EXPECT_EQ(icons.back(), QMessageBox::Critical);
        EXPECT_EQ(frame->State.Grid, before.Grid) << c.name;
        EXPECT_EQ(frame->State.Plate_Map, before.Plate_Map) << c.name;
        EXPECT_EQ(MainForm().DeviceType, 0) << c.name;
        EXPECT_EQ(ImportedPlateCode, "OLD");
        EXPECT_EQ(NextRunMedicInfo.front().patient, "kept");
    }
    // A cancelled choice changes nothing and says nothing.
    chosen.clear();
    messages.clear();
    QTest::mouseClick(frame->Import_Protocol, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(frame->State.Grid, before.Grid);
}

TEST_F(ImportTest, APendingJobTakesItsFileWithoutTheDialog) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "p.xml",
                         "<p><create_plate size_x=\"12\" size_y=\"8\" id=\"7\"><cell x=\"2\" y=\"1\" name=\"S\">"
                         "<t id=\"FluA\"/></cell></create_plate></p>");
    chosen = "never asked";
    // ADD_FAILURE is used because the lambda must return a string, while the ASSERT macros return
    // nothing.
    frame->AskImportFile = [](const QString&, const QString&) -> QString {
        ADD_FAILURE() << "the dialog was shown";
        return {};
    };
    MainForm().Params.Import = true;
    MainForm().Params.ImportFile = (dir / "p.xml").string();
    MainForm().Params.ImportAutoApply = true;
    // The handler is called directly because its result matters here, and a mouse click would not
    // hand it back.
    ASSERT_TRUE(frame->Import_ProtocolClick());
    // The file counts wells from 1 and the map from 0: x=2, y=1 becomes row 0, column 1. The value
    // 1 is the first protocol row.
    EXPECT_EQ(frame->State.Plate_Map[0][1], 1);
    EXPECT_EQ(Run_PumpEnable[1], 1) << "the apply-after-import flag applied the protocol";
    EXPECT_EQ(Run_TypeTest[1], kQual);
    MainForm().Params.ImportFile = (dir / "gone.xml").string();
    EXPECT_FALSE(frame->Import_ProtocolClick());
    // `messages` was not cleared after the first import, so a count of one also shows that the
    // successful import said nothing.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "File is absent!");
}

}  // namespace
}  // namespace lumora
