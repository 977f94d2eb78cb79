// The plate picture of the protocol frame: marks by the mouse, free placement, the fill
// options, and the drawing of wells by channel roles or by tube colour.
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainterPath>

#include "protocol/plate_placement.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/grid_views.h"
#include "protocol/ui/protocol_icons.h"
#include "shell/main_state.h"
#include "shell/tube_colors.h"

namespace lumora {

namespace {

// Device types 1 and 4 count as small. The type is read at each call, so a changed plate type
// shows in the fonts at the next paint.
bool SmallPlate() { return MainForm().DeviceType == 1 || MainForm().DeviceType == 4; }

QFont PlateFont(const QFont& base, bool bold) {
    QFont f = base;
    f.setBold(bold);
    f.setPointSize(SmallPlate() ? 7 : 8);
    return f;
}

}  // namespace

// Starts from the bold plate font and takes off one pixel at a time until the label fits the cell
// with 2 pixels to spare. Column numbers are limited by their width, row letters by the height of
// a capital. If nothing fits, the font stays at 6 pixels.
QFont TCreate_Protocol::PlateHeaderFont(bool columnNumbers) const {
    static constexpr int kSmallestPixels = 6;
    QFont font = PlateFont(Grid_Plate->font(), true);
    const int room = columnNumbers ? Grid_Plate->columnWidth(1) - 2 : Grid_Plate->rowHeight(1) - 2;
    // The highest column number is measured for every column, so all headings get one size: with
    // 12 columns even "1" is sized by "12".
    const QString widest = QString::number(std::max(State.Plate.PlateColumns, 1));
    for (int pixels = QFontInfo(font).pixelSize(); pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if ((columnNumbers ? metrics.horizontalAdvance(widest) : metrics.capHeight()) <= room) break;
    }
    return font;
}

// Row 0 and column 0 of the grid are headings, so well (0, 0) of the plate is cell (1, 1). A press
// on a well acts at once, a press on a heading only starts a drag that PlateMouseUp finishes, and
// the corner cell inverts every well. Under Auto_Fill nothing is changed by hand.
void TCreate_Protocol::PlateMouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (State.Auto_Fill) {
        FocusProtocolPage();
        return;
    }
    int col = 0, row = 0;
    if (!Grid_Plate->CellAt(e->position().toPoint(), col, row)) return;
    const bool well = col >= 1 && row >= 1;
    if (State.Free_Order && !well) {
        FocusProtocolPage();
        return;
    }
    // Comes after the presses that change nothing have returned and before the first change of a
    // mark or placement.
    UnDo_MouseDown();
    // PlateMouseMove and PlateMouseUp measure their drags from this cell.
    plateAnchorRow_ = row;
    plateAnchorCol_ = col;
    if (well) {
        plateAnchorPos_ = e->position().toPoint();
        const int index = PlateWell(State.Plate, row - 1, col - 1);
        if (State.Free_Order) {
            const int t = State.CurrentRow();
            // The current row moves on only when the placement succeeded, so successive clicks
            // place successive rows, and a refused click leaves the same row waiting.
            if (FreePlaceRow(State, index, t)) {
                State.CurrentRow() = t + 1;
                State.CurrentCol() = 1;
            }
            RefreshView();
            FocusProtocolPage();
            UpdateApplyButton();
            return;
        }
        // This well is inverted already here, which is why PlateMouseUp leaves it out of a dragged
        // rectangle.
        InvertWellMark(State, index);
    } else if (col == 0 && row >= 1) {
        // No mark changes yet: the rows are toggled on release, when the end of the drag is known.
        plateRowDrag_ = true;
        return;
    } else if (row == 0 && col >= 1) {
        plateColDrag_ = true;
        return;
    } else {
        for (int w = 0; w < State.Plate.TubeCount; ++w) InvertWellMark(State, w);
    }
    // The placement follows from the marks, so it is made anew after each change of them.
    PlaceRowsOnPlate(State);
    Grid_Plate->viewport()->update();
    FocusProtocolPage();
    UpdateApplyButton();
}

// Only the look changes here: the dotted rectangle, the shaded headings and the hint beside the
// pointer. Marks change on press and release. The grid tracks the mouse, so this also runs with no
// button held, which the free placement hint relies on.
void TCreate_Protocol::PlateMouseMove(QMouseEvent* e) {
    int col = 0, row = 0;
    const bool inside = Grid_Plate->CellAt(e->position().toPoint(), col, row);
    if (e->buttons() & Qt::LeftButton) {
        // The anchor is -1 after a release, and a heading has 0 in one coordinate, so a rectangle
        // starts only from a pressed well.
        if (plateAnchorRow_ >= 1 && plateAnchorCol_ >= 1 && !State.Auto_Fill && !State.Free_Order) {
            plateRectDrag_ = true;
            Grid_Plate->DragRect = QRect(plateAnchorPos_, e->position().toPoint());
        }
        // The point holds the column in x and the row in y, as PaintPlateCell reads them back.
        if (plateColDrag_ || plateRowDrag_) Grid_Plate->setProperty("hover", QPoint(col, row));
        Grid_Plate->viewport()->update();
    }
    if (State.Free_Order && inside && col >= 1 && row >= 1) {
        const int t = State.CurrentRow();
        const StringGrid& g = State.Visible();
        // The hint names the row that the next click would place, or stays empty when the current
        // row is outside the grid.
        PlateHintLabel->setText(t >= 1 && t < g.RowCount() ? Text(g.Cell(1, t)) : QString());
        PlateHintLabel->adjustSize();
        PlateHintLabel->move(e->position().toPoint() + QPoint(10, -15));
        PlateHintLabel->show();
    } else {
        PlateHintLabel->hide();
    }
}

