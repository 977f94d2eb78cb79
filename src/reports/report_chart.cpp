#include "reports/report_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    if (step < 1.0) decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value) < step * 1e-6 ? 0.0 : value);
    return text;
}

}  // namespace

double AxisStep(double low, double high, int wanted) {
    const double span = std::abs(high - low);
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    const double raw = span / std::max(wanted, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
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
    const double left = 46.0;
    const double right = 10.0;
    const double top = 14.0;
    const double bottom = 34.0;
    const Rect plot{left, top, std::max(width - left - right, 10.0), std::max(height - top - bottom, 10.0)};
    d->Rectangle({0, 0, width, height}, report::kWhite, Pen{report::kNoColor});
    double x0 = chart.Bottom.Min, x1 = chart.Bottom.Max;
    double y0 = chart.Left.Min, y1 = chart.Left.Max;
    if (!(x1 > x0)) x1 = x0 + 1.0;
    if (!(y1 > y0)) y1 = y0 + 1.0;
    auto px = [&](double x) { return plot.Left + (x - x0) / (x1 - x0) * plot.Width; };
    auto py = [&](double y) { return plot.Bottom() - (y - y0) / (y1 - y0) * plot.Height; };
    const Pen grid{report::Rgb(0xDDDDDD), 0.5};
    const double xs = AxisStep(x0, x1, 8);
    const double ys = AxisStep(y0, y1, 6);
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
                d->Ellipse({x - 3, y - 3, 6, 6}, report::FromBgr(s.Color), Pen{report::kBlack, 0.5});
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
