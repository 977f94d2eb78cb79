// The small pictures of the general report: the marks beside the program lines, the parts of the
// bracket that groups a cycling block, and the logo of the page header.
#include <cmath>

#include "reports/general_report.h"

namespace lumora {

namespace {

using report::Drawing;
using report::Pen;
using report::Rgb;

std::shared_ptr<const Drawing> Bracket(bool top, bool bottom) {
    auto d = std::make_shared<Drawing>(11.34, 15.12);
    const Pen pen{report::kBlack, 1.0};
    const double x = 6.0;
    const double y0 = top ? 7.56 : 0.0;
    const double y1 = bottom ? 7.56 : 15.12;
    d->Line(x, y0, x, y1, pen);
    if (top) d->Line(1.0, 7.56, x, 7.56, pen);
    if (bottom) d->Line(1.0, 7.56, x, 7.56, pen);
    if (top && bottom) d->Line(x, 3.0, x, 12.0, pen);
    return d;
}

}  // namespace

ProgramMarks MakeProgramMarks() {
    ProgramMarks marks;
    // Fluorescence measured: a green eye.
    auto measure = std::make_shared<Drawing>(16, 13);
    measure->Ellipse({1, 2.5, 14, 8}, Rgb(0xE8FFE8), Pen{Rgb(0x008000), 1.0});
    measure->Ellipse({5.5, 3.5, 5, 6}, Rgb(0x008000), Pen{report::kNoColor});
    marks.Measure = measure;
    // The swing of a gradient: a wave.
    auto swing = std::make_shared<Drawing>(16, 13);
    swing->Polyline({{1, 6.5}, {3, 3}, {5, 6.5}, {7, 10}, {9, 6.5}, {11, 3}, {13, 6.5}, {15, 10}}, Pen{Rgb(0xC00000), 1.2});
    marks.Steps[0] = swing;
    // A temperature step per cycle: a stair going up.
    auto temperature = std::make_shared<Drawing>(16, 13);
    temperature->Polyline({{1, 12}, {5, 12}, {5, 8}, {9, 8}, {9, 4}, {13, 4}, {13, 1}}, Pen{Rgb(0xD06000), 1.2});
    marks.Steps[1] = temperature;
    // A time step per cycle: a clock.
    auto time = std::make_shared<Drawing>(16, 13);
    time->Ellipse({2, 0.5, 12, 12}, report::kWhite, Pen{Rgb(0x0040C0), 1.0});
    time->Line(8, 6.5, 8, 2.5, Pen{Rgb(0x0040C0), 1.0});
    time->Line(8, 6.5, 11, 6.5, Pen{Rgb(0x0040C0), 1.0});
    marks.Steps[2] = time;
    marks.Cycle = {Bracket(true, false), Bracket(false, false), Bracket(false, true), Bracket(true, true)};
    return marks;
}

std::shared_ptr<const report::Drawing> BuiltInLogo() {
    static const std::shared_ptr<const Drawing> logo = [] {
        auto d = std::make_shared<Drawing>(100, 100);
        d->Ellipse({6, 6, 88, 88}, Rgb(0xF4F8FC), Pen{Rgb(0x1F4E79), 2.0});
        const std::array<std::uint32_t, 3> colours{0x1F77B4, 0x2CA02C, 0xD62728};
        for (int k = 0; k < 3; ++k) {
            std::vector<report::Point> curve;
            for (int i = 0; i <= 30; ++i) {
                const double x = 16 + i * 2.3;
                const double mid = 40 + k * 8;
                curve.push_back({x, 72 - 40 / (1 + std::exp(-(x - mid) / 4.0))});
            }
            d->Polyline(std::move(curve), Pen{Rgb(colours[static_cast<std::size_t>(k)]), 2.0});
        }
        report::Font font;
        font.Height = 11;
        font.Bold = true;
        font.TextColor = Rgb(0x1F4E79);
        d->Text({0, 74, 100, 14}, "LUMORA", font, report::HAlign::Center, report::VAlign::Center);
        return d;
    }();
    return logo;
}

}  // namespace lumora
