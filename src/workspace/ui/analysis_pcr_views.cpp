// The frame's two main views: the fluorescence chart with its channel selector, data switch and
// automatic scale, and the results grid with its texts, rows, selection and validity blink.
#include "workspace/ui/analysis_pcr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "analysis/ui/analysis_result_form.h"
#include "protocol/run_arrays.h"
#include "resultfile/run_buffers.h"
#include "shell/analysis_items.h"
#include "shell/result_text.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

constexpr int kAllChannelsItem = 5;

QColor ToColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Fluor_TypeDrawItem: the item text after four blanks, centred (the all-channels item to the
// right), on the selection colour or the tool-tip colour, with the channel marks on the left.
class FluorTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? QColor(128, 128, 192) : ToColor(kColorInfoBk));
        const auto mark = [&](int channel, int x) {
            const QRect box(option.rect.left() + x, option.rect.center().y() - 4, 9, 9);
            p->fillRect(box, ToColor(ChannelColor[static_cast<std::size_t>(channel)]));
            p->setPen(Qt::black);
            p->drawRect(box);
        };
        const int item = index.row();
        if (item < kAllChannelsItem) mark(item, 6);
        else
            for (int c = 0; c < kChannelCount; ++c) mark(c, 11 * c);
        p->setPen(selected ? Qt::white : Qt::black);
        const Qt::Alignment align = (item == kAllChannelsItem ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
        p->drawText(option.rect.adjusted(0, 0, -2, 0), align | Qt::TextSingleLine, "    " + index.data().toString());
        p->restore();
    }
};

}  // namespace

void TAnalysisPCR::BuildViews(QWidget* area) {
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, area);
    row->addWidget(splitter);

    Chart_Box = new QFrame(splitter);
    Chart_Box->setObjectName("Chart_Box");
    Chart_Box->setFrameShape(QFrame::StyledPanel);
    auto* chartSide = new QVBoxLayout(Chart_Box);
    chartSide->setContentsMargins(2, 2, 2, 2);
    Panel4 = new QWidget(Chart_Box);
    Panel4->setObjectName("Panel4");
    auto* strip = new QHBoxLayout(Panel4);
    strip->setContentsMargins(0, 0, 0, 0);
    Fluor_Type = new QComboBox(Panel4);
    Fluor_Type->setObjectName("Fluor_Type");
    Fluor_Type->addItems({"   Fam", "   Hex", "   Rox", "   Cy5", "   Cy5.5", "...  "});
    Fluor_Type->setItemDelegate(new FluorTypeDelegate(Fluor_Type));
    Fluor_Type->setMinimumWidth(110);
    Source_Data = new QToolButton(Panel4);
    Source_Data->setObjectName("Source_Data");
    Source_Data->setCheckable(true);
    Source_Data->setText(QString::fromUtf8("Обработка"));
    Source_Data->setToolTip(QString::fromUtf8("Обработанные данные (нажата) или исходные данные измерений"));
    strip->addWidget(Fluor_Type);
    strip->addWidget(Source_Data);
    strip->addStretch();
    chartSide->addWidget(Panel4);
    Fluor_Chart = new QCustomPlot(Chart_Box);
    Fluor_Chart->setObjectName("Fluor_Chart");
    Fluor_Chart->setMinimumSize(300, 220);
    chartSide->addWidget(Fluor_Chart, 1);
    Panel3 = new QWidget(Chart_Box);
    Panel3->setObjectName("Panel3");
    auto* scaleStrip = new QHBoxLayout(Panel3);
    scaleStrip->setContentsMargins(0, 0, 0, 0);
    Auto_Button = new QToolButton(Panel3);
    Auto_Button->setObjectName("Auto_Button");
    Auto_Button->setCheckable(true);
    Auto_Button->setChecked(true);
    Auto_Button->setText("On");
    Auto_Button->setToolTip(QString::fromUtf8("Автоматический масштаб"));
    scaleStrip->addWidget(Auto_Button);
    scaleStrip->addStretch();
    chartSide->addWidget(Panel3);
    const auto label = [this](QLabel*& l, const char* name) {
        l = new QLabel(Fluor_Chart);
        l->setObjectName(name);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->hide();
    };
    label(Mutation_text0, "Mutation_text0");
    label(Mutation_text1, "Mutation_text1");
    label(Mutation_text2, "Mutation_text2");
    label(Mutation_X, "Mutation_X");

    Grid_Box = new QFrame(splitter);
    Grid_Box->setObjectName("Grid_Box");
    Grid_Box->setFrameShape(QFrame::StyledPanel);
    auto* gridSide = new QVBoxLayout(Grid_Box);
    gridSide->setContentsMargins(2, 2, 2, 2);
    Page_Result = new QTabWidget(Grid_Box);
    Page_Result->setObjectName("Page_Result");
    Ct_result = new QWidget(Page_Result);
    Ct_result->setObjectName("Ct_result");
    auto* page = new QVBoxLayout(Ct_result);
    page->setContentsMargins(0, 0, 0, 0);
    Grid_Result = new ui::ResultGridView(&ResultTable, Ct_result);
    page->addWidget(Grid_Result);
    Page_Result->addTab(Ct_result, QString::fromUtf8("Результаты"));
    gridSide->addWidget(Page_Result);
    splitter->addWidget(Chart_Box);
    splitter->addWidget(Grid_Box);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    chartView_ = new ui::FluorChartView(Fluor_Chart, &Chart);
    chartView_->SetAfterDraw([this] { Fluor_ChartAfterDraw(); });
    gridMeter_ = std::make_unique<ui::QtCellTextMeter>(Grid_Result->font());
    Grid_Result->SetCellPainter([this](int col, int row, const CellRect& rect, bool selected) {
        // While the analysis runs its worker owns the frame's results: only the stored texts show.
        if (ui::AnalysisFormOpen.load()) return std::vector<CellPaintStep>{};
        return Grid_ResultDrawCell(GridPaintContext(), col, row, rect, selected);
    });
    BuildResultPages();
    SizeResultGrid();

    connect(Fluor_Type, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Fluor_TypeCloseUp();
        Fluor_TypeSelect();
    });
    connect(Source_Data, &QToolButton::clicked, this, [this] { Source_DataClick(); });
    connect(Auto_Button, &QToolButton::clicked, this, [this] { Auto_ButtonClick(Auto_Button->objectName()); });
    connect(Grid_Result, &ui::ResultGridView::CurrentRowChanged, this, [this](int r) { Grid_ResultSelectCell(r); });
    connect(Timer_Validity, &QTimer::timeout, this, [this] { Timer_ValidityTimer(); });
}

