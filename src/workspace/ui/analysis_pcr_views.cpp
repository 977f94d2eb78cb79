// The frame's two main views: the fluorescence chart with its channel selector, data switch and
// automatic scale, and the results grid with its texts, rows, selection and validity blink.
#include "workspace/ui/analysis_pcr.h"
#include "shell/channel_masks.h"
#include "workspace/ui/state_pump_form.h"

#include "interpretation/hla_pages.h"
#include "interpretation/name_lookup.h"
#include "workspace/secondary_grid_paint.h"
#include "workspace/ui/derivation_form.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/select_form.h"
#include "workspace/ui/standart_curve_form.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "analysis/ui/analysis_result_form.h"
#include "export/export_texts.h"
#include "protocol/run_arrays.h"
#include "analysedrun/run_buffers.h"
#include "shell/analysis_items.h"
#include "analysedrun/analysis_kind_view.h"
#include "workspace/axis_scale.h"
#include "shell/result_text.h"
#include "shell/ui/localize_form.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

// Collects the frame's controls, selection and run data into plain input structures, passes them
// to free functions that compute curves, rows and sizes, and shows the outcome in the Qt views.
// Curves take a push path: DrawFluorCurves fills Chart and schedules the chart view, and
// Fluor_ChartAfterDraw then positions labels and panels by the pixels of the drawn plot. Grids
// pull instead: a painter builds its context from Data, Selection and Modes at paint time, so a
// repaint is enough to show a change. ShowLoadedRun and Fluor_TypeSelect tie both paths together,
// and their steps depend on the order in which shared members are set.
PlateGeometry TAnalysisPCR::Plate() const {
    PlateGeometry plate = CurrentPlateGeometry();
    plate.TubeCount = Data.TubeCount;
    return plate;
}

// Gathers the current state anew on each call, so callers never hold an outdated selection. The
// structure keeps pointers to Data, the test table and the run buffers, and one callback captures
// this frame, so it is meant for immediate use and must not outlive the frame.
FluorChartInput TAnalysisPCR::ChartInput() {
    FluorChartInput in;
    in.Frame = &Data;
    in.Run = &LoadedRunBuffers();
    in.AddRun = &AddRunBuffers();
    in.AddRunLoaded = lastRequest_.AddRunLoaded;
    in.Source = ChartData;
    // A combo box without a current item reports -1; the lower bound turns that into channel 0, so
    // that the value can be used as an index.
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
    in.NegativeDerivative = sts_dF_dT->isChecked();
    in.BoxAllChannel = Box_AllChannel->currentIndex();
    in.ViewPickDown = ViewPick_ToolButton->isChecked();
    in.ViewXDown = ViewX_ToolButton->isChecked();
    in.StandardMcDown = standartMC_ToolButton->isChecked();
    in.BoxTypeMc = Box_typeMC->currentIndex();
    in.ReadMcGroup = [this](const TEST_INFO& test, int group) { ReadHlaMcGroup(test, group, Data); };
    return in;
}

// Describes the main grid for its cell painter. Table, frame data, tests and meter go in as
// pointers, so the context is valid only while this frame and those members live.
ResultGridPaintContext TAnalysisPCR::GridPaintContext() const {
    ResultGridPaintContext ctx;
    ctx.Grid = &ResultTable;
    ctx.Frame = &Data;
    ctx.CurrentAnalysis = Selection.CurrentAnalysis;
    ctx.CpMethod = Selection.CpMethod;
    ctx.BaseLineOn = Selection.BaseLineOn;
    ctx.CpCtMethodItem = Selection.CpCtMethodItem;
    ctx.TypeAnalysisKind = CurrentTypeItemKind();
    ctx.Modes = Modes;
    ctx.Plate = Plate();
    ctx.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    ctx.TubeColors = Ana_ColorPump;
    ctx.Channels = Selection.Channels;
    for (int c = 0; c < kChannelCount; ++c)
        ctx.ChannelNames[static_cast<std::size_t>(c)] = Dye_Names[static_cast<std::size_t>(c)][0];
    ctx.Tests = &Test_Table;
    ctx.CountTest = Count_Test;
    // The whole text set is assigned first and three of its fields are replaced further down from
    // the interpretation texts. Moving this line below those assignments would put the earlier
    // wording back.
    ctx.Texts = ViewTexts.Grid;
    ctx.ValidityBlinkOn = ValidityBlinkOn;
    ctx.Meter = gridMeter_.get();
    ctx.MarkerImageWidth = 14;
    ctx.Texts.Bk = ResultPageTexts.Bk;
    ctx.Texts.Marker = ResultPageTexts.Marker;
    ctx.Texts.Kbm = ResultPageTexts.Kbm;
    ctx.TargetNameList = ResultPageTexts.MultiLangValue;
    ctx.FindName = [](std::string_view table, std::string_view name, int& index, bool translate, std::string_view list,
                      int line) { return FindNameInList(table, name, index, translate, list, line); };
    ctx.ShowControlChannel = Show_ControlChannel->isChecked();
    // The callback captures the grid view itself and asks it for the edges when called, so widths
    // changed after this point are still respected.
    const ui::ResultGridView* grid = Grid_Result;
    ctx.ColumnEdges = [grid](int col) { return grid->ColumnEdges(col); };
    return ctx;
}

