/*
 * Shows the editor model's temperature profile and lets a plateau be dragged up or down.
 * ShowProfile copies the points and block marks from the model, and the paint hook then walks the
 * model's blocks to add labels, pictures and bands. In a drag, ChartMouseMove first finds whether
 * the pointer is near the line, ChartMouseDown relies on that answer to pick the level's row,
 * later moves change its temperature, and ChartMouseUp rebuilds the program. The form's
 * RefreshFromModel brings the changes back here through ShowProfile.
 */
#include "programs/ui/program_editor_chart.h"

#include <QMouseEvent>

#include <cmath>

#include "programs/ui/program_chart_view.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/program_pictures.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"

namespace lumora::ui {

namespace {

constexpr double kEditorTopTemperature = 110;
constexpr int kEditorBandHeight = 15;

// An entry outside the list counts as 0, so a block whose lists are shorter than its level count
// can still be painted.
int Whole(const std::vector<std::string>& list, std::size_t i) {
    int value = 0;
    if (i < list.size()) ScanLeadingInt(list[i], value);
    return value;
}

// Tests the text, not its value: a cell holding "0" is filled, an empty one is not.
bool Filled(const std::vector<std::string>& list, std::size_t i) { return i < list.size() && !list[i].empty(); }

}  // namespace

EditorChartView::EditorChartView(TForm_Editor* form, ProgramEditor& editor, QWidget* parent)
    : QCustomPlot(parent), form_(form), editor_(editor) {
    setObjectName("Chart");
    chart::PrepareChart(this);
    series1_ = new chart::ColoredLine(xAxis, yAxis);
    series1_->setName("Series1");
    series1_->SetLineWidth(2);
    yAxis->setRange(0, kEditorTopTemperature);
    xAxis->setTickLabels(false);
    xAxis->grid()->setVisible(false);
    new chart::PaintHook(this, [this](QCPPainter* p) { ChartAfterDraw(p); });
    // Without tracking, Qt reports moves only while a button is held, and resizeCursor_ would not
    // be known when the button goes down.
    setMouseTracking(true);
}

void EditorChartView::ShowProfile() {
    series1_->Clear();
    clearItems();
    for (const auto& p : editor_.Chart.Profile) series1_->AddPoint(p.X, p.T, ToQColor(p.Color));
    // Series2: a black vertical mark at each block's end.
    for (const int x : editor_.Chart.BlockEnds) {
        auto* mark = new QCPItemLine(this);
        mark->start->setCoords(x, 0);
        mark->end->setCoords(x, 125);
        mark->setPen(QPen(Qt::black));
    }
    // The time axis stays still during a drag, so the plot does not slide under the pointer. The
    // upper end lies at least 1 above the lower, which keeps an empty program's range from having
    // zero width.
    if (!editor_.DraggingLevel) xAxis->setRange(editor_.Chart.AxisMin, std::max(editor_.Chart.AxisMax, editor_.Chart.AxisMin + 1));
    yAxis->setRange(0, kEditorTopTemperature);
    replot();
}

void EditorChartView::ChartAfterDraw(QCPPainter* painter) {
    if (series1_->Points().isEmpty()) return;
    QFont font("Times New Roman");
    font.setPointSize(std::max(1, 8 - LargeFontsStep));
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const QRect area = axisRect()->rect();
    const EditorTexts& texts = editor_.Texts();
    double position = 0;
    for (const TBlock& b : editor_.Blocks) {
        const bool open = b.Kind == kBlockHold || b.Kind == kBlockPause;
        for (int i = 0; i < b.LevelCount; ++i) {
            const auto li = static_cast<std::size_t>(i);
            if (!Filled(b.TempTenths, li)) continue;
            // Cells hold tenths of a degree: 945 is 94.5.
            const double t = Whole(b.TempTenths, li) / 10.0;
            const double start = Whole(b.PlateauStarts, li);
            const double x0 = xAxis->coordToPixel(start);
            const QString temp = QString::number(t, 'f', 1) + QString::fromUtf8("°C");
            const int wT = metrics.horizontalAdvance(temp);
            // Hold and pause blocks take their length from entry 1, whichever level is being
            // labelled; the other kinds have an entry for each level.
            const double length = Whole(b.Durations, open ? 1 : li);
            const double wP = xAxis->coordToPixel(start + length) - x0;
            const int ty = static_cast<int>(std::trunc(yAxis->coordToPixel(t) - 1.1 * h));
            // Centres the text on the plateau: 60 pixels wide from x0 = 100, with a 40 pixel text,
            // gives 110. On a shorter plateau the text hangs over both ends evenly.
            const int x = static_cast<int>((wP - wT) / 2 + x0);
            // A level whose label would cross the plot's left or right edge loses its time and
            // pictures as well, since their places are derived from x.
            if (!(area.left() < x && x + wT < area.right())) continue;
            painter->setPen(Qt::black);
            if (ShowTemperatures && ty > area.top()) painter->drawText(x, ty + metrics.ascent(), temp);
            if (!open && ShowTimes) {
                QString time = QString::fromStdString(TrimText(SecondsToTimeText(Whole(b.Minutes, li) * 60 + Whole(b.Seconds, li))));
                if (time == "00:00:00") time = "00:00";
                painter->drawText(x, static_cast<int>(ty + 1.2 * h) + metrics.ascent(), time);
            }
            const std::string measure = li < b.Measures.size() ? b.Measures[li] : std::string();
            if (measure.find('1') != std::string::npos || measure.find('2') != std::string::npos) {
                // The picture sits above the label if there is room under the band, else below the
                // time. With the area's top at 0 and h = 15, ty = 50 gives y = 32, while ty = 25
                // gives 56.
                const int y = area.top() + 15 < ty - h ? static_cast<int>(ty - 1.2 * h) : static_cast<int>(ty + 2.1 * h);
                painter->drawPixmap(x, y, ProgramPicture(kPictureMeasure));
            }
            if (ShowGradIncr && (Filled(b.GradientValues, li) || Filled(b.TimeIncrements, li) || Filled(b.TempIncrements, li))) {
                // The row at the bottom starts with the mark and moves px on after a picture, so
                // an absent one leaves no gap.
                int px = x - h;
                const int py = static_cast<int>(area.bottom() - 1.2 * h);
                painter->drawText(px, py + metrics.ascent(), "!:");
                px += metrics.horizontalAdvance("!:") + 2;
                if (Filled(b.GradientValues, li)) {
                    painter->drawPixmap(px, py, ProgramPicture(kPictureGradient));
                    px += kProgramPictureSize - 4;
                }
                if (Filled(b.TimeIncrements, li)) {
                    painter->drawPixmap(px, py, ProgramPicture(kPictureTimeStep));
                    px += kProgramPictureSize - 2;
                }
                if (Filled(b.TempIncrements, li)) painter->drawPixmap(px, py, ProgramPicture(kPictureTempStep));
            }
        }
        // The block's band at the top of the plotting area.
        const double bandEnd = position + b.ChartSpan;
        // Bands are cut to the visible range: a block from 100 to 300 in a view of 150 to 250 gets
        // a band from 150 to 250.
        if (bandEnd > xAxis->range().lower && position < xAxis->range().upper) {
            const double left = xAxis->coordToPixel(std::max(position, xAxis->range().lower));
            const double right = xAxis->coordToPixel(std::min(bandEnd, xAxis->range().upper));
            const QRect band(static_cast<int>(left), area.top(), static_cast<int>(right - left), kEditorBandHeight);
            QString label;
            QColor colour;
            switch (b.Kind) {
                case kBlockHold: colour = ToQColor(kColorAqua); label = QString::fromStdString(texts.storage_str); break;
                case kBlockPause: colour = ToQColor(kColorYellow); label = QString::fromStdString(texts.pause_str); break;
                case kBlockMelting: colour = ToQColor(kColorMoneyGreen); label = QString::fromStdString(texts.melting_str); break;
                default: colour = ToQColor(kColorBtnFace); label = "x " + QString::number(b.Cycles); break;
            }
            painter->fillRect(band, colour);
            painter->setPen(Qt::black);
            if (metrics.horizontalAdvance(label) < band.width()) painter->drawText(band, Qt::AlignHCenter | Qt::AlignTop, label);
        }
        // Moves on for blocks out of view too, as later bands are placed from the sum of the spans
        // before them.
        position = bandEnd;
    }
}

// True while a level is being dragged, or when the pointer is where one can be grabbed.
bool EditorChartView::ChartMouseMove(double second, double temperature) {
    if (editor_.DraggingLevel) {
        editor_.DragLevelTo(temperature, DragStep);
        form_->RefreshFromModel();
        return true;
    }
    const auto& points = series1_->Points();
    resizeCursor_ = false;
    for (int i = 0; i < points.size(); ++i) {
        if (points[i].key > second) {
            const double span = yAxis->range().size();
            // Compares with the first point to the right, which on a flat stretch has the
            // plateau's own temperature. The tolerance is 2.5 % of the axis, 2.75 degrees on 0 to
            // 110; left of the first point nothing can be grabbed.
            resizeCursor_ = i > 0 && std::abs(temperature - points[i].value) < 0.025 * span;
            break;
        }
    }
    setCursor(resizeCursor_ ? Qt::SizeVerCursor : Qt::ArrowCursor);
    return resizeCursor_;
}

bool EditorChartView::ChartMouseDown(double second, double) {
    if (!resizeCursor_) return false;
    editor_.DraggedRow = editor_.LevelRowAtTime(static_cast<int>(second));
    // Rows count from 1, so a result of 0 or less means no level there and no drag starts.
    editor_.DraggingLevel = editor_.DraggedRow > 0;
    return editor_.DraggingLevel;
}

void EditorChartView::ChartMouseUp() {
    // Cleared before the refresh, so that ShowProfile may set the time axis again.
    editor_.DraggingLevel = false;
    editor_.RebuildProgram();
    form_->RefreshFromModel();
}

void EditorChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    ChartMouseMove(xAxis->pixelToCoord(p.x()), yAxis->pixelToCoord(p.y()));
}

void EditorChartView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (event->button() == Qt::RightButton) {
        form_->Popup_Chart->popup(event->globalPosition().toPoint());
        // Returns before ChartMouseDown, so the right button cannot start a drag.
        return;
    }
    ChartMouseDown(xAxis->pixelToCoord(p.x()), yAxis->pixelToCoord(p.y()));
}

void EditorChartView::mouseReleaseEvent(QMouseEvent*) {
    // A release without a drag, such as after a plain click, leaves the program alone.
    if (editor_.DraggingLevel) ChartMouseUp();
}

void EditorChartView::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace lumora::ui
