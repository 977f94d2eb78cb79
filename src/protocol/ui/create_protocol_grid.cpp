// The sample grids of the protocol frame: showing the state, selection, keys, mouse, drags,
// in-place editors and the owner-drawn cells.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QToolTip>

#include "platform/ui/qt_text.h"
#include "protocol/plate_placement.h"
#include "protocol/protocol_editing.h"
#include "protocol/protocol_text_edits.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/grid_views.h"
#include "protocol/ui/protocol_icons.h"
#include "shell/analysis_items.h"
#include "shell/preferences.h"
#include "shell/ui/clipboard.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// "'_'" is shown as one blank.
QString ShownName(const std::string& name) {
    QString text = Q(name);
    // Only the drawn text changes; the cell in State keeps the marker.
    text.replace("'_'", " ");
    return text;
}

// Takes the grid's font, replaces the family only when Font_Name is set, and changes the size by
// delta but not below 5 points: 6 points with delta -2 gives 5. A font sized in pixels reports a
// point size of -1, so the size step leaves it alone.
QFont CellFont(const QFont& base, int delta = 0) {
    QFont f = base;
    if (!Font_Name.empty()) f.setFamily(Q(Font_Name));
    f.setBold(false);
    if (delta != 0 && f.pointSize() > 1) f.setPointSize(std::max(f.pointSize() + delta, 5));
    return f;
}

// The icon is centred across the cell only; top is its distance from the cell's upper edge. A 16
// pixel icon in a 40 pixel cell starts 12 pixels in. A missing icon draws nothing.
void DrawIconCentered(QPainter& p, const QRect& r, int icon, int top) {
    const QPixmap pm = ui::ProtocolIcon(icon);
    if (pm.isNull()) return;
    p.drawPixmap(r.left() + (r.width() - pm.width()) / 2, r.top() + top, pm);
}

// A test's name for a grid cell ("..." with an empty table).
QString TestNameOf(int index) {
    if (Count_Test <= 0) return "...";
    // Cells without a readable number arrive here as -1, so the range is checked before the table
    // is read.
    if (index < 0 || index >= MaxTests) return "...";
    return Q(Test_Table[index].Name_Test);
}