// The grid is taken by reference but stored by address: the caller has to pass a table that lives
// on, not a temporary. The painters bound in SetSecondaryPainters pass members of the frame.
SecondaryGridPaintContext TAnalysisPCR::SecondaryPaintContext(const ResultGrid& grid) const {
    SecondaryGridPaintContext ctx;
    ctx.Grid = &grid;
    ctx.Frame = &Data;
    ctx.FluorType = std::max(Fluor_Type->currentIndex(), 0);
    ctx.CurrentAnalysis = Selection.CurrentAnalysis;
    ctx.CpMethod = Selection.CpMethod;
    ctx.Modes = Modes;
    ctx.Plate = Plate();
    ctx.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    ctx.TubeColors = Ana_ColorPump;
    ctx.TitulGrid = ViewTexts.Grid.TitulGrid;
    ctx.Meter = gridMeter_.get();
    return ctx;
}

void TAnalysisPCR::SetSecondaryPainters() {
    using Painter = std::vector<CellPaintStep> (*)(const SecondaryGridPaintContext&, int, int, const CellRect&, bool);
    // Binds one view to its table and paint function. The table is captured by reference, while
    // the context is built again for each painted cell, so new data or a new selection shows on
    // the next repaint without binding again.
    const auto bind = [this](ui::ResultGridView* view, const ResultGrid& grid, Painter paint) {
        view->SetCellPainter([this, &grid, paint](int col, int row, const CellRect& rect, bool selected) {
            // With the analysis form open the cell gets an empty list of steps and the frame's
            // data are not read.
            if (ui::AnalysisFormOpen.load()) return std::vector<CellPaintStep>{};
            return paint(SecondaryPaintContext(grid), col, row, rect, selected);
        });
    };
    bind(Grid_Statistic, StatisticTable, &Grid_StatisticDrawCell);
    bind(Grid_Additional, AdditionalTable, &Grid_AdditionalDrawCell);
    bind(Grid_MC, McTable, &Grid_MCDrawCell);
    bind(Grid_BK, BkTable, &Grid_BKDrawCell);
    bind(Grid_PR, PrTable, &Grid_PRDrawCell);
}

// Rebuilds the chart model from the controls. Titles are settled before the curves are computed,
// because the left title travels in the input; bounds and the threshold label come after, because
// they work on the filled Chart.
void TAnalysisPCR::DrawFluorCurves() {
    if (ui::AnalysisFormOpen.load()) return;
    FluorChartInput in = ChartInput();
    Chart.LogY = AnalysisScale.LogY;
    // The axis titles of the page: temperature and fluorescence or its derivative on melting data.
    const PageAxisTitles titles =
        PageAxisTitlesOf(in.CurrentAnalysis, Data.ShowMelting != 0, Data.CpAllMode != 0, Cp_Ct_Method->currentIndex(),
                         sts_dF_dT->isChecked(), {ViewTexts.BottomAxis0, ViewTexts.BottomAxis1, ViewTexts.LeftAxis0});
    Chart.BottomAxisTitle = titles.Bottom;
    in.LeftAxisText = titles.Left;
    // The namespace has to be written out: inside this method the plain name would find the member
    // function of the same name and hide the free one.
    lumora::DrawFluorCurves(Chart, in);
    // The automatic scale fits only the ends that the axis settings leave automatic.
    if (in.AutoButtonDown && ScaleAutoFlags(AnalysisScale) != 15) ApplyFixedBounds(AnalysisScale, Chart);
    // Read after the curves and any fixed bounds are in place, so the label matches the chart
    // about to be shown.
    chartView_->SetThresholdLabel(ThresholdLabelValue(Chart, in));
    chartView_->SetMarkerSize(UpDown_Marker->value());
    chartView_->Schedule();
}

