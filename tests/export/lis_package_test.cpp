/*
 * Runs the laboratory package export over a prepared 96-well plate run and compares what comes out
 * with a golden file or with expected strings. A typical test alters the fixture's frame, records,
 * test definitions or settings, has the run built into an XML document, and then reads single
 * cells of it or turns it into text, through a stylesheet where one is set. Changes have to come
 * before the build they are meant to affect, so many tests build several times. The stylesheet
 * tests also use a local listener and a FIFO to see what a transformation tries to open. The last
 * two tests cover Base64 text and the plain results XML.
 */
#include "export/lis_package.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "export/base64_text.h"
#include "platform/codepage.h"
#include "support/export_fixture.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using platform::XmlElement;

// A cell's test elements as "id=value{name:value,...}" joined by " | ".
std::string Describe(const XmlElement& cell) {
    std::string text;
    for (const XmlElement& test : cell.Elements("test")) {
        if (!text.empty()) text += " | ";
        // A missing attribute shows as "(none)", so a test element without an id and a value still
        // appears in the description as "(none)=(none)" and holds its place in the order.
        text += test.Attribute("id").value_or("(none)") + "=" + test.Attribute("value").value_or("(none)");
        if (const auto comment = test.Attribute("comment")) text += " #" + *comment;
        std::string results;
        for (const XmlElement& r : test.Elements("result")) {
            if (!results.empty()) results += ",";
            results += *r.Attribute("name") + ":" + *r.Attribute("value");
        }
        if (!results.empty()) text += "{" + results + "}";
    }
    return text;
}

// Finds a plate cell by its 1-based coordinates, x for the column and y for the row. Tube index i
// lies at x = i % 12 + 1, y = i / 12 + 1, so tube 13 is cell (2, 2) and tube 12 is cell (1, 2). An
// empty element comes back when no cell matches.
XmlElement CellOf(const platform::XmlDocument& doc, int x, int y) {
    for (const XmlElement& cell : doc.Root().Find("data").Find("plate").Elements("cell"))
        if (cell.Attribute("x") == std::to_string(x) && cell.Attribute("y") == std::to_string(y)) return cell;
    return XmlElement();
}

// Gives each test a new temporary folder, run and settings, as googletest constructs the fixture
// object anew for every TEST_F. What one test changes therefore does not reach the next.
class LisPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.PictureFolder = dir.Path() / "LM_TEMP";
        std::filesystem::create_directories(settings.PictureFolder);
        // The HLA tube carries two targets of its tube line.
        TEST_INFO& hla = fixture.Tests[2];
        // A "-" in the name line takes no value from the result texts, so the three names here go
        // with the two values of Text1: DRB1*01 with 25.1 and DRB1*15 with 27.3.
        hla.Hla.Tube_Names = "DRB1*01;-;DRB1*15\r\n";
        // The tube needs a nonzero code, as a tube with code 0 gives no test elements.
        fixture.Frame.TubeCode[12] = 1;
        fixture.Records.TubeResults[12].Text1 = "25.1\t27.3";
    }
    // Puts a file into the folder the package takes its report pages from. The content matters
    // where it ends up in the output, as in the golden file test.
    void Picture(const std::string& name, const std::string& bytes = "picture") {
        test::WriteFileBytes(settings.PictureFolder / name, bytes);
    }
    test::TempDir dir;
    test::ExportFixture fixture;
    LisPackageSettings settings;
};

TEST_F(LisPackageTest, ThePackageOfARunWithItsReportPages) {
    settings.InfoChannel = true;
    settings.AddPdfImage = true;
    settings.AnalysisItemKind = TestKind::Hla;
    settings.NegativeText = "neg";
    // Written in the order a folder might list them: the package orders them itself.
    Picture("Image_Hla_page.2.pdf", "second page of Hla");
    Picture("Image_Bio 1_page0.pdf", "Bio 1 report");
    Picture("Image_Hla_page.pdf", "first page of Hla");
    // Two names that differ from the other pages: this one has nothing between "Image_" and
    // "_page", and the next is no page at all.
    Picture("Image__page3.pdf");
    Picture("notes.txt");
    test::WriteFileBytes(settings.PictureFolder / "tests.ini",
                         platform::ToCp1251("[Bio'_'1]\r\nTests=Flora\r\n[Hla]\r\nTests=HLA DRB1;HCV\r\n"));
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    test::ExpectGoldenXml(LisPackageText(package, settings), "lis_package.xml");
}