// A test's name in its cell: a name too long for the cell is drawn a point smaller, and what
// still does not fit ends in "…" (the cell's hint gives the whole name); the cell keeps the
// test's index, so nothing stored changes.
void DrawTestName(QPainter& p, const QRect& r, const QString& name, const QFont& gridFont) {
    const QRect room = r.adjusted(2, 0, 0, 0);
    QString shown = name;
    if (p.fontMetrics().horizontalAdvance(name) > room.width()) {
        p.setFont(CellFont(gridFont, -1));
        // The metrics are asked for again because the painter now has the smaller font. A name
        // that fits at this size comes back whole. The painter keeps the smaller font after the
        // call.
        shown = p.fontMetrics().elidedText(name, Qt::ElideRight, room.width());
    }
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace

// Copies one table of State into its view and sets the headings. Cell texts start at row 1, since
// row 0 is the heading row and is filled from GridTitles through the header items.
void TCreate_Protocol::SyncGrid(ui::ProtocolGridView* grid, const StringGrid& cells) {
    if (grid->DesignRowCount() != cells.RowCount()) grid->SetDesignRowCount(cells.RowCount());
    for (int row = 1; row < cells.RowCount(); ++row)
        for (int col = 0; col < cells.ColumnCount(); ++col) grid->SetCellText(col, row, Q(cells.Cell(col, row)));
    for (int col = 0; col < cells.ColumnCount(); ++col) {
        QTableWidgetItem* header = grid->horizontalHeaderItem(col);
        // The tube type heading uses two title lines (PaintGridHeader draws 5 and 6 together), so
        // the columns after it read one line further than their own number.
        int line = col <= GridCol::TubeType ? col : col + 1;
        if (grid == Biocenose_Protocol) {
            // The biocenosis grid has other columns, so its title lines are picked one by one. A
            // column matched by none of these tests keeps -1 and gets an empty heading.
            line = -1;
            if (col == BioCol::Name) line = 2;
            if (col == BioCol::Test) line = 4;
            if (col >= BioCol::FirstChannel && col < BioCol::TubeType) line = col + 4;
        }
        const QString title = line >= 0 && line < GridTitles.size() && col > 0 ? GridTitles[line] : QString();
        if (header && header->text() != title) header->setText(title);
        // The headings of the ordinary grid carry the column hints.
        const int hintLine = col >= GridCol::FirstChannel ? 7 : col;
        const QString hint = grid == Grid_Protocol && col >= 1 && hintLine < GridHints.size() ? GridHints[hintLine].trimmed()
                                                                                             : QString();
        if (header && header->toolTip() != hint) header->setToolTip(hint);
    }
}

// Brings the widgets in line with State, in that direction only. While syncing_ is set,
// GridCurrentChanged and GridCellEdited ignore the signals these updates cause; without it the
// refresh would be taken for user input and written back. Code that changes State calls this
// afterwards.
void TCreate_Protocol::RefreshView() {
    syncing_ = true;
    SyncGrid(Grid_Protocol, State.Grid);
    SyncGrid(Biocenose_Protocol, State.Bio);
    for (int row = 1; row < State.Grid.RowCount(); ++row) Grid_Protocol->SetRowHeight(row, kRowHeight);
    for (int row = 1; row < State.Bio.RowCount(); ++row) {
        // A row is as high as its tallest channel cell, counted as line breaks plus one: a cell
        // with two breaks needs 3 * kRowHeight.
        int lines = 1;
        for (int col = BioCol::FirstChannel; col < BioCol::FirstChannel + 5; ++col)
            lines = std::max<int>(lines, static_cast<int>(std::count(State.Bio.Cell(col, row).begin(),
                                                                     State.Bio.Cell(col, row).end(), '\n')) + 1);
        const int needed = lines * kRowHeight;
        // A row grows when its text needs more room and returns to the single height when one line
        // is enough. In between it keeps its height: a row three lines high stays so when two are
        // needed.
        if (Biocenose_Protocol->DesignRowHeight(row) < needed || needed == kRowHeight)
            Biocenose_Protocol->SetRowHeight(row, std::max(needed, kRowHeight));
    }
    if (Page_Protocol->currentIndex() != State.Page) Page_Protocol->setCurrentIndex(State.Page);
    // The grid's own SetCurrentCell takes the column first and counts rows from 1, unlike Qt's
    // setCurrentCell. It is called only on a difference, so an unchanged selection is not set
    // again.
    if (Grid_Protocol->CurrentRow() != State.CurRow[0] || Grid_Protocol->CurrentCol() != State.CurCol[0])
        Grid_Protocol->SetCurrentCell(State.CurCol[0], State.CurRow[0]);
    if (Biocenose_Protocol->CurrentRow() != State.CurRow[1] || Biocenose_Protocol->CurrentCol() != State.CurCol[1])
        Biocenose_Protocol->SetCurrentCell(State.CurCol[1], State.CurRow[1]);
    Auto_Fill->setChecked(State.Auto_Fill);
    Order_Pump->setChecked(State.Order_Pump);
    Free_Order->setChecked(State.Free_Order);
    // Wherever free order changes (its switch, auto-fill, an undo, an import, a multi-test
    // layout), the row/column order button follows it: one click on it would re-place every
    // tube of a freely laid-out plate.
    Order_Pump->setEnabled(!State.Free_Order);
    Free_Order->setEnabled(!State.Auto_Fill);
    Delete_GridPlate->setEnabled(!State.Auto_Fill);
    // Writing only a changed number keeps the text cursor where the user left it, and the blocker
    // stops the field from reporting this as an edit.
    if (Edit_NumProtocol->text() != Q(State.NumProtocol)) {
        const QSignalBlocker block(Edit_NumProtocol);
        Edit_NumProtocol->setText(Q(State.NumProtocol));
    }
    // A channel outside 0 to 4 leaves the buttons as they are and keeps the array from being read
    // out of range.
    if (State.ConcChannel >= 0 && State.ConcChannel < 5) ToolConc[State.ConcChannel]->setChecked(true);
    for (int c = 0; c < 5; ++c) ToolConc[c]->setEnabled(ChannelActive(c));
    // In this mode, once the first row has a tube type, rows may still be added but not deleted.
    // DeleteCurrentRow repeats the test, because the Delete key does not go through the button.
    const bool locked = !State.Grid.Cell(GridCol::TubeType, 1).empty() && State.ChangeTestMode == 1;
    DeleteRow_Button->setEnabled(State.Page == 0 && !locked);
    AddRow_Button->setEnabled(State.Page == 0);
    syncing_ = false;
    // The cells are drawn from State, including row flags and drag ranges that are not part of the
    // cell text, so the views are repainted even where no text changed.
    Grid_Protocol->viewport()->update();
    Grid_Protocol->horizontalHeader()->viewport()->update();
    Biocenose_Protocol->viewport()->update();
    Grid_Plate->viewport()->update();
}

void TCreate_Protocol::HideInPlaceEditors() {
    Pump_Type->hide();
    Fluor_Type->hide();
}

// Lays the box over the cell, at least 120 pixels wide so that its items stay readable in narrow
// channel columns. A cell without a valid rectangle gets no box.
void TCreate_Protocol::ShowInPlaceEditor(QComboBox* box, int col, int row) {
    const QRect r = Grid_Protocol->CellRect(col, row);
    if (!r.isValid()) return;
    box->setGeometry(r.left() + 1, r.top() + 1, std::max(r.width(), 120), r.height());
    box->show();
    box->raise();
    box->setFocus();
}

void TCreate_Protocol::OpenPumpType(int row) {
    // Presetting the current item must not look like a choice by the user, so the box's signals
    // are blocked until the method ends. An empty cell is preset as tube type 1.
    const QSignalBlocker block(Pump_Type);
    Pump_Type->setCurrentIndex(TubeTypeItem(CellIntOr(State.Grid.Cell(GridCol::TubeType, row), 1)));
    ShowInPlaceEditor(Pump_Type, GridCol::TubeType, row);
    Pump_Type->showPopup();
}

void TCreate_Protocol::OpenFluorType(int col, int row) {
    // ChooseRole receives only State and the chosen item, so the channel has to be stored before
    // the list opens. The third channel column gives channel 2.
    State.CurrentRoleChannel = col - GridCol::FirstChannel;
    const QSignalBlocker block(Fluor_Type);
    Fluor_Type->setCurrentIndex(RoleItem(State.Role(State.CurrentRoleChannel, row)));
    ShowInPlaceEditor(Fluor_Type, col, row);
    Fluor_Type->showPopup();
}

// The boxes are placed at a cell's position on screen and do not move with the cells. After
// scrolling they would cover another cell, so they are hidden.
void TCreate_Protocol::Grid_ProtocolTopLeftChanged() {
    HideInPlaceEditors();
    Test_Type->hide();
    Grid_Protocol->viewport()->update();
}

// Asks SelectProtocolCell whether the cell may become current. That call can also change the
// number of rows, which is why the count is compared and the whole view refreshed on a difference.
// False means the cell was refused and the editors were left open.
bool TCreate_Protocol::GridSelectCell(int col, int row) {
    const int before = State.ProtocolRowCount;
    const CellSelection sel = SelectProtocolCell(State, Tests(), TestCount(), col, row);
    if (!sel.Allowed) return false;
    HideInPlaceEditors();
    if (State.ProtocolRowCount != before) RefreshView();
    return true;
}

// Rows come from Qt counted from 0, while State counts them from 1, hence row + 1. Columns are the
// same in both.
void TCreate_Protocol::GridCurrentChanged(int row, int col, int prevRow, int prevCol) {
    if (syncing_ || row < 0 || col < 0) return;
    if (GridSelectCell(col, row + 1)) {
        Grid_Protocol->viewport()->update();
        return;
    }
    // A refused cell sends the selection back to the previous one. syncing_ keeps this step back
    // from being judged as a new selection. On the very first selection there is no previous cell
    // (-1) and nothing is moved.
    syncing_ = true;
    if (prevRow >= 0 && prevCol >= 0) Grid_Protocol->setCurrentCell(prevRow, prevCol);
    syncing_ = false;
}

// Moves on to the next field of the same row after Enter in a cell editor: number to name, name to
// tube type, concentration to the first channel. The row is read once, before the selection moves.
void TCreate_Protocol::EditorEnter(int col) {
    const int row = State.CurRow[0];
    if (col == GridCol::Number) Grid_Protocol->SetCurrentCell(GridCol::Name, row);
    if (col == GridCol::Name) Grid_Protocol->SetCurrentCell(GridCol::TubeType, row);
    if (col == GridCol::Conc) Grid_Protocol->SetCurrentCell(GridCol::FirstChannel, row);
}

// Returns true for keys it has dealt with. While a cell is being edited it takes none, so typing,
// Delete and the clipboard keys stay with the editor.
bool TCreate_Protocol::GridKeyDown(QKeyEvent* e) {
    if (Grid_Protocol->Editing()) return false;
    const int row = State.CurRow[0];
    const int col = State.CurCol[0];
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (State.ProtocolRowCount == 0) {
            Grid_Protocol->SetCurrentCell(GridCol::Number, 1);
            // If the first cell was already current, setting it again reports no change and no
            // selection is made. GridSelectCell is then called directly, so Enter still works on
            // an empty table.
            if (State.ProtocolRowCount == 0 && GridSelectCell(GridCol::Number, 1)) RefreshView();
            return true;
        }
        // Duplicate rows and rows in this test mode do not offer the tube type and role lists, so
        // Enter passes over those cells instead.
        const bool locked = IsDuplicateRow(State, row) || State.ChangeTestMode == 1;
        const int kind = TestKindOf(Tests(), TestCount(), CellIntOr(State.Grid.Cell(GridCol::Test, row), -1));
        switch (col) {
            case GridCol::Number: Grid_Protocol->SetCurrentCell(GridCol::Name, row); break;
            case GridCol::Name: Grid_Protocol->SetCurrentCell(GridCol::TubeType, row); break;
            case GridCol::TubeType:
                if (!locked)
                    OpenPumpType(row);
                else
                    Grid_Protocol->SetCurrentCell(GridCol::Conc, row);
                break;
            case GridCol::Test: Grid_Protocol->SetCurrentCell(GridCol::TubeType, row); break;
            case GridCol::Conc:
                if (ConcEditable(row))
                    Grid_Protocol->editItem(Grid_Protocol->currentItem());
                else
                    Grid_Protocol->SetCurrentCell(GridCol::FirstChannel, row);
                break;
            default:
                if (col >= GridCol::FirstChannel) {
                    // Enter in a channel column depends on the row. A locked row goes to the
                    // number of the next row, unless that would be past TubeCount. An ordinary row
                    // opens the role list. A two-dye SNP row has no role list, so the selection
                    // steps right and stays put in the last column.
                    if (locked) {
                        if (row + 1 <= State.Plate.TubeCount) Grid_Protocol->SetCurrentCell(GridCol::Number, row + 1);
                    } else if (kind != TestKind::SnpTwoDyes) {
                        OpenFluorType(col, row);
                    } else if (col + 1 < GridCol::Count) {
                        Grid_Protocol->SetCurrentCell(col + 1, row);
                    }
                }
                break;
        }
        return true;
    }
    if ((e->modifiers() & Qt::ControlModifier) && col == GridCol::Name && row >= 1 && row <= State.ProtocolRowCount) {
        if (e->key() == Qt::Key_C) {
            CopyTextToClipboard(State.Grid.Cell(GridCol::Name, row));
            return true;
        }
        if (e->key() == Qt::Key_V) {
            const std::optional<std::string> text = ClipboardNames();
            if (!text) return true;
            UnDo_MouseDown();
            // Handing the pasted text to GridCellEdited makes ProtocolCellEdited run for it and
            // updates the apply button.
            GridCellEdited(col, row, Q(*text));
            return true;
        }
    }
    if (e->key() == Qt::Key_Delete) {
        // The key counts as handled even when the row may not be deleted.
        DeleteCurrentRow();
        return true;
    }
    return false;
}

