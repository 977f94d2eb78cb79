// Drawing prepared pages with QPainter: one renderer for the preview, the printer, PDF and the
// page pictures; the measure of text with the same fonts, so that what the engine laid out fits
// where it is drawn; and the conversions between report pictures and Qt images.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include <map>
#include <memory>
#include <string>

#include "platform/report/drawing.h"
#include "platform/report/memo_text.h"
#include "platform/report/prepared_report.h"

namespace lumora::report {

// The Qt font of a report font (sizes in report units: the painter draws in units).
QFont ToQFont(const Font& font);
QColor ToQColor(Color color);

// Text measure of the fonts the renderer draws with. Needs a QGuiApplication.
class QtTextMeasurer final : public TextMeasurer {
public:
    double RunWidth(const Font& font, const TextRun& run) const override;
    double LineHeight(const Font& font) const override;

private:
    struct Metrics;
    const Metrics& For(const Font& font) const;
    mutable std::map<std::string, std::shared_ptr<Metrics>> cache_;
};

// Draws the page with the painter's transformation mapping report units onto the device; the
// paper itself is not filled.
void PaintPage(QPainter& painter, const PreparedPage& page);
void PaintObject(QPainter& painter, const PreparedObject& object);
// Draws the drawing scaled into the target (report units of the painter).
void PaintDrawing(QPainter& painter, const Drawing& drawing, const QRectF& target);

// The page as a picture at `dpi` on white paper.
QImage RenderPageImage(const PreparedPage& page, double dpi);
// A drawing as a picture of the given size in pixels on white.
QImage RenderDrawingImage(const Drawing& drawing, int width, int height);

QImage ToQImage(const RasterImage& image);
RasterImage FromQImage(const QImage& image);

}  // namespace lumora::report
