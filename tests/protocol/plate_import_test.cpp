// The XML plate reader, the placement of a file's cells in the tubes of their tests and the
// import into the protocol grids, over small plate files made for each case.
#include "protocol/plate_import.h"

#include <gtest/gtest.h>

#include "platform/xml.h"
#include "protocol/plate_tubes.h"
#include "protocol/plate_placement.h"
#include "protocol/protocol_editing.h"
#include "protocol_fixture.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using test::MakeState;
using test::MakeTest;

// Positions in the test table. The Test column of the grids holds the same numbers as text, so
// SetUp has to fill exactly these entries.
enum : int { kFlu = 0, kHla = 1, kRhd = 2, kBio = 3, kFluB = 4 };

// Holds the test table, the reader's input and the protocol on screen that the cases share. Read
// stops after the file has been turned into tube lines; Import goes on to place them in a
// protocol, so only Import can show wells, grid rows and the final message.
class PlateImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        tests[kFlu] = MakeTest("FluA", TestKind::Qualitative, 0x21);
        tests[kHla] = MakeTest("HLA-DQ", TestKind::Hla, 0x1111);
        tests[kHla].Hla.Count_tubes = 4;
        // One line per tube, matching Count_tubes. KBM is in every tube, so a cell's tube can be
        // told only by its other probes; the fourth tube has no probe on its second channel.
        tests[kHla].Hla.Tube_Names = "DQ2;DQ8;KBM;\r\nDQ5;DQ6;KBM;\r\nDQ7;DQ9;KBM;\r\nDQ4;-;KBM;\r\n";
        tests[kRhd] = MakeTest("RhD", TestKind::Rhd, 0x111);
        tests[kRhd].Rhd.Count_tubes = 2;
        tests[kRhd].Rhd.Tube_Names = "RHD7;RHD10;IC;\r\nRHD5;-;IC;\r\n";
        tests[kBio] = MakeTest("Flora", TestKind::Biocenose, 0x1111);
        tests[kBio].Num_Biocenose = 0;
        tests[kBio].Names_Biocenose = "Lacto\r\nGard\r\nCand\r\nTotal\r\n";
        // One entry per tube, each byte a position in Names_Biocenose counted from 1, the low byte
        // being the first channel. 0x0302 gives name 2 and then name 3, "Gard;Cand;", and 0x04
        // gives "Total;" alone.
        tests[kBio].Index_Biocenose = {0x0201, 0x0403, 0x04, 0x0302};
        tests[kFluB] = MakeTest("FluB", TestKind::Qualitative, 0x201);
        input.Tests = &tests;
        input.TestCount = 5;
        input.Operator = "Ivanova";
        input.Texts.ErrorImportFormat_str = "Bad plate file";
        input.Texts.TestAbsent_str = "No test";
        input.Texts.AbsentResearch_str = "No research";
        input.Texts.Warning_OperatorProfile_str = "Another operator";
        current = MakeState(test::Plate96());
        current.Texts = input.Texts;
    }
    PlateRead Read(const std::string& xml) { return ReadPlateXmlText(xml, "plate.xml", input); }
    // An instrumentKind of -1 stands for no connected instrument, so the file may bring a plate of
    // any size.
    PlateImport Import(const std::string& xml, int instrumentKind = -1) {
        return ImportPlateText(xml, "plate.xml", current, input, instrumentKind);
    }
    static std::string Plate(const std::string& attributes, const std::string& cells, const std::string& samples = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plate>\n<create_plate " + attributes + ">\n" + cells +
               "</create_plate>\n" + samples + "</plate>\n";
    }
    TestTable tests;
    PlateReadInput input;
    ProtocolState current;
};

