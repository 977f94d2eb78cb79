/*
 * Edits a temperature ramp over cycles, described by a start, an end, a step and a cycle count,
 * and plots it. All four values live in state_: ticks, typed values and arrow clicks are passed to
 * core functions that change it. ShowValues then copies state_ back into the fields, arrow
 * positions and chart, so the widgets never hold a value of their own for long. The grid cell is
 * read once, at construction, so the right cell must be current by then. Only OK passes results
 * back.
 */
#include "programs/ui/mc_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/chart/colored_line.h"
#include "platform/ui/qt_text.h"
#include "programs/program_dialog_texts.h"
#include "programs/program_editor.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"

namespace lumora::ui {

namespace {

const QColor kMeltingBackWall(255, 255, 185);
// These four enumerators also serve as indexes into the tick flags and the widget arrays, so their
// values must run from 0 to 3 in the order T0, T1, DT, N.
constexpr std::array<MeltingValue, 4> kValues{MeltingValue::T0, MeltingValue::T1, MeltingValue::DT, MeltingValue::N};

}  // namespace

// Besides building the form, this loads the values, unlike a plain showing, which refreshes only
// caption and font. The level value and cycle count come in as non-const references because OK
// assigns new ones.
TMC_Editor::TMC_Editor(LevelDialogGrid& grid, double& levelValue, int& dialogCycles, QWidget* parent)
    : QDialog(parent), grid_(grid), levelValue_(levelValue), dialogCycles_(dialogCycles) {
    setObjectName(kMeltingFormName);
    setWindowTitle("MC_Editor");
    Chart = new QCustomPlot(this);
    Chart->setObjectName("Chart");
    Chart->setFixedSize(393, 281);
    chart::PrepareChart(Chart);
    Chart->axisRect()->setBackground(kMeltingBackWall);
    Chart->yAxis->setRange(0, 100);
    Chart->xAxis->setNumberFormat("f");
    Chart->xAxis->setNumberPrecision(0);
    Series1 = Chart->addGraph();
    Series1->setPen(QPen(Qt::red, 2));
    new chart::PaintHook(Chart, [this](QCPPainter* p) { ChartAfterDraw(p); });

    auto* column = new QGridLayout;
    const char* names[] = {"T0", "T1", "dT", "N"};
    const char* labels[] = {"To, °C", "Tк, °C", "dT, °C", "N, кол-во циклов"};
    std::array<QCheckBox*, 4> boxes{};
    std::array<QLineEdit*, 4> edits{};
    std::array<UpDownButtons*, 4> arrows{};
    std::array<QLabel*, 4> texts{};
    // One pass builds the row of one value; index i means the same value in all the arrays, which
    // are unpacked into the named members afterwards.
    for (std::size_t i = 0; i < 4; ++i) {
        boxes[i] = new QCheckBox(this);
        boxes[i]->setObjectName(QString("CheckBox_") + names[i]);
        edits[i] = new QLineEdit(this);
        edits[i]->setObjectName(QString("Edit_") + names[i]);
        QFont font("Times New Roman");
        font.setBold(true);
        edits[i]->setFont(font);
        edits[i]->setStyleSheet("color: navy; background: #ffffe1;");
        edits[i]->setFixedWidth(70);
        arrows[i] = new UpDownButtons(this);
        arrows[i]->setObjectName(QString("UpDown_") + names[i]);
        texts[i] = new QLabel(U(labels[i]), this);
        texts[i]->setObjectName(QString("Label%1").arg(i + 1));
        column->addWidget(boxes[i], static_cast<int>(i), 0);
        column->addWidget(edits[i], static_cast<int>(i), 1);
        column->addWidget(arrows[i], static_cast<int>(i), 2);
        column->addWidget(texts[i], static_cast<int>(i), 3);
    }
    CheckBox_T0 = boxes[0], CheckBox_T1 = boxes[1], CheckBox_dT = boxes[2], CheckBox_N = boxes[3];
    Edit_T0 = edits[0], Edit_T1 = edits[1], Edit_dT = edits[2], Edit_N = edits[3];
    UpDown_T0 = arrows[0], UpDown_T1 = arrows[1], UpDown_dT = arrows[2], UpDown_N = arrows[3];
    Label1 = texts[0], Label2 = texts[1], Label3 = texts[2], Label4 = texts[3];
    // These limits do bound the arrows, because UpDownClick takes its new value from Position. T0
    // and T1 keep the default 0 to 100, which is also the range of the temperature axis.
    UpDown_dT->Min = -30;
    UpDown_dT->Max = 30;
    UpDown_N->Min = 1;
    UpDown_N->Max = 9999;
    Label5 = new QLabel(this);
    Label5->setObjectName("Label5");
    Label5->setStyleSheet("color: red;");
    Label5->setWordWrap(true);
    Label5->hide();
    Ok_Button = new QPushButton("Apply", this);
    Ok_Button->setObjectName("Ok_Button");
    Cancel_Button = new QPushButton("Cancel", this);
    Cancel_Button->setObjectName("Cancel_Button");
    Timer_Attention = new QTimer(this);
    Timer_Attention->setObjectName("Timer_Attention");
    Timer_Attention->setInterval(500);
    // Fires once per start; Timer_AttentionTimer starts it again for as long as the hint has to
    // blink.
    Timer_Attention->setSingleShot(true);

    auto* right = new QVBoxLayout;
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setLayout(column);
    right->addWidget(frame);
    right->addWidget(Label5);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Chart);
    layout->addLayout(right);