// Serves both the Delete key and the button, so it checks the page, the row and the mode itself
// and does not rely on the button being disabled.
void TCreate_Protocol::DeleteCurrentRow() {
    if (State.Page != 0) return;
    const int row = State.CurRow[0];
    if (row < 1 || row > State.ProtocolRowCount) return;
    if (!State.Grid.Cell(GridCol::TubeType, 1).empty() && State.ChangeTestMode == 1) return;
    UnDo_MouseDown();
    DeleteProtocolRow(State, row);
    // Deleting the last row ends in the full reset, which also restores row heights and scroll
    // position and refreshes the view.
    if (State.ProtocolRowCount == 0) {
        DeleteAll_ButtonClick();
        return;
    }
    Grid_ProtocolTopLeftChanged();
    UpdateApplyButton();
}

void TCreate_Protocol::AddRow_ButtonClick() {
    if (State.Page != 0) return;
    // An open cell editor is closed before the insertion changes the rows beneath it.
    Grid_Protocol->EndEditing();
    // InsertProtocolRow is given Undo itself, so UnDo_MouseDown is not called here. When it
    // returns false the buttons and the view stay as they were.
    if (!InsertProtocolRow(State, State.CurRow[0], Undo)) return;
    UnDo_Button->setEnabled(true);
    HideInPlaceEditors();
    RefreshView();
    UpdateApplyButton();
}

