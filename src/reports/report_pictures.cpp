/*
 * Fills the report charts with curves, draws the plate picture and works out the text and fill of
 * single report cells. The Make functions fix how many series a chart has and in which order; the
 * Draw and Copy functions refill those series by index, so both sides must keep the same layout.
 * Curve values come from flat arrays ordered by channel, then tube, then point. A fill calls
 * ClearSeries first, then adds points, marks the series that are shown and fits the left axis to
 * these.
 */
#include "reports/report_pictures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/array_index.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

using report::Font;
using report::HAlign;
using report::Pen;
using report::Rect;
using report::VAlign;

// The lowest and highest value of the active series so far; "not set" until the first one.
struct Range {
    bool Set = false;
    double Low = 0.0;
    double High = 0.0;
    void Add(const std::vector<double>& y) {
        // minmax_element on an empty list gives the end iterator, which must not be read.
        if (y.empty()) return;
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        High = Set ? std::max(High, *hi) : *hi;
        Low = Set ? std::min(Low, *lo) : *lo;
        Set = true;
    }
    // Zero for a flat curve or when nothing was added; PlotFrame then widens the axis to one unit.
    double Margin() const { return std::abs(High - Low) / 10.0; }
};

// Finds a tube's curve in the flat array: channel 1, tube 2 of 96 with a stride of 40 starts at
// (96 + 2) * 40 = 3920. Returns null when the array is absent or ends before the wanted points, so
// callers test the result.
const double* CurveStart(const std::vector<double>* data, int c, int tubes, int tube, int stride, int points) {
    if (!data || stride <= 0 || points <= 0) return nullptr;
    const std::size_t start = (static_cast<std::size_t>(c) * Index(tubes) + Index(tube)) * Index(stride);
    if (start + Index(points) > data->size()) return nullptr;
    return data->data() + start;
}

bool Melting(const CurveChartInput& in) { return IsMeltingReportMethod(in.Method) || in.MeltMode; }

// Point count and, per point, the x of the frame's first tube series.
const ChartSeries* FrameTubeSeries(const GeneralReportSource& s, int tube) {
    if (!s.Chart) return nullptr;
    const std::size_t i = Index(FluorChart::SeriesBase + tube);
    return i < s.Chart->Series.size() ? &s.Chart->Series[i] : nullptr;
}

int PointCount(const CurveChartInput& in) {
    const ChartSeries* first = FrameTubeSeries(*in.Source, 0);
    const int n = first ? static_cast<int>(first->X.size()) : 0;
    // Melting uses a third of the frame series' length, rounded down: 200 points give 66.
    return Melting(in) ? n / 3 : n;
}

void SetAxes(ReportChart& chart, const CurveChartInput& in) {
    const GeneralReportSource& s = *in.Source;
    chart.BottomTitle = Melting(in) ? in.TemperatureText + " °C" : in.CycleText;
    if (s.Chart) {
        chart.LeftTitle = s.Chart->LeftAxisTitle;
        chart.Bottom = s.Chart->Bottom;
    }
}

// The points of one tube's curve in channel c, as the frame's chart shows it.
void FillCurve(ReportSeries& series, const CurveChartInput& in, int c, int tube, int n, double scale) {
    // Only adds points, so the caller clears the series first; missing or short data leaves it
    // empty instead of half filled. Frame must be set, which the callers check.
    const GeneralReportSource& s = *in.Source;
    const AnalysisFrameData& f = *s.Frame;
    if (Melting(in)) {
        const double* y = CurveStart(s.DisplayedCurves, c, f.TubeCount, tube, f.McPointsCount, n);
        if (!y || !s.McTemp || s.McTemp->size() < Index(n)) return;
        const double sign = s.NegativeDerivative ? -1.0 : 1.0;
        for (int p = 0; p < n; ++p) series.Add((*s.McTemp)[Index(p)], sign * y[p]);
        return;
    }
    const ChartSeries* frame = FrameTubeSeries(s, 0);
    const double* y = CurveStart(s.DisplayedCurves, c, f.TubeCount, tube, f.PointsCount, n);
    if (!y || !frame || frame->X.size() < Index(n)) return;
    for (int p = 0; p < n; ++p) series.Add(frame->X[Index(p)], y[p] * scale);
}

bool FrameSeriesActive(const GeneralReportSource& s, int tube) {
    const ChartSeries* series = FrameTubeSeries(s, tube);
    return series && series->Active;
}