// The kind follows from the two sizes. A pair that fits no plate, such as 10 by 10, and a size
// that is not a number both give kind 0 instead of a refusal. The id attribute wins over plate as
// the protocol number, and the code loses its outer spaces.
TEST_F(PlateImportTest, PlateKindProtocolNumberAndCode) {
    struct Case {
        const char* attributes;
        int kind;
        const char* number;
        const char* code;
    } cases[] = {
        {"size_x=\"12\" size_y=\"8\"", 0, "", ""},
        {"size_x=\"10\" size_y=\"10\" plate=\"P-7\"", 0, "P-7", ""},
        {"size_x=\"24\" size_y=\"16\" plate=\"P-7\" id=\"N12\" code=\"  BC-55 \"", 1, "N12", "BC-55"},
        {"size_x=\"8\" size_y=\"4\"", 2, "", ""},
        {"size_x=\"8\" size_y=\"6\"", 3, "", ""},
        {"size_x=\"16\" size_y=\"12\"", 4, "", ""},
        {"size_x=\"twelve\" size_y=\"8\"", 0, "", ""},
    };
    for (const Case& c : cases) {
        const PlateRead read = Read(Plate(c.attributes, "<cell x=\"1\" y=\"1\" name=\"S1\"><t id=\"FluA\"/></cell>"));
        ASSERT_TRUE(read.Placeable) << c.attributes << ": " << read.Refusal;
        EXPECT_TRUE(read.PlateForm);
        EXPECT_EQ(read.PlateKind, c.kind) << c.attributes;
        EXPECT_EQ(read.NumProtocol, c.number) << c.attributes;
        EXPECT_EQ(read.PlateCode, c.code) << c.attributes;
    }
}

TEST_F(PlateImportTest, CellsGiveWellsSamplesAndTests) {
    const std::string cells =
        "<cell x=\"3\" y=\"2\" name=\"Ann  Lee\"><test id=\"FluA\"/></cell>\n"
        "<other/>\n"
        "<cell x=\"12\" y=\"8\" name=\"S2\"><t id=\"FluB\"/></cell>\n";
    PlateRead read = Read(Plate("size_x=\"12\" size_y=\"8\"", cells));
    ASSERT_TRUE(read.Placeable) << read.Refusal;
    ASSERT_EQ(read.Lines.size(), 2u);
    // x is the column and y the row, so x=3, y=2 is B3. Each space of the name becomes '_' with
    // its quotes, hence two of them in a row here. Without a sample element the tube gets type 2
    // and concentration -1.
    EXPECT_EQ(read.Lines[0], (TubeLine{"B3", "Ann'_''_'Lee", "FluA", "2", "-1"}));
    EXPECT_EQ(read.Lines[1].Well, "H12");
    // " auto " places the cells in document order; " rows " is no mode and reads x and y.
    read = Read(Plate("size_x=\"12\" size_y=\"8\" cells_placement=\" auto \"", cells));
    ASSERT_EQ(read.Lines.size(), 2u);
    EXPECT_EQ(read.Lines[0].Well, "A1");
    // The element between the two cells is passed over and uses up no position; otherwise this
    // cell would be in A3.
    EXPECT_EQ(read.Lines[1].Well, "A2");
    read = Read(Plate("size_x=\"12\" size_y=\"8\" cells_placement=\" rows \"", cells));
    ASSERT_EQ(read.Lines.size(), 2u);
    EXPECT_EQ(read.Lines[0].Well, "B3");
}

