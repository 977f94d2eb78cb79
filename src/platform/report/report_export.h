// Exports of a prepared report: PDF (vector pages with embedded font subsets, the suite named as
// the document's creator), JPEG (one picture per page), HTML (absolutely placed boxes, pictures
// as PNG files beside the page), RTF and ODT (every object at its place on its page). Cyrillic
// text stays text in all of them. A file is written whole or not at all: each is written to a
// temporary file beside it and renamed over the target.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/prepared_report.h"

namespace lumora::report {

struct ExportResult {
    bool Ok = true;
    std::string Error;  // why it failed, naming the file
    std::vector<std::filesystem::path> Files;
};

struct PdfOptions {
    std::string Title;
    std::string Subject;
};
// Qt's PDF writer always compresses the page streams and embeds the font subsets (Cyrillic
// text needs them), and pictures drawn as vectors stay vectors.
ExportResult ExportPdf(const PreparedReport& report, const std::filesystem::path& file, const PdfOptions& options = {});

struct JpegOptions {
    int Quality = 90;       // 0 to 100
    int Resolution = 96;    // dpi
    bool CutPage = false;   // cut the white margin around what is printed
};
// One file per page: the first page under the given name, page n from the second on under the
// name's stem followed by "." and n.
ExportResult ExportJpeg(const PreparedReport& report, const std::filesystem::path& file, const JpegOptions& options = {});

// The pages one below the other in one XHTML file; pictures go as PNG files into the folder
// named after the file's stem followed by "_files".
ExportResult ExportHtml(const PreparedReport& report, const std::filesystem::path& file);

ExportResult ExportRtf(const PreparedReport& report, const std::filesystem::path& file);

ExportResult ExportOdt(const PreparedReport& report, const std::filesystem::path& file);

// The file name with its extension replaced by `extension` (".pdf"); a name without one gets it.
std::filesystem::path WithExtension(const std::filesystem::path& file, const std::string& extension);

// The PNG of a picture object at `scale` pixels per unit (what the HTML, RTF and ODT writers
// embed); empty for an object without a picture.
std::string PicturePng(const PreparedObject& object, double scale);

}  // namespace lumora::report
