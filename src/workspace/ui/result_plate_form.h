// The results plate window (TForm_ResultPlate): the plate of the loaded run, one cell a well,
// coloured by the result of the channel chosen in the frame or by the tube's colour and
// labelled with the chosen text; its filters select the tubes of one result, and a picture of
// the map can be saved.
#pragma once

#include <QToolBar>
#include <QToolButton>

#include <functional>

#include "workspace/satellite_views.h"
#include "workspace/ui/satellite_window.h"

namespace lumora {

namespace ui {
class WellGridView;
}

class TForm_ResultPlate : public SatelliteWindow {
    Q_OBJECT
public:
    TForm_ResultPlate(TAnalysisPCR& frame, QWidget* parent);

    ui::WellGridView* Plate_Result;
    QToolBar* Tool_ResultPlate;
    QToolButton *result_ToolButton, *color_ToolButton;
    QToolButton *Cp_ToolButton, *N_ToolButton, *I_ToolButton, *T_ToolButton;
    QToolButton* Save_ToolButton;
    QToolButton *Negative_Result, *Positive_Result, *Question_Result, *All_Result;

    // The grid sized to the loaded run's plate and laid out.
    void FormShow();
    void LayoutPlateGrid();
    // Paints the map again from what the frame holds.
    void RepaintPlate();
    std::vector<CellPaintStep> Plate_ResultDrawCell(int col, int row, const CellRect& rect) const;
    ResultPlateButtons Buttons() const;
    void Save_ToolButtonClick();
    void Negative_ResultClick(int tag);
    // The file the picture goes to (empty: cancelled); tests answer it.
    std::function<QString()> ChooseBitmapFile;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace lumora
