#include "platform/chart/bar_view_3d.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace lumora::chart {

BarView3D::BarView3D(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BarView3D::SetSeries(std::vector<std::vector<Bar3D>> series) {
    series_ = std::move(series);
    update();
}

void BarView3D::SetValueRange(double low, double high) {
    low_ = low;
    high_ = high > low ? high : low + 1;
    update();
}

void BarView3D::SetDepthPercent(int percent) {
    depth_ = std::clamp(percent, 1, 100);
    update();
}

void BarView3D::SetRotation(int degrees) {
    rotation_ = degrees;
    update();
}

void BarView3D::SetElevation(int degrees) {
    elevation_ = degrees;
    update();
}

void BarView3D::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 5, 500);
    update();
}

void BarView3D::SetShowValues(bool shown) {
    showValues_ = shown;
    update();
}

void BarView3D::SetBackground(const QColor& color) {
    background_ = color;
    update();
}

void BarView3D::SetTitle(const QString& title) {
    title_ = title;
    update();
}

namespace {

// The gap in pixels between the chart's box and what is written beside it.
constexpr double kLabelGap = 4;
// How far beyond the last column the rows' floor lines reach, their letters just after them.
constexpr double kLetterColumn = 0.2;

double TitleHeight(const QFontMetricsF& fm) { return fm.height() + 4; }

QString ValueLabel(double low, double high, int k) { return QString::number(low + (high - low) * k / 4, 'f', 0); }

}  // namespace

QRectF BarView3D::ChartArea() const { return QRectF(rect()).adjusted(6, TitleHeight(QFontMetricsF(font())) + 4, -6, -6); }

QPointF BarView3D::Projection::Raw(double col, double row, double value) const {
    const double share = std::clamp((value - low) / (high - low), 0.0, 1.0);
    const double z = row * pitch, y = share * height;
    // Turned: the right end of the columns comes nearer, the back rows go to the right. Tilted:
    // what is nearer lies lower on the screen, what is higher rises less than its height.
    const double across = col * cosTurn + z * sinTurn;
    const double away = z * cosTurn - col * sinTurn;
    return QPointF(across, -(y * cosTilt + away * sinTilt));
}

QPointF BarView3D::Projection::Map(double col, double row, double value) const {
    const QPointF q = Raw(col, row, value);
    return QPointF(centre.x() + (q.x() - midX) * scale, centre.y() + (q.y() - midY) * scale);
}

