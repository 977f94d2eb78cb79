/*
 * Mirrors a FluorChart in a QCustomPlot, graph i for series i, and paints the threshold and the
 * zoom rectangle through an overlay callback. Schedule starts a timer that ends in Flush, which
 * may also be called directly. The setters just store their value: back wall and marker size reach
 * the screen with the next Flush, the threshold label and zoom rectangle when the overlay is
 * painted again. Axes reads back what the plot shows, so it describes the last copy and not a
 * chart state changed since. The series list must reach as far as FluorChart::kThreshold, which is
 * indexed without a check.
 */
#include "workspace/ui/fluor_chart_view.h"

#include "shell/number_format.h"
#include "shell/ui/qt_colour.h"

namespace lumora::ui {

namespace {

// Redraw requests closer together than this are shown together.
constexpr int kRefreshDelayMs = 20;

}  // namespace

FluorChartView::FluorChartView(QCustomPlot* plot, const FluorChart* chart)
    : QObject(plot), plot_(plot), chart_(chart), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kRefreshDelayMs);
    connect(timer_, &QTimer::timeout, this, &FluorChartView::Flush);
    chart::PrepareChart(plot_);
    // Fast polylines and no antialiasing give up smooth edges for speed, which counts with very
    // many curves.
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    plot_->setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    // Width 0 makes a cosmetic pen, one pixel wide at any scale.
    const QPen grid(QColor(192, 192, 192), 0, Qt::SolidLine);
    plot_->xAxis->grid()->setPen(grid);
    plot_->yAxis->grid()->setPen(grid);
    overlay_ = new chart::DragOverlay(plot_, [this](QCPPainter* painter) { PaintOverlay(painter); });
}

// A running timer is not started again, so the delay counts from the first request: calls at 0, 5
// and 15 ms give one Flush at about 20 ms. A steady stream of requests therefore cannot put off
// the drawing for good.
void FluorChartView::Schedule() {
    if (!timer_->isActive()) timer_->start();
}

void FluorChartView::SetMarkerSize(int size) {
    if (size == markerSize_) return;
    markerSize_ = size;
    markersChanged_ = true;
}