// Fits the scale without refilling the curves. The flags are a bit mask; Auto_ButtonClick passes
// 15, which is 1 + 2 + 4 + 8, with all four bits set.
void TAnalysisPCR::AutoScaleAxes(int flags) {
    if (ui::AnalysisFormOpen.load()) return;
    lumora::AutoScaleAxes(Chart, ChartInput(), flags);
    chartView_->Schedule();
}

void TAnalysisPCR::FlushChart() { chartView_->Flush(); }

int TAnalysisPCR::VisibleChartGraphs() const { return chartView_->VisibleGraphCount(); }

int TAnalysisPCR::ChartReplots() const { return chartView_->ReplotCount(); }

int TAnalysisPCR::ChartOverlays() const { return chartView_->OverlayCount(); }

void TAnalysisPCR::Source_DataClick() {
    // Analysis 13 keeps its melting state here. For the other kinds, a change of the data source
    // brings the view back to the amplification side, and the button is checked to agree with it.
    if (Selection.CurrentAnalysis != 13) {
        Data.ShowMelting = 0;
        PCR_Button->setChecked(true);
    }
    // Worked out after the reset above, because ShowMelting is one of its inputs; taken earlier it
    // could choose melting data for a view that has just left melting.
    const bool melting = IsMeltingView(Selection.CurrentAnalysis, Data.ShowMelting, Data.CpAllMode);
    ChartData = ChooseChartData(Source_Data->isChecked(), melting, Filter_MC->isChecked());
    DrawFluorCurves();
    // The processing controls act on processed data only, so they are disabled together while the
    // source switch is off.
    const bool processed = Source_Data->isChecked();
    for (QToolButton* b : {BaseLine_o, Fit_o, ANorm_o, BaseLine_c, Fit_c, ANorm_c, BaseLine_q, Fit_q, Filter_MC, BaseLine_GMI,
                           Fit_GMI, ANorm_GMI, BaseLine_Button})
        b->setEnabled(processed);
    // Fit also needs the baseline: with processed data on and the baseline off, the button stays
    // disabled. The normalisation button below follows the same rule.
    Fit_Button->setEnabled(processed && BaseLine_Button->isChecked());
    // Copies the button's effective state, so it must follow the line that sets it. Qt also
    // reports a widget as disabled while its parent is disabled.
    Tool_Fit->setEnabled(Fit_Button->isEnabled());
    ANorm_Button->setEnabled(processed && BaseLine_Button->isChecked());
}

// Brings the caption in line with the button. The scale is fitted only if the sender is the button
// itself and it is down, so other callers can refresh the caption without changing the axes.
void TAnalysisPCR::Auto_ButtonClick(const QString& senderName) {
    const bool down = Auto_Button->isChecked();
    Auto_Button->setText(down ? "On" : "Off");
    if (down && senderName == Auto_Button->objectName()) AutoScaleAxes(15);
}

// Records a newly chosen channel and hands over to Cp_Ct_MethodCloseUp. The old channel must still
// be in Selection.FluorType when the standard-curve window is checked, so the new one is stored
// further down.
void TAnalysisPCR::Fluor_TypeCloseUp() {
    const int item = Fluor_Type->currentIndex();
    // The standard curve shows one channel's analysis.
    if (item != Selection.FluorType && StandartCurve_Form->isVisible()) StandartCurve_Form->close();
    // Remembers the scroll position before the rows are filled again; Fluor_TypeSelect returns to
    // it if it still exists.
    Data.SavedTopRow = Grid_Result->TopRow();
    SetTubeSeriesCount(Chart, Data.TubeCount, item);
    FocusChart();
    Selection.FluorType = item;
    // The all-channels item has no results of its own, so it does not replace the last single
    // channel. After channel 2 and then all channels, the value is still 2 and the grid is filled
    // for channel 2.
    if (item >= 0 && item < kAllChannelsItem) LastSingleChannel = item;
    Cp_Ct_MethodCloseUp();
}

