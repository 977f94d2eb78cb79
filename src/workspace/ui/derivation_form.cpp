/*
 * Shows one tube's fitted curve and measured points on a chart, with a column of captioned figures
 * laid over it. Each show event runs FormShow, which sets the caption language and hands the
 * frame's current row to the member ShowTubeDerivatives. That method asks the free function of the
 * same name for a DerivativeView and copies it into the graphs, axes and labels. The view's flags
 * decide how much is copied: Changed the title and chart, Drawn the curves, FiguresShown the
 * captions and values.
 */
#include "workspace/ui/derivation_form.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "analysedrun/run_buffers.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "workspace/secondary_grid_paint.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

TDerivation_Form::TDerivation_Form(TAnalysisPCR& frame, QWidget* parent) : SatelliteWindow(frame, "Derivation_Form", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Derivative_Chart = MakeCurveChart(this, "Derivative_Chart", "", "");
    Derivative_Chart->setBackground(Qt::white);
    Series1 = AddCurveSeries(Derivative_Chart, "F", CurveSeriesLook::Line);
    Series2 = AddCurveSeries(Derivative_Chart, "Df/Dx", CurveSeriesLook::Line);
    Series3 = AddCurveSeries(Derivative_Chart, "Series3", CurveSeriesLook::Line);
    Series4 = AddCurveSeries(Derivative_Chart, "Series4", CurveSeriesLook::Points);
    layout->addWidget(Derivative_Chart);
    // The figures over the chart's upper left area, one a line.
    auto* figures = new QWidget(Derivative_Chart);
    figures->setObjectName("Panel_Figures");
    // Clicks and moves pass through the panel to the chart beneath it.
    figures->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    // Makes one line of the panel. The two label members are taken by reference, so the call
    // itself assigns them; the caption is set right and the value left, so they meet at the column
    // border.
    const auto row = [&](int r, QLabel*& caption, const char* name, const char* text, QLabel*& value, const char* valueName) {
        caption = MakeFormLabel(figures, name, text);
        value = MakeFormLabel(figures, valueName, "");
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        grid->addWidget(caption, r, 0, Qt::AlignRight);
        grid->addWidget(value, r, 1, Qt::AlignLeft);
    };
    row(0, Label1, "Label1", "(точка отрыва)  Xотр = ", Label_Xotr, "Label_Xotr");
    row(1, Label2, "Label2", "(первая производная)  X' = ", Label_First, "Label_First");
    row(2, Label3, "Label3", "(вторая производная)  X\" = ", Label_Second, "Label_Second");
    row(3, Label6, "Label6", "Хи-квадрат  =", Label_chi2, "Label_chi2");
    Label7 = MakeFormLabel(figures, "Label7", "2");
    Label7->hide();
    row(4, Label8, "Label8", "Нач. знач. эффективности  =", Label_sl, "Label_sl");
    row(5, Label4, "Label4", "Нач. знач. флуоресценции  =", Label_sigma, "Label_sigma");
    row(6, Label5, "Label5", "+/- dCp  =", Label_x1, "Label_x1");
    // The chart has no layout that would place the panel, so its position and size are set by
    // hand.
    figures->move(60, 12);
    figures->adjustSize();
    setFixedSize(520, 400);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TDerivation_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

void TDerivation_Form::FormShow() {
    // With ID_Lang 0 the captions stay as the constructor left them. Label6 and Label5 keep their
    // texts in either case.
    if (ID_Lang != 0) {
        Label1->setText("(take-off point)  X =");
        Label2->setText("(first derivative)  X' =");
        Label3->setText("(second derivative)  X'' =");
        Label8->setText("initial value of efficiency  =");
        Label4->setText("initial value of fluorescence  =");
    }
    ShowTubeDerivatives(Frame.DerivativeRow());
}

void TDerivation_Form::ShowTubeDerivatives(int row) {
    const std::array<QLabel*, 7> captions{Label1, Label2, Label3, Label6, Label8, Label4, Label5};
    // The order here is the order of view.Figures: Figures[0] goes to Label_Xotr and Figures[6] to
    // Label_x1. Both arrays must change together with it.
    const std::array<QLabel*, 7> values{Label_Xotr, Label_First, Label_Second, Label_chi2, Label_sl, Label_sigma, Label_x1};
    for (QLabel* l : captions) l->hide();
    for (QLabel* l : values) l->clear();
    const DerivativeView view = lumora::ShowTubeDerivatives(Frame.Data, LoadedRunBuffers(), row, Frame.Fluor_Type->currentIndex(),
                                                            PlateOfTubeCount(Frame.Data.TubeCount), CurrentNumberSeparators());
    // The labels are already hidden and cleared at this point, while the title and the curves stay
    // as they were.
    if (!view.Changed) return;
    setWindowTitle(QString::fromStdString(view.Caption));
    // Cleared even when nothing is drawn, so that the previous tube's curve does not stay under
    // the new title.
    for (QCPGraph* g : {Series1, Series2, Series3, Series4}) g->data()->clear();
    if (view.Drawn) {
        Derivative_Chart->xAxis->setRange(view.XMin, view.XMax);
        Derivative_Chart->yAxis->setRange(view.YMin, view.YMax);
        SetCurvePoints(Series1, view.X, view.Fit);
        SetCurvePoints(Series4, view.X, view.Measured);
        if (view.FiguresShown) {
            for (QLabel* l : captions) l->show();
            for (std::size_t i = 0; i < values.size(); ++i) values[i]->setText(QString::fromStdString(view.Figures[i]));
        }
    }
    Derivative_Chart->replot();
    // Hidden captions take no room in the grid and the values have new lengths, so the panel is
    // sized again. It has no member of its own and is reached through Label1.
    if (QWidget* figures = Label1->parentWidget()) figures->adjustSize();
}

}  // namespace lumora
