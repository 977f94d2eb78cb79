/*
 * Provides the steps the report writers have in common: saving a file while turning exceptions
 * into an error text, escaping text for XML, formatting numbers and encoding a picture as PNG.
 */
#include "platform/report/export_common.h"

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/report/report_painter.h"

namespace lumora::report {

namespace detail {

bool WriteWhole(const std::filesystem::path& file, const std::string& bytes, ExportResult& result) {
    try {
        platform::WriteFileAtomically(file, bytes);
    } catch (const std::exception& e) {
        result.Ok = false;
        result.Error = e.what();
        return false;
    }
    // Files gains an entry only after a successful write; entries from earlier calls stay in the
    // list when a later one fails.
    result.Files.push_back(file);
    return true;
}

ExportResult Failed(std::string error) {
    ExportResult r;
    r.Ok = false;
    r.Error = std::move(error);
    return r;
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // This break leaves the switch without appending, which drops the character. The
                // unsigned copy keeps UTF-8 bytes from 0x80 up out of this test.
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += c;
        }
    }
    return out;
}

std::string Number(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s(text);
    // Only a text with a point is trimmed, otherwise 100 with no decimals would shrink to 1. With
    // two decimals 12.50 gives 12.5 and 3.00 gives 3.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value can round to minus zero: -0.001 becomes -0.00, is trimmed to -0 and
    // ends as 0.
    if (s == "-0") s = "0";
    return s;
}

}  // namespace detail

std::filesystem::path WithExtension(const std::filesystem::path& file, const std::string& extension) {
    std::filesystem::path out = file;
    out.replace_extension(extension);
    return out;
}

// A vector drawing wins over a raster and is rendered at scale pixels per unit, at least one pixel
// each way: width 100.3 at scale 2 gives 201. A raster keeps its own pixel size and ignores scale.
// Anything without a picture gives an empty string.
std::string PicturePng(const PreparedObject& o, double scale) {
    if (o.Kind != PreparedKind::Picture || (!o.Vector && (!o.Raster || o.Raster->Empty()))) return {};
    QImage image;
    if (o.Vector) {
        const int w = std::max(1, static_cast<int>(std::lround(o.ContentBox.Width * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(o.ContentBox.Height * scale)));
        image = RenderDrawingImage(*o.Vector, w, h);
    } else {
        image = ToQImage(*o.Raster);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lumora::report
