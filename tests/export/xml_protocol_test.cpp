/*
 * Checks the XML protocol built from an export run, first whole against a stored golden document
 * and then rule by rule. Most tests make a test::ExportFixture, change its data or the ExportRun
 * taken from it, and pass the run to BuildProtocolDocument. They then walk the element tree or
 * search the serialized text. Serialize() writes windows-1251 unless told otherwise, so a Cyrillic
 * literal is either converted before the search or looked for in a UTF-8 copy. The last test saves
 * a document to disk.
 */
#include "export/xml_protocol.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "shell/base64.h"
#include "support/export_fixture.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using platform::XmlElement;

// Only the form "quality" has programs here; other forms get an empty text. QP1 stands twice in
// the list, so one program carries two names.
XmlProtocolOptions WithProgramMap() {
    XmlProtocolOptions options;
    options.ProgramMap = [](const std::string& form) {
        return form == "quality" ? std::string("QP1=Chlamydia;QP1=IC;QP2=Mycoplasma;") : std::string();
    };
    return options;
}

TEST(XmlProtocol, TheRunIsDescribedInFull) {
    const test::ExportFixture run;
    std::vector<int> progress;
    XmlProtocolOptions options = WithProgramMap();
    // Collects the percentages in call order. The expected list climbs to 100 twice: six steps of
    // 100/6 cut to whole numbers (16, 33, 50 and so on), then five steps of 20.
    options.Progress = [&](int p) { progress.push_back(p); };
    const std::string bytes = BuildProtocolDocument(run.View(), options).Serialize();
    // With position 0, rfind can match only at the start, so the declaration has to be the very
    // first bytes.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>", 0), 0u);
    // Cyrillic texts leave as code page 1251.
    EXPECT_NE(bytes.find(platform::ToCp1251("<nameOperator>Иванова А.</nameOperator>")), std::string::npos);
    test::ExpectGoldenXml(bytes, "xml_protocol.xml");
    // Five tests (the tube without one adds none), then the five measurement lines.
    EXPECT_EQ(progress, (std::vector<int>{16, 33, 50, 66, 83, 100, 20, 40, 60, 80, 100}));
}

TEST(XmlProtocol, TheMeasurementTypeIsTheStatusWordFromItsFourthBit) {
    test::ExportFixture fixture;
    // Status words of the three measured channels: the channel in bits 0-1, the instrument's
    // measurement kind in bits 2-4 (1 amplification, 3 melting, 2 amplification), the repeat
    // from bit 5. The report library reads bits 3-5 as the measurement type.
    const std::int32_t words[] = {0x04, 0x2D, 0x0A};
    // Each value is (word >> 3) & 7. 0x2D is 101101 in binary and gives 101, which is 5: the upper
    // bits of kind 3 give 1 and the repeat's lowest bit adds 4. 0x04 gives 0 and 0x0A gives 1.
    const char* expected[] = {"0", "5", "1"};
    for (int line = 0; line < 3; ++line) fixture.Run.Header(line, 0) = words[line];
    const platform::XmlDocument doc = BuildProtocolDocument(fixture.View());
    const std::vector<XmlElement> items = doc.Root().Find("measurements").Elements("item");
    // Stops the test here, since a longer list would read past the ends of expected and words
    // below.
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Find("type_meas").Text(), expected[i]) << "status word " << words[i];
        // The words were chosen so that their low two bits equal the line index, for example 0x2D
        // & 3 = 1.
        EXPECT_EQ(items[i].Find("optical_channel").Text(), std::to_string(i));
    }
}

TEST(XmlProtocol, TheLibrarysOwnBuilderLeavesOutTheSigmoidItems) {
    const test::ExportFixture run;
    XmlProtocolOptions options;
    options.SigmoidItems = false;
    const platform::XmlDocument doc = BuildProtocolDocument(run.View(), options);
    const std::string text = doc.Serialize("UTF-8");
    EXPECT_EQ(text.find("Sigmoid_validity"), std::string::npos);
    EXPECT_EQ(text.find("S_eff"), std::string::npos);
    // Shows that the two misses above do not come from an empty or shortened document.
    EXPECT_NE(text.find("mc_peaks"), std::string::npos);
    // Without a program map every template channel's program is "-".
    EXPECT_NE(text.find("<ProgName>-</ProgName>"), std::string::npos);
}

TEST(XmlProtocol, ReportDataLeadsTheRootAndKeepsItsCharacters) {
    test::ExportFixture fixture;
    ExportRun run = fixture.View();
    // The sign ≠ is U+2260, decimal 8800, which is the number expected in the reference below.
    run.ReportData = "<QZReportData><page n=\"1\">Заключение ≠ норма</page></QZReportData>";
    run.ReportHash = "ab12";
    const platform::XmlDocument doc = BuildProtocolDocument(run);
    const std::vector<XmlElement> top = doc.Root().Elements();
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0].Name(), "QZReportData");
    EXPECT_EQ(top[0].Text(), "Заключение ≠ норма");
    EXPECT_EQ(top[1].Name(), "QZReportHash");
    EXPECT_EQ(top[2].Name(), "barcode");
    // A character code page 1251 lacks is written as a reference, never as "?".
    EXPECT_NE(doc.Serialize().find("&#8800;"), std::string::npos);
}

