/*
 * Turns a prepared report into an OpenDocument text file, a ZIP package of XML parts and PNG
 * pictures. One writer object walks the pages once, and while it emits absolutely placed frames
 * and shapes it also gathers the automatic styles, font names and pictures they need. That shared
 * state fixes the order of calls: the content has to be built before the styles part, the manifest
 * and the picture entries, which read what the walk collected. The text body itself holds just one
 * tiny paragraph per page, so that the pages exist for the frames to be anchored to.
 */
#include <algorithm>
#include <map>
#include <set>

#include "platform/report/export_common.h"
#include "platform/report/zip_writer.h"
#include "platform/version_constants.h"

namespace lumora::report {

namespace {

using detail::Number;
using detail::XmlEscape;

// Begins with a blank because it is appended directly to the name of a root element. The content,
// styles and meta parts share it; the manifest declares its own namespace.
const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " office:version=\"1.2\"";

std::string Mm(double units) { return Number(UnitsToMm(units), 3) + "mm"; }
std::string Pt(double units) { return Number(UnitsToPoints(units), 2) + "pt"; }

// Holds the state of one export. Styles, fonts, pictures and the z counter pile up over the
// object's life, so use a new writer for each report.
class OdtWriter {
public:
    // Builds content.xml. The object walk has to finish before the XML is put together, because
    // the font faces and automatic styles stand ahead of the body in the part but are known only
    // after the walk.
    std::string Content(const PreparedReport& report) {
        std::string shapes;
        for (std::size_t p = 0; p < report.Pages.size(); ++p) {
            const std::string page = std::to_string(p + 1);
            for (const PreparedObject& o : report.Pages[p].Objects) {
                // The z-index goes up by one per object across the whole report, so later objects
                // lie over earlier ones. Page numbers in the anchor count from 1, so index 0
                // becomes page 1.
                const std::string anchor = " text:anchor-type=\"page\" text:anchor-page-number=\"" + page + "\" draw:z-index=\"" +
                                           std::to_string(z_++) + "\"";
                switch (o.Kind) {
                    case PreparedKind::Text: Text(shapes, o, anchor); break;
                    case PreparedKind::Picture: Image(shapes, o, anchor); break;
                    case PreparedKind::Shape:
                    case PreparedKind::Line: Shape(shapes, o, anchor); break;
                }
            }
        }
        // One empty paragraph per page: a report of three pages gives Pfirst, Pbreak, Pbreak. The
        // break before each Pbreak paragraph creates the page that the anchors name; without it
        // frames for page 2 would have no page. The 1pt font keeps these paragraphs from taking up
        // visible room.
        std::string body;
        for (std::size_t p = 0; p < report.Pages.size(); ++p)
            body += p == 0 ? "<text:p text:style-name=\"Pfirst\"/>" : "<text:p text:style-name=\"Pbreak\"/>";
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" + std::string(kNamespaces) + ">";
        xml += FontFaces();
        xml += "<office:automatic-styles>" + styles_ +
               "<style:style style:name=\"Pfirst\" style:family=\"paragraph\"><style:text-properties fo:font-size=\"1pt\"/></style:style>"
               "<style:style style:name=\"Pbreak\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/>"
               "<style:text-properties fo:font-size=\"1pt\"/></style:style>"
               "</office:automatic-styles><office:body><office:text>" +
               shapes + body + "</office:text></office:body></office:document-content>";
        return xml;
    }

    // Builds styles.xml with a single page layout, sized after the first page. Needs at least one
    // page, since front() on an empty vector is undefined; ExportOdt checks this beforehand. Call
    // it after Content, or the font declarations come out empty.
    std::string Styles(const PreparedReport& report) const {
        const PreparedPage& first = report.Pages.front();
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" + std::string(kNamespaces) + ">";
        xml += FontFaces();
        // Zero paragraph margins and zero page margins keep the office's own defaults from adding
        // space around text that is already placed by coordinates.
        xml += "<office:styles><style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-top=\"0mm\" "
               "fo:margin-bottom=\"0mm\"/></style:default-style></office:styles>"
               "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"" +
               Mm(first.Width) + "\" fo:page-height=\"" + Mm(first.Height) +
               "\" style:print-orientation=\"portrait\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" fo:margin-left=\"0mm\" "
               "fo:margin-right=\"0mm\"/></style:page-layout></office:automatic-styles>"
               "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles>"
               "</office:document-styles>";
        return xml;
    }

