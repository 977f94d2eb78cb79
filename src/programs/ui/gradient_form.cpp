/*
 * Edits the temperature gradient of one program step, either as a swing towards an end temperature
 * or as six zone offsets from the level temperature t0_. FormActivate loads the step from the grid
 * cell, GradientLine and GradientTypeIndex; after that the handlers keep the fields,
 * GradientZoneTemps and GradientTypeIndex in step and end in DrawGradientChart. ChartInput gathers
 * this state for the chart and for Ok_ButtonClick alike, so the result is computed from the same
 * input as the picture. GradientTypeIndex follows the controls at once, while GradientLine and the
 * grid cell are written only on OK.
 */
#include "programs/ui/gradient_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/program_dialog_texts.h"
#include "programs/melting_step_dialog.h"
#include "programs/program_editor.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"

namespace lumora::ui {

namespace {

// These are item positions in Box_Gradient, so the order in which the constructor adds the two
// items must match them.
constexpr int kSwingKind = 0;
constexpr int kZoneKind = 1;

QTableWidget* ValueStrip(QWidget* parent, int rows, int columns, const char* name) {
    auto* strip = new QTableWidget(rows, columns, parent);
    strip->setObjectName(name);
    strip->horizontalHeader()->hide();
    strip->verticalHeader()->hide();
    strip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strip->setSelectionMode(QAbstractItemView::NoSelection);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One cell per column (or row) of the block, however wide the dialog is.
    strip->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    strip->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Each cell gets its item here because DrawGradientChart calls setText on the items
            // without testing for null.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            strip->setItem(r, c, item);
        }
    return strip;
}

// Pictures of the two kinds: a swing from cool to warm, and the six zones.
QIcon KindPicture(int kind) {
    QPixmap pixmap(48, 24);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    if (kind == kSwingKind) {
        QLinearGradient g(0, 0, 48, 0);
        g.setColorAt(0, Qt::blue);
        g.setColorAt(1, Qt::red);
        p.fillRect(2, 4, 44, 16, g);
    } else {
        const QColor colors[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
        for (int z = 0; z < 6; ++z) p.fillRect(2 + (z % 3) * 15, 4 + (z / 3) * 8, 14, 7, colors[z]);
    }
    return QIcon(pixmap);
}

}  // namespace

TGradient_Form::TGradient_Form(LevelDialogGrid& grid, double levelValue, int deviceType, QWidget* parent)
    : QDialog(parent), grid_(grid), t0_(levelValue), deviceType_(deviceType) {
    setObjectName(kGradientFormName);
    setWindowTitle(U(kGradientCaption.BuiltIn));

    Box_Gradient = new QComboBox(this);
    Box_Gradient->setObjectName("Box_Gradient");
    Box_Gradient->setIconSize(QSize(48, 24));
    Box_Gradient->addItem(KindPicture(kSwingKind), QString());
    Box_Gradient->addItem(KindPicture(kZoneKind), QString());
    Device_type = new QComboBox(this);
    Device_type->setObjectName("Device_type");
    const bool russian = ID_Lang == 0;
    // The item position is used as the gradient model number, by SelectModel as well as by the
    // handlers, so the order of the labels must not change with the language.
    for (const char* label : {russian ? "Kestrel (384)" : "Solano", "Wren", russian ? "Plover (192)" : "Linnet"}) {
        Device_type->addItem(U(label));
        Device_type->setItemData(Device_type->count() - 1, QColor(255, 255, 225), Qt::BackgroundRole);
        Device_type->setItemData(Device_type->count() - 1, Qt::AlignCenter, Qt::TextAlignmentRole);
    }

    Page_Gradient = new QStackedWidget(this);
    Page_Gradient->setObjectName("Page_Gradient");
    Swing = new QWidget;
    Swing->setObjectName("Swing");
    Gradient = new QWidget;
    Gradient->setObjectName("Gradient");
    Page_Gradient->addWidget(Swing);
    Page_Gradient->addWidget(Gradient);

    VALUE_Gradient = new QLineEdit(Swing);
    VALUE_Gradient->setObjectName("VALUE_Gradient");
    VALUE_Gradient->setFixedWidth(60);
    UpDown_VALGradient = new UpDownButtons(Swing);
    UpDown_VALGradient->setObjectName("UpDown_VALGradient");
    // The arrows report just a direction, and the handler works out the new number from the
    // field's text. This wide range is therefore not the limit of the temperature.
    UpDown_VALGradient->Min = -100000;
    UpDown_VALGradient->Max = 100000;
    HorizontGradient = new QRadioButton(Swing);
    HorizontGradient->setObjectName("HorizontGradient");
    VerticalGradient = new QRadioButton(Swing);
    VerticalGradient->setObjectName("VerticalGradient");
    StripGradient = new QCheckBox(U("стрип"), Swing);
    StripGradient->setObjectName("StripGradient");
    // Design state: the vertical swing, so that a per-zone program switched to the swing kind
    // has a direction.
    VerticalGradient->setChecked(true);
    StripGradient->setEnabled(false);
    auto* swingLayout = new QGridLayout(Swing);
    swingLayout->addWidget(VALUE_Gradient, 0, 0);
    swingLayout->addWidget(UpDown_VALGradient, 0, 1);
    swingLayout->addWidget(VerticalGradient, 1, 0, 1, 3);
    swingLayout->addWidget(HorizontGradient, 2, 0, 1, 3);
    swingLayout->addWidget(StripGradient, 3, 0, 1, 3);

    auto* zoneLayout = new QGridLayout(Gradient);
    for (int z = 0; z < kGradientZoneCount; ++z) {
        auto* edit = new QLineEdit("0.0", Gradient);
        edit->setObjectName(QString("Value_Gradient_%1").arg(z));
        edit->setProperty("Tag", z);
        edit->setFixedWidth(50);
        auto* arrows = new UpDownButtons(Gradient);
        arrows->setObjectName(QString("UpDown%1").arg(z));
        arrows->Min = -100000;
        arrows->Max = 100000;
        // Edit and arrows take two grid columns per zone: zone 4 has its edit in row 1, column 2
        // and its arrows in column 3.
        zoneLayout->addWidget(edit, z / 3, (z % 3) * 2);
        zoneLayout->addWidget(arrows, z / 3, (z % 3) * 2 + 1);
        Value_Gradient[static_cast<std::size_t>(z)] = edit;
        UpDown[static_cast<std::size_t>(z)] = arrows;
    }

    Chart = new GradientBarView(this);
    Chart->setObjectName("Chart");
    Chart->AfterDraw = [this](QPainter& p) { ChartAfterDraw(p); };
    // The 12 and 8 cells here are the loop bounds of DrawGradientChart; change them together.
    Horizontal_Grid = ValueStrip(this, 1, 12, "Horizontal_Grid");
    Horizontal_Grid->setFixedHeight(24);
    Vertical_Grid = ValueStrip(this, 8, 1, "Vertical_Grid");
    Vertical_Grid->setFixedWidth(52);
    T_init = new QLabel(this);
    T_init->setObjectName("T_init");
    Scroll_Elevate = new QScrollBar(Qt::Vertical, this);
    Scroll_Elevate->setObjectName("Scroll_Elevate");
    Scroll_Rotate = new QScrollBar(Qt::Horizontal, this);
    Scroll_Rotate->setObjectName("Scroll_Rotate");
    // Range and start value repeat the limits and the default angles of GradientBarView. The
    // scroll bars are not connected yet, so a different start value here would not reach the chart
    // until the user scrolls.
    for (QScrollBar* s : {Scroll_Elevate, Scroll_Rotate}) {
        s->setRange(270, 360);
        s->setValue(345);
    }
    Ok_Button = new QPushButton("Ok", this);
    Ok_Button->setObjectName("Ok_Button");
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");

    auto* left = new QVBoxLayout;
    left->addWidget(Box_Gradient);
    left->addWidget(Device_type);
    left->addWidget(Page_Gradient);
    left->addWidget(T_init);
    left->addStretch();
    auto* chartGrid = new QGridLayout;
    chartGrid->addWidget(Horizontal_Grid, 0, 1);
    chartGrid->addWidget(Vertical_Grid, 1, 0);
    chartGrid->addWidget(Chart, 1, 1);
    chartGrid->addWidget(Scroll_Elevate, 1, 2);
    chartGrid->addWidget(Scroll_Rotate, 2, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(chartGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // changes either box must therefore call the follow-up itself, as SelectModel does.
    connect(Box_Gradient, QOverload<int>::of(&QComboBox::activated), this, &TGradient_Form::Box_GradientCloseUp);
    connect(Device_type, QOverload<int>::of(&QComboBox::activated), this, &TGradient_Form::Device_typeCloseUp);
    // One change of direction toggles both radio buttons. Reacting only to the one switched on
    // runs the handler once, when the new state is already set.
    connect(HorizontGradient, &QRadioButton::toggled, this, [this](bool on) {
        if (on) HorizontGradientClick();
    });
    connect(VerticalGradient, &QRadioButton::toggled, this, [this](bool on) {
        if (on) HorizontGradientClick();
    });
    connect(StripGradient, &QCheckBox::toggled, this, &TGradient_Form::StripGradientClick);
    connect(VALUE_Gradient, &QLineEdit::editingFinished, this, &TGradient_Form::VALUE_GradientExit);
    connect(VALUE_Gradient, &QLineEdit::textChanged, this, &TGradient_Form::VALUE_GradientChange);
    connect(UpDown_VALGradient, &UpDownButtons::Changed, this, &TGradient_Form::UpDown_VALGradientChangingEx);
    const auto fieldRule = [](const QLineEdit* e, char key) {
        return GradientFieldKey(TextAroundSelection(e), key, DecimalSeparatorChar());
    };
    new NumberFieldFilter(VALUE_Gradient, fieldRule, [this] {
        VALUE_GradientExit();
        Chart->setFocus();
    });
    // The handlers capture z by value, so each keeps the number of its own zone after the loop has
    // ended.
    for (int z = 0; z < kGradientZoneCount; ++z) {
        QLineEdit* edit = Value_Gradient[static_cast<std::size_t>(z)];
        connect(edit, &QLineEdit::textChanged, this, [this, z] { Value_Gradient_1Change(z); });
        connect(edit, &QLineEdit::editingFinished, this, [this, z] { Value_Gradient_1Exit(z); });
        connect(UpDown[static_cast<std::size_t>(z)], &UpDownButtons::Changed, this,
                [this, z](int direction) { UpDown1ChangingEx(z, direction); });
        new NumberFieldFilter(edit, fieldRule, [this, z] {
            Value_Gradient_1Exit(z);
            Chart->setFocus();
        });
    }
    connect(Scroll_Elevate, &QScrollBar::valueChanged, this, &TGradient_Form::Scroll_ElevateChange);
    connect(Scroll_Rotate, &QScrollBar::valueChanged, this, &TGradient_Form::Scroll_RotateChange);
    connect(Ok_Button, &QPushButton::clicked, this, &TGradient_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TGradient_Form::Cancel_ButtonClick);

    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TGradient_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    // The texts are set on each showing, but the step is loaded only on the first. Loading it
    // again would overwrite what the user has entered in the meantime.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

// Runs after the constructor's LocalizeForm, so the caption and the three texts set here are the
// ones that stay. An empty Font_Name leaves the button fonts alone.
void TGradient_Form::FormShow() {
    setWindowTitle(DialogText(kGradientCaption));
    HorizontGradient->setText(DialogText(kGradientHorizontalText));
    VerticalGradient->setText(DialogText(kGradientVerticalText));
    StripGradient->setText(DialogText(kGradientStripText));
    if (!Font_Name.empty()) {
        for (QPushButton* b : {Ok_Button, Cancel_Button}) {
            QFont f = b->font();
            f.setFamily(QString::fromStdString(Font_Name));
            f.setBold(false);
            f.setItalic(false);
            b->setFont(f);
        }
    }
}

void TGradient_Form::FormActivate() {
    Page_Gradient->setCurrentWidget(Swing);
    // The local copy is needed because the setChecked calls below run handlers that overwrite
    // GradientTypeIndex. For a strip gradient, checking HorizontGradient first stores the plain
    // horizontal index, and only then does the test of index tick the strip box and restore the
    // strip index. A negative index counts as 0.
    const int index = std::max(0, GradientTypeIndex);
    GradientTypeIndex = index;
    if (index == kGradientVertical) {
        VerticalGradient->setChecked(true);
        // VerticalGradient is already checked by the constructor, so setChecked sends no signal
        // and the handler has to be called directly.
        HorizontGradientClick();
    } else if (index <= kGradientStrip) {
        HorizontGradient->setChecked(true);
        StripGradient->setChecked(index == kGradientStrip);
        HorizontGradientClick();
    } else {
        Box_Gradient->setCurrentIndex(kZoneKind);
        Page_Gradient->setCurrentWidget(Gradient);
        StripGradient->setEnabled(false);
    }
    // The cell is remembered now, so that OK writes to the step that was loaded even if the grid's
    // current cell has changed since.
    column_ = grid_.CurrentColumn();
    row_ = grid_.CurrentRow();
    // The cell holds the swing as a difference from the level: with t0_ 60 and a cell of 5.0 the
    // end field shows 65.0. A cell that is not a number counts as no swing.
    const double g = ReadDottedNumber(grid_.Cell(column_, row_)).value_or(0.0);
    const auto zones = ReadGradientLine(GradientLine, GradientTypeIndex);
    for (std::size_t z = 0; z < zones.size(); ++z) {
        // The line holds tenths of a degree: 25 becomes an offset of 2.5 and, with t0_ 60, a zone
        // temperature of 62.5.
        const double offset = zones[z] / 10.0;
        Value_Gradient[z]->setText(QString::fromStdString(FixedText(offset, 1)));
        // Stored directly as well, because setText sends no textChanged when the field already
        // shows that text, such as the initial 0.0.
        GradientZoneTemps[z] = t0_ + offset;
    }
    VALUE_Gradient->setText(QString::fromStdString(FixedText(t0_ + g, 1)));
    Chart->LeftAxisTitle = U("T, °C");
    T_init->setText("To = " + QString::fromStdString(FixedText(t0_, 1)) + U(" °C"));
    Cancel_Button->setFocus();
    const int model = GradientModelForDevice(deviceType_);
    if (model != kGradientModel96) SelectModel(model);
    FollowKind();
    DrawGradientChart();
    // When the stored gradient type does not fit the device, the model that belongs to the type is
    // selected instead, and SelectModel draws the chart again.
    if (!GradientFitsDevice(deviceType_, GradientTypeIndex)) SelectModel(GradientModelForIndex(GradientTypeIndex));
}

void TGradient_Form::SelectModel(int item) {
    Device_type->setCurrentIndex(item);
    Device_typeCloseUp();
}

// Brings the page and the two value strips in line with Box_Gradient. It must run before
// DrawGradientChart, since ChartInput takes the kind from the visible page and not from the box.
void TGradient_Form::FollowKind() {
    const bool swing = Box_Gradient->currentIndex() == kSwingKind;
    Page_Gradient->setCurrentWidget(swing ? Swing : Gradient);
    Horizontal_Grid->setVisible(swing);
    Vertical_Grid->setVisible(swing);
}

void TGradient_Form::Device_typeCloseUp() {
    Chart->setFocus();
    const int model = Device_type->currentIndex();
    const bool editable = GradientModelEditable(model);
    if (!editable) {
        // The kind has to be forced to zones before FollowKind reads the box below. Clearing the
        // first field also sets its zone temperature back to t0_, through Value_Gradient_1Change.
        Box_Gradient->setCurrentIndex(kZoneKind);
        Value_Gradient[0]->setText("0.0");
    }
    for (std::size_t z = 0; z < Value_Gradient.size(); ++z) {
        Value_Gradient[z]->setEnabled(editable);
        UpDown[z]->setEnabled(editable);
    }
    Box_Gradient->setEnabled(editable);
    FollowKind();
    if (!editable) {
        // The 32-position and 48-well gradients are shown but not edited here.
        Horizontal_Grid->hide();
        Vertical_Grid->hide();
    }
    DrawGradientChart();
}

void TGradient_Form::Box_GradientCloseUp() {
    const int model = Device_type->currentIndex();
    // A model that cannot be edited has no swing, so that choice is turned back to zones before
    // the page and the index follow it.
    if (Box_Gradient->currentIndex() == kSwingKind && !GradientModelEditable(model))
        Box_Gradient->setCurrentIndex(kZoneKind);
    FollowKind();
    if (Box_Gradient->currentIndex() == kSwingKind) {
        // The direction is tested before the strip box, because the box keeps its tick while the
        // vertical swing has it disabled.
        GradientTypeIndex = VerticalGradient->isChecked() ? kGradientVertical
                            : StripGradient->isChecked()  ? kGradientStrip
                                                          : kGradientHorizontal;
    } else {
        GradientTypeIndex = GradientZoneIndex(model);
    }
    DrawGradientChart();
}

// Serves both radio buttons and reads the direction from HorizontGradient alone. The strip box is
// only enabled or disabled, not cleared, so going to vertical and back brings the strip gradient
// back.
void TGradient_Form::HorizontGradientClick() {
    if (HorizontGradient->isChecked()) {
        StripGradient->setEnabled(true);
        GradientTypeIndex = StripGradient->isChecked() ? kGradientStrip : kGradientHorizontal;
    } else {
        StripGradient->setEnabled(false);
        GradientTypeIndex = kGradientVertical;
    }
    DrawGradientChart();
}

void TGradient_Form::StripGradientClick() {
    // Without this test, a change of the box while the vertical swing is chosen would replace the
    // vertical index.
    if (!HorizontGradient->isChecked()) return;
    GradientTypeIndex = StripGradient->isChecked() ? kGradientStrip : kGradientHorizontal;
    DrawGradientChart();
}

// While the field holds no readable number the end equals the level temperature, so the swing is
// drawn flat.
double TGradient_Form::SwingEndValue() const {
    return ReadDottedNumber(VALUE_Gradient->text().toStdString()).value_or(t0_);
}

// On leaving the field the number is limited and written back with one decimal. LimitSwingEnd also
// takes the empty result of an unreadable text, so a number replaces it.
void TGradient_Form::VALUE_GradientExit() {
    const double v = LimitSwingEnd(ReadDottedNumber(VALUE_Gradient->text().toStdString()), t0_);
    VALUE_Gradient->setText(QString::fromStdString(FixedText(v, 1)));
    DrawGradientChart();
}

void TGradient_Form::UpDown_VALGradientChangingEx(int direction) {
    // Steps from the text on display, so a number just typed is the starting point even before the
    // field is left.
    VALUE_Gradient->setText(QString::fromStdString(FixedText(StepSwingEnd(SwingEndValue(), direction, t0_), 1)));
    DrawGradientChart();
}

void TGradient_Form::Value_Gradient_1Change(int tag) {
    QLineEdit* edit = Value_Gradient[static_cast<std::size_t>(tag)];
    const std::string text = edit->text().toStdString();
    // An empty field or a lone minus is a number still being typed: the text is left alone and the
    // zone keeps its last temperature.
    if (text.empty() || text == "-") return;
    const std::string moved = MoveMinusToFront(text);
    if (moved != text) {
        // Without the blocker, setText would send textChanged and call this method again from
        // within itself.
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(moved));
    }
    // Only the temperature is updated per keystroke, unlimited and without a redraw;
    // Value_Gradient_1Exit does both.
    if (const auto value = ReadDottedNumber(moved)) GradientZoneTemps[static_cast<std::size_t>(tag)] = t0_ + *value;
}

void TGradient_Form::Value_Gradient_1Exit(int tag) {
    QLineEdit* edit = Value_Gradient[static_cast<std::size_t>(tag)];
    const double offset = LimitZoneOffset(ReadDottedNumber(edit->text().toStdString()), t0_);
    edit->setText(QString::fromStdString(FixedText(offset, 1)));
    // Needed although setText may already have stored it: when the limited text equals the old
    // one, no textChanged is sent.
    GradientZoneTemps[static_cast<std::size_t>(tag)] = t0_ + offset;
    DrawGradientChart();
}

void TGradient_Form::UpDown1ChangingEx(int tag, int direction) {
    QLineEdit* edit = Value_Gradient[static_cast<std::size_t>(tag)];
    const double current = ReadDottedNumber(edit->text().toStdString()).value_or(0.0);
    const double offset = StepZoneOffset(current, direction, t0_);
    edit->setText(QString::fromStdString(FixedText(offset, 1)));
    GradientZoneTemps[static_cast<std::size_t>(tag)] = t0_ + offset;
    DrawGradientChart();
}

// The page, the index and the fields must agree when this is called. The offset is rounded, not
// the temperature: with t0_ 60.25 an offset of 2.54 becomes 2.5 and the zone 62.75, which matches
// the field at any level temperature.
GradientChartInput TGradient_Form::ChartInput() const {
    GradientChartInput in;
    in.SwingPage = Page_Gradient->currentWidget() == Swing;
    in.Index = GradientTypeIndex;
    in.Model = Device_type->currentIndex();
    in.T0 = t0_;
    in.T1 = SwingEndValue();
    // Offsets are held with one decimal, as the zone edits show them.
    for (std::size_t z = 0; z < GradientZoneTemps.size(); ++z)
        in.ZoneTemps[z] = t0_ + RoundToUnit(GradientZoneTemps[z] - t0_, 0.1);
    return in;
}

void TGradient_Form::DrawGradientChart() {
    // The namespace is needed to reach the free function that computes the chart; the bare name
    // would find this method. The strips must hold at least 12 and 8 texts for the loops below.
    const GradientChart chart = lumora::DrawGradientChart(ChartInput());
    for (int c = 0; c < 12; ++c)
        Horizontal_Grid->item(0, c)->setText(QString::fromStdString(chart.ColumnStrip[static_cast<std::size_t>(c)]));
    for (int r = 0; r < 8; ++r)
        Vertical_Grid->item(r, 0)->setText(QString::fromStdString(chart.RowStrip[static_cast<std::size_t>(r)]));
    Chart->SetChart(chart);
}

// Called by the chart view at the end of its paintEvent, with that painter. It must only draw:
// changing the chart or its angles here would request the next repaint each time.
void TGradient_Form::ChartAfterDraw(QPainter& painter) {
    const GradientChart& chart = Chart->Chart();
    if (!chart.ZoneLabels || Page_Gradient->currentWidget() != Gradient) return;
    QFont font("Times New Roman");
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t z = 0; z < chart.ZoneTemps.size(); ++z) {
        const double t = chart.ZoneTemps[z];
        // A zone is four columns wide, so its middle lies two columns from its left edge: zone 4
        // gives 4 * 1 + 2 = 6. The label stands 2 degrees above the zone's temperature, placed on
        // the front wall for the rear zones too.
        const QPointF p = Chart->FrontPoint(4.0 * static_cast<double>(z % 3) + 1.5 + 0.5, t + 2);
        const QString text = " " + QString::fromStdString(FixedText(t, 1)) + U(" °C");
        // Half the text width is taken off to centre the label, measured in the same font the
        // painter uses.
        painter.drawText(QPointF(p.x() - QFontMetrics(font).horizontalAdvance(text) / 2.0, p.y()), text);
    }
}

void TGradient_Form::Scroll_ElevateChange() { Chart->SetElevation(Scroll_Elevate->value()); }
void TGradient_Form::Scroll_RotateChange() { Chart->SetRotation(Scroll_Rotate->value()); }

void TGradient_Form::Ok_ButtonClick() {
    const GradientResult result = GradientOk(ChartInput());
    GradientLine = result.Line;
    GradientTypeIndex = result.Index;
    grid_.SetCell(column_, row_, result.CellText);
    // Must be set before done, which takes the dialog's result from this flag and not from its
    // argument.
    GradientAccepted = true;
    done(QDialog::Accepted);
}

void TGradient_Form::Cancel_ButtonClick() { done(QDialog::Rejected); }

// QDialog's own accept and reject, the latter also used by Esc, end here too. Ignoring the
// argument means that the dialog counts as accepted only after Ok_ButtonClick has stored the
// result.
void TGradient_Form::done(int) { QDialog::done(GradientAccepted ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora::ui