// Ends whichever drag is open, applies it to the marks, places the rows again, and then clears the
// drag state.
void TCreate_Protocol::PlateMouseUp(QMouseEvent* e) {
    int col = 0, row = 0;
    const bool inside = Grid_Plate->CellAt(e->position().toPoint(), col, row);
    if (!inside) {
        // Past the plate's edge the nearest row or column of the plate counts.
        const QPoint p = e->position().toPoint();
        // The side passed gives a first guess, which columnAt and rowAt correct where the pointer
        // is still level with a column or row. With 13 grid columns, a release right of the plate
        // beside row 3 gives column 12 and row 3.
        col = p.x() < 0 ? 0 : Grid_Plate->columnCount() - 1;
        row = p.y() < 0 ? 0 : Grid_Plate->rowCount() - 1;
        const int c = Grid_Plate->columnAt(p.x());
        const int r = Grid_Plate->rowAt(p.y());
        if (c >= 0) col = c;
        if (r >= 0) row = r;
    }
    if (plateRectDrag_) {
        const int except = PlateWell(State.Plate, plateAnchorRow_ - 1, plateAnchorCol_ - 1);
        // A release on a heading counts as the first well row or column: row 0 becomes max(0, 1) -
        // 1 = 0.
        InvertPlateRectangle(State, plateAnchorRow_ - 1, plateAnchorCol_ - 1, std::max(row, 1) - 1,
                             std::max(col, 1) - 1, except);
        PlaceRowsOnPlate(State);
        plateRectDrag_ = false;
    }
    if (plateRowDrag_) {
        // The drag may run either way and is cut to the plate: from anchor 5 up to row 2, grid
        // rows 2 to 5 are toggled as plate rows 1 to 4.
        const int from = std::max(std::min(plateAnchorRow_, row), 1);
        const int to = std::min(std::max(plateAnchorRow_, row), State.Plate.PlateRows);
        for (int r = from; r <= to; ++r) TogglePlateRow(State, r - 1);
        PlaceRowsOnPlate(State);
        plateRowDrag_ = false;
    }
    if (plateColDrag_) {
        const int from = std::max(std::min(plateAnchorCol_, col), 1);
        const int to = std::min(std::max(plateAnchorCol_, col), State.Plate.PlateColumns);
        for (int c = from; c <= to; ++c) TogglePlateColumn(State, c - 1);
        PlaceRowsOnPlate(State);
        plateColDrag_ = false;
    }
    // Without this reset, a later move with the button held could open a rectangle from the old
    // well.
    plateAnchorRow_ = plateAnchorCol_ = -1;
    Grid_Plate->DragRect = QRect();
    Grid_Plate->setProperty("hover", QVariant());
    Grid_Plate->viewport()->update();
    ShowWellNamesInGrids();
    UpdateApplyButton();
}

// Switching on marks all wells and places the rows afresh, so marks made by hand are lost.
// Switching off keeps marks and placement and only opens the plate to the mouse. Either way free
// placement ends.
void TCreate_Protocol::Auto_FillClick() {
    State.Auto_Fill = Auto_Fill->isChecked();
    if (State.Auto_Fill) {
        Grid_Plate->viewport()->unsetCursor();
        SetAllPlateMarks(State, 1);
        PlaceRowsOnPlate(State);
    } else {
        Grid_Plate->viewport()->setCursor(Qt::PointingHandCursor);
    }
    State.Free_Order = false;
    RefreshView();
    FocusProtocolPage();
    UpdateApplyButton();
}

// A change of order also starts from a fully marked plate, dropping marks made by hand.
void TCreate_Protocol::Order_PumpClick() {
    State.Order_Pump = Order_Pump->isChecked();
    SetAllPlateMarks(State, 1);
    PlaceRowsOnPlate(State);
    RefreshView();
    UpdateApplyButton();
}

void TCreate_Protocol::Delete_GridPlateClick() {
    SetAllPlateMarks(State, 0);
    State.CurRow = {1, 1};
    RefreshView();
    UpdateApplyButton();
}

// The caption names the view the next click will bring, not the one now shown.
void TCreate_Protocol::LocateColor_GridPlateClick() {
    LocateColor_GridPlate->setText(LocateColor_GridPlate->isChecked() ? QString::fromUtf8("Расположение пробирок")
                                                                       : QString::fromUtf8("Раскраска пробирок"));
    Grid_Plate->viewport()->update();
}