    // Pairs of package path and PNG bytes, in the order the pictures were met. Filled by Content,
    // and used for both the manifest and the ZIP entries so that the two agree.
    const std::vector<std::pair<std::string, std::string>>& Pictures() const { return pictures_; }

private:
    // Declares each family under its own name. The escaped name must stay the same as the one
    // TextProperties writes into style:font-name, because that is how a text style finds its face.
    std::string FontFaces() const {
        std::string xml = "<office:font-face-decls>";
        for (const std::string& f : fonts_)
            xml += "<style:font-face style:name=\"" + XmlEscape(f) + "\" svg:font-family=\"" + XmlEscape(f) + "\"/>";
        return xml + "</office:font-face-decls>";
    }

    // Returns the name of an automatic style with these properties and adds the style on first
    // use. Equal requests share one name, which keeps content.xml small when many objects look
    // alike. The prefix is not part of the key, so it has to follow from family and parent, as it
    // does for the callers here.
    std::string Style(const std::string& family, const std::string& properties, const char* prefix, const char* parent = nullptr) {
        const std::string key = family + "|" + (parent ? parent : "") + "|" + properties;
        const auto it = styleNames_.find(key);
        if (it != styleNames_.end()) return it->second;
        // The number counts styles of all families together, so the first text object may yield
        // fr1, P2 and T3. Names stay unique because the map grows with each new style.
        const std::string name = prefix + std::to_string(styleNames_.size() + 1);
        styleNames_.emplace(key, name);
        styles_ += "<style:style style:name=\"" + name + "\" style:family=\"" + family + "\"" +
                   (parent ? std::string(" style:parent-style-name=\"") + parent + "\"" : std::string()) + ">" + properties +
                   "</style:style>";
        return name;
    }

    // Describes a font as a text-properties element and records its family for FontFaces. With a
    // null run it describes the object's base font, used for the paragraph; with a run it takes
    // colour, weight, slant and underline from RunFont.
    std::string TextProperties(const Font& font, const TextRun* run) {
        fonts_.insert(font.Family);
        const Font f = run ? RunFont(font, *run) : font;
        // A run keeps the object's full font height here. Raised and lowered runs are reduced by
        // the 70% in style:text-position, so passing a smaller height as well would shrink them
        // twice.
        std::string p = "<style:text-properties style:font-name=\"" + XmlEscape(font.Family) + "\" fo:font-size=\"" +
                        Pt(run ? font.Height : f.Height) + "\" fo:color=\"" + ColorHex(f.TextColor) + "\"";
        if (f.Bold) p += " fo:font-weight=\"bold\"";
        if (f.Italic) p += " fo:font-style=\"italic\"";
        if (f.Underline) p += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"";
        if (run && run->Script > 0) p += " style:text-position=\"super 70%\"";
        if (run && run->Script < 0) p += " style:text-position=\"sub 70%\"";
        return p + "/>";
    }

    // One side of a frame, as width, line kind and colour, or "none" when that side is off. The
    // sides share one width and colour but are switched separately.
    static std::string Border(bool on, const Frame& frame) {
        return on ? Number(UnitsToMm(frame.Width), 3) + "mm solid " + ColorHex(frame.LineColor) : std::string("none");
    }

