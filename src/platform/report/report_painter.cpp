/*
 * Draws prepared pages and drawings through QPainter and converts fonts, colours and images
 * between the report's types and Qt's. A page is painted object by object in report units, and the
 * painter's scale turns units into device pixels, so the same code serves any resolution. Text
 * measuring uses the same font conversion and advances as text painting, which keeps line layout
 * and output in agreement.
 */
#include "platform/report/report_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "platform/ui/qt_text.h"

namespace lumora::report {

namespace {

// A pen without a colour becomes NoPen, so a filled shape is drawn without an outline. Flat caps
// end a line exactly at its end points. Qt counts dot and dash lengths in pen widths, so thicker
// lines get longer dashes.
QPen ToQPen(const Pen& pen) {
    if (!HasColor(pen.LineColor)) return Qt::NoPen;
    QPen q(ToQColor(pen.LineColor));
    q.setWidthF(pen.Width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    if (pen.Style == PenStyle::Dot) q.setStyle(Qt::DotLine);
    else if (pen.Style == PenStyle::Dash) q.setStyle(Qt::DashLine);
    return q;
}

QBrush ToQBrush(Color color) { return HasColor(color) ? QBrush(ToQColor(color)) : QBrush(Qt::NoBrush); }

QRectF ToQRect(const Rect& r) { return QRectF(r.Left, r.Top, r.Width, r.Height); }

// QPainter places text given by a point on its baseline, not at its top edge.
double Baseline(double top, const QFontMetricsF& m) { return top + m.ascent(); }

// Draws lines that were already broken during layout; nothing is wrapped here. The object's base
// font sets the line height and baseline for all lines, so runs in other styles stay aligned. For
// a box at top 100 with height 40 and two lines of 15, centred text starts at 100 + (40 - 30) / 2
// = 105, and bottom-aligned text with a gap of 1 starts at 109.
void PaintText(QPainter& painter, const PreparedObject& o) {
    if (o.Lines.empty()) return;
    const QFont base = ToQFont(o.TextFont);
    const QFontMetricsF baseMetrics(base);
    const double lineHeight = baseMetrics.height();
    const double contentHeight = lineHeight * static_cast<double>(o.Lines.size());
    const QRectF box = ToQRect(o.Box);
    double top = box.top() + o.GapY;
    if (o.V == VAlign::Center) top = box.top() + (box.height() - contentHeight) / 2.0;
    else if (o.V == VAlign::Bottom) top = box.bottom() - o.GapY - contentHeight;
    painter.save();
    // Text too large for the box is cut at its edges. Intersecting keeps a clip the caller has
    // already set, and the save and restore around it confine this one to the object.
    painter.setClipRect(box, Qt::IntersectClip);
    for (const TextLine& line : o.Lines) {
        // The whole line is measured before its first run is drawn, because centred and
        // right-aligned lines need the total to find their start. A line without runs draws
        // nothing but still takes up its height.
        double width = 0.0;
        for (const TextRun& run : line) width += QFontMetricsF(ToQFont(RunFont(o.TextFont, run))).horizontalAdvance(Q(run.Text));
        double x = box.left() + o.GapX;
        if (o.H == HAlign::Center) x = box.left() + (box.width() - width) / 2.0;
        else if (o.H == HAlign::Right) x = box.right() - o.GapX - width;
        const double baseline = Baseline(top, baseMetrics);
        for (const TextRun& run : line) {
            const QFont f = ToQFont(RunFont(o.TextFont, run));
            const QFontMetricsF m(f);
            painter.setFont(f);
            painter.setPen(ToQColor(run.TextColor));
            double y = baseline;
            // The shift is a share of the object's font height, not of the run's own, and y grows
            // downwards. At height 20 a raised run moves up by 7 and a lowered one down by 3.
            if (run.Script > 0) y -= o.TextFont.Height * 0.35;
            else if (run.Script < 0) y += o.TextFont.Height * 0.15;
            const QString text = Q(run.Text);
            painter.drawText(QPointF(x, y), text);
            x += m.horizontalAdvance(text);
        }
        top += lineHeight;
    }
    painter.restore();
}

// Each side is drawn by itself, as any of them may be off. Square caps extend a side by half the
// pen width, which fills the corner where two sides meet.
void PaintFrame(QPainter& painter, const Rect& r, const Frame& frame) {
    if (!frame.Any()) return;
    QPen pen(ToQColor(frame.LineColor));
    pen.setWidthF(frame.Width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.Left) painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Left, r.Bottom()));
    if (frame.Top) painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Right(), r.Top));
    if (frame.Right) painter.drawLine(QPointF(r.Right(), r.Top), QPointF(r.Right(), r.Bottom()));
    if (frame.Bottom) painter.drawLine(QPointF(r.Left, r.Bottom()), QPointF(r.Right(), r.Bottom()));
}