// Checks which cells get channel elements and how their value is written and named, first for the
// fixture's own test kinds and then with one test switched to a genotype kind.
TEST_F(LisPackageTest, ChannelsAreLeftOutForMeltingTestsAndNamedTmForGenotypes) {
    settings.InfoChannel = true;
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    EXPECT_TRUE(CellOf(package.Document, 3, 2).Elements("channel").empty()) << "kind 1280";
    const std::vector<XmlElement> channels = CellOf(package.Document, 1, 1).Elements("channel");
    ASSERT_EQ(channels.size(), 2u);
    // The number is padded to four characters and followed by a space, so 18.2 becomes "18.2 " and
    // 0 becomes " 0.0 ".
    EXPECT_EQ(channels[0].Find("result").Attribute("value"), "18.2 ");
    EXPECT_EQ(channels[1].Find("result").Attribute("value"), " 0.0 ") << "no Ct counts as 0";
    fixture.Tests[4].Type_Analysis = TestKind::CpAllMy;
    const LisPackage genotypes = BuildLisPackageDocument(fixture.View(), settings);
    EXPECT_EQ(CellOf(genotypes.Document, 2, 2).Find("channel").Find("result").Attribute("name"), "Tm");
    // The exported tests are listed as indexes into the fixture's Tests, here the one whose kind
    // was just changed.
    EXPECT_EQ(genotypes.ExportedTests, std::vector<int>{4});
}

// With column order switched on, the cells come down column 1 first, then column 2 and so on,
// while their x and y stay those of the tube's place on the plate. Each pair in the expected
// string is x followed by y, so "11 12 13" is A1, B1, C1.
TEST_F(LisPackageTest, TubeOrderFollowsTheViewButCellsKeepTheirPlace) {
    ExportRun run = fixture.View();
    run.Modes.LocateRow = false;
    run.Modes.LocateColumn = true;
    const LisPackage package = BuildLisPackageDocument(run, settings);
    std::string order;
    for (const XmlElement& cell : package.Document.Root().Find("data").Find("plate").Elements("cell"))
        order += *cell.Attribute("x") + *cell.Attribute("y") + " ";
    EXPECT_EQ(order, "11 12 13 21 22 31 32 41 51 ");
}