void TCreate_Protocol::DeleteRow_ButtonClick() {
    Grid_Protocol->setFocus();
    DeleteCurrentRow();
}

// Empties both tables and puts their views back to single-height rows, scrolled to the top. It
// does not call UnDo_MouseDown; DeleteCurrentRow has already done so when it comes here.
void TCreate_Protocol::DeleteAll_ButtonClick() {
    DeleteAllRows(State);
    for (ui::ProtocolGridView* g : {Grid_Protocol, Biocenose_Protocol}) {
        g->EndEditing();
        for (int row = 1; row < g->DesignRowCount(); ++row) g->SetRowHeight(row, kRowHeight);
        g->scrollToTop();
    }
    HideInPlaceEditors();
    Add_Button->setEnabled(true);
    RefreshView();
    UpdateApplyButton();
}

void TCreate_Protocol::Repeat_ButtonClick() {
    ToggleDuplicateRow(State, State.CurRow[0]);
    RefreshView();
    UpdateApplyButton();
}

// The box passes only the chosen item; which row it applies to comes from State. Focus returns to
// the grid so that the keys work there again.
void TCreate_Protocol::Pump_TypeCloseUp(int item) {
    UnDo_MouseDown();
    ChooseTubeType(State, item);
    HideInPlaceEditors();
    Grid_Protocol->setFocus();
    RefreshView();
    UpdateApplyButton();
}

// The channel comes from State.CurrentRoleChannel, set by OpenFluorType for one cell or by
// Image_ButtonClick for a whole column. One of the two must have run before this.
void TCreate_Protocol::Fluor_TypeCloseUp(int item) {
    UnDo_MouseDown();
    ChooseRole(State, item);
    HideInPlaceEditors();
    Grid_Protocol->setFocus();
    RefreshView();
    UpdateApplyButton();
}

// Opens the role list over a channel's heading, to set the role for the whole column. Inactive
// channels open nothing.
void TCreate_Protocol::Image_ButtonClick(int channel) {
    State.CurrentRoleChannel = channel;
    if (!ChannelActive(channel)) return;
    const QSignalBlocker block(Fluor_Type);
    Fluor_Type->setCurrentIndex(0);
    int x = 0;
    // The left edge is the total width of the columns before this channel; for channel 1 that
    // includes column 0 and the heading of channel 0.
    for (int c = 0; c < GridCol::FirstChannel + channel; ++c) x += Grid_Protocol->columnWidth(c);
    Fluor_Type->setGeometry(x, 0, 120, kRowHeight);
    Fluor_Type->show();
    Fluor_Type->raise();
    // Tells the choice that follows to cover the column and not just the current row. It is set
    // before the popup opens, so it is in place when an item is picked.
    State.RoleForAllRows = true;
    Fluor_Type->showPopup();
}

void TCreate_Protocol::GridCellEdited(int col, int row, const QString& text) {
    // Texts written by RefreshView are ignored here, since they come from State already.
    if (syncing_ || row < 1 || row >= State.Grid.RowCount()) return;
    // The text is stored first because ProtocolCellEdited receives only the column and row and
    // reads the new value from State.
    State.Grid.Cell(col, row) = text.toStdString();
    ProtocolCellEdited(State, col, row);
    UpdateApplyButton();
}

