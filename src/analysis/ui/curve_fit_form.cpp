/*
 * Shows how the curve fit of a single tube comes about. UpDown1Click is the centre: it takes the
 * parameters from the spin boxes or from the analysis, stores the new fit in fit_, and fills the
 * source chart and the grid. ShowSelectedCandidate then draws the details of the current grid row
 * from the same fit_, and also runs alone when the user picks another row. Graphs are addressed by
 * index, so the order in which the constructor adds them matters. Signal blockers keep changes
 * made by the code from starting further fits or redraws.
 */
#include "analysis/ui/curve_fit_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "platform/chart/colored_line.h"

namespace lumora::ui {

namespace {

// The range is set before the value, because a spin box clamps to the range it has at that moment;
// the default upper limit of 99 would otherwise cut larger values.
QSpinBox* Spin(QWidget* parent, const char* name, int value, int max = 1000) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

// QCustomPlot numbers graphs in the order they are added, and the rest of the form relies on that
// number, not on the name. Point series get discs without a connecting line.
QCPGraph* Series(QCustomPlot* plot, const char* name, const QColor& color, bool points) {
    QCPGraph* g = plot->addGraph();
    g->setName(name);
    g->setPen(QPen(color, points ? 0 : 2));
    if (points) {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(Qt::black), QBrush(color), 7));
    }
    return g;
}

void SetPoints(QCPGraph* g, const std::vector<double>& x, const std::vector<double>& y) {
    QVector<double> xs(x.begin(), x.end());
    QVector<double> ys(y.begin(), y.end());
    // The last argument promises keys in ascending order, which skips sorting, so x has to be
    // ascending. With unequal lengths the shorter one decides.
    g->setData(xs, ys, true);
}

}  // namespace

TForm_AnalysisPCRcurve::TForm_AnalysisPCRcurve(QWidget* parent, std::vector<std::string> dataLines, PlateGeometry plate,
                                               std::function<int(int)> criteriaOfTube, ExponentialPhaseOptions options)
    : QDialog(parent), lines_(std::move(dataLines)), plate_(plate), criteria_(std::move(criteriaOfTube)), options_(options) {
    setObjectName("TForm_AnalysisPCRcurve");
    setWindowTitle("PCR analysis");
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    const auto labelled = [&](const char* caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        controls->addWidget(l);
        controls->addWidget(w);
    };
    // Tubes count from 0, so 96 tubes give 0 to 95; the lower bound of 0 keeps the range valid for
    // a plate without tubes.
    UpDown1 = Spin(this, "UpDown1", 0, std::max(plate.TubeCount - 1, 0));
    labelled("number of tube", UpDown1);
    Label_Tube = new QLabel(this);
    Label_Tube->setObjectName("Label_Tube");
    Label_Tube->setMinimumWidth(40);
    controls->addWidget(Label_Tube);
    // The start values of LF, depth and Eff last until the first fit, which overwrites them while
    // "change parameters" is off.
    UpDown2 = Spin(this, "UpDown2", 10);
    labelled("LF", UpDown2);
    UpDown3 = Spin(this, "UpDown3", 7);
    labelled("depth", UpDown3);
    UpDown4 = Spin(this, "UpDown4", 9);
    labelled("Eff", UpDown4);
    UpDown5 = Spin(this, "UpDown5", 9);
    labelled("SF", UpDown5);
    UpDown6 = Spin(this, "UpDown6", 5);
    labelled("point_Start", UpDown6);
    CheckBox3 = new QCheckBox("change parameters", this);
    CheckBox3->setObjectName("CheckBox3");
    controls->addWidget(CheckBox3);
    Open_file = new QPushButton("open", this);
    Open_file->setObjectName("Open_file");
    controls->addWidget(Open_file);
    controls->addStretch();
    layout->addLayout(controls);

    auto* charts = new QGridLayout;
    Chart1 = new QCustomPlot(this);
    Chart1->setObjectName("Chart1");
    Chart2 = new QCustomPlot(this);
    Chart2->setObjectName("Chart2");
    for (QCustomPlot* c : {Chart1, Chart2}) {
        chart::PrepareChart(c);
        c->setMinimumHeight(260);
    }
    // Chart1 gets graph 0 for the source curve, 1 for all candidate starts and 2 for the selected
    // start. Chart2 gets 0 for the baselined data, 1 for the sigmoid, 2 for its fitted part, 3 for
    // the tail and 4 for the Sdm point. The numbers in the names don't follow these indexes.
    Series(Chart1, "Series1", Qt::blue, false);
    Series(Chart1, "Series2", Qt::yellow, true);
    Series(Chart1, "Series7", Qt::green, true);
    Series(Chart2, "Series3", Qt::yellow, true);
    Series(Chart2, "Series4", Qt::blue, false);
    Series(Chart2, "Series5", Qt::red, false);
    Series(Chart2, "Series6", QColor(0, 160, 0), false);
    Series(Chart2, "Series8", Qt::black, true);
    // CheckBox2 scales Chart1 and CheckBox1 scales Chart2, crosswise to their numbers.
    CheckBox2 = new QCheckBox("autoscale", this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setChecked(true);
    CheckBox1 = new QCheckBox("autoscale", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    charts->addWidget(Chart1, 0, 0);
    charts->addWidget(CheckBox2, 1, 0);
    charts->addWidget(Chart2, 0, 1);
    charts->addWidget(CheckBox1, 1, 1);
    layout->addLayout(charts, 1);
    // The nine columns have to match the headers and the column loop in UpDown1Click.
    Grid = new QTableWidget(0, 9, this);
    Grid->setObjectName("Grid");
    QStringList headers;
    for (const char* h : CandidateGridHeaders()) headers << h;
    Grid->setHorizontalHeaderLabels(headers);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->setMinimumHeight(150);
    layout->addWidget(Grid);

    // Connected after the start values are set, so building the form doesn't run a fit.
    connect(Open_file, &QPushButton::clicked, this, &TForm_AnalysisPCRcurve::Open_fileClick);
    connect(UpDown1, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { UpDown1Click(); });
    for (QSpinBox* s : {UpDown2, UpDown3, UpDown4, UpDown5, UpDown6})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
            if (CheckBox3->isChecked()) UpDown1Click();
        });
    connect(CheckBox3, &QCheckBox::clicked, this, &TForm_AnalysisPCRcurve::CheckBox3Click);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { ShowSelectedCandidate(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        if (CheckBox1->isChecked()) Chart2->rescaleAxes();
        Chart2->replot();
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] {
        if (CheckBox2->isChecked()) Chart1->rescaleAxes();
        Chart1->replot();
    });
}