TEST_F(LisPackageTest, FamilyResults) {
    struct Case {
        int kind;
        const char* tubeNames;
        std::array<const char*, 5> texts;  // Text1, Text2, Text3, Text4, Text5
        int status;
        const char* expected;
    };
    // Each row fills the five result texts of one tube. Tabs separate targets, and in the Hpv row
    // each target has its own line in Text4. Where the QualityPackage row leaves the sign empty,
    // the Ct value decides: IC with 0 gives "-", the last target with 25,5 gives "+". In the
    // CpAllMy row Text1 holds two letters per name of Text2: F2 takes G and A, and its 2 in Text3
    // makes it a heterozygote. The name "-" leaves an empty element, and the unreadable "z" gives
    // "?".
    const Case cases[] = {
        {TestKind::Hla, "A;-;B;C\r\n", {"21.5\t22.5\t23.5", "", "", "", ""}, 0,
         "T\\A=21.5{Cp:21.5} | T\\B=22.5{Cp:22.5} | T\\C=23.5{Cp:23.5} | T\\_0=DRB1*01 | T\\_1=DRB1*15"},
        {TestKind::Rhd, "RHD7;RHD10\r\n", {"20.1\t21.2", "", "+\t-", "", ""}, 0,
         "T\\RHD7=20.1{Cp:20.1,Result:+} | T\\RHD10=21.2{Cp:21.2,Result:-} | T\\RHD=RhD+"},
        {TestKind::Gender, "SRY\r\n", {"30.0", "", "", "male", ""}, 0, "T\\SRY=30.0{Cp:30.0,Result:male} | T\\Gender=RhD+"},
        {TestKind::QualityPackage, "Chl;IC;ВК\r\n", {"22.0\t0\t25,5", "", "", "+\t\t", ""}, 0,
         "T\\Chl=+{Cp:22.0,qualitative:+} | T\\IC=-{Cp:0,qualitative:-} | T\\ВК=+{Cp:25,5,qualitative:+}"},
        {TestKind::Hpv, "16;18\r\n", {"-\t5.2", "", "", "1\t2\t+\r\n3\t4\t-", ""}, 0,
         "T\\16=0{relative:1,absolute:2,qualitative:+} | T\\18=5.2{relative:3,absolute:4,qualitative:-}"},
        {TestKind::Azf, "sY84\r\n", {"+", "", "", "", "28.1"}, 0, "T\\sY84=+{qualitative:+,Cp:28.1}"},
        {TestKind::Immunity, "TLR4\r\n", {"27.0", "", "3.1", "", ""}, 0, "T\\TLR4=27.0{Cp:27.0,Lg:3.1} | T\\_ИВ=RhD+"},
        {TestKind::CpAllMy, "", {"G\tA\tC\tT\tx\ty", "F2\t-\tF5", "2\t0\tz", "", ""}, 0,
         "T\\F2=G/A{Characteristic:heterozygote,Genotype:G/A} | (none)=(none) | T\\F5=?{Characteristic:?,Genotype:?}"},
    };
    for (const Case& c : cases) {
        // Every case starts from its own fixture, so names, codes and texts of one kind cannot
        // leak into the next.
        test::ExportFixture f;
        TEST_INFO& test = f.Tests[4];
        test = test::FamilyTest("T", c.kind, 0x11);
        // The names are written through the pointer that the export's own lookup returns, so the
        // table need not know which field a kind uses. The cast is allowed because the test itself
        // is not const. A null pointer leaves the definition as it is.
        if (const std::string* names = PackageTubeNames(test)) const_cast<std::string&>(*names) = c.tubeNames;
        f.Frame.TubeCode[13] = 1;
        BIOCENOSE_ANALYSIS& r = f.Records.TubeResults[13];
        r.Text1 = c.texts[0];
        r.Text2 = c.texts[1];
        r.Text3 = c.texts[2];
        r.Text4 = c.texts[3];
        r.Text5 = c.texts[4];
        r.Status = c.status;
        // Splits into the two alleles DRB1*01 and DRB1*15 of the Hla case; the "!!!" between the
        // comma and the underscore is dropped.
        f.Records.SampleInfo[3].ResultText = "DRB1*01,!!!_DRB1*15";
        // The Rhd, Gender and Immunity cases show this conclusion as the value of an extra last
        // element, after those of the targets.
        f.Records.SampleInfo[3].Conclusion = "RhD+";
        const LisPackage package = BuildLisPackageDocument(f.View(), settings);
        EXPECT_EQ(Describe(CellOf(package.Document, 2, 2)), c.expected) << c.kind;
    }
}

