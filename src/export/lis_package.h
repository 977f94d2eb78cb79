// The LIS package: the document by which an analysed run goes to a laboratory information
// system. One "cell" per used well with its channel and test results, then one "sample" per
// sample whose report pages were rendered, with its patient fields and the pages as base64;
// optionally passed through the laboratory's XSL stylesheet. Also the short result XML of the
// save-as command, and the grading of one tube's result that both documents share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "platform/xml.h"

namespace lumora {

// What the LIS export form and the further preferences decide for the package.
struct LisPackageSettings {
    int Mode = 2;                        // TForm_XML::Mode: 2 the batch export
    bool InfoChannel = false;            // "Enter information on channel"
    bool FullBiocenoseAnalysis = false;  // the full biocenosis values
    bool AddPdfImage = false;            // the report pages go into the package
    int ReportFormat = 0;                // 1 JPEG, else PDF
    std::string PositiveText;            // "PositiveResult_str"
    std::string NegativeText;            // "NegativeResult_str"
    // The kind of the item chosen among the analysis kinds (0x20000 for a form of the report
    // library); it decides whether the run has report pages.
    int AnalysisItemKind = 0;
    // The folder the report forms render the pages into, with their tests.ini.
    std::filesystem::path PictureFolder;
    bool UseXslt = false;
    std::filesystem::path XsltFile;
};

// GradeResultText: the result text of the tube at display position `row` (well `well`) by
// the kind of the test chosen in the frame; `channel` is the channel or probe position. Grid
// cells are read from run.Grid. Numbers leave with "." and no grouping. The invalid-result word
// and "?" leave as the grid shows them for the qualitative, quantitative and relative kinds.
std::string GradeResultText(const ExportRun& run, const LisPackageSettings& settings, int row, int well, int kind,
                            int channel);

struct LisPackage {
    platform::XmlDocument Document = platform::XmlDocument::Create("package");
    // The genotype tests met: their report pages are exported whatever their flag says; the
    // caller marks them so in the test table.
    std::vector<int> ExportedTests;
};

// The document (without the XSL step). Throws platform::XmlError only when the memory runs out.
LisPackage BuildLisPackageDocument(const ExportRun& run, const LisPackageSettings& settings);

// The text that goes into the file: the document in windows-1251, or the stylesheet's result in
// the encoding it declares when the XSL step applies (Use_XSLT and the stylesheet exists).
// Throws platform::XmlError when the transformation fails.
std::string LisPackageText(const LisPackage& package, const LisPackageSettings& settings);

// The short result XML ("Results", one "Tubes" per well of the plate) in windows-1251.
std::string ResultsXmlText(const ExportRun& run, const LisPackageSettings& settings);

// The page pictures of the picture folder: regular files whose names hold "Image_" and
// "_page", with the sample name (from the 7th character up to "_page", its file-name escapes
// decoded: UnescapedFileNamePart) and the page number,
// ordered by sample index and page number (never by the order the folder lists them).
struct ReportPicture {
    std::filesystem::path File;
    std::string Sample;
    int SampleIndex = -1;  // the number after "_page", -1 when none
    int Page = 1;
};
std::vector<ReportPicture> ListReportPictures(const std::filesystem::path& folder);

namespace lis_detail {
// The family elements of one cell (kinds 1024, 1040, 1536, 1792, 0x3000, 0x4000, 0x5000,
// 0x6000, 8192 and 0x30000); false for any other kind.
bool AddFamilyResults(platform::XmlElement cell, const ExportRun& run, const LisPackageSettings& settings, int well,
                      int test, std::vector<int>& exportedTests);
}  // namespace lis_detail

}  // namespace lumora