// Redraws what depends on the channel: back wall, tube colours, curves, grid, plates and
// derivative window. It reads the combo box, so code that changes the channel has to set the box
// first.
void TAnalysisPCR::Fluor_TypeSelect() {
    const int item = Fluor_Type->currentIndex();
    Selection.FluorType = item;
    chartView_->SetBackWall(BackWallColor(item));
    // Limits the copy below to kMaxTubes, and turns a negative count into no copy at all.
    const std::size_t n = static_cast<std::size_t>(std::clamp(Data.TubeCount, 0, kMaxTubes));
    // In this mode the colours are stored channel after channel, n tubes each. For item 2 and 96
    // tubes the block is 192 to 287, so at least 288 entries are required; with fewer, the present
    // colours stay. The copy precedes drawing because ChartInput passes these colours on.
    if (Data.CpAllMode && item >= 0 && item < kAllChannelsItem && Data.TubeColors.size() >= (static_cast<std::size_t>(item) + 1) * n)
        for (std::size_t t = 0; t < n; ++t) Ana_ColorPump[t] = Data.TubeColors[static_cast<std::size_t>(item) * n + t];
    DrawFluorCurves();
    if (item >= 0 && item < kAllChannelsItem) LastSingleChannel = item;
    Grid_Result->RepaintCells();
    // LastSingleChannel is already updated here, so a single channel fills the grid with its own
    // results and the all-channels item with those of the channel shown before.
    if (Count_Test != 0) FillResultTable(LastSingleChannel);
    else ClearResultGrid();
    // Tube rows start at 1. With 97 rows, positions 1 to 96 are accepted; a position beyond the
    // present table is ignored and the view stays where it is.
    if (Data.SavedTopRow >= 1 && Data.SavedTopRow <= ResultTable.RowCount() - 1) Grid_Result->SetTopRow(Data.SavedTopRow);
    const QString wall = QColor(RedOf(BackWallColor(item)), GreenOf(BackWallColor(item)), BlueOf(BackWallColor(item))).name();
    // The selector names the group box itself, so the wall colour does not spread to the controls
    // inside it.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_AdditionAnalysis, Scale_Box})
        w->setStyleSheet(QString("QGroupBox#%1 { background: %2; }").arg(w->objectName(), wall));
    RepaintPlates();
    RefreshDerivative();
}

// Brings the windows, lists, chart and grid over to the run now in Data. The combo boxes are set
// silently first, and one explicit call to Fluor_TypeSelect then redraws, so no handler runs on a
// half-changed state.
void TAnalysisPCR::ShowLoadedRun() {
    // Nothing of the run shown before stays in a window.
    CloseAnalysisWindows();
    if (StatePump_Form->isVisible()) StatePump_Form->close();
    // The selection window starts again on the new run, all checked, and the selection follows it.
    if (Select_Form->Showing()) Select_Form->FormShow();
    // The own reference tube is one of the loaded run's wells.
    {
        // Clearing and filling the list would emit index changes for a list that is not complete
        // yet.
        const QSignalBlocker block(Relative_Pump);
        Relative_Pump->clear();
        for (int t = 0; t < Data.TubeCount; ++t) Relative_Pump->addItem(QString::fromStdString(WellName(t, Plate())));
        // The reference tube is kept per channel, so the channel comes from the box; the limits
        // cover a box with no current item.
        const int c = std::clamp(Fluor_o->currentIndex(), 0, kChannelCount - 1);
        Relative_Pump->setCurrentIndex(std::clamp(Data.RelativeRefTube[static_cast<std::size_t>(c)], 0, Data.TubeCount - 1));
    }
    // A new run opens on a single channel: the all-channels item is brought down to the last
    // channel, and an unset value of -1 becomes 0.
    const int item = std::clamp(Selection.FluorType, 0, kAllChannelsItem - 1);
    {
        const QSignalBlocker block(Fluor_Type);
        Fluor_Type->setCurrentIndex(item);
    }
    SetTubeSeriesCount(Chart, Data.TubeCount, item);
    // Makes Fluor_TypeSelect scroll to the first tube row instead of the position left by the
    // previous run.
    Data.SavedTopRow = 1;
    Fluor_TypeSelect();
    // The rows follow the tubes the load selected.
    Grid_Result->RepaintCells();
    // Applies the selected-tubes filter to the new run and fills the rows once more for the tubes
    // it leaves.
    OnlySelectPumpClick();
}