void FluorChartView::Flush() {
    // A direct call also serves a waiting request, so the timer must not bring a second copy.
    timer_->stop();
    // Graphs are matched to series by position, so they are added and removed at the end and the
    // others keep their index.
    const std::vector<ChartSeries>& series = chart_->Series;
    const int count = static_cast<int>(series.size());
    while (plot_->graphCount() > count) plot_->removeGraph(plot_->graphCount() - 1);
    while (plot_->graphCount() < count) {
        QCPGraph* g = plot_->addGraph();
        g->setAdaptiveSampling(true);
        g->setScatterStyle(markerSize_ > 0 ? QCPScatterStyle(QCPScatterStyle::ssDisc, markerSize_)
                                           : QCPScatterStyle(QCPScatterStyle::ssNone));
    }
    QVector<QCPGraphData> points;
    for (int i = 0; i < count; ++i) {
        const ChartSeries& s = series[static_cast<std::size_t>(i)];
        QCPGraph* g = plot_->graph(i);
        // Graphs that already existed take a new marker size here; the flag spares the rest of the
        // redraws this step.
        if (markersChanged_)
            g->setScatterStyle(markerSize_ > 0 ? QCPScatterStyle(QCPScatterStyle::ssDisc, markerSize_)
                                               : QCPScatterStyle(QCPScatterStyle::ssNone));
        // The threshold line is drawn on the overlay, so that its drag repaints only that layer.
        const bool visible = s.Active && !s.X.empty() && i != FluorChart::kThreshold;
        g->setVisible(visible);
        if (!visible) {
            // A hidden graph gives up its points; they are copied afresh when its series is shown
            // again.
            if (!g->data()->isEmpty()) g->data()->clear();
            continue;
        }
        g->setName(QString::fromStdString(s.Title));
        g->setPen(QPen(ToQColor(s.Color), s.Width, s.Dotted ? Qt::DotLine : Qt::SolidLine));
        // The shorter list decides: 45 X values with 40 Y values give 40 points.
        const std::size_t n = std::min(s.X.size(), s.Y.size());
        points.resize(static_cast<int>(n));
        for (std::size_t k = 0; k < n; ++k) points[static_cast<int>(k)] = QCPGraphData(s.X[k], s.Y[k]);
        // The flag says that the points are already sorted by X. The plot searches them on that
        // basis, so the series must have ascending X values.
        g->data()->set(points, true);
    }
    markersChanged_ = false;
    plot_->xAxis->setRange(chart_->Bottom.Min, chart_->Bottom.Max);
    plot_->yAxis->setScaleType(chart_->LogY ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    // The ticker has to match the scale type. It is replaced when its kind is wrong and otherwise
    // kept.
    if (chart_->LogY) {
        if (!qSharedPointerDynamicCast<QCPAxisTickerLog>(plot_->yAxis->ticker()))
            plot_->yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    } else if (qSharedPointerDynamicCast<QCPAxisTickerLog>(plot_->yAxis->ticker())) {
        plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    // Set after the scale type, because the switch to a logarithmic axis can itself adjust the
    // range.
    plot_->yAxis->setRange(chart_->Left.Min, chart_->Left.Max);
    plot_->xAxis->setLabel(QString::fromStdString(chart_->BottomAxisTitle));
    plot_->yAxis->setLabel(QString::fromStdString(chart_->LeftAxisTitle));
    plot_->axisRect()->setBackground(QBrush(ToQColor(backWall_)));
    plot_->replot();
    ++replots_;
    // Runs after the replot, when the axes and the plotting rectangle have their new places.
    if (afterDraw_) afterDraw_();
}

void FluorChartView::RefreshOverlay() {
    ++overlays_;
    overlay_->Refresh();
}

int FluorChartView::VisibleGraphCount() const {
    int visible = 0;
    for (int i = 0; i < plot_->graphCount(); ++i)
        if (plot_->graph(i)->visible()) ++visible;
    // The threshold's own graph is kept invisible by Flush, so its line on the overlay is counted
    // here.
    const ChartSeries& threshold = chart_->Series[FluorChart::kThreshold];
    if (threshold.Active && !threshold.X.empty()) ++visible;
    return visible;
}

ReadoutAxes FluorChartView::Axes() const {
    ReadoutAxes a;
    a.Bottom = {plot_->xAxis->range().lower, plot_->xAxis->range().upper};
    a.Left = {plot_->yAxis->range().lower, plot_->yAxis->range().upper};
    a.LogLeft = plot_->yAxis->scaleType() == QCPAxis::stLogarithmic;
    const QRect r = plot_->axisRect()->rect();
    a.PlotLeft = r.left();
    a.PlotTop = r.top();
    // QRect's right and bottom are the last pixels inside: left 50 and width 400 give 449.
    a.PlotRight = r.right();
    a.PlotBottom = r.bottom();
    a.ChartWidth = plot_->width();
    return a;
}

// Called by the overlay for each of its repaints. The three parts are independent: the label
// appears whenever a value is set, even with the threshold series switched off.
void FluorChartView::PaintOverlay(QCPPainter* painter) {
    const QRect plotRect = plot_->axisRect()->rect();
    const ChartSeries& threshold = chart_->Series[FluorChart::kThreshold];
    if (threshold.Active && !threshold.X.empty()) {
        painter->save();
        painter->setClipRect(plotRect);
        painter->setPen(QPen(ToQColor(threshold.Color), threshold.Width));
        // Equal X at both ends with different Y means a vertical line: X {20, 20} and Y {0, 5}
        // draw x = 20 over the full height of the plot. In the other cases the line is level at
        // the first Y, from the first X to the last.
        const bool vertical = threshold.X.size() >= 2 && threshold.X.front() == threshold.X.back() &&
                              threshold.Y.front() != threshold.Y.back();
        if (vertical) {
            const double x = plot_->xAxis->coordToPixel(threshold.X.front());
            painter->drawLine(QPointF(x, plotRect.top()), QPointF(x, plotRect.bottom()));
        } else {
            const double y = plot_->yAxis->coordToPixel(threshold.Y.front());
            const double x0 = plot_->xAxis->coordToPixel(threshold.X.front());
            const double x1 = plot_->xAxis->coordToPixel(threshold.X.back());
            painter->drawLine(QPointF(x0, y), QPointF(x1, y));
        }
        // Takes off the clipping, so the label and the zoom rectangle may reach past the plotting
        // rectangle.
        painter->restore();
    }
    if (threshold_) {
        QFont font("Times New Roman");
        font.setPointSize(8);
        painter->setFont(font);
        painter->setPen(Qt::black);
        const QFontMetrics metrics(font);
        // The height of a digit is the unit of the offsets: at h = 10 the label starts 20 pixels
        // from the left edge, with its top 11 pixels above the line.
        const double h = metrics.boundingRect("2").height();
        const int x = static_cast<int>(plot_->xAxis->coordToPixel(plot_->xAxis->range().lower) + 2 * h);
        const int y = static_cast<int>(plot_->yAxis->coordToPixel(*threshold_) - 1.1 * h);
        // drawText takes the baseline, so the ascent is added to the top edge.
        painter->drawText(x, y + metrics.ascent(),
                          QString::fromStdString("Threshold (" + FixedText(*threshold_, 4, 1, CurrentNumberSeparators()) + ")"));
    }
    if (rubberBand_) {
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A drag up or to the left gives a negative size, which is turned round here.
        painter->drawRect(rubberBand_->normalized());
    }
}

}  // namespace lumora::ui