    for (MeltingValue v : kValues) {
        // clicked, unlike toggled, is not emitted by setChecked, so ApplyEnabling can set the
        // boxes without coming back into CheckBox_Click.
        connect(BoxOf(v), &QCheckBox::clicked, this, [this, v] { CheckBox_Click(v); });
        connect(EditOf(v), &QLineEdit::editingFinished, this, [this, v] { Edit_Exit(v); });
        connect(UpDownOf(v), &UpDownButtons::Changed, this, [this, v] { UpDownClick(v); });
        const bool count = v == MeltingValue::N;
        new NumberFieldFilter(
            EditOf(v),
            [count](const QLineEdit* edit, char key) {
                // The count rule looks at the key alone, while a temperature also depends on the
                // text already in the field.
                return count ? MeltingCountKey(key) : MeltingTemperatureKey(TextAroundSelection(edit), key);
            },
            [this, v] {
                Edit_Exit(v);
                Chart->setFocus();
            });
    }
    connect(Timer_Attention, &QTimer::timeout, this, &TMC_Editor::Timer_AttentionTimer);
    connect(Ok_Button, &QPushButton::clicked, this, &TMC_Editor::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TMC_Editor::Cancel_ButtonClick);

    // Construction: the form's texts, the given boxes, the grid cell, the values.
    ui::LocalizeForm(this, MainForm().LanguageFile);
    ApplyEnabling();
    column_ = grid_.CurrentColumn();
    row_ = grid_.CurrentRow();
    // Set after LocalizeForm, so these labels hold whatever the language file supplies for them.
    Label1->setText(U("To, °C"));
    Label2->setText(U("Tк, °C"));
    Label3->setText(U("dT, °C"));
    Chart->yAxis->setLabel(U("T, °C"));
    Chart->xAxis->setLabel(DialogText(kMeltingBottomAxis, U("Количество циклов")));
    warningText_ = DialogText(kMeltingWarning);
    Label5->setText(warningText_);
    bool warning = false;
    state_ = MakeMeltingStep(levelValue_, dialogCycles_, grid_.Cell(column_, row_), &warning);
    // Comes last because it needs the finished state_ and, when the cell's values call for a
    // warning, the warningText_ loaded above. That warning appears before the dialog itself is
    // shown.
    ShowValues(warning);
}

QLineEdit* TMC_Editor::EditOf(MeltingValue v) const {
    return std::array<QLineEdit*, 4>{Edit_T0, Edit_T1, Edit_dT, Edit_N}[static_cast<std::size_t>(v)];
}
QCheckBox* TMC_Editor::BoxOf(MeltingValue v) const {
    return std::array<QCheckBox*, 4>{CheckBox_T0, CheckBox_T1, CheckBox_dT, CheckBox_N}[static_cast<std::size_t>(v)];
}
UpDownButtons* TMC_Editor::UpDownOf(MeltingValue v) const {
    return std::array<UpDownButtons*, 4>{UpDown_T0, UpDown_T1, UpDown_dT, UpDown_N}[static_cast<std::size_t>(v)];
}

void TMC_Editor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    accepted_ = false;
    FormShow();
}

void TMC_Editor::FormShow() {
    setWindowTitle(DialogText(kMeltingCaption, "MC_Editor"));
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
}