// Places everything that lies on top of the plot. It belongs after a draw, since the plot
// rectangle and the conversion from axis value to pixel depend on the finished layout.
void TAnalysisPCR::Fluor_ChartAfterDraw() {
    const int c = Fluor_Type->currentIndex();
    const bool melting = IsMeltingView(Selection.CurrentAnalysis, Data.ShowMelting, Data.CpAllMode);
    const bool derivative = melting && Cp_Ct_Method->currentIndex() > 0;
    sts_dF_dT->setVisible(derivative);
    sts_FirstPointMC->setVisible(derivative);
    Filter_MC->setVisible(melting);
    const QString m = Selection.CpMethod ? "Cp" : "Ct";
    const QStringList items = Type_relativeC->Items();
    // Keeps the wording of the third entry if the list already has one, so a text put there
    // earlier survives the rebuild; otherwise the localized text is used.
    const QString own = items.size() >= 3 ? items[2] : QString::fromStdString(ViewText("userChoice_str"));
    // Rebuilds the list only when it is short or the method changed. Going from Ct to Cp, the
    // first entry \"max Ct\" differs from \"max Cp\"; on an ordinary redraw nothing is touched.
    if (items.size() < 3 || items[0] != "max " + m) Type_relativeC->SetItems({"max " + m, "min " + m, own});
    Test_Type->setEnabled(Test_Type->count() > 0);
    // Follows the visibility settings above, because the boxes in the lower corner are stacked
    // according to which of them are visible.
    PlaceOverlays();
    const QRect plot = Fluor_Chart->axisRect()->rect();
    if (LabelTestedShown && Label_TestedVer->isVisible()) {
        Label_TestedVer->adjustSize();
        Label_TestedVer->move(plot.center() - QPoint(Label_TestedVer->width() / 2, Label_TestedVer->height() / 2));
    }
    // Centres a label on its axis position. The size is adjusted after the text is set and before
    // the width is halved; otherwise the centring would use the width of the previous text.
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
    // Sits near the lower edge, two label heights and 10 pixels up: with the plot top at 20, a
    // plot height of 300 and a label height of 15, it lands at 280.
    place(Mutation_text2, Chart.WindowLabels[2], plot.top() + plot.height() - 2 * Mutation_text2->height() - 10);
    // The cursor label needs points in the melting series; without them a default label is passed
    // instead of the stored one.
    const bool cursor = Chart.CursorLabel.Visible && !Chart.Series[FluorChart::kMc].X.empty();
    place(Mutation_X, cursor ? Chart.CursorLabel : ChartLabel{}, plot.top() + 25);
    (void)c;
}

void TAnalysisPCR::PlaceOverlays() {
    // The plate map is a child of the chart outside any layout, so it has to follow the chart's
    // size by hand. Comparing first avoids moving and raising it on each draw.
    if (Panel_ResultPlate->isVisible() && Panel_ResultPlate->geometry() != Fluor_Chart->rect()) {
        Panel_ResultPlate->setGeometry(Fluor_Chart->rect());
        Panel_ResultPlate->raise();
    }
    const QRect plot = Fluor_Chart->axisRect()->rect();
    const int c = Fluor_Type->currentIndex();
    HlaDQ_Group->setVisible(Selection.CurrentAnalysis == 13);
    // Analyses 19 and 20 show this group only when melting points are present.
    CpALL_Group->setVisible((Selection.CurrentAnalysis == 19 || Selection.CurrentAnalysis == 20) && Data.McPointsCount != 0);
    for (QWidget* w : std::initializer_list<QWidget*>{HlaDQ_Group, CpALL_Group}) {
        w->adjustSize();
        w->move(plot.left() + 5, 10);
        if (w->isVisible()) w->raise();
    }
    if (Panel_AdditionAnalysis->isVisible()) {
        Panel_AdditionAnalysis->adjustSize();
        Panel_AdditionAnalysis->move(plot.left() + 5, plot.top() + 5);
        Panel_AdditionAnalysis->raise();
    }
    Panel_allFluor->setVisible(c == kAllChannelsItem);
    if (c == kAllChannelsItem) {
        Panel_allFluor->adjustSize();
        Panel_allFluor->move(plot.right() - 5 - Panel_allFluor->width(), plot.top() + 5);
        Panel_allFluor->raise();
    }
    const bool scale = c == kAllChannelsItem && ScaleCoef->isChecked();
    Scale_Box->setVisible(scale);
    if (scale) {
        Scale_Box->adjustSize();
        // The scale box shares the upper left corner with the additional-analysis panel and goes
        // under it when that is visible: with the panel's bottom at 120, the box starts at 125.
        const int top = Panel_AdditionAnalysis->isVisible() ? Panel_AdditionAnalysis->geometry().bottom() + 5 : plot.top() + 5;
        Scale_Box->move(plot.left() + 5, top);
        Scale_Box->raise();
    }
    const int right = plot.right() - 5;
    // Stacks the visible boxes upwards from the lower right corner. With the plot bottom at 400
    // and boxes 20 high they start at 378, 356 and 334; a hidden box is skipped and leaves no gap.
    int top = plot.bottom() - 22;
    for (QWidget* w : std::initializer_list<QWidget*>{sts_FirstPointMC, sts_dF_dT, Filter_MC}) {
        if (!w->isVisible()) continue;
        w->adjustSize();
        w->move(right - w->width(), top);
        top -= w->height() + 2;
    }
}