PlateGeometry TAnalysisPCR::Plate() const {
    PlateGeometry plate = CurrentPlateGeometry();
    plate.TubeCount = Data.TubeCount;
    return plate;
}

FluorChartInput TAnalysisPCR::ChartInput() {
    FluorChartInput in;
    in.Frame = &Data;
    in.Run = &LoadedRunBuffers();
    in.AddRun = &AddRunBuffers();
    in.AddRunLoaded = lastRequest_.AddRunLoaded;
    in.Source = ChartData;
    in.FluorType = std::max(Fluor_Type->currentIndex(), 0);
    in.CpCtMethodItem = Selection.CpCtMethodItem;
    in.CurrentAnalysis = Selection.CurrentAnalysis;
    in.BaseLineOn = Selection.BaseLineOn;
    in.CpMethod = Selection.CpMethod;
    in.ANormOn = Selection.ANormOn;
    in.TargetChannel = Selection.Channels.Target;
    in.Modes = Modes;
    in.SelectedRow = SelectedRow;
    in.Plate = Plate();
    in.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    in.TubeColors = Ana_ColorPump;
    in.AutoButtonDown = Auto_Button->isChecked();
    in.TestTypeValue = Selection.TestTypes.SelectedValue();
    in.Tests = &Test_Table;
    in.CountTest = Count_Test;
    in.LeftAxisText = ViewTexts.LeftAxis0;
    return in;
}

ResultGridPaintContext TAnalysisPCR::GridPaintContext() const {
    ResultGridPaintContext ctx;
    ctx.Grid = &ResultTable;
    ctx.Frame = &Data;
    ctx.CurrentAnalysis = Selection.CurrentAnalysis;
    ctx.CpMethod = Selection.CpMethod;
    ctx.BaseLineOn = Selection.BaseLineOn;
    ctx.CpCtMethodItem = Selection.CpCtMethodItem;
    const int item = TypeANALYSIS->currentIndex();
    ctx.TypeAnalysisKind = item >= 0 && item < std::min(AnalysisItemCount, kFixedAnalysisItems)
                               ? AnalysisItemCodes[static_cast<std::size_t>(item)]
                               : 0x20000;
    ctx.Modes = Modes;
    ctx.Plate = Plate();
    ctx.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    ctx.TubeColors = Ana_ColorPump;
    ctx.Channels = Selection.Channels;
    for (int c = 0; c < kChannelCount; ++c)
        ctx.ChannelNames[static_cast<std::size_t>(c)] = Dye_Names[static_cast<std::size_t>(c)][0];
    ctx.Tests = &Test_Table;
    ctx.CountTest = Count_Test;
    ctx.Texts = ViewTexts.Grid;
    ctx.ValidityBlinkOn = ValidityBlinkOn;
    ctx.Meter = gridMeter_.get();
    ctx.MarkerImageWidth = 14;
    return ctx;
}