TEST_F(PlateImportTest, SamplesMarkStandardsAndControlsAndGivePatientRecords) {
    const std::string cells =
        "<cell x=\"1\" y=\"1\" name=\"St 1\"><t id=\"FluA\"/></cell>"
        "<cell x=\"1\" y=\"2\" name=\"Kp\"><t id=\"FluA\"/></cell>"
        "<cell x=\"1\" y=\"3\" name=\"Both\"><t id=\"FluA\"/></cell>"
        "<cell x=\"1\" y=\"4\" name=\"P1\"><t id=\"FluA\"/></cell>";
    const std::string samples =
        "<sample type=\"standard\" name=\"St 1\"><cell><channel name=\"Fam\" concentration=\"1,5\"/>"
        "<channel name=\"Rox\" concentration=\"7\"/><channel name=\"Rox\" concentration=\"20\"/>"
        "<channel name=\"Tamra\" concentration=\"x\"/></cell></sample>"
        "<sample type=\"standard\" name=\"Both\"><cell><channel name=\"Hex\" concentration=\"3\"/></cell></sample>"
        "<sample type=\"standard\" name=\"Both\"><cell><channel name=\"Hex\" concentration=\"9\"/></cell></sample>"
        "<sample type=\"control+\" name=\"Kp\" patient=\"Ctl\"/>"
        "<sample type=\"control+\" name=\"Both\"/>"
        "<sample name=\"P1\" patient=\"Petrov\" age=\"40\" sex=\"m\" date=\"1.2.2024\" note=\"fasting\"/>";
    const PlateRead read = Read(Plate("size_x=\"12\" size_y=\"8\"", cells, samples));
    ASSERT_TRUE(read.Placeable) << read.Refusal;
    ASSERT_EQ(read.Lines.size(), 4u);
    EXPECT_EQ(read.Lines[0].TubeType, "1");
    // One value per channel, five in all, each followed by a space. The decimal comma is read as a
    // point, and of the two Rox entries the later one, 20, stays.
    EXPECT_EQ(read.Lines[0].Concentration, "1.5 0 20 0 0 ");
    EXPECT_EQ(read.Lines[1].TubeType, "3");
    EXPECT_EQ(read.Lines[2].TubeType, "3") << "the control marking follows the standard's";
    // Repeats are settled differently at the two levels: among standards of one name the first
    // counts, while within one standard the last entry of a channel does. Turning the tube into a
    // control leaves the concentration in place.
    EXPECT_EQ(read.Lines[2].Concentration, "0 3 0 0 0 ") << "the first standard of a name counts";
    EXPECT_EQ(read.Lines[3].TubeType, "2");
    ASSERT_TRUE(read.PatientsRead);
    ASSERT_EQ(read.Patients.size(), 3u) << "controls and patients give records, standards none";
    EXPECT_EQ(read.Patients[0].patient, "Ctl");
    EXPECT_EQ(read.Patients[2].name, "P1");
    EXPECT_EQ(read.Patients[2].age, "40");
    EXPECT_EQ(read.Patients[2].note, "fasting");
    // A record read from the file is not yet tied to a test.
    EXPECT_EQ(read.Patients[2].id_Test, -1);
    // Without any sample element the patient list counts as not read, which a caller can tell from
    // a list that was read.
    EXPECT_FALSE(Read(Plate("size_x=\"12\" size_y=\"8\"", cells)).PatientsRead);
}

// Tubes are listed one by one, each with its own well, type and concentration. The create_plate
// child does not turn the file into the plate form here, because the root element is protocol.
// Unlike a cell's name, the id keeps its space as it is.
TEST_F(PlateImportTest, ListForm) {
    const std::string xml =
        "<protocol>\n"
        " <t number=\"A2\"><id>S 1</id><test>FluA</test><tube_type>2</tube_type><concentration>-</concentration></t>\n"
        " <t number=\"B2\"><id>S2</id><test>FluA</test><tube_type>0</tube_type><concentration>-</concentration></t>\n"
        " <t number=\"C2\"><id>S3</id><test>FluA</test><tube_type>x</tube_type><concentration>-</concentration></t>\n"
        " <t number=\"D2\"><id>S4</id><test>FluA</test><tube_type>1</tube_type></t>\n"
        " <t number=\"E2\"><id>St</id><test>FluA</test><tube_type>1</tube_type><concentration>4,5 6</concentration></t>\n"
        " <create_plate/>\n"
        "</protocol>\n";
    const PlateRead read = Read(xml);
    ASSERT_TRUE(read.Placeable) << read.Refusal;
    EXPECT_FALSE(read.PlateForm);
    EXPECT_EQ(read.NumProtocol, "...");
    ASSERT_EQ(read.Lines.size(), 2u) << "type 0, an unreadable type and a tube without concentration are dropped";
    EXPECT_EQ(read.Lines[0], (TubeLine{"A2", "S 1", "FluA", "2", "-"}));
    const PlateImport import = Import(xml);
    ASSERT_TRUE(import.Ok) << import.Message;
    // Types in the file are one higher than in the grid: the standard has 1 in the file and 0
    // here. Grid row 2 is tube E2, because the three dropped tubes take no row.
    EXPECT_EQ(import.State.Grid.Cell(GridCol::TubeType, 2), "0");
    // The text "4,5 6" is split at the space, one number per channel. Tube_Conc is indexed by
    // channel and then by grid row less one, so row 2 is at index 1.
    EXPECT_DOUBLE_EQ(import.State.Tube_Conc[0][1], 4.5);
    EXPECT_DOUBLE_EQ(import.State.Tube_Conc[1][1], 6.0);
    EXPECT_EQ(import.State.Plate.TubeCount, 96) << "the list form keeps the plate";
}

