/*
 * Copies the frame's fluorescence and temperature data into its two plots and paints labels over
 * them. Schedule starts a short single-shot timer whose timeout runs Flush, and Flush runs both
 * copy methods. Each copy rebuilds its plot when the data's Revision differs from the one it last
 * copied, and queues a replot either way. The label painters read the frame's state while
 * painting, so they also show changes that come with no new revision. Pointer queries convert
 * through the plots' axis ranges, which can lag behind the frame's data until the next Flush.
 */
#include "run/ui/online_chart_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/instrument_state.h"
#include "run/ui/multi_chart_panel.h"
#include "run/ui/on_line.h"
#include "shell/ui/qt_colour.h"

namespace lumora::ui {

namespace {

constexpr int kNearPixels = 6;

// Rounds to the nearest second and raises negative times to zero: 3725.4 gives "01:02:05" and -3
// gives "00:00:00". Hours do not wrap at 24, and the width of 2 is a minimum, so 100 hours prints
// three digits.
QString TimeAxisText(double seconds) {
    const int s = std::max(0, static_cast<int>(std::lround(seconds)));
    return QString("%1:%2:%3").arg(s / 3600, 2, 10, QChar('0')).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
}

// "hh:nn:ss" on the temperature chart's time axis.
class TimeTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return TimeAxisText(tick); }
};

}  // namespace

// The frame must already have its two plots, its mini-chart panel and its series titles, because
// the constructor reads them and ends with a Flush that can reach all of them.
OnLineChartView::OnLineChartView(TOn_Line* frame) : QObject(frame), frame_(frame) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &OnLineChartView::Flush);

    QCustomPlot* fluor = frame->Fluor_Chart;
    chart::PrepareChart(fluor);
    fluor->setNoAntialiasingOnDrag(true);
    fluor->setNotAntialiasedElements(QCP::aePlottables);
    fluor->xAxis->setLabel(QString::fromStdString(frame->BottomAxisTitle));
    fluor->yAxis->setNumberFormat("f");
    fluor->yAxis->setNumberPrecision(0);
    graphs_.reserve(kOnLineSeries);
    // The graphs are made once, in tube order, so an index into graphs_ is the tube number
    // everywhere else. They stay hidden until CopyFluor finds points for them.
    for (int t = 0; t < kOnLineSeries; ++t) {
        QCPGraph* g = fluor->addGraph();
        g->setName(QString::fromStdString(frame->FluorChart.Series[static_cast<std::size_t>(t)].Title));
        g->setVisible(false);
        graphs_.push_back(g);
    }
    new chart::PaintHook(fluor, [this](QCPPainter* p) { PaintFluorLabels(p); });

    QCustomPlot* temp = frame->Temperature_Chart;
    chart::PrepareChart(temp);
    temp->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TimeTicker));
    temperature_ = new chart::ColoredLine(temp->xAxis, temp->yAxis);
    temperature_->SetLineWidth(2);
    new chart::PaintHook(temp, [this](QCPPainter* p) { PaintTemperatureLabels(p); });
    Flush();
}

void OnLineChartView::Schedule() {
    // A running timer is not restarted, so a steady stream of calls cannot keep pushing the copy
    // back: calls at 0, 5 and 15 ms lead to one Flush at about 20 ms.
    if (!timer_->isActive()) timer_->start();
}

void OnLineChartView::Flush() {
    // A direct call also takes the place of a scheduled one, so the same update is not copied
    // again by a late timeout.
    timer_->stop();
    CopyFluor();
    CopyTemperature();
}

