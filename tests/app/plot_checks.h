// What a curve window's plot shows of its series: every point inside the axes, and the series
// colour painted where a point or a line lies; the mouse over a plot at a point of its axes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <qcustomplot.h>

#include <cstdlib>
#include <string>

namespace lumora::test {

// Whether the picture holds a pixel of mostly red within two pixels of (x, y).
inline bool RedNear(const QImage& picture, double x, double y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
            if (!picture.rect().contains(p)) continue;
            const QColor c = picture.pixelColor(p);
            if (c.red() > 180 && c.red() > c.green() + 70 && c.red() > c.blue() + 70) return true;
        }
    return false;
}

// Every point of the graph lies within both axes' ranges.
inline void ExpectPointsInsideTheAxes(const QCustomPlot& plot, const QCPGraph& graph, const std::string& what) {
    const QCPRange keys = plot.xAxis->range();
    const QCPRange values = plot.yAxis->range();
    for (auto it = graph.data()->constBegin(); it != graph.data()->constEnd(); ++it) {
        EXPECT_TRUE(keys.contains(it->key)) << what << ": x " << it->key << " outside " << keys.lower << " .. " << keys.upper;
        EXPECT_TRUE(values.contains(it->value)) << what << ": y " << it->value << " outside " << values.lower << " .. "
                                                << values.upper;
    }
}

// The red points of `points` are painted red at their places, and so is the red two-point line
// `line` near both of its ends (beyond the tubes, which may cover it in between).
inline void ExpectRedPointsAndLinePainted(QCustomPlot& plot, const QCPGraph& points, const QCPGraph& line) {
    plot.replot();
    const QImage picture = plot.grab().toImage();
    if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR")) picture.save(QString(dir) + "/" + plot.objectName() + ".png");
    for (auto it = points.data()->constBegin(); it != points.data()->constEnd(); ++it)
        EXPECT_TRUE(RedNear(picture, plot.xAxis->coordToPixel(it->key), plot.yAxis->coordToPixel(it->value)))
            << "point (" << it->key << ", " << it->value << ") not painted";
    ASSERT_EQ(line.data()->size(), 2);
    const auto a = line.data()->at(0);
    const auto b = line.data()->at(1);
    for (const double f : {0.03, 0.97}) {
        const double x = a->key + f * (b->key - a->key);
        const double y = a->value + f * (b->value - a->value);
        EXPECT_TRUE(RedNear(picture, plot.xAxis->coordToPixel(x), plot.yAxis->coordToPixel(y)))
            << "the line is not painted at (" << x << ", " << y << ")";
    }
}

// A mouse move (no button), or a press or release of the left button, at (x, y) of the plot's
// axes; `held` says whether the left button is down after the event.
inline void SendPlotMouse(QCustomPlot* plot, QEvent::Type type, double x, double y, bool held) {
    const QPointF p(plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y));
    QMouseEvent event(type, p, plot->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
}

}  // namespace lumora::test
