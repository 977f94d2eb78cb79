#include "workspace/ui/satellite_window.h"

#include <QScreen>

#include <qcustomplot.h>

#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

}  // namespace

SatelliteWindow::SatelliteWindow(TAnalysisPCR& frame, const char* name, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      Frame(frame) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing a window of the workspace never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A form of its own: the frame's localisation leaves its components to it.
    ui::MarkAsFrame(this);
}

void SatelliteWindow::ShowOver(QWidget* owner) {
    if (!placed_ && owner) {
        const QWidget* top = owner->window();
        const QPoint centre = top->mapToGlobal(top->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    placed_ = true;
    show();
    raise();
}

QLabel* MakeFormLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

void SplitRelationCaption(QLabel* letter, QString& sign) {
    const QString text = letter->text();
    const int at = text.indexOf('=');
    if (at < 0) return;
    sign = " " + text.mid(at).trimmed() + " ";
    letter->setText(text.left(at).trimmed());
}

QCustomPlot* MakeCurveChart(QWidget* parent, const char* name, const char* bottomTitle, const char* leftTitle) {
    auto* plot = new QCustomPlot(parent);
    plot->setObjectName(name);
    plot->setInteractions({});
    plot->setAutoAddPlottableToLegend(false);
    plot->legend->setVisible(false);
    const QFont axisFont("Times New Roman", 9);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setTickLabelFont(axisFont);
        axis->setLabelFont(axisFont);
    }
    plot->xAxis->setLabel(QString::fromUtf8(bottomTitle));
    plot->yAxis->setLabel(QString::fromUtf8(leftTitle));
    return plot;
}

QCPGraph* AddCurveSeries(QCustomPlot* plot, const char* name, CurveSeriesLook look) {
    QCPGraph* g = plot->addGraph();
    g->setName(name);
    switch (look) {
        case CurveSeriesLook::Line: g->setPen(QPen(kRed, 2)); break;
        case CurveSeriesLook::Circles:
            g->setLineStyle(QCPGraph::lsNone);
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kRed), QBrush(kRed), 6));
            break;
        case CurveSeriesLook::Squares:
        case CurveSeriesLook::Points:
            g->setLineStyle(QCPGraph::lsNone);
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(kYellow),
                                               look == CurveSeriesLook::Squares ? 3 : 2));
            break;
    }
    return g;
}

void SetCurvePoints(QCPGraph* graph, const std::vector<double>& x, const std::vector<double>& y) {
    QVector<double> xs(x.begin(), x.end());
    QVector<double> ys(y.begin(), y.end());
    // The plot keeps its points in key order: the standards and the tubes come in plate order,
    // so they are sorted here (points handed over as sorted when they are not are drawn in part
    // and the axes fitted to the first and last of them only).
    graph->setData(xs, ys);
}

void SetCurvePoints(QCPGraph* graph, const CurvePoints& points) { SetCurvePoints(graph, points.X, points.Y); }

void FitCurveChart(QCustomPlot* plot) {
    plot->rescaleAxes();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        const QCPRange r = axis->range();
        const double margin = r.size() > 0 ? r.size() * 0.05 : 1.0;
        axis->setRange(r.lower - margin, r.upper + margin);
    }
    plot->replot();
}

}  // namespace lumora
