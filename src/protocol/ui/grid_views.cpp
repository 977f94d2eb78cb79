/*
 * Provides the two table widgets of the protocol frame and the check of text against the code
 * page. The widgets hold little logic of their own: painting, keys and mouse events go to
 * callbacks the owner may set, and an unset callback is passed over. In ProtocolGridView row 0 is
 * the horizontal header, so a callback's row is the table's row plus one, while PlateGridView
 * keeps its headings as ordinary cells and needs no shift. An edit passes CanEdit, then the key
 * filter and any validator, and reaches TextEdited once the model has stored it.
 */
#include "protocol/ui/grid_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include "platform/codepage.h"

namespace lumora::ui {

bool HeldByCodePage(const QString& text) { return CharactersNotHeld(text).isEmpty(); }

// Works by whole code points, so a character outside the basic plane is tested as one and not as
// two halves. Each lost character is listed once, in order of first appearance; an empty result
// means the text can be held.
QString CharactersNotHeld(const QString& text) {
    QString lost;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // ASCII is passed without conversion, and a character already listed is not converted
        // again.
        if (c > 127 && !lost.contains(one) && platform::Utf8To1251(one.toStdString()).lossy) lost += one;
    }
    return lost;
}

namespace {

// Key filter of a cell editor.
class KeyGate : public QObject {
public:
    // The editor is the parent, so the filter is deleted together with it.
    KeyGate(ProtocolGridView* grid, int col, QObject* parent) : QObject(parent), grid_(grid), col_(col) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && grid_->EditorEnter) {
                QPointer<ProtocolGridView> grid(grid_);
                const int col = col_;
                // EditorEnter runs from the event loop, after the editor has finished with the
                // key. By then this filter may be deleted along with its editor, so the lambda
                // holds copies and not "this", and it checks the grid and the callback again.
                QTimer::singleShot(0, grid_, [grid, col] {
                    if (grid && grid->EditorEnter) grid->EditorEnter(col);
                });
                return QObject::eventFilter(watched, event);
            }
            if (!grid_->AcceptKey) return QObject::eventFilter(watched, event);
            const QString text = key->text();
            // Keys without printable text, such as Backspace and the arrows, are not put to
            // AcceptKey.
            if (!text.isEmpty() && text[0].isPrint()) {
                auto* edit = qobject_cast<QLineEdit*>(watched);
                QString current = edit ? edit->text() : QString();
                // The typed character will replace the selection, so AcceptKey judges the text
                // without it: "AB12" with "B1" selected is passed as "A2".
                if (edit && edit->hasSelectedText()) current.remove(edit->selectionStart(), edit->selectedText().size());
                // Returning true swallows the key, so a refused character never reaches the
                // editor.
                if (!grid_->AcceptKey(col_, text[0], current)) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ProtocolGridView* grid_;
    int col_;
};

// Turns table rows into the callbacks' rows, which count the header as row 0, and falls back to
// the standard painting when PaintCell is unset.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(ProtocolGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!grid_->PaintCell) return QStyledItemDelegate::paint(painter, option, index);
        CellPaint cell;
        cell.Rect = option.rect;
        cell.Col = index.column();
        cell.Row = index.row() + 1;
        cell.Selected = grid_->currentRow() == index.row() && grid_->currentColumn() == index.column();
        cell.Focused = cell.Selected && grid_->hasFocus();
        // Save and restore keep the callback's pen, brush and font from leaking into the next
        // cell.
        painter->save();
        grid_->PaintCell(*painter, cell);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A null editor is how the view learns that the cell is not to be edited.
        if (grid_->CanEdit && !grid_->CanEdit(index.column(), index.row() + 1)) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->installEventFilter(new KeyGate(grid_, index.column(), editor));
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && grid_->CodePageNames)
            edit->setValidator(new CodePageValidator(edit));
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The model is written first, so TextEdited receives the text as stored, and a callback
        // reading the grid sees the new value.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (grid_->TextEdited)
            grid_->TextEdited(index.column(), index.row() + 1, model->data(index, Qt::EditRole).toString());
    }

private:
    ProtocolGridView* grid_;
};

// Passes each heading to PaintHeader with its column number, or draws it the standard way when
// that callback is unset.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(ProtocolGridView* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!grid_->PaintHeader) return QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->save();
        grid_->PaintHeader(*painter, rect, logicalIndex);
        painter->restore();
    }

private:
    ProtocolGridView* grid_;
};

// Has no standard painting to fall back on: without PaintCell the cells stay blank. Rows go out
// unshifted because the plate's headings are cells of the table.
class PlateDelegate : public QStyledItemDelegate {
public:
    explicit PlateDelegate(PlateGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!grid_->PaintCell) return;
        CellPaint cell;
        cell.Rect = option.rect;
        cell.Col = index.column();
        cell.Row = index.row();
        painter->save();
        grid_->PaintCell(*painter, cell);
        painter->restore();
    }

private:
    PlateGridView* grid_;
};

}  // namespace