void FitLeftAxis(ReportChart& chart, const Range& range) {
    chart.Left = {range.Low - range.Margin(), range.High + range.Margin()};
}

}  // namespace

PlatePictureGeometry PlatePictureGeometryFor(int columns) {
    PlatePictureGeometry g;
    if (columns == 24) {
        // Cut toward zero as the original's integer conversion did: 20 x 17 cells, 566 x 349.
        const long double shrink = 0.7;
        const long double grow = 1.4;
        // Long double matters where it is wider than double: the double 0.7 lies just under its
        // decimal value, so 30 times it stays below 21 and is cut to 20, while a double product
        // would round to 21.
        g.CellWidth = static_cast<int>(30 * shrink);
        g.CellHeight = static_cast<int>(25 * shrink);
        g.Width = static_cast<int>(405 * grow);
        g.Height = static_cast<int>(250 * grow);
    }
    return g;
}

std::shared_ptr<report::Drawing> DrawPlatePicture(const PlatePictureInput& in) {
    const PlatePictureGeometry g = PlatePictureGeometryFor(in.Plate.PlateColumns);
    auto d = std::make_shared<report::Drawing>(g.Width, g.Height);
    d->Rectangle({0, 0, static_cast<double>(g.Width), static_cast<double>(g.Height)}, report::kWhite, Pen{report::kNoColor});
    const int w = g.CellWidth;
    const int h = g.CellHeight;
    Font font;
    font.Family = "Times New Roman";
    font.Height = 8.0 / 0.75;
    Font bold = font;
    bold.Bold = true;
    const report::Color grey = report::Rgb(0xCCCCCC);
    const Pen border{report::kBlack, 1.0};
    auto cell = [&](int col, int row, report::Color fill) {
        // Neighbouring cells overlap by one unit so that their borders fall on each other: with a
        // width of 30, columns start at 0, 29 and 58.
        const Rect r{static_cast<double>(col * (w - 1)), static_cast<double>(row * (h - 1)), static_cast<double>(w),
                     static_cast<double>(h)};
        d->Rectangle(r, fill, border);
        return r;
    };
    cell(0, 0, grey);
    Font navy = bold;
    navy.TextColor = report::Rgb(0x000080);
    for (int k = 0; k < in.Plate.PlateColumns; ++k)
        d->Text(cell(k + 1, 0, grey), std::to_string(k + 1), navy, HAlign::Center, VAlign::Center);
    Font red = bold;
    red.TextColor = report::Rgb(0xFF0000);
    const int rows = std::min(in.Plate.PlateRows, 16);
    for (int r = 0; r < rows; ++r) {
        d->Text(cell(0, r + 1, grey), std::string(1, static_cast<char>('A' + r)), red, HAlign::Center, VAlign::Center);
        for (int k = 0; k < in.Plate.PlateColumns; ++k) {
            const Rect box = cell(k + 1, r + 1, report::kWhite);
            // Tubes count row by row: on 12 columns, row 1 and column 2, both from 0, is tube 14,
            // well B3.
            const int tube = r * in.Plate.PlateColumns + k;
            if (!in.Frame || tube >= kMaxTubes || !in.Frame->Tube_Selected[Index(tube)]) continue;
            const Rect mark{box.Left + 5, box.Top + 3, box.Width - 10, box.Height - 6};
            const ColorRef colour = Index(tube) < in.TubeColors.size() ? static_cast<ColorRef>(in.TubeColors[Index(tube)]) : kColorWhite;
            // Use 2 is drawn as a rectangle, the rest as ellipses; 3 and 4 replace the tube number
            // by KPlus and KMinus.
            const int used = in.Frame->TubeUsed[Index(tube)];
            if (used == 2) d->Rectangle(mark, report::FromBgr(colour), border);
            else d->Ellipse(mark, report::FromBgr(colour), border);
            const std::string label = used == 3 ? in.KPlus : used == 4 ? in.KMinus : std::to_string(in.Frame->TubeNumber[Index(tube)]);
            // The label sits on the marker: white on a dark tube colour, so it can be read.
            const report::Color fill = report::FromBgr(colour);
            Font onMark = font;
            // The weights add up to 1000, so the brightness runs from 0 to 255000 and the limit is
            // about half: pure blue gives 29070 and white text, yellow 225930 and the normal
            // colour.
            if (299 * report::Red(fill) + 587 * report::Green(fill) + 114 * report::Blue(fill) < 128000)
                onMark.TextColor = report::kWhite;
            d->Text(box, label, onMark, HAlign::Center, VAlign::Center);
        }
    }
    return d;
}