void TAnalysisPCR::DrawFluorCurves() {
    if (ui::AnalysisFormOpen.load()) return;
    const FluorChartInput in = ChartInput();
    Chart.LogY = AnalysisScale.LogY;
    Chart.BottomAxisTitle = IsMeltingView(in.CurrentAnalysis, Data.ShowMelting, Data.CpAllMode) ? ViewTexts.BottomAxis1
                                                                                                 : ViewTexts.BottomAxis0;
    lumora::DrawFluorCurves(Chart, in);
    chartView_->SetThresholdLabel(ThresholdLabelValue(Chart, in));
    chartView_->Schedule();
}

void TAnalysisPCR::AutoScaleAxes(int flags) {
    if (ui::AnalysisFormOpen.load()) return;
    lumora::AutoScaleAxes(Chart, ChartInput(), flags);
    chartView_->Schedule();
}

void TAnalysisPCR::FlushChart() { chartView_->Flush(); }

int TAnalysisPCR::VisibleChartGraphs() const { return chartView_->VisibleGraphCount(); }

void TAnalysisPCR::Source_DataClick() {
    if (Selection.CurrentAnalysis != 13) Data.ShowMelting = 0;
    const bool melting = IsMeltingView(Selection.CurrentAnalysis, Data.ShowMelting, Data.CpAllMode);
    ChartData = ChooseChartData(Source_Data->isChecked(), melting, false);
    DrawFluorCurves();
    const bool processed = Source_Data->isChecked();
    for (QToolButton* b : {BaseLine_o, Fit_o, ANorm_o, BaseLine_c, Fit_c, ANorm_c, BaseLine_q, Fit_q, BaseLine_GMI, Fit_GMI,
                           ANorm_GMI, BaseLine_Button})
        b->setEnabled(processed);
    Fit_Button->setEnabled(processed && BaseLine_Button->isChecked());
    ANorm_Button->setEnabled(processed && BaseLine_Button->isChecked());
}

void TAnalysisPCR::Auto_ButtonClick(const QString& senderName) {
    const bool down = Auto_Button->isChecked();
    Auto_Button->setText(down ? "On" : "Off");
    if (down && senderName == Auto_Button->objectName()) AutoScaleAxes(15);
}

void TAnalysisPCR::Fluor_TypeCloseUp() {
    const int item = Fluor_Type->currentIndex();
    Data.SavedTopRow = Grid_Result->TopRow();
    SetTubeSeriesCount(Chart, Data.TubeCount, item);
    if (Fluor_Chart->isVisible()) Fluor_Chart->setFocus();
    Selection.FluorType = item;
    RecomputeResults();
    if (item >= 0 && item < kAllChannelsItem) LastSingleChannel = item;
}

void TAnalysisPCR::Fluor_TypeSelect() {
    const int item = Fluor_Type->currentIndex();
    Selection.FluorType = item;
    chartView_->SetBackWall(BackWallColor(item));
    const std::size_t n = static_cast<std::size_t>(std::clamp(Data.TubeCount, 0, kMaxTubes));
    if (Data.CpAllMode && item >= 0 && item < kAllChannelsItem && Data.TubeColors.size() >= (static_cast<std::size_t>(item) + 1) * n)
        for (std::size_t t = 0; t < n; ++t) Ana_ColorPump[t] = Data.TubeColors[static_cast<std::size_t>(item) * n + t];
    DrawFluorCurves();
    if (item >= 0 && item < kAllChannelsItem) LastSingleChannel = item;
    Grid_Result->RepaintCells();
    if (Count_Test != 0) FillResultTable(LastSingleChannel);
    else ClearResultGrid();
    if (Data.SavedTopRow >= 1 && Data.SavedTopRow <= ResultTable.RowCount() - 1) Grid_Result->SetTopRow(Data.SavedTopRow);
}

