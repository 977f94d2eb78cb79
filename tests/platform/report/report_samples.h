// A small report for the output tests: two pages with Cyrillic memos (framed, filled, centred,
// with an HTML superscript), a vector drawing, a raster picture, shapes and lines; and the
// readers the tests open the exports with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/report/prepared_report.h"

namespace lumora::report::test {

PreparedReport SampleReport();

// Texts the sample's pages hold, for the readers' checks.
inline constexpr const char* kSampleTitle = "Отчёт по результатам анализа ПЦР";
inline constexpr const char* kSampleCell = "Положительный";
inline constexpr const char* kSampleSecondPage = "Вторая страница";

// Runs a command line; its standard output, or nothing when it failed.
std::optional<std::string> RunCommand(const std::string& command);
// pdftotext of a PDF file (layout kept).
std::optional<std::string> PdfText(const std::filesystem::path& pdf);
// The page count and the creator pdfinfo reads from a PDF (-1 and empty when it cannot).
struct PdfInfo {
    int Pages = -1;
    std::string Creator;
};
PdfInfo ReadPdfInfo(const std::filesystem::path& pdf);
// LibreOffice's PDF of a document, converted in its own profile; fails the test when the
// office program is missing.
std::optional<std::filesystem::path> OfficeToPdf(const std::filesystem::path& document, const std::filesystem::path& outDir);

}  // namespace lumora::report::test