void PaintShape(QPainter& painter, const PreparedObject& o) {
    const QRectF r = ToQRect(o.Box);
    QPen pen = HasColor(o.LineColor) ? QPen(ToQColor(o.LineColor)) : QPen(Qt::NoPen);
    pen.setWidthF(o.LineWidth);
    painter.setPen(pen);
    painter.setBrush(ToQBrush(o.Fill));
    switch (o.Form) {
        case ShapeKind::Rectangle: painter.drawRect(r); break;
        // The radii are an eighth of each side, so a box of 80 by 40 gets corners of 10 by 5.
        case ShapeKind::RoundRectangle: painter.drawRoundedRect(r, r.width() / 8.0, r.height() / 8.0); break;
        case ShapeKind::Ellipse: painter.drawEllipse(r); break;
        case ShapeKind::Triangle:
            painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
            break;
        case ShapeKind::Diamond:
            painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                           QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
            break;
    }
    // The painter is not saved here, so the brush is put back to none for what is drawn next. The
    // pen stays changed; the other drawing routines set their own before they stroke.
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

// One font pixel equals one report unit, because the painter's scale does the enlarging. Qt takes
// only whole pixel sizes above zero, so 12.5 becomes 13 and 0.3 becomes 1. Without hinting, glyph
// advances scale evenly, so line widths hold at other resolutions.
QFont ToQFont(const Font& font) {
    QFont f(Q(font.Family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Height))));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The top byte of a colour is its alpha, from 0 for transparent to 255 for opaque.
QColor ToQColor(Color color) { return QColor(Red(color), Green(color), Blue(color), static_cast<int>(color >> 24)); }

struct QtTextMeasurer::Metrics {
    explicit Metrics(const QFont& font) : M(font) {}
    QFontMetricsF M;
};

// The key holds what affects the metrics, so fonts that differ only in text colour share an entry.
// The height is rounded as in ToQFont. The separator keeps a family name that ends in digits from
// running into the height: "X1" at 12 and "X11" at 2 stay distinct.
const QtTextMeasurer::Metrics& QtTextMeasurer::For(const Font& font) const {
    const std::string key = font.Family + '\x1F' + std::to_string(std::lround(font.Height)) + (font.Bold ? "b" : "") +
                            (font.Italic ? "i" : "") + (font.Underline ? "u" : "");
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, std::make_shared<Metrics>(ToQFont(font))).first;
    return *it->second;
}

// Goes through RunFont and horizontalAdvance just as PaintText does, so a width measured during
// layout matches the painted one.
double QtTextMeasurer::RunWidth(const Font& font, const TextRun& run) const {
    return For(RunFont(font, run)).M.horizontalAdvance(Q(run.Text));
}

double QtTextMeasurer::LineHeight(const Font& font) const { return For(font).M.height(); }

// For text the order is fill, text, frame, so that neither the fill nor the glyphs cover the
// border.
void PaintObject(QPainter& painter, const PreparedObject& o) {
    switch (o.Kind) {
        case PreparedKind::Text:
            if (HasColor(o.Fill)) painter.fillRect(ToQRect(o.Box), ToQColor(o.Fill));
            PaintText(painter, o);
            PaintFrame(painter, o.Box, o.Border);
            break;
        case PreparedKind::Picture:
            painter.save();
            // ContentBox may reach beyond Box, for instance when a picture is drawn at its natural
            // size; the clip cuts off the excess.
            painter.setClipRect(ToQRect(o.Box), Qt::IntersectClip);
            if (o.Vector) PaintDrawing(painter, *o.Vector, ToQRect(o.ContentBox));
            else if (o.Raster && !o.Raster->Empty()) painter.drawImage(ToQRect(o.ContentBox), ToQImage(*o.Raster));
            painter.restore();
            break;
        case PreparedKind::Shape: PaintShape(painter, o); break;
        case PreparedKind::Line: {
            QPen pen(ToQColor(o.LineColor));
            pen.setWidthF(o.LineWidth);
            painter.setPen(pen);
            painter.drawLine(QPointF(o.Box.Left, o.Box.Top), QPointF(o.Box.Right(), o.Box.Bottom()));
            break;
        }
    }
}

