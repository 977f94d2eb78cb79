// The Program page charts: Chart_Program (one pass through the program with its labels and
// block bands) and Chart_FullProgram (every cycle over the time of the run).
#pragma once

#include <QColor>
#include <QVector>

#include <qcustomplot.h>

#include "platform/chart/colored_line.h"
#include "programs/program_drawing.h"
#include "programs/program_text.h"
#include "shell/ui/qt_colour.h"

namespace lumora::ui {

class ProgramChartView : public QCustomPlot {
    Q_OBJECT
public:
    explicit ProgramChartView(QWidget* parent = nullptr);

    // Clears the series and draws the program (its LevelChartX is filled here).
    void DrawProgram(InfoProgram& info, int holdPauseChartWidth);
    // "   " + name + "  (" + volume + "  " + the volume unit + ")".
    void SetTitle(const QString& title);
    QString Title() const;

    // Words of the hold, pause and melting bands, and the screen's font step.
    ProgramWords Words;
    int LargeFontsStep = 0;

    chart::ColoredLine* LineSeries1() const { return line_; }
    const QVector<double>& Separators() const { return separators_; }

    // Paints the level labels, measurement pictures and block bands (after every paint).
    void Chart_ProgramAfterDraw(QCPPainter* painter);

protected:
    // Chart_ProgramMouseWheel: the wheel is taken, so the chart neither scrolls nor zooms.
    void wheelEvent(QWheelEvent* event) override;

private:
    chart::ColoredLine* line_;
    QCPTextElement* title_;
    QVector<double> separators_;
    InfoProgram info_;
};

class FullProgramChartView : public QCustomPlot {
    Q_OBJECT
public:
    explicit FullProgramChartView(QWidget* parent = nullptr);
    // TMainForm::DrawFullProgramChart from the record.
    void DrawProgram(const InfoProgram& info);
    chart::ColoredLine* Line() const { return line_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    chart::ColoredLine* line_;
};

}  // namespace lumora::ui
