// The frame's windows around the chart: the standard-curve window opened by its command,
// refreshed while it shows, and closed when the data under it change.
#include "workspace/ui/analysis_pcr.h"

#include <QVBoxLayout>

#include <qcustomplot.h>

#include "analysis/replicates.h"
#include "shell/preferences.h"
#include "analysis/ui/analysis_result_form.h"
#include "workspace/processing_controls.h"
#include "workspace/ui/derivation_form.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/secondary_grid_paint.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/select_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/state_pump_form.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora {

// Opens, refreshes and closes the windows that belong to the frame, and lays the plate map over
// the chart. The opening commands ask Showing() first, and the two curve windows have their
// numbers computed before they appear. The refresh methods act only on what is showing, so callers
// need not know which windows are open. BuildPlateMap creates the map hidden and has to run before
// the command that shows it; its painter reads Data at paint time. ShownTubes returns a test that
// keeps a pointer to Chart, so it must not outlive the frame.
TubeShownFunction TAnalysisPCR::ShownTubes() const {
    const FluorChart* chart = &Chart;
    return [chart](int tube) {
        // Tube curves start at SeriesBase in the series list. A tube whose index lies past the end
        // counts as not shown, so the test also works before its series exist.
        const std::size_t i = static_cast<std::size_t>(FluorChart::SeriesBase + tube);
        return i < chart->Series.size() && chart->Series[i].Active;
    };
}

void TAnalysisPCR::StandartCurve_ButtonClick() {
    // The same button serves two windows; the analysis kind and the Box_AllChannel item decide
    // which one, and for some combinations nothing opens.
    switch (StandardCurveCommandOf(CurrentTypeItemKind(), Box_AllChannel->currentIndex())) {
        case StandardCurveCommand::StandardCurve: View_SCurveClick(); break;
        case StandardCurveCommand::GmoContent: View_GMIClick(); break;
        case StandardCurveCommand::None: break;
    }
}

void TAnalysisPCR::View_SCurveClick() {
    // A window already showing is not computed again here; RefreshViews keeps it up to date. The
    // focus returns to the chart in both cases.
    if (!StandartCurve_Form->Showing()) {
        // The threshold cycles of every channel (the additional standards first) are brought up
        // to the controls before the curve is drawn.
        RecomputeChannelResults();
        StandartCurve_Form->ShowOver(this);
    }
    FocusChart();
}

void TAnalysisPCR::View_GMIClick() {
    if (!GMI_Form->Showing()) {
        // The content is calculated only on analysed data and while the analysis form is closed.
        // Otherwise the window still opens, with what Data already holds.
        if (analysed_ && !ui::AnalysisFormOpen.load()) CalculateGmiContent(Data);
        GMI_Form->ShowOver(this);
    }
    FocusChart();
}

void TAnalysisPCR::Select_ToolButtonClick() {
    if (Select_Form->Showing()) return;
    // The window chooses among the tubes of every test.
    if (Test_Type->count() > 0) {
        // With three entries this picks index 2. The handler is called directly to apply the
        // choice, and both steps precede ShowOver so that the window opens on the full set of
        // tubes.
        Test_Type->setCurrentIndex(Test_Type->count() - 1);
        Test_TypeCloseUp();
    }
    Select_Form->ShowOver(nullptr);
}

void TAnalysisPCR::Derivation_ButtonClick() {
    if (!Derivation_Form->Showing()) Derivation_Form->ShowOver(this);
    FocusChart();
}

// Fluor_TypeSelect calls this on each channel change, so it must cope with a window that is closed
// or not made yet.
void TAnalysisPCR::RefreshDerivative() {
    if (Derivation_Form && Derivation_Form->Showing()) Derivation_Form->ShowTubeDerivatives(DerivativeRow());
}

// Returns the tube of the current row counted from 1, or 0 for none. Row 5 is position 4; if tube
// 11 stands there, the result is 12, and a tube of -1 gives 0.
int TAnalysisPCR::DerivativeRow() const {
    const int row = Grid_Result->CurrentRow();
    if (row < 1) return 0;
    return TubeAtPosition(row - 1, Modes, Plate(), [](int r) { return ProtocolRowWell(r); }) + 1;
}

// Closes the two windows that show calculated curves. ShowLoadedRun relies on this to keep results
// of the previous run off the screen.
void TAnalysisPCR::CloseAnalysisWindows() {
    for (QWidget* w : std::initializer_list<QWidget*>{StandartCurve_Form, GMI_Form})
        if (w && w->isVisible()) w->close();
}

void TAnalysisPCR::CloseSatelliteWindows() {
    CloseAnalysisWindows();
    for (QWidget* w : std::initializer_list<QWidget*>{Form_ResultPlate, Derivation_Form, Select_Form, StatePump_Form})
        if (w && w->isVisible()) w->close();
}

void TAnalysisPCR::RefreshViews() {
    if (StandartCurve_Form && StandartCurve_Form->Showing()) StandartCurve_Form->RefreshCurve();
    if (GMI_Form && GMI_Form->Showing()) GMI_Form->ShowGmiCurve();
    RepaintPlates();
}

// A second click repaints the open window instead of closing it.
void TAnalysisPCR::ResultPlate_ToolButtonClick() {
    if (!Form_ResultPlate->Showing()) Form_ResultPlate->ShowOver(nullptr);
    else Form_ResultPlate->RepaintPlate();
}

