/*
 * Writes a prepared report as one XHTML page with its pictures as PNG files in a folder beside it.
 * Each report page becomes a positioned block, and its objects are placed inside it at absolute
 * coordinates, with one report unit written as one CSS pixel. Text becomes styled blocks, shapes
 * and lines become inline SVG, and pictures become image links. The markup grows in one string and
 * is saved last, after the pictures it refers to, so a failed picture ends the export before the
 * page is written.
 */
#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/report/export_common.h"

namespace lumora::report {

namespace {

using detail::Number;
using detail::XmlEscape;

std::string Px(double units) { return Number(units, 2) + "px"; }

std::string FontCss(const Font& f) {
    // The family name is escaped because this CSS goes into a double-quoted style attribute, which
    // a raw quote would end.
    std::string css = "font-family:'" + XmlEscape(f.Family) + "',sans-serif;font-size:" + Px(f.Height) + ";";
    if (f.Bold) css += "font-weight:bold;";
    if (f.Italic) css += "font-style:italic;";
    if (f.Underline) css += "text-decoration:underline;";
    css += "color:" + ColorHex(f.TextColor) + ";";
    return css;
}

// Each side is written separately because a frame may have just some of them; those present share
// one width and colour.
std::string BorderCss(const Frame& frame) {
    if (!frame.Any()) return {};
    const std::string line = Px(frame.Width) + " solid " + ColorHex(frame.LineColor) + ";";
    std::string css;
    if (frame.Left) css += "border-left:" + line;
    if (frame.Top) css += "border-top:" + line;
    if (frame.Right) css += "border-right:" + line;
    if (frame.Bottom) css += "border-bottom:" + line;
    return css;
}

// The coordinates count from the corner of the page block, because the o class is positioned
// absolutely inside the relative page class.
std::string BoxCss(const Rect& r) {
    return "left:" + Px(r.Left) + ";top:" + Px(r.Top) + ";width:" + Px(r.Width) + ";height:" + Px(r.Height) + ";";
}

void WriteText(std::string& html, const PreparedObject& o) {
    // The t class lays the lines out as a flex column, so the vertical alignment becomes
    // justify-content while the horizontal one stays text-align.
    const char* justify = o.V == VAlign::Center ? "center" : o.V == VAlign::Bottom ? "flex-end" : "flex-start";
    const char* align = o.H == HAlign::Center ? "center" : o.H == HAlign::Right ? "right" : "left";
    html += "<div class=\"o t\" style=\"" + BoxCss(o.Box) + FontCss(o.TextFont) + BorderCss(o.Border);
    if (HasColor(o.Fill)) html += "background:" + ColorHex(o.Fill) + ";";
    // With border-box sizing the padding and border lie inside the given width and height, so the
    // gaps do not enlarge the object.
    html += "justify-content:" + std::string(justify) + ";text-align:" + align + ";padding:" + Px(o.GapY) + " " + Px(o.GapX) + ";\">";
    for (const TextLine& line : o.Lines) {
        html += "<div class=\"l\">";
        // An empty line would collapse to no height and pull the following lines up. The numeric
        // form is used because plain XML does not define the nbsp entity.
        if (line.empty()) html += "&#160;";
        for (const TextRun& run : line) {
            std::string style;
            // A run writes only what differs from the object's font, in both directions: a plain
            // run in a bold text needs font-weight:normal. A run without differences gets no span.
            if (run.Bold != o.TextFont.Bold) style += run.Bold ? "font-weight:bold;" : "font-weight:normal;";
            if (run.Italic != o.TextFont.Italic) style += run.Italic ? "font-style:italic;" : "font-style:normal;";
            if (run.Underline != o.TextFont.Underline) style += run.Underline ? "text-decoration:underline;" : "text-decoration:none;";
            if (run.Script > 0) style += "vertical-align:super;font-size:70%;";
            if (run.Script < 0) style += "vertical-align:sub;font-size:70%;";
            if (run.TextColor != o.TextFont.TextColor) style += "color:" + ColorHex(run.TextColor) + ";";
            if (style.empty()) html += XmlEscape(run.Text);
            else html += "<span style=\"" + style + "\">" + XmlEscape(run.Text) + "</span>";
        }
        html += "</div>";
    }
    html += "</div>\n";
}

void WriteShape(std::string& html, const PreparedObject& o) {
    // SVG centres a stroke on the outline, so half of it falls outside the box and would be cut
    // off. A margin of one line width on each side prevents this: a box 100 wide with a line of 2
    // gives an SVG 104 wide with the shape from 2 to 102. It also gives a flat line, whose box has
    // no height, an area to be drawn in.
    const double pad = o.LineWidth;
    const double w = o.Box.Width + 2 * pad;
    const double h = o.Box.Height + 2 * pad;
    html += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"o\" style=\"left:" + Px(o.Box.Left - pad) + ";top:" +
            Px(o.Box.Top - pad) + ";\" width=\"" + Number(w) + "\" height=\"" + Number(h) + "\">";
    const std::string stroke = HasColor(o.LineColor) ? ColorHex(o.LineColor) : "none";
    const std::string fill = HasColor(o.Fill) ? ColorHex(o.Fill) : "none";
    const std::string paint = " fill=\"" + fill + "\" stroke=\"" + stroke + "\" stroke-width=\"" + Number(o.LineWidth) + "\"";
    const double x = pad, y = pad, bw = o.Box.Width, bh = o.Box.Height;
    if (o.Kind == PreparedKind::Line) {
        // A line runs from the top left to the bottom right corner of its box.
        html += "<line x1=\"" + Number(x) + "\" y1=\"" + Number(y) + "\" x2=\"" + Number(x + bw) + "\" y2=\"" + Number(y + bh) +
                "\" stroke=\"" + ColorHex(o.LineColor) + "\" stroke-width=\"" + Number(o.LineWidth) + "\"/>";
    } else {
        switch (o.Form) {
            case ShapeKind::Rectangle:
            case ShapeKind::RoundRectangle:
                // The corner radius is an eighth of the width, 10 for a box 80 wide. With no ry
                // given, SVG uses rx for both directions.
                html += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(bw) + "\" height=\"" + Number(bh) + "\"" +
                        (o.Form == ShapeKind::RoundRectangle ? " rx=\"" + Number(bw / 8) + "\"" : std::string()) + paint + "/>";
                break;
            case ShapeKind::Ellipse:
                html += "<ellipse cx=\"" + Number(x + bw / 2) + "\" cy=\"" + Number(y + bh / 2) + "\" rx=\"" + Number(bw / 2) +
                        "\" ry=\"" + Number(bh / 2) + "\"" + paint + "/>";
                break;
            case ShapeKind::Triangle:
                // Corners in order: middle of the top edge, bottom right, bottom left.
                html += "<polygon points=\"" + Number(x + bw / 2) + "," + Number(y) + " " + Number(x + bw) + "," + Number(y + bh) +
                        " " + Number(x) + "," + Number(y + bh) + "\"" + paint + "/>";
                break;
            case ShapeKind::Diamond:
                // The corners are the middles of the four sides, clockwise from the top.
                html += "<polygon points=\"" + Number(x + bw / 2) + "," + Number(y) + " " + Number(x + bw) + "," +
                        Number(y + bh / 2) + " " + Number(x + bw / 2) + "," + Number(y + bh) + " " + Number(x) + "," +
                        Number(y + bh / 2) + "\"" + paint + "/>";
                break;
        }
    }
    html += "</svg>\n";
}

}  // namespace

ExportResult ExportHtml(const PreparedReport& report, const std::filesystem::path& file) {
    ExportResult result;
    const std::string stem = file.stem().string();
    const std::filesystem::path folder = file.parent_path() / (stem + "_files");
    // The text must stay well-formed XML, hence the closed empty tags and the escaped title. The l
    // class keeps spaces and does not wrap, so the line breaks are those already prepared in
    // Lines.
    std::string html =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
        XmlEscape(stem) +
        "</title>\n<meta name=\"generator\" content=\"Lumora PCR\"/>\n<style>\n"
        "body{margin:0;background:#FFFFFF}\n"
        ".page{position:relative;overflow:hidden;background:#FFFFFF;margin:0 auto 16px auto}\n"
        ".o{position:absolute;box-sizing:border-box;overflow:hidden;margin:0}\n"
        ".t{display:flex;flex-direction:column}\n"
        ".l{white-space:pre;line-height:1.15}\n"
        "</style>\n</head>\n<body>\n";
    int pictures = 0;
    for (const PreparedPage& page : report.Pages) {
        html += "<div class=\"page\" style=\"width:" + Px(page.Width) + ";height:" + Px(page.Height) + ";\">\n";
        // Objects are written in list order, and later ones cover earlier ones where they overlap.
        for (const PreparedObject& o : page.Objects) {
            switch (o.Kind) {
                case PreparedKind::Text: WriteText(html, o); break;
                case PreparedKind::Shape:
                case PreparedKind::Line: WriteShape(html, o); break;
                case PreparedKind::Picture: {
                    // Vector pictures get two pixels per unit for sharpness; the img style below
                    // brings them back to the size of the content box.
                    const std::string png = PicturePng(o, 2.0);
                    if (png.empty()) break;
                    // The folder is made at the first real picture, so a report without any leaves
                    // no empty folder behind.
                    if (pictures == 0) {
                        std::error_code ec;
                        std::filesystem::create_directories(folder, ec);
                        if (ec) return detail::Failed("The picture folder " + folder.string() + " could not be made: " + ec.message());
                    }
                    // The number is raised only for a picture that has data, so names run
                    // picture1.png, picture2.png without gaps.
                    const std::string name = "picture" + std::to_string(++pictures) + ".png";
                    if (!detail::WriteWhole(folder / name, png, result)) return result;
                    // The link is relative, so page and folder can be moved together. The image is
                    // placed relative to its own block: a box at 50 with content at 60 gives
                    // left:10px.
                    html += "<div class=\"o\" style=\"" + BoxCss(o.Box) + "\"><img alt=\"\" src=\"" + XmlEscape(stem + "_files/" + name) +
                            "\" style=\"position:absolute;left:" + Px(o.ContentBox.Left - o.Box.Left) + ";top:" +
                            Px(o.ContentBox.Top - o.Box.Top) + ";width:" + Px(o.ContentBox.Width) + ";height:" +
                            Px(o.ContentBox.Height) + ";\"/></div>\n";
                    break;
                }
            }
        }
        html += "</div>\n";
    }
    html += "</body>\n</html>\n";
    detail::WriteWhole(file, html, result);
    // The page first, then its pictures: callers look at the first file.
    if (result.Ok) std::rotate(result.Files.begin(), result.Files.end() - 1, result.Files.end());
    return result;
}

}  // namespace lumora::report