// Sizes the tables first, then lets the view take over the rows, and computes the widths last,
// since they depend on the final number of columns.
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

// The mode is stored before the rows are chosen, because ShowSelectedTubeRows and the mapping from
// row to tube both work from Modes. The fill comes last, on the rows that remain.
void TAnalysisPCR::OnlySelectPumpClick() {
    Modes.OnlySelectPump = OnlySelectPump->isChecked();
    ShowSelectedTubeRows(ResultTable, Data, Modes, Plate(), [](int r) { return ProtocolRowWell(r); });
    FillResultTable(LastSingleChannel);
}

// Row 1 is position 0 in the present tube order. The row is remembered even when no tube belongs
// to it, but the chart and the derivative window then stay as they are.
void TAnalysisPCR::Grid_ResultSelectCell(int row) {
    SelectedRow = row;
    const int tube = TubeAtPosition(row - 1, Modes, Plate(), [](int r) { return ProtocolRowWell(r); });
    if (tube < 0) return;
    SetTubeLineWidth(tube);
    // Only here does the set of curves depend on the selected row, so they are computed again; in
    // other views the changed line width is enough.
    if (Modes.OnlySinglePump && Fluor_Type->currentIndex() == kAllChannelsItem) DrawFluorCurves();
    // The derivative window counts tubes from 1, which leaves 0 for no tube, as in DerivativeRow.
    if (Derivation_Form->Showing()) Derivation_Form->ShowTubeDerivatives(tube + 1);
}

void TAnalysisPCR::SetTubeLineWidth(int tube) {
    LineWidth = UpDown_Line->value();
    lumora::SetTubeLineWidth(Chart, tube, Fluor_Type->currentIndex(), Data.TubeCount, LineWidth);
    chartView_->Schedule();
}

// Runs one blink step and starts the timer again by itself. The flag reaches the cells through
// GridPaintContext; once ValidityAllClear is set, this step is the last until the timer is started
// elsewhere.
void TAnalysisPCR::Timer_ValidityTimer() {
    Timer_Validity->stop();
    ValidityBlinkOn = !ValidityBlinkOn;
    Grid_Result->RepaintCells();
    if (!ValidityAllClear) Timer_Validity->start();
}

// Lays the columns out again from the present client widths, with each view's current widths as
// input. The result grid also adjusts the minimum width of its side.
void TAnalysisPCR::FrameResize() {
    Grid_Result->SetColumnWidths(
        ResultGridColumnWidths(Selection.CurrentAnalysis, 0, Grid_Result->ClientWidth(), 1, Grid_Result->ColumnWidths()));
    FitResultGridWidth();
    for (const auto& [view, kind] : {std::pair{Grid_Additional, SecondaryGrid::Additional}, std::pair{Grid_MC, SecondaryGrid::Mc},
                                     std::pair{Grid_BK, SecondaryGrid::Bk}, std::pair{Grid_PR, SecondaryGrid::Pr}})
        view->SetColumnWidths(
            SecondaryGridColumnWidths(kind, Selection.CurrentAnalysis, view->ClientWidth(), 1, view->ColumnWidths()));
}

