// The frame's layout: the chart side with its strips, overlays and vertical tool bar, the grid
// side with the result pages, the sliding tool panels, the view-mode and chart menus, and the
// connections of every control to its handler.
#include "workspace/ui/analysis_pcr.h"

#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <map>

#include <qcustomplot.h>

#include "analysis/ui/analysis_result_form.h"
#include "shell/channel_masks.h"
#include "shell/ui/qt_colour.h"
#include "shell/well_names.h"
#include "workspace/frame_tools.h"
#include "workspace/processing_controls.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

// MakeAvailable in the export file clears this property by the same literal text, so both places
// have to change together.
constexpr const char* kUnavailable = "lumora_unavailable";

// A command whose handler is connected later (or never, as the database tools): present,
// disabled and marked so.
void MarkUnavailable(QWidget* control) {
    // Disabling a container disables its children as well in Qt, which is how the whole database
    // tool bar is switched off by one call in BuildToolPanels.
    control->setEnabled(false);
    control->setProperty(kUnavailable, true);
}

// Fluor_TypeDrawItem: the item text after four blanks, centred (the all-channels item to the
// right), on the selection colour or the tool-tip colour, with the channel marks on the left.
class FluorTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? QColor(128, 128, 192) : ToQColor(kColorInfoBk));
        // Draws one channel mark, a 9 by 9 box from 4 pixels above the middle of the row to 4
        // below it. It leaves the painter's pen black, so the text colour has to be set after the
        // marks are drawn.
        const auto mark = [&](int channel, int x) {
            const QRect box(option.rect.left() + x, option.rect.center().y() - 4, 9, 9);
            p->fillRect(box, ToQColor(ChannelColor[static_cast<std::size_t>(channel)]));
            p->setPen(Qt::black);
            p->drawRect(box);
        };
        const int item = index.row();
        // The row of a single-channel item is used directly as the index into ChannelColor, so the
        // items of Fluor_Type must keep the order of the channel numbers. The all-channels item
        // shows a mark for each channel, 11 pixels apart: channel 0 starts at 0, channel 3 at 33.
        if (item < kAllChannelsItem) mark(item, 6);
        else
            for (int c = 0; c < kChannelCount; ++c) mark(c, 11 * c);
        p->setPen(selected ? Qt::white : Qt::black);
        const Qt::Alignment align = (item == kAllChannelsItem ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
        p->drawText(option.rect.adjusted(0, 0, -2, 0), align | Qt::TextSingleLine, "    " + index.data().toString());
        p->restore();
    }
};

// The owner-drawn lists of the frame: the selection colours, silver for items that cannot be
// chosen, left-aligned in the open list.
class ListItemDelegate : public QStyledItemDelegate {
public:
    using Look = std::function<void(int item, QString& text, bool& enabled, bool& italic)>;
    // Both functions may be left empty: without a look the items are drawn plain and enabled, as
    // for Fluor_o, and without a height the standard size is kept. They run at each paint or
    // measuring, so whatever they capture has to live as long as the list.
    ListItemDelegate(QObject* parent, Look look, std::function<int(int)> height = {})
        : QStyledItemDelegate(parent), look_(std::move(look)), height_(std::move(height)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QString text = index.data().toString();
        bool enabled = true;
        bool italic = false;
        // The look function may change the text and clear the enabled flag, so it has to run
        // before the selection is worked out. An item it disables is then drawn silver on the
        // ordinary ground even when the list has it selected.
        if (look_) look_(index.row(), text, enabled, italic);
        const bool selected = (option.state & QStyle::State_Selected) && enabled;
        p->save();
        p->fillRect(option.rect, selected ? QColor(128, 128, 192) : ToQColor(kColorInfoBk));
        p->setPen(selected ? Qt::white : (enabled ? Qt::black : QColor(192, 192, 192)));
        QFont font = option.font;
        if (italic) {
            font.setItalic(true);
            // Italic items are one point smaller, 9 becoming 8. The floor of 1 is there because
            // QFont accepts only sizes above zero.
            font.setPointSize(std::max(font.pointSize() - 1, 1));
        }
        p->setFont(font);
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced; the width stays the one the base class measured from the
        // text.
        if (height_) size.setHeight(height_(index.row()));
        return size;
    }

private:
    Look look_;
    std::function<int(int)> height_;
};

// Analysis_PagesDrawItem: the chosen page yellow, the others grey, no text; the text of the
// item drawn goes to the caption of the strip (Panel4's hint).
class PagesItemDelegate : public QStyledItemDelegate {
public:
    // The strip is borrowed, not owned. In BuildChartStrips it is the parent of the list that owns
    // this delegate, so it outlives the delegate.
    PagesItemDelegate(QObject* parent, QWidget* strip) : QStyledItemDelegate(parent), strip_(strip) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->fillRect(option.rect, (option.state & QStyle::State_Selected) ? QColor(Qt::yellow) : QColor(209, 209, 209));
        // The tip is set as a side effect of painting, so it follows whichever item was drawn
        // last. In the closed state the standard combo box does not use the item delegate, so this
        // happens while the list is open.
        strip_->setToolTip(index.data().toString());
    }

private:
    QWidget* strip_;
};

// The common maker of the small flat buttons. The parent owns the result. The object name is more
// than a label: some handlers are given it to tell which button was pressed, and others look a
// button up by it.
QToolButton* StripButton(QWidget* parent, const char* name, const QString& text, const QString& hint, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

// Builds the two sides of the frame in an order the steps depend on. The strips need Panel3 and
// Panel4, the overlays need Fluor_Chart as parent, and the tool panels fill Panel_Instr and later
// add a button to the layout BuildChartStrips gave Panel3. BaseLine_Button, Tool_Fit,
// ANorm_Button, TypeANALYSIS and PopupMenu_LastResult are only used here, so they must exist
// before the call.
void TAnalysisPCR::BuildViews(QWidget* area) {
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, area);
    row->addWidget(splitter);

    Chart_Box = new QFrame(splitter);
    Chart_Box->setObjectName("Chart_Box");
    Chart_Box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The filter on this box and on Grid_Box drives the hover look in eventFilter; on this one it
    // also hides the Nearest_Pump label when the mouse leaves.
    Chart_Box->installEventFilter(this);
    auto* chartSide = new QVBoxLayout(Chart_Box);
    chartSide->setContentsMargins(2, 2, 2, 2);
    Panel4 = new QWidget(Chart_Box);
    Panel4->setObjectName("Panel4");
    chartSide->addWidget(Panel4);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    Fluor_Chart = new QCustomPlot(Chart_Box);
    Fluor_Chart->setObjectName("Fluor_Chart");
    Fluor_Chart->setMinimumSize(300, 220);
    // With this policy Qt emits customContextMenuRequested, which ConnectControls answers with
    // PopupMenu_FluorChart; under the default policy that signal would not come.
    Fluor_Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, a widget gets move events only while a button is held, and the handler of
    // mouseMove would miss plain hovering.
    Fluor_Chart->setMouseTracking(true);
    middle->addWidget(Fluor_Chart, 1);
    Panel_Instr = new QFrame(Chart_Box);
    Panel_Instr->setObjectName("Panel_Instr");
    // The width comes from the tool buttons: 25 pixels each and a margin of 1 on both sides, as
    // BuildToolPanels sets them, make 27. Change the three values together.
    Panel_Instr->setFixedWidth(27);
    middle->addWidget(Panel_Instr);
    chartSide->addLayout(middle, 1);
    Panel3 = new QWidget(Chart_Box);
    Panel3->setObjectName("Panel3");
    chartSide->addWidget(Panel3);
    BuildChartStrips();
    BuildChartOverlays();
    BuildPlateMap();

    Grid_Box = new QFrame(splitter);
    Grid_Box->setObjectName("Grid_Box");
    Grid_Box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Grid_Box->installEventFilter(this);
    auto* gridSide = new QVBoxLayout(Grid_Box);
    gridSide->setContentsMargins(2, 2, 2, 2);
    Page_Result = new QTabWidget(Grid_Box);
    Page_Result->setObjectName("Page_Result");
    Ct_result = new QWidget(Page_Result);
    Ct_result->setObjectName("Ct_result");
    auto* page = new QVBoxLayout(Ct_result);
    page->setContentsMargins(0, 0, 0, 0);
    Box_AllChannel = new QComboBox(Ct_result);
    Box_AllChannel->setObjectName("Box_AllChannel");
    // The row of dashes is an ordinary item and takes index 1, so the three real choices are the
    // items 0, 2 and 3. Code that reads the index has to count the dashes.
    Box_AllChannel->addItems({QString::fromUtf8("   Ct всех каналов"), QString(30, '-'), QString::fromUtf8("   Нормировка"),
                              QString::fromUtf8("   Стандарты")});
    Box_AllChannel->hide();
    page->addWidget(Box_AllChannel);
    // The view gets the address of ResultTable, so the grid shows the frame's own table and the
    // table has to stay in place while the view lives.
    Grid_Result = new ui::ResultGridView(&ResultTable, Ct_result);
    page->addWidget(Grid_Result);
    // This page is added to the empty tab widget and so gets index 0. The currentChanged handler
    // in ConnectControls relies on that when it enables OnlySelectPump.
    Page_Result->addTab(Ct_result, QString::fromUtf8("Результаты"));
    gridSide->addWidget(Page_Result, 1);
    auto* foot = new QHBoxLayout;
    RejimeData_Button = StripButton(Grid_Box, "RejimeData_Button", QString::fromUtf8("Режимы просмотра данных"),
                                    QString::fromUtf8("Режимы просмотра данных"), false);
    View_Program = StripButton(Grid_Box, "View_Program", QString::fromUtf8("Протокол"),
                               QString::fromUtf8("Перейти к протоколу"), false);
    foot->addWidget(RejimeData_Button);
    foot->addStretch();
    foot->addWidget(View_Program);
    gridSide->addLayout(foot);
    splitter->addWidget(Chart_Box);
    splitter->addWidget(Grid_Box);
    // The stretch factors share out width the window gains: of 100 more pixels the chart side gets
    // about 60 and the grid side about 40.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    chartView_ = new ui::FluorChartView(Fluor_Chart, &Chart);
    // The hook runs after the view has drawn and leads back into the frame. Like the cell painter
    // below it captures this, so the views must not call it once the frame is gone.
    chartView_->SetAfterDraw([this] { Fluor_ChartAfterDraw(); });
    gridMeter_ = std::make_unique<ui::QtCellTextMeter>(Grid_Result);
    Grid_Result->SetCellPainter([this](int col, int row, const CellRect& rect, bool selected) {
        // While the analysis runs its worker owns the frame's results: only the stored texts show.
        if (ui::AnalysisFormOpen.load()) return std::vector<CellPaintStep>{};
        return Grid_ResultDrawCell(GridPaintContext(), col, row, rect, selected);
    });
    // The remaining builders come last because they add to what stands above: the result pages to
    // Page_Result, the tools to Panel_Instr and Panel3. BuildMenus makes the actions that several
    // of those tools mirror, and ConnectControls joins the two afterwards.
    BuildResultPages();
    SizeResultGrid();
    BuildToolPanels();
    BuildMenus();
}