BarView3D::Projection BarView3D::Fit() const {
    const int rows = std::max(static_cast<int>(series_.size()), 1);
    int columns = 1;
    for (const auto& s : series_) columns = std::max(columns, static_cast<int>(s.size()));
    const QRectF area = ChartArea();
    // Rotation 360 looks straight at the front, 270 from the right side; elevation 360 looks
    // level, 270 from above.
    const double turn = std::clamp(360 - rotation_, 0, 90) * M_PI / 180.0;
    const double tilt = std::clamp(360 - elevation_, 0, 90) * M_PI / 180.0;
    Projection fit;
    fit.cosTurn = std::cos(turn);
    fit.sinTurn = std::sin(turn);
    fit.cosTilt = std::cos(tilt);
    fit.sinTilt = std::sin(tilt);
    // The depth percentage is that of the whole chart (all rows) against its width; the value
    // range stands three fifths of the width high.
    fit.pitch = columns * depth_ / 100.0 / rows;
    fit.height = columns * 0.6;
    fit.low = low_;
    fit.high = high_;
    // The box of the whole chart: the floor and the value range above it, the rows' floor lines
    // reaching a little beyond the last column.
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (double c : {0.0, static_cast<double>(columns) + kLetterColumn})
        for (double r : {0.0, static_cast<double>(rows)})
            for (double v : {low_, high_}) {
                const QPointF q = fit.Raw(c, r, v);
                if (first) left = right = q.x(), top = bottom = q.y();
                left = std::min(left, q.x()), right = std::max(right, q.x());
                top = std::min(top, q.y()), bottom = std::max(bottom, q.y());
                first = false;
            }
    // Room in the widget's font for what is written beside the box: the value labels left of the
    // left wall, the row letters right of their lines, the column labels under the front edge and
    // a bar's value over the highest bar. The zoom scales the box from there (60 per cent fits).
    const QFontMetricsF fm(font());
    // The room does not follow the labels given, so that setting them moves nothing.
    double labelWidth = 0, letterWidth = fm.horizontalAdvance(QStringLiteral("W"));
    for (int k = 0; k <= 4; ++k) labelWidth = std::max(labelWidth, fm.horizontalAdvance(ValueLabel(low_, high_, k)));
    for (const QString& t : titles_) letterWidth = std::max(letterWidth, fm.horizontalAdvance(t));
    const double leftRoom = labelWidth + 2 * kLabelGap, rightRoom = letterWidth + 2 * kLabelGap;
    const double topRoom = fm.height() + kLabelGap;
    const double bottomRoom = fm.height() + 2 * kLabelGap;
    const double roomW = std::max(area.width() - leftRoom - rightRoom, 1.0);
    const double roomH = std::max(area.height() - topRoom - bottomRoom, 1.0);
    fit.scale = std::min(roomW / std::max(right - left, 1e-6), roomH / std::max(bottom - top, 1e-6)) * zoom_ / 60.0;
    fit.centre = QPointF(area.left() + leftRoom + roomW / 2, area.top() + topRoom + roomH / 2);
    fit.midX = (left + right) / 2;
    fit.midY = (top + bottom) / 2;
    return fit;
}

QPointF BarView3D::ScenePoint(double col, double row, double value) const { return Fit().Map(col, row, value); }

std::vector<BarView3D::BarValueLabel> BarView3D::ValueLabels() const {
    std::vector<BarValueLabel> labels;
    if (!showValues_) return labels;
    const Projection fit = Fit();
    const QFontMetricsF fm(font());
    const double line = fm.height();
    // The nearer rows first, each from the left; a value that would be written over one already
    // placed is left out, so what is written can be read.
    for (int r = 0; r < static_cast<int>(series_.size()); ++r) {
        const auto& s = series_[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(s.size()); ++c) {
            const Bar3D& bar = s[static_cast<std::size_t>(c)];
            if (bar.Empty) continue;
            const QPointF t = fit.Map(c + 0.5, r + 0.5, bar.Value);
            const QString text = QLocale().toString(bar.Value, 'f', 0) + suffix_;
            const double w = fm.horizontalAdvance(text);
            const QRectF box(t.x() - w / 2 - 1, t.y() - line - 2, w + 2, line);
            const bool free = std::none_of(labels.begin(), labels.end(),
                                           [&](const BarValueLabel& l) { return l.Box.intersects(box); });
            if (free) labels.push_back({r, c, text, box});
        }
    }
    return labels;
}

