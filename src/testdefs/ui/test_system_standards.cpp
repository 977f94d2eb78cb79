// The standards grid of the single-test page: number of standards, the shown channel and
// unit, in-place editing of the values, their display form, and the titration panel.
#include <QHeaderView>
#include <QPainter>
#include <QScreen>

#include "shell/number_format.h"
#include "platform/ui/qt_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

std::string CellText(const QTableWidget* grid, int row, int column) { return GridCellText(grid, row, column).toStdString(); }

void PutCell(QTableWidget* grid, int row, int column, const std::string& text) { SetGridCell(grid, row, column, Q(text)); }

}  // namespace

int TTestSystem_Form::StandardCount() const { return static_cast<int16_t>(UpDown_NumStandart->value()); }

// Reads the grid into two lists of equal length. Row 0 is the header, so grid row r lands at index
// r - 1: a grid of 5 rows gives 4 names and 4 values, including rows past the number of standards.
StandardCells TTestSystem_Form::StandardCellsOfGrid() const {
    StandardCells cells;
    for (int r = 1; r < Standart_Grid->rowCount(); ++r) {
        cells.Names.push_back(CellText(Standart_Grid, r, 0));
        cells.Values.push_back(CellText(Standart_Grid, r, 1));
    }
    return cells;
}

// The reverse of StandardCellsOfGrid: index k goes to row k + 1. Entries that have no row in the
// grid are dropped, so 6 names in a grid of 5 rows fill rows 1 to 4. Values must be at least as
// long as Names, as the loop checks the length of Names alone.
void TTestSystem_Form::PutStandardCells(const StandardCells& cells) {
    for (size_t k = 0; k < cells.Names.size() && static_cast<int>(k) + 1 < Standart_Grid->rowCount(); ++k) {
        PutCell(Standart_Grid, static_cast<int>(k) + 1, 0, cells.Names[k]);
        PutCell(Standart_Grid, static_cast<int>(k) + 1, 1, cells.Values[k]);
    }
    Standart_Grid->viewport()->update();
}

