/*
 * Records drawing calls as a list of operations instead of painting them. Each method fills one
 * DrawOp with the fields its kind needs and appends it to Ops, so the list keeps the order of the
 * calls. Input with nothing to draw, such as a single point or an empty image, is left out.
 */
#include "platform/report/drawing.h"

#include <cstdio>
#include <utility>

namespace lumora::report {

std::string ColorHex(Color c) {
    // Room for exactly the number sign, six digits and the closing zero; %02X pads small
    // components, so pure red gives #FF0000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(Red(c)), static_cast<unsigned>(Green(c)),
                  static_cast<unsigned>(Blue(c)));
    return text;
}

void Drawing::Line(double x1, double y1, double x2, double y2, const Pen& pen, std::optional<Rect> clip) {
    Polyline({{x1, y1}, {x2, y2}}, pen, clip);
}

void Drawing::Polyline(std::vector<Point> points, const Pen& pen, std::optional<Rect> clip) {
    if (points.size() < 2) return;
    DrawOp op;
    op.Kind = DrawKind::Polyline;
    op.Points = std::move(points);
    op.Stroke = pen;
    op.Clip = clip;
    Ops.push_back(std::move(op));
}

namespace {

// Shared by the two shapes given by a box; Clip stays unset, so they are not cut.
DrawOp Area(DrawKind kind, const Rect& box, Color fill, const Pen& pen) {
    DrawOp op;
    op.Kind = kind;
    op.Box = box;
    op.Fill = fill;
    op.Stroke = pen;
    return op;
}

}  // namespace

void Drawing::Rectangle(const Rect& box, Color fill, const Pen& pen) { Ops.push_back(Area(DrawKind::Rectangle, box, fill, pen)); }

void Drawing::Ellipse(const Rect& box, Color fill, const Pen& pen) { Ops.push_back(Area(DrawKind::Ellipse, box, fill, pen)); }

void Drawing::Text(const Rect& box, std::string text, const Font& font, HAlign h, VAlign v) {
    DrawOp op;
    op.Kind = DrawKind::Text;
    op.Box = box;
    op.Text = std::move(text);
    op.TextFont = font;
    op.H = h;
    op.V = v;
    Ops.push_back(std::move(op));
}

void Drawing::Image(const Rect& box, std::shared_ptr<const RasterImage> image) {
    // A null or empty image adds no operation, so each Image entry has pixels to show. The pixels
    // are shared with the caller, not copied, and live as long as the operation does.
    if (!image || image->Empty()) return;
    DrawOp op;
    op.Kind = DrawKind::Image;
    op.Box = box;
    op.Image = std::move(image);
    Ops.push_back(std::move(op));
}

std::vector<std::string> Drawing::Texts() const {
    std::vector<std::string> texts;
    for (const DrawOp& op : Ops)
        if (op.Kind == DrawKind::Text) texts.push_back(op.Text);
    return texts;
}

}  // namespace lumora::report