void TAnalysisPCR::FitResultGridWidth() {
    // The columns are laid out in proportions of the grid's width; the results side is kept at
    // least as wide as the grid's captions and values need in its font, so that none is cut,
    // taking at most half the frame and leaving the chart side the width of its strips.
    if (!built_) return;
    // Done before the client width is read below, so that the measurement is taken with the scroll
    // bar already fitted.
    Grid_Result->FitHorizontalScrollBar();
    // The part of the box that is not cell area. It is taken off the limit and added back to the
    // result, because the search works in client width while the minimum applies to the whole box.
    const int around = Grid_Box->width() - Grid_Result->ClientWidth();
    const auto* sides = qobject_cast<QSplitter*>(Grid_Box->parentWidget());
    const int room = sides ? sides->width() - sides->handleWidth() : width() - 20;
    // With room for 1200, a chart side that needs 700 and 40 around the cells, the limit is
    // min(600, 500) - 40 = 460.
    const int most = std::min(room / 2, room - Chart_Box->minimumSizeHint().width()) - around;
    if (most <= 0 || !Grid_Result->isVisible()) return;
    const std::vector<int> current = Grid_Result->ColumnWidths();
    // Each trial width is laid out from the same copy of the current widths, so trials do not
    // influence one another. The lower limit drops below 150 when less room is left, which keeps
    // it from passing the upper one.
    const int needed = Grid_Result->FittingClientWidth(
        [&](int w) { return ResultGridColumnWidths(Selection.CurrentAnalysis, 0, w, 1, current); }, std::min(150, most), most);
    // A changed minimum makes the splitter lay out again and can bring another resize, so it is
    // set only when the value differs.
    if (Grid_Box->minimumWidth() != needed + around) Grid_Box->setMinimumWidth(needed + around);
}

// The tooltip holds the full path, so each call shortens from the full text and a wider label gets
// back what was cut. Cutting on the left keeps the file name at the end readable.
void TAnalysisPCR::ElideFileName() {
    const QString path = FileNameResult_online->toolTip();
    if (path.isEmpty()) return;
    const QString shown = FileNameResult_online->fontMetrics().elidedText(path, Qt::ElideLeft, FileNameResult_online->width());
    if (FileNameResult_online->text() != shown) FileNameResult_online->setText(shown);
}

void TAnalysisPCR::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

// Loads the texts of the language file and passes them to the places that keep copies. Grid
// painters read the new texts on the repaint below, while chart titles, the tab caption and the
// method list are replaced here.
void TAnalysisPCR::LocalizeMessages(const std::filesystem::path& languageFile) {
    ViewTexts = LocalizeAnalysisViewTexts(languageFile);
    ResultPageTexts = LocalizeInterpretationTexts(languageFile);
    TargetNameList = ResultPageTexts.MultiLangValue;
    // Takes the caption the tab shows at this moment, so the tab has to carry its translated text
    // before this method runs.
    ResultsCaption = Page_Result->tabText(Page_Result->indexOf(Ct_result)).toStdString();
    SetInvalidResultWord(ViewTexts.Grid.Invalid);
    Chart.LeftAxisTitle = ViewTexts.LeftAxis0;
    Chart.BottomAxisTitle = ViewTexts.BottomAxis0;
    CpAllCaption = ExportText(kAnalysisViewFormName, "CpAllCaption_str", languageFile);
    FitCommandButtons();
    FitToolPanelWidths();
    // The method list in the language of the file, the choice kept (it is filled again for
    // every analysis type).
    const std::vector<std::string> methods = MethodListItems(Cp_Ct_Method->count() == 3, ViewText("AnalysisMethod_str"));
    // The entries are renamed in place rather than cleared and added, so the current index does
    // not move. The double limit covers lists of different length.
    for (int i = 0; i < Cp_Ct_Method->count() && i < static_cast<int>(methods.size()); ++i)
        Cp_Ct_Method->setItemText(i, QString::fromStdString(methods[static_cast<std::size_t>(i)]));
    Grid_Result->RepaintCells();
    chartView_->Schedule();
    // The satellite windows are made with the frame, before the main window knows its language.
    for (QWidget* window : std::initializer_list<QWidget*>{StandartCurve_Form, Form_ResultPlate, GMI_Form, Derivation_Form,
                                                           Select_Form, StatePump_Form})
        ui::LocalizeForm(window, languageFile);
}

}  // namespace lumora