void TAnalysisPCR::BuildChartStrips() {
    auto* strip = new QHBoxLayout(Panel4);
    strip->setContentsMargins(0, 0, 0, 0);
    Analysis_Pages = new QComboBox(Panel4);
    Analysis_Pages->setObjectName("Analysis_Pages");
    // The place in this list is the analysis number: entry 19 is Cp_All and entry 13 HLA_DQx, the
    // same 19 and 13 that the export commands test in Selection.CurrentAnalysis. New names may
    // only go at the end, with the array size raised; one put in between would shift the meaning
    // of all that follow.
    static constexpr std::array<const char*, 21> pageItems{
        "Качественный анализ ПЦР", "Определение относительной концентрации", "Определение абсолютной концентрации",
        "Кривая плавления", "Определение содержания ГМИ", "Анализ мутаций", "Ct для всех каналов",
        "Анализ мутаций - кривая плавления", "Орвелл", "Анализ мутаций - кривая плавления(old)", "Биоценоз",
        "Qualitate_Package", "HPV_Package", "HLA_DQx", "AZF", "RHD", "Gender", "Mutation_MC_Standart",
        "Immunity_Package", "Cp_All", "Cp_All_My"};
    for (const char* item : pageItems) Analysis_Pages->addItem(QString::fromUtf8(item));
    Analysis_Pages->setItemDelegate(new PagesItemDelegate(Analysis_Pages, Panel4));
    // The list is hidden at the start but still filled, so its items and its current index can be
    // used while nobody sees it.
    Analysis_Pages->hide();
    Cp_Ct_Method = new QComboBox(Panel4);
    Cp_Ct_Method->setObjectName("Cp_Ct_Method");
    Cp_Ct_Method->setFixedWidth(235);
    Cp_Ct_Method->setToolTip(QString::fromUtf8("Метод применяемого анализа"));
    for (const std::string& item : MethodListItems(false, {})) Cp_Ct_Method->addItem(QString::fromStdString(item));
    // The list opens on item 3, while RawDataView in the export file treats item 0 as the raw-data
    // method. The call is made before ConnectControls, and the handler hangs on activated, which a
    // change from code does not emit anyway.
    Cp_Ct_Method->setCurrentIndex(3);
    Cp_Ct_Method->setItemDelegate(new ListItemDelegate(Cp_Ct_Method, [this](int item, QString& text, bool& enabled, bool&) {
        // Item 1 is drawn silver and keeps its text as it is. The others are trimmed before three
        // blanks are put in front, so an item that already comes indented is not indented twice.
        enabled = item != 1;
        if (enabled) text = "   " + text.trimmed();
        (void)this;
    }));
    Fluor_Type = new QComboBox(Panel4);
    Fluor_Type->setObjectName("Fluor_Type");
    // The order is that of the channel numbers, with the all-channels item last, because
    // FluorTypeDelegate picks the colour by row.
    Fluor_Type->addItems({"   Fam", "   Hex", "   Rox", "   Cy5", "   Cy5.5", "...  "});
    Fluor_Type->setItemDelegate(new FluorTypeDelegate(Fluor_Type));
    Fluor_Type->setMinimumWidth(110);
    Source_Data = new QToolButton(Panel4);
    Source_Data->setObjectName("Source_Data");
    Source_Data->setCheckable(true);
    Source_Data->setText(QString::fromUtf8("Обработка"));
    Source_Data->setToolTip(QString::fromUtf8("Обработанные данные (нажата) или исходные данные измерений"));
    // These three buttons were made elsewhere and only move here. QWidget::setParent hides a
    // widget, so without show they would stay invisible in the strip.
    for (QToolButton* b : {BaseLine_Button, Tool_Fit, ANorm_Button}) {
        b->setParent(Panel4);
        b->show();
    }
    strip->addWidget(Analysis_Pages);
    strip->addWidget(Cp_Ct_Method);
    strip->addWidget(Fluor_Type);
    strip->addWidget(Source_Data);
    strip->addWidget(BaseLine_Button);
    strip->addWidget(Tool_Fit);
    strip->addWidget(ANorm_Button);
    strip->addStretch();

    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    // Close together, so that the strip asks of the chart side no more than its controls need.
    bottom->setSpacing(3);
    Auto_Button = StripButton(Panel3, "Auto_Button", "On", QString::fromUtf8("Автоматический масштаб"), true);
    Auto_Button->setChecked(true);
    ZoomIn_Button = StripButton(Panel3, "ZoomIn_Button", "+", QString::fromUtf8("Расширить шкалу значений"), false);
    ZoomOut_Button = StripButton(Panel3, "ZoomOut_Button", "-", QString::fromUtf8("Сузить шкалу значений"), false);
    // The spinners go one step past their limits, so that the handlers can refuse the step.
    UpDown_Marker = new QSpinBox(Panel3);
    UpDown_Marker->setObjectName("UpDown_Marker");
    // With the extra step on both sides the real marker sizes are 0 to 10. At 10 a further step
    // gives 11, which the spinner accepts and passes to UpDown_MarkerChanging; with a range ending
    // at 10 the handler would not hear of the attempt.
    UpDown_Marker->setRange(-1, 11);
    UpDown_Marker->setValue(0);
    UpDown_Marker->setToolTip(QString::fromUtf8("Изменить размер маркера"));
    UpDown_Line = new QSpinBox(Panel3);
    UpDown_Line->setObjectName("UpDown_Line");
    // Here the allowed widths are 1 to 10, with 0 and 11 as the steps to refuse. Range and value
    // are set before ConnectControls, so the handlers do not run while the strip is being built.
    UpDown_Line->setRange(0, 11);
    UpDown_Line->setValue(1);
    UpDown_Line->setToolTip(QString::fromUtf8("Изменить толщину линии"));
    Scale_Analysis = StripButton(Panel3, "Scale_Analysis", QString::fromUtf8("Шкала"), QString::fromUtf8("Масштаб осей"), false);
    Log_Y = new QCheckBox(QString::fromUtf8("Log Y"), Panel3);
    Log_Y->setObjectName("Log_Y");
    Label_Coordinate = new QLabel(Panel3);
    Label_Coordinate->setObjectName("Label_Coordinate");
    // Room for a read-out of the chart's range ("x=" cycles, "y=" fluorescence), no more, so
    // that a narrow window leaves the results grid its width.
    Label_Coordinate->setMinimumWidth(Label_Coordinate->fontMetrics().horizontalAdvance("x=99.9 y=99,999") + 6);
    auto* markerLabel = new QLabel(QString::fromUtf8("Маркер"), Panel3);
    markerLabel->setObjectName("Label4");
    auto* lineLabel = new QLabel(QString::fromUtf8("Линия"), Panel3);
    lineLabel->setObjectName("Label5");
    // The list type is spelled out because the controls have different classes, and a bare braced
    // list of different pointer types has no common type the loop could deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{Auto_Button, ZoomIn_Button, ZoomOut_Button, UpDown_Marker, markerLabel,
                                                      UpDown_Line, lineLabel, Scale_Analysis, Log_Y})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(Label_Coordinate);
}

