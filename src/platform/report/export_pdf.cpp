/*
 * Draws the prepared pages through Qt, either into one PDF document or into JPEG pictures, one
 * file per page. Both exports encode into a memory buffer first and hand the finished bytes to
 * WriteWhole, so a page that cannot be encoded leaves no half-written file of its own. The PDF
 * path paints each page on a scaled painter, while the JPEG path renders an image and can cut it
 * down to its printed area.
 */
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#include "platform/report/export_common.h"
#include "platform/report/report_painter.h"
#include "platform/version_constants.h"

namespace lumora::report {

namespace {

constexpr int kPdfResolution = 1200;

// ExactMatch stops Qt from replacing the size by a standard paper that is nearly the same. The
// orientation stays Portrait because width and height are already those of the page as seen;
// Landscape would swap them.
QPageLayout PdfPageLayout(const PreparedPage& page) {
    const QPageSize size(QSizeF(UnitsToMm(page.Width), UnitsToMm(page.Height)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The bounding box of what is not white, with a small margin; the whole picture when all is white.
QRect PrintedArea(const QImage& image) {
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reads the pixels as 32-bit values, so the image must have such a format. The mask leaves
        // out alpha and compares colour alone.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right is still -1 when no pixel differed from white.
    if (right < 0) return image.rect();
    // The margin is 0.5% of the width, at least 2 pixels, and is clipped to the image. At a width
    // of 1000 it is 5, so ink from column 100 to 300 gives columns 95 to 305, both included.
    const int margin = std::max(2, image.width() / 200);
    return QRect(QPoint(std::max(left - margin, 0), std::max(top - margin, 0)),
                 QPoint(std::min(right + margin, image.width() - 1), std::min(bottom + margin, image.height() - 1)));
}

}  // namespace

ExportResult ExportPdf(const PreparedReport& report, const std::filesystem::path& file, const PdfOptions& options) {
    if (report.Pages.empty()) return detail::Failed("The report has no pages to write to " + file.string());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this block so that they are finished with the buffer
        // before its bytes are read below.
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QString("Lumora PCR ") + platform::kVersionText);
        writer.setTitle(QString::fromStdString(options.Title.empty() ? file.stem().string() : options.Title));
        if (!options.Subject.empty()) {
            // The subject goes into the document's XMP description.
            const QString xmp = QString(
                "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:description>"
                "<dc:creator><rdf:Seq><rdf:li>Lumora PCR</rdf:li></rdf:Seq></dc:creator>"
                "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                                    .arg(QString::fromStdString(detail::XmlEscape(options.Subject)));
            writer.setDocumentXmpMetadata(xmp.toUtf8());
        }
        // The layout has to be set before painting begins, because begin opens the first page with
        // it.
        writer.setPageLayout(PdfPageLayout(report.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) return detail::Failed("The PDF writer could not be started for " + file.string());
        painter.setRenderHint(QPainter::Antialiasing);
        const double scale = kPdfResolution / kUnitsPerInch;
        for (std::size_t i = 0; i < report.Pages.size(); ++i) {
            if (i > 0) {
                // A layout applies to the page started next, so it is set before newPage; this
                // lets pages differ in size.
                writer.setPageLayout(PdfPageLayout(report.Pages[i]));
                writer.newPage();
            }
            painter.save();
            // Pages are painted in report units, so the scale turns units into device dots. The
            // save and restore around it keep the factors from multiplying from page to page.
            painter.scale(scale, scale);
            PaintPage(painter, report.Pages[i]);
            painter.restore();
        }
        painter.end();
    }
    ExportResult result;
    detail::WriteWhole(file, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), result);
    return result;
}

// Writes the first page to the given file and later ones beside it. It stops at the first failure,
// and pages written before that stay on disk.
ExportResult ExportJpeg(const PreparedReport& report, const std::filesystem::path& file, const JpegOptions& options) {
    if (report.Pages.empty()) return detail::Failed("The report has no pages to write to " + file.string());
    ExportResult result;
    // Out-of-range settings are pulled to the nearest limit and not refused: a resolution of 10
    // becomes 24, and a quality of 150 further down becomes 100.
    const int dpi = std::clamp(options.Resolution, 24, 1200);
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
        QImage image = RenderPageImage(report.Pages[i], dpi);
        if (options.CutPage) image = image.copy(PrintedArea(image));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", std::clamp(options.Quality, 0, 100)))
            return detail::Failed("The page picture could not be encoded for " + file.string());
        std::filesystem::path target = file;
        if (i > 0) {
            // The page number goes before the extension: for report.jpg the second page is
            // report.2.jpg.
            target = file.parent_path() / (file.stem().string() + "." + std::to_string(i + 1) + file.extension().string());
        }
        if (!detail::WriteWhole(target, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), result))
            return result;
    }
    return result;
}

}  // namespace lumora::report
