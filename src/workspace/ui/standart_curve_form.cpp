/*
 * Presents the standard curve of the channel chosen in the frame, with its fitted values beside
 * the plot. Showing the window loads the texts in the current language and then calls
 * RefreshCurve, which other code can also call when tubes or channel change. RefreshCurve empties
 * plot and labels, computes a fresh view from the frame's data and then fills in either the line
 * with its figures or a message. When a line is drawn, its formula, efficiency, sigma and R
 * squared are also copied to the frame.
 */
#include "workspace/ui/standart_curve_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

#include <qcustomplot.h>

#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/qt_colour.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

QString U(const std::string& text) { return QString::fromStdString(text); }

// The plot's back wall by channel.
constexpr std::array<ColorRef, kChannelCount> kCurveWalls{0xF2E8DF, 0xD9ECD9, 0xCBF0FE, 0xFFE6FF, 0xCCCBFE};

}  // namespace

// Builds the controls with the built-in texts; FormShow replaces those once the window is shown.
TStandartCurve_Form::TStandartCurve_Form(TAnalysisPCR& frame, QWidget* parent)
    : SatelliteWindow(frame, "StandartCurve_Form", parent) {
    setWindowTitle(U(CaptionText));
    auto* layout = new QHBoxLayout(this);
    SCurve = MakeCurveChart(this, "SCurve", AxisText.c_str(), "Ct");
    SCurve->setMinimumSize(420, 320);
    SCurve->yAxis->setRange(0, 60);
    Series1 = AddCurveSeries(SCurve, "Series1", CurveSeriesLook::Line);
    Series2 = AddCurveSeries(SCurve, "Series2", CurveSeriesLook::Circles);
    Series3 = AddCurveSeries(SCurve, "Series3", CurveSeriesLook::Squares);
    layout->addWidget(SCurve, 1);

    auto* side = new QGridLayout;
    Label5 = MakeFormLabel(this, "Label5", "Эффективность ПЦР");
    Efficiency_PCR = MakeFormLabel(this, "Efficiency_PCR", "");
    Label1 = MakeFormLabel(this, "Label1", "Среднее квадратичное откл.");
    Sigma = MakeFormLabel(this, "Sigma", "");
    Sigma_value = MakeFormLabel(this, "Sigma_value", "");
    Label2 = MakeFormLabel(this, "Label2", "Достоверность аппроксимации");
    Label3 = MakeFormLabel(this, "Label3", "R  = ");
    Label4 = MakeFormLabel(this, "Label4", "2");
    R_2_value = MakeFormLabel(this, "R_2_value", "");
    Line_Formula = MakeFormLabel(this, "Line_Formula", "");
    // The formula label stays hidden: RefreshCurve fills it, but the user reads the formula in the
    // window title.
    Line_Formula->hide();
    Problem_Label = MakeFormLabel(this, "Problem_Label", "");
    Problem_Label->setWordWrap(true);
    Problem_Label->setStyleSheet("color: #800000;");
    QFont big = Efficiency_PCR->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    Efficiency_PCR->setFont(big);
    QFont exponent = Label4->font();
    // The exponent is three points smaller but at least 5: size 9 gives 6, and size 7 would give 4
    // and is raised to 5. The floor also catches the -1 that Qt reports for a font sized in
    // pixels.
    exponent.setPointSize(std::max(exponent.pointSize() - 3, 5));
    Label4->setFont(exponent);
    Label4->setAlignment(Qt::AlignTop);
    side->addWidget(Label5, 0, 0, 1, 3);
    side->addWidget(Efficiency_PCR, 1, 0, 1, 3);
    side->addWidget(Label1, 2, 0, 1, 3);
    side->addWidget(Sigma, 3, 0);
    side->addWidget(Sigma_value, 3, 1, 1, 2);
    side->addWidget(Label2, 4, 0, 1, 3);
    // With no spacing, the letter, the small raised 2 and the value read as one expression.
    auto* r2 = new QHBoxLayout;
    r2->setSpacing(0);
    r2->addWidget(Label3);
    r2->addWidget(Label4);
    r2->addWidget(R_2_value);
    r2->addStretch();
    side->addLayout(r2, 5, 0, 1, 3);
    side->addWidget(Problem_Label, 6, 0, 1, 3);
    side->setRowStretch(7, 1);
    auto* sideBox = new QWidget(this);
    sideBox->setObjectName("Panel_Values");
    sideBox->setLayout(side);
    sideBox->setFixedWidth(250);
    layout->addWidget(sideBox);
    // The window keeps the size it opens with.
    setFixedSize(sizeHint().expandedTo(QSize(700, 360)));
    // These captions make sense only next to values, so they stay hidden until RefreshCurve has a
    // line to describe.
    for (QLabel* l : {Label1, Label2, Label3, Label4}) l->hide();
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TStandartCurve_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

// Falls back to the built-in Russian text when the language file does not exist and also when it
// has no entry for the key, so a problem is not left without an explanation.
std::string TStandartCurve_Form::ProblemText(StandardCurveProblem problem) const {
    const auto text = [&](const char* key, const char* builtIn) {
        const std::string& file = MainForm().LanguageFile;
        if (!LanguageFileExists(file)) return std::string(builtIn);
        const std::string t = GetMessageText("StandartCurve_Form", key, file);
        return t.empty() ? std::string(builtIn) : t;
    };
    switch (problem) {
        case StandardCurveProblem::None: return {};
        case StandardCurveProblem::NoStandards:
            return text("NoStandards_str", "Нет стандартов с пороговым циклом и концентрацией: кривая не построена.");
        case StandardCurveProblem::OneStandard:
            return text("OneStandard_str", "Только один стандарт с пороговым циклом: через одну точку прямая не проводится.");
        case StandardCurveProblem::EqualConcentrations:
            return text("EqualConc_str", "У всех стандартов одна концентрация: прямая не определена.");
        case StandardCurveProblem::NotFitted:
            return text("NotFitted_str", "Стандартная кривая не рассчитана для этого типа анализа.");
    }
    // Reached only for a value outside the listed cases; the label then stays empty.
    return {};
}

// Localising may reset the label texts, so it comes first and RefreshCurve last, which splits the
// R caption again and fills in the values.
void TStandartCurve_Form::FormShow() {
    const std::string& file = MainForm().LanguageFile;
    ui::LocalizeForm(this, file);
    if (LanguageFileExists(file)) {
        CaptionText = GetMessageText("StandartCurve_Form", "Form_Caption", file);
        AxisText = GetMessageText("StandartCurve_Form", "AxisText_str", file);
    }
    if (!Font_Name.empty())
        for (QLabel* l : {Label1, Label2, Label5}) {
            QFont f = l->font();
            f.setFamily(U(Font_Name));
            l->setFont(f);
        }
    setWindowTitle(U(CaptionText));
    SCurve->xAxis->setLabel(U(AxisText));
    RefreshCurve();
}

// Rebuilds the display from nothing on each call, so values of the channel shown before cannot
// remain next to the new ones.
void TStandartCurve_Form::RefreshCurve() {
    const int c = Frame.Fluor_Type->currentIndex();
    // A combo box without a selection reports -1, and the item for all channels lies beyond the
    // channel indexes. The test also protects the lookup in kCurveWalls.
    if (c < 0 || c >= kChannelCount) return;
    SCurve->axisRect()->setBackground(ToQColor(kCurveWalls[static_cast<std::size_t>(c)]));
    // Clearing comes before the view is computed, so the branch without a line only has to set the
    // title.
    for (QLabel* l : {Efficiency_PCR, Line_Formula, Sigma, Sigma_value, R_2_value}) l->clear();
    for (QLabel* l : {Label1, Label2, Label3, Label4}) l->hide();
    for (QCPGraph* g : {Series1, Series2, Series3}) g->data()->clear();
    view_ = RefreshStandardCurve(Frame.Data, c, Frame.ShownTubes(), CurrentNumberSeparators(), Frame.AddRunLoaded());
    Problem_Label->setText(U(ProblemText(view_.Problem)));
    // Message and curve exclude each other: the label is visible exactly when no line is drawn.
    Problem_Label->setVisible(!view_.Drawn);
    if (view_.Drawn) {
        SetCurvePoints(Series1, view_.Series[0]);
        SetCurvePoints(Series2, view_.Series[1]);
        SetCurvePoints(Series3, view_.Series[2]);
        Efficiency_PCR->setText(QString::number(view_.Efficiency) + " %");
        Line_Formula->setText(U(view_.Formula));
        for (QLabel* l : {Label1, Label2, Label3, Label4}) l->show();
        // A new localisation of the window brings the caption back whole.
        SplitRelationCaption(Label3, relationSign_);
        // The relation sign is placed before the value because the raised 2 in Label4 has to stand
        // between the letter and the sign.
        R_2_value->setText(relationSign_ + U(view_.R2Text));
        Sigma->setText(QString::fromUtf8("σ"));
        Sigma_value->setText(U(view_.SigmaText));
        setWindowTitle(U(CaptionText + " " + view_.Formula));
        // Other parts of the frame can read these copies without the window; they are written only
        // for a line that was drawn.
        Frame.CurveFormula = view_.Formula;
        Frame.CurveEfficiency = view_.Efficiency;
        Frame.CurveSigma = view_.Sigma;
        Frame.CurveR2 = view_.R2;
    } else {
        // A channel without a line shows no values and keeps no formula of another channel.
        setWindowTitle(U(CaptionText));
    }
    SCurve->xAxis->setLabel(U(AxisText));
    // Fitting comes last because it needs the points that were just set.
    FitCurveChart(SCurve);
}

}  // namespace lumora
