/*
 * Lets the user edit a per-cycle step of a start value and see the effect as a staircase chart.
 * Showing the dialog reads the grid cell into Value_Incr, and that field's text is the one source
 * of the step from then on. Typing, the arrows, the end value and the check box all end in a
 * change of that text, whose textChanged handler updates the end field and redraws. OK hands the
 * text back to the cell remembered at showing. Whether the dialog counts as accepted rests on
 * accepted_ alone.
 */
#include "programs/ui/incr_temperature.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/program_dialog_texts.h"
#include "programs/program_drawing.h"
#include "programs/program_editor.h"
#include "programs/ui/program_pictures.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"

namespace lumora::ui {

namespace {

// Fills both the plot area and the label boxes, so a label hides the line behind it without
// standing out from the background.
const QColor kBackWall(255, 255, 185);
constexpr const char* kInfoColor = "background: #ffffe1;";
constexpr const char* kOffColor = "background: silver;";

}  // namespace

// Builds and connects the widgets but leaves the cell unread. The cell and the texts that depend
// on the kind are taken at each showing, while the start value, kind and step count stay fixed for
// the dialog's life.
TIncr_Temperature::TIncr_Temperature(LevelDialogGrid& grid, double levelValue, int blockCycles, int incrementKind,
                                     QWidget* parent)
    : QDialog(parent), grid_(grid), startValue_(levelValue), kind_(incrementKind),
      steps_(IncrementStepsFor(blockCycles)) {
    setObjectName(kIncrementFormName);
    setWindowTitle(U(kIncrementCaption.BuiltIn));
    Label_Name = new QLabel(this);
    Label_Name->setObjectName("Label_Name");
    OnOff_Increment = new QCheckBox(U("Включить"), this);
    OnOff_Increment->setObjectName("OnOff_Increment");
    Value_Incr = new QLineEdit("0", this);
    Value_Incr->setObjectName("Value_Incr");
    Value_Incr->setFixedWidth(70);
    UpDown1 = new UpDownButtons(this);
    UpDown1->setObjectName("UpDown1");
    // The handlers use just the direction of a click, not Position, and a click is reported even
    // at a limit, so this range does not bound the step.
    UpDown1->Min = -100000;
    UpDown1->Max = 100000;
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Panel_Tk = new QFrame(this);
    Panel_Tk->setObjectName("Panel_Tk");
    Label_Tk = new QLabel(U(kIncrementEnd.BuiltIn), Panel_Tk);
    Label_Tk->setObjectName("Label_Tk");
    Edit_Tk = new QLineEdit(Panel_Tk);
    Edit_Tk->setObjectName("Edit_Tk");
    Edit_Tk->setFixedWidth(70);
    UpDown2 = new UpDownButtons(Panel_Tk);
    UpDown2->setObjectName("UpDown2");
    UpDown2->Min = -100000;
    UpDown2->Max = 100000;
    Label3 = new QLabel(Panel_Tk);
    Label3->setObjectName("Label3");
    auto* panelLayout = new QHBoxLayout(Panel_Tk);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label_Tk);
    panelLayout->addWidget(Edit_Tk);
    panelLayout->addWidget(UpDown2);
    panelLayout->addWidget(Label3);
    panelLayout->addStretch();
    // Hidden explicitly, so it stays hidden when the dialog opens; only the temperature branch of
    // FormActivate may show it.
    Panel_Tk->hide();
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ProgramPicture(kPictureTimeStep));
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(ProgramPicture(kPictureTempStep));
    Image2->hide();

    Chart = new QCustomPlot(this);
    Chart->setObjectName("Chart");
    Chart->setMinimumSize(420, 260);
    chart::PrepareChart(Chart);
    Chart->axisRect()->setBackground(kBackWall);
    Series1 = new chart::ColoredLine(Chart->xAxis, Chart->yAxis);
    Series1->setObjectName("Series1");
    new chart::PaintHook(Chart, [this](QCPPainter* p) { ChartAfterDraw(p); });

    Ok_Button = new QPushButton("Ok", this);
    Ok_Button->setObjectName("Ok_Button");
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");

    auto* top = new QGridLayout;
    // Both pictures share one grid cell, so exactly one of them may be visible; FormActivate swaps
    // them for temperatures.
    top->addWidget(Image1, 0, 0, 2, 1);
    top->addWidget(Image2, 0, 0, 2, 1);
    top->addWidget(Label_Name, 0, 1, 1, 4);
    top->addWidget(OnOff_Increment, 1, 1);
    top->addWidget(Value_Incr, 1, 2);
    top->addWidget(UpDown1, 1, 3);
    top->addWidget(Label2, 1, 4);
    top->addWidget(Panel_Tk, 2, 1, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Chart);
    layout->addLayout(buttons);

    // toggled also fires on setChecked from code. FormActivate relies on that to enable the fields
    // for a filled cell, and blocks it for an empty one.
    connect(OnOff_Increment, &QCheckBox::toggled, this, &TIncr_Temperature::OnOff_IncrementClick);
    // textChanged fires for setText as well as for typing, provided the text differs. The other
    // handlers therefore just set the step text and leave the recalculation and redraw to
    // Value_IncrChange.
    connect(Value_Incr, &QLineEdit::textChanged, this, &TIncr_Temperature::Value_IncrChange);
    connect(Value_Incr, &QLineEdit::editingFinished, this, &TIncr_Temperature::Value_IncrExit);
    connect(UpDown1, &UpDownButtons::Changed, this, &TIncr_Temperature::UpDown1ChangingEx);
    connect(Edit_Tk, &QLineEdit::editingFinished, this, &TIncr_Temperature::Edit_TkExit);
    connect(UpDown2, &UpDownButtons::Changed, this, &TIncr_Temperature::UpDown2ChangingEx);
    connect(Ok_Button, &QPushButton::clicked, this, &TIncr_Temperature::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TIncr_Temperature::Cancel_ButtonClick);
    // Enter does what leaving the field does and then gives the focus to the chart, so the dialog
    // stays open.
    new NumberFieldFilter(
        Value_Incr,
        [this](const QLineEdit* e, char key) {
            return IncrementStepKey(kind_, TextAroundSelection(e), e->hasSelectedText(), key, DecimalSeparatorChar());
        },
        [this] {
            Value_IncrExit();
            Chart->setFocus();
        });
    new NumberFieldFilter(
        Edit_Tk,
        [](const QLineEdit* e, char key) {
            return IncrementEndKey(TextAroundSelection(e), e->hasSelectedText(), key, DecimalSeparatorChar());
        },
        [this] {
            Edit_TkExit();
            Chart->setFocus();
        });

    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Clears the result of an earlier showing first. FormShow must precede FormActivate, which puts