    // Writes a text object as a frame with one paragraph. Lines are joined by line breaks within
    // that paragraph, and each run gets a span with its own style. The frame is placed by its page
    // coordinates, with the gaps as padding inside it.
    void Text(std::string& out, const PreparedObject& o, const std::string& anchor) {
        std::string graphic = "<style:graphic-properties style:wrap=\"run-through\" style:run-through=\"foreground\" "
                              "fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" "
                              "style:vertical-pos=\"from-top\" style:vertical-rel=\"page\" style:horizontal-pos=\"from-left\" "
                              "style:horizontal-rel=\"page\" fo:padding-left=\"" +
                              Mm(o.GapX) + "\" fo:padding-right=\"" + Mm(o.GapX) + "\" fo:padding-top=\"" + Mm(o.GapY) +
                              "\" fo:padding-bottom=\"" + Mm(o.GapY) + "\" fo:border=\"none\" fo:border-left=\"" + Border(o.Border.Left, o.Border) +
                              "\" fo:border-right=\"" + Border(o.Border.Right, o.Border) + "\" fo:border-top=\"" +
                              Border(o.Border.Top, o.Border) + "\" fo:border-bottom=\"" + Border(o.Border.Bottom, o.Border) + "\"";
        if (HasColor(o.Fill)) graphic += " draw:fill=\"solid\" draw:fill-color=\"" + ColorHex(o.Fill) + "\" fo:background-color=\"" + ColorHex(o.Fill) + "\"";
        else graphic += " draw:fill=\"none\" fo:background-color=\"transparent\"";
        graphic += std::string(" draw:textarea-vertical-align=\"") +
                   (o.V == VAlign::Center ? "middle" : o.V == VAlign::Bottom ? "bottom" : "top") + "\"/>";
        // Text frames take the office's frame style as parent, so that they are frames of the
        // text document (with borders per side), not drawing shapes.
        const std::string frameStyle = Style("graphic", graphic, "fr", "Frame");
        const char* align = o.H == HAlign::Center ? "center" : o.H == HAlign::Right ? "end" : o.H == HAlign::Justify ? "justify" : "start";
        // The line height of 115% matches the factor 1.15 that the RTF export uses for its lines,
        // so change the two together.
        const std::string paragraph =
            Style("paragraph",
                  std::string("<style:paragraph-properties fo:text-align=\"") + align +
                      "\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\" fo:line-height=\"115%\"/>" + TextProperties(o.TextFont, nullptr),
                  "P");
        // Objects may share a name, so the z counter is added to tell the frames apart. It has
        // already moved on by now: the object with z-index 0 gets the suffix _1. The smallest
        // width and height of 0.5 units keep an empty box from becoming a frame of no size.
        out += "<draw:frame draw:style-name=\"" + frameStyle + "\" draw:name=\"" + XmlEscape(o.Name) + "_" + std::to_string(z_) +
               "\"" + anchor + " svg:x=\"" + Mm(o.Box.Left) + "\" svg:y=\"" + Mm(o.Box.Top) + "\" svg:width=\"" +
               Mm(std::max(o.Box.Width, 0.5)) + "\" svg:height=\"" + Mm(std::max(o.Box.Height, 0.5)) + "\"><draw:text-box>";
        out += "<text:p text:style-name=\"" + paragraph + "\">";
        for (std::size_t i = 0; i < o.Lines.size(); ++i) {
            if (i > 0) out += "<text:line-break/>";
            for (const TextRun& run : o.Lines[i]) {
                const std::string span = Style("text", TextProperties(o.TextFont, &run), "T");
                out += "<text:span text:style-name=\"" + span + "\">" + Spaces(XmlEscape(run.Text)) + "</text:span>";
            }
        }
        out += "</text:p></draw:text-box></draw:frame>";
    }

