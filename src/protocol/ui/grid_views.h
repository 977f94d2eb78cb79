// String grids of the protocol frame addressed as the design addresses them: (col, row) with
// row 0 the fixed title row. The sample grids show row 0 as their header (it stays in view
// while the rows scroll); the plate grid holds row 0 and column 0 as cells. Painting, keys,
// mouse and cell edits go to the frame through hooks.
#pragma once

#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>

#include <functional>

namespace lumora::ui {

// A name of the protocol keeps no character that its files (code page 1251) would write as "?".
bool HeldByCodePage(const QString& text);
// The characters of the text that the code page cannot hold, each once, in their order.
QString CharactersNotHeld(const QString& text);

// Refuses a change of an editor's text (a key, a paste, an input method's text) that the code
// page cannot hold: the text stays as it was.
class CodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return HeldByCodePage(input) ? Acceptable : Invalid; }
};

struct CellPaint {
    QRect Rect;
    int Col = 0;
    int Row = 0;
    bool Selected = false;
    bool Focused = false;
};

class ProtocolGridView : public QTableWidget {
    Q_OBJECT
public:
    ProtocolGridView(int columns, QWidget* parent = nullptr);

    // Rows 1 .. rows - 1 below the title row.
    void SetDesignRowCount(int rows);
    int DesignRowCount() const { return rowCount() + 1; }
    void SetRowHeight(int row, int height);
    int DesignRowHeight(int row) const;
    void SetCurrentCell(int col, int row);
    int CurrentCol() const { return currentColumn(); }
    int CurrentRow() const { return currentRow() + 1; }
    // The cell under a viewport position; false outside the cells.
    bool CellAt(const QPoint& viewportPos, int& col, int& row) const;
    QRect CellRect(int col, int row) const;
    // The text of a cell as the frame wrote it.
    QString CellText(int col, int row) const;
    void SetCellText(int col, int row, const QString& text);
    bool RowVisible(int row) const;
    bool Editing() const { return state() == EditingState; }
    // Ends editing, keeping what was typed.
    void EndEditing();

    std::function<void(QPainter&, const CellPaint&)> PaintCell;
    std::function<void(QPainter&, const QRect&, int col)> PaintHeader;
    std::function<bool(QKeyEvent*)> KeyDown;
    std::function<void(QMouseEvent*)> MouseDown, MouseMove, MouseUp;
    std::function<bool(int col, int row)> CanEdit;
    std::function<bool(int col, QChar key, const QString& text)> AcceptKey;
    // The cell editors refuse text that the code page cannot hold, however it comes.
    bool CodePageNames = false;
    std::function<void(int col, int row, const QString& text)> TextEdited;
    std::function<void()> TopLeftChanged;
    // Enter pressed in a cell editor of that column (after its text was committed).
    std::function<void(int col)> EditorEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
};

// An up-down control that only reports its steps: the protocol number it counts is a text.
class StepButtons : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    std::function<void(int direction)> Stepped;
    void stepBy(int steps) override {
        if (Stepped && steps != 0) Stepped(steps > 0 ? 1 : -1);
    }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

class PlateGridView : public QTableWidget {
    Q_OBJECT
public:
    explicit PlateGridView(QWidget* parent = nullptr);
    void SetDesignSize(int rows, int columns);
    bool CellAt(const QPoint& viewportPos, int& col, int& row) const;

    std::function<void(QPainter&, const CellPaint&)> PaintCell;
    std::function<void(QMouseEvent*)> MouseDown, MouseMove, MouseUp;
    // A rectangle the viewport draws dotted over the cells (empty: none).
    QRect DragRect;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumora::ui
