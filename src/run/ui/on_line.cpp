/*
 * Builds the page that follows a run: header line, temperature and fluorescence charts, program
 * box and run controls. The constructor fills the message texts, builds the boxes and timers, lays
 * them out, then creates the chart view and installs the event filter last. User actions arrive
 * through the connections made in the Build methods, and mouse and resize events of the charts
 * through eventFilter. What belongs to the surrounding program, such as the current run and the
 * windows to open, is reached through Hosting, whose hooks are tested before they are called.
 */
#include "run/ui/on_line.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "device/instrument_link.h"
#include "platform/ui/qt_text.h"
#include "protocol/run_arrays.h"
#include "run/measurement_kinds.h"
#include "run/ui/multi_chart_panel.h"
#include "run/ui/online_chart_view.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/well_names.h"

namespace lumora {

using ui::Named;
using ui::NamedButton;
using ui::NamedCaptionButton;
using ui::NamedCheckBox;
using ui::NamedLabel;

namespace {

// The button can still be clicked from code and keeps its connections. The explicit hide makes it
// stay hidden when its parent is shown, and the callers leave it out of their layouts.
QPushButton* HiddenButton(QWidget* parent, const char* name) {
    QPushButton* b = NamedButton(parent, name, "");
    b->hide();
    return b;
}

}  // namespace

TOn_Line::TOn_Line(QWidget* parent) : QWidget(parent) {
    setObjectName("On_Line1");
    ui::MarkAsFrame(this);
    // Must come before the panels are built, because BuildPanel3 copies Comments_str into a
    // placeholder. LocalizeMessages repeats the call later with a language file and sets the
    // copied texts again.
    LocalizeOnLineMessages(*this, {});
    BuildPanel3();
    BuildTemperaturePanel();
    BuildFluorPanel();
    BuildProgramBox();
    BuildControlsBox();
    BuildTimers();

    // Panel3, Temperature_Panel and Fluor_Panel grow to the right; GroupBox1 and GroupBox2
    // keep to the right edge, one width for both: at least 270 pixels, more when a caption of
    // the run controls needs it in the interface's language and font.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(Panel3, 0, 0, 1, 2);
    auto* left = new QVBoxLayout;
    // The charts share the free height 2 to 5: of 700 pixels the temperature panel gets 200 and
    // the fluorescence panel 500, unless a minimum height interferes.
    left->addWidget(Temperature_Panel, 2);
    left->addWidget(Fluor_Panel, 5);
    grid->addLayout(left, 1, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1, 3);
    right->addWidget(GroupBox2, 2);
    grid->addLayout(right, 1, 1);
    // Only the left column stretches, so widening the window goes to the charts and the boxes on
    // the right keep their width.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    GroupBox1->setMinimumWidth(270);
    // Ignored drops this box's width hint, so a long program name cannot widen the column.
    // GroupBox2 with its Minimum policy sets the width, as its hint is a lower bound.
    GroupBox1->setSizePolicy(QSizePolicy::Ignored, GroupBox1->sizePolicy().verticalPolicy());
    GroupBox2->setMinimumWidth(270);
    GroupBox2->setSizePolicy(QSizePolicy::Minimum, GroupBox2->sizePolicy().verticalPolicy());

    // The 384 series and mini-charts exist from here on; later updates only refill them.
    for (int t = 0; t < kOnLineSeries; ++t) FluorChart.Series[static_cast<std::size_t>(t)].Title = WellName(t);
    // The view receives this page, so it is created once the plots it works with exist.
    chartView_ = std::make_unique<ui::OnLineChartView>(this);
    // Redrawing hangs on this signal: code that changes chart data emits ChartsChanged and need
    // not know the view.
    connect(this, &TOn_Line::ChartsChanged, chartView_.get(), &ui::OnLineChartView::Schedule);
    // A new QProgressBar holds -1, meaning no progress yet; this gives it a real starting value.
    ProgressBar_Level->setValue(0);
    // Every control exists from here on, so the filter may look at any of them.
    for (QWidget* w : std::initializer_list<QWidget*>{Temperature_Panel, Fluor_Panel, Panel3, GroupBox1, GroupBox2,
                                                      Temperature_Chart, Fluor_Chart, ScrollBox_TextProgram->viewport()})
        w->installEventFilter(this);
}

// Defined here because destroying the unique_ptr chartView_ needs the complete OnLineChartView
// type, which this source includes.
TOn_Line::~TOn_Line() = default;

void TOn_Line::BuildPanel3() {
    Panel3 = Named(new QWidget(this), "Panel3");
    auto* row = new QHBoxLayout(Panel3);
    row->setContentsMargins(4, 2, 4, 2);
    Label11 = NamedLabel(Panel3, "Label11", "Протокол");
    Protocol_Num = NamedLabel(Panel3, "Protocol_Num", "");
    Operator_Label = NamedLabel(Panel3, "Operator_Label", "");
    Date_Label = NamedLabel(Panel3, "Date_Label", "");
    FileNameResult_online = NamedLabel(Panel3, "FileNameResult_online", "");
    FileNameResult_online->setMinimumWidth(120);
    Comments_online = Named(new QLineEdit(Panel3), "Comments_online");
    Comments_online->setPlaceholderText(QString::fromStdString(Comments_str));
    TimeForEnd_0 = NamedLabel(Panel3, "TimeForEnd_0", "0:00:00");
    TimeForEnd_1 = NamedLabel(Panel3, "TimeForEnd_1", "0:00:00");
    for (QLabel* l : {TimeForEnd_0, TimeForEnd_1}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
    }
    // The position in this list is the mode number: it becomes the menu tag and is what
    // TimeMenuClick stores, so reordering the captions changes what a stored mode means.
    const char* items[5] = {"Текущее время", "Время запуска", "До завершения", "С момента запуска", "Время окончания"};
    auto makeTool = [&](const char* name, int label, int initial) {
        auto* tool = Named(new QToolButton(Panel3), name);
        tool->setPopupMode(QToolButton::InstantPopup);
        // Only the caption is set here, not the mode. The starting values of TimeLabelModes have
        // to agree with the 0 and 2 passed below.
        tool->setText(U(items[initial]));
        auto* menu = new QMenu(tool);
        for (int tag = 0; tag < 5; ++tag) {
            QAction* a = menu->addAction(U(items[tag]));
            a->setObjectName(QString("%1_item%2").arg(name).arg(tag));
            // The numbers and the action are captured by value, since makeTool's locals are gone
            // when the menu is used. The caption is read from the action at the click, so it is
            // the one the user saw.
            connect(a, &QAction::triggered, this, [this, label, tag, a] { TimeMenuClick(label, tag, a->text()); });
        }
        // QToolButton does not take ownership of its menu; the menu is deleted because it was
        // created as the button's child.
        tool->setMenu(menu);
        return tool;
    };
    Time_ToolButton1 = makeTool("Time_ToolButton1", 0, 0);
    Time_ToolButton2 = makeTool("Time_ToolButton2", 1, 2);
    Box_Time = Named(new QComboBox(Panel3), "Box_Time");
    Box_Time->hide();
    row->addWidget(Label11);
    row->addWidget(Protocol_Num);
    row->addSpacing(12);
    row->addWidget(NamedLabel(Panel3, "Label12", "Оператор:"));
    row->addWidget(Operator_Label);
    row->addSpacing(12);
    row->addWidget(NamedLabel(Panel3, "Label13", "Дата:"));
    row->addWidget(Date_Label);
    row->addSpacing(12);
    // The file name and the comment field take the row's spare width 1 to 2; the other fields keep
    // their natural width.
    row->addWidget(FileNameResult_online, 1);
    row->addWidget(Comments_online, 2);
    row->addWidget(Time_ToolButton1);
    row->addWidget(TimeForEnd_0);
    row->addWidget(Time_ToolButton2);
    row->addWidget(TimeForEnd_1);
}

void TOn_Line::BuildTemperaturePanel() {
    Temperature_Panel = Named(new QGroupBox(U("  Температурный профиль"), this), "Temperature_Panel");
    auto* layout = new QVBoxLayout(Temperature_Panel);
    layout->setContentsMargins(2, 2, 2, 2);
    Temperature_Chart = Named(new QCustomPlot(Temperature_Panel), "Temperature_Chart");
    Temperature_Chart->setMinimumHeight(120);
    layout->addWidget(Temperature_Chart, 1);
    auto* row = new QHBoxLayout;
    Label_Temperature = NamedLabel(Temperature_Panel, "Label_Temperature", "");
    Label_Temperature->hide();
    ScaleTemp_Button = NamedButton(Temperature_Panel, "ScaleTemp_Button", "Шкала");
    ScaleTemp_Button->setProperty("tag", 1);
    ZoomInT_Button = HiddenButton(Temperature_Panel, "ZoomInT_Button");
    ZoomOutT_Button = HiddenButton(Temperature_Panel, "ZoomOutT_Button");
    AutoT_Button = HiddenButton(Temperature_Panel, "AutoT_Button");
    // Checkable, so that the button can hold an on/off state even though it is hidden.
    AutoT_Button->setCheckable(true);
    row->addWidget(Label_Temperature);
    row->addStretch();
    row->addWidget(ScaleTemp_Button);
    layout->addLayout(row);
    // The blinking mark beside the newest point while the instrument measures.
    Image_Fluor = NamedLabel(Temperature_Chart, "Image_Fluor", "");
    // The mark is a child of the plot and in no layout, so it can be moved freely over the curve.
    // It starts with the picture of channel 0.
    Image_Fluor->setPixmap(ui::StatusPicture(ui::ChannelPictureIndex(0)));
    Image_Fluor->setFixedSize(ui::kChannelPictureSize, ui::kChannelPictureSize);
    Image_Fluor->hide();
    // The number selects the chart for the shared slot: 1 is temperature here, 0 is fluorescence
    // in BuildFluorPanel. The tag properties carry the same numbers.
    connect(ScaleTemp_Button, &QPushButton::clicked, this, [this] { Scale_ButtonClick(1); });
    connect(ZoomInT_Button, &QPushButton::clicked, this, &TOn_Line::ZoomInT_ButtonClick);
    connect(ZoomOutT_Button, &QPushButton::clicked, this, &TOn_Line::ZoomOutT_ButtonClick);
    connect(AutoT_Button, &QPushButton::clicked, this, &TOn_Line::AutoT_ButtonClick);
}

void TOn_Line::BuildFluorPanel() {
    Fluor_Panel = Named(new QGroupBox(U(" Флуоресценция "), this), "Fluor_Panel");
    auto* layout = new QVBoxLayout(Fluor_Panel);
    layout->setContentsMargins(2, 2, 2, 2);
    Fluor_Chart = Named(new QCustomPlot(Fluor_Panel), "Fluor_Chart");
    // Without tracking, Qt reports moves only while a button is held, and the well hint in
    // eventFilter needs the moves made with no button down.
    Fluor_Chart->setMouseTracking(true);
    // Both chart widgets stand in the same layout with equal stretch, and hiding one hands its
    // room to the other. The page starts with the common chart.
    Panel_MultiChart = Named(new ui::MultiChartPanel(Fluor_Panel), "Panel_MultiChart");
    Panel_MultiChart->hide();
    layout->addWidget(Fluor_Chart, 1);
    layout->addWidget(Panel_MultiChart, 1);
    // This label and Nearest_Pump float over the plot outside any layout; eventFilter gives them
    // their place.
    Attention_COAP = NamedLabel(Fluor_Chart, "Attention_COAP", "");
    Attention_COAP->setStyleSheet("color: red; font-weight: bold; background: rgba(255,255,255,200)");
    Attention_COAP->setAlignment(Qt::AlignCenter);
    Attention_COAP->hide();
    Nearest_Pump = NamedLabel(Fluor_Chart, "Nearest_Pump", "");
    Nearest_Pump->setStyleSheet("background: #ffffe1; border: 1px solid gray");
    Nearest_Pump->hide();

    // The channel, scale and window buttons of Panel2 narrow down to their captions when the
    // window is at its smallest.
    Panel2 = Named(new QWidget(Fluor_Panel), "Panel2");
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(0, 0, 0, 0);
    Box_Fluor = Named(new QComboBox(Panel2), "Box_Fluor");
    ui::MakeChannelBox(Box_Fluor, {U("  Fam"), U("  Hex"), U("  Rox"), U("  Cy5"), U("  Cy5.5")}, 2, [this](int c) {
        // Bit c of the mask says whether the run measures channel c. Mask 5 (binary 101) allows
        // channels 0 and 2 and refuses 1; with no run, every channel is allowed.
        return Hosting.Run == nullptr || ((Hosting.Run->Arrays.ChannelMask >> c) & 1) != 0;
    });
    Box_Fluor->setMinimumWidth(100);
    Base_Button = NamedCaptionButton(Panel2, "Base_Button", "Б");
    Base_Button->setCheckable(true);
    Scale_Button = NamedCaptionButton(Panel2, "Scale_Button", "Шкала");
    Scale_Button->setProperty("tag", 0);
    State_Pump = NamedCaptionButton(Panel2, "State_Pump", "Пробирки");
    Histogramma_Button = NamedCaptionButton(Panel2, "Histogramma_Button", "Гистограмма");
    Video_Button = NamedCaptionButton(Panel2, "Video_Button", "Видео");
    Button_MultiChart = NamedCaptionButton(Panel2, "Button_MultiChart", "Планшет");
    UpDown_Marker = Named(new QSpinBox(Panel2), "UpDown_Marker");
    UpDown_Marker->setRange(0, 10);
    // The ranges and values of both spin boxes are set before their valueChanged signals are
    // connected, so building the panel does not call the slots.
    UpDown_Marker->setValue(0);
    UpDown_Marker->setPrefix(U("◦ "));
    UpDown1 = Named(new QSpinBox(Panel2), "UpDown1");
    UpDown1->setRange(1, 10);
    UpDown1->setValue(1);
    UpDown1->setPrefix(U("— "));
    AutoF_Button = HiddenButton(Panel2, "AutoF_Button");
    ZoomOutF_Button = HiddenButton(Panel2, "ZoomOutF_Button");
    ZoomInF_Button = HiddenButton(Panel2, "ZoomInF_Button");
    for (QWidget* w : std::initializer_list<QWidget*>{Box_Fluor, Base_Button, Scale_Button, UpDown_Marker, UpDown1})
        row->addWidget(w);
    row->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{State_Pump, Histogramma_Button, Video_Button, Button_MultiChart})
        row->addWidget(w);
    layout->addWidget(Panel2);