void TAnalysisPCR::BuildPlateMap() {
    Panel_ResultPlate = new QWidget(Fluor_Chart);
    Panel_ResultPlate->setObjectName("Panel_ResultPlate");
    // Gives the panel an opaque background, so the curves under it do not show between the cells.
    Panel_ResultPlate->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(Panel_ResultPlate);
    layout->setContentsMargins(2, 2, 2, 5);
    Plate_Result = new ui::WellGridView(Panel_ResultPlate);
    Plate_Result->setObjectName("Plate_Result");
    // The map is for viewing only: it takes neither keyboard focus nor mouse events.
    Plate_Result->setFocusPolicy(Qt::NoFocus);
    Plate_Result->setAttribute(Qt::WA_TransparentForMouseEvents);
    Plate_Result->SetCellPainter([this](int col, int row, const CellRect& rect) {
        if (ui::AnalysisFormOpen.load()) return std::vector<CellPaintStep>{};
        PlateMapContext ctx;
        ctx.Frame = &Data;
        // The plate follows the tube count of the run at each paint, so a newly loaded run needs
        // no new painter.
        ctx.Plate = PlateOfTubeCount(Data.TubeCount);
        ctx.FluorType = Fluor_Type->currentIndex();
        ctx.CpCtMethodItem = Cp_Ct_Method->currentIndex();
        ctx.FontName = Font_Name;
        return Plate_ResultDrawCell(ctx, col, row, rect);
    });
    Plate_Result->Resized = [this] { Panel_ResultPlateResize(); };
    layout->addWidget(Plate_Result);
    Panel_ResultPlate->hide();
}

void TAnalysisPCR::Tool_ShowResultPlateClick() {
    const bool down = Tool_ShowResultPlate->isChecked();
    if (down) {
        // No layout manages the panel, so it gets the chart's rectangle here; PlaceOverlays keeps
        // it aligned when the chart changes size.
        Panel_ResultPlate->setGeometry(Fluor_Chart->rect());
        const PlateGeometry plate = PlateOfTubeCount(Data.TubeCount);
        // The grid has one column and one row more than the plate: 384 wells in 24 by 16 need 25
        // by 17.
        Plate_Result->SetGridSize(plate.PlateColumns + 1, plate.PlateRows + 1);
        Panel_ResultPlate->raise();
    }
    Panel_ResultPlate->setVisible(down);
    // Cell sizes are worked out once the panel is visible, from the size the grid view has by
    // then.
    if (down) Panel_ResultPlateResize();
}

void TAnalysisPCR::Panel_ResultPlateResize() {
    // The resize callback can fire while the map is switched off, and then there is nothing to lay
    // out.
    if (!Tool_ShowResultPlate->isChecked()) return;
    // The map of the run's own plate: a 384-well run keeps its 24 columns and 16 rows.
    const PlateGeometry plate = PlateOfTubeCount(Data.TubeCount);
    if (Plate_Result->ColCount() != plate.PlateColumns + 1) Plate_Result->SetGridSize(plate.PlateColumns + 1, plate.PlateRows + 1);
    // Computed from the view's actual width and height after any change of grid size, so the
    // widths and heights match the number of columns and rows.
    const PlateMapLayout layout = LayoutPlateMap(Plate_Result->width(), Plate_Result->height(), plate.PlateColumns,
                                                 plate.PlateRows, ui::WellGridView::kLineWidth);
    Plate_Result->SetColumnWidths(layout.ColumnWidths);
    Plate_Result->SetRowHeights(layout.RowHeights);
}

// Refreshes the places where wells are drawn. The map is laid out before its update, so a plate of
// another size gets its new grid before the cells are painted.
void TAnalysisPCR::RepaintPlates() {
    if (Panel_ResultPlate && Panel_ResultPlate->isVisible()) {
        Panel_ResultPlateResize();
        Plate_Result->update();
    }
    if (Form_ResultPlate && Form_ResultPlate->Showing()) Form_ResultPlate->RepaintPlate();
    RefreshTubeLayout(false);
}

// For a window already open, FormShow runs again instead of opening it; in both cases it comes to
// the front with the focus on its plate grid.
void TAnalysisPCR::StatePump_ToolButtonClick() {
    if (StatePump_Form->Showing()) StatePump_Form->FormShow();
    else StatePump_Form->ShowOver(this);
    StatePump_Form->activateWindow();
    StatePump_Form->Grid_Plate->setFocus();
}

// With rebind the window runs its full FormShow; without it only the plate grid is arranged again,
// which is what RepaintPlates asks for.
void TAnalysisPCR::RefreshTubeLayout(bool rebind) {
    if (!StatePump_Form || !StatePump_Form->Showing()) return;
    if (rebind) StatePump_Form->FormShow();
    else StatePump_Form->ArrangePlateGrid();
}

// Raises the revision before scheduling, which marks the chart as changed although no curve was
// computed again.
void TAnalysisPCR::RepaintChart() {
    ++Chart.Revision;
    chartView_->Schedule();
}

// Needs a finished analysis and a closed analysis form; otherwise Data stays untouched. The
// namespace is written out to reach the free function that this method's name hides.
void TAnalysisPCR::CalculateInfoCopy() {
    if (!analysed_ || ui::AnalysisFormOpen.load()) return;
    lumora::CalculateInfoCopy(Data, Selection.CurrentAnalysis, CurrentRequest().View, Plate());
}

}  // namespace lumora