// Makes the widgets that float over the plot. They are children of the chart without a layout
// there, so each group is sized by adjustSize and its position has to be set by whoever shows it.
// They all start hidden.
void TAnalysisPCR::BuildChartOverlays() {
    QWidget* chart = Fluor_Chart;
    const auto label = [chart](QLabel*& l, const char* name) {
        l = new QLabel(chart);
        l->setObjectName(name);
        // These labels lie over the curves, so they let the mouse through; otherwise the chart
        // would lose moves and clicks wherever one of them stands.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->hide();
    };
    label(Mutation_text0, "Mutation_text0");
    label(Mutation_text1, "Mutation_text1");
    label(Mutation_text2, "Mutation_text2");
    label(Mutation_X, "Mutation_X");
    label(Nearest_Pump, "Nearest_Pump");
    Nearest_Pump->setStyleSheet("background: #FFFFE1; border: 1px solid gray; padding: 1px;");
    Label_TestedVer = new QLabel(QString::fromUtf8("Тестирование"), chart);
    Label_TestedVer->setObjectName("Label_TestedVer");
    Label_TestedVer->setStyleSheet("color: silver; font-size: 20pt;");
    // Unlike the labels above, this one takes the mouse itself, since eventFilter lets the user
    // drag it.
    Label_TestedVer->installEventFilter(this);
    Label_TestedVer->hide();

    // The relative-concentration panel.
    Panel_AdditionAnalysis = new QGroupBox(QString::fromUtf8(" Относительная концентрация "), chart);
    Panel_AdditionAnalysis->setObjectName("Panel_AdditionAnalysis");
    // A child widget is transparent by default, and the curves would show through the panel's
    // controls without its own background. The other group boxes on the chart are filled for the
    // same reason.
    Panel_AdditionAnalysis->setAutoFillBackground(true);
    auto* rel = new QGridLayout(Panel_AdditionAnalysis);
    rel->setContentsMargins(4, 2, 4, 2);
    Type_relativeC = new ui::RadioGroup(Panel_AdditionAnalysis);
    Type_relativeC->setObjectName("Type_relativeC");
    Type_relativeC->setToolTip(QString::fromUtf8("Критерий выбора базовой пробирки"));
    Type_relativeC->SetItems({"max Cp", "min Cp", QString::fromUtf8("свой выбор   ")});
    Type_relativeC->SetItemIndex(0);
    Relative_Pump = new QComboBox(Panel_AdditionAnalysis);
    Relative_Pump->setObjectName("Relative_Pump");
    Fluor_o = new QComboBox(Panel_AdditionAnalysis);
    Fluor_o->setObjectName("Fluor_o");
    Fluor_o->addItems({"Fam", "Hex", "Rox", "Cy5", "Cy5.5"});
    Fluor_o->setItemDelegate(new ListItemDelegate(Fluor_o, {}));
    Relative_Pump->hide();
    Fluor_o->hide();
    auto* effLabel = new QLabel(QString::fromUtf8("E (%)  = "), Panel_AdditionAnalysis);
    effLabel->setObjectName("Label_Eff");
    Edit_Eff = new QLineEdit("100", Panel_AdditionAnalysis);
    Edit_Eff->setObjectName("Edit_Eff");
    Edit_Eff->setToolTip(QString::fromUtf8("Эффективность ПЦР"));
    Edit_Eff->setFixedWidth(40);
    Edit_Eff->installEventFilter(this);
    UpDown_Eff = new QScrollBar(Qt::Vertical, Panel_AdditionAnalysis);
    UpDown_Eff->setObjectName("UpDown_Eff");
    // The range has to come before the value. A new scroll bar goes from 0 to 99, so a value of
    // 100 set first would be cut to 99 and would no longer agree with the "100" in Edit_Eff. The
    // same order holds for CoefScale below.
    UpDown_Eff->setRange(kMinEfficiency, kMaxEfficiency);
    // A vertical scroll bar has its smallest value at the top; turned round, the larger values are
    // at the top, as one expects of an up and down control beside a number.
    UpDown_Eff->setInvertedAppearance(true);
    UpDown_Eff->setValue(100);
    UpDown_Eff->setFixedSize(16, 22);
    close_Button = StripButton(Panel_AdditionAnalysis, "close_Button", "x", QString::fromUtf8("Закрыть"), false);
    max_Button = StripButton(Panel_AdditionAnalysis, "max_Button", QString::fromUtf8("▾"), QString::fromUtf8("Развернуть"), false);
    min_Button = StripButton(Panel_AdditionAnalysis, "min_Button", QString::fromUtf8("▴"), QString::fromUtf8("Свернуть"), false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(min_Button);
    buttons->addWidget(max_Button);
    buttons->addWidget(close_Button);
    rel->addLayout(buttons, 0, 0, 1, 4);
    rel->addWidget(Type_relativeC, 1, 0, 1, 4);
    rel->addWidget(Fluor_o, 2, 0);
    rel->addWidget(Relative_Pump, 2, 1);
    rel->addWidget(effLabel, 3, 0);
    rel->addWidget(Edit_Eff, 3, 1);
    rel->addWidget(UpDown_Eff, 3, 2);
    // The size is taken while Relative_Pump and Fluor_o are hidden, and a layout leaves out hidden
    // widgets, so the panel is made for its smaller form. Showing the two lists calls for a new
    // size.
    Panel_AdditionAnalysis->adjustSize();
    Panel_AdditionAnalysis->hide();

    // The channel buttons and the display scale of the all-channels view.
    Panel_allFluor = new QWidget(chart);
    Panel_allFluor->setObjectName("Panel_allFluor");
    auto* channels = new QHBoxLayout(Panel_allFluor);
    channels->setContentsMargins(0, 0, 0, 0);
    channels->setSpacing(1);
    static constexpr std::array<const char*, 5> buttonNames{"Button_fam", "Button_hex", "Button_rox", "Button_cy5", "Button_cy55"};
    static constexpr std::array<const char*, 5> channelNames{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    // One loop makes the buttons in channel order, so the index in Channel_Button is the channel
    // number that ConnectControls later gives to the handler. The name tables hold five entries,
    // and kChannelCount must not go beyond them.
    for (int c = 0; c < kChannelCount; ++c) {
        auto* b = StripButton(Panel_allFluor, buttonNames[static_cast<std::size_t>(c)],
                              QString::fromUtf8(channelNames[static_cast<std::size_t>(c)]), {}, true);
        // The first two channels, Fam and Hex, start switched on. The scale buttons below are
        // enabled by the same condition, so at the start only a channel in view can be scaled; the
        // two conditions belong together.
        b->setChecked(c < 2);
        b->setFixedHeight(16);
        b->setStyleSheet(QString("QToolButton:checked { background: %1; }").arg(ToQColor(ChannelColor[static_cast<std::size_t>(c)]).name()));
        Channel_Button[static_cast<std::size_t>(c)] = b;
        channels->addWidget(b);
    }
    Panel_allFluor->adjustSize();
    Panel_allFluor->hide();
    Scale_Box = new QGroupBox(QString::fromUtf8(" Изменить масштаб "), chart);
    Scale_Box->setObjectName("Scale_Box");
    Scale_Box->setAutoFillBackground(true);
    auto* scale = new QHBoxLayout(Scale_Box);
    scale->setContentsMargins(4, 2, 4, 2);
    static constexpr std::array<const char*, 5> scaleNames{"Fam_Scale", "Hex_Scale", "Rox_Scale", "Cy5_Scale", "Cy55_Scale"};
    for (int c = 0; c < kChannelCount; ++c) {
        auto* r = new QRadioButton(QString::fromUtf8(channelNames[static_cast<std::size_t>(c)]), Scale_Box);
        r->setObjectName(scaleNames[static_cast<std::size_t>(c)]);
        r->setEnabled(c < 2);
        Channel_Scale[static_cast<std::size_t>(c)] = r;
        scale->addWidget(r);
    }
    // Radio buttons with the same parent exclude each other, so the five in Scale_Box form one
    // set. The first is checked after the loop, and a channel is thus chosen from the start.
    Channel_Scale[0]->setChecked(true);
    Edit_Scale = new QLineEdit("100", Scale_Box);
    Edit_Scale->setObjectName("Edit_Scale");
    Edit_Scale->setFixedWidth(48);
    Edit_Scale->installEventFilter(this);
    CoefScale = new QScrollBar(Qt::Vertical, Scale_Box);
    CoefScale->setObjectName("CoefScale");
    // The start value repeats the text of Edit_Scale, and from then on a move of the bar is copied
    // into the field by the connection in ConnectControls.
    CoefScale->setRange(0, 32000);
    CoefScale->setInvertedAppearance(true);
    CoefScale->setValue(100);
    CoefScale->setFixedSize(16, 22);
    scale->addWidget(Edit_Scale);
    scale->addWidget(CoefScale);
    Scale_Box->adjustSize();
    Scale_Box->hide();

    // The HLA and Cp_All switches between amplification and melting data.
    HlaDQ_Group = new QGroupBox(chart);
    HlaDQ_Group->setObjectName("HlaDQ_Group");
    HlaDQ_Group->setAutoFillBackground(true);
    auto* hla = new QHBoxLayout(HlaDQ_Group);
    hla->setContentsMargins(4, 2, 4, 2);
    PCR_Button = new QRadioButton("PCR", HlaDQ_Group);
    PCR_Button->setObjectName("PCR_Button");
    PCR_Button->setChecked(true);
    MC_Button = new QRadioButton("MC", HlaDQ_Group);
    MC_Button->setObjectName("MC_Button");
    Box_typeMC = new QComboBox(HlaDQ_Group);
    Box_typeMC->setObjectName("Box_typeMC");
    Box_typeMC->addItems({"all", "only MC", "1", "2", "3", "4", "5", "6"});
    // The list is disabled to agree with the start state, in which PCR is checked and not MC.
    Box_typeMC->setEnabled(false);
    hla->addWidget(PCR_Button);
    hla->addWidget(MC_Button);
    hla->addWidget(Box_typeMC);
    HlaDQ_Group->adjustSize();
    HlaDQ_Group->hide();
    CpALL_Group = new QGroupBox(chart);
    CpALL_Group->setObjectName("CpALL_Group");
    CpALL_Group->setAutoFillBackground(true);
    auto* cpAll = new QHBoxLayout(CpALL_Group);
    cpAll->setContentsMargins(4, 2, 4, 2);
    pcr_cpall = new QRadioButton("PCR", CpALL_Group);
    pcr_cpall->setObjectName("pcr_cpall");
    pcr_cpall->setChecked(true);
    mc_cpall = new QRadioButton("MC", CpALL_Group);
    mc_cpall->setObjectName("mc_cpall");
    cpAll->addWidget(pcr_cpall);
    cpAll->addWidget(mc_cpall);
    CpALL_Group->adjustSize();
    CpALL_Group->hide();

    sts_dF_dT = new QCheckBox("-dF/dT", chart);
    sts_dF_dT->setObjectName("sts_dF_dT");
    sts_dF_dT->hide();
    sts_FirstPointMC = new QCheckBox(QString::fromUtf8("Сглаживание кр. уч."), chart);
    sts_FirstPointMC->setObjectName("sts_FirstPointMC");
    sts_FirstPointMC->hide();
    Filter_MC = StripButton(chart, "Filter_MC", "FFT", QString::fromUtf8("Фильтрованные данные кривой плавления"), true);
    Filter_MC->hide();
}

namespace {

// The short captions of the panels' tools; their hints say what they do.
QString ToolCaption(const char* name, const char* hint) {
    // The map is built at the first call and kept. It is keyed by std::string, so the lookup
    // compares the text of the name and not the address of the pointer.
    static const std::map<std::string, const char*> captions{
        {"Open_ToolButton", "Открыть"}, {"Save_ToolButton", "Сохр."}, {"SaveAs_ToolButton", "Экспорт"},
        {"ExportAs_ToolButton", "Данные"}, {"ExportQuorvexLIS_Button", "ЛИС"}, {"Email_ToolButton", "Почта"},
        {"StatePump_ToolButton", "Пробирки"}, {"Info_ToolButton", "Инфо"}, {"StCurve_ToolButton", "Ст. кр."},
        {"Fit_ToolButton", "Произв."}, {"ResultPlate_ToolButton", "Планшет"}, {"AnalysisPCR_ToolButton", "PCR"},
        {"Select_ToolButton", "Выбор"}, {"All_ToolButton", "Все"}, {"NegativePCR_ToolButton", "-PCR"},
        {"Filter_ToolButton", "Фильтр"}, {"ToolButton24", "..."}, {"xml_protocol", "XML"},
        {"OnlySinglePump_ToolButton", "1 пр."}, {"ScaleCoef_ToolButton", "Масштаб"}, {"Ct_ToolButton", "Ct"},
        {"MC_color_ToolButton", "Цвет"}, {"ViewX_ToolButton", "t°"}, {"ViewPick_ToolButton", "Окна"},
        {"standartMC_ToolButton", "Станд."}, {"Report_ToolButton", "Общий"}, {"BioReport_ToolButton", "Биоц."},
        {"SnpReport_ToolButton", "SNP"}, {"HpvReport_ToolButton", "ВПЧ"}, {"Qp_ToolButton", "Qp"},
        {"HLA_ToolButton", "HLA"}, {"AZF_ToolButton", "AZF"}, {"OncoGen_ToolButton", "Онко"}, {"RHD_ToolButton", "RhD"},
        {"Gender_ToolButton", "Пол"}, {"ImmunityReport_ToolButton", "Имм."}, {"WrMySQL_ToolButton", "Запись"},
        {"RdMySQL_ToolButton", "Чтение"}, {"WrTest_ToolButton", "Тест"}, {"WrAllMySQL_ToolButton", "Все"},
        {"OpticCalibration_ToolButton", "Опт."}, {"SpectrCalibration_ToolButton", "Спектр"},
        {"UnequalCalibration_ToolButton", "Неравн."}, {"Info_MC", "MC"}, {"OnlySelect_ToolButton", "Выбр."},
        {"ColorIndicate_ToolButton", "Цвет"}, {"LocationNum_ToolButton", "№ пол."}, {"ProtocolNum_ToolButton", "№ прот."},
    };
    const auto it = captions.find(name);
    // A name without a caption shows its hint: "Fit_ToolButton" becomes "Произв.", while
    // "Fam_ToolButton" is not in the map and shows its hint "Fam". A new tool with a long hint
    // therefore needs an entry, or its panel grows.
    return QString::fromUtf8(it != captions.end() ? it->second : hint);
}

}  // namespace

// Makes a tool and appends it to the bar, so the order of the calls is the order on the screen.
// The bar must already have its layout, since the button goes in through layout().
QToolButton* TAnalysisPCR::PanelTool(QWidget* bar, const char* name, const char* hint, bool checkable) {
    auto* b = StripButton(bar, name, ToolCaption(name, hint), QString::fromUtf8(hint), checkable);
    b->setAutoRaise(true);
    b->setFixedHeight(22);
    bar->layout()->addWidget(b);
    return b;
}

// Builds the vertical tool bar, then the eleven sliding panels with their closing marks, and then
// fills the panels group by group. Most tools are only made here and connected in ConnectControls;
// those marked unavailable wait until BuildExportCommands frees some of them.
void TAnalysisPCR::BuildToolPanels() {
    auto* bar = new QVBoxLayout(Panel_Instr);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(1);
    struct ButtonInfo {
        const char* Name;
        const char* Caption;
        const char* Hint;
        bool Visible;
    };
    // The place in the table is the number ConnectControls passes on when the button is pressed,
    // so a button that is not wanted is made invisible and not taken out. Removing a row would
    // move the numbers of all that follow.
    static constexpr std::array<ButtonInfo, 10> buttons{{
        {"Tool_Instr_0", "F", "Открытие и сохранение протоколов измерений", true},
        {"Tool_Instr_1", "i", "Общая информация о результатах анализа и данных измерений", true},
        {"Tool_Instr_2", "C", "Выбор оптического канала (вариант 2)", true},
        {"Tool_Instr_3", "P", "Обработка данных", true},
        {"Tool_Instr_4", "V", "Вид", false},
        {"Tool_Instr_5", "M", "Анализ кривой плавления", true},
        {"Tool_Instr_6", "R", "Отчёты", true},
        {"Tool_Instr_7", "D", "Работа с базой данных", false},
        {"Tool_Instr8", "S", "Сервис-инженер", false},
        {"Tool_Instr9", "T", "Тип анализа", true},
    }};
    for (int i = 0; i < 10; ++i) {
        const ButtonInfo& info = buttons[static_cast<std::size_t>(i)];
        auto* b = StripButton(Panel_Instr, info.Name, QString::fromUtf8(info.Caption), QString::fromUtf8(info.Hint), false);
        b->setFixedSize(25, 25);
        b->setVisible(info.Visible);
        Tool_Instr[static_cast<std::size_t>(i)] = b;
        bar->addWidget(b);
    }
    Tool_Instr[3]->setToolTip({});
    Tool_Instr[4]->setToolTip({});
    bar->addStretch();

    // The panels lie on the frame itself, above everything; each holds its tool bar and the
    // close panel with its stop picture.
    static constexpr std::array<int, 11> widths{212, 200, 137, 149, 137, 254, 285, 149, 137, 200, 270};
    static constexpr std::array<const char*, 11> closeNames{"Panel_Close_0", "Panel5", "Panel6", "Panel7", "Panel8", "Panel9",
                                                            "Panel10", "Panel11", "Panel12", "Panel14", "Panel15"};
    static constexpr std::array<const char*, 11> stopNames{"Image_Stop_0", "Image1", "Image2", "Image3", "Image4", "Image5",
                                                           "Image6", "Image7", "Image8", "Image9", "Image10"};
    std::array<QWidget*, 11> bars{};
    for (int i = 0; i < 11; ++i) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QString("Panel_Instr_%1").arg(i));
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        // The design width is kept as a property because FitToolPanelWidths compares it with the
        // room the captions need, now and at any later call.
        panel->setProperty("designWidth", widths[static_cast<std::size_t>(i)]);
        panel->resize(widths[static_cast<std::size_t>(i)], 25);
        // The content must be the first child made: eventFilter takes the first direct child
        // widget of a panel for its tool bar. It is also a plain QWidget, so that the search for a
        // QFrame there does not find it instead of the closing mark.
        auto* content = new QWidget(panel);
        content->setObjectName(i == 10 ? "Panel13" : QString("ToolBar_Instr_%1").arg(i));
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(1, 0, 1, 0);
        row->setSpacing(1);
        content->installEventFilter(this);
        // This is the panel's only direct QFrame child, and eventFilter finds it by that alone. It
        // starts hidden and appears when the panel is pressed, so its being shown marks a panel
        // the user has pinned.
        auto* close = new QFrame(panel);
        close->setObjectName(closeNames[static_cast<std::size_t>(i)]);
        close->setFixedSize(9, 9);
        close->setStyleSheet("background: white; border: 1px solid gray;");
        close->installEventFilter(this);
        close->hide();
        // The picture is a child of the closing mark, and eventFilter knows it by its parent. It
        // covers 7 of the 9 pixels each way, so a press on the rim reaches the mark itself, which
        // has a different effect.
        auto* stop = new QLabel(close);
        stop->setObjectName(stopNames[static_cast<std::size_t>(i)]);
        stop->setPixmap(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(7, 7));
        stop->setGeometry(1, 1, 7, 7);
        stop->installEventFilter(this);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(content, 1);
        layout->addWidget(close, 0, Qt::AlignTop);
        panel->installEventFilter(this);
        panel->hide();
        Panel_Instr_[static_cast<std::size_t>(i)] = panel;
        bars[static_cast<std::size_t>(i)] = content;
    }

    QWidget* files = bars[0];
    Open_ToolButton = PanelTool(files, "Open_ToolButton", "Открыть файл с результатами");
    Open_ToolButton->setMenu(PopupMenu_LastResult);
    // In this mode the button has two parts: the main part emits clicked and opens a file, the
    // arrow shows the menu of recent results, whose choice goes to PopupItem_Click.
    Open_ToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    Save_ToolButton = PanelTool(files, "Save_ToolButton", "Сохранить файл с результатами");
    SaveAs_ToolButton = PanelTool(files, "SaveAs_ToolButton", "Экспорт результатов");
    ExportAs_ToolButton = PanelTool(files, "ExportAs_ToolButton", "Экспорт данных");
    ExportQuorvexLIS_Button = PanelTool(files, "ExportQuorvexLIS_Button", "Экспорт в ЛИС");
    Email_ToolButton = PanelTool(files, "Email_ToolButton", "Отправить по почте");
    for (QToolButton* b : {SaveAs_ToolButton, ExportAs_ToolButton, ExportQuorvexLIS_Button, Email_ToolButton}) MarkUnavailable(b);

    QWidget* info = bars[1];
    StatePump_ToolButton = PanelTool(info, "StatePump_ToolButton", "Расположение пробирок и их цвета");
    Info_ToolButton = PanelTool(info, "Info_ToolButton", "Информация о программе");
    StCurve_ToolButton = PanelTool(info, "StCurve_ToolButton", "Стандартная кривая");
    Fit_ToolButton = PanelTool(info, "Fit_ToolButton", "Параметры фитирования ");
    ResultPlate_ToolButton = PanelTool(info, "ResultPlate_ToolButton", "Результаты на планшете");
    AnalysisPCR_ToolButton = PanelTool(info, "AnalysisPCR_ToolButton", "Анализ PCR кривой");
    Select_ToolButton = PanelTool(info, "Select_ToolButton", "Выбор тестов и образцов");
    // Each of these opens a window: the panel, unless pinned, goes before it, so that it does
    // not stay over the chart while the mouse rests where the window came up.
    for (QToolButton* b : info->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        connect(b, &QToolButton::clicked, this, [this] {
            if (!PanelPinned(Panel_Instr_[1])) Panel_Instr_[1]->hide();
        });

    static constexpr std::array<const char*, 6> channelTools{"Fam_ToolButton", "Hex_ToolButton", "Rox_ToolButton",
                                                             "Cy5_ToolButton", "Cy55_ToolButton", "All_ToolButton"};
    static constexpr std::array<const char*, 6> channelCaptions{"Fam", "Hex", "Rox", "Cy5", "Cy5.5", "Все каналы"};
    // Numbers 0 to 4 are the single channels and 5 stands for all of them; ConnectControls passes
    // the same number to FluorChannel_ToolButtonClick.
    for (int c = 0; c < 6; ++c) {
        QToolButton* b = PanelTool(bars[9], channelTools[static_cast<std::size_t>(c)], channelCaptions[static_cast<std::size_t>(c)]);
        b->setProperty("tag", c);
        Channel_ToolButton[static_cast<std::size_t>(c)] = b;
    }

    QWidget* processing = bars[3];
    NegativePCR_ToolButton = PanelTool(processing, "NegativePCR_ToolButton", "Обработка  \"отрицательной\"  PCR", true);
    Filter_ToolButton = PanelTool(processing, "Filter_ToolButton", "Фильтрация исходных данных", true);
    Filter_ToolButton->setChecked(true);
    ToolButton24 = PanelTool(processing, "ToolButton24", "Резерв");
    xml_protocol = PanelTool(processing, "xml_protocol", "XML-протокол");
    // This button is only disabled, without the mark that xml_protocol gets; BuildExportCommands
    // frees xml_protocol and does not touch this one.
    ToolButton24->setEnabled(false);
    MarkUnavailable(xml_protocol);

    QWidget* view = bars[4];
    OnlySinglePump_ToolButton = PanelTool(view, "OnlySinglePump_ToolButton", "По одной пробирке", true);
    ScaleCoef_ToolButton = PanelTool(view, "ScaleCoef_ToolButton", "Масштаб канала", true);
    Ct_ToolButton = PanelTool(view, "Ct_ToolButton", "Совместное определение Ct", true);

    QWidget* melting = bars[5];
    MC_color_ToolButton = PanelTool(melting, "MC_color_ToolButton", "Цвета по генотипу");
    StatusAB_ToolButton = PanelTool(melting, "StatusAB_ToolButton", "+-");
    StatusAA_ToolButton = PanelTool(melting, "StatusAA_ToolButton", "+");
    StatusBB_ToolButton = PanelTool(melting, "StatusBB_ToolButton", "-");
    StatusProblem_ToolButton = PanelTool(melting, "StatusProblem_ToolButton", "?");
    ViewX_ToolButton = PanelTool(melting, "ViewX_ToolButton", "Температурный курсор", true);
    ViewPick_ToolButton = PanelTool(melting, "ViewPick_ToolButton", "Окна плавления", true);
    standartMC_ToolButton = PanelTool(melting, "standartMC_ToolButton", "Стандарты плавления", true);

    static constexpr std::array<const char*, 11> reports{"Report_ToolButton", "BioReport_ToolButton", "SnpReport_ToolButton",
                                                         "HpvReport_ToolButton", "Qp_ToolButton", "HLA_ToolButton",
                                                         "AZF_ToolButton", "OncoGen_ToolButton", "RHD_ToolButton",
                                                         "Gender_ToolButton", "ImmunityReport_ToolButton"};
    // All report tools start marked. BuildExportCommands looks up "Report_ToolButton" by name and
    // frees it, so that name must not change here alone.
    for (const char* name : reports) MarkUnavailable(PanelTool(bars[6], name, "Отчёт"));
    for (const char* name : {"WrMySQL_ToolButton", "RdMySQL_ToolButton", "WrTest_ToolButton", "WrAllMySQL_ToolButton"})
        PanelTool(bars[7], name, "База данных");
    MarkUnavailable(bars[7]);
    for (const char* name : {"OpticCalibration_ToolButton", "SpectrCalibration_ToolButton", "UnequalCalibration_ToolButton", "Info_MC"})
        MarkUnavailable(PanelTool(bars[8], name, "Калибровка"));

    // Panel_Instr_2 has no button of the tool bar that opens it.
    QWidget* order = bars[2];
    OnlySelect_ToolButton = PanelTool(order, "OnlySelect_ToolButton", "Только выбранные пробирки", true);
    // The checked states here and at LocationNum_ToolButton repeat those of the actions
    // OnlySelectPump and Location_Num in BuildMenus. Tool and action show one setting and are
    // copied to each other only on a click, so they have to start alike.
    OnlySelect_ToolButton->setChecked(true);
    ColorIndicate_ToolButton = PanelTool(order, "ColorIndicate_ToolButton", "Выделить цветом", true);
    LocationNum_ToolButton = PanelTool(order, "LocationNum_ToolButton", "Нумерация по расположению", true);
    LocationNum_ToolButton->setChecked(true);
    ProtocolNum_ToolButton = PanelTool(order, "ProtocolNum_ToolButton", "Нумерация по протоколу", true);

    // The kind list on its panel.
    TypeANALYSIS->setParent(bars[10]);
    bars[10]->layout()->addWidget(TypeANALYSIS);
    TypeANALYSIS->show();

    // This has to follow the last tool and the list of kinds, as the widths are worked out from
    // what the panels hold.
    FitToolPanelWidths();

    Tool_ShowResultPlate = StripButton(Panel3, "Tool_ShowResultPlate", QString::fromUtf8("Планшет"),
                                       QString::fromUtf8("Результаты на планшете"), true);
    // The layout of Panel3 was made in BuildChartStrips, and the button is appended to it, to the
    // right of the coordinate read-out.
    Panel3->layout()->addWidget(Tool_ShowResultPlate);
}

void TAnalysisPCR::FitToolPanelWidths() {
    // A panel is as wide as the design has it, or as its tools' captions need in the language
    // they are shown in.
    for (QFrame* panel : Panel_Instr_) {
        // A hidden panel's layout keeps the size its tool bar had with the captions it was made
        // with until the bar says it changed.
        for (QWidget* w : panel->findChildren<QWidget*>()) w->updateGeometry();
        // The larger value wins: a design width of 149 with captions needing 180 gives 180, and
        // with captions needing 120 it stays 149. Only the property is set here; the panel itself
        // is not resized. After a change of the captions this method has to run again.
        panel->setProperty("fullWidth", std::max(panel->property("designWidth").toInt(), panel->sizeHint().width()));
    }
}

void TAnalysisPCR::BuildMenus() {
    PopupMenu_Rejime = new QMenu(this);
    PopupMenu_Rejime->setObjectName("PopupMenu_Rejime");
    // Creates a checkable action and stores it in the member passed by reference, which is how the
    // actions become known to ConnectControls. The menu owns them.
    const auto item = [](QMenu* menu, QAction*& a, const char* name, const char* caption, bool checked) {
        a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(checked);
    };
    item(PopupMenu_Rejime, OnlySelectPump, "OnlySelectPump", "Показывать только выбранные пробирки", true);
    item(PopupMenu_Rejime, Color_Indicate, "Color_Indicate", "Выделить пробирку цветом", false);
    PopupMenu_Rejime->addSeparator();
    item(PopupMenu_Rejime, Location_Num, "Location_Num", "Нумерация по расположению в термоблоке", true);
    item(PopupMenu_Rejime, Protocol_Num, "Protocol_Num", "Нумерация по протоколу измерений", false);
    // An action group is exclusive by default, so choosing one numbering unchecks the other.
    // Exactly one of its actions is created checked, as in the two groups further down.
    auto* numbering = new QActionGroup(PopupMenu_Rejime);
    numbering->addAction(Location_Num);
    numbering->addAction(Protocol_Num);
    PopupMenu_Rejime->addSeparator();
    item(PopupMenu_Rejime, LocateColumn, "LocateColumn", "Расположить пробирки по столбцам", false);
    item(PopupMenu_Rejime, LocateRow, "LocateRow", "Расположить пробирки по рядам", true);
    item(PopupMenu_Rejime, LocateProtocol, "LocateProtocol", "Расположение по нумерации в протоколе", false);
    // The number stored in each action is what ConnectControls hands to LocateColumnClick, so the
    // order of the menu entries may change freely while these values may not.
    LocateColumn->setData(0);
    LocateRow->setData(1);
    LocateProtocol->setData(2);
    auto* order = new QActionGroup(PopupMenu_Rejime);
    for (QAction* a : {LocateColumn, LocateRow, LocateProtocol}) order->addAction(a);
    PopupMenu_Rejime->addSeparator();
    QMenu* famHex = PopupMenu_Rejime->addMenu(QString::fromUtf8("Все каналы"));
    famHex->setObjectName("Rejime_FamHex");
    item(famHex, OnlySinglePump, "OnlySinglePump", "Показывать по одной пробирке", false);
    item(famHex, ScaleCoef, "ScaleCoef", "Изменить масштаб одного из каналов", false);
    item(famHex, Ct_FamHex, "Ct_FamHex", "Совместное определение Ct", false);
    QMenu* multi = PopupMenu_Rejime->addMenu(QString::fromUtf8("Мультитест"));
    multi->setObjectName("Rejime_MultiTest");
    item(multi, Show_ControlChannel, "Show_ControlChannel", "Показывать контрольные каналы", true);
    item(multi, E_Format, "E_Format", "HPV:  Е-формат запипси результатов", false);

    PopupMenu_FluorChart = new QMenu(this);
    PopupMenu_FluorChart->setObjectName("PopupMenu_FluorChart");
    QMenu* titles = PopupMenu_FluorChart->addMenu(QString::fromUtf8("Показывать имя пробирки"));
    titles->setObjectName("ShowTitlePump");
    item(titles, num_Plate_item, "num_Plate_item", "Расположение в термоблоке", true);
    item(titles, num_Protocol_item, "num_Protocol_item", "Нумерация в протоколе", false);
    item(titles, Identificator_item, "Identificator_item", "Идентификатор пробирки", false);
    item(titles, Nothing_item, "Nothing_item", "Не показывать информацию", false);
    num_Plate_item->setData(0);
    num_Protocol_item->setData(1);
    Identificator_item->setData(2);
    // The value -1 stands for showing no name, apart from 0 to 2 for the three kinds of name;
    // Show_InfoTUBES receives it like the others.
    Nothing_item->setData(-1);
    auto* names = new QActionGroup(titles);
    for (QAction* a : {num_Plate_item, num_Protocol_item, Identificator_item, Nothing_item}) names->addAction(a);
    PopupMenu_FluorChart->addSeparator();
    on_service = PopupMenu_FluorChart->addAction(QString::fromUtf8("Поддержка сервис-инженера"));
    on_service->setObjectName("on_service");
}

// Joins the controls to the handlers once all of them exist. Where a tool and a menu action show
// one setting, each copies its state to the other with setChecked and then calls the handler. That
// cannot loop, because setChecked emits neither clicked nor triggered.
void TAnalysisPCR::ConnectControls() {
    connect(Timer_OpenFile, &QTimer::timeout, this, [this] {
        // QTimer repeats by default, so it is stopped first; otherwise the opening would start
        // again at the next timeout.
        Timer_OpenFile->stop();
        Open_ResultClick(Open_CurrentResult->objectName());
    });
    // Several buttons lead to one handler, which gets the object name to tell them apart. The
    // names given when the buttons were made are therefore part of the program's logic.
    connect(Open_CurrentResult, &QPushButton::clicked, this, [this] { Open_ResultClick(Open_CurrentResult->objectName()); });
    connect(ReadDevice_Button, &QPushButton::clicked, this, [this] { ReadDevice_ButtonClick(); });
    connect(Open_Result, &QPushButton::clicked, this, [this] { Open_ResultClick(Open_Result->objectName()); });
    connect(Tool_Open, &QPushButton::clicked, this, [this] { Open_ResultClick(Tool_Open->objectName()); });
    connect(Open_ToolButton, &QToolButton::clicked, this, [this] { Open_ResultClick(Open_ToolButton->objectName()); });
    connect(Tool_Save, &QPushButton::clicked, this, [this] { SaveResult_ButtonClick(Tool_Save->objectName()); });
    connect(Save_ToolButton, &QToolButton::clicked, this, [this] { SaveResult_ButtonClick(Save_ToolButton->objectName()); });
    connect(Make_Analysis, &QPushButton::clicked, this, [this] { Make_AnalysisClick(); });
    connect(PopupMenu_LastResult, &QMenu::triggered, this, [this](QAction* action) {
        // The handler is given the place of the entry in the menu. Separators are actions too and
        // count in that number.
        PopupItem_Click(static_cast<int>(PopupMenu_LastResult->actions().indexOf(action)));
    });
    connect(Preference_Button, &QPushButton::clicked, this, [this] { Preference_ButtonClick(); });
    connect(Tool_ShowPanel, &QToolButton::clicked, this, [this] { Tool_ShowPanelClick(); });

    // The chart's strips and the data switches.
    connect(Fluor_Type, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Fluor_TypeCloseUp();
        Fluor_TypeSelect();
    });
    connect(Source_Data, &QToolButton::clicked, this, [this] { Source_DataClick(); });
    connect(Auto_Button, &QToolButton::clicked, this, [this] { Auto_ButtonClick(Auto_Button->objectName()); });
    connect(ZoomIn_Button, &QToolButton::clicked, this, [this] { ZoomIn_ButtonClick(); });
    connect(ZoomOut_Button, &QToolButton::clicked, this, [this] { ZoomOut_ButtonClick(); });
    // This signal also comes when code changes the value. A handler that sets the spinner back
    // after a refused step is called once more with the restored value.
    connect(UpDown_Marker, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { UpDown_MarkerChanging(v); });
    connect(UpDown_Line, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { UpDown_LineChanging(v); });
    connect(Scale_Analysis, &QToolButton::clicked, this, [this] { ScaleAnalysis_ButtonClick(); });
    connect(Log_Y, &QCheckBox::clicked, this, [this] { Log_YClick(); });
    connect(Grid_Result, &ui::ResultGridView::CurrentRowChanged, this, [this](int r) { Grid_ResultSelectCell(r); });
    connect(Grid_Statistic, &ui::ResultGridView::CurrentRowChanged, this, [this](int r) { Grid_StatisticSelectCell(r); });
    connect(Timer_Validity, &QTimer::timeout, this, [this] { Timer_ValidityTimer(); });
    connect(Timer_OffHint_Analysis, &QTimer::timeout, this, [this] { Timer_OffHint_AnalysisTimer(); });
    connect(Timer_CloseInstr, &QTimer::timeout, this, [this] { Timer_CloseInstrTimer(); });

    // The processing and method controls.
    for (QToolButton* b : {Filter_o, Filter_c, Filter_q})
        connect(b, &QToolButton::clicked, this, [this, b] { Filter_Click(b); });
    // The copies of the baseline switch on the different pages all write their state into
    // BaseLine_Button before the common handler runs. For BaseLine_Button itself that line changes
    // nothing. Fit and ANorm below follow the same pattern.
    for (QToolButton* b : {BaseLine_o, BaseLine_c, BaseLine_q, BaseLine_GMI, BaseLine_Button})
        connect(b, &QToolButton::clicked, this, [this, b] {
            BaseLine_Button->setChecked(b->isChecked());
            BaseLine_Click();
        });
    for (QToolButton* b : {Fit_o, Fit_c, Fit_q, Fit_GMI, Fit_Button})
        connect(b, &QToolButton::clicked, this, [this, b] {
            Fit_Button->setChecked(b->isChecked());
            Fit_Click();
        });
    connect(Tool_Fit, &QToolButton::clicked, this, [this] { Tool_FitClick(); });
    for (QToolButton* b : {ANorm_o, ANorm_c, ANorm_GMI, ANorm_Button})
        connect(b, &QToolButton::clicked, this, [this, b] {
            ANorm_Button->setChecked(b->isChecked());
            ANorm_Click();
        });
    connect(Filter_MC, &QToolButton::clicked, this, [this] { Filter_MCClick(); });
    connect(sts_dF_dT, &QCheckBox::clicked, this, [this] { sts_dF_dTClick(); });
    connect(sts_FirstPointMC, &QCheckBox::clicked, this, [this] { sts_FirstPointMCClick(); });
    connect(NegativePCR_ToolButton, &QToolButton::clicked, this, [this] { NegativePCR_ToolButtonClick(); });
    connect(Filter_ToolButton, &QToolButton::clicked, this, [this] { Filter_ToolButtonClick(); });
    // The chosen method is applied first: the library is then shown the cycles the grid shows.
    connect(Cp_Ct_Method, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Cp_Ct_MethodCloseUp();
        Cp_Ct_MethodChange();
    });
    connect(Cp_Ct_Button, &QToolButton::clicked, this, [this] { Cp_Ct_ButtonClick(); });
    connect(Analysis_Pages, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Analysis_PagesSelect();
        FocusChart();
    });
    // Here the change is handled before the closing of the list, the other way round than for
    // Fluor_Type; the order belongs to each list and is not interchangeable.
    connect(TypeANALYSIS, QOverload<int>::of(&QComboBox::activated), this, [this] {
        TypeANALYSISChange();
        TypeANALYSISCloseUp();
    });
    connect(Test_Type, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Test_TypeChange();
        Test_TypeCloseUp();
    });
    connect(Type_relativeC, &ui::RadioGroup::Clicked, this, [this] { Type_relativeCClick(); });
    connect(Relative_Pump, QOverload<int>::of(&QComboBox::activated), this, [this] { Relative_PumpCloseUp(); });
    connect(Fluor_o, QOverload<int>::of(&QComboBox::activated), this, [this] { Fluor_oCloseUp(); });
    connect(Edit_Eff, &QLineEdit::textEdited, this, [this] { Edit_EffChange(); });
    // The text is set from code, for which QLineEdit emits no textEdited, so Edit_EffChange has to
    // be called by hand. Typing in the field takes the connection above instead.
    connect(UpDown_Eff, &QScrollBar::valueChanged, this, [this](int v) {
        Edit_Eff->setText(QString::number(v));
        Edit_EffChange();
    });
    connect(close_Button, &QToolButton::clicked, this, [this] { close_ButtonClick(); });
    connect(max_Button, &QToolButton::clicked, this, [this] { max_ButtonClick(); });
    connect(min_Button, &QToolButton::clicked, this, [this] { min_ButtonClick(); });
    connect(Box_AllChannel, QOverload<int>::of(&QComboBox::activated), this, [this] { Box_AllChannelCloseUp(); });
    connect(Box_typeMC, QOverload<int>::of(&QComboBox::activated), this, [this] { Box_typeMCCloseUp(); });
    for (QRadioButton* b : {PCR_Button, MC_Button})
        connect(b, &QRadioButton::clicked, this, [this] { HlaDQ_GroupClick(); });
    // When the choice changes, toggled comes from both buttons, once with false and once with
    // true. Only the one switched on calls the handler, so it runs once per change, and also when
    // code makes the change.
    for (QRadioButton* b : {pcr_cpall, mc_cpall})
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on) CpALL_GroupClick(b);
        });

    // The chart's mouse, its menu and axes.
    connect(Fluor_Chart, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { Fluor_ChartMouseDown(e); });
    connect(Fluor_Chart, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { Fluor_ChartMouseMove(e); });
    connect(Fluor_Chart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { Fluor_ChartMouseUp(e); });
    connect(Fluor_Chart, &QCustomPlot::axisClick, this, [this] { ScaleAnalysis_ButtonClick(); });
    // The signal gives the place in the chart's own coordinates, while popup expects screen
    // coordinates.
    connect(Fluor_Chart, &QCustomPlot::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_FluorChart->popup(Fluor_Chart->mapToGlobal(pos)); });

    // The tool bar, the panels' tools and the channel view.
    for (int i = 0; i < 10; ++i)
        connect(Tool_Instr[static_cast<std::size_t>(i)], &QToolButton::clicked, this, [this, i] { Button_Instr_0MouseEnter(i); });
    for (int c = 0; c < 6; ++c)
        connect(Channel_ToolButton[static_cast<std::size_t>(c)], &QToolButton::clicked, this, [this, c] { FluorChannel_ToolButtonClick(c); });
    connect(AnalysisPCR_ToolButton, &QToolButton::clicked, this, [this] { AnalysisPCR_ToolButtonClick(); });
    connect(Info_ToolButton, &QToolButton::clicked, this, [this] { Info_ButtonClick(); });
    connect(StCurve_ToolButton, &QToolButton::clicked, this, [this] { StandartCurve_ButtonClick(); });
    connect(StatePump_ToolButton, &QToolButton::clicked, this, [this] { StatePump_ToolButtonClick(); });
    connect(Select_ToolButton, &QToolButton::clicked, this, [this] { Select_ToolButtonClick(); });
    connect(Fit_ToolButton, &QToolButton::clicked, this, [this] { Derivation_ButtonClick(); });
    connect(ResultPlate_ToolButton, &QToolButton::clicked, this, [this] { ResultPlate_ToolButtonClick(); });
    connect(Tool_ShowResultPlate, &QToolButton::clicked, this, [this] { Tool_ShowResultPlateClick(); });
    connect(MC_color_ToolButton, &QToolButton::clicked, this, [this] { MC_color_ToolButtonClick(); });
    for (QToolButton* b : {StatusAB_ToolButton, StatusAA_ToolButton, StatusBB_ToolButton, StatusProblem_ToolButton})
        connect(b, &QToolButton::clicked, this, [this, b] { StatusAB_ToolButtonClick(b); });
    for (QToolButton* b : {ViewX_ToolButton, ViewPick_ToolButton, standartMC_ToolButton})
        connect(b, &QToolButton::clicked, this, [this] { DrawFluorCurves(); });
    connect(OnlySelect_ToolButton, &QToolButton::clicked, this, [this] {
        OnlySelectPump->setChecked(OnlySelect_ToolButton->isChecked());
        OnlySelectPumpClick();
    });
    connect(ColorIndicate_ToolButton, &QToolButton::clicked, this, [this] {
        Color_Indicate->setChecked(ColorIndicate_ToolButton->isChecked());
        Color_IndicateClick();
    });
    connect(LocationNum_ToolButton, &QToolButton::clicked, this, [this] {
        Location_Num->setChecked(LocationNum_ToolButton->isChecked());
        ProtocolNum_ToolButton->setChecked(!LocationNum_ToolButton->isChecked());
        Color_IndicateClick();
    });
    connect(ProtocolNum_ToolButton, &QToolButton::clicked, this, [this] {
        Protocol_Num->setChecked(ProtocolNum_ToolButton->isChecked());
        LocationNum_ToolButton->setChecked(!ProtocolNum_ToolButton->isChecked());
        Color_IndicateClick();
    });
    connect(OnlySinglePump_ToolButton, &QToolButton::clicked, this, [this] {
        OnlySinglePump->setChecked(OnlySinglePump_ToolButton->isChecked());
        OnlySinglePumpClick();
    });
    // Both ways of switching pass the name of the ScaleCoef action and not that of the tool, so
    // the handler sees the same caller from the panel and from the menu.
    connect(ScaleCoef_ToolButton, &QToolButton::clicked, this, [this] {
        ScaleCoef->setChecked(ScaleCoef_ToolButton->isChecked());
        ScaleCoefClick(ScaleCoef->objectName());
    });
    connect(Ct_ToolButton, &QToolButton::clicked, this, [this] {
        Ct_FamHex->setChecked(Ct_ToolButton->isChecked());
        Ct_FamHexClick();
    });
    for (int c = 0; c < kChannelCount; ++c) {
        connect(Channel_Button[static_cast<std::size_t>(c)], &QToolButton::clicked, this, [this, c] { Fluor_MASK_ANALYSIS_Change(c); });
        connect(Channel_Scale[static_cast<std::size_t>(c)], &QRadioButton::clicked, this, [this, c] { Fam_ScaleClick(c); });
    }
    // As with the efficiency, the field is filled from code and the handler called directly. Each
    // step of the bar therefore takes effect at once.
    connect(CoefScale, &QScrollBar::valueChanged, this, [this](int v) {
        Edit_Scale->setText(QString::number(v));
        CoefScaleClick();
    });

    // The view-mode menu and the chart's menu.
    connect(RejimeData_Button, &QToolButton::clicked, this, [this] { RejimeData_ButtonClick(); });
    connect(View_Program, &QToolButton::clicked, this, [this] { View_ProgramClick(); });
    connect(PopupMenu_Rejime, &QMenu::aboutToShow, this, [this] { PopupMenu_RejimePopup(); });
    connect(OnlySelectPump, &QAction::triggered, this, [this] {
        OnlySelect_ToolButton->setChecked(OnlySelectPump->isChecked());
        OnlySelectPumpClick();
    });
    // One click can change two actions, since the numbering group unchecks the other one. All
    // three tools are therefore brought up to date, whichever action was chosen.
    for (QAction* a : {Color_Indicate, Location_Num, Protocol_Num})
        connect(a, &QAction::triggered, this, [this] {
            ColorIndicate_ToolButton->setChecked(Color_Indicate->isChecked());
            LocationNum_ToolButton->setChecked(Location_Num->isChecked());
            ProtocolNum_ToolButton->setChecked(Protocol_Num->isChecked());
            Color_IndicateClick();
        });
    for (QAction* a : {LocateColumn, LocateRow, LocateProtocol})
        connect(a, &QAction::triggered, this, [this, a] { LocateColumnClick(a->data().toInt()); });
    connect(OnlySinglePump, &QAction::triggered, this, [this] {
        OnlySinglePump_ToolButton->setChecked(OnlySinglePump->isChecked());
        OnlySinglePumpClick();
    });
    connect(ScaleCoef, &QAction::triggered, this, [this] {
        ScaleCoef_ToolButton->setChecked(ScaleCoef->isChecked());
        ScaleCoefClick(ScaleCoef->objectName());
    });
    connect(Ct_FamHex, &QAction::triggered, this, [this] {
        Ct_ToolButton->setChecked(Ct_FamHex->isChecked());
        Ct_FamHexClick();
    });
    // The frame is laid out again before the table is refilled, whereas E_Format below needs only
    // the refill. Both repeat the fill for the channel last shown.
    connect(Show_ControlChannel, &QAction::triggered, this, [this] {
        FrameResize();
        FillResultTable(LastSingleChannel);
    });
    connect(E_Format, &QAction::triggered, this, [this] { FillResultTable(LastSingleChannel); });
    for (QAction* a : {num_Plate_item, num_Protocol_item, Identificator_item, Nothing_item})
        connect(a, &QAction::triggered, this, [this, a] { Show_InfoTUBES(a->data().toInt()); });
    connect(on_service, &QAction::triggered, this, [this] { on_serviceClick(); });
    connect(Page_Result, &QTabWidget::currentChanged, this, [this](int index) {
        FrameResize();
        // The choice between all and the selected tubes is offered on the first page and on the
        // page named "Mutation_Temperature". Index 0 is tested first, so the name is only asked
        // for on other pages.
        OnlySelectPump->setEnabled(index == 0 || Page_Result->widget(index)->objectName() == "Mutation_Temperature");
    });
}