void TAnalysisPCR::ShowLoadedRun() {
    const int item = std::clamp(Selection.FluorType, 0, kAllChannelsItem - 1);
    {
        const QSignalBlocker block(Fluor_Type);
        Fluor_Type->setCurrentIndex(item);
    }
    SetTubeSeriesCount(Chart, Data.TubeCount, item);
    Data.SavedTopRow = 1;
    Fluor_TypeSelect();
    // The rows follow the tubes the load selected.
    Grid_Result->RepaintCells();
    OnlySelectPumpClick();
}

void TAnalysisPCR::Fluor_ChartAfterDraw() {
    const QString c = Selection.CpMethod ? "Cp" : "Ct";
    const QStringList items = Type_relativeC->Items();
    if (items.size() >= 3 && items[0] != "max " + c) Type_relativeC->SetItems({"max " + c, "min " + c, items[2]});
    Test_Type->setEnabled(Test_Type->count() > 0);
    const QRect plot = Fluor_Chart->axisRect()->rect();
    const auto place = [&](QLabel* l, const ChartLabel& state, int top) {
        l->setVisible(state.Visible);
        if (!state.Visible) return;
        l->setText(QString::fromStdString(state.Caption));
        l->adjustSize();
        const int x = static_cast<int>(Fluor_Chart->xAxis->coordToPixel(state.X));
        l->move(x - l->width() / 2, top);
    };
    place(Mutation_text0, Chart.WindowLabels[0], plot.top() + 5);
    place(Mutation_text1, Chart.WindowLabels[1], plot.top() + 5);
    place(Mutation_text2, Chart.WindowLabels[2], plot.top() + plot.height() - 2 * Mutation_text2->height() - 10);
    const bool cursor = Chart.CursorLabel.Visible && !Chart.Series[FluorChart::kMc].X.empty();
    place(Mutation_X, cursor ? Chart.CursorLabel : ChartLabel{}, plot.top() + 25);
}

void TAnalysisPCR::SetResultGridSizes() {
    lumora::SetResultGridSizes(ResultTable, Data, Data.TubeCount);
    SizeSecondaryGrids();
    ResultTable.Resize(ResultTable.RowCount(), ResultGridColumnCount(Selection.CurrentAnalysis, 0));
    Grid_Result->SyncRows();
    FrameResize();
}

void TAnalysisPCR::SizeResultGrid() {
    // The load keeps the tubes' selection it read from the file and the test choice made.
    const TubeBytes selected = Data.Tube_Selected;
    SetResultGridSizes();
    Data.Tube_Selected = selected;
}

void TAnalysisPCR::OnlySelectPumpClick() {
    ShowSelectedTubeRows(ResultTable, Data, Modes, Plate(), [](int r) { return ProtocolRowWell(r); });
    FillResultTable(LastSingleChannel);
}

void TAnalysisPCR::Grid_ResultSelectCell(int row) {
    SelectedRow = row;
    const int tube = TubeAtPosition(row - 1, Modes, Plate(), [](int r) { return ProtocolRowWell(r); });
    if (tube < 0) return;
    SetTubeLineWidth(tube);
    if (Modes.OnlySinglePump && Fluor_Type->currentIndex() == kAllChannelsItem) DrawFluorCurves();
}

void TAnalysisPCR::SetTubeLineWidth(int tube) {
    lumora::SetTubeLineWidth(Chart, tube, Fluor_Type->currentIndex(), Data.TubeCount, LineWidth);
    chartView_->Schedule();
}

void TAnalysisPCR::Timer_ValidityTimer() {
    Timer_Validity->stop();
    ValidityBlinkOn = !ValidityBlinkOn;
    Grid_Result->RepaintCells();
    if (!ValidityAllClear) Timer_Validity->start();
}

void TAnalysisPCR::FrameResize() {
    const int width = Grid_Result->viewport()->width() + Grid_Result->ColumnWidths().front();
    Grid_Result->SetColumnWidths(ResultGridColumnWidths(Selection.CurrentAnalysis, 0, width, 1, Grid_Result->ColumnWidths()));
}

void TAnalysisPCR::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TAnalysisPCR::LocalizeMessages(const std::filesystem::path& languageFile) {
    ViewTexts = LocalizeAnalysisViewTexts(languageFile);
    ResultPageTexts = LocalizeInterpretationTexts(languageFile);
    TargetNameList = ResultPageTexts.MultiLangValue;
    SetInvalidResultWord(ViewTexts.Grid.Invalid);
    Chart.LeftAxisTitle = ViewTexts.LeftAxis0;
    Chart.BottomAxisTitle = ViewTexts.BottomAxis0;
    Grid_Result->RepaintCells();
    chartView_->Schedule();
}

}  // namespace lumora
