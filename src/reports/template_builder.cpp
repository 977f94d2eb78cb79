/*
 * Creates the pages, memos, shapes and lines of report templates built in code. AddMemo turns one
 * MemoSpec into a configured memo on a band, and AddMemos repeats this for a list. The objects
 * belong to the band or report, and the returned references allow further changes.
 */
#include "reports/template_builder.h"

namespace lumora::report_template {

using namespace report;

Memo& AddMemo(Band& band, const MemoSpec& s, unsigned extra) {
    Memo& m = band.Add<Memo>(s.Name, s.Left, s.Top, s.Width, s.Height);
    const unsigned f = s.Flags | extra;
    m.Text = s.Text;
    m.TextFont.Family = "Arial";
    m.TextFont.Height = s.Px;
    m.TextFont.Bold = (f & kBold) != 0;
    m.TextFont.Italic = (f & kItalic) != 0;
    if (f & kBoxed) m.Border = Frame::Box();
    // When several alignment flags are set, the first one tested wins: kCentred before kRight
    // before kJustify. Left and top apply when none is given.
    m.H = (f & kCentred) ? HAlign::Center : (f & kRight) ? HAlign::Right : (f & kJustify) ? HAlign::Justify : HAlign::Left;
    m.V = (f & kMiddle) ? VAlign::Center : (f & kBottomText) ? VAlign::Bottom : VAlign::Top;
    m.Visible = (f & kHidden) == 0;
    m.AutoWidth = (f & kAutoWidth) != 0;
    m.WordWrap = (f & kNoWrap) == 0;
    m.HandCursor = (f & kHand) != 0;
    m.AllowHtml = (f & kHtml) != 0;
    m.Stretch = (f & kStretch) != 0;
    m.AllowExpressions = (f & kNoExpressions) == 0;
    // kNone has its top byte set, so it cannot equal an #RRGGBB value, black included.
    if (s.Fill != kNone) m.Fill = Rgb(s.Fill);
    return m;
}

void AddMemos(Band& band, std::initializer_list<MemoSpec> specs, unsigned extra) {
    for (const MemoSpec& s : specs) AddMemo(band, s, extra);
}

Page& AddPage(Report& r, const char* name, double left, double right, double top, double bottom) {
    Page& p = r.AddPage(name);
    p.MarginLeft = left;
    p.MarginRight = right;
    p.MarginTop = top;
    p.MarginBottom = bottom;
    return p;
}

Shape& AddShape(Band& band, const char* name, double left, double top, double width, double height, std::uint32_t fillRgb) {
    Shape& s = band.Add<Shape>(name, left, top, width, height);
    s.Fill = Rgb(fillRgb);
    return s;
}

Line& AddLine(Band& band, const char* name, double left, double top, double width, double height) {
    return band.Add<Line>(name, left, top, width, height);
}

}  // namespace lumora::report_template