void TForm_AnalysisPCRcurve::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first show loads and fits tube 0; later shows keep the tube, the parameters and the
    // selection.
    if (!opened_) {
        opened_ = true;
        Open_fileClick();
    }
}

void TForm_AnalysisPCRcurve::Open_fileClick() {
    {
        // Without the blocker, leaving another tube would already run a fit here, before the chart
        // is cleared and the boxes are set.
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(0);
    }
    Chart1->graph(0)->data()->clear();
    CheckBox3Click();
    // CheckBox3Click fits only when the box is off, so this call is needed for the user's own
    // parameters.
    UpDown1Click();
}

void TForm_AnalysisPCRcurve::CheckBox3Click() {
    const bool own = CheckBox3->isChecked();
    for (QSpinBox* s : {UpDown2, UpDown3, UpDown4, UpDown5, UpDown6}) s->setEnabled(own);
    // Switching the box off brings back the analysis's parameters at once. Switching it on needs
    // no new fit, since the values in the boxes stay the same.
    if (!own) UpDown1Click();
}

void TForm_AnalysisPCRcurve::UpDown1Click() {
    const int tube = UpDown1->value();
    Label_Tube->setText(QString::fromStdString(WellName(tube, plate_)));
    ViewerFitControls controls{UpDown2->value(), UpDown3->value(), UpDown4->value(), UpDown5->value(), UpDown6->value()};
    if (!CheckBox3->isChecked()) {
        // The parameters the analysis ran with for this tube.
        controls = AnalysisFitControls(controls, criteria_ ? criteria_(tube) : 9);
        // Written back for display; the fit below takes its numbers from controls. SF and
        // point_Start are not updated in the boxes.
        for (auto [spin, value] : {std::pair{UpDown2, controls.LF}, {UpDown3, controls.Depth}, {UpDown4, controls.Eff}}) {
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    }
    // Replaces the whole result, so the grid and both charts must be refilled from it before this
    // method ends.
    fit_ = FitViewerTube(lines_, tube, ViewerFitParams(controls), options_);
    const int n = static_cast<int>(fit_.Y.size());
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) x[static_cast<std::size_t>(p)] = p;
    SetPoints(Chart1->graph(0), x, fit_.Y);
    std::vector<double> sx, sy;
    for (const CandidateRecord& r : fit_.Candidates) {
        // The marker keeps the start as its x, while its height comes from the whole point below,
        // limited to the curve: a start of 12.7 is drawn at 12.7 with the height of point 12. An
        // empty curve gives height 0.
        const int s = std::clamp(static_cast<int>(r.s), 0, std::max(n - 1, 0));
        sx.push_back(r.s);
        sy.push_back(n > 0 ? fit_.Y[static_cast<std::size_t>(s)] : 0.0);
    }
    SetPoints(Chart1->graph(1), sx, sy);
    // Changing rows and the current cell would fire currentCellChanged and draw from a half-filled
    // grid. The blocker lasts to the end of the method, so ShowSelectedCandidate is called
    // directly below.
    const QSignalBlocker block(Grid);
    Grid->setRowCount(static_cast<int>(fit_.Candidates.size()));
    for (int k = 0; k < static_cast<int>(fit_.Candidates.size()); ++k) {
        const auto texts = CandidateGridTexts(fit_.Candidates[static_cast<std::size_t>(k)]);
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignCenter);
            // The candidate that the analysis chooses stays red whatever row is selected.
            if (k == fit_.Best) {
                item->setBackground(Qt::red);
                item->setForeground(Qt::white);
            }
            // The table takes ownership of the item and deletes the one it held in that cell.
            Grid->setItem(k, c, item);
        }
    }
    Grid->setVisible(!fit_.Candidates.empty());
    // A negative Best selects the first row, and no row is then painted red.
    if (!fit_.Candidates.empty()) Grid->setCurrentCell(std::max(fit_.Best, 0), 0);
    ShowSelectedCandidate();
    if (CheckBox2->isChecked()) Chart1->rescaleAxes();
    Chart1->replot();
}