TEST_F(PlateImportTest, RefusedFilesNameTheirFaultAndLine) {
    struct Case {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<plate>\n<create_plate size_x=\"12\" size_y=\"8\">\n<cell x=\"1\"", "\"plate.xml\", line 3"},
        {"<plate><cells/></plate>", "no <create_plate> child"},
        {Plate("size_y=\"8\"", ""), "\"size_x\""},
        {Plate("size_x=\"12\" size_y=\"8\"", "<cell y=\"1\" name=\"a\"><t id=\"FluA\"/></cell>"),
         "\"x\" of <cell>, line 4 is missing"},
        {Plate("size_x=\"12\" size_y=\"8\"", "<cell x=\"1\" y=\"one\" name=\"a\"><t id=\"FluA\"/></cell>"),
         "not a whole number"},
        {Plate("size_x=\"12\" size_y=\"8\"", "<cell x=\"1\" y=\"1\" name=\"a\"><t/></cell>"), "\"id\" of <t>"},
        {Plate("size_x=\"12\" size_y=\"8\"", "<cell x=\"1\" y=\"1\" name=\"a\"><t id=\"FluA\"/></cell>",
               "<sample type=\"standard\" name=\"a\"><cell><channel name=\"Fam\" concentration=\"lots\"/></cell></sample>"),
         "not a number"},
        {"<!DOCTYPE plate [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><plate><create_plate/>&x;</plate>",
         "document type declaration"},
        {Plate("size_x=\"12\" size_y=\"8\"", "<cell x=\"1\" y=\"1\" name=\"a\"><t id=\"Nope\"/></cell>"),
         "No research - Nope"},
        {Plate("size_x=\"12\" size_y=\"8\"", ""), "holds no tube"},
    };
    // All cases go through Import, so faults of the XML, of single attributes and of the placement
    // must come out in the same message form: the format text, then the detail in brackets.
    for (const Case& c : cases) {
        const PlateImport import = Import(c.xml);
        EXPECT_FALSE(import.Ok) << c.xml;
        // rfind with start position 0 can match only at the beginning, so this checks the prefix
        // of the message.
        EXPECT_EQ(import.Message.rfind("Bad plate file (", 0), 0u) << import.Message;
        EXPECT_NE(import.Message.find(c.expected), std::string::npos) << c.xml << "\n -> " << import.Message;
    }
}

// A file that names another operator is refused as a whole, and ProfileRefused tells this case
// apart from a faulty file. Files without a profile element are accepted, as the other tests show.
TEST_F(PlateImportTest, TheProfileMustNameTheChosenOperator) {
    const std::string cells = "<Lumora_PCR profile=\"PROFILE\"/><cell x=\"1\" y=\"1\" name=\"a\"><t id=\"FluA\"/></cell>";
    auto withProfile = [&](const std::string& name) {
        std::string c = cells;
        // The search respects case, so it finds the seven-letter placeholder and not the attribute
        // name profile in front of it.
        c.replace(c.find("PROFILE"), 7, name);
        return Plate("size_x=\"12\" size_y=\"8\"", c);
    };
    EXPECT_TRUE(Import(withProfile("  Ivanova ")).Ok);
    const PlateImport other = Import(withProfile("Petrova"));
    EXPECT_FALSE(other.Ok);
    EXPECT_TRUE(other.ProfileRefused);
    EXPECT_EQ(other.Message, "Bad plate file (Another operator)");
}