    // Runs of blanks are kept as the text has them.
    static std::string Spaces(const std::string& text) {
        // XML readers of this format fold several blanks into one and drop those at the edges of a
        // paragraph, so such blanks are written as a text:s element with a count. The text is
        // already escaped when it arrives, and the elements added here must not be escaped again.
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] != ' ') {
                out += text[i++];
                continue;
            }
            std::size_t n = 0;
            while (i + n < text.size() && text[i + n] == ' ') ++n;
            // A single blank stays a plain character only inside the run. "a b" is unchanged, "a
            // b" gets an element with count 2 and " a" one with count 1, because the start or end
            // of a run may also be the edge of the paragraph.
            const bool edge = i == 0 || i + n == text.size();
            if (n == 1 && !edge) out += ' ';
            else out += "<text:s text:c=\"" + std::to_string(n) + "\"/>";
            i += n;
        }
        return out;
    }

    // Stores the picture as a PNG and places it at the content box, not the outer box. When no PNG
    // comes back, nothing is written and no picture number is used up, though the z-index has been
    // spent.
    void Image(std::string& out, const PreparedObject& o, const std::string& anchor) {
        const std::string png = PicturePng(o, 2.0);
        if (png.empty()) return;
        // The path is numbered before the picture is stored and the frame name after it, so both
        // carry the same number: Pictures/picture1.png belongs to the frame picture1.
        const std::string name = "Pictures/picture" + std::to_string(pictures_.size() + 1) + ".png";
        pictures_.emplace_back(name, png);
        const std::string style = Style("graphic",
                                        "<style:graphic-properties style:wrap=\"run-through\" style:run-through=\"foreground\" "
                                        "style:vertical-pos=\"from-top\" style:vertical-rel=\"page\" "
                                        "style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" "
                                        "draw:fill=\"none\" fo:border=\"none\" fo:padding=\"0mm\"/>",
                                        "fr", "Graphics");
        out += "<draw:frame draw:style-name=\"" + style + "\" draw:name=\"picture" + std::to_string(pictures_.size()) + "\"" +
               anchor + " svg:x=\"" + Mm(o.ContentBox.Left) + "\" svg:y=\"" + Mm(o.ContentBox.Top) + "\" svg:width=\"" +
               Mm(o.ContentBox.Width) + "\" svg:height=\"" + Mm(o.ContentBox.Height) + "\"><draw:image xlink:href=\"" + name +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
    }

    // Writes lines and closed forms as drawing shapes. Their graphic style has no parent, unlike
    // that of text and picture frames.
    void Shape(std::string& out, const PreparedObject& o, const std::string& anchor) {
        const bool line = o.Kind == PreparedKind::Line;
        std::string graphic = "<style:graphic-properties style:wrap=\"run-through\" style:run-through=\"foreground\"";
        if (HasColor(o.LineColor)) graphic += " draw:stroke=\"solid\" svg:stroke-color=\"" + ColorHex(o.LineColor) + "\" svg:stroke-width=\"" + Mm(o.LineWidth) + "\"";
        else graphic += " draw:stroke=\"none\"";
        // A line is never filled, even if the object carries a fill colour.
        if (!line && HasColor(o.Fill)) graphic += " draw:fill=\"solid\" draw:fill-color=\"" + ColorHex(o.Fill) + "\"";
        else graphic += " draw:fill=\"none\"";
        graphic += "/>";
        const std::string style = Style("graphic", graphic, "gr");
        const std::string common = " draw:style-name=\"" + style + "\"" + anchor;
        if (line) {
            // The line runs from the left top corner of the box to the right bottom one, so a box
            // of zero height is a horizontal line and one of zero width a vertical line.
            out += "<draw:line" + common + " svg:x1=\"" + Mm(o.Box.Left) + "\" svg:y1=\"" + Mm(o.Box.Top) + "\" svg:x2=\"" +
                   Mm(o.Box.Right()) + "\" svg:y2=\"" + Mm(o.Box.Bottom()) + "\"/>";
            return;
        }
        const std::string box = " svg:x=\"" + Mm(o.Box.Left) + "\" svg:y=\"" + Mm(o.Box.Top) + "\" svg:width=\"" + Mm(o.Box.Width) +
                                "\" svg:height=\"" + Mm(o.Box.Height) + "\"";
        // Polygon points are whole numbers, so the view box counts in hundredths of a unit to keep
        // the form exact. A box of 50 by 30 gives a view of 5000 by 3000. The lower limit of 1
        // avoids a view box without extent.
        const long w = std::max(1L, static_cast<long>(o.Box.Width * 100));
        const long h = std::max(1L, static_cast<long>(o.Box.Height * 100));
        const std::string view = " svg:viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"";
        auto point = [](long x, long y) { return std::to_string(x) + "," + std::to_string(y); };
        switch (o.Form) {
            case ShapeKind::Rectangle: out += "<draw:rect" + common + box + "/>"; break;
            case ShapeKind::RoundRectangle:
                // The corner radius is an eighth of the width, whatever the height: a box 80 units
                // wide gets a radius of 10 units.
                out += "<draw:rect" + common + box + " draw:corner-radius=\"" + Mm(o.Box.Width / 8) + "\"/>";
                break;
            case ShapeKind::Ellipse: out += "<draw:ellipse" + common + box + "/>"; break;
            case ShapeKind::Triangle:
                // Top centre, right bottom, left bottom. For the view of 5000 by 3000 the points
                // are 2500,0 5000,3000 0,3000.
                out += "<draw:polygon" + common + box + view + " draw:points=\"" + point(w / 2, 0) + " " + point(w, h) + " " +
                       point(0, h) + "\"/>";
                break;
            case ShapeKind::Diamond:
                // The middles of the four sides, clockwise from the top.
                out += "<draw:polygon" + common + box + view + " draw:points=\"" + point(w / 2, 0) + " " + point(w, h / 2) + " " +
                       point(w / 2, h) + " " + point(0, h / 2) + "\"/>";
                break;
        }
    }

    // The finished style elements, in the order they were first asked for.
    std::string styles_;
    // Maps family, parent and properties to the style name; its size is also the source of the
    // next number.
    std::map<std::string, std::string> styleNames_;
    // A set, so a family used by many objects is declared once.
    std::set<std::string> fonts_;
    std::vector<std::pair<std::string, std::string>> pictures_;
    // The z-index for the next object. Content alone advances it, before the object is written.
    long z_ = 0;
};

}  // namespace