    // activated comes from a user's choice only, so code can set the index without starting this
    // handler. It also fires when the same entry is chosen again.
    connect(Box_Fluor, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Closing the list on a channel the run does not measure puts the last channel back.
        if (Hosting.Run && ((Hosting.Run->Arrays.ChannelMask >> index) & 1) == 0) {
            // Signals are blocked while the index is put back, so listeners do not take the
            // correction for a new choice. With mask 5 and index 1, 5 >> 1 = 2 has its low bit
            // clear, and SelectedChannel is restored.
            const QSignalBlocker block(Box_Fluor);
            Box_Fluor->setCurrentIndex(SelectedChannel);
        }
        Box_FluorSelect();
        Fluor_Panel->setFocus();
    });
    // The button and the channel list share one slot, so switching the button refreshes the page
    // in the same way as choosing a channel.
    connect(Base_Button, &QPushButton::clicked, this, &TOn_Line::Box_FluorSelect);
    connect(Scale_Button, &QPushButton::clicked, this, [this] { Scale_ButtonClick(0); });
    connect(Button_MultiChart, &QPushButton::clicked, this, &TOn_Line::Button_MultiChartClick);
    connect(UpDown_Marker, qOverload<int>(&QSpinBox::valueChanged), this, &TOn_Line::UpDown_MarkerClick);
    connect(UpDown1, qOverload<int>(&QSpinBox::valueChanged), this, &TOn_Line::UpDown1Click);
    connect(AutoF_Button, &QPushButton::clicked, this, &TOn_Line::AutoF_ButtonClick);
    connect(ZoomInF_Button, &QPushButton::clicked, this, &TOn_Line::ZoomInF_ButtonClick);
    connect(ZoomOutF_Button, &QPushButton::clicked, this, &TOn_Line::ZoomOutF_ButtonClick);
    // The returned handler refers to the hook itself and not to a copy, so a hook assigned after
    // this page is built still works. Hosting must therefore live as long as the buttons, and an
    // empty hook makes the click do nothing.
    auto open = [](std::function<void()>& hook) {
        return [&hook] {
            if (hook) hook();
        };
    };
    connect(State_Pump, &QPushButton::clicked, this, open(Hosting.ShowStatePump));
    connect(Histogramma_Button, &QPushButton::clicked, this, open(Hosting.ShowHistogram));
    connect(Video_Button, &QPushButton::clicked, this, open(Hosting.ShowVideo));
}