TEST_F(PlateImportTest, WellColumnRowAndFindTestIndex) {
    // The well index counts from 0, the column and row from 1. Along rows of 12, index 13 is 1 *
    // 12 + 1, column 2 and row 2; down columns of 8 it is 1 * 8 + 5, column 2 and row 6.
    EXPECT_EQ(WellColumnRow(13, 12, 8, true), (ColumnRow{2, 2}));
    EXPECT_EQ(WellColumnRow(13, 12, 8, false), (ColumnRow{2, 6}));
    EXPECT_EQ(FindTestIndex(tests, 5, "HLA-DQ"), kHla);
    // The name must match in case too, unlike the names of the sub-tests in a multi-test.
    EXPECT_EQ(FindTestIndex(tests, 5, "hla-dq"), -1);
    EXPECT_EQ(FindTestIndex(tests, 1, "HLA-DQ"), -1) << "only the first count tests";
    EXPECT_EQ(BiocenosisTubeList(tests[kBio]), "Lacto;Gard;\r\nCand;Total;\r\nTotal;\r\nGard;Cand;");
}

// AssignTestTubes rewrites the lines in place so that each sample has all tubes of its test, in
// tube order. It returns 0 on success, 1 when a test is not in the table and 2 when no tube of the
// test is left for the probes, with the reason in detail.
TEST_F(PlateImportTest, CellsOfMultiTubeTestsFindTheirTubes) {
    auto line = [](const char* well, const char* sample, std::string ids) { return TubeLine{well, sample, ids, "2", "-1"}; };
    const std::string t2 = "HLA-DQ\\DQ5\r\nHLA-DQ\\DQ6\r\nHLA-DQ\\KBM";
    const std::string t1 = "HLA-DQ\\DQ2\r\nHLA-DQ\\DQ8\r\nHLA-DQ\\KBM";
    const std::string t4 = "HLA-DQ\\DQ4\r\nHLA-DQ\\KBM";
    std::string detail;
    // Tubes given out of order and one left out: the sample's four tubes in tube order,
    // the missing one with no well and no test; the one-tube test after it.
    std::vector<TubeLine> lines = {line("A1", "S1", t2), line("B1", "S2", "FluA"), line("C1", "S1", t4),
                                   line("D1", "S1", t1)};
    ASSERT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 0) << detail;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], line("D1", "S1", t1));
    EXPECT_EQ(lines[1], line("A1", "S1", t2));
    // Nothing in the file has the probes DQ7 and DQ9 of tube 3. The empty line keeps the sample's
    // place, so that tube 4 stays fourth; with no test on it, an import stops there.
    EXPECT_EQ(lines[2], line("", "S1", ""));
    EXPECT_EQ(lines[3], line("C1", "S1", t4));
    EXPECT_EQ(lines[4], line("B1", "S2", "FluA"));

    // The same probes twice where the test has them in one tube only.
    lines = {line("A1", "S1", t1), line("B1", "S1", t1)};
    const std::vector<TubeLine> before = lines;
    EXPECT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 2);
    EXPECT_EQ(detail, "No research - HLA-DQ:DQ2;DQ8;KBM");
    EXPECT_EQ(lines, before) << "a failure leaves the lines";
    // DQ2 is in tube 1 and DQ9 in tube 3. Both exist in the test, but no single tube has the two
    // together.
    lines = {line("A1", "S1", "HLA-DQ\\DQ2\r\nHLA-DQ\\DQ9")};
    EXPECT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 2);
    lines = {line("A1", "S1", "Nope\\x")};
    EXPECT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 1);
    EXPECT_EQ(detail, "No research - Nope");

    // A control of the RhD test takes one tube: the first of the test's list.
    lines = {line("A1", "K-1", "RhD\\RHD7\r\nRhD\\RHD10\r\nRhD\\IC")};
    // Both RhD cases have the same probes and the same type 2, so only the sample name K-1 can
    // mark this one as a control.
    ASSERT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 0);
    EXPECT_EQ(lines.size(), 1u);
    lines = {line("A1", "P1", "RhD\\RHD7\r\nRhD\\RHD10\r\nRhD\\IC")};
    ASSERT_EQ(AssignTestTubes(lines, tests, 5, input.Texts, detail), 0);
    EXPECT_EQ(lines.size(), 2u) << "a sample takes every tube of the test";
}