// Covers how the sample's genotype text fills the two allele elements: an empty text gives "-" for
// both, and a single allele is repeated in both.
TEST_F(LisPackageTest, HlaAllelesAndTheFirstWellOfTheSample) {
    struct Case {
        const char* genotype;
        const char* expected;
    };
    const Case cases[] = {{"", "HLA DRB1\\_0=- | HLA DRB1\\_1=-"},
                          {"DRB1*04", "HLA DRB1\\_0=DRB1*04 | HLA DRB1\\_1=DRB1*04"}};
    for (const Case& c : cases) {
        fixture.Records.SampleInfo[2].ResultText = c.genotype;
        const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
        const std::string all = Describe(CellOf(package.Document, 1, 2));
        // Searches within the description, since the same cell also lists the targets of the tube
        // line.
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
    // A tube without its code gives no elements; a tube that does not start its sample no group.
    fixture.Frame.TubeCode[12] = 0;
    EXPECT_EQ(Describe(CellOf(BuildLisPackageDocument(fixture.View(), settings).Document, 1, 2)), "");
}

// Follows two probes of one tube through the short form, the full form and a changed status. The
// texts hold one tab-separated entry per channel, so the second entries belong to probe 6 on Hex,
// and decimal commas come out as points.
TEST_F(LisPackageTest, BiocenosisProbes) {
    BIOCENOSE_ANALYSIS& r = fixture.Records.TubeResults[0];
    fixture.Frame.TubeCode[0] = 0x0601;  // probe 1 on Fam, probe 6 on Hex
    r.Text1 = "-\t7,5";
    r.Text3 = "\t-1,2";
    r.Text4 = "\t12,5";
    r.Text5 = "5,1\t4,2";
    // The first probe takes its absolute value from here: the result is 6.0, not the 5.1 that
    // Text5 holds for its channel.
    r.Text7 = "6,0";
    r.Status = 0x00;
    settings.NegativeText = "neg";
    EXPECT_EQ(Describe(CellOf(BuildLisPackageDocument(fixture.View(), settings).Document, 1, 1)),
              "Flora\\TBM=6.0{absolute:6.0} | Flora\\Entero=4.2{absolute:4.2,relative:-1.2,percent:12.5}");
    // In the full form the value of the sixth probe changes from the absolute 4.2 to the relative
    // -1.2, and a comment adds the power from Text1 and the percentage from Text4. The first probe
    // stays the same.
    settings.FullBiocenoseAnalysis = true;
    EXPECT_EQ(Describe(CellOf(BuildLisPackageDocument(fixture.View(), settings).Document, 1, 1)),
              "Flora\\TBM=6.0{absolute:6.0} | Flora\\Entero=-1.2 #power=7.5; percent=12.5{absolute:4.2,relative:-1.2,percent:12.5}");
    // Status 2 on the sixth probe: the absolute value alone, no comment.
    r.Status = 0x20;
    // 0x20 has its 2 in the second hex digit, and it is the second channel's probe that changes.
    // Its value stays -1.2, but the relative and percent results go along with the comment.
    EXPECT_EQ(Describe(CellOf(BuildLisPackageDocument(fixture.View(), settings).Document, 1, 1)),
              "Flora\\TBM=6.0{absolute:6.0} | Flora\\Entero=-1.2{absolute:4.2}");
}

// Checks the text of a single grade for each kind. Some kinds read the result grid by row, others
// read the frame's genotypes or concentrations by well, which is why the table carries both a row
// and a well.
TEST_F(LisPackageTest, GradeResultTexts) {
    ResultGrid grid;
    // One row more than the 96 wells: the text of well row n is stored in grid row n + 1.
    grid.Resize(97, 7);
    ExportRun run = fixture.View();
    // The run is taken before the frame is filled below, so the expected texts hold because the
    // view refers to the fixture's data and does not copy it.
    run.Grid = &grid;
    run.InvalidText = "invalid";
    AnalysisFrameData& f = fixture.Frame;
    f.McGenotype[14] = "+-";
    f.McGenotype[13] = "-?";
    f.ConcValue[static_cast<std::size_t>(f.Cell(0, 0))] = 12.345;
    f.ConcValue[static_cast<std::size_t>(f.Cell(0, 1))] = 0.0;
    settings.PositiveText = "pos";
    settings.NegativeText = "neg";
    struct Case {
        int kind;
        int row;
        int well;
        const char* cell;
        const char* expected;
    };
    // For the quantitative and relative kinds a negative number or unreadable text becomes "0",
    // while "?" and the run's own word for an invalid result pass unchanged. The genotype and
    // biocenosis rows leave the grid cell empty because their text comes from the frame: "+-"
    // gives "G/A", a well without a genotype gives "...", and a concentration of 0 gives the
    // negative text.
    const Case cases[] = {
        {TestKind::Qualitative, 0, 0, "-1", "-"},
        {TestKind::Qualitative, 0, 0, "1", "+"},
        {TestKind::Qualitative, 0, 0, "?", "?"},
        {TestKind::Quantitative, 0, 0, "12,5", "12,5"},
        {TestKind::Quantitative, 0, 0, "-3", "0"},
        {TestKind::Relative1, 0, 0, "abc", "0"},
        // A failed test keeps its word; it is no negative result.
        {TestKind::Quantitative, 0, 0, "invalid", "invalid"},
        {TestKind::Relative1, 0, 0, "?", "?"},
        {TestKind::SnpTwoDyes, 13, 13, "", "Var_2?"},
        {TestKind::SnpMeltingEarly, 14, 14, "", "G/A"},
        {TestKind::SnpMeltingEarly, 24, 24, "", "..."},
        {TestKind::Biocenose, 0, 0, "", "12.3"},
        {TestKind::Biocenose, 1, 1, "", "neg"},
        {TestKind::Gmo, 0, 0, "", "..."},
    };
    for (const Case& c : cases) {
        grid.SetCell(4, c.row + 1, c.cell);
        EXPECT_EQ(GradeResultText(run, settings, c.row, c.well, c.kind, 0), c.expected) << c.kind << " " << c.cell;
    }
    // Mode 0 changes the separator between the two alleles from a slash to a space.
    settings.Mode = 0;
    EXPECT_EQ(GradeResultText(run, settings, 14, 14, TestKind::SnpMeltingEarly, 0), "G A");
    // A probe with status 2 reads its validity.
    fixture.Records.TubeResults[1].Status = 0x2;
    // The concentration of this well is still 0, which gave "neg" in the table; with status 2 the
    // valid flag decides instead and gives "pos".
    f.ChannelValid[static_cast<std::size_t>(f.Cell(0, 1))] = 1;
    EXPECT_EQ(GradeResultText(run, settings, 1, 1, TestKind::Biocenose, 0), "pos");
    // Columns 2 to 6 of the third well become 2.5, "-", 2.5, blank, 2.5. The normalised kind joins
    // all five with a space after each, and both the dash and the blank count as 0.
    for (int col = 2; col <= 6; ++col) grid.SetCell(col, 3, col == 3 ? "-" : col == 5 ? " " : "2.5");
    EXPECT_EQ(GradeResultText(run, settings, 2, 2, TestKind::RelativeNorm, 0), "2.5 0 2.5 0 2.5 ");
}

// Checks which tests a report entry names, depending on the tests' ExportReport flags and on the
// kind of analysis being exported.
TEST_F(LisPackageTest, ReportsOfTestsNotExportedAreLeftOut) {
    settings.AddPdfImage = true;
    settings.AnalysisItemKind = TestKind::Hla;
    Picture("Image_Hla_page0.pdf");
    Picture("Image_Hla_page1.pdf");
    test::WriteFileBytes(settings.PictureFolder / "tests.ini", "[Hla]\r\nTests=HLA DRB1; HCV\r\n");
    fixture.Tests[2].ExportReport = true;
    fixture.Tests[4].ExportReport = false;
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    const std::vector<XmlElement> reports = package.Document.Root().Find("sample").Elements("report");
    // The two page files belong to one analysis and give one report entry. The assertion also
    // guards the indexing that follows.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Find("included_tests").Find("test").Attribute("id"), "HLA DRB1");
    // The SNP report lists every test of the sample in one entry; a kind without pages has none.
    settings.AnalysisItemKind = TestKind::SnpMelting;
    fixture.Tests[4].ExportReport = true;
    const LisPackage snp = BuildLisPackageDocument(fixture.View(), settings);
    EXPECT_EQ(snp.Document.Root().Find("sample").Find("report").Find("included_tests").Find("test").Attribute("id"),
              "HLA DRB1; HCV");
    settings.AnalysisItemKind = TestKind::Qualitative;
    // Without a report the sample element itself is absent, and the empty element that the lookup
    // returns tests as false.
    EXPECT_FALSE(BuildLisPackageDocument(fixture.View(), settings).Document.Root().Find("sample"));
}

// Renders one package several times while the stylesheet on disk changes, which works because the
// text function reads the file on each call. A malformed stylesheet is an error, whereas a missing
// one means no transformation.
TEST_F(LisPackageTest, TheStylesheetsEncodingAndItsFailure) {
    settings.UseXslt = true;
    settings.XsltFile = dir / "lis.xsl";
    test::WriteFileBytes(settings.XsltFile,
                         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                         "<xsl:output encoding=\"UTF-8\"/><xsl:template match=\"/\"><lis count=\"{count(//cell)}\">"
                         "<xsl:value-of select=\"//cell[1]/@name\"/></lis></xsl:template></xsl:stylesheet>");
    // A Cyrillic name shows that text survives the change to the encoding the stylesheet asks for.
    fixture.Frame.TubeName[0] = "Проба";
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    const std::string text = LisPackageText(package, settings);
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos) << text;
    EXPECT_NE(text.find("<lis count=\"9\">Проба</lis>"), std::string::npos) << text;
    test::WriteFileBytes(settings.XsltFile, "<xsl:stylesheet");
    EXPECT_THROW(LisPackageText(package, settings), platform::XmlError);
    // A stylesheet that is not there leaves the package as it is.
    settings.XsltFile = dir / "absent.xsl";
    EXPECT_EQ(LisPackageText(package, settings), package.Document.Serialize());
}

