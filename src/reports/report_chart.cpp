/*
 * Turns a ReportChart into a vector drawing and finds a place on it that the curves leave free.
 * DrawChartPicture and FreePlotCorner both map values to drawing units through a PlotFrame, so a
 * free box fits the picture when both get the same chart, width and height. SeriesTouch skips the
 * same series and points as the drawing code, and the two must change together.
 */
#include "reports/report_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace lumora {

namespace {

using report::Color;
using report::Drawing;
using report::Font;
using report::HAlign;
using report::Pen;
using report::PenStyle;
using report::Rect;
using report::VAlign;

std::string TickText(double value, double step) {
    int decimals = 0;
    // The 1e-9 keeps rounding noise in the logarithm of a step such as 0.001 from adding a
    // decimal.
    if (step < 1.0) decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
    char text[48];
    // A tick reached by repeated adding can miss zero by a tiny amount and would print as -0.0.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value) < step * 1e-6 ? 0.0 : value);
    return text;
}

// Where a chart of a given size puts its plot area and its values.
struct PlotFrame {
    Rect Plot;
    double X0 = 0.0, X1 = 1.0, Y0 = 0.0, Y1 = 1.0;

    PlotFrame(const ReportChart& chart, double width, double height) {
        const double left = 46.0;
        const double right = 10.0;
        const double top = 14.0;
        const double bottom = 34.0;
        // A 400 x 200 picture gets a plot of 344 x 152; the floor of 10 keeps the size positive in
        // pictures smaller than the margins.
        Plot = {left, top, std::max(width - left - right, 10.0), std::max(height - top - bottom, 10.0)};
        X0 = chart.Bottom.Min, X1 = chart.Bottom.Max;
        Y0 = chart.Left.Min, Y1 = chart.Left.Max;
        // Written as a negation so that a NaN maximum is caught too; an empty or reversed range
        // such as 5 to 2 becomes 5 to 6, which avoids a division by zero in Px.
        if (!(X1 > X0)) X1 = X0 + 1.0;
        if (!(Y1 > Y0)) Y1 = Y0 + 1.0;
    }
    double Px(double x) const { return Plot.Left + (x - X0) / (X1 - X0) * Plot.Width; }
    // The drawing's y grows downwards, so Y0 lands on the lower edge. Values outside the range are
    // not clamped and fall outside Plot.
    double Py(double y) const { return Plot.Bottom() - (y - Y0) / (Y1 - Y0) * Plot.Height; }
};


bool Overlap(const Rect& a, const Rect& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

// Whether the segment from a to b passes through the box (cut against its four sides).
bool SegmentCrosses(report::Point a, report::Point b, const Rect& box) {
    // t0 to t1 is the stretch of the segment still inside, 0 at a and 1 at b. From (0,5) to
    // (10,5), a box reaching from 4 to 6 across at that height leaves 0.4 to 0.6.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - box.Left, box.Right() - a.X, a.Y - box.Top, box.Bottom() - a.Y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment comes in across this side, positive that it goes out.
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether anything of the chart's series is drawn inside the box.
bool SeriesTouch(const ReportChart& chart, const PlotFrame& f, const Rect& box) {
    for (const ReportSeries& s : chart.Series) {
        if (!s.Active || s.X.empty()) continue;
        // The last finite point: gaps are bridged as in the polyline of DrawChartPicture.
        std::optional<report::Point> last;
        for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
            if (!std::isfinite(s.X[i]) || !std::isfinite(s.Y[i])) continue;
            const report::Point pt{f.Px(s.X[i]), f.Py(s.Y[i])};
            if (s.Marks) {
                const double r = s.MarkRadius;
                const Rect mark{pt.X - r, pt.Y - r, 2 * r, 2 * r};
                // Discs centred outside the plot are not drawn and so block nothing; the others
                // count with their bounding square.
                if (f.Plot.Contains(pt.X, pt.Y) && Overlap(mark, box)) return true;
                continue;
            }
            if (last ? SegmentCrosses(*last, pt, box) : box.Contains(pt.X, pt.Y)) return true;
            last = pt;
        }
    }
    return false;
}

}  // namespace

std::optional<report::Rect> FreePlotCorner(const ReportChart& chart, double width, double height, double boxWidth,
                                           double boxHeight, std::optional<report::Rect> own) {
    const PlotFrame f(chart, width, height);
    if (own && !SeriesTouch(chart, f, *own)) return own;
    const Rect& plot = f.Plot;
    if (boxWidth > plot.Width || boxHeight > plot.Height) return std::nullopt;
    const double right = plot.Right() - boxWidth;
    const double bottom = plot.Bottom() - boxHeight;
    const report::Point corners[] = {{right, bottom}, {right, plot.Top}, {plot.Left, plot.Top}, {plot.Left, bottom}};
    for (const report::Point& c : corners) {
        const Rect box{c.X, c.Y, boxWidth, boxHeight};
        if (!SeriesTouch(chart, f, box)) return box;
    }
    return std::nullopt;
}

double AxisStep(double low, double high, int wanted) {
    const double span = std::abs(high - low);
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    const double raw = span / std::max(wanted, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Rounds the raw step up: 0 to 45 with 8 wanted gives 5.625, so the step is 10. The factor
    // keeps rounding noise from pushing an exact 5 to 10.
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power * (1.0 + 1e-9)) return m * power;
    return 10.0 * power;
}

std::shared_ptr<report::Drawing> DrawChartPicture(const ReportChart& chart, double width, double height) {
    auto d = std::make_shared<Drawing>(width, height);
    Font axisFont;
    axisFont.Height = 9;
    Font titleFont = axisFont;
    titleFont.Height = 11;
    const Color axisColor = report::kBlack;
    const PlotFrame f(chart, width, height);
    const Rect& plot = f.Plot;
    d->Rectangle({0, 0, width, height}, report::kWhite, Pen{report::kNoColor});
    const double x0 = f.X0, x1 = f.X1, y0 = f.Y0, y1 = f.Y1;
    auto px = [&](double x) { return f.Px(x); };
    auto py = [&](double y) { return f.Py(y); };
    const Pen grid{report::Rgb(0xDDDDDD), 0.5};
    const double xs = AxisStep(x0, x1, 8);
    const double ys = AxisStep(y0, y1, 6);
    // Starts at the first multiple of the step inside the range, 5 for x0 = 3 and a step of 5; the
    // tolerances keep ticks that lie on the ends.
    for (double v = std::ceil(x0 / xs - 1e-9) * xs; v <= x1 + xs * 1e-9; v += xs) {
        d->Line(px(v), plot.Top, px(v), plot.Bottom(), grid);
        d->Line(px(v), plot.Bottom(), px(v), plot.Bottom() + 3, Pen{axisColor, 0.75});
        d->Text({px(v) - 25, plot.Bottom() + 4, 50, 11}, TickText(v, xs), axisFont, HAlign::Center, VAlign::Top);
    }
    for (double v = std::ceil(y0 / ys - 1e-9) * ys; v <= y1 + ys * 1e-9; v += ys) {
        d->Line(plot.Left, py(v), plot.Right(), py(v), grid);
        d->Line(plot.Left - 3, py(v), plot.Left, py(v), Pen{axisColor, 0.75});
        d->Text({0, py(v) - 6, plot.Left - 5, 12}, TickText(v, ys), axisFont, HAlign::Right, VAlign::Center);
    }
    for (const ReportSeries& s : chart.Series) {
        if (!s.Active || s.X.empty()) continue;
        const Pen pen{report::FromBgr(s.Color), s.Marks ? 0.75 : 1.0, s.Dotted ? PenStyle::Dot : PenStyle::Solid};
        if (s.Marks) {
            for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
                if (!std::isfinite(s.X[i]) || !std::isfinite(s.Y[i])) continue;
                const double x = px(s.X[i]), y = py(s.Y[i]);
                if (!plot.Contains(x, y)) continue;
                const double r = s.MarkRadius;
                d->Ellipse({x - r, y - r, 2 * r, 2 * r}, report::FromBgr(s.Color), Pen{report::kBlack, 0.5});
            }
            continue;
        }
        std::vector<report::Point> points;
        for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
            if (!std::isfinite(s.X[i]) || !std::isfinite(s.Y[i])) continue;
            points.push_back({px(s.X[i]), py(s.Y[i])});
        }
        d->Polyline(std::move(points), pen, plot);
    }
    d->Rectangle(plot, report::kNoColor, Pen{axisColor, 1.0});
    d->Text({plot.Left, height - 17, plot.Width, 14}, chart.BottomTitle, titleFont, HAlign::Center, VAlign::Center);
    // The left title stands above the axis: the drawing's texts are not turned.
    d->Text({2, 0, plot.Left + 120, 10}, chart.LeftTitle, axisFont, HAlign::Left, VAlign::Top);
    return d;
}

}  // namespace lumora