bool IsMeltingReportMethod(int method) { return method == 3 || method == 7 || method == 9 || method == 17; }

ReportChart MakeChannelChart(const PlateGeometry& plate) {
    ReportChart chart;
    const int n = plate.TubeCount;
    // Tube curves come first, then one dotted series per tube, then the threshold: 96 tubes make
    // 193 series with the threshold at 192. DrawChannelChart finds the dotted half by the frame's
    // tube count, so plate and frame must agree on it.
    chart.Series.resize(Index(2 * n + 1));
    for (int i = 0; i < n; ++i) {
        chart.Series[Index(i)].Title = i == 0 ? "A1" : WellName(i, plate);
        chart.Series[Index(n + i)].Dotted = true;
    }
    return chart;
}

ReportChart MakeAllChannelsChart(const PlateGeometry& plate) {
    ReportChart chart;
    // Five blocks of one series per tube, indexed as channel * tubes + tube: channel 2, tube 3 of
    // 96 is series 195.
    chart.Series.resize(Index(5 * plate.TubeCount));
    return chart;
}

ReportChart MakeStandardCurveChart(const std::string& lineTitle, const std::string& standardsTitle, const std::string& samplesTitle) {
    ReportChart chart;
    chart.Series.resize(3);
    chart.Series[0].Title = lineTitle;
    chart.Series[1].Title = standardsTitle;
    chart.Series[1].Marks = true;
    chart.Series[2].Title = samplesTitle;
    chart.Series[2].Marks = true;
    // The samples lie on the line among the standards: their smaller discs, drawn after, leave
    // a ring of every standard in sight.
    chart.Series[2].MarkRadius = 1.5;
    chart.BottomTitle = "DCt";
    chart.LeftTitle = "Log(%ГМИ)";
    return chart;
}

void DrawChannelChart(ReportChart& chart, const CurveChartInput& in, int c) {
    const GeneralReportSource& s = *in.Source;
    // Leaves before anything is cleared, so the chart keeps its last curves and Revision.
    if (!s.Frame || c < 0 || c >= kChannelCount) return;
    SetAxes(chart, in);
    const int n = PointCount(in);
    chart.ClearSeries();
    const int tubes = s.Frame->TubeCount;
    Range range;
    for (int i = 0; i < tubes && Index(i) < chart.Series.size(); ++i) {
        ReportSeries& series = chart.Series[Index(i)];
        const ChartSeries* frame = FrameTubeSeries(s, i);
        series.Color = in.BlackWhite || !frame ? kColorBlack : frame->Color;
        FillCurve(series, in, c, i, n, 1.0);
        series.Active = FrameSeriesActive(s, i);
        if (series.Active) range.Add(series.Y);
    }
    const AnalysisFrameData& f = *s.Frame;
    if (in.Method == 1 && s.AddRunLoaded && c == s.Channels.Target) {
        for (int i = 0; i < tubes && Index(tubes + i) < chart.Series.size(); ++i) {
            ReportSeries& series = chart.Series[Index(tubes + i)];
            // Set first, so a tube skipped below does not keep an active flag from an earlier
            // fill.
            series.Active = false;
            const std::size_t cell = Index(c * tubes + i);
            if (f.AddRunTubeUsed[Index(i)] != 1 || !f.AddRunChannelValid[cell]) continue;
            const int points = f.AddRunPointsCount;
            const double* y = CurveStart(s.AddRunFluorWork, c, tubes, i, points, points);
            if (!y) continue;
            for (int p = 0; p < points; ++p) series.Add(p + 1, y[p]);
            series.Color = kColorBlack;
            series.Active = true;
            range.Add(series.Y);
        }
    }
    // Fitted before the threshold is added, so a threshold far above the curves does not flatten
    // them; it may then lie outside the plot.
    FitLeftAxis(chart, range);
    const FluorChart* frameChart = s.Chart;
    ReportSeries& threshold = chart.Series.back();
    threshold.Active = false;
    if (frameChart && !frameChart->Series.empty() && frameChart->Series[FluorChart::kThreshold].Active) {
        threshold.Active = true;
        threshold.Color = kColorBlack;
        for (double x : frameChart->Series[FluorChart::kThreshold].X) threshold.Add(x, in.Thresholds[Index(c)]);
    }
}