// Starts one of four things: a press of the duplicate button, a drag of numbers, a drag of names,
// or the clipboard menu. The pressed cell is stored as both ends of a drag, so an unmoved mouse
// spans no rows.
void TCreate_Protocol::GridMouseDown(QMouseEvent* e) {
    gridMouseDown_ = true;
    int col = 0, row = 0;
    if (!Grid_Protocol->CellAt(e->position().toPoint(), col, row)) return;
    dragAnchorCol_ = dragCol_ = col;
    dragAnchorRow_ = dragRow_ = row;
    const bool filled = row >= 1 && row <= State.ProtocolRowCount;
    // The same conditions decide in PaintGridCell whether the button is drawn, so only a visible
    // button can be pressed. PressDuplicateButton is given Undo, so UnDo_MouseDown is not called;
    // GridMouseUp lets the button up again.
    if (e->button() == Qt::LeftButton && col == GridCol::Repeat && filled && !IsDuplicateRow(State, row) &&
        !State.Grid.Cell(GridCol::TubeType, row).empty()) {
        PressDuplicateButton(State, Tests(), TestCount(), row, Undo);
        UnDo_Button->setEnabled(Undo.UndoCount > 0);
        RefreshView();
        UpdateApplyButton();
        return;
    }
    const QRect r = Grid_Protocol->CellRect(col, row);
    const QPoint pos = e->position().toPoint();
    // A drag starts only within 10 pixels of the cell's lower right corner. With the corner at
    // (199, 59), a press at (192, 52) starts one, while (185, 55) is 14 pixels off and is an
    // ordinary click.
    if (e->button() == Qt::LeftButton && (col == GridCol::Number || col == GridCol::Name) && filled &&
        std::abs(pos.x() - r.right()) <= 10 && std::abs(pos.y() - r.bottom()) <= 10) {
        Grid_Protocol->EndEditing();
        Grid_Protocol->viewport()->setCursor(Qt::CrossCursor);
        // Called when the drag starts; the values themselves are changed only when the mouse is
        // released.
        UnDo_MouseDown();
        numberDrag_ = col == GridCol::Number;
        nameDrag_ = col == GridCol::Name;
        return;
    }
    if (e->button() == Qt::RightButton && col == GridCol::Name && filled) {
        // The menu's commands work on State.CurRow[0], so the clicked row is made current before
        // the menu opens.
        Grid_Protocol->SetCurrentCell(col, row);
        PopupMenu_ClipBoard->popup(e->globalPosition().toPoint() + QPoint(15, 15));
    }
}

void TCreate_Protocol::GridMouseMove(QMouseEvent* e) {
    int col = 0, row = 0;
    if (!Grid_Protocol->CellAt(e->position().toPoint(), col, row)) return;
    if (numberDrag_ || nameDrag_) {
        dragCol_ = col;
        dragRow_ = row;
        // The grid follows a drag past its top or bottom row one row at a time.
        const int top = Grid_Protocol->rowAt(0) + 1;
        // rowAt counts from 0 and returns -1 below the last row. Adding 1 gives the table's row
        // number, and 0 then means there is no row, which the bottom > 0 test below catches.
        const int bottom = Grid_Protocol->rowAt(Grid_Protocol->viewport()->height() - 1) + 1;
        // The model counts rows from 0, so index row - 2 is the row above and index row the one
        // below. With the mouse on top row 5, index 3 brings row 4 into view.
        if (row == top && row > 1) Grid_Protocol->scrollTo(Grid_Protocol->model()->index(row - 2, col));
        if (row == bottom && row < State.ProtocolRowCount && bottom > 0)
            Grid_Protocol->scrollTo(Grid_Protocol->model()->index(row, col));
        Grid_Protocol->viewport()->update();
        return;
    }
    std::vector<std::string> lines;
    for (const QString& h : GridHints) lines.push_back(h.toStdString());
    const GridHint hint = ProtocolGridHint(State, Tests(), TestCount(), lines, col, row);
    if (hint.HandCursor)
        Grid_Protocol->viewport()->setCursor(Qt::PointingHandCursor);
    else
        Grid_Protocol->viewport()->unsetCursor();
    ShowGridHint(Grid_Protocol->viewport(), e->globalPosition().toPoint(), hint.Text, hint.Timed);
}

// Ends whatever GridMouseDown began: it applies a drag, lets a duplicate button up, or opens the
// list for the clicked cell. Releasing outside the cells drops a drag without applying it.
void TCreate_Protocol::GridMouseUp(QMouseEvent* e) {
    gridMouseDown_ = false;
    Grid_Protocol->viewport()->unsetCursor();
    int col = 0, row = 0;
    if (!Grid_Protocol->CellAt(e->position().toPoint(), col, row)) {
        numberDrag_ = nameDrag_ = false;
        Grid_Plate->viewport()->update();
        return;
    }
    if (numberDrag_ || nameDrag_) {
        const bool changed = numberDrag_ ? DragNumbers(State, dragAnchorRow_, row)
                                         : DragNames(State, dragAnchorRow_, row, IncrementDigital_Item->isChecked());
        // Both flags are cleared whether or not the drag changed anything, so the next mouse move
        // is not taken for a drag.
        numberDrag_ = nameDrag_ = false;
        if (changed) {
            // The current row follows the mouse only when the drag changed something.
            State.CurRow[0] = row;
            RefreshView();
            UpdateApplyButton();
        }
        return;
    }
    // Done before RefreshView, so the duplicate buttons are drawn raised again.
    ReleaseDuplicateButtons(State);
    if (row > State.ProtocolRowCount || col == 0) {
        RefreshView();
        return;
    }
    RefreshView();
    // Lists open after the refresh, when the cells are in their final places. Duplicate rows,
    // other mouse buttons and the locked mode open none.
    if (IsDuplicateRow(State, row) || e->button() != Qt::LeftButton) return;
    if (col == GridCol::TubeType && State.ChangeTestMode != 1) OpenPumpType(row);
    const int kind = TestKindOf(Tests(), TestCount(), CellIntOr(State.Grid.Cell(GridCol::Test, row), -1));
    // In two-dye SNP tests the cell shows a mutation name in place of a role icon, and no role
    // list is offered.
    if (col >= GridCol::FirstChannel && ChannelActive(col - GridCol::FirstChannel) && State.ChangeTestMode != 1 &&
        kind != TestKind::SnpTwoDyes)
        OpenFluorType(col, row);
}