// A listener on 127.0.0.1 that counts the connections made to it, each closed at once.
class CountingListener {
public:
    // Binds to port 0, so the system picks a free port, and reads the chosen one back with
    // getsockname. The accepting thread starts last, when the sockets, the pipe and the port are
    // ready. It captures this, so the object must stay where it is; the atomic member already
    // rules out copying and moving.
    CountingListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(stop_) != 0)
            throw std::runtime_error("no local listener");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                // Waits without a timeout for a connection or for the stop pipe. The pipe is
                // looked at before accepting, so a stop request wins over a waiting connection.
                if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
                const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer < 0) continue;
                // Counted before the close, so a client that has seen its connection end is
                // already in the count.
                ++connections_;
                ::close(peer);
            }
        });
    }
    // One byte in the pipe wakes the poll and ends the thread. The join comes before the closes
    // because the thread uses these descriptors until it returns.
    ~CountingListener() {
        [[maybe_unused]] const ssize_t n = ::write(stop_[1], "x", 1);
        thread_.join();
        for (int fd : {fd_, stop_[0], stop_[1]}) ::close(fd);
    }
    // The numeric address keeps name lookup out of the test.
    std::string Url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + file; }
    int Connections() const { return connections_; }

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    // Atomic because the accepting thread writes it while the test thread reads it.
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Wraps the given parts into a complete stylesheet. The top part stands before the template
// because XSLT requires xsl:import to precede the other children, and a doctype has to come before
// the root element.
std::string Stylesheet(const std::string& top, const std::string& body, const std::string& doctype = {}) {
    return doctype + "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + top +
           "<xsl:template match=\"/\"><lis>" + body + "</lis></xsl:template></xsl:stylesheet>";
}