void TForm_AnalysisPCRcurve::ShowSelectedCandidate() {
    // Everything is emptied first, so a candidate without a tail or Sdm point doesn't keep the
    // previous one's.
    for (int i = 0; i < Chart2->graphCount(); ++i) Chart2->graph(i)->data()->clear();
    Chart1->graph(2)->data()->clear();
    const int n = static_cast<int>(fit_.Y.size());
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) x[static_cast<std::size_t>(p)] = p;
    if (fit_.Candidates.empty()) {
        // Without candidates a zero line over the full length of the curve takes the place of the
        // baselined data.
        SetPoints(Chart2->graph(0), x, std::vector<double>(static_cast<std::size_t>(n), 0.0));
    } else {
        // currentRow() is -1 when no cell is current; the first candidate is shown then.
        const int r = std::max(Grid->currentRow(), 0);
        if (r < static_cast<int>(fit_.Candidates.size())) {
            const CandidateRecord& c = fit_.Candidates[static_cast<std::size_t>(r)];
            const int s = std::clamp(static_cast<int>(c.s), 0, std::max(n - 1, 0));
            if (n > 0) SetPoints(Chart1->graph(2), {c.s}, {fit_.Y[static_cast<std::size_t>(s)]});
            const CandidateCurves curves = CandidateChartCurves(fit_.Y, c);
            SetPoints(Chart2->graph(0), x, curves.Baselined);
            SetPoints(Chart2->graph(1), x, curves.Sigmoid);
            // FittedPoints must not be negative or exceed the length of x or Sigmoid, as the
            // iterators aren't checked.
            const std::vector<double> fx(x.begin(), x.begin() + curves.FittedPoints);
            const std::vector<double> fy(curves.Sigmoid.begin(), curves.Sigmoid.begin() + curves.FittedPoints);
            SetPoints(Chart2->graph(2), fx, fy);
            std::vector<double> tx;
            // The tail has its own x values in steps of 1: three values with TailStart 20 lie at
            // 20, 21 and 22.
            for (std::size_t k = 0; k < curves.Tail.size(); ++k) tx.push_back(curves.TailStart + static_cast<double>(k));
            SetPoints(Chart2->graph(3), tx, curves.Tail);
            if (curves.Sdm) SetPoints(Chart2->graph(4), {(*curves.Sdm)[0]}, {(*curves.Sdm)[1]});
        }
    }
    // With autoscale off the user's zoom stays while stepping through candidates.
    if (CheckBox1->isChecked()) Chart2->rescaleAxes();
    Chart2->replot();
    // Chart1 is redrawn as well, because the marker of the selected start has moved.
    Chart1->replot();
}

}  // namespace lumora::ui