void TOn_Line::BuildProgramBox() {
    GroupBox1 = Named(new QGroupBox(U("Программа"), this), "GroupBox1");
    auto* layout = new QGridLayout(GroupBox1);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(NamedLabel(GroupBox1, "Label1", "Номер цикла:"), 0, 0);
    NumCycle = NamedLabel(GroupBox1, "NumCycle", "0");
    QFont big = NumCycle->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    NumCycle->setFont(big);
    layout->addWidget(NumCycle, 0, 1);
    Current_Block = NamedLabel(GroupBox1, "Current_Block", "0");
    Current_Block->hide();
    layout->addWidget(NamedLabel(GroupBox1, "Label2", "Программа:"), 1, 0);
    NameProgram_online = NamedLabel(GroupBox1, "NameProgram_online", "");
    layout->addWidget(NameProgram_online, 1, 1);
    layout->addWidget(NamedLabel(GroupBox1, "Label3", "Осталось циклов:"), 2, 0);
    Remained_Cycles = NamedLabel(GroupBox1, "Remained_Cycles", "0");
    layout->addWidget(Remained_Cycles, 2, 1);
    ScrollBox_TextProgram = Named(new QScrollArea(GroupBox1), "ScrollBox_TextProgram");
    ScrollBox_TextProgram->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox_TextProgram->setBackgroundRole(QPalette::Base);
    Image_TextProgram = Named(new QLabel, "Image_TextProgram");
    Image_TextProgram->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox_TextProgram->setWidget(Image_TextProgram);
    // As a child of the picture label, the bar scrolls with the program picture and is placed in
    // the picture's coordinates.
    ProgressBar_Level = Named(new QProgressBar(Image_TextProgram), "ProgressBar_Level");
    ProgressBar_Level->setTextVisible(false);
    ProgressBar_Level->setFixedSize(28, 8);
    ProgressBar_Level->hide();
    layout->addWidget(ScrollBox_TextProgram, 3, 0, 1, 2);
    // The picture's row takes the spare height, while the counters above and the button below keep
    // theirs.
    layout->setRowStretch(3, 1);
    Additional_Info_Button = NamedButton(GroupBox1, "Additional_Info_Button", "Дополнительно");
    layout->addWidget(Additional_Info_Button, 4, 0, 1, 2);
    connect(Additional_Info_Button, &QPushButton::clicked, this, [this] {
        if (Hosting.ShowInformation) Hosting.ShowInformation();
    });
}