// The header and the delegate are children of the grid, so their plain pointers back to it do not
// outlive it.
ProtocolGridView::ProtocolGridView(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
    setHorizontalHeader(new GridHeader(this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a column be made narrower than the style's usual minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new GridDelegate(this));
    setTabKeyNavigation(true);
    setMouseTracking(true);
    setWordWrap(false);
    for (int c = 0; c < columns; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem);
}

// The count includes the header, so 5 rows make 4 table rows. Only rows added by this call get
// fresh items; those already there keep their text.
void ProtocolGridView::SetDesignRowCount(int rows) {
    const int old = rowCount();
    setRowCount(std::max(rows - 1, 0));
    for (int r = old; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) setItem(r, c, new QTableWidgetItem);
}

// Row 0 sets the header's height. An unchanged height is skipped to spare the table a new layout,
// and a row past the end is ignored.
void ProtocolGridView::SetRowHeight(int row, int height) {
    if (row == 0)
        horizontalHeader()->setFixedHeight(height);
    else if (row - 1 < rowCount() && rowHeight(row - 1) != height)
        setRowHeight(row - 1, height);
}

int ProtocolGridView::DesignRowHeight(int row) const {
    return row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
}

// Takes the column first, while the table's own setCurrentCell takes the row first. A position
// outside the table, the header included, leaves the current cell alone.
void ProtocolGridView::SetCurrentCell(int col, int row) {
    if (row >= 1 && row - 1 < rowCount() && col >= 0 && col < columnCount()) setCurrentCell(row - 1, col);
}

// The position is in viewport coordinates. When no cell lies there, col and row keep the caller's
// values.
bool ProtocolGridView::CellAt(const QPoint& pos, int& col, int& row) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return false;
    col = index.column();
    row = index.row() + 1;
    return true;
}

QRect ProtocolGridView::CellRect(int col, int row) const {
    if (row < 1 || row - 1 >= rowCount()) return {};
    return visualRect(model()->index(row - 1, col));
}

QString ProtocolGridView::CellText(int col, int row) const {
    if (row == 0) return horizontalHeaderItem(col) ? horizontalHeaderItem(col)->text() : QString();
    const QTableWidgetItem* it = item(row - 1, col);
    return it ? it->text() : QString();
}

// Writes body cells only; row 0 is ignored although CellText can read it. A missing item is
// created, and equal text is not set again, so no needless change signal is sent.
void ProtocolGridView::SetCellText(int col, int row, const QString& text) {
    if (row < 1 || row - 1 >= rowCount()) return;
    QTableWidgetItem* it = item(row - 1, col);
    if (!it) setItem(row - 1, col, it = new QTableWidgetItem);
    if (it->text() != text) it->setText(text);
}

// A row counts as visible even when only part of it shows.
bool ProtocolGridView::RowVisible(int row) const {
    const QRect r = CellRect(0, row);
    return r.isValid() && r.bottom() >= 0 && r.top() < viewport()->height();
}

// The open editor is recognised as the focused widget inside the viewport. Its text must be
// committed before it is closed, or what was typed would be lost.
void ProtocolGridView::EndEditing() {
    if (!Editing()) return;
    QWidget* editor = QApplication::focusWidget();
    if (editor && viewport()->isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ProtocolGridView::keyPressEvent(QKeyEvent* event) {
    // A callback that returns true has used up the key, and the table does not see it.
    if (KeyDown && KeyDown(event)) return;
    QTableWidget::keyPressEvent(event);
}

void ProtocolGridView::mousePressEvent(QMouseEvent* event) {
    // The table goes first, so the callback already finds the pressed cell current.
    QTableWidget::mousePressEvent(event);
    if (MouseDown) MouseDown(event);
}

void ProtocolGridView::mouseMoveEvent(QMouseEvent* event) {
    if (MouseMove) MouseMove(event);
    // With the left button held the table is not told of the move, so a drag does not carry its
    // selection along.
    if (!(event->buttons() & Qt::LeftButton)) QTableWidget::mouseMoveEvent(event);
}

void ProtocolGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (MouseUp) MouseUp(event);
}

void ProtocolGridView::scrollContentsBy(int dx, int dy) {
    // The table scrolls first, so the callback reads the new position.
    QTableWidget::scrollContentsBy(dx, dy);
    if (TopLeftChanged) TopLeftChanged();
}

// Editing and selection are off and both scroll bars hidden, as the owner handles the mouse and
// draws the cells. Mouse tracking brings moves in without a button held.
PlateGridView::PlateGridView(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(true);
    setItemDelegate(new PlateDelegate(this));
    setMouseTracking(true);
}

void PlateGridView::SetDesignSize(int rows, int columns) {
    setRowCount(rows);
    setColumnCount(columns);
}

bool PlateGridView::CellAt(const QPoint& pos, int& col, int& row) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return false;
    col = index.column();
    row = index.row();
    return true;
}

// The table's own handler is not called in any of the three mouse events, so what a click or drag
// means is left to the callbacks.
void PlateGridView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (MouseDown) MouseDown(event);
}

void PlateGridView::mouseMoveEvent(QMouseEvent* event) {
    if (MouseMove) MouseMove(event);
}

void PlateGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (MouseUp) MouseUp(event);
}

// The dotted rectangle goes over the finished cells, hence the table paints first. A null DragRect
// means no drag, and normalized() puts right a rectangle pulled up or to the left, whose width or
// height is negative.
void PlateGridView::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    if (DragRect.isNull()) return;
    QPainter p(viewport());
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(DragRect.normalized());
}

}  // namespace lumora::ui
