/*
 * Draws a stored temperature program in two charts. In the first, DrawProgram turns the record
 * into a coloured line and block separators, keeps a copy of the record and repaints; the paint
 * hook then reads that copy and lays level labels, measurement pictures and block bands over the
 * plot in pixel coordinates. The second chart shows the whole run on an hours, minutes and seconds
 * axis and has no such overlay. Both take wheel events without acting on them.
 */
#include "programs/ui/program_chart_view.h"

#include <cmath>

#include "programs/ui/program_pictures.h"
#include "shell/ui/qt_colour.h"
#include "shell/value_text.h"

namespace lumora::ui {
namespace {

constexpr double kTopTemperature = 125;
constexpr int kBandHeight = 15;

// A missing entry counts as 0, so a record with short lists gives a block without levels or a
// level of zero length instead of a read past the end.
int At(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : 0; }

QColor BandColor(int kind) {
    switch (kind) {
        case kBlockHold: return ToQColor(kColorAqua);
        case kBlockPause: return ToQColor(kColorYellow);
        case kBlockMelting: return ToQColor(kColorMoneyGreen);
        default: return ToQColor(kColorBtnFace);
    }
}

}  // namespace

ProgramChartView::ProgramChartView(QWidget* parent) : QCustomPlot(parent) {
    setObjectName("Chart_Program");
    chart::PrepareChart(this);
    chart::KeepTickLabelsApart(this);
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont("Times New Roman", 9, QFont::Bold));
    plotLayout()->addElement(0, 0, title_);
    line_ = new chart::ColoredLine(xAxis, yAxis);
    line_->setName("LineSeries1");
    yAxis->setRange(0, kTopTemperature);
    new chart::PaintHook(this, [this](QCPPainter* p) { Chart_ProgramAfterDraw(p); });
}

void ProgramChartView::SetTitle(const QString& title) {
    // An unchanged title costs no repaint; replot redraws the whole chart, overlay included.
    if (title_->text() == title) return;
    title_->setText(title);
    // The program is drawn before its title is known: the chart is painted again with it.
    replot();
}
QString ProgramChartView::Title() const { return title_->text(); }

void ProgramChartView::DrawProgram(InfoProgram& info, int holdPauseChartWidth) {
    line_->Clear();
    // The separators of the last program are plot items, which the plot owns from their
    // construction; clearing them here deletes them, so no pointers are kept, just their x values.
    clearItems();
    separators_.clear();
    const ProgramChart chart = BuildProgramChart(info, holdPauseChartWidth);
    for (const auto& p : chart.Line) line_->AddPoint(p.X, p.Y, ToQColor(p.Color));
    // ArrowSeries1: a black vertical line after each block.
    for (double x : chart.Separators) {
        auto* separator = new QCPItemLine(this);
        separator->start->setCoords(x, 0);
        separator->end->setCoords(x, kTopTemperature);
        separator->setPen(QPen(Qt::black));
        separators_.push_back(x);
    }
    // Copied after BuildProgramChart, which fills LevelChartX; a copy taken earlier would give the
    // overlay the old level positions.
    info_ = info;
    // An empty program, or one ending before 1, still gets an axis from 0 to 1, since a range of
    // zero width cannot be drawn. A last point at 250 gives 0 to 250.
    const double end = chart.Line.empty() ? 1 : chart.Line.back().X;
    xAxis->setRange(0, std::max(end, 1.0));
    yAxis->setRange(0, kTopTemperature);
    replot();
}