// Brings the boxes, fields and arrows in line with state_. While the edits are still locked it
// also starts the blinking hint; starting a running timer merely begins its interval anew.
void TMC_Editor::ApplyEnabling() {
    for (MeltingValue v : kValues) {
        BoxOf(v)->setChecked(state_.Given[static_cast<std::size_t>(v)]);
        EditOf(v)->setEnabled(MeltingValueEditable(state_, v));
        UpDownOf(v)->setEnabled(MeltingValueEditable(state_, v));
    }
    if (!MeltingEditsUnlocked(state_)) Timer_Attention->start();
}

// Toggles the hint every half second. Once the edits are unlocked it hides the hint, whichever
// phase the blinking was in, and does not start the timer again, which ends the cycle.
void TMC_Editor::Timer_AttentionTimer() {
    Timer_Attention->stop();
    Label5->setVisible(!Label5->isVisible());
    if (MeltingEditsUnlocked(state_)) Label5->hide();
    else Timer_Attention->start();
}

// Passes the tick to state_ and then sets all four boxes from it, so they show what state_ holds
// rather than what was clicked.
void TMC_Editor::CheckBox_Click(MeltingValue box) {
    TickMeltingBox(state_, box, BoxOf(box)->isChecked());
    ApplyEnabling();
}

// Shows state_ everywhere after a change. A warning comes first, and with the normal modal box the
// fields keep their old texts until it is closed.
void TMC_Editor::ShowValues(bool warning) {
    if (warning) ShowLevelDialogWarning(this, QString::fromStdString(MainForm().Messages.Attention_str), warningText_);
    // While this is set, Edit_Exit returns at once, so a half-filled form cannot be read back into
    // state_.
    updating_ = true;
    for (MeltingValue v : kValues) {
        EditOf(v)->setText(QString::fromStdString(MeltingEditText(state_, v)));
        // Keeps the arrows in step with the fields, so the next click counts from the value shown.
        // Assigning Position directly emits no Changed.
        UpDownOf(v)->Position = MeltingUpDownPosition(state_, v);
    }
    updating_ = false;
    Series1->data()->clear();
    for (const auto& [x, y] : MeltingRampPoints(state_)) Series1->addData(x, y);
    Chart->xAxis->setRange(0, state_.N);
    Chart->replot();
}

void TMC_Editor::Recompute() { ShowValues(RecomputeMeltingStep(state_)); }

// Hands the typed text to the core, which updates state_. The field is then rewritten from state_,
// so a text that was not taken over does not stay.
void TMC_Editor::Edit_Exit(MeltingValue value) {
    if (updating_) return;
    ShowValues(MeltingEditExit(state_, value, EditOf(value)->text().toStdString()));
}

// Position has already moved when Changed arrives, so it is the new value: from 5 a click up
// passes 6, and at N = 1 a click down passes 1 again.
void TMC_Editor::UpDownClick(MeltingValue value) {
    ShowValues(MeltingUpDown(state_, value, UpDownOf(value)->Position));
}

void TMC_Editor::ChartAfterDraw(QCPPainter* painter) {
    const auto points = MeltingRampPoints(state_);
    if (points.empty()) return;
    const QFont font = ChartLabelFont();
    const QFontMetrics metrics(font);
    const QString start = "To = " + QString::fromStdString(FixedText(state_.T0, 1)) + U(" °C");
    // Rounded before use, so the label's height and its text come from the same number.
    const double last = RoundToUnit(points.back().second, 0.1);
    const QString end = "Tk = " + QString::fromStdString(FixedText(last, 1)) + U(" °C");
    const QRect area = Chart->axisRect()->rect();
    DrawBoxedLabel(painter, start, area.left() + 5, LabelTop(Chart, Chart->yAxis->coordToPixel(state_.T0), font), kMeltingBackWall);
    DrawBoxedLabel(painter, end, area.right() - 5 - metrics.horizontalAdvance(end),
                   LabelTop(Chart, Chart->yAxis->coordToPixel(last), font), kMeltingBackWall);
}

// Works from state_, not from the field texts. The grid is written to the cell remembered at
// construction, then the level value and cycle count are assigned, and accepted_ is set before
// done(), which depends on it.
void TMC_Editor::Ok_ButtonClick() {
    const MeltingApply apply = ApplyMeltingStep(state_);
    WriteMeltingStep(apply, grid_, column_, row_);
    levelValue_ = apply.LevelValue;
    dialogCycles_ = apply.DialogCycles;
    accepted_ = true;
    done(QDialog::Accepted);
}

void TMC_Editor::Cancel_ButtonClick() { done(QDialog::Rejected); }

// Ignores the requested result: closing by Cancel, Escape or the window button gives Rejected,
// because only OK sets accepted_.
void TMC_Editor::done(int) { QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora::ui