void TOn_Line::BuildControlsBox() {
    GroupBox2 = Named(new QGroupBox(U("Управление"), this), "GroupBox2");
    auto* layout = new QGridLayout(GroupBox2);
    layout->setContentsMargins(4, 4, 4, 4);
    PausaContinue_Button = NamedButton(GroupBox2, "PausaContinue_Button", "Пауза");
    PausaContinue_Button->setToolTip(U("Приостановить выполнение программы"));
    Stop_Button = NamedButton(GroupBox2, "Stop_Button", "Стоп");
    Stop_Button->setToolTip(U("Закончить выполнение программы"));
    layout->addWidget(PausaContinue_Button, 0, 0, 1, 2);
    layout->addWidget(Stop_Button, 0, 2, 1, 2);
    Sts_EditCurrentBlock = NamedCheckBox(GroupBox2, "Sts_EditCurrentBlock", "Разрешить изменение текущего блока");
    layout->addWidget(Sts_EditCurrentBlock, 1, 0, 1, 4);
    Label7 = NamedLabel(GroupBox2, "Label7", "Добавить");
    Edit1 = Named(new QSpinBox(GroupBox2), "Edit1");
    Edit1->setRange(0, 99);
    Edit1->setValue(0);
    Label9 = NamedLabel(GroupBox2, "Label9", "циклов");
    Add_Button = NamedButton(GroupBox2, "Add_Button", "Добавить");
    layout->addWidget(Label7, 2, 0);
    layout->addWidget(Edit1, 2, 1);
    layout->addWidget(Label9, 2, 2);
    layout->addWidget(Add_Button, 2, 3);
    Label10 = NamedLabel(GroupBox2, "Label10", "оставшиеся циклы");
    Skip_Button = NamedButton(GroupBox2, "Skip_Button", "Пропустить");
    layout->addWidget(Label10, 3, 0, 1, 3);
    layout->addWidget(Skip_Button, 3, 3);
    Off_Device = NamedCheckBox(GroupBox2, "Off_Device", "Выключить прибор по завершении амплификации");
    layout->addWidget(Off_Device, 4, 0, 1, 4);
    View_Analyse = NamedButton(GroupBox2, "View_Analyse", "Анализ");
    layout->addWidget(View_Analyse, 5, 0, 1, 4);
    // Row 6 is empty and takes the spare height, which keeps the controls together at the top.
    layout->setRowStretch(6, 1);
    // The controls that change the current block start disabled, while the Sts_EditCurrentBlock
    // check box stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label9, Label10, Edit1, Add_Button, Skip_Button})
        w->setEnabled(false);
    Off_Device->setEnabled(false);
    connect(PausaContinue_Button, &QPushButton::clicked, this, &TOn_Line::PausaContinue_ButtonClick);
    connect(Stop_Button, &QPushButton::clicked, this, &TOn_Line::Stop_ButtonClick);
    // clicked is used for the check boxes rather than toggled, so setting their state from code
    // does not run the slot.
    connect(Sts_EditCurrentBlock, &QCheckBox::clicked, this, &TOn_Line::Sts_EditCurrentBlockClick);
    connect(Skip_Button, &QPushButton::clicked, this, &TOn_Line::Skip_ButtonClick);
    connect(Add_Button, &QPushButton::clicked, this, &TOn_Line::Add_ButtonClick);
    connect(Off_Device, &QCheckBox::clicked, this, &TOn_Line::Off_DeviceClick);
    connect(View_Analyse, &QPushButton::clicked, this, &TOn_Line::View_AnalyseClick);
}