void ProgramChartView::Chart_ProgramAfterDraw(QCPPainter* painter) {
    const InfoProgram& info = info_;
    QFont font("Times New Roman");
    font.setPointSize(std::max(1, 8 - LargeFontsStep));
    painter->setFont(font);
    // The height of a digit's shape, not of a text line, is the unit for the vertical offsets
    // below.
    const int h = QFontMetrics(font).boundingRect("2").height();
    const QRect area = axisRect()->rect();
    painter->setPen(Qt::black);
    // Runs on through the levels of all blocks and is not reset per block: after a block of 1
    // level, a block of 3 levels reads entries 1 to 3.
    std::size_t c = 0;
    double blockStart = 0;
    for (int b = 0; b < info.BlockCount; ++b) {
        const int kind = At(info.BlockKinds, static_cast<std::size_t>(b));
        const int levels = At(info.BlockLevels, static_cast<std::size_t>(b));
        double blockEnd = blockStart;
        for (int j = 0; j < levels && c < info.LevelTemps.size() && c < info.LevelChartX.size(); ++j, ++c) {
            // Temperatures are stored in hundredths: 9450 is drawn at 94.5.
            const double t = info.LevelTemps[c] * 0.01;
            // A level's end, in chart units, may lie past what an int counts.
            const double levelEnd = double(info.LevelChartX[c]) + At(info.LevelTimes, c);
            const double x0 = xAxis->coordToPixel(info.LevelChartX[c]);
            const double x1 = xAxis->coordToPixel(levelEnd);
            const double y = yAxis->coordToPixel(t);
            // The label box ends just above the plateau: with y = 200 and h = 10 its top is 189.
            QRect rect(static_cast<int>(x0), static_cast<int>(std::trunc(y - 1.1 * h)), static_cast<int>(x1 - x0), h);
            QFont labelFont = font;
            labelFont.setPointSize(std::max(1, 7 - LargeFontsStep));
            labelFont.setBold(false);
            painter->setFont(labelFont);
            const QString label = QString::fromStdString(ChartTemperatureText(t));
            const int width = painter->fontMetrics().horizontalAdvance(label);
            if (width > rect.width()) {
                // Widens a box too narrow for its text evenly on both sides, so the text stays
                // centred: a 40 pixel label in a 25 pixel box grows by 8 on each side, to 41.
                const int grow = (width - rect.width()) / 2 + 1;
                rect.adjust(-grow, 0, grow, 0);
            }
            painter->drawText(rect, Qt::AlignCenter, label);
            // Moves the same box under the line for the time: from top 189 with h = 10 to 201,
            // below y = 200.
            rect.moveTop(static_cast<int>(std::trunc(rect.top() + 1.2 * h)));
            if (kind == kBlockCycle || kind == kBlockMelting)
                painter->drawText(rect, Qt::AlignCenter, QString::fromStdString(SecondsToTimeText(At(info.LevelTimes, c))));
            if (At(info.LevelMeasures, c) != 0) {
                const double middle = (x0 + x1) / 2;
                int top = static_cast<int>(std::trunc(y - 1.2 * h - 16));
                // Too close to the block band, the picture goes below the line instead: with the
                // area's top at 0, y = 30 and h = 10, top is first 2 and then becomes 41.
                if (top < area.top() + 15) top = static_cast<int>(std::trunc(top + 1.2 * h + 16 + 1.1 * h));
                painter->drawPixmap(static_cast<int>(middle) - 11, top, ProgramPicture(kPictureMeasure));
            }
            // The band ends where the last painted level ends; a block without levels keeps its
            // start and gets a band of zero width.
            blockEnd = levelEnd;
        }
        const double left = xAxis->coordToPixel(blockStart);
        const double right = xAxis->coordToPixel(blockEnd);
        const QRect band(static_cast<int>(left), area.top(), static_cast<int>(right - left), kBandHeight);
        painter->fillRect(band, BandColor(kind));
        QString text;
        switch (kind) {
            case kBlockHold: text = QString::fromStdString(Words.Storage); break;
            case kBlockPause: text = QString::fromStdString(Words.Pause); break;
            case kBlockMelting: text = QString::fromStdString(Words.Melting); break;
            default: text = "x " + QString::number(At(info.BlockCycleCounts, static_cast<std::size_t>(b))); break;
        }
        painter->setPen(Qt::black);
        painter->drawText(band, Qt::AlignCenter, text);
        blockStart = blockEnd;
    }
}

void ProgramChartView::wheelEvent(QWheelEvent* event) { event->accept(); }

FullProgramChartView::FullProgramChartView(QWidget* parent) : QCustomPlot(parent) {
    setObjectName("Chart_FullProgram");
    chart::PrepareChart(this);
    chart::KeepTickLabelsApart(this);
    line_ = new chart::ColoredLine(xAxis, yAxis);
    QSharedPointer<QCPAxisTickerTime> ticker(new QCPAxisTickerTime);
    // The ticker reads axis values as seconds, so 3725 is labelled 01:02:05.
    ticker->setTimeFormat("%h:%m:%s");
    xAxis->setTicker(ticker);
}

void FullProgramChartView::DrawProgram(const InfoProgram& info) {
    line_->Clear();
    for (const auto& p : BuildFullProgramChart(info)) line_->AddPoint(p.X, p.Y, ToQColor(p.Color));
    rescaleAxes();
    // Without points there is no time span to fit, so the axis falls back to 0 to 1.
    if (line_->Points().isEmpty()) xAxis->setRange(0, 1);
    replot();
}

void FullProgramChartView::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace lumora::ui
