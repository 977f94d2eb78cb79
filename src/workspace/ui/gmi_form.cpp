/*
 * Shows a calibration line and two sets of points on a chart, with R squared above it and the
 * formula in the window title. Each show event runs FormShow, which takes the texts from the
 * language file and ends in ShowGmiCurve; that method can also be called alone to refresh the
 * chart. The result is kept in view_, and its Drawn flag from the last call tells the next
 * FormShow whether the title may go back to the plain caption.
 */
#include "workspace/ui/gmi_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

TGMI_Form::TGMI_Form(TAnalysisPCR& frame, QWidget* parent) : SatelliteWindow(frame, "GMI_Form", parent) {
    setWindowTitle(QString::fromStdString(CaptionText));
    auto* layout = new QVBoxLayout(this);
    auto* r2 = new QHBoxLayout;
    // No gaps between the labels, so that R, its exponent and the value read as one expression.
    r2->setSpacing(0);
    r2->addStretch();
    Label2 = MakeFormLabel(this, "Label2", "Достоверность аппроксимации   ");
    Label3 = MakeFormLabel(this, "Label3", "R  = ");
    Label4 = MakeFormLabel(this, "Label4", "2");
    R_2_value = MakeFormLabel(this, "R_2_value", "");
    Line_Formula = MakeFormLabel(this, "Line_Formula", "");
    Line_Formula->hide();
    QFont exponent = Label4->font();
    // The exponent is three points smaller but at least 5: a 9-point font gives 6, a 7-point font
    // 5. Together with the top alignment it stands as a raised 2.
    exponent.setPointSize(std::max(exponent.pointSize() - 3, 5));
    Label4->setFont(exponent);
    Label4->setAlignment(Qt::AlignTop);
    for (QLabel* l : {Label2, Label3, Label4, R_2_value}) r2->addWidget(l);
    layout->addLayout(r2);
    GMI_Curve = MakeCurveChart(this, "GMI_Curve", "DCt", "Log(% ГМИ)");
    Series1 = AddCurveSeries(GMI_Curve, "Series1", CurveSeriesLook::Line);
    Series2 = AddCurveSeries(GMI_Curve, "Series2", CurveSeriesLook::Circles);
    Series3 = AddCurveSeries(GMI_Curve, "Series3", CurveSeriesLook::Squares);
    layout->addWidget(GMI_Curve, 1);
    setFixedSize(QSize(520, 400));
    for (QLabel* l : {Label2, Label3, Label4}) l->hide();
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TGMI_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

void TGMI_Form::FormShow() {
    const std::string& file = MainForm().LanguageFile;
    // Without the language file the built-in caption and axis title stay. CaptionText is
    // overwritten because ShowGmiCurve builds the title from it.
    if (LanguageFileExists(file)) {
        CaptionText = GetMessageText("GMI_Form", "Form_Caption", file);
        GMI_Curve->yAxis->setLabel(QString::fromStdString(GetMessageText("GMI_Form", "AxisText_str", file)));
    }
    // Until a line is drawn the caption has no formula.
    if (!view_.Drawn) setWindowTitle(QString::fromStdString(CaptionText));
    // Just the family changes; size and weight are those the label already has.
    if (!Font_Name.empty()) {
        QFont f = Label2->font();
        f.setFamily(QString::fromStdString(Font_Name));
        Label2->setFont(f);
    }
    ShowGmiCurve();
}

void TGMI_Form::ShowGmiCurve() {
    // Hidden and cleared first, so that a result without a line leaves no old figures standing.
    for (QLabel* l : {Label2, Label3, Label4}) l->hide();
    R_2_value->clear();
    // The qualified name is needed, as the member function hides the free one.
    view_ = lumora::ShowGmiCurve(Frame.Data, Frame.ShownTubes(), CurrentNumberSeparators());
    // The points are handed over whether or not a line was drawn, so the chart follows the view in
    // both cases.
    SetCurvePoints(Series1, view_.Series[0]);
    SetCurvePoints(Series2, view_.Series[1]);
    SetCurvePoints(Series3, view_.Series[2]);
    if (view_.Drawn) {
        for (QLabel* l : {Label2, Label3, Label4}) l->show();
        // A new localisation of the window brings the caption back whole.
        SplitRelationCaption(Label3, relationSign_);
        // The relation sign stands in front of the number because the exponent comes between R and
        // the sign.
        R_2_value->setText(relationSign_ + QString::fromStdString(view_.R2Text));
        Line_Formula->setText(QString::fromStdString(view_.Formula));
        setWindowTitle(QString::fromStdString(CaptionText + "  " + view_.Formula));
    }
    FitCurveChart(GMI_Curve);
}

}  // namespace lumora
