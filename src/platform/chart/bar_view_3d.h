// A pseudo-3-D bar chart drawn with QPainter: one row of bars per series along the depth
// axis, one bar per column, each in its own colour, with a fixed value axis, the view turned
// (rotation), tilted (elevation) and zoomed, and optional value labels on the bars. Used where
// a plate's wells are shown as bars laid out like the plate.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace lumora::chart {

struct Bar3D {
    bool Empty = true;
    double Value = 0;
    QColor Color;
};

class BarView3D : public QWidget {
    Q_OBJECT
public:
    explicit BarView3D(QWidget* parent = nullptr);

    // One vector of bars per series (plate row), front to back; an inactive series is empty.
    void SetSeries(std::vector<std::vector<Bar3D>> series);
    void Clear() { SetSeries({}); }
    const std::vector<std::vector<Bar3D>>& Series() const { return series_; }
    void SetSeriesTitles(std::vector<QString> titles) { titles_ = std::move(titles); update(); }
    // The column labels along the front edge of the floor, one per column from the left.
    void SetColumnTitles(std::vector<QString> titles) { columnTitles_ = std::move(titles); update(); }

    void SetValueRange(double low, double high);
    void SetDepthPercent(int percent);
    void SetRotation(int degrees);
    void SetElevation(int degrees);
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }
    int Rotation() const { return rotation_; }
    int Elevation() const { return elevation_; }
    int DepthPercent() const { return depth_; }
    void SetShowValues(bool shown);
    bool ShowValues() const { return showValues_; }
    void SetBackground(const QColor& color);
    QColor Background() const { return background_; }
    void SetTitle(const QString& title);
    QString Title() const { return title_; }
    void SetValueFormat(const QString& suffix) { suffix_ = suffix; }

    // The part of the widget the chart is drawn in (below the title line).
    QRectF ChartArea() const;
    // Where the point (column, row, value) of the chart lands in the widget: columns from 0 to
    // the column count, rows from 0 (front) to the row count (back), values clamped to the value
    // range. At the zoom of 60 per cent the whole chart with its labels, in the widget's font,
    // lies in ChartArea.
    QPointF ScenePoint(double col, double row, double value) const;
    // The bars' value labels drawn while the values are shown, each with the box of its text.
    struct BarValueLabel {
        int Row = 0, Column = 0;
        QString Text;
        QRectF Box;
    };
    std::vector<BarValueLabel> ValueLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The view fitted to the widget for the present series and settings: a point of the chart
    // mapped into the widget. Made once per paint.
    struct Projection {
        // A true turn (about the value axis) and tilt (towards the eye) of the chart's box, seen
        // without perspective: columns run along x, rows go back along z (`pitch` deep each),
        // values rise along y up to `height` at the top of the value range.
        double cosTurn = 1, sinTurn = 0, cosTilt = 1, sinTilt = 0;
        double pitch = 1, height = 1, low = 0, high = 1;
        double scale = 1, midX = 0, midY = 0;
        QPointF centre;
        QPointF Raw(double col, double row, double value) const;
        QPointF Map(double col, double row, double value) const;
    };
    Projection Fit() const;

    std::vector<std::vector<Bar3D>> series_;
    std::vector<QString> titles_, columnTitles_;
    double low_ = 0, high_ = 4100;
    int depth_ = 50, rotation_ = 337, elevation_ = 327, zoom_ = 60;
    bool showValues_ = false;
    QColor background_ = QColor(223, 232, 242);
    QString title_, suffix_;
};

}  // namespace lumora::chart
