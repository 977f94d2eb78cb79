// The program editor's grid on screen: a table model over the editor's cell store (rows 1 to
// 99 of the store, row 0 as the header), the cell painting, the in-place editor that runs the
// value rules at every keystroke, and the cycle-count overlay of a block.
#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

#include "programs/program_editor.h"

namespace lumora::ui {

class TForm_Editor;

class EditorGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EditorGridModel(ProgramEditor& editor, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Everything may have changed.
    void Reset();
    // The header texts of columns 1 to 5 and the hints of columns 1 to 9.
    QString HeaderText(int col) const;

private:
    ProgramEditor& editor_;
};

class EditorGridView : public QTableView {
    Q_OBJECT
public:
    EditorGridView(TForm_Editor* form, ProgramEditor& editor, QWidget* parent);
    EditorGridModel* GridModel() const { return model_; }
    // Repaints from the store: texts, merged block cells, column widths, current cell.
    void Refresh();
    // Grid column widths of the header texts (Times New Roman 8) and the optional columns.
    void SetHeaderWidths();
    // The in-place editor's key handling (GridKeyPress); true when the key was taken.
    bool InplaceEditorKey(QLineEdit* editor, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Runs a key of the grid (GridKeyDown); true when it was taken.
    bool GridKeyDown(QKeyEvent* event);

    TForm_Editor* form_;
    ProgramEditor& editor_;
    EditorGridModel* model_;
    bool syncing_ = false;
};

// Paints a cell by the editor's rules and makes the in-place editor only where typing is on.
class EditorGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EditorGridDelegate(TForm_Editor* form, ProgramEditor& editor, EditorGridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm_Editor* form_;
    ProgramEditor& editor_;
    EditorGridView* view_;
};

// CycleOverlay: the block's cycle count over the cycle-count field while it is not typed in.
class CycleOverlay : public QWidget {
    Q_OBJECT
public:
    CycleOverlay(ProgramEditor& editor, QWidget* parent);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ProgramEditor& editor_;
};

}  // namespace lumora::ui