// One filter serves the tool panels, the test caption, the two input fields and the hover look.
// Returning true keeps the event from its widget; most branches only react and let it go on to the
// base class at the end.
bool TAnalysisPCR::eventFilter(QObject* watched, QEvent* event) {
    // Events of the controls while the frame is still being built are theirs alone.
    if (!built_) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // The tool panels: a press on a panel or its tool bar drags it and pins it; the close panel
    // hides it and keeps it pinned; the stop picture hides and unpins it.
    for (QFrame* panel : Panel_Instr_) {
        if (!panel) continue;
        // The parts are found by their kind and order as BuildToolPanels made them: the closing
        // mark is the direct QFrame child and the tool bar the first child widget. Another frame
        // put straight on a panel could be taken for the mark.
        QWidget* close = panel->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QWidget* bar = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
        if (type == QEvent::MouseButtonPress && (watched == panel || watched == bar)) {
            auto* me = static_cast<QMouseEvent*>(event);
            draggedPanel_ = panel;
            // The grip is stored in panel coordinates and taken from the screen position, so it
            // comes out the same whether the press landed on the bar or on the panel. The press is
            // then let through.
            panelDragOffset_ = panel->mapFromGlobal(me->globalPosition().toPoint());
            if (close) close->show();
            return false;
        }
        if (close && type == QEvent::MouseButtonPress && watched == close) {
            panel->hide();
            return true;
        }
        // The parent is tested because the picture is the child of the mark. Hiding the mark as
        // well is what unpins the panel; the branch above hides only the panel and leaves the mark
        // set for the next opening.
        if (close && type == QEvent::MouseButtonPress && watched->parent() == close) {
            close->hide();
            panel->hide();
            return true;
        }
    }
    if (draggedPanel_ && type == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() & Qt::LeftButton) {
            // The panel is a child of the frame, so the cursor is converted to frame coordinates
            // and the grip taken off. A panel gripped at (10, 5) with the cursor at (300, 200)
            // moves to (290, 195).
            draggedPanel_->move(mapFromGlobal(me->globalPosition().toPoint()) - panelDragOffset_);
            return true;
        }
    }
    // The drag ends at a release on any watched widget, and the event goes on to the tests below.
    if (draggedPanel_ && type == QEvent::MouseButtonRelease) draggedPanel_ = nullptr;
    // The caption of test builds can be dragged over the chart.
    if (watched == Label_TestedVer) {
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            labelDragOrigin_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            labelDragging_ = true;
            return true;
        }
        if (type == QEvent::MouseMove && labelDragging_) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The positions are relative to the label, so each move adds only the distance from
            // the grip: gripped at (12, 8) with the mouse now at (15, 8), a label at (100, 40)
            // goes to (103, 40). There the mouse is over the grip again, so nothing adds up.
            Label_TestedVer->move(Label_TestedVer->pos() + at - labelDragOrigin_);
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            labelDragging_ = false;
            LabelTestedShown = false;
            return true;
        }
    }
    if (watched == Edit_Scale && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                             key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab;
        // Enter takes the value over and gives the keyboard to the chart, so the key does not
        // reach the field.
        if (enter) {
            Fluor_Chart->setFocus();
            Edit_ScaleExit();
            return true;
        }
        if (editing) return false;
        // A key that gives no text, or whose character ChannelScaleKeyAccepted turns down, is
        // swallowed. The editing keys were let through above, since they would otherwise be caught
        // here.
        return text.isEmpty() || !ChannelScaleKeyAccepted(text.at(0).toLatin1());
    }
    // Leaving a field takes its value over as Enter does. The event itself goes on, as the field
    // needs it to end its own editing state.
    if (watched == Edit_Scale && type == QEvent::FocusOut) Edit_ScaleExit();
    if (watched == Edit_Eff && type == QEvent::FocusOut) Edit_EffExit();
    if (watched == CpALL_Page && CpALL_Page && type == QEvent::Resize) CpALL_PageResize();
    if (watched == FileNameResult_online && type == QEvent::Resize) ElideFileName();
    // The tube label and the changed cursor belong to the place under the mouse, so both are
    // cleared when the mouse leaves the chart side.
    if (watched == Chart_Box && type == QEvent::Leave) {
        Nearest_Pump->hide();
        Fluor_Chart->unsetCursor();
    }
    // The hover look of the header and the two sides: flat under the mouse, sunken again once
    // the mouse is really outside (leaving into a child is no leaving).
    for (QFrame* box : {Panel1, Chart_Box, Grid_Box}) {
        if (watched != box) continue;
        if (type == QEvent::Enter && box->frameShadow() != QFrame::Plain) box->setFrameShadow(QFrame::Plain);
        if (type == QEvent::Leave) {
            // Qt also reports a leave when the mouse goes on to a child, so the real cursor
            // position decides. The limits are strict: in a box 200 wide, x from 1 to 199 is
            // inside, and x = 0 at the edge counts as outside.
            const QPoint at = box->mapFromGlobal(QCursor::pos());
            const bool inside = at.x() > 0 && at.x() < box->width() && at.y() > 0 && at.y() < box->height();
            if (!inside) box->setFrameShadow(QFrame::Sunken);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumora
