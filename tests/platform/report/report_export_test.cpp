// The exports of a prepared report, opened in their usual readers: the PDF with poppler, the
// RTF and ODT with LibreOffice, the HTML with an XML parser, the JPEG with Qt's decoder; the
// Cyrillic texts are found in every one of them.
#include <gtest/gtest.h>

#include <QImage>

#include <libxml/parser.h>

#include "platform/report/report_export.h"
#include "report_samples.h"
#include "support/test_support.h"

namespace lumora::report {
namespace {

using test::kSampleCell;
using test::kSampleSecondPage;
using test::kSampleTitle;

// pdftotext keeps blanks between letters of a wide, spaced title: compare without blanks.
std::string Squeezed(std::string text) {
    std::string out;
    // The text is checked byte by byte, which is sound for Cyrillic: in UTF-8 the bytes of such
    // letters are never equal to a blank, line end or form feed.
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\f') out += c;
    return out;
}

// Both the text and the samples are squeezed before the search. The cell text is searched as it
// stands, so kSampleCell must not contain blanks. The whole text is printed when a search fails.
void ExpectSampleTexts(const std::string& text) {
    const std::string squeezed = Squeezed(text);
    EXPECT_NE(squeezed.find(Squeezed(kSampleTitle)), std::string::npos) << text;
    EXPECT_NE(squeezed.find(kSampleCell), std::string::npos) << text;
    EXPECT_NE(squeezed.find(Squeezed(kSampleSecondPage)), std::string::npos) << text;
}

TEST(ReportExport, PdfRendersAndHoldsTheTextsAndNamesTheSuite) {
    lumora::test::TempDir dir;
    const PreparedReport report = test::SampleReport();
    const ExportResult result = ExportPdf(report, dir / "report.pdf", {"Отчёт", "анализ"});
    ASSERT_TRUE(result.Ok) << result.Error;
    const auto text = test::PdfText(dir / "report.pdf");
    ASSERT_TRUE(text);
    ExpectSampleTexts(*text);
    const test::PdfInfo info = test::ReadPdfInfo(dir / "report.pdf");
    EXPECT_EQ(info.Pages, 2);
    // rfind with position 0 tests only the start of the string, so whatever follows the suite's
    // name is left open.
    EXPECT_EQ(info.Creator.rfind("Lumora PCR", 0), 0u) << info.Creator;
    ASSERT_TRUE(test::RunCommand("pdftoppm -r 40 -png " + (dir / "report.pdf").string() + " " + (dir / "page").string()));
    QImage page((dir / "page-1.png").c_str());
    ASSERT_FALSE(page.isNull());
    // A4 at 40 dpi.
    EXPECT_NEAR(page.width(), 331, 2);
    EXPECT_NEAR(page.height(), 468, 2);
}

TEST(ReportExport, JpegWritesOnePictureAPageAndCutsTheMarginsWhenAsked) {
    lumora::test::TempDir dir;
    const PreparedReport report = test::SampleReport();
    JpegOptions options;
    options.Resolution = 72;
    options.Quality = 60;
    const ExportResult result = ExportJpeg(report, dir / "report.jpg", options);
    ASSERT_TRUE(result.Ok) << result.Error;
    ASSERT_EQ(result.Files.size(), 2u);
    // From the second page on, the number goes before the extension, while the first page keeps
    // the name that was asked for.
    EXPECT_EQ(result.Files[1], dir / "report.2.jpg");
    const QImage first(result.Files[0].c_str());
    ASSERT_FALSE(first.isNull());
    // 210 mm at 72 dpi is 595.3 pixels, cut to whole ones.
    EXPECT_EQ(first.width(), 595);
    // The title is dark ink on white near the top of the page.
    bool ink = false;
    // Looks through a strip where the centred title stands and stops at the first dark pixel. JPEG
    // blurs thin letters, so any grey below 100 counts as ink instead of pure black.
    for (int x = 150; x < 450 && !ink; ++x)
        for (int y = 25; y < 50 && !ink; ++y) ink = qGray(first.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
    options.CutPage = true;
    const ExportResult cut = ExportJpeg(report, dir / "cut.jpg", options);
    ASSERT_TRUE(cut.Ok) << cut.Error;
    const QImage cutFirst(cut.Files[0].c_str());
    EXPECT_LT(cutFirst.width(), first.width());
    // The content of the sample's first page ends in its upper half, so cutting the empty margins
    // has to take away more than half the height.
    EXPECT_LT(cutFirst.height(), first.height() / 2);
}

TEST(ReportExport, HtmlIsWellFormedWithItsPicturesBeside) {
    lumora::test::TempDir dir;
    const ExportResult result = ExportHtml(test::SampleReport(), dir / "report.html");
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Files.front(), dir / "report.html");
    const std::string html = lumora::test::ReadFileBytes(dir / "report.html");
    // xmlReadMemory returns null for text that is not well-formed, so the parse alone is the test.
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), "report.html", "UTF-8", XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << "not well-formed";
    xmlFreeDoc(doc);
    ExpectSampleTexts(html);
    // This is the 5 of "10<sup>5</sup>" in the sample: the raised run has to reach the HTML as a
    // style, not as a literal tag.
    EXPECT_NE(html.find("<span style=\"vertical-align:super;font-size:70%;\">5</span>"), std::string::npos);
    // The sample has a vector drawing and a raster image. Both end up as numbered PNG files in a
    // folder named after the HTML file.
    EXPECT_TRUE(std::filesystem::exists(dir / "report_files" / "picture1.png"));
    EXPECT_FALSE(QImage((dir / "report_files" / "picture2.png").c_str()).isNull());
}

TEST(ReportExport, RtfAndOdtOpenInTheOfficeReaderWithTheirTexts) {
    lumora::test::TempDir dir;
    const PreparedReport report = test::SampleReport();
    for (const char* name : {"report.rtf", "report.odt"}) {
        const std::filesystem::path file = dir / name;
        const ExportResult result = std::string(name).ends_with(".rtf") ? ExportRtf(report, file) : ExportOdt(report, file);
        ASSERT_TRUE(result.Ok) << result.Error;
        // Each format gets a folder of its own, because report.rtf and report.odt would both be
        // converted to a file called report.pdf.
        const std::filesystem::path out = dir / (std::string(name) + "-pdf");
        std::filesystem::create_directories(out);
        const auto pdf = test::OfficeToPdf(file, out);
        ASSERT_TRUE(pdf) << name;
        const auto text = test::PdfText(*pdf);
        ASSERT_TRUE(text) << name;
        ExpectSampleTexts(*text);
        // The objects stay on their own pages.
        EXPECT_EQ(test::ReadPdfInfo(*pdf).Pages, 2) << name;
        // Only page 2 is read here, so the text is found only if its object stayed on that page.
        // The text of the whole file could not show that.
        const auto second = test::RunCommand("pdftotext -f 2 -l 2 -enc UTF-8 " + pdf->string() + " -");
        ASSERT_TRUE(second);
        EXPECT_NE(second->find(kSampleSecondPage), std::string::npos) << name << ": " << *second;
    }
}

TEST(ReportExport, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    lumora::test::TempDir dir;
    const std::filesystem::path missing = dir / "no such folder" / "report.pdf";
    const PreparedReport report = test::SampleReport();
    for (auto write : {&ExportPdf}) {
        // A call through a function pointer has to give every argument, hence the empty braces for
        // the document's details.
        const ExportResult result = write(report, missing, {});
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error.find("report.pdf"), std::string::npos) << result.Error;
    }
    EXPECT_FALSE(ExportRtf(report, dir / "no such folder" / "r.rtf").Ok);
    EXPECT_FALSE(ExportOdt(report, dir / "no such folder" / "r.odt").Ok);
    // An exporter must not create the missing folder by itself, not even on the way to its error.
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));
    // An extension already there is replaced. A name without one, as in the next check, gets it
    // added.
    EXPECT_EQ(WithExtension("/tmp/x.txt", ".pdf"), std::filesystem::path("/tmp/x.pdf"));
    EXPECT_EQ(WithExtension("/tmp/x", ".odt"), std::filesystem::path("/tmp/x.odt"));
}

}  // namespace
}  // namespace lumora::report