TEST_F(PlateImportTest, ColumnsAndRowsFilesGetOneCellPerTube) {
    // A 4-tube test down the first column, a one-tube test after it; names the table lacks
    // are left out and named.
    std::string xml = Plate("size_x=\"12\" size_y=\"8\" cells_placement=\"columns\"",
                            "<Lumora_PCR/><cell name=\"S1\"><test id=\"HLA-DQ\"/><test id=\"Nope\"/></cell>"
                            "<cell name=\" \"><test id=\"FluA\"/></cell><cell name=\"S2\"><test id=\" \"/>"
                            "<test id=\"FluA\"/></cell>");
    PlateRead read = Read(xml);
    ASSERT_TRUE(read.Placeable) << read.Refusal << read.Detail;
    EXPECT_EQ(read.MissingTests, "Nope");
    // Four tubes for S1 and one for S2. The cell with a blank name and the test with a blank id
    // give no tube and use up no position, so the wells run on without a gap.
    ASSERT_EQ(read.Lines.size(), 5u);
    const char* wells[] = {"A1", "B1", "C1", "D1", "E1"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read.Lines[static_cast<size_t>(i)].Well, wells[i]) << i;
    // Tube 4 is "DQ4;-;KBM;" in the table, so only two of its three channels are written as test
    // and probe.
    EXPECT_EQ(read.Lines[3].Test, "HLA-DQ\\DQ4\r\nHLA-DQ\\KBM") << "a channel without probe gets no test";
    EXPECT_EQ(read.Lines[4].Sample, "S2");
    // "rows": two one-tube tests of one cell at the next two positions.
    read = Read(Plate("size_x=\"12\" size_y=\"8\" cells_placement=\"rows\"",
                      "<cell name=\"S1\"><test id=\"FluA\"/><test id=\"FluB\"/></cell>"));
    ASSERT_EQ(read.Lines.size(), 2u);
    EXPECT_EQ(read.Lines[0], (TubeLine{"A1", "S1", "FluA", "2", "-1"}));
    EXPECT_EQ(read.Lines[1], (TubeLine{"A2", "S1", "FluB", "2", "-1"}));
    // More tubes than the plate has wells: refused, not cut short.
    std::string many;
    // 25 samples of 4 tubes make 100, four more than the 96 wells.
    for (int i = 0; i < 25; ++i) many += "<cell name=\"S" + std::to_string(i) + "\"><test id=\"HLA-DQ\"/></cell>";
    const PlateImport import = Import(Plate("size_x=\"12\" size_y=\"8\" cells_placement=\"rows\"", many));
    EXPECT_FALSE(import.Ok);
    EXPECT_NE(import.Message.find("need 100 tubes; the plate has 96 wells"), std::string::npos) << import.Message;
}

TEST_F(PlateImportTest, ImportPlacesTubesInWellsAndRows) {
    const PlateImport import = Import(Plate(
        "size_x=\"12\" size_y=\"8\" id=\"77\"",
        "<cell x=\"1\" y=\"1\" name=\"S1\"><t id=\"FluA\"/></cell><cell x=\"1\" y=\"2\" name=\"S2\"><t id=\"FluB\"/></cell>"
        "<cell x=\"1\" y=\"1\" name=\"S3\"><t id=\"FluA\"/></cell>",
        "<sample type=\"standard\" name=\"S2\"><cell><channel name=\"Hex\" concentration=\"2,5\"/></cell></sample>"));
    ASSERT_TRUE(import.Ok) << import.Message;
    const ProtocolState& s = import.State;
    EXPECT_EQ(s.Page, 0);
    EXPECT_EQ(s.ProtocolRowCount, 3);
    EXPECT_EQ(s.NumProtocol, "77");
    // Plate_Map runs along the rows from 0 and holds grid rows counted from 1. B1 is at index 12
    // on this plate, and 0 would mean an empty well.
    EXPECT_EQ(s.Plate_Map[0][0], 1);
    EXPECT_EQ(s.Plate_Map[0][12], 2) << "B1";
    EXPECT_EQ(s.Plate_Map[0][1], 3) << "A1 was taken: the third tube goes to the first free well, A2";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "S3");
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 2), std::to_string(kFluB));
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 2), "0");
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 1), "1");
    // The channel name Hex selects channel 1, and row 2 is at index 1.
    EXPECT_DOUBLE_EQ(s.Tube_Conc[1][1], 2.5);
    // Channels count from 0 here and rows from 1. The word 0x21 of FluA has 1 as its lowest hex
    // digit, a target, and 2 as the next, the internal control; FluB has its 2 on the third digit,
    // channel 2.
    EXPECT_EQ(s.Role(0, 1), Role::Target);
    EXPECT_EQ(s.Role(1, 1), Role::InternalControl);
    EXPECT_EQ(s.Role(2, 2), Role::InternalControl) << "roles from the test's channel word";
    EXPECT_NE(s.RowFlags[1] & kRowParity, s.RowFlags[0] & kRowParity);
    EXPECT_FALSE(s.Auto_Fill);
    EXPECT_TRUE(s.Free_Order);
}