void TTestSystem_Form::ConnectStandards() {
    auto* delegate = new CellEditDelegate(Standart_Grid);
    // Values can be edited in rows 1 up to the number of standards; names, the header and the
    // spare rows cannot.
    delegate->Editable = [this](int row, int column) {
        return column == 1 && row >= 1 && row <= StandardCount() && Standart_Grid->isEnabled();
    };
    delegate->KeyRule = [](int, int column, char key, const QString& text) {
        return column != 1 || NumericKeyAllowed(key, text.toStdString(), DecimalPointIsDot());
    };
    // Edits go into the test as they are made, which is why Fluor_standartCloseUp can refill the
    // column without saving it first.
    delegate->TextEdited = [this](int row, int column, const QString& text) { Standart_GridSetEditText(column, text, row); };
    // Enter opens the next standard's value for editing, so a series can be typed downwards. On
    // the last standard it goes no further.
    delegate->EnterPressed = [this](int row, int column) {
        if (column == 1 && row < StandardCount()) {
            Standart_Grid->setCurrentCell(row + 1, column);
            Standart_Grid->editItem(Standart_Grid->item(row + 1, column));
        }
    };
    // True means the cell has been painted here; the header returns false with nothing drawn. Rows
    // past the number of standards are filled with the button colour and their text is left out,
    // although the cells may still hold some.
    delegate->Paint = [this](QPainter* p, const QStyleOptionViewItem& o, int row, int column) {
        if (row == 0) return false;
        const QRect r = o.rect;
        if (row > StandardCount()) {
            p->fillRect(r, palette().button());
            return true;
        }
        QColor background = kListBackground, pen = Qt::black;
        if (!Standart_Grid->isEnabled()) {
            background = palette().button().color();
            pen = QColor(0xC0, 0xC0, 0xC0);
        } else if ((o.state & QStyle::State_Selected) && Standart_Grid->hasFocus()) {
            background = kListSelected;
            pen = Qt::white;
        }
        p->fillRect(r, background);
        p->setPen(pen);
        const std::string text = CellText(Standart_Grid, row, column);
        // The chosen display form applies to the value column as it is drawn. The cell keeps its
        // plain text, which is what gets edited and read back.
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                    Q(column == 1 ? StandardDrawText(text, Format_style->ItemIndex()) : text));
        return true;
    };
    Standart_Grid->setItemDelegate(delegate);
    Standart_Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(Standart_Grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int previousRow, int previousColumn) {
                // A value left blank becomes "0" when the current cell moves away, so a standard
                // in use doesn't stay without a number in the grid.
                if (previousColumn == 1 && previousRow >= 1 && previousRow <= StandardCount() &&
                    TrimText(CellText(Standart_Grid, previousRow, 1)).empty())
                    PutCell(Standart_Grid, previousRow, 1, "0");
                if (row == 0 || row > StandardCount()) {
                    // Standards past the count (and the header) cannot be chosen.
                    const QSignalBlocker block(Standart_Grid);
                    // Puts the current cell back: with 3 standards, a click on row 5 coming from
                    // row 2 returns to row 2. With no earlier row, -1 leaves the grid without a
                    // current cell. The blocked signals keep this move from entering the same
                    // handler again.
                    Standart_Grid->setCurrentCell(previousRow >= 1 ? previousRow : -1, previousColumn);
                    return;
                }
                Standart_GridSelectCell(column, row);
            });
    connect(UpDown_NumStandart, &QSpinBox::valueChanged, this, &TTestSystem_Form::UpDown_NumStandartClick);
    connect(Fluor_standart, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Fluor_standartCloseUp);
    connect(Type_standart, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_standartCloseUp);
    Fluor_standart->setItemDelegate(new PaintedItemDelegate(Fluor_standart, [this](QPainter* p, const QStyleOptionViewItem& o, int row) {
        const bool selected = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, selected ? kListSelected : kListBackground);
        p->setPen(selected ? Qt::white : Qt::black);
        p->drawText(o.rect, Qt::AlignCenter | Qt::TextSingleLine, "  " + Fluor_standart->itemText(row));
    }));
    Fluor_standart->PaintFace = [this](QPainter& p, const QRect& rect, int index) {
        p.fillRect(rect, palette().button());
        // With no channel chosen the index is -1, and no picture is looked up.
        if (index >= 0) p.drawPixmap(rect.left() + 4, rect.top() + (rect.height() - 16) / 2, EditorImage(ChannelImageIndex(index)));
        p.setPen(Fluor_standart->isEnabled() ? Qt::black : QColor(0xC0, 0xC0, 0xC0));
        p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, "  " + Fluor_standart->itemText(index));
    };
    // The form affects painting alone, so a repaint is enough and no cell changes.
    connect(Format_style, &RadioGroup::Clicked, this, [this] { Standart_Grid->viewport()->update(); });
    connect(StandartArrow_Button, &QPushButton::clicked, this, &TTestSystem_Form::StandartArrow_ButtonClick);
    InstallNumericKeyRule(Edit_InitValue);
    if (QLineEdit* coef = Coef_Box->lineEdit()) InstallNumericKeyRule(coef, [this] { Apply_ButtonClick(); });
    // activated comes from the user's choice and not from setCurrentIndex, so the reset in
    // Apply_ButtonClick doesn't move the focus to the panel.
    connect(Coef_Box, &QComboBox::activated, this, [this] { Panel3->setFocus(); });
}

// Sets the row count for more than 4 standards, one row more than their number because of the
// header: 6 standards need 7 rows. For 4 or fewer the row count stays as it is, and the painter
// blanks what is not in use.
void TTestSystem_Form::LayoutStandartGrid() {
    const int n = StandardCount();
    if (n > 4) Standart_Grid->setRowCount(n + 1);
    for (int r = 1; r < Standart_Grid->rowCount(); ++r) Standart_Grid->setRowHeight(r, 16);
    const int g = Standart_Grid->showGrid() ? 1 : 0;
    const int w = Standart_Grid->viewport()->width();
    // Splits the width left after 3 grid lines. A width of 204 leaves 201: the first column gets
    // 100 and the second the remaining 101.
    const int column0 = (w - 3 * g) / 2;
    Standart_Grid->setColumnWidth(0, column0);
    Standart_Grid->setColumnWidth(1, std::max(10, w - 3 * g - column0));
}

