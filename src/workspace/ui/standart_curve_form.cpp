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
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

QString U(const std::string& text) { return QString::fromStdString(text); }

QColor ToColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The plot's back wall by channel.
constexpr std::array<ColorRef, kChannelCount> kCurveWalls{0xF2E8DF, 0xD9ECD9, 0xCBF0FE, 0xFFE6FF, 0xCCCBFE};
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kYellow = 0x00FFFF;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

void SetPoints(QCPGraph* g, const CurvePoints& points) {
    QVector<double> xs(points.X.begin(), points.X.end());
    QVector<double> ys(points.Y.begin(), points.Y.end());
    g->setData(xs, ys, true);
}

}  // namespace

TStandartCurve_Form::TStandartCurve_Form(TAnalysisPCR& frame, QWidget* parent)
    : SatelliteWindow(frame, "StandartCurve_Form", parent) {
    setWindowTitle(U(CaptionText));
    auto* layout = new QHBoxLayout(this);
    SCurve = new QCustomPlot(this);
    SCurve->setObjectName("SCurve");
    SCurve->setMinimumSize(420, 320);
    SCurve->setInteractions({});
    SCurve->setAutoAddPlottableToLegend(false);
    SCurve->legend->setVisible(false);
    const QFont axisFont("Times New Roman", 9);
    for (QCPAxis* axis : {SCurve->xAxis, SCurve->yAxis}) {
        axis->setTickLabelFont(axisFont);
        axis->setLabelFont(axisFont);
    }
    SCurve->xAxis->setLabel(U(AxisText));
    SCurve->yAxis->setLabel("Ct");
    SCurve->yAxis->setRange(0, 60);
    Series1 = SCurve->addGraph();
    Series1->setName("Series1");
    Series1->setPen(QPen(ToColor(kRed), 2));
    Series2 = SCurve->addGraph();
    Series2->setName("Series2");
    Series2->setLineStyle(QCPGraph::lsNone);
    Series2->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(ToColor(kRed)), QBrush(ToColor(kRed)), 6));
    Series3 = SCurve->addGraph();
    Series3->setName("Series3");
    Series3->setLineStyle(QCPGraph::lsNone);
    Series3->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(ToColor(kYellow)), 3));
    layout->addWidget(SCurve, 1);

    auto* side = new QGridLayout;
    Label5 = MakeLabel(this, "Label5", "Эффективность ПЦР");
    Efficiency_PCR = MakeLabel(this, "Efficiency_PCR", "");
    Label1 = MakeLabel(this, "Label1", "Среднее квадратичное откл.");
    Sigma = MakeLabel(this, "Sigma", "");
    Sigma_value = MakeLabel(this, "Sigma_value", "");
    Label2 = MakeLabel(this, "Label2", "Достоверность аппроксимации");
    Label3 = MakeLabel(this, "Label3", "R  = ");
    Label4 = MakeLabel(this, "Label4", "2");
    R_2_value = MakeLabel(this, "R_2_value", "");
    Line_Formula = MakeLabel(this, "Line_Formula", "");
    Line_Formula->hide();
    Problem_Label = MakeLabel(this, "Problem_Label", "");
    Problem_Label->setWordWrap(true);
    Problem_Label->setStyleSheet("color: #800000;");
    QFont big = Efficiency_PCR->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    Efficiency_PCR->setFont(big);
    QFont exponent = Label4->font();
    exponent.setPointSize(std::max(exponent.pointSize() - 3, 5));
    Label4->setFont(exponent);
    Label4->setAlignment(Qt::AlignTop);
    side->addWidget(Label5, 0, 0, 1, 3);
    side->addWidget(Efficiency_PCR, 1, 0, 1, 3);
    side->addWidget(Label1, 2, 0, 1, 3);
    side->addWidget(Sigma, 3, 0);
    side->addWidget(Sigma_value, 3, 1, 1, 2);
    side->addWidget(Label2, 4, 0, 1, 3);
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
    sideBox->setFixedWidth(200);
    layout->addWidget(sideBox);
    // The window keeps the size it opens with.
    setFixedSize(sizeHint().expandedTo(QSize(640, 360)));
    for (QLabel* l : {Label1, Label2, Label3, Label4}) l->hide();
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TStandartCurve_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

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
    return {};
}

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

void TStandartCurve_Form::RefreshCurve() {
    const int c = Frame.Fluor_Type->currentIndex();
    if (c < 0 || c >= kChannelCount) return;
    SCurve->axisRect()->setBackground(ToColor(kCurveWalls[static_cast<std::size_t>(c)]));
    for (QLabel* l : {Efficiency_PCR, Line_Formula, Sigma, Sigma_value, R_2_value}) l->clear();
    for (QLabel* l : {Label1, Label2, Label3, Label4}) l->hide();
    for (QCPGraph* g : {Series1, Series2, Series3}) g->data()->clear();
    view_ = RefreshStandardCurve(Frame.Data, c, Frame.ShownTubes(), CurrentNumberSeparators(), Frame.AddRunLoaded());
    Problem_Label->setText(U(ProblemText(view_.Problem)));
    Problem_Label->setVisible(!view_.Drawn);
    if (view_.Drawn) {
        SetPoints(Series1, view_.Series[0]);
        SetPoints(Series2, view_.Series[1]);
        SetPoints(Series3, view_.Series[2]);
        Efficiency_PCR->setText(QString::number(view_.Efficiency) + " %");
        Line_Formula->setText(U(view_.Formula));
        for (QLabel* l : {Label1, Label2, Label3, Label4}) l->show();
        R_2_value->setText(U(view_.R2Text));
        Sigma->setText(QString::fromUtf8("σ"));
        Sigma_value->setText(U(view_.SigmaText));
        setWindowTitle(U(CaptionText + " " + view_.Formula));
        Frame.CurveFormula = view_.Formula;
        Frame.CurveEfficiency = view_.Efficiency;
        Frame.CurveSigma = view_.Sigma;
        Frame.CurveR2 = view_.R2;
    } else {
        // A channel without a line shows no values and keeps no formula of another channel.
        setWindowTitle(U(CaptionText));
    }
    SCurve->xAxis->setLabel(U(AxisText));
    SCurve->rescaleAxes();
    const auto widen = [](QCPAxis* axis) {
        const QCPRange r = axis->range();
        const double margin = r.size() > 0 ? r.size() * 0.05 : 1.0;
        axis->setRange(r.lower - margin, r.upper + margin);
    };
    widen(SCurve->xAxis);
    widen(SCurve->yAxis);
    SCurve->replot();
}

}  // namespace lumora