void TCreate_Protocol::BiocenoseMouseDown(QMouseEvent* e) {
    gridMouseDown_ = true;
    int col = 0, row = 0;
    if (!Biocenose_Protocol->CellAt(e->position().toPoint(), col, row)) return;
    // The drag fields are shared with the ordinary grid. Here only names can be dragged, and only
    // from a block's first row, because the duplicates take their identifier from it.
    dragAnchorCol_ = dragCol_ = col;
    dragAnchorRow_ = dragRow_ = row;
    const QRect r = Biocenose_Protocol->CellRect(col, row);
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && col == BioCol::Name && row <= State.BiocenoseRowCount &&
        !IsDuplicateRow(State, row) && std::abs(pos.x() - r.right()) <= 10 && std::abs(pos.y() - r.bottom()) <= 10) {
        Biocenose_Protocol->viewport()->setCursor(Qt::CrossCursor);
        UnDo_MouseDown();
        nameDrag_ = true;
    }
}

void TCreate_Protocol::BiocenoseMouseUp(QMouseEvent* e) {
    gridMouseDown_ = false;
    Biocenose_Protocol->viewport()->unsetCursor();
    int col = 0, row = 0;
    if (!Biocenose_Protocol->CellAt(e->position().toPoint(), col, row)) {
        numberDrag_ = nameDrag_ = false;
        Biocenose_Protocol->viewport()->update();
        return;
    }
    if (nameDrag_ && DragBiocenoseNames(State, dragAnchorRow_, row)) UpdateApplyButton();
    nameDrag_ = false;
    // Unlike in the ordinary grid, the row under the mouse becomes current after every release on
    // a cell, drag or not. nameDrag_ is cleared first, so the repaint no longer marks the range.
    State.CurRow[1] = row;
    RefreshView();
}

// Connects the views to the drawing methods. These read State directly and not the views' texts,
// so after a change to State the views must be repainted for it to show.
void TCreate_Protocol::InstallPainters() {
    Grid_Protocol->PaintCell = [this](QPainter& p, const ui::CellPaint& c) { PaintGridCell(p, c); };
    Grid_Protocol->PaintHeader = [this](QPainter& p, const QRect& r, int col) { PaintGridHeader(p, r, col); };
    Biocenose_Protocol->PaintCell = [this](QPainter& p, const ui::CellPaint& c) { PaintBiocenoseCell(p, c); };
    Biocenose_Protocol->PaintHeader = [this](QPainter& p, const QRect& r, int col) { PaintBiocenoseHeader(p, r, col); };
    Grid_Protocol->EditorEnter = [this](int col) { EditorEnter(col); };
    Grid_Plate->PaintCell = [this](QPainter& p, const ui::CellPaint& c) { PaintPlateCell(p, c); };
}