// A stylesheet reaches no further than the local regular files: what it asks of the network or
// of a FIFO fails the export with a message naming it, and nothing reaches the listener.
TEST_F(LisPackageTest, AStylesheetThatReachesOutFailsTheExportNamingWhatItAskedFor) {
    CountingListener listener;
    const std::string fifo = (dir / "pipe.xml").string();
    // Asserted before the writer thread exists: a fatal failure returns from the test, and
    // destroying a thread that was not joined would end the process.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Were the FIFO opened, this writer would let its reader go on (with an empty document).
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until something opens it for reading, so the thread
        // normally waits here until the end of the test.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    struct Case {
        const char* name;
        std::string stylesheet;
        std::string named;
    };
    // The last member is the address or path that the error message must contain.
    const std::vector<Case> cases = {
        {"import", Stylesheet("<xsl:import href=\"" + listener.Url("lis.xsl") + "\"/>", "x"), listener.Url("lis.xsl")},
        {"include", Stylesheet("<xsl:include href=\"" + listener.Url("lis.xsl") + "\"/>", "x"), listener.Url("lis.xsl")},
        {"document", Stylesheet("", "<xsl:value-of select=\"document('" + listener.Url("d.xml") + "')/d\"/>"),
         listener.Url("d.xml")},
        {"fifo", Stylesheet("", "<xsl:value-of select=\"document('" + fifo + "')/d\"/>"), fifo},
    };
    settings.UseXslt = true;
    settings.XsltFile = dir / "lis.xsl";
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    for (const Case& c : cases) {
        test::WriteFileBytes(settings.XsltFile, c.stylesheet);
        try {
            const std::string text = LisPackageText(package, settings);
            // A non-fatal failure, so the remaining cases still run and the writer thread is still
            // joined below.
            ADD_FAILURE() << c.name << ": exported " << text;
        } catch (const platform::XmlError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << c.name << ": " << error.what();
            // The message has to name the stylesheet as well as what it asked for.
            EXPECT_NE(std::string(error.what()).find(settings.XsltFile.string()), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(listener.Connections(), 0);
    // Lets the writer go when nothing opened the FIFO.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The non-blocking read end opens at once, even without a writer, and releases the writer's
    // open. It must stay open until the join, or a writer that had not reached its open yet would
    // block for good.
    writer.join();
    if (release >= 0) ::close(release);
}

// An imported stylesheet is parsed as the export's own: its external entity is not read in.
TEST_F(LisPackageTest, AnImportedStylesheetsExternalEntityIsNotReadIntoTheExport) {
    const auto secret = dir / "secret.txt";
    test::WriteFileBytes(secret, "not for the laboratory system");
    // The entity is used inside a template, so its text would show up in the output if the parser
    // read the file in.
    test::WriteFileBytes(dir / "part.xsl",
                         Stylesheet("", "<part>&secret;</part>",
                                    "<!DOCTYPE xsl:stylesheet [<!ENTITY secret SYSTEM \"file://" + secret.string() +
                                        "\">]>"));
    settings.UseXslt = true;
    settings.XsltFile = dir / "lis.xsl";
    // The main stylesheet has no template of its own, so what is exported comes from the imported
    // one. The relative href resolves against this file's folder.
    test::WriteFileBytes(settings.XsltFile,
                         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                         "<xsl:import href=\"part.xsl\"/></xsl:stylesheet>");
    const LisPackage package = BuildLisPackageDocument(fixture.View(), settings);
    std::string text;
    try {
        text = LisPackageText(package, settings);
    } catch (const platform::XmlError& error) {
        // An error message is checked like an export, since it must not carry the file's content
        // either.
        text = error.what();
    }
    EXPECT_EQ(text.find("not for the laboratory system"), std::string::npos) << text;
    // The import itself is read: its element reaches the export.
    EXPECT_NE(text.find("<part"), std::string::npos) << text;
}

// 100 bytes make 34 groups of four characters, 136 in all, broken after 64 and 128. The breaks
// therefore sit at offsets 64 and 129, the last line starts at 130, and its single leftover byte
// gives "fw==". Empty input and a file that cannot be read both give an empty text.
TEST(Base64Text, LinesOf64) {
    const std::string text = Base64OfBuffer(std::string(100, '\x7f'));
    ASSERT_EQ(text.size(), 138u);  // 136 characters and two line breaks
    EXPECT_EQ(text.find('\n'), 64u);
    EXPECT_EQ(text.rfind('\n'), 129u);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(130), "f39/fw==");
    EXPECT_EQ(Base64OfBuffer(""), "");
    EXPECT_EQ(Base64OfFile("/nonexistent/picture.jpg"), "");
}

// Unlike the package, which has nine cells for this run, the results XML has an entry for all 96
// wells.
TEST(ResultsXml, EveryWellOfThePlate) {
    test::ExportFixture fixture;
    LisPackageSettings settings;
    fixture.Frame.TubeConc[0] = 1234567.5f;
    fixture.Frame.TubeConc[1] = 1500.25f;
    // The separators are shared by the whole process, so they are set back before the first check,
    // where a fatal failure could leave the test early. The values expected below show neither the
    // comma nor the grouping space.
    SetNumberSeparators({",", " "});
    const std::string text = ResultsXmlText(fixture.View(), settings);
    SetNumberSeparators({".", ""});
    const platform::XmlDocument doc = platform::XmlDocument::Parse(text);
    EXPECT_EQ(doc.Root().Attribute("device"), "A5-0117");
    const std::vector<XmlElement> tubes = doc.Root().Elements("Tubes");
    ASSERT_EQ(tubes.size(), 96u);
    EXPECT_EQ(tubes[0].Attribute("number"), "A1");
    // A large concentration switches to an exponent with two significant digits, while 1500.25 is
    // written as the whole number 1500.
    EXPECT_EQ(tubes[0].Find("concentration").Text(), "1.2E+06");
    EXPECT_EQ(tubes[1].Find("concentration").Text(), "1500");
    EXPECT_EQ(tubes[0].Find("result").Text(), "") << "a biocenosis tube gives its first result text";
    EXPECT_EQ(tubes[95].Find("test").Text(), "...");
    EXPECT_EQ(tubes[95].Find("tube_type").Text(), "0");
}

}  // namespace
}  // namespace lumora