// Tests of several tubes go to page 1, and only with complete sets. The first two files fail
// because a sample lacks some of its four tubes; one incomplete sample is enough to refuse the
// whole file.
TEST_F(PlateImportTest, FamilyTestsFillTheBiocenosisPage) {
    const std::string t1 = "<t id=\"HLA-DQ\\DQ2\"/><t id=\"HLA-DQ\\DQ8\"/><t id=\"HLA-DQ\\KBM\"/>";
    const std::string t2 = "<t id=\"HLA-DQ\\DQ5\"/><t id=\"HLA-DQ\\DQ6\"/><t id=\"HLA-DQ\\KBM\"/>";
    const PlateImport import = Import(Plate("size_x=\"12\" size_y=\"8\"",
                                            "<cell x=\"1\" y=\"1\" name=\"S1\">" + t1 + "</cell>"
                                            "<cell x=\"1\" y=\"2\" name=\"S1\">" + t2 + "</cell>"
                                            "<cell x=\"2\" y=\"1\" name=\"S9\">" + t1 + "</cell>"));
    ASSERT_FALSE(import.Ok) << "S1's tubes 3 and 4 got no cell: their lines have no test";
    EXPECT_NE(import.Message.find("No test "), std::string::npos) << import.Message;
    // The message names the first line without a test, the third: S1 has its tubes 1 and 2, and
    // the lines for the missing ones follow them.
    EXPECT_NE(import.Message.find("(tube:3(A3))"), std::string::npos) << import.Message;

    const std::string t3 = "<t id=\"HLA-DQ\\DQ7\"/><t id=\"HLA-DQ\\DQ9\"/><t id=\"HLA-DQ\\KBM\"/>";
    const std::string t4 = "<t id=\"HLA-DQ\\DQ4\"/><t id=\"HLA-DQ\\KBM\"/>";
    const PlateImport whole = Import(Plate("size_x=\"12\" size_y=\"8\"",
                                           "<cell x=\"1\" y=\"1\" name=\"S1\">" + t1 + "</cell>"
                                           "<cell x=\"1\" y=\"2\" name=\"S1\">" + t2 + "</cell>"
                                           "<cell x=\"1\" y=\"3\" name=\"S1\">" + t3 + "</cell>"
                                           "<cell x=\"1\" y=\"4\" name=\"S1\">" + t4 + "</cell>"
                                           "<cell x=\"2\" y=\"1\" name=\"S9\">" + t1 + "</cell>"));
    ASSERT_FALSE(whole.Ok) << "S9's other tubes are missing";
    const PlateImport four = Import(Plate("size_x=\"12\" size_y=\"8\"",
                                          "<cell x=\"1\" y=\"1\" name=\"S1\">" + t1 + "</cell>"
                                          "<cell x=\"1\" y=\"2\" name=\"S1\">" + t2 + "</cell>"
                                          "<cell x=\"1\" y=\"3\" name=\"S1\">" + t3 + "</cell>"
                                          "<cell x=\"1\" y=\"4\" name=\"S1\">" + t4 + "</cell>"));
    ASSERT_TRUE(four.Ok) << four.Message;
    const ProtocolState& s = four.State;
    EXPECT_EQ(s.Page, 1);
    EXPECT_EQ(s.BiocenoseRowCount, 4);
    EXPECT_EQ(s.ProtocolRowCount, 0);
    EXPECT_FALSE(IsDuplicateRow(s, 1));
    // Only the first tube of a sample's test starts a group; the rows of its other tubes are
    // marked as duplicates of it.
    for (int r = 2; r <= 4; ++r) EXPECT_TRUE(IsDuplicateRow(s, r)) << r;
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 2), "DQ5");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 1, 4), "-");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 2, 4), "KBM");
    EXPECT_EQ(s.Bio.Cell(BioCol::TubeType, 1), "1");
    EXPECT_EQ(s.Plate_Map[0][12 * 3], 4) << "D1 holds row 4";
}