// the seconds_ text loaded there into a label.
void TIncr_Temperature::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    accepted_ = false;
    FormShow();
    FormActivate();
}

void TIncr_Temperature::FormShow() {
    setWindowTitle(DialogText(kIncrementCaption));
    Chart->xAxis->setLabel(DialogText(kIncrementBottomAxis));
    Label_Tk->setText(DialogText(kIncrementEnd));
    seconds_ = DialogText(kIncrementSeconds);
    if (!Font_Name.empty()) {
        for (QLabel* label : {Label2, Label3}) {
            QFont f = label->font();
            f.setFamily(QString::fromStdString(Font_Name));
            label->setFont(f);
        }
    }
}

// Remembers the current cell, sets up the dialog for time or temperature and loads the step. OK
// writes to this remembered cell even if the grid's current cell has moved since.
void TIncr_Temperature::FormActivate() {
    column_ = grid_.CurrentColumn();
    row_ = grid_.CurrentRow();
    if (kind_ == kIncrementTime) {
        Label_Name->setText(DialogText(kIncrementTimeName));
        Label2->setText(", " + seconds_);
        // A starting range only: for times DrawIncrementChart fits the top to the points, while
        // the 0 to 100 range of the temperature branch stays.
        Chart->yAxis->setRange(0, 60);
        Chart->yAxis->setLabel(DialogText(kIncrementTimeAxis));
    } else {
        Label_Name->setText(DialogText(kIncrementTempName));
        Image1->hide();
        Image2->show();
        Label2->setText(U(", °C"));
        Label3->setText(U(", °C"));
        Chart->yAxis->setRange(0, 100);
        Chart->yAxis->setLabel(DialogText(kIncrementTempAxis) + U(", °C"));
        Panel_Tk->setVisible(IncrementEndPanelShown(kind_, steps_));
    }
    const QString cell = QString::fromStdString(TrimText(grid_.Cell(column_, row_)));
    if (!cell.isEmpty()) {
        Value_Incr->setText(cell);
        // On a box that was clear this runs OnOff_IncrementClick, which enables the fields and
        // colours them. It also moves the focus to OK, so the focus is set to Cancel further down.
        OnOff_Increment->setChecked(true);
    } else {
        // Without the blocker, clearing a ticked box would run OnOff_IncrementClick, which
        // overwrites the step with 0 and moves the focus. The fields are therefore disabled by
        // hand here.
        const QSignalBlocker block(OnOff_Increment);
        OnOff_Increment->setChecked(false);
        Value_Incr->setEnabled(false);
        Value_Incr->setStyleSheet(kOffColor);
        UpDown1->setEnabled(false);
        Edit_Tk->setEnabled(false);
        Edit_Tk->setStyleSheet(kOffColor);
        UpDown2->setEnabled(false);
    }
    Chart->xAxis->setRange(0, steps_);
    Cancel_Button->setFocus();
    DrawIncrementChart();
}

void TIncr_Temperature::OnOff_IncrementClick() {
    const bool on = OnOff_Increment->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{UpDown1, Value_Incr, UpDown2, Edit_Tk}) w->setEnabled(on);
    Value_Incr->setStyleSheet(on ? kInfoColor : kOffColor);
    Edit_Tk->setStyleSheet(on ? kInfoColor : kOffColor);
    // Switching off sets the step to 0 through textChanged, so the end value is recalculated as
    // for a typed 0. Switching on again starts from that 0, as the former step is not kept.
    if (!on) Value_Incr->setText("0");
    Ok_Button->setFocus();
    DrawIncrementChart();
}