// Draws one cell in one of three ways: a heading, a well in its tube colour, or a well with its
// channel areas and a tube mark on top. It changes no protocol state.
void TCreate_Protocol::PaintPlateCell(QPainter& p, const ui::CellPaint& cell) {
    const QRect r = cell.Rect;
    const int col = cell.Col, row = cell.Row;
    const QPoint hover = Grid_Plate->property("hover").toPoint();
    p.setFont(PlateFont(Grid_Plate->font(), true));
    if (row == 0 || col == 0) {
        p.fillRect(r, palette().button());
        if (row == 0 && col >= 1) {
            // Shades the columns between anchor and pointer in either direction: anchor 4 and
            // pointer 2 shade 2 to 4.
            if (plateColDrag_ && col >= std::min(plateAnchorCol_, hover.x()) && col <= std::max(plateAnchorCol_, hover.x()))
                p.fillRect(r, QColor(190, 190, 190));
            p.setPen(Qt::blue);
            p.setFont(PlateHeaderFont(true));
            p.drawText(r, Qt::AlignCenter, QString::number(col));
        } else if (col == 0 && row >= 1) {
            if (plateRowDrag_ && row >= std::min(plateAnchorRow_, hover.y()) && row <= std::max(plateAnchorRow_, hover.y()))
                p.fillRect(r, QColor(190, 190, 190));
            p.setPen(Qt::red);
            p.setFont(PlateHeaderFont(false));
            // Rows 1 to 16 are lettered A to P; a further row would keep a blank heading.
            if (row <= 16) p.drawText(r, Qt::AlignCenter, QString(QChar('A' + row - 1)));
        }
        return;
    }
    const int well = PlateWell(State.Plate, row - 1, col - 1);
    // Keeps the reads of Plate_Map and Tube_Color below within the protocol's capacity.
    if (well < 0 || well >= kProtocolCapacity) return;
    // The grid row placed in this well; a value below 1 means the well is empty.
    const int t = State.Plate_Map[0][well];
    const Rect cellRect{r.left(), r.top(), r.right(), r.bottom()};
    if (LocateColor_GridPlate->isChecked()) {
        p.setPen(Qt::black);
        p.setBrush(ui::kInfoColor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (t >= 1) {
            const Rect m = TubeMarkRect(cellRect, GridTubeType::Standard);
            const auto color = static_cast<ColorRef>(State.Tube_Color[well]);
            // The colour belongs to the well, not to the row placed in it.
            p.setBrush(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
            p.drawEllipse(QRect(QPoint(m.Left, m.Top), QPoint(m.Right, m.Bottom)));
        }
        return;
    }
    if (t < 1) {
        p.fillRect(r, palette().button());
        return;
    }
    p.setPen(Qt::black);
    for (const WellArea& a : WellChannelAreas(r.left(), r.top(), r.right(), r.bottom(), RowChannels(State, t))) {
        p.setBrush(ui::PlateChannelColor(a.Color));
        if (a.UpperTriangle) {
            QPainterPath tri;
            tri.moveTo(a.Left, a.Top);
            tri.lineTo(a.Right, a.Top);
            tri.lineTo(a.Right, a.Bottom);
            tri.closeSubpath();
            p.drawPath(tri);
        } else {
            p.drawRect(QRect(QPoint(a.Left, a.Top), QPoint(a.Right, a.Bottom)));
        }
    }
    const int type = PlateRowTubeType(State, t);
    // A row without a tube type, or a cell of 14 pixels or less either way, shows its channel
    // colours alone.
    if (type < 0 || r.width() <= 14 || r.height() <= 14) return;
    const Rect m = TubeMarkRect(cellRect, type);
    QRect inner(QPoint(m.Left, m.Top), QPoint(m.Right, m.Bottom));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::darkGray);
    p.setBrush(QColor(200, 200, 200));
    QString text;
    QColor textColor = Qt::black;
    const StringGrid& g = State.Visible();
    switch (type) {
        case GridTubeType::Sample:
            // The square is drawn in by a twentieth on each side: 2 pixels for a width of 40.
            p.drawRect(inner.adjusted(inner.width() / 20, inner.height() / 20, -inner.width() / 20, -inner.height() / 20));
            text = t < g.RowCount() ? Text(g.Cell(1, t)) : QString();
            break;
        case GridTubeType::Standard:
            p.drawEllipse(inner);
            text = t < g.RowCount() ? Text(g.Cell(1, t)) : QString();
            break;
        case GridTubeType::PositiveControl:
            p.drawEllipse(inner);
            text = Text(State.Texts.ControlPlus);
            textColor = Qt::red;
            break;
        // Every type not named above is drawn as a negative control.
        default:
            p.drawEllipse(inner);
            text = Text(State.Texts.ControlMinus);
            textColor = QColor(0, 255, 0);
            break;
    }
    p.setFont(PlateFont(Grid_Plate->font(), false));
    p.setPen(textColor);
    p.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace lumora