void DrawAllChannelsChart(ReportChart& chart, const CurveChartInput& in) {
    const GeneralReportSource& s = *in.Source;
    if (!s.Frame) return;
    SetAxes(chart, in);
    const int n = PointCount(in);
    chart.ClearSeries();
    const int tubes = s.Frame->TubeCount;
    const int stride = Melting(in) ? s.Frame->McPointsCount : s.Frame->PointsCount;
    Range range;
    for (int c = 0; c < kChannelCount; ++c) {
        // Bit c of ChannelButtons shows channel c: the value 5 shows channels 0 and 2, unless
        // FamPressedForReport hides channel 0.
        if (!((s.ChannelButtons >> c) & 1) || (c == 0 && s.FamPressedForReport)) {
            for (int i = 0; i < tubes && Index(c * tubes + i) < chart.Series.size(); ++i) chart.Series[Index(c * tubes + i)].Active = false;
            continue;
        }
        double largest = 0.0;
        // One run from tube 0 over tubes * stride values covers the whole channel, hidden tubes
        // included. If it is missing, largest stays 0 and the scale 1.
        if (const double* block = CurveStart(s.DisplayedCurves, c, tubes, 0, stride, tubes * stride)) {
            largest = -std::numeric_limits<double>::infinity();
            for (int k = 0; k < tubes * stride; ++k) largest = std::max(largest, block[k]);
        }
        // Brings the channel's peak to 1000, so that weak and strong channels can share one axis:
        // a peak of 2500 gives a factor of 0.4, and the tubes of a channel keep their proportions.
        const double scale = !Melting(in) && largest > 0.0 && !s.Modes.ScaleCoef ? 1000.0 / largest : 1.0;
        for (int i = 0; i < tubes; ++i) {
            const std::size_t index = Index(c * tubes + i);
            if (index >= chart.Series.size()) break;
            ReportSeries& series = chart.Series[index];
            series.Color = in.BlackWhite ? kColorBlack : kReportChannelColors[Index(c)];
            series.Active = FrameSeriesActive(s, i);
            if (!series.Active) continue;
            FillCurve(series, in, c, i, n, scale);
            range.Add(series.Y);
        }
    }
    FitLeftAxis(chart, range);
}

void CopyStandardCurve(ReportChart& chart, const StandardCurveSeries& series) {
    chart.ClearSeries();
    static constexpr std::array<ColorRef, 3> colours{0x0000FF, 0x0000FF, 0x00FFFF};
    Range x;
    Range y;
    for (std::size_t k = 0; k < 3 && k < chart.Series.size(); ++k) {
        ReportSeries& target = chart.Series[k];
        target.Color = colours[k];
        // Points are copied as x and y pairs up to the shorter list; a series left empty is hidden
        // and adds nothing to the ranges.
        for (std::size_t p = 0; p < series[k].X.size() && p < series[k].Y.size(); ++p) target.Add(series[k].X[p], series[k].Y[p]);
        target.Active = !target.X.empty();
        x.Add(target.X);
        y.Add(target.Y);
    }
    chart.Bottom = {x.Low - x.Margin(), x.High + x.Margin()};
    chart.Left = {y.Low - y.Margin(), y.High + y.Margin()};
}

// Walks the blocks with start as the index of each block's first level. cycles and even are reset
// at once, but position keeps the caller's value when the result is false.
bool LocateCycleLevel(const InfoProgram& program, int a, int& cycles, bool& even, int& position) {
    cycles = 0;
    even = false;
    int start = 0;
    // Reading past a list gives 0, so a block with missing entries has no levels or cycles and is
    // passed over.
    auto item = [](const std::vector<int>& list, int i) { return i >= 0 && Index(i) < list.size() ? list[Index(i)] : 0; };
    for (int b = 0; b < program.BlockCount; ++b) {
        const int levels = item(program.BlockLevels, b);
        const int type = item(program.BlockKinds, b);
        const int count = item(program.BlockCycleCounts, b);
        if ((type == kBlockCycle || type == kBlockMelting) && levels > 0 && count > 1 && start <= a && a <= start + levels) {
            for (int j = 0; j < levels; ++j) {
                if (a != start + j) continue;
                // Later tests override earlier ones: a single level is first and last as well, and
                // must end as 3.
                position = 1;
                if (j == 0) position = 0;
                if (j == levels - 1) position = 2;
                if (levels == 1) position = 3;
                // Three levels have their middle at index 1, and four also at 1, the upper of the
                // two middle lines; even tells them apart and stays false on the other lines.
                if (j == (levels - 1) / 2) {
                    cycles = count;
                    even = levels % 2 == 0;
                } else {
                    cycles = 0;
                }
                return true;
            }
        }
        start += levels;
        if (a < start) break;
    }
    return false;
}