// Calls the placement directly with ready tube lines, without the tube assignment that an import
// does first. FailedLine counts lines from 0.
TEST_F(PlateImportTest, TubeLinePlacementRules) {
    ProtocolState s = MakeState(test::Plate96());
    // A family test first puts every tube on the biocenosis page; a later ordinary test has no
    // probe text and fails with its name.
    TubePlacement p = PlaceTubeLines(s, {{"A1", "S1", "RhD\\RHD7 RHD10 IC", "2", "-1"}, {"B1", "S2", "FluA", "2", "-1"}},
                                     tests, 5);
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.FailedLine, 1);
    EXPECT_EQ(p.Detail, "FluA");
    // A control without a test is skipped (its well stays taken); a sample without one fails.
    s = MakeState(test::Plate96());
    // The reason for a line without a test is taken from the state's own texts, so a state made
    // anew needs them before the placement.
    s.Texts = input.Texts;
    p = PlaceTubeLines(s, {{"A1", "K+", "", "3", "-1"}, {"A1", "S1", "FluA", "2", "-1"}, {"A3", "S2", "", "2", "-1"}},
                       tests, 5);
    EXPECT_EQ(p.Skipped, 1);
    // The control got no grid row, so S1 is row 1 although it is the second line, and it moves on
    // to A2.
    EXPECT_EQ(s.Plate_Map[0][1], 1) << "A1 stayed taken by the skipped control";
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Detail, "No test ");
    // A well field that names no well of the plate finds a free one; more tubes than wells fail.
    s = MakeState(test::Plate32());
    std::vector<TubeLine> lines(33, TubeLine{"Z99", "S", "FluA", "2", "-1"});
    p = PlaceTubeLines(s, lines, tests, 5);
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.FailedLine, 32);
    // The 32 tubes placed before the failure stay in the state. Unlike the tube assignment, a
    // failed placement is not undone, so a caller that must keep its protocol has to place into a
    // copy.
    EXPECT_EQ(s.ProtocolRowCount, 32);
    EXPECT_EQ(PlacedWellCount(s), 32);
}

// Instrument kind 0 takes plates of 96 wells, so the 384-well file is refused; with no instrument
// the import changes the protocol's plate to that of the file.
TEST_F(PlateImportTest, AFileOfAnotherPlateIsRefusedWhileAnInstrumentIsConnected) {
    const std::string xml = Plate("size_x=\"24\" size_y=\"16\"", "<cell x=\"24\" y=\"16\" name=\"S\"><t id=\"FluA\"/></cell>");
    const PlateImport refused = Import(xml, 0);
    EXPECT_FALSE(refused.Ok);
    EXPECT_NE(refused.Message.find("384 wells; the connected instrument takes 96"), std::string::npos);
    const PlateImport free = Import(xml, -1);
    ASSERT_TRUE(free.Ok) << free.Message;
    EXPECT_EQ(free.State.Plate.TubeCount, 384);
    // One row more than the plate has wells, because row 0 of the grid is not a tube row.
    EXPECT_EQ(free.State.Grid.RowCount(), 385);
    // P24, the last well: 15 * 24 + 23 = 383.
    EXPECT_EQ(free.State.Plate_Map[0][383], 1);
}

}  // namespace
}  // namespace lumora