// The timers get an interval and a slot but are not started here. Once started they repeat until
// stopped: Timer_Regime, at 500 ms, fires twice a second.
void TOn_Line::BuildTimers() {
    auto timer = [this](const char* name, int ms, void (TOn_Line::*slot)()) {
        auto* t = Named(new QTimer(this), name);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, slot);
        return t;
    };
    Timer_Fluor = timer("Timer_Fluor", 300, &TOn_Line::Timer_FluorTimer);
    Timer_OffHint_OnLine = timer("Timer_OffHint_OnLine", 2500, &TOn_Line::Timer_OffHint_OnLineTimer);
    Timer_Regime = timer("Timer_Regime", 500, &TOn_Line::Timer_RegimeTimer);
    Timer_AttentionCOAP = timer("Timer_AttentionCOAP", 1000, &TOn_Line::Timer_AttentionCOAPTimer);
    Timer_Level = timer("Timer_Level", 1000, &TOn_Line::Timer_LevelTimer);
}

// Returning true swallows an event and false lets the watched widget handle it too. Mouse presses
// and moves therefore still reach the plot after this page has used them.
bool TOn_Line::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A new viewport size changes the room for the program picture, so it is drawn again.
    if (watched == ScrollBox_TextProgram->viewport() && type == QEvent::Resize) {
        DrawRunProgram(0);
        return false;
    }
    auto* box = qobject_cast<QGroupBox*>(watched);
    if (box && (type == QEvent::Enter || type == QEvent::Leave)) {
        // The box under the pointer is drawn flat; the two chart boxes name themselves in navy.
        const bool inside = type == QEvent::Enter || box->rect().contains(box->mapFromGlobal(QCursor::pos()));
        // A Leave can arrive while the pointer is still within the box's rectangle. The flat look
        // is then kept, which avoids flicker.
        if (type == QEvent::Leave && inside) return false;
        box->setFlat(inside);
        if (box == Temperature_Panel || box == Fluor_Panel)
            box->setStyleSheet(inside ? "QGroupBox { color: navy; }" : "QGroupBox { color: black; }");
        return false;
    }
    if (watched == Fluor_Chart) {
        // The wheel is swallowed here and for Temperature_Chart below, so it never reaches the
        // plots' own wheel handling.
        if (type == QEvent::Wheel) return true;
        if (type == QEvent::Resize) {
            // The warning is a band 40 pixels high across the middle: in a chart 300 high it
            // covers 130 to 170. It must follow each resize because no layout places it.
            Attention_COAP->setGeometry(0, Fluor_Chart->height() / 2 - 20, Fluor_Chart->width(), 40);
            return false;
        }
        if (type == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            // Both corners start at the press point, so a drag begins with no extent. Any button
            // sets dragging_, but the move branch draws the rectangle only while the left one is
            // held.
            dragStart_ = dragNow_ = e->position().toPoint();
            dragging_ = true;
            if (e->button() == Qt::LeftButton) {
                // A negative result means that no curve lies at this point; the press then only
                // starts a drag.
                const int tube = chartView_->TubeAt(dragStart_);
                if (tube >= 0) FluorSeriesClick(tube);
            }
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            dragging_ = false;
            // An empty optional removes the rectangle, and the release of any button ends the
            // drag.
            chartView_->SetDragRect(std::nullopt);
            return false;
        }
        if (type == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (dragging_ && (e->buttons() & Qt::LeftButton)) {
                dragNow_ = e->position().toPoint();
                chartView_->SetDragRect(QRect(dragStart_, dragNow_));
            } else if (e->buttons() == Qt::NoButton) {
                const std::string readout = CurveReadout(e->position().toPoint());
                // An empty readout or one containing "___" names no curve, so the hint disappears.
                // Otherwise the text up to the first space is shown: "P24 1" gives "P24", and a
                // readout without a space is shown whole.
                if (readout.find("___") != std::string::npos || readout.empty()) {
                    Nearest_Pump->hide();
                } else {
                    // The whole label: a well of a 384-well plate has up to three characters.
                    Nearest_Pump->setText(QString::fromStdString(readout.substr(0, readout.find(' '))));
                    Nearest_Pump->adjustSize();
                    // The position is in the chart's coordinates, as the label is its child. The
                    // offset of 14 pixels keeps the label from under the pointer, where it would
                    // take the mouse moves away from the chart.
                    Nearest_Pump->move(e->position().toPoint() + QPoint(14, 14));
                    Nearest_Pump->show();
                    Nearest_Pump->raise();
                }
            }
            return false;
        }
    }
    if (watched == Temperature_Chart && type == QEvent::Wheel) return true;
    return QWidget::eventFilter(watched, event);
}