void TCreate_Protocol::PaintGridHeader(QPainter& p, const QRect& r, int col) {
    p.fillRect(r, palette().button());
    p.setPen(palette().mid().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setFont(CellFont(Grid_Protocol->font()));
    p.setPen(Qt::black);
    // Titles that are not there come back as empty text, so headings can be drawn before
    // GridTitles is filled.
    auto title = [&](int line) { return line < GridTitles.size() ? GridTitles[line] : QString(); };
    if (col == 0) return;
    if (col == GridCol::TubeType) {
        // Two title lines share this heading. The columns after it therefore read line col + 1, as
        // in SyncGrid.
        p.drawText(r.adjusted(0, 3, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, title(5) + "\n" + title(6));
    } else if (col == GridCol::Conc) {
        p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, title(7));
    } else if (col >= GridCol::FirstChannel) {
        const int c = col - GridCol::FirstChannel;
        const bool active = ChannelActive(c);
        p.setFont(CellFont(Grid_Protocol->font(), -1));
        p.setPen(active ? Qt::black : Qt::gray);
        p.drawText(r.adjusted(0, 6, 0, 0), Qt::AlignCenter, title(col + 1));
        p.drawPixmap(r.left() + 8, r.top() + 1, ui::ProtocolIcon(ChannelHeaderIcon(c, active)));
    } else {
        p.drawText(r, Qt::AlignCenter, title(col));
    }
}

// Paints in layers: background, selection or drag colour, content, then the focus frame. The early
// returns also guard the data: RowFlags is read only for rows within ProtocolRowCount.
void TCreate_Protocol::PaintGridCell(QPainter& p, const ui::CellPaint& cell) {
    const QRect r = cell.Rect;
    const int col = cell.Col, row = cell.Row;
    const StringGrid& g = State.Grid;
    if (row >= g.RowCount()) return;
    p.setFont(CellFont(Grid_Protocol->font()));
    if (col == 0) {
        // The current row's mark is left out while a mouse button is held down in a grid.
        p.fillRect(r, row == State.CurRow[0] && !gridMouseDown_ ? ui::kCurrentRowColor : palette().button().color());
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.setFont(CellFont(Grid_Protocol->font(), -1));
        p.drawText(r, Qt::AlignCenter, Q(g.Cell(0, row)));
        return;
    }
    if (row > State.ProtocolRowCount) {
        p.fillRect(r, ui::kUnusedRowColor);
        return;
    }
    const bool duplicate = IsDuplicateRow(State, row);
    // RowFlags counts from 0 and the table's rows from 1, so row 1 reads flag 0.
    const QColor shade = (State.RowFlags[row - 1] & kRowParity) ? QColor(234, 234, 234) : Qt::white;
    const bool selection = cell.Selected && CellShowsSelection(State, Tests(), TestCount(), col, row);
    p.fillRect(r, selection ? ui::kSelectionColor : shade);
    const QColor textColor = selection ? Qt::white : Qt::black;
    p.setPen(textColor);
    auto dragRange = [&](bool active) {
        // The starting row is left out and the row under the mouse included. A drag from 3 to 6
        // marks 4, 5 and 6; a drag from 6 up to 3 marks 5, 4 and 3.
        if (!active || dragRow_ == dragAnchorRow_) return false;
        return dragRow_ > dragAnchorRow_ ? row > dragAnchorRow_ && row <= dragRow_ : row < dragAnchorRow_ && row >= dragRow_;
    };
    switch (col) {
        case GridCol::Number:
        case GridCol::Name: {
            if (dragRange(col == GridCol::Number ? numberDrag_ : nameDrag_)) {
                p.fillRect(r, ui::kSelectionColor);
                p.setPen(Qt::black);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(Qt::white);
            }
            const QString text = col == GridCol::Number ? Q(g.Cell(col, row)) : ShownName(g.Cell(col, row));
            p.drawText(r, Qt::AlignCenter, text);
            if (selection) {
                p.setPen(QPen(Qt::black, 2));
                p.drawRect(r.adjusted(1, 1, -1, -1));
                // The black square is one pixel smaller than the coloured one under it, which
                // leaves a thin edge at its left and top. It marks the corner where GridMouseDown
                // starts a drag, though the sensitive area is larger.
                p.fillRect(QRect(r.right() - 6, r.bottom() - 6, 7, 7), ui::kSelectionColor);
                p.fillRect(QRect(r.right() - 5, r.bottom() - 5, 6, 6), Qt::black);
            }
            break;
        }
        case GridCol::Repeat: {
            if (!duplicate && !g.Cell(GridCol::TubeType, row).empty()) {
                // The pressed state is one bit of the number stored in this cell; an empty cell
                // counts as 0, not pressed. A pressed button is drawn two pixels lower and further
                // right.
                const bool pressed = CellIntOr(g.Cell(col, row), 0) & kRepeatPressed;
                QRect b = r.adjusted(4, 2, -4, -2);
                if (pressed) b.translate(2, 2);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::gray);
                p.setBrush(palette().button());
                p.drawRoundedRect(b, 5, 5);
            }
            p.setPen(QPen(QColor(90, 90, 90), 2));
            // Each row draws its own half of the link between a row and its duplicate. Both halves
            // run one pixel over the cell edge, so they meet as one line.
            if (duplicate) p.drawLine(r.center().x(), r.top() - 1, r.center().x(), r.top() + 5);
            if (row + 1 <= State.Plate.TubeCount && IsDuplicateRow(State, row + 1))
                p.drawLine(r.center().x(), r.bottom() - 7, r.center().x(), r.bottom() + 1);
            break;
        }
        case GridCol::Test: {
            const std::string& cellText = g.Cell(col, row);
            if (cellText.empty() || cellText == "-1") break;
            DrawTestName(p, r, TestNameOf(CellIntOr(cellText, -1)), Grid_Protocol->font());
            break;
        }
        case GridCol::TubeType: {
            if (g.Cell(col, row).empty()) break;
            DrawIconCentered(p, r, TubeTypeIcon(CellIntOr(g.Cell(col, row), -1), ID_Lang), 2);
            break;
        }
        case GridCol::Conc: {
            if (g.Cell(col, row).empty()) break;
            // A concentration is shown only for tube type "0"; other types get a dash even though
            // the cell holds a value.
            if (g.Cell(GridCol::TubeType, row) != "0") {
                p.drawText(r, Qt::AlignCenter, "-");
                break;
            }
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                       Q(ConcentrationDisplay(g.Cell(col, row), Format_style->ItemIndex())));
            break;
        }
        default: {
            const int c = col - GridCol::FirstChannel;
            const bool active = ChannelActive(c);
            // An inactive channel gets the unused colour, but its role is still drawn on top.
            if (!active) p.fillRect(r, ui::kUnusedRowColor);
            const int role = State.Role(c, row);
            const int test = CellIntOr(g.Cell(GridCol::Test, row), -1);
            // The test's kind is checked before Test_Table is read, because the index can be -1
            // for a row without a test.
            if (Count_Test > 0 && TestKindOf(Tests(), TestCount(), test) == TestKind::SnpTwoDyes) {
                const auto& names = Test_Table[test].Names_Mutation;
                // The names are taken crosswise: role 1 shows the second name, role 2 the first,
                // and any other role a dash.
                const QString text = role == 1 ? Q(names[1]) : role == 2 ? Q(names[0]) : QString("-");
                p.setFont(CellFont(Grid_Protocol->font(), -2));
                p.drawText(r, Qt::AlignCenter, text);
                break;
            }
            const int icon = RoleIcon(role, active, ID_Lang);
            if (icon < 0)
                p.drawText(r, Qt::AlignCenter, "-");
            else
                DrawIconCentered(p, r, icon, 1);
            break;
        }
    }
    if (cell.Focused && (col == GridCol::Number || col == GridCol::Name || col == GridCol::Repeat)) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // The duplicate button leaves its fill brush set on the painter. Without this reset the
        // focus frame would be filled and cover the button.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

