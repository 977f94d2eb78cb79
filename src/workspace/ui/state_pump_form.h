// The tube layout and colour window (TStatePump_Form): the plate of the loaded run, one circle
// a well in the tube's colour. In show/hide mode a click shows or hides a tube's curve in the
// chart (and in the grids, plate maps and statistics that follow the selection); in colouring
// mode a click paints the tube in the brush colour, which its curve takes at once. Rows,
// columns, the corner and dragged rectangles act on many tubes; the whole-plate buttons go back
// to the file's state, hide everything or give the standard colouring. The window edits the
// frame's tables in place: Tube_Selected and Ana_ColorPump.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "workspace/tube_layout.h"
#include "workspace/ui/satellite_window.h"

namespace lumora {

namespace ui {
class WellGridView;
}

class TStatePump_Form : public SatelliteWindow {
    Q_OBJECT
public:
    TStatePump_Form(TAnalysisPCR& frame, QWidget* parent);

    ui::WellGridView* Grid_Plate;
    QToolButton *Detail_Button, *Numeration_Button, *TypePump_Button, *Clear_Button;
    QWidget* Shape_ColorText;
    QWidget* Panel1;
    QToolButton *Default_Button, *Random_Button;
    QGroupBox* GroupBox1;
    QToolButton *Hand_Button, *Brush_Button, *Undo_Color;
    QWidget* Color_Shape;
    QWidget* Color_Grid;
    QCheckBox* Color_CopyPump;

    // Binds the loaded run's tables, numbers the replicate groups, takes the undo copy and lays
    // the plate out (also called again while it shows, after the test or the selection changed).
    void FormShow();
    // Lays the window out for its size and repaints the plate.
    void ArrangePlateGrid();

    void Detail_ButtonClick();
    void Numeration_ButtonClick();
    void Clear_ButtonClick();
    void Default_ButtonClick();
    void Random_ButtonClick();
    void Hand_ButtonClick();
    void Brush_ButtonClick();
    void Undo_ColorClick();
    void Color_CopyPumpClick();
    void Shape_ColorTextMouseDown();
    void Color_ShapeMouseDown(Qt::MouseButton button);
    void Color_GridMouseDown(int entry, Qt::MouseButton button);
    void Grid_PlateMouseDown(QMouseEvent* event);
    void Grid_PlateMouseMove(QMouseEvent* event);
    void Grid_PlateMouseUp(QMouseEvent* event);
    std::vector<CellPaintStep> Grid_PlateDrawCell(int col, int row, const CellRect& rect) const;

    // The main window's page (0 protocol, 1 programs, 2 on-line, 3 analysis); unset, the
    // window works on the open analysis. On the protocol and on-line pages it works on the next
    // run's tables and the on-line chart; on the programs page it keeps its binding.
    std::function<int()> ActivePage;
    // What the window drives of the on-line page; the main window fills it.
    struct NextRunView {
        std::function<void(int tube, bool shown)> ShowSeries;  // the curve and its mini-chart
        std::function<void(int tube, ColorRef color)> ColorSeries;
        std::function<void()> Rescale;           // the vertical axis to the shown curves
        std::function<void()> Repaint;           // the chart shows its series again
        std::function<void()> RefreshHistogram;  // the histogram window, while it shows
        std::function<void()> Redraw;            // the chosen channel's curves again in full
    };
    NextRunView NextRun;
    bool BoundToNextRun() const { return nextRun_; }

    // The colour dialog: the chosen colour, nothing when cancelled; tests answer it.
    std::function<std::optional<ColorRef>(ColorRef initial)> ChooseColor;

    // The window's state, kept for the program's run.
    ColorRef Brush_Color = kLayoutBrushColor;
    ColorRef TextColor = 0x000000;  // Shape_ColorText
    std::array<ColorRef, 16> Palette_Colors = kLayoutPalette;
    std::array<int, kLayoutTubes> Replicate_Group{};
    std::array<std::int32_t, kLayoutTubes> Undo_Colors{};
    std::string BriefText, DetailText;
    bool ColouringMode() const;
    // The plate the window shows (the loaded run's).
    PlateGeometry Plate() const { return plate_; }
    // The tube of a plate cell (-1 for a header or beyond the run's tubes).
    int TubeOfCell(int col, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadTexts();
    void Bind();
    void ToggleTube(int tube);
    void ToggleRow(int row);
    void ToggleColumn(int column);
    void SetTubeColor(int tube, ColorRef color);
    void PaintRow(int row, ColorRef color);
    void PaintColumn(int column, ColorRef color);
    void SyncReplicateColors(int tube);
    void RescaleChart();
    void ApplyTubeSelection();
    void SaveUndoColors();
    void RestoreUndoColors();
    void RepaintBoundChart();
    void ChangeFollowUp(bool reportUpdate);
    void MarkCell(int tube);
    std::optional<ColorRef> AskColor();
    int ColumnAt(int x) const;
    int RowAt(int y) const;

    TubeLayoutTables tables_;
    bool nextRun_ = false;
    PlateGeometry plate_;
    ColorRef dialogColor_ = 0x008000;
    bool Drag_Cells = false, Drag_Rows = false, Drag_Columns = false;
    int Down_Row = 0, Down_Col = 0;
    int Down_X = 0, Down_Y = 0;
    int hoverCol_ = 0, hoverRow_ = 0;
    bool pressedInside_ = false;
    QPoint dragTo_;
};

}  // namespace lumora
