// Pictures of a report as data: a raster image (pixels) and a drawing (a list of vector
// primitives in its own coordinates, as a metafile holds them). Charts, the plate picture and
// the small marks of the reports are drawings, so that PDF and print keep them as vectors; the
// renderers scale a drawing to the box it is placed in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/report_types.h"

namespace lumora::report {

// Pixels row by row, each 0xAARRGGBB.
struct RasterImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)]; }
};

enum class PenStyle { Solid, Dot, Dash };

struct Pen {
    Color LineColor = kBlack;
    double Width = 1.0;
    PenStyle Style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

enum class DrawKind { Polyline, Rectangle, Ellipse, Text, Image };

struct DrawOp {
    DrawKind Kind = DrawKind::Polyline;
    std::vector<Point> Points;  // Polyline
    Rect Box;                   // Rectangle, Ellipse, Text, Image
    Pen Stroke;                 // no stroke when its colour is kNoColor
    Color Fill = kNoColor;
    std::string Text;           // one line
    Font TextFont;
    HAlign H = HAlign::Left;
    VAlign V = VAlign::Top;
    std::shared_ptr<const RasterImage> Image;
    std::optional<Rect> Clip;   // the primitive is cut to this rectangle
};

class Drawing {
public:
    Drawing() = default;
    Drawing(double width, double height) : Width(width), Height(height) {}

    double Width = 0.0;
    double Height = 0.0;
    std::vector<DrawOp> Ops;

    void Line(double x1, double y1, double x2, double y2, const Pen& pen, std::optional<Rect> clip = std::nullopt);
    void Polyline(std::vector<Point> points, const Pen& pen, std::optional<Rect> clip = std::nullopt);
    void Rectangle(const Rect& box, Color fill, const Pen& pen);
    void Ellipse(const Rect& box, Color fill, const Pen& pen);
    // One line of text placed in the box by the alignment (it is not wrapped).
    void Text(const Rect& box, std::string text, const Font& font, HAlign h = HAlign::Left, VAlign v = VAlign::Top);
    void Image(const Rect& box, std::shared_ptr<const RasterImage> image);

    bool Empty() const { return Ops.empty(); }
    // Every text of the drawing in order (what a reader would find in it).
    std::vector<std::string> Texts() const;
};

}  // namespace lumora::report