void TCreate_Protocol::PaintBiocenoseHeader(QPainter& p, const QRect& r, int col) {
    p.fillRect(r, palette().button());
    p.setPen(palette().mid().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (col < 1 || col > 8) return;
    p.setFont(CellFont(Biocenose_Protocol->font()));
    p.setPen(Qt::black);
    // The title comes from row 0 of the view, not from GridTitles as in PaintGridHeader. The
    // channel icons are always drawn as active here.
    const QString title = Biocenose_Protocol->CellText(col, 0);
    p.drawText(r, Qt::AlignCenter, title);
    if (col >= BioCol::FirstChannel)
        p.drawPixmap(r.left() + 1, r.top() + 10, ui::ProtocolIcon(ChannelHeaderIcon(col - BioCol::FirstChannel, true)));
}

void TCreate_Protocol::PaintBiocenoseCell(QPainter& p, const ui::CellPaint& cell) {
    const QRect r = cell.Rect;
    const int col = cell.Col, row = cell.Row;
    const StringGrid& g = State.Bio;
    if (row >= g.RowCount()) return;
    p.setFont(CellFont(Biocenose_Protocol->font()));
    if (col == 0) {
        p.fillRect(r, row == State.CurRow[1] && !gridMouseDown_ ? ui::kCurrentRowColor : palette().button().color());
        p.setPen(Qt::black);
        p.setFont(CellFont(Biocenose_Protocol->font(), -1));
        // Unused rows keep the blank margin; the ordinary grid prints whatever column 0 holds.
        if (row <= State.BiocenoseRowCount) p.drawText(r, Qt::AlignCenter, Q(g.Cell(0, row)));
        return;
    }
    if (row > State.BiocenoseRowCount) {
        p.fillRect(r, ui::kUnusedRowColor);
        return;
    }
    const bool duplicate = IsDuplicateRow(State, row);
    // Only the cells that CanEdit accepts are shown as selected: the number, and the identifier of
    // a block's first row.
    const bool selection = cell.Selected && (col == BioCol::Number || (col == BioCol::Name && !duplicate));
    const QColor shade = (State.RowFlags[row - 1] & kRowParity) ? QColor(233, 233, 233) : QColor(249, 249, 249);
    p.fillRect(r, selection ? ui::kSelectionColor : shade);
    p.setPen(selection ? Qt::white : Qt::black);
    const int test = CellIntOr(g.Cell(BioCol::Test, row), -1);
    switch (col) {
        case BioCol::Number: p.drawText(r, Qt::AlignCenter, Q(g.Cell(col, row))); break;
        case BioCol::Name:
            if (duplicate) break;
            // Only a downward drag is marked here, while the ordinary grid marks both directions.
            if (nameDrag_ && dragRow_ > dragAnchorRow_ && row > dragAnchorRow_ && row <= dragRow_) {
                p.fillRect(r, ui::kSelectionColor);
                p.setPen(Qt::black);
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
            p.drawText(r, Qt::AlignCenter, ShownName(g.Cell(col, row)));
            break;
        case BioCol::Test: {
            const std::string& text = g.Cell(col, row);
            // The test is named once per block, in its first row; the duplicates stay blank.
            if (text.empty() || text == "-1" || duplicate) break;
            DrawTestName(p, r, TestNameOf(test), Biocenose_Protocol->font());
            break;
        }
        default: {
            if (col < BioCol::FirstChannel || col > BioCol::FirstChannel + 4) break;
            QString text = Q(g.Cell(col, row));
            // Only the line feed counts as a line break, both here and in RefreshView's row
            // height, so carriage returns are dropped before the text is measured and drawn.
            text.remove('\r');
            if (text.trimmed().isEmpty()) {
                p.drawText(r, Qt::AlignCenter, "-");
                break;
            }
            // One label is exchanged for another in the drawn text only, for biocenosis tests with
            // the lowest bit of Biocenose_Type set. The kind is tested first, so Test_Table is not
            // read for a row without a test.
            if (text.contains(QString::fromUtf8("КВМ")) && TestKindOf(Tests(), TestCount(), test) == TestKind::Biocenose &&
                (Test_Table[test].Biocenose.Biocenose_Type & 1))
                text.replace(QString::fromUtf8("КВМ"), QString::fromUtf8("ГДЧ"));
            // Text with several lines is drawn as it is, since RefreshView has made the row high
            // enough. A single line that is too wide is drawn a point smaller from the left edge:
            // in a 60 pixel cell that starts at 59 pixels.
            if (text.contains('\n')) {
                p.drawText(r, Qt::AlignCenter, text);
            } else if (p.fontMetrics().horizontalAdvance(text) > r.width() - 2) {
                p.setFont(CellFont(Biocenose_Protocol->font(), -1));
                p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            } else {
                p.drawText(r, Qt::AlignCenter, text);
            }
            break;
        }
    }
    if (cell.Focused && col == BioCol::Name) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

}  // namespace lumora