TEST(XmlProtocol, EmbeddedSettingsAreReadInTheirOwnEncoding) {
    test::ExportFixture fixture;
    // A UTF-16 label on text that an 8-bit channel narrowed, and a 1251 text without declaration.
    fixture.Tests[2].reportSettings = EncodeBase64(std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><cfg>Тип</cfg>"));
    // In code page 1251 the word is the bytes C7 EE ED E4. They are not valid UTF-8, so reading
    // undeclared text as UTF-8 could not pass this test.
    fixture.Tests[1].CpAll.CpALL_property = EncodeBase64(platform::ToCp1251("<set>Зонд</set>"));
    const platform::XmlDocument doc = BuildProtocolDocument(fixture.View());
    const std::string text = doc.Serialize("UTF-8");
    EXPECT_NE(text.find("<cfg>Тип</cfg>"), std::string::npos) << text;
    EXPECT_NE(text.find("<set>Зонд</set>"), std::string::npos);
}

TEST(XmlProtocol, BlankSettingsEmbedNothing) {
    test::ExportFixture fixture;
    // Blanks count as no settings and must not reach the base64 check, which throws for "@@@@" in
    // BadEmbeddedXmlStopsTheBuild.
    fixture.Tests[2].reportSettings = "   ";
    fixture.Tests[1].CpAll.CpALL_property = "  ";
    const platform::XmlDocument doc = BuildProtocolDocument(fixture.View());
    int reports = 0;
    for (const XmlElement& item : doc.Root().Find("tests").Elements("item")) {
        // Items without a report give a false element and are skipped. The count checked after the
        // loop keeps the test from passing when no report is found at all.
        if (const XmlElement report = item.Find("QZReport")) {
            ++reports;
            EXPECT_FALSE(report.Find("ReportSettings").Find("value")) << item.Find("nameTest").Text();
        }
    }
    EXPECT_EQ(reports, 2);
}

TEST(XmlProtocol, BadEmbeddedXmlStopsTheBuild) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture. They get both
        // objects because the report data sits in the run and the rest in the fixture.
        void (*spoil)(test::ExportFixture&, ExportRun&);
    };
    const Case cases[] = {
        {"report data", [](test::ExportFixture&, ExportRun& r) { r.ReportData = "<open>"; }},
        {"HLA settings", [](test::ExportFixture& f, ExportRun&) { f.Tests[2].reportSettings = EncodeBase64(std::string("<a><b></a>")); }},
        {"settings not base64", [](test::ExportFixture& f, ExportRun&) { f.Tests[2].reportSettings = "@@@@"; }},
        {"probe without name", [](test::ExportFixture& f, ExportRun&) { f.Tests[0].Index_Biocenose[2] = 7; }},
    };
    for (const Case& c : cases) {
        test::ExportFixture fixture;
        // The run is taken before the fixture is spoiled, so these cases rely on it seeing later
        // changes to fixture.Tests.
        ExportRun run = fixture.View();
        c.spoil(fixture, run);
        EXPECT_THROW(BuildProtocolDocument(run), platform::XmlError) << c.what;
    }
}

TEST(XmlProtocol, DyeCodes) {
    EXPECT_EQ(ProtocolDyeCode("Fam"), 0);
    EXPECT_EQ(ProtocolDyeCode("hex"), 1);
    EXPECT_EQ(ProtocolDyeCode("R6G"), 6);
    EXPECT_EQ(ProtocolDyeCode("R610"), 7);
    EXPECT_EQ(ProtocolDyeCode("Cy5.5"), 4);
    // The result is the same as for Fam, so a 0 alone does not tell which dye was asked for.
    EXPECT_EQ(ProtocolDyeCode("TexasRed"), 0);
}

TEST(XmlProtocol, TubeChannelSets) {
    const test::ExportFixture f;
    // The sets here use one bit in each hex digit: 0x11 marks the first and second digits, 0x101
    // the first and third.
    EXPECT_EQ(TubeChannelSet(f.Tests[0], 0), 0x11);
    EXPECT_EQ(TubeChannelSet(f.Tests[0], 1), 0x1);
    EXPECT_EQ(TubeChannelSet(f.Tests[1], 0), 0x101);
    EXPECT_EQ(TubeChannelSet(f.Tests[1], 1), 0x1);
    EXPECT_EQ(TubeChannelSet(f.Tests[1], 2), 0x1111) << "beyond the template";
    EXPECT_EQ(TubeChannelSet(f.Tests[4], 0), 0);
}

TEST(XmlProtocol, AFileThatCannotBeReplacedIsAnError) {
    test::TempDir dir;
    const test::ExportFixture run;
    const platform::XmlDocument doc = BuildProtocolDocument(run.View());
    // A folder of that name stands where the file should go: nothing replaces it.
    const auto file = dir / "protocol.xml";
    // Creates protocol.xml as a folder with a file in it, which a rename cannot replace.
    test::WriteFileBytes(file / "kept", "old");
    EXPECT_THROW(SaveProtocolXml(doc, file), platform::FileError);
    EXPECT_EQ(test::ReadFileBytes(file / "kept"), "old");
    std::filesystem::remove_all(file);
    test::WriteFileBytes(file, "old");
    SaveProtocolXml(doc, file);
    EXPECT_EQ(test::ReadFileBytes(file), doc.Serialize());
}

}  // namespace
}  // namespace lumora