void BarView3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF area = ChartArea();
    p.fillRect(area, background_);
    const QFontMetricsF fm(font());
    const double line = fm.height();
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 2, width(), TitleHeight(fm)), Qt::AlignCenter, title_);

    const int rows = static_cast<int>(series_.size());
    int columns = 0;
    for (const auto& s : series_) columns = std::max(columns, static_cast<int>(s.size()));
    if (rows == 0 || columns == 0) return;

    const Projection fit = Fit();
    auto at = [&](double col, double row, double value) { return fit.Map(col, row, value); };

    // The value grid, dashed, on the left wall and the back wall, and the value axis on the edge
    // where the two walls meet: seen from above, a bar further back stands higher on the screen,
    // so only the back edge's lines lie over every bar of a lower value. Its labels stand at the
    // heights of that edge, left of the whole chart, where no bar covers them.
    double labelWidth = 0;
    for (int k = 0; k <= 4; ++k) labelWidth = std::max(labelWidth, fm.horizontalAdvance(ValueLabel(low_, high_, k)));
    const double labelRight = at(0, 0, low_).x() - kLabelGap;
    for (int k = 0; k <= 4; ++k) {
        const double v = low_ + (high_ - low_) * k / 4;
        p.setPen(QPen(QColor(120, 120, 120), 1, k == 0 ? Qt::SolidLine : Qt::DashLine));
        p.drawPolyline(QPolygonF({at(0, 0, v), at(0, rows, v), at(columns, rows, v)}));
        // A leader from the label to the axis, at the label's height.
        const QPointF onAxis = at(0, rows, v);
        const double y = onAxis.y();
        p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        p.drawLine(QPointF(labelRight + 1, y), onAxis);
        p.setPen(Qt::black);
        p.drawText(QRectF(labelRight - labelWidth, y - line / 2, labelWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                   ValueLabel(low_, high_, k));
    }
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(at(0, rows, low_), at(0, rows, high_));
    // The left wall's front edge, where the grid's levels end at the front rows.
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.drawLine(at(0, 0, low_), at(0, 0, high_));
    // The floor, and the line each row stands on from the left wall to its letter.
    p.setPen(QPen(Qt::gray, 1));
    p.drawPolygon(QPolygonF({at(0, 0, low_), at(columns, 0, low_), at(columns, rows, low_), at(0, rows, low_)}));
    for (int r = 0; r < rows; ++r) p.drawLine(at(0, r + 0.5, low_), at(columns + kLetterColumn - 0.05, r + 0.5, low_));
    // Each column's label under the front edge of the floor.
    p.setPen(Qt::black);
    for (int c = 0; c < std::min(columns, static_cast<int>(columnTitles_.size())); ++c) {
        const QPointF foot = at(c + 0.5, 0, low_);
        const QString& text = columnTitles_[static_cast<std::size_t>(c)];
        const double w = fm.horizontalAdvance(text);
        p.drawText(QRectF(foot.x() - w / 2 - 1, foot.y() + kLabelGap, w + 2, line), Qt::AlignCenter, text);
    }

    // Back rows first, so the front ones cover them.
    for (int r = rows - 1; r >= 0; --r) {
        const auto& s = series_[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(s.size()); ++c) {
            const Bar3D& bar = s[static_cast<std::size_t>(c)];
            if (bar.Empty) continue;
            const double x0 = c + 0.1, x1 = c + 0.9, r0 = r + 0.15, r1 = r + 0.85;
            const QPolygonF front({at(x0, r0, low_), at(x1, r0, low_), at(x1, r0, bar.Value), at(x0, r0, bar.Value)});
            const QPolygonF side({at(x1, r0, low_), at(x1, r1, low_), at(x1, r1, bar.Value), at(x1, r0, bar.Value)});
            const QPolygonF top({at(x0, r0, bar.Value), at(x1, r0, bar.Value), at(x1, r1, bar.Value), at(x0, r1, bar.Value)});
            p.setPen(QPen(bar.Color.darker(170), 0.5));
            p.setBrush(bar.Color.darker(130));
            p.drawPolygon(side);
            p.setBrush(bar.Color.lighter(120));
            p.drawPolygon(top);
            p.setBrush(bar.Color);
            p.drawPolygon(front);
        }
    }
    // The values over every bar, so that no bar hides one.
    p.setPen(Qt::black);
    for (const BarValueLabel& l : ValueLabels()) p.drawText(l.Box, Qt::AlignCenter, l.Text);
    // Each row's letter at the end of the line its bars stand on, over what the bars cover.
    p.setPen(Qt::black);
    for (int r = 0; r < std::min(rows, static_cast<int>(titles_.size())); ++r) {
        const QPointF label = at(columns + kLetterColumn, r + 0.5, low_);
        const QString& text = titles_[static_cast<std::size_t>(r)];
        p.drawText(QRectF(label.x(), label.y() - line / 2, fm.horizontalAdvance(text) + 2, line), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

}  // namespace lumora::chart