// The layout comes first, so that rows for new standards exist when the cells are read and written
// back. ApplyStandardCount then works on the test and on the cell copies together.
void TTestSystem_Form::UpDown_NumStandartClick() {
    if (loading_) return;
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const int n = StandardCount();
    LayoutStandartGrid();
    StandardCells cells = StandardCellsOfGrid();
    // With no channel chosen the index is -1; it is raised to 0, so the first channel is used. The
    // other handlers of this grid do the same.
    ApplyStandardCount(*t, n, std::max(0, Fluor_standart->currentIndex()), cells, texts_.Standart_str);
    PutStandardCells(cells);
}

void TTestSystem_Form::Standart_GridSelectCell(int column, int row) {
    (void)column;
    (void)row;
    Standart_Grid->viewport()->update();
}

// Stores one typed value under the shown channel; grid row 1 is standard 0. Rows outside 1 to
// MaxStandards are ignored, since they would index past the array.
void TTestSystem_Form::Standart_GridSetEditText(int column, const QString& value, int row) {
    TEST_INFO* t = EditedTest();
    if (!t || column != 1 || row < 1 || row > MaxStandards) return;
    t->Conc_Standart[static_cast<size_t>(std::max(0, Fluor_standart->currentIndex()))][static_cast<size_t>(row - 1)] =
        StandardCellValue(value.toStdString());
}

// Shows the newly chosen channel's values from the test. The loop stops at the smallest of three
// limits: the number of standards, the grid's rows and the size of the test's array. Names are not
// rewritten.
void TTestSystem_Form::Fluor_standartCloseUp() {
    Fluor_standart->update();
    const TEST_INFO* t = EditedTest();
    if (!t) return;
    const int ch = std::max(0, Fluor_standart->currentIndex());
    for (int r = 1; r <= StandardCount() && r < Standart_Grid->rowCount() && r <= MaxStandards; ++r)
        PutCell(Standart_Grid, r, 1, StandardCellText(t->Conc_Standart[static_cast<size_t>(ch)][static_cast<size_t>(r - 1)]));
    Standart_Grid->setFocus();
}

// A new unit goes to the test and the cells in one call, which also gets the number of rows
// without the header; the grid then shows the returned cells.
void TTestSystem_Form::Type_standartCloseUp() {
    Type_standart->update();
    TEST_INFO* t = EditedTest();
    if (!t) return;
    StandardCells cells = StandardCellsOfGrid();
    ApplyStandardUnit(*t, Type_standart->currentIndex(), std::max(0, Fluor_standart->currentIndex()), cells,
                      Standart_Grid->rowCount() - 1);
    PutStandardCells(cells);
    Standart_Grid->setFocus();
}

// Opens the titration panel over the grid, placed in screen coordinates, and offers the first
// standard's value as the start. With no standards the start is "0".
void TTestSystem_Form::StandartArrow_ButtonClick() {
    const QPoint p = mapToGlobal(Standart_Grid->mapTo(this, QPoint(0, 0)));
    Panel3->setGeometry(p.x(), p.y(), 217, 105);
    Panel3->setMinimumSize(Panel3->size());
    Panel3->show();
    Panel3->raise();
    Edit_InitValue->setText(StandardCount() <= 0 ? QString("0") : QString::fromStdString(TrimText(CellText(Standart_Grid, 1, 1))));
}

// Fills the standards from a start value and a step. A text that is no number counts as 0; if
// ApplyTitration reports a reset, the step box goes back to its row 4. The panel closes even when
// there is no edited test.
void TTestSystem_Form::Apply_ButtonClick() {
    TEST_INFO* t = EditedTest();
    if (t) {
        const double start = ReadTitrationNumber(Edit_InitValue->text().toStdString()).value_or(0.0);
        const double step = ReadTitrationNumber(Coef_Box->currentText().toStdString()).value_or(0.0);
        StandardCells cells = StandardCellsOfGrid();
        bool reset = false;
        ApplyTitration(*t, StandardCount(), std::max(0, Fluor_standart->currentIndex()), start, step, cells,
                       texts_.Standart_str, reset);
        if (reset) Coef_Box->setCurrentIndex(4);
        PutStandardCells(cells);
    }
    Panel3->hide();
}

}  // namespace lumora::ui