void FillGenotypeCells(report::Memo& memo, const std::string& genotypeText, int t, const GenotypeCellInput& in) {
    std::string g = genotypeText;
    if (g == "+") g = "++";
    else if (g == "-") g = "--";
    std::string a1 = in.FrameAlleles[0];
    std::string a2 = in.FrameAlleles[1];
    bool chek2 = false;
    std::string name;
    if (in.Tests && t >= 0 && t < in.CountTest && t < MaxTests) {
        const TEST_INFO& test = (*in.Tests)[t];
        a1 = test.Names_Mutation[0];
        a2 = test.Names_Mutation[1];
        name = test.Name_Test;
        chek2 = name == "CHEK2:1100delC/IVS2+1G>A" && test.Type_Analysis == 768;
    }
    constexpr ColorRef noResult = 0xAEAEFF, unknown = 0x66FFFF, first = 0xF1E2D8, second = 0xD8E9D8;
    std::string text1, text2;
    ColorRef fill1 = first, fill2 = second;
    // Both cells are worked out here and the memo's name picks one at the end. A genotype that
    // matches no branch leaves both texts empty on the first and second fills.
    if (g == "??") {
        text1 = text2 = "-";
        fill1 = fill2 = noResult;
    } else if (g == in.InvalidText) {
        text1 = text2 = in.InvalidText;
        fill1 = fill2 = unknown;
    } else if (g == "?") {
        text1 = text2 = "?";
        fill1 = fill2 = unknown;
    } else if (g == "++") {
        text1 = chek2 ? "Ins\r\nG" : a1;
        text2 = chek2 ? "Ins\r\nG" : a1;
        fill1 = fill2 = first;
    } else if (g == "--") {
        text1 = chek2 ? "Ins\r\nG" : a2;
        text2 = chek2 ? "Del\r\nG" : a2;
        fill1 = fill2 = second;
    } else if (g == "+-") {
        text1 = chek2 ? "Ins\r\nG" : a1;
        text2 = chek2 ? "Ins\r\nA" : a2;
        fill1 = first;
        fill2 = second;
    } else if (g.find("+?") != std::string::npos) {
        text1 = a1;
        text2 = "?";
        fill1 = first;
        fill2 = unknown;
    } else if (g.find("?-") != std::string::npos) {
        text1 = "?";
        text2 = a2;
        fill1 = unknown;
        fill2 = second;
    }
    const bool firstCell = memo.Name == "Memo_Concentration_Fam";
    if (!firstCell && memo.Name != "Memo_Concentration_Hex") return;
    memo.Text = firstCell ? text1 : text2;
    ColorRef fill = firstCell ? fill1 : fill2;
    // These two tests use one fill for both cells, which replaces the genotype's colour unless the
    // cell shows the invalid text.
    if ((chek2 || name == "CHEK2:470T>C(Ile157Thr)") && memo.Text != in.InvalidText) fill = 0xF0FBFF;
    memo.Fill = report::FromBgr(fill);
}

// The number of tab-separated fields counts, not what they hold; an empty text is one field. With
// roles 0x121 and three fields the lines are fam, hex and rox when the control is shown, else fam,
// rox and an empty line.
std::string ChannelNamesText(const std::string& values, int roles, bool showControlChannel) {
    static constexpr std::array<const char*, kChannelCount> names{"fam", "hex", "rox", "cy5", "cy5.5"};
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = values.find('\t', start);
        lines.push_back(values.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    std::string out;
    int channel = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        int next = channel + 1;
        for (; next < kChannelCount; ++next) {
            const int role = (roles >> (4 * next)) & 0xF;
            if (role == 0 || (role == 2 && !showControlChannel)) continue;
            break;
        }
        if (next >= kChannelCount) {
            // With the channels used up, the remaining lines stay empty but keep their CR-LF, so
            // they still line up with the values.
            channel = kChannelCount;
            continue;
        }
        channel = next;
        out += names[Index(channel)];
    }
    return out;
}

}  // namespace lumora
