/*
 * Writes a prepared report as one RTF document in which objects are paragraphs or drawing shapes
 * fixed at page coordinates. The body is produced first, because writing it assigns the font and
 * colour numbers, and the header with the finished tables is then set in front of it. Text,
 * pictures, rectangles and straight lines become positioned paragraph frames, while other forms
 * and slanted lines become drawing shapes.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/report/export_common.h"
#include "platform/utf8.h"

namespace lumora::report {

namespace {

// RTF takes whole numbers as parameters, so lengths are rounded to the nearest twip, a twentieth
// of a point.
long Twips(double units) { return std::lround(UnitsToTwips(units)); }

// Holds the font and colour tables and the shape count of one document. A second Build on the same
// object would carry them over, so ExportRtf makes a new writer.
class RtfWriter {
public:
    // Joins header and body into the whole document. The paper size is that of the first page.
    std::string Build(const PreparedReport& report) {
        std::string body;
        for (std::size_t p = 0; p < report.Pages.size(); ++p) {
            const PreparedPage& page = report.Pages[p];
            if (p == 0) {
                paperW_ = Twips(page.Width);
                paperH_ = Twips(page.Height);
            } else {
                // The empty paragraph after the break carries the new page's frames.
                body += "\\pard\\plain\\par\\page\n\\pard\\plain\\par\n";
            }
            for (const PreparedObject& o : page.Objects) {
                switch (o.Kind) {
                    case PreparedKind::Text: Text(body, o); break;
                    case PreparedKind::Picture: PictureFrame(body, o); break;
                    case PreparedKind::Shape:
                    case PreparedKind::Line: ShapeObject(body, o); break;
                }
            }
        }
        // The closing brace ends the group that the header opens with {\rtf1.
        body += "\\pard\\plain\\par\n}";
        std::string head = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        // The map runs by name while the numbers follow first use, so entries may appear out of
        // number order. That is harmless, as each entry states its own number.
        for (const auto& [name, index] : fonts_)
            head += "{\\f" + std::to_string(index) + "\\fnil\\fcharset204 " + Escape(name) + ";}";
        // The lone semicolon is entry 0, the automatic colour. Colour entries carry no number, so
        // they must be written in the order of colors_.
        head += "}\n{\\colortbl;";
        for (const Color c : colors_)
            head += "\\red" + std::to_string(Red(c)) + "\\green" + std::to_string(Green(c)) + "\\blue" + std::to_string(Blue(c)) + ";";
        head += "}\n{\\info{\\doccomm Lumora PCR}}\n";
        head += "\\paperw" + std::to_string(paperW_) + "\\paperh" + std::to_string(paperH_) +
                "\\margl0\\margr0\\margt0\\margb0\\viewkind1\n";
        return head + body;
    }

private:
    // Numbers count from 0 in order of first use, so \deff0 in the header names the first font
    // met.
    int FontIndex(const std::string& family) {
        const auto it = fonts_.find(family);
        if (it != fonts_.end()) return it->second;
        const int index = static_cast<int>(fonts_.size());
        fonts_.emplace(family, index);
        return index;
    }

    // Returns the place in the colour table, counted from 1 because 0 is the automatic colour.
    // Alpha is forced to opaque first, so colours that differ in nothing else share an entry.
    int ColorIndex(Color c) {
        c |= 0xFF000000u;
        const auto it = std::find(colors_.begin(), colors_.end(), c);
        if (it != colors_.end()) return static_cast<int>(it - colors_.begin()) + 1;
        colors_.push_back(c);
        return static_cast<int>(colors_.size());
    }

    // Turns UTF-8 into plain ASCII RTF. Backslash and braces are escaped, a tab becomes \tab, and
    // other control characters are dropped.
    static std::string Escape(std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            const platform::Utf8Char ch = platform::DecodeUtf8(text, i);
            i += ch.length;
            const char32_t c = ch.valid ? ch.code : U'?';
            if (c == U'\\' || c == U'{' || c == U'}') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == U'\t') {
                out += "\\tab ";
            } else if (c < 0x80) {
                if (c >= 0x20) out += static_cast<char>(c);
            } else if (c <= 0xFFFF) {
                out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(c)))) + "?";
            } else {
                // Characters beyond U+FFFF do not fit one such number and are replaced.
                out += '?';
            }
        }
        return out;
    }

    // Places a paragraph at page coordinates. The minus after \absh makes the height exact, where
    // a positive value would let the frame grow. Sizes are at least 1 twip, because 0 would mean
    // automatic.
    std::string Position(const Rect& r) {
        return "\\pvpg\\phpg\\posx" + std::to_string(Twips(r.Left)) + "\\posy" + std::to_string(Twips(r.Top)) + "\\absw" +
               std::to_string(std::max(Twips(r.Width), 1L)) + "\\absh-" + std::to_string(std::max(Twips(r.Height), 1L)) +
               "\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0\\nowrap";
    }

    std::string Borders(const Frame& frame) {
        if (!frame.Any()) return {};
        const std::string line = "\\brdrs\\brdrw" + std::to_string(std::max(Twips(frame.Width), 1L)) + "\\brdrcf" +
                                 std::to_string(ColorIndex(frame.LineColor)) + "\\brsp0";
        std::string out;
        if (frame.Top) out += "\\brdrt" + line;
        if (frame.Left) out += "\\brdrl" + line;
        if (frame.Bottom) out += "\\brdrb" + line;
        if (frame.Right) out += "\\brdrr" + line;
        return out;
    }

    // Writes a text object as one framed paragraph. The horizontal gap becomes the left and right
    // indents.
    void Text(std::string& out, const PreparedObject& o) {
        const int font = FontIndex(o.TextFont.Family);
        // One unit is 0.75 point, so a height of 16 gives 24 half points, which is 12 point.
        const long size = std::lround(o.TextFont.Height * 1.5);  // half points
        out += "\\pard\\plain" + Position(o.Box) + Borders(o.Border);
        if (HasColor(o.Fill)) out += "\\cbpat" + std::to_string(ColorIndex(o.Fill)) + "\\shading0";
        out += o.H == HAlign::Center ? "\\qc" : o.H == HAlign::Right ? "\\qr" : o.H == HAlign::Justify ? "\\qj" : "\\ql";
        out += "\\li" + std::to_string(Twips(o.GapX)) + "\\ri" + std::to_string(Twips(o.GapX));
        // Frames have no vertical alignment: the space before the text stands in for it.
        const double lineHeight = o.TextFont.Height * 1.15;
        const double content = lineHeight * static_cast<double>(o.Lines.size());
        double before = o.GapY;
        // For a box 100 high with two lines of font height 20, the line height is 23 and the
        // content 46: centred text gets 27 before it, and bottom text with a gap of 2 gets 52.
        // Text taller than its box gets 0, so it starts at the top.
        if (o.V == VAlign::Center) before = std::max((o.Box.Height - content) / 2.0, 0.0);
        else if (o.V == VAlign::Bottom) before = std::max(o.Box.Height - o.GapY - content, 0.0);
        out += "\\sb" + std::to_string(Twips(before)) + "\\sa0\\sl" + std::to_string(Twips(lineHeight)) + "\\slmult0";
        out += "\\f" + std::to_string(font) + "\\fs" + std::to_string(size) + "\\cf" + std::to_string(ColorIndex(o.TextFont.TextColor)) + " ";
        for (std::size_t i = 0; i < o.Lines.size(); ++i) {
            if (i > 0) out += "\\line ";
            for (const TextRun& run : o.Lines[i]) {
                // Each run is a group of its own, so its bold, italic or script setting ends at
                // the brace and needs no switching off.
                out += "{";
                if (run.Bold) out += "\\b";
                if (run.Italic) out += "\\i";
                if (run.Underline) out += "\\ul";
                if (run.Script > 0) out += "\\super";
                if (run.Script < 0) out += "\\sub";
                out += "\\cf" + std::to_string(ColorIndex(run.TextColor)) + " " + Escape(run.Text) + "}";
            }
        }
        out += "\\par\n";
    }

    // Embeds the picture as hexadecimal PNG data in a frame at the content box; without PNG data
    // nothing is written.
    void PictureFrame(std::string& out, const PreparedObject& o) {
        const std::string png = PicturePng(o, 2.0);
        if (png.empty()) return;
        // The pixel size is twice the box because the picture is asked for at scale 2.0, so keep
        // the two factors equal. The goal sizes give the size shown on the page.
        out += "\\pard\\plain" + Position(o.ContentBox) + " {\\pict\\pngblip\\picw" + std::to_string(std::lround(o.ContentBox.Width * 2)) +
               "\\pich" + std::to_string(std::lround(o.ContentBox.Height * 2)) + "\\picwgoal" + std::to_string(Twips(o.ContentBox.Width)) +
               "\\pichgoal" + std::to_string(Twips(o.ContentBox.Height)) + "\n";
        static const char* hex = "0123456789abcdef";
        for (std::size_t i = 0; i < png.size(); ++i) {
            // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes into hex.
            const auto b = static_cast<unsigned char>(png[i]);
            out += hex[b >> 4];
            out += hex[b & 15];
            // Breaks after 64 bytes, which are 128 digits; readers skip line ends inside the data.
            if (i % 64 == 63) out += '\n';
        }
        out += "}\\par\n";
    }

    static std::string Property(const char* name, const std::string& value) {
        return std::string("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
    }

    // Shape properties take a colour as one decimal number with red in the lowest byte, not as a
    // colour table index: pure red is 255 and pure blue 16711680.
    static std::string Bgr(Color c) {
        return std::to_string((static_cast<unsigned>(Blue(c)) << 16) | (static_cast<unsigned>(Green(c)) << 8) | static_cast<unsigned>(Red(c)));
    }

    // Rectangles and straight lines are frames with a fill or a border: the office readers keep
    // frames in the order written, so they stack as the page does.
    void FrameShape(std::string& out, const PreparedObject& o) {
        const bool line = o.Kind == PreparedKind::Line;
        Rect box = o.Box;
        Frame border;
        border.Width = o.LineWidth;
        border.LineColor = o.LineColor;
        if (line) {
            // A horizontal line is drawn as the top border and a vertical one as the left border.
            // The zero side of the box is widened to the line width so the frame has some extent.
            if (box.Height == 0.0) {
                border.Top = true;
                box.Height = o.LineWidth;
            } else {
                border.Left = true;
                box.Width = o.LineWidth;
            }
        } else if (HasColor(o.LineColor)) {
            border.SetAll(true);
        }
        out += "\\pard\\plain" + Position(box) + Borders(border);
        if (!line && HasColor(o.Fill)) out += "\\cbpat" + std::to_string(ColorIndex(o.Fill)) + "\\shading0";
        // The exact line height and the 1 point font keep the empty paragraph from stretching a
        // thin frame to the height of normal text.
        out += "\\sl-" + std::to_string(std::max(Twips(box.Height), 1L)) + "\\slmult0\\fs2 \\par\n";
    }

    void ShapeObject(std::string& out, const PreparedObject& o) {
        const bool line = o.Kind == PreparedKind::Line;
        // Exactly zero width or height marks a straight line. Slanted lines and forms other than
        // plain rectangles cannot be made from borders and go on as drawing shapes.
        if ((line && (o.Box.Width == 0.0 || o.Box.Height == 0.0)) || (!line && o.Form == ShapeKind::Rectangle)) {
            FrameShape(out, o);
            return;
        }
        int type = 1;
        if (line) type = 20;
        else if (o.Form == ShapeKind::Ellipse) type = 3;
        else if (o.Form == ShapeKind::RoundRectangle) type = 2;
        else if (o.Form == ShapeKind::Triangle) type = 5;
        else if (o.Form == ShapeKind::Diamond) type = 4;
        ++shapes_;
        // The count sets the stacking order among drawing shapes and makes the shape id unique:
        // the first has \shpz1 and \shplid1025.
        out += "\\pard\\plain{\\shp{\\*\\shpinst\\shpleft" + std::to_string(Twips(o.Box.Left)) + "\\shptop" +
               std::to_string(Twips(o.Box.Top)) + "\\shpright" + std::to_string(Twips(o.Box.Right())) + "\\shpbottom" +
               std::to_string(Twips(o.Box.Bottom())) +
               "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" +
               std::to_string(shapes_) + "\\shplid" + std::to_string(1024 + shapes_);
        out += Property("shapeType", std::to_string(type));
        const bool filled = !line && HasColor(o.Fill);
        out += Property("fFilled", filled ? "1" : "0");
        if (filled) out += Property("fillColor", Bgr(o.Fill));
        const bool stroked = HasColor(o.LineColor);
        out += Property("fLine", stroked ? "1" : "0");
        if (stroked) {
            out += Property("lineColor", Bgr(o.LineColor));
            // Line widths are in EMU, 12700 to the point, so one unit of 0.75 point is 9525.
            out += Property("lineWidth", std::to_string(std::lround(o.LineWidth * 9525.0)));
        }
        out += "}}\\par\n";
    }

    // Family name to the number used after \f.
    std::map<std::string, int> fonts_;
    // Position plus one is the number used after \cf and its relatives, so entries must not be
    // reordered or removed.
    std::vector<Color> colors_;
    // Both sizes are in twips and start as 210 by 297 mm until the first page sets them.
    long paperW_ = 11906;
    long paperH_ = 16838;
    int shapes_ = 0;
};

}  // namespace

// Refuses an empty report; otherwise the document is built in memory and passed on in one piece.
ExportResult ExportRtf(const PreparedReport& report, const std::filesystem::path& file) {
    if (report.Pages.empty()) return detail::Failed("The report has no pages to write to " + file.string());
    ExportResult result;
    detail::WriteWhole(file, RtfWriter().Build(report), result);
    return result;
}

}  // namespace lumora::report