// Checks for pages first, since the writer relies on a first page. The parts are built in memory
// and handed to WriteWhole as one finished package.
ExportResult ExportOdt(const PreparedReport& report, const std::filesystem::path& file) {
    if (report.Pages.empty()) return detail::Failed("The report has no pages to write to " + file.string());
    OdtWriter writer;
    // Content has to run before Styles and Pictures, which read the fonts and pictures it gathers.
    const std::string content = writer.Content(report);
    const std::string styles = writer.Styles(report);
    const std::string meta = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta" + std::string(kNamespaces) +
                             "><office:meta><meta:generator>Lumora PCR " + platform::kVersionText + "</meta:generator><dc:title>" +
                             XmlEscape(file.stem().string()) + "</dc:title></office:meta></office:document-meta>";
    std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>";
    // Each file of the package has to be listed in the manifest, so a new kind of entry needs a
    // line here as well as an Add below.
    for (const auto& [name, png] : writer.Pictures())
        manifest += "<manifest:file-entry manifest:full-path=\"" + name + "\" manifest:media-type=\"image/png\"/>";
    manifest += "</manifest:manifest>";
    ZipWriter zip;
    // The package format wants mimetype as the first entry, uncompressed, so that programs can
    // tell the file type from its leading bytes. Keep this call ahead of the others.
    zip.Add("mimetype", "application/vnd.oasis.opendocument.text", true);
    zip.Add("content.xml", content);
    zip.Add("styles.xml", styles);
    zip.Add("meta.xml", meta);
    for (const auto& [name, png] : writer.Pictures()) zip.Add(name, png, true);
    zip.Add("META-INF/manifest.xml", manifest);
    ExportResult result;
    detail::WriteWhole(file, zip.Finish(), result);
    return result;
}

}  // namespace lumora::report