// List order is painting order, so a later object covers an earlier one where they overlap.
void PaintPage(QPainter& painter, const PreparedPage& page) {
    for (const PreparedObject& o : page.Objects) PaintObject(painter, o);
}

// Maps the drawing's own coordinates onto the target, each axis by itself, so the caller must pass
// a target with the right proportions to avoid distortion. A 200 by 100 drawing in a 100 by 100
// target at (10, 20) is scaled by 0.5 and 1, which puts its point (50, 50) at (35, 70). A drawing
// without a size is skipped, as it would divide by zero.
void PaintDrawing(QPainter& painter, const Drawing& d, const QRectF& target) {
    if (d.Width <= 0 || d.Height <= 0) return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / d.Width, target.height() / d.Height);
    for (const DrawOp& op : d.Ops) {
        // Saving around each operation keeps its clip, pen and brush from carrying over to the
        // next. The clip is set after the scaling, so it is in the drawing's coordinates.
        painter.save();
        if (op.Clip) painter.setClipRect(ToQRect(*op.Clip), Qt::IntersectClip);
        switch (op.Kind) {
            case DrawKind::Polyline: {
                QPolygonF poly;
                for (const Point& p : op.Points) poly << QPointF(p.X, p.Y);
                painter.setPen(ToQPen(op.Stroke));
                painter.drawPolyline(poly);
                break;
            }
            case DrawKind::Rectangle:
                painter.setPen(ToQPen(op.Stroke));
                painter.setBrush(ToQBrush(op.Fill));
                painter.drawRect(ToQRect(op.Box));
                break;
            case DrawKind::Ellipse:
                painter.setPen(ToQPen(op.Stroke));
                painter.setBrush(ToQBrush(op.Fill));
                painter.drawEllipse(ToQRect(op.Box));
                break;
            case DrawKind::Text: {
                painter.setFont(ToQFont(op.TextFont));
                painter.setPen(ToQColor(op.TextFont.TextColor));
                // The box only positions the text: longer text runs past its edges uncut unless
                // the operation has a clip.
                int flags = Qt::TextSingleLine | Qt::TextDontClip;
                flags |= op.H == HAlign::Center ? Qt::AlignHCenter : op.H == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
                flags |= op.V == VAlign::Center ? Qt::AlignVCenter : op.V == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignTop;
                painter.drawText(ToQRect(op.Box), flags, Q(op.Text));
                break;
            }
            case DrawKind::Image:
                if (op.Image) painter.drawImage(ToQRect(op.Box), ToQImage(*op.Image));
                break;
        }
        painter.restore();
    }
    painter.restore();
}

// The scale is pixels per report unit. At 300 dpi it is 300 / 96 = 3.125, so an A4 page about
// 793.7 units wide becomes 2480 pixels. Each side is at least one pixel, as Qt cannot paint on an
// empty image.
QImage RenderPageImage(const PreparedPage& page, double dpi) {
    const double scale = dpi / kUnitsPerInch;
    const int w = std::max(1, static_cast<int>(std::lround(page.Width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(page.Height * scale)));
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined content, so the paper colour must be laid down first.
    image.fill(Qt::white);
    // Qt stores resolution in dots per metre, and an inch is 0.0254 m: 96 dpi becomes 3780. It is
    // stored with the image and does not change its pixel count.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    PaintPage(painter, page);
    return image;
}

// The drawing is stretched over the whole image whatever its proportions; one without a size
// leaves the image white.
QImage RenderDrawingImage(const Drawing& drawing, int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintDrawing(painter, drawing, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// Pixels are copied unchanged, as both sides hold alpha, red, green and blue in one 32-bit value
// with alpha not multiplied in.
QImage ToQImage(const RasterImage& image) {
    QImage out(image.Width, image.Height, QImage::Format_ARGB32);
    for (int y = 0; y < image.Height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.Width; ++x) row[x] = image.At(x, y);
    }
    return out;
}

// Converting first lets the rows be read as plain 32-bit pixels whatever the source format. They
// are stored row after row without gaps: at width 4 the pixel at x 1, y 2 has index 2 * 4 + 1 = 9.
// The operands are widened before multiplying so that a large image does not overflow int.
RasterImage FromQImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    RasterImage out;
    out.Width = image.width();
    out.Height = image.height();
    out.Pixels.resize(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
    for (int y = 0; y < out.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(row, row + out.Width, out.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.Width);
    }
    return out;
}

}  // namespace lumora::report