// Replaces the step text without emitting textChanged. Value_IncrChange needs this to correct the
// field it is reacting to without calling itself again.
void TIncr_Temperature::SetStepText(const QString& text) {
    const QSignalBlocker block(Value_Incr);
    Value_Incr->setText(text);
}

// Takes the core's verdict on the new text in a fixed order. A corrected text goes in first, even
// when the change is then ignored, and an ignored change leaves the end value and chart as they
// were. Setting Edit_Tk cannot loop back, since that field is connected through editingFinished
// only.
void TIncr_Temperature::Value_IncrChange() {
    const auto change = IncrementStepChanged(kind_, startValue_, steps_, Value_Incr->text().toStdString());
    if (change.NewText) SetStepText(QString::fromStdString(*change.NewText));
    if (change.Ignored) return;
    if (change.EndText) Edit_Tk->setText(QString::fromStdString(*change.EndText));
    DrawIncrementChart();
}

// Uses a plain setText rather than SetStepText, so that a text altered on leaving the field also
// reaches the end value and the chart.
void TIncr_Temperature::Value_IncrExit() {
    Value_Incr->setText(QString::fromStdString(IncrementStepExitText(kind_, Value_Incr->text().toStdString())));
}

void TIncr_Temperature::UpDown1ChangingEx(int direction) {
    Value_Incr->setText(
        QString::fromStdString(IncrementStepArrowText(kind_, Value_Incr->text().toStdString(), direction)));
    Chart->setFocus();
}

// Turns an end value into the step that leads to it. When the core returns no step, the current
// one stays. A new step runs Value_IncrChange, which may in turn rewrite the end value just typed.
void TIncr_Temperature::Edit_TkExit() {
    if (kind_ != kIncrementTemperature) return;
    const auto step = IncrementEndExit(startValue_, steps_, Edit_Tk->text().toStdString(), Value_Incr->text().toStdString());
    if (step) Value_Incr->setText(QString::fromStdString(*step));
}

void TIncr_Temperature::UpDown2ChangingEx(int direction) {
    Edit_Tk->setText(QString::fromStdString(IncrementEndArrowText(startValue_, Edit_Tk->text().toStdString(), direction)));
    // setText does not emit editingFinished, so the step has to be derived by an explicit call.
    Edit_TkExit();
    Chart->setFocus();
}

// Rebuilds the staircase from the field's current text, so callers must set the text before
// calling. Points flagged Rise are green, the others red.
void TIncr_Temperature::DrawIncrementChart() {
    Series1->Clear();
    const auto points = IncrementStaircase(startValue_, steps_, Value_Incr->text().toStdString());
    for (const auto& p : points) Series1->AddPoint(p.X, p.Y, p.Rise ? QColor(0, 128, 0) : QColor(Qt::red));
    Chart->xAxis->setRange(0, steps_);
    if (kind_ == kIncrementTime) Chart->yAxis->setRange(0, IncrementTimeAxisTop(points));
    Chart->replot();
}

// Labels the first and last value of the staircase on top of the plot. It takes the last value
// from the drawn series, so the label matches the line even when the latest text was ignored.
void TIncr_Temperature::ChartAfterDraw(QCPPainter* painter) {
    const auto& points = Series1->Points();
    // points.back() below needs at least one point.
    if (points.isEmpty()) return;
    const QFont font = ChartLabelFont();
    const QFontMetrics metrics(font);
    const double last = points.back().value;
    const bool temperature = kind_ == kIncrementTemperature;
    const QString start = temperature ? QString::fromStdString(FixedText(startValue_, 1)) + U(" °C")
                                      : QString::fromStdString(FixedText(startValue_, 0)) + " " + seconds_;
    const QString end = temperature ? QString::fromStdString(FixedText(last, 2)) + U(" °C")
                                    : QString::fromStdString(FixedText(last, 1)) + " " + seconds_;
    const QRect area = Chart->axisRect()->rect();
    DrawBoxedLabel(painter, start, area.left() + 5, LabelTop(Chart, Chart->yAxis->coordToPixel(startValue_), font), kBackWall);
    // The text width is taken off so that the label ends inside the right edge: with the edge at
    // 400 and a text 50 wide it starts at 345.
    DrawBoxedLabel(painter, end, area.right() - 5 - metrics.horizontalAdvance(end),
                   LabelTop(Chart, Chart->yAxis->coordToPixel(last), font), kBackWall);
}

void TIncr_Temperature::Ok_ButtonClick() {
    grid_.SetCell(column_, row_, IncrementCellText(Value_Incr->text().toStdString()));
    // Must be set before done(), which looks at this flag and not at its argument.
    accepted_ = true;
    done(QDialog::Accepted);
}

void TIncr_Temperature::Cancel_ButtonClick() { done(QDialog::Rejected); }

// Every way of closing comes through here, Escape and the window's close button included, and
// gives Rejected unless OK has set accepted_.
void TIncr_Temperature::done(int) { QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora::ui
