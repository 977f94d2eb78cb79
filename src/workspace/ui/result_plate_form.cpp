/*
 * Shows the run's plate as a grid of wells and lets its tool buttons choose what a cell shows,
 * save a picture of the map or select tubes by result. The window keeps no results of its own:
 * painting a cell reads the frame's data, selections and the state of the buttons at that moment,
 * so a repaint is enough after a change. Showing the window sets the grid size from the run's tube
 * count, and resizing it only shares the space out again. The filter buttons work the other way,
 * changing the tube selection in the frame and then having the frame refresh its own views.
 */
#include "workspace/ui/result_plate_form.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QFileDialog>
#include <QImage>
#include <QVBoxLayout>

#include "protocol/run_arrays.h"
#include "shell/language_file.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "testdefs/test_info.h"
#include "workspace/secondary_grid_paint.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora {

namespace {

// The button belongs to the bar. It takes no keyboard focus, so pressing it leaves the focus where
// it was.
QToolButton* Tool(QToolBar* bar, const char* name, const char* caption, const char* hint, bool checkable) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(hint));
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

}  // namespace

TForm_ResultPlate::TForm_ResultPlate(TAnalysisPCR& frame, QWidget* parent)
    : SatelliteWindow(frame, "Form_ResultPlate", parent) {
    // setWindowFlags replaces the whole set, so the flags given by SatelliteWindow are repeated
    // here and only the maximize button is new.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8("Результаты на планшете"));
    setMinimumSize(425, 280);
    resize(640, 420);
    // Only a starting position: the first ShowOver with an owner moves the window to the centre
    // over it.
    move(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Plate_Result = new ui::WellGridView(this);
    Plate_Result->setObjectName("Plate_Result");
    Plate_Result->setFocusPolicy(Qt::NoFocus);
    Plate_Result->SetCellPainter([this](int col, int row, const CellRect& rect) { return Plate_ResultDrawCell(col, row, rect); });
    layout->addWidget(Plate_Result, 1);
    Tool_ResultPlate = new QToolBar(this);
    Tool_ResultPlate->setObjectName("Tool_ResultPlate");
    layout->addWidget(Tool_ResultPlate);

    result_ToolButton = Tool(Tool_ResultPlate, "result_ToolButton", "Результат", "Цвет по результату", true);
    color_ToolButton = Tool(Tool_ResultPlate, "color_ToolButton", "Цвет", "Цвет пробирки", true);
    // In the exclusive group one of the two colourings stays down, so Buttons() need only ask
    // result_ToolButton.
    auto* colouring = new QButtonGroup(this);
    colouring->setExclusive(true);
    colouring->addButton(result_ToolButton);
    colouring->addButton(color_ToolButton);
    result_ToolButton->setChecked(true);
    Tool_ResultPlate->addSeparator();
    Cp_ToolButton = Tool(Tool_ResultPlate, "Cp_ToolButton", "Ct", "Значение Ct (Cp)", true);
    N_ToolButton = Tool(Tool_ResultPlate, "N_ToolButton", "N", "Номер образца", true);
    I_ToolButton = Tool(Tool_ResultPlate, "I_ToolButton", "ID", "Идентификатор образца", true);
    T_ToolButton = Tool(Tool_ResultPlate, "T_ToolButton", "Тест", "Название теста", true);
    // Checked before the toggled handlers are connected, so this causes no repaint while the
    // window is still being built.
    Cp_ToolButton->setChecked(true);
    // At most one text at a time; a second press on the one down leaves none.
    const std::array<QToolButton*, 4> texts{Cp_ToolButton, N_ToolButton, I_ToolButton, T_ToolButton};
    // These four are not in a button group because an exclusive one would not let the pressed
    // button come up again. With Ct down, pressing N releases Ct and repaints once; pressing N
    // again leaves all four up and the label becomes None.
    for (QToolButton* b : texts)
        connect(b, &QToolButton::toggled, this, [this, b, texts](bool down) {
            if (down)
                for (QToolButton* other : texts)
                    if (other != b) {
                        // Without the block, releasing the other button would emit its own toggled
                        // signal and repaint a second time for one press.
                        const QSignalBlocker block(other);
                        other->setChecked(false);
                    }
            RepaintPlate();
        });
    // Uses clicked rather than toggled: a change of colouring toggles both buttons of the group
    // but is a single click, hence one repaint.
    for (QToolButton* b : {result_ToolButton, color_ToolButton})
        connect(b, &QToolButton::clicked, this, [this] { RepaintPlate(); });
    Tool_ResultPlate->addSeparator();
    Save_ToolButton = Tool(Tool_ResultPlate, "Save_ToolButton", "Сохранить", "Сохранить рисунок планшета", false);
    connect(Save_ToolButton, &QToolButton::clicked, this, [this] { Save_ToolButtonClick(); });
    Tool_ResultPlate->addSeparator();
    Negative_Result = Tool(Tool_ResultPlate, "Negative_Result", "-", "Только отрицательные", false);
    Positive_Result = Tool(Tool_ResultPlate, "Positive_Result", "+", "Только положительные", false);
    Question_Result = Tool(Tool_ResultPlate, "Question_Result", "?", "Только сомнительные", false);
    All_Result = Tool(Tool_ResultPlate, "All_Result", "Все", "Все пробирки", false);
    // Tags run from 1 to 4 in the order of the list, and ApplyResultPlateFilter receives them as
    // the filter choice, so reordering the buttons changes what they select. The lambda captures
    // the tag by value, before the increment.
    int tag = 1;
    for (QToolButton* b : {Negative_Result, Positive_Result, Question_Result, All_Result}) {
        b->setProperty("tag", tag);
        connect(b, &QToolButton::clicked, this, [this, tag] { Negative_ResultClick(tag); });
        ++tag;
    }
    ChooseBitmapFile = [this] {
        return QFileDialog::getSaveFileName(this, QString::fromUtf8("Save as *.bmp"),
                                            QString::fromStdString(SaveDialogFolder(MainForm().ResultDir)), "Bitmaps (*.bmp)");
    };
    // Comes last, when every button exists and has its object name and built-in caption.
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TForm_ResultPlate::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

void TForm_ResultPlate::resizeEvent(QResizeEvent* event) {
    SatelliteWindow::resizeEvent(event);
    LayoutPlateGrid();
}

void TForm_ResultPlate::FormShow() {
    const std::string& file = MainForm().LanguageFile;
    // Without a language file the title set in the constructor stays.
    if (LanguageFileExists(file)) setWindowTitle(QString::fromStdString(GetMessageText("Form_ResultPlate", "Form_Caption", file)));
    // The plate of the run on show, whatever instrument the main window serves now.
    const PlateGeometry plate = PlateOfTubeCount(Frame.Data.TubeCount);
    // One more column and row than the plate has, for the headers: a plate of 12 by 8 wells gives
    // a grid of 13 by 9.
    Plate_Result->SetGridSize(plate.PlateColumns + 1, plate.PlateRows + 1);
    LayoutPlateGrid();
}

void TForm_ResultPlate::LayoutPlateGrid() {
    // Takes the header column and row off again, since LayoutPlateMap is given the counts of
    // wells.
    const int columns = Plate_Result->ColCount() - 1;
    const int rows = Plate_Result->RowCount() - 1;
    const PlateMapLayout layout =
        LayoutPlateMap(Plate_Result->width(), Plate_Result->height(), columns, rows, ui::WellGridView::kLineWidth);
    Plate_Result->SetColumnWidths(layout.ColumnWidths);
    Plate_Result->SetRowHeights(layout.RowHeights);
}

void TForm_ResultPlate::RepaintPlate() {
    // The run may have been replaced while the window stayed open; a different number of plate
    // columns sends it through FormShow, which sizes and lays out the grid before the repaint.
    if (Plate_Result->ColCount() - 1 != PlateOfTubeCount(Frame.Data.TubeCount).PlateColumns) FormShow();
    Plate_Result->update();
}

ResultPlateButtons TForm_ResultPlate::Buttons() const {
    ResultPlateButtons b;
    b.ColourByResult = result_ToolButton->isChecked();
    // At most one text button is down, so the order of the tests does not affect the outcome.
    b.label = Cp_ToolButton->isChecked()   ? ResultPlateButtons::Label::Cycle
              : N_ToolButton->isChecked() ? ResultPlateButtons::Label::Number
              : I_ToolButton->isChecked() ? ResultPlateButtons::Label::Identifier
              : T_ToolButton->isChecked() ? ResultPlateButtons::Label::Test
                                          : ResultPlateButtons::Label::None;
    return b;
}

// Called by the grid for its cells through the painter set in the constructor. The context is
// filled afresh on each call and points at the frame's data and the test table instead of copying
// them, so it is only good for the length of the call.
std::vector<CellPaintStep> TForm_ResultPlate::Plate_ResultDrawCell(int col, int row, const CellRect& rect) const {
    ResultPlateContext ctx;
    ctx.Frame = &Frame.Data;
    ctx.Plate = PlateOfTubeCount(Frame.Data.TubeCount);
    ctx.FluorType = Frame.Fluor_Type->currentIndex();
    ctx.CpCtMethodItem = Frame.Cp_Ct_Method->currentIndex();
    ctx.AnalysisType = Frame.Selection.CurrentAnalysis;
    ctx.Tests = &Test_Table;
    ctx.CountTest = Count_Test;
    ctx.TubeColors = Ana_ColorPump;
    ctx.FontName = Font_Name;
    ctx.Buttons = Buttons();
    return ResultPlateDrawCell(ctx, col, row, rect);
}

void TForm_ResultPlate::Save_ToolButtonClick() {
    // Grabbed before the file dialog opens, so the picture shows the map as it was when the button
    // was pressed.
    const QImage picture = Plate_Result->grab().toImage();
    QString file = ChooseBitmapFile ? ChooseBitmapFile() : QString();
    if (file.isEmpty()) return;
    // A name without a suffix gets one: "plate" becomes "plate.bmp". A name such as "plate.map" is
    // kept, and the content is BMP in either case because the format is passed to save.
    if (QFileInfo(file).suffix().isEmpty()) file += ".bmp";
    if (!picture.save(file, "BMP"))
        Frame.ShowMessage(QMessageBox::Critical, windowTitle(), QString::fromUtf8("Не удалось записать файл ") + file);
}

void TForm_ResultPlate::Negative_ResultClick(int tag) {
    // When the filter reports false, nothing is recalculated or redrawn.
    if (!ApplyResultPlateFilter(Frame.Data, tag, Frame.Fluor_Type->currentIndex(), Frame.Selection.CurrentAnalysis,
                                Frame.Test_Type->currentText().toStdString(), Frame.Test_Type->isEnabled()))
        return;
    // A filter picks the tubes that are shown and reported; the method and every result stay as
    // they are (on the source data there would be no cycle or verdict left to report). The views
    // and the replicate groups follow the new selection.
    Frame.CalculateInfoCopy();
    Frame.OnlySelectPumpClick();
    Frame.DrawFluorCurves();
    Frame.RefreshViews();
    Frame.UpdateReportTubeStatus();
}

}  // namespace lumora