void OnLineChartView::CopyFluor() {
    const OnLineFluorChart& c = frame_->FluorChart;
    QCustomPlot* plot = frame_->Fluor_Chart;
    // The wide tube is compared as well, since its pen is set only during a rebuild. shownWide_
    // starts at -2 and wideTube_ at -1, so the first pass copies whatever the revision is.
    if (c.Revision != fluorRevision_ || shownWide_ != wideTube_) {
        fluorRevision_ = c.Revision;
        shownWide_ = wideTube_;
        plot->setBackground(ToQColor(c.Background));
        plot->axisRect()->setBackground(ToQColor(c.Background));
        QVector<QCPGraphData> data;
        for (int t = 0; t < kOnLineSeries; ++t) {
            const OnLineSeries& s = c.Series[static_cast<std::size_t>(t)];
            QCPGraph* g = graphs_[static_cast<std::size_t>(t)];
            const bool shown = s.Active && !s.Points.empty();
            g->setVisible(shown);
            // A tube that was switched off or emptied loses its old points too, so none of them
            // linger in the hidden graph.
            if (!shown) {
                if (!g->data()->isEmpty()) g->data()->clear();
                continue;
            }
            // One vector is refilled for every tube. Qt's implicit sharing keeps the points an
            // earlier graph received unchanged when the vector is written again.
            data.resize(static_cast<int>(s.Points.size()));
            for (int i = 0; i < data.size(); ++i) {
                const OnLinePoint& p = s.Points[static_cast<std::size_t>(i)];
                // QCustomPlot breaks a graph's line at a NaN value, so a gap point keeps its X but
                // parts the curve there instead of being joined to its neighbours.
                data[i] = QCPGraphData(p.X, p.Gap ? std::numeric_limits<double>::quiet_NaN() : p.Y);
            }
            // The true flag says that the points are already sorted, so QCustomPlot does not sort
            // them. The series must therefore hold its points in ascending X.
            g->data()->set(data, true);
            QPen pen(ToQColor(s.Color));
            pen.setWidth(t == wideTube_ ? 4 : lineWidth_);
            g->setPen(pen);
            g->setScatterStyle(markerSize_ > 0 ? QCPScatterStyle(QCPScatterStyle::ssCircle, markerSize_)
                                               : QCPScatterStyle(QCPScatterStyle::ssNone));
        }
        plot->xAxis->setRange(c.Bottom.Min, c.Bottom.Max);
        plot->yAxis->setRange(c.Left.Min, c.Left.Max);
        frame_->Panel_MultiChart->SetCharts(&c);
    }
    // The replot is queued even when nothing was copied, and queued requests made before the event
    // loop runs again merge into one.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void OnLineChartView::CopyTemperature() {
    const TemperatureChart& c = frame_->TempChart;
    QCustomPlot* plot = frame_->Temperature_Chart;
    if (c.Revision != tempRevision_) {
        tempRevision_ = c.Revision;
        temperature_->Clear();
        for (const TemperaturePoint& p : c.Points) temperature_->AddPoint(p.X, p.Y, ToQColor(p.Color));
        const OnLineAxis bottom = c.AutoBottom ? AutomaticTimeAxis(c) : c.Bottom;
        // The axis needs a width to map times to pixels, so an empty or reversed range is widened:
        // 0 to 0 becomes 0 to 1.
        plot->xAxis->setRange(bottom.Min, bottom.Max > bottom.Min ? bottom.Max : bottom.Min + 1);
        plot->yAxis->setRange(c.Left.Min, c.Left.Max);
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void OnLineChartView::PaintTemperatureLabels(QCPPainter* p) {
    const TemperatureChart& c = frame_->TempChart;
    const QRect area = frame_->Temperature_Chart->axisRect()->rect();
    if (frame_->RegimeVisible && !frame_->RegimeCaption.isEmpty()) {
        // The phase shape: 20 to 80 on the temperature axis, 30 % to 70 % of the time range.
        QCPAxis* x = frame_->Temperature_Chart->xAxis;
        QCPAxis* y = frame_->Temperature_Chart->yAxis;
        const double left = x->range().lower + 0.3 * x->range().size(), right = x->range().lower + 0.7 * x->range().size();
        // Pixel rows grow downwards, so the higher temperature, 80, gives the top edge and 20 the
        // bottom one.
        const QRectF shape(QPointF(x->coordToPixel(left), y->coordToPixel(80)),
                           QPointF(x->coordToPixel(right), y->coordToPixel(20)));
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(QColor(40, 40, 40));
        p->drawRoundedRect(shape, 6, 6);
        QFont font("Times New Roman", 14);
        font.setBold(true);
        p->setFont(font);
        p->setPen(frame_->RegimeColor);
        p->drawText(shape, Qt::AlignCenter, frame_->RegimeCaption);
    }
    if (Instrument().RunActive && !c.Points.empty()) {
        QFont font("Times New Roman", 12);
        p->setFont(font);
        const QString text = QString::fromStdString(TemperatureText(c.Points.back().Y));
        // The box is as wide as its text plus 12 pixels, so it follows the number of digits. It is
        // placed from the bottom left corner of the plot area and stays there when the axes
        // change.
        const QRect box(area.left() + 8, area.bottom() - 30, QFontMetrics(font).horizontalAdvance(text) + 12, 24);
        p->setPen(Qt::black);
        p->setBrush(Qt::white);
        p->drawRect(box);
        p->drawText(box, Qt::AlignCenter, text);
    }
    if (frame_->AutoT_Button->isChecked()) {
        p->setFont(QFont("Times New Roman", 8));
        p->setPen(Qt::red);
        p->drawText(QRect(area.right() - 80, area.bottom() - 20, 76, 16), Qt::AlignRight, "AutoScale");
    }
}

void OnLineChartView::PaintFluorLabels(QCPPainter* p) {
    if (!drag_) return;
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    // A drag up or to the left gives a rectangle with negative width or height; normalizing swaps
    // the edges so that the band is drawn for every direction.
    p->drawRect(drag_->normalized());
}

void OnLineChartView::SetDragRect(std::optional<QRect> rect) {
    drag_ = rect;
    // Only a repaint is asked for, without Schedule, so the band follows the pointer while the
    // curves are left as they were copied.
    frame_->Fluor_Chart->replot(QCustomPlot::rpQueuedReplot);
}

std::optional<QPointF> OnLineChartView::LastTemperaturePixel() const {
    const TemperatureChart& c = frame_->TempChart;
    if (c.Points.empty()) return std::nullopt;
    QCustomPlot* plot = frame_->Temperature_Chart;
    return QPointF(plot->xAxis->coordToPixel(c.Points.back().X), plot->yAxis->coordToPixel(c.Points.back().Y));
}

// Hidden graphs are skipped and selectTest gives a negative distance when it finds no hit. The
// distance must be strictly below the best so far, starting at kNearPixels: tubes 4 and 9 at 5 and
// 3 pixels give 9, a tie keeps the lower tube, and exactly 6 pixels gives -1.
int OnLineChartView::TubeAt(const QPoint& pixel) const {
    double best = kNearPixels;
    int tube = -1;
    for (int t = 0; t < kOnLineSeries; ++t) {
        QCPGraph* g = graphs_[static_cast<std::size_t>(t)];
        if (!g->visible()) continue;
        const double d = g->selectTest(pixel, false);
        if (d >= 0 && d < best) {
            best = d;
            tube = t;
        }
    }
    return tube;
}

std::string OnLineChartView::CurveReadout(const QPoint& pixel, int tubes, int labelMode, const PlateGeometry& plate,
                                          const TubeLabelFunction& label) const {
    const OnLineFluorChart& c = frame_->FluorChart;
    QCustomPlot* plot = frame_->Fluor_Chart;
    // The count is held between zero and the number of series, so a caller's value can neither
    // index past the chart's array nor give a negative vector size.
    const int n = std::clamp(tubes, 0, kOnLineSeries);
    std::vector<ChartSeries> series(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t) {
        const OnLineSeries& from = c.Series[static_cast<std::size_t>(t)];
        ChartSeries& to = series[static_cast<std::size_t>(t)];
        to.Title = from.Title;
        to.Active = from.Active;
        to.X.reserve(from.Points.size());
        to.Y.reserve(from.Points.size());
        for (const OnLinePoint& p : from.Points) to.Add(p.X, p.Y);
    }
    ReadoutAxes axes;
    // The ranges on screen are passed, not those in the chart data, so they match the pixel
    // conversions below even after the plot's axes have moved.
    axes.Bottom = {plot->xAxis->range().lower, plot->xAxis->range().upper};
    axes.Left = {plot->yAxis->range().lower, plot->yAxis->range().upper};
    return FormatOnlineChartReadout(series, 0, n, plot->yAxis->pixelToCoord(pixel.y()),
                                    plot->xAxis->pixelToCoord(pixel.x()), axes, labelMode, plate, label);
}

void OnLineChartView::SetMarkerSize(int size) {
    markerSize_ = size;
    // Marker styles are set only while curves are copied, so the stored revision is spoiled to
    // make the next Flush rebuild them although the data has not changed.
    fluorRevision_ = ~0UL;
    Schedule();
}

void OnLineChartView::SetLineWidth(int width) {
    lineWidth_ = width;
    // Forces the same rebuild as SetMarkerSize. The wide tube keeps its own width of 4 whatever is
    // set here.
    fluorRevision_ = ~0UL;
    Schedule();
}

}  // namespace lumora::ui