// Can be called again for another language. The widgets hold copies of the strings, so each copy
// made at construction is set again here; the axis title appears at the plot's next replot.
void TOn_Line::LocalizeMessages(const std::filesystem::path& languageFile) {
    LocalizeOnLineMessages(*this, languageFile);
    // The chart was made before the texts were read.
    Fluor_Chart->xAxis->setLabel(QString::fromStdString(BottomAxisTitle));
    Comments_online->setPlaceholderText(QString::fromStdString(Comments_str));
}

// Supplies the plate geometry and a way to name tubes, and leaves finding the curve at the pixel
// to the chart view.
std::string TOn_Line::CurveReadout(const QPoint& pixel) const {
    const TMainFormState& m = MainForm();
    const PlateGeometry plate{m.TubeCount, m.PlateRows, m.PlateColumns};
    // The labels of the run's own protocol arrays, in the analysis frame's label mode.
    const TubeLabelFunction label = [plate](int tube, int mode) -> std::optional<std::string> {
        // The tube must lie within both the plate and the protocol arrays, since the arrays are
        // indexed directly below. Outside them the function answers with no label.
        if (tube < 0 || tube >= plate.TubeCount || tube >= kProtocolCapacity) return std::nullopt;
        const auto t = static_cast<std::size_t>(tube);
        // Mode 0 gives the well name, 1 the tube's number from Run_NumPump and 2 its text from the
        // first list of Run_InfoPump. An unknown mode gives no label.
        switch (mode) {
            case 0: return WellName(tube, plate);
            case 1: return std::to_string(Run_NumPump[t]);
            case 2: return Run_InfoPump[0][t];
            default: return std::nullopt;
        }
    };
    // Without a TubeLabelMode hook the mode is 0, so tubes are named by their wells.
    return chartView_->CurveReadout(pixel, m.TubeCount, Hosting.TubeLabelMode ? Hosting.TubeLabelMode() : 0, plate, label);
}

int TOn_Line::DeviceType() const { return MainForm().DeviceType; }

// isVisible is also false while a parent is hidden, so a page behind another one does not count as
// shown.
bool TOn_Line::OnLinePageShown() const { return isVisible(); }

// Label 0 means the first time field and any other value the second, so the array index stays 0 or
// 1. The mode is only stored here; the time text itself is not rewritten.
void TOn_Line::TimeMenuClick(int label, int mode, const QString& caption) {
    (label == 0 ? Time_ToolButton1 : Time_ToolButton2)->setText(caption);
    TimeLabelModes[static_cast<std::size_t>(label == 0 ? 0 : 1)] = mode;
}

}  // namespace lumora
