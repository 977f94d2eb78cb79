/*
 * Builds the two-page sample report that the export and preview tests share, and runs the outside
 * programs that read the exported files back. All programs are started through one helper that
 * returns their output, or nothing when they fail. An office document takes two steps: it is first
 * converted to PDF, and then its text or page count is read from that PDF. File names pass through
 * the shell on the way, so they are quoted first.
 */
#include "report_samples.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"

namespace lumora::report::test {

namespace {

// Puts the text in single quotes for the shell. A quote inside can't be escaped there, so it
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Puts at least one object of every kind on the pages: memos, shapes, a line, a drawing and a
// raster image. Tests look up objects by name and search for the kSample texts, and the page count
// of two is checked as well, so a change here reaches many of them.
PreparedReport SampleReport() {
    Report r;
    Page& first = r.AddPage("Page1");
    first.MarginLeft = 7.36;
    Band& title = first.AddBand(BandKind::ReportTitle, "ReportTitle1", 30);
    Memo& t = title.Add<Memo>("Title", 150, 0, 420, 22);
    t.Text = kSampleTitle;
    t.TextFont.Height = 16;
    t.TextFont.Bold = true;
    t.H = HAlign::Center;
    Band& row = first.AddBand(BandKind::MasterData, "MasterData6", 20);
    Memo& cell = row.Add<Memo>("Memo_Concentration_Fam", 80, 0, 120, 18);
    cell.Text = kSampleCell;
    cell.TextFont.Height = 11;
    cell.Border = Frame::Box();
    cell.Fill = Rgb(0xFFC6C6);
    cell.H = HAlign::Center;
    cell.V = VAlign::Center;
    Memo& sup = row.Add<Memo>("Memo_Sup", 220, 0, 200, 18);
    sup.Text = "Копий 10<sup>5</sup> на мл";
    // Without this the <sup> tags would be printed as text, and the HTML test would find no raised
    // 5.
    sup.AllowHtml = true;
    sup.TextFont.Height = 11;
    Shape& mark = row.Add<Shape>("Shape_color", 70, 0, 7, 18);
    mark.Fill = Rgb(0x008080);
    // A height of 0 makes the line horizontal. It lies at 9, halfway down the memos, which are 18
    // high.
    Line& line = row.Add<Line>("Line_chek2", 80, 9, 340, 0);
    line.LineColor = Rgb(0xFF8040);
    Band& pictures = first.AddBand(BandKind::MasterData, "MasterData3", 260);
    // The drawing has the same size as the picture's box below, so its coordinates are also report
    // units. The band's 260 units hold the box, which ends at 10 + 234 = 244.
    auto drawing = std::make_shared<Drawing>(300, 234);
    drawing->Rectangle({0, 0, 300, 234}, kWhite, Pen{kBlack, 1});
    drawing->Polyline({{10, 220}, {100, 200}, {200, 60}, {290, 20}}, Pen{Rgb(0x0000FF), 1.5});
    drawing->Text({0, 0, 300, 20}, "Номер цикла", Font{}, HAlign::Center);
    pictures.Add<Picture>("Picture_Chart", 150, 10, 300, 234).SetDrawing(drawing);
    auto raster = std::make_shared<RasterImage>();
    raster->Width = 20;
    raster->Height = 10;
    // One value for each pixel: 20 * 10 = 200. The count has to follow Width and Height when
    // either is changed.
    raster->Pixels.assign(200, 0xFF20A040);
    pictures.Add<Picture>("Picture1", 500, 10, 40, 20).SetImage(raster);
    Page& second = r.AddPage("Page2");
    Band& next = second.AddBand(BandKind::MasterData, "MasterData8", 40);
    Memo& m = next.Add<Memo>("Memo10", 80, 10, 300, 19);
    m.Text = kSampleSecondPage;
    m.TextFont.Height = 13;
    m.TextFont.Bold = true;
    Shape& ellipse = next.Add<Shape>("Ellipse", 400, 5, 30, 20);
    ellipse.Form = ShapeKind::Ellipse;
    ellipse.Fill = Rgb(0xFF0000);
    // The options keep a pointer to this measurer, so it has to stay alive until PrepareReport has
    // returned.
    QtTextMeasurer measure;
    PrepareOptions options;
    options.Measurer = &measure;
    return PrepareReport(r, options);
}

// Runs a shell command and returns what it wrote to standard output. The result is empty when the
// command can't be started or ends with a code other than 0. A command that succeeds silently
// returns an empty string, which still counts as success.
std::optional<std::string> RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    // The exit code comes only from pclose. The pointer has to let go of the pipe first, or its
    // deleter would close the pipe a second time.
    const int rc = pclose(pipe.release());
    if (rc != 0) return std::nullopt;
    return out;
}

std::optional<std::string> PdfText(const std::filesystem::path& pdf) {
    return RunCommand("pdftotext -layout -enc UTF-8 " + Quote(pdf.string()) + " -");
}

// Reads the "Name:   value" lines that pdfinfo prints. When the program fails, the info comes back
// with its default values, so the caller's checks on it have to show the failure.
PdfInfo ReadPdfInfo(const std::filesystem::path& pdf) {
    PdfInfo info;
    const auto text = RunCommand("pdfinfo " + Quote(pdf.string()));
    if (!text) return info;
    auto field = [&](const std::string& name) -> std::string {
        // A name counts only at the start of a line, so the same word inside another field's value
        // isn't taken. The very first line has no line end before it, which is why the next line
        // tests the start of the text separately.
        const std::size_t at = text->find("\n" + name + ":");
        const std::size_t start = at == std::string::npos ? (text->rfind(name + ":", 0) == 0 ? 0 : std::string::npos) : at + 1;
        if (start == std::string::npos) return {};
        std::size_t from = text->find(':', start) + 1;
        while (from < text->size() && (*text)[from] == ' ') ++from;
        // On a last line without a line end, find returns npos. The count is then huge, and substr
        // stops at the end of the text.
        return text->substr(from, text->find('\n', from) - from);
    };
    const std::string pages = field("Pages");
    // std::stoi throws on an empty string, so a missing field leaves the default in place.
    if (!pages.empty()) info.Pages = std::stoi(pages);
    info.Creator = field("Creator");
    return info;
}

std::optional<std::filesystem::path> OfficeToPdf(const std::filesystem::path& document, const std::filesystem::path& outDir) {
    if (!RunCommand("command -v soffice")) {
        // ADD_FAILURE marks the test as failed but doesn't leave the function, so the return below
        // is needed.
        ADD_FAILURE() << "soffice is missing: scripts/deps.sh installs libreoffice-writer-nogui";
        return std::nullopt;
    }
    // LibreOffice locks its profile while it runs. A profile of its own keeps this conversion
    // apart from an office already open and from other tests.
    const std::filesystem::path profile = outDir / "office-profile";
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to pdf --outdir " + Quote(outDir.string()) + " " + Quote(document.string());
    if (!RunCommand(command)) return std::nullopt;
    // The converter picks the name itself, from the document's name without its extension:
    // report.odt becomes report.pdf in outDir.
    const std::filesystem::path pdf = outDir / (document.stem().string() + ".pdf");
    // soffice can end with code 0 without having written a file, so the exit code alone doesn't
    // prove the conversion.
    if (!std::filesystem::exists(pdf)) return std::nullopt;
    return pdf;
}

}  // namespace lumora::report::test
