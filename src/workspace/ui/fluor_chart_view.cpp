#include "workspace/ui/fluor_chart_view.h"

#include "shell/number_format.h"

namespace lumora::ui {

namespace {

// Redraw requests closer together than this are shown together.
constexpr int kRefreshDelayMs = 20;

QColor ToColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

FluorChartView::FluorChartView(QCustomPlot* plot, const FluorChart* chart)
    : QObject(plot), plot_(plot), chart_(chart), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kRefreshDelayMs);
    connect(timer_, &QTimer::timeout, this, &FluorChartView::Flush);
    chart::PrepareChart(plot_);
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    plot_->setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    const QPen grid(QColor(192, 192, 192), 0, Qt::SolidLine);
    plot_->xAxis->grid()->setPen(grid);
    plot_->yAxis->grid()->setPen(grid);
    hook_ = new chart::PaintHook(plot_, [this](QCPPainter* painter) { PaintLabels(painter); });
}

void FluorChartView::Schedule() {
    if (!timer_->isActive()) timer_->start();
}

void FluorChartView::Flush() {
    timer_->stop();
    const std::vector<ChartSeries>& series = chart_->Series;
    const int count = static_cast<int>(series.size());
    while (plot_->graphCount() > count) plot_->removeGraph(plot_->graphCount() - 1);
    while (plot_->graphCount() < count) {
        QCPGraph* g = plot_->addGraph();
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 2));
        g->setAdaptiveSampling(true);
    }
    QVector<QCPGraphData> points;
    for (int i = 0; i < count; ++i) {
        const ChartSeries& s = series[static_cast<std::size_t>(i)];
        QCPGraph* g = plot_->graph(i);
        g->setName(QString::fromStdString(s.Title));
        const bool visible = s.Active && !s.X.empty();
        g->setVisible(visible);
        if (!visible) {
            if (!g->data()->isEmpty()) g->data()->clear();
            continue;
        }
        g->setPen(QPen(ToColor(s.Color), s.Width, s.Dotted ? Qt::DotLine : Qt::SolidLine));
        const std::size_t n = std::min(s.X.size(), s.Y.size());
        points.resize(static_cast<int>(n));
        for (std::size_t k = 0; k < n; ++k) points[static_cast<int>(k)] = QCPGraphData(s.X[k], s.Y[k]);
        g->data()->set(points, false);
    }
    plot_->xAxis->setRange(chart_->Bottom.Min, chart_->Bottom.Max);
    plot_->yAxis->setScaleType(chart_->LogY ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (chart_->LogY) {
        if (!qSharedPointerDynamicCast<QCPAxisTickerLog>(plot_->yAxis->ticker()))
            plot_->yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    } else if (qSharedPointerDynamicCast<QCPAxisTickerLog>(plot_->yAxis->ticker())) {
        plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    plot_->yAxis->setRange(chart_->Left.Min, chart_->Left.Max);
    plot_->xAxis->setLabel(QString::fromStdString(chart_->BottomAxisTitle));
    plot_->yAxis->setLabel(QString::fromStdString(chart_->LeftAxisTitle));
    plot_->axisRect()->setBackground(QBrush(ToColor(backWall_)));
    plot_->replot();
    if (afterDraw_) afterDraw_();
}

int FluorChartView::VisibleGraphCount() const {
    int visible = 0;
    for (int i = 0; i < plot_->graphCount(); ++i)
        if (plot_->graph(i)->visible()) ++visible;
    return visible;
}

void FluorChartView::PaintLabels(QCPPainter* painter) {
    if (!threshold_) return;
    QFont font("Times New Roman");
    font.setPointSize(8);
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QFontMetrics metrics(font);
    const double h = metrics.boundingRect("2").height();
    const int x = static_cast<int>(plot_->xAxis->coordToPixel(plot_->xAxis->range().lower) + 2 * h);
    const int y = static_cast<int>(plot_->yAxis->coordToPixel(*threshold_) - 1.1 * h);
    painter->drawText(x, y + metrics.ascent(),
                      QString::fromStdString("Threshold (" + FixedText(*threshold_, 4, 1, CurrentNumberSeparators()) + ")"));
}

}  // namespace lumora::ui
