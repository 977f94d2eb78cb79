/*
 * Shows the program editor's cell store as a Qt table and sends grid keys, clicks and typed
 * characters through ProgramEditor's rules. Control runs from a view event to a call on editor_,
 * which holds the cells and the current Row and Col, then to form_->RefreshFromModel(); Refresh
 * rebuilds the table from that store. Model, view, delegate and overlay share one ProgramEditor by
 * reference and keep no cell text of their own, so it must outlive them. Store rows count from 1
 * and Qt rows from 0, so a row number changes by one at each crossing.
 */
#include "programs/ui/program_editor_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/ui/qt_text.h"
#include "programs/ui/program_chart_view.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/program_pictures.h"
#include "shell/text_lines.h"

namespace lumora::ui {

namespace {

const QColor kInfoBk(255, 255, 225);
const QColor kCycleRows(255, 255, 174);
const QColor kSelected(128, 128, 192);

// EndRow is one past the last level of a block: with FirstRow 1 and EndRow 4, rows 1 to 3 take the
// block's colour, while row 4 and rows outside a block stay plain.
QColor RowColour(const ProgramEditor& e, int row) {
    const int b = e.BlockOfRow(row);
    if (b < 0) return kInfoBk;
    const TBlock& block = e.Blocks[static_cast<std::size_t>(b)];
    if (row >= block.EndRow) return kInfoBk;
    switch (block.Kind) {
        case kBlockHold: return ToQColor(kColorAqua);
        case kBlockPause: return ToQColor(kColorYellow);
        case kBlockMelting: return ToQColor(kColorMoneyGreen);
        default: return kCycleRows;
    }
}

}  // namespace

EditorGridModel::EditorGridModel(ProgramEditor& editor, QObject* parent) : QAbstractTableModel(parent), editor_(editor) {}

// The table is flat, so a valid parent has no children. Store row 0 is the header and is not
// counted: Qt row 0 stands for store row 1.
int EditorGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEditorLastRow; }
int EditorGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEditorColumns; }

// Columns without a text here give an empty string; some of them get a picture from headerData
// instead. SetHeaderWidths measures these same strings, so a longer text also widens its column.
QString EditorGridModel::HeaderText(int col) const {
    const auto& lines = editor_.Texts().FirstLine_str;
    switch (col) {
        case 1: return QString::fromUtf8("№ ") + Q(lines[0]);
        case 2: return Q(lines[1]) + QString::fromUtf8(" °C");
        case 3: return " " + Q(lines[2]) + " ";
        case 4: return " " + Q(lines[3]) + " ";
        case 5: return Q(lines[4]);
        case 7:
        case 9: return QString::fromUtf8("°C");
        case 8: return Q(lines[3]);
        default: return {};
    }
}

QVariant EditorGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return HeaderText(section);
    // Hints start at index 0 for column 1, so section 9 reads Hints[8], and column 0 has no hint.
    if (role == Qt::ToolTipRole && section >= 1 && section <= 9)
        return Q(editor_.Texts().Hints[static_cast<std::size_t>(section - 1)]);
    if (role == Qt::DecorationRole) {
        switch (section) {
            case kColMeasure: return ProgramPicture(kPictureMeasure);
            case kColGradient: return ProgramPicture(kPictureGradient);
            case kColTimeIncr: return ProgramPicture(kPictureTimeStep);
            case kColTempIncr: return ProgramPicture(kPictureTempStep);
            default: return {};
        }
    }
    return {};
}

QVariant EditorGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column();
    const int row = index.row() + 1;
    const int b = editor_.BlockOfRow(row);
    const TBlock* block = b >= 0 ? &editor_.Blocks[static_cast<std::size_t>(b)] : nullptr;
    // True on the rows that hold levels of a block. The row at EndRow and rows outside a block
    // fail this test and show their stored text unchanged.
    const bool level = block && row < block->EndRow;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // These replacements are for display; EditRole falls through to the stored text, so an
        // edit does not start from "..." or from a blanked cell.
        if (role == Qt::DisplayRole && level) {
            const bool open = block->Kind == kBlockHold || block->Kind == kBlockPause;
            if (open && (col == kColMinutes || col == kColSeconds)) return QString("...");
            // The number and the cycle count stand on the block's first row and the other rows
            // stay empty, which fits the merged cells that Refresh sets up.
            if (col == kColNumber) return row == block->FirstRow ? QString::number(block->Number) : QString();
            if (col == kColCycles) {
                if (row != block->FirstRow) return QString();
                if (block->Kind == kBlockHold) return Q(editor_.Texts().storage_str);
                if (block->Kind == kBlockPause) return Q(editor_.Texts().pause_str);
                return QString::number(block->Cycles);
            }
            // The flag stored in this column is drawn as a picture by the delegate, so its text is
            // kept off the screen.
            if (col == kColMeasure) return QString();
        }
        return Q(editor_.Cell(col, row));
    }
    if (role == Qt::BackgroundRole) {
        // Column 0 is a marker strip: it turns red on a block level whose temperature is blank
        // after trimming.
        if (col == 0) return level && TrimText(editor_.Cell(kColTemp, row)).empty() ? QColor(Qt::red) : QColor(Qt::lightGray);
        return RowColour(editor_, row);
    }
    if (role == Qt::ForegroundRole) {
        if (col == kColNumber) return QColor(Qt::red);
        if (col == kColCycles) return QColor(Qt::blue);
        return QColor(Qt::black);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

// Every cell is reported as editable; the real decision falls in EditorGridDelegate::createEditor,
// which returns no editor where typing is not allowed.
Qt::ItemFlags EditorGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// The store is changed behind the model's back, without dataChanged signals, so a full reset is
// what makes the view read it again. It also drops the view's current index, which Refresh sets
// anew.
void EditorGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

EditorGridView::EditorGridView(TForm_Editor* form, ProgramEditor& editor, QWidget* parent)
    : QTableView(parent), form_(form), editor_(editor), model_(new EditorGridModel(editor, this)) {
    setObjectName("Grid");
    setModel(model_);
    setItemDelegate(new EditorGridDelegate(form, editor, this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(18);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers make the base class ask the delegate for an editor, and createEditor can
    // still refuse. Mouse double clicks are handled in mouseDoubleClickEvent.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    // The same colour as kInfoBk, so the area below the last row matches the empty rows.
    setStyleSheet("QTableView { background-color: rgb(255, 255, 225); }");
    // A press on the header counts as a left click on store row 0.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        editor_.GridMouseDown(col, 0, true);
        form_->RefreshFromModel();
    });
}

void EditorGridView::SetHeaderWidths() {
    const QFontMetrics metrics(horizontalHeader()->font());
    // Smallest widths in pixels. The zeros for columns 1 to 5 are filled from the header texts
    // below.
    int widths[kEditorColumns] = {6, 0, 0, 0, 0, 0, 30, 60, 60, 60};
    // A text that measures 50 pixels with its blanks gives 58; one of 15 gives 23 and is raised to
    // 30.
    for (int c = 1; c <= 5; ++c) widths[c] = std::max(30, metrics.horizontalAdvance(" " + model_->HeaderText(c) + "  ") + 8);
    int used = 0;
    for (int c = 0; c < kEditorColumns; ++c) {
        // Columns before kColGradient are shown whatever ColumnShown says. Hidden columns add
        // nothing to the used width.
        const bool shown = c < kColGradient || editor_.ColumnShown[static_cast<std::size_t>(c)];
        setColumnHidden(c, !shown);
        if (shown) used += widths[c];
    }
    // What the panel has to spare goes to columns 1 to 6 in equal parts.
    const int spare = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - used - kEditorColumns;
    // Integer division can leave a few pixels over: 100 to spare gives each column 16 and leaves
    // 4. With nothing to spare the smallest widths stand.
    if (spare > 0)
        for (int c = 1; c <= kColMeasure; ++c) widths[c] += spare / 6;
    for (int c = 0; c < kEditorColumns; ++c) setColumnWidth(c, widths[c]);
}

void EditorGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    SetHeaderWidths();
}

void EditorGridView::Refresh() {
    // The reset and setCurrentIndex below both change the current index. The flag keeps
    // currentChanged from sending those changes back to the form as if the user had moved.
    syncing_ = true;
    model_->Reset();
    clearSpans();
    for (const TBlock& b : editor_.Blocks) {
        // A block with FirstRow 3 and EndRow 6 has three levels, so its merged cells start at Qt
        // row 2 and cover three rows. A single level has nothing to merge.
        const int levels = b.EndRow - b.FirstRow;
        if (levels > 1) {
            setSpan(b.FirstRow - 1, kColNumber, levels, 1);
            setSpan(b.FirstRow - 1, kColCycles, levels, 1);
        }
    }
    SetHeaderWidths();
    // Set after the reset, which would otherwise clear it again.
    const QModelIndex current = model_->index(editor_.Row - 1, editor_.Col);
    setCurrentIndex(current);
    syncing_ = false;
    viewport()->update();
}

void EditorGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // An invalid index comes with a model reset and names no cell to select.
    if (syncing_ || !current.isValid()) return;
    // A move the view made on its own (Home, Page Down ...) goes through the selection rules.
    if (current.column() != editor_.Col || current.row() + 1 != editor_.Row) {
        form_->SelectCell(current.column(), current.row() + 1);
        form_->RefreshFromModel();
    }
}

// Translates the Qt key and offers it to the editor's rules; if they leave it alone, the plain
// cell move is worked out here. Keys outside the list return false at once, so the caller can
// treat them as characters.
bool EditorGridView::GridKeyDown(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    EditorKey key = EditorKey::Other;
    switch (event->key()) {
        case Qt::Key_Insert: key = EditorKey::Insert; break;
        case Qt::Key_Delete: key = EditorKey::Delete; break;
        case Qt::Key_Up: key = EditorKey::Up; break;
        case Qt::Key_Down: key = EditorKey::Down; break;
        case Qt::Key_Left: key = EditorKey::Left; break;
        case Qt::Key_Right: key = EditorKey::Right; break;
        case Qt::Key_Tab: key = EditorKey::Tab; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: key = EditorKey::Enter; break;
        default: return false;
    }
    // Enter is first tried as a character, because that answer can ask for the level dialog. With
    // another answer it goes on as a grid key.
    if (key == EditorKey::Enter) {
        const CharAction action = editor_.GridKeyPress('\r');
        if (action == CharAction::LevelDialog) {
            form_->My_ButtonClick();
            return true;
        }
    }
    const KeyResult result = editor_.GridKeyDown(key, ctrl, alt);
    if (!result.Handled) {
        // The usual grid moves, through the selection rules.
        int col = editor_.Col, row = editor_.Row;
        switch (key) {
            case EditorKey::Up: row -= 1; break;
            case EditorKey::Down: row += 1; break;
            case EditorKey::Left:
                // Steps over hidden columns: with 7 and 8 hidden, Left from 9 lands on 6. The loop
                // stops at column 1 or below.
                do col -= 1;
                while (col > 1 && isColumnHidden(col));
                break;
            case EditorKey::Right:
            case EditorKey::Tab:
                // The bound comes first in the test, so the loop ends at kEditorColumns when no
                // shown column is left on the right.
                do col += 1;
                while (col < kEditorColumns && isColumnHidden(col));
                break;
            default: return false;
        }
        // Past the last column the key counts as taken, but the selection stays where it is.
        if (col >= kEditorColumns) return true;
        form_->SelectCell(col, row);
    }
    // Runs after the editor's own handling as well as after a plain move, and before the refresh,
    // so the screen shows its outcome.
    editor_.CheckEmptyLevels();
    form_->RefreshFromModel();
    // The overlay lies over the cycle-count field and has to go before the field takes the focus.
    if (result.OpenCycleField && form_->Memo_CountCycle->isVisible()) {
        form_->Overlay->hide();
        form_->Memo_CountCycle->setFocus();
    }
    return true;
}

// Grid keys come first, then the character rules, and only an accepted character reaches the base
// class, which opens the in-place editor with it.
void EditorGridView::keyPressEvent(QKeyEvent* event) {
    if (GridKeyDown(event)) return;
    const QString text = event->text();
    // Lets through single characters with codes 8 to 127: "5" is 53 and passes, while a Cyrillic
    // letter is above 127 and goes on to the drop test below.
    if (text.size() == 1 && text[0].unicode() < 128 && text[0].unicode() >= 8) {
        const char ch = static_cast<char>(text[0].unicode());
        // A character typed on the grid starts a new entry, so the rules see no text around it.
        // InplaceEditorKey passes the remaining text instead.
        const std::string empty;
        switch (editor_.GridKeyPress(ch, &empty)) {
            case CharAction::Drop: return;
            case CharAction::ToCycleField:
                if (form_->Memo_CountCycle->isVisible()) {
                    form_->Overlay->hide();
                    form_->Memo_CountCycle->setFocus();
                    // The typed character is handed on, so the first digit of a new count is not
                    // lost; Enter just moves the focus.
                    if (ch != '\r') form_->Memo_CountCycle->insert(text);
                }
                return;
            case CharAction::LevelDialog: form_->My_ButtonClick(); return;
            case CharAction::Accept: break;
        }
        // With typing off, the base class could still use the character for its keyboard search
        // and move the current cell.
        if (!editor_.Controls.GridEditing) return;
        QTableView::keyPressEvent(event);
        return;
    }
    if (!text.isEmpty() && event->modifiers() == Qt::NoModifier) return;  // other characters are dropped
    QTableView::keyPressEvent(event);
}

// Called from the delegate's event filter before the line edit sees the key; true keeps the key
// from it.
bool EditorGridView::InplaceEditorKey(QLineEdit* line, QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        QAbstractItemDelegate* delegate = itemDelegate();
        // The editor closes before the key runs on the grid, since that key may move the current
        // cell. NoHint keeps the view from moving on its own, and no commit is needed because
        // textEdited has already written the store.
        emit delegate->closeEditor(line, QAbstractItemDelegate::NoHint);
        setFocus();
        GridKeyDown(event);
        return true;
    }
    const QString text = event->text();
    // Keys without a character, such as Left or Home, and Backspace and Escape go on to the normal
    // handling.
    if (text.size() != 1 || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) return false;
    if (text[0].unicode() >= 128) return true;
    std::string rest = line->text().toStdString();
    // The new character will replace the selection, so the rules must judge the text without it:
    // "95" with the 5 selected leaves "9".
    if (line->hasSelectedText()) rest.erase(static_cast<std::size_t>(line->selectionStart()),
                                            static_cast<std::size_t>(line->selectedText().toUtf8().size()));
    return editor_.GridKeyPress(static_cast<char>(text[0].unicode()), &rest) != CharAction::Accept;
}

void EditorGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click below the cells is passed on as row kEditorRows with the current column. The base
    // class is not called here, so the selection comes from GridMouseDown and the refresh after
    // it.
    const int row = index.isValid() ? index.row() + 1 : kEditorRows;
    const int col = index.isValid() ? index.column() : editor_.Col;
    const bool left = event->button() == Qt::LeftButton;
    const bool inside = editor_.GridMouseDown(col, row, left);
    form_->RefreshFromModel();
    setFocus();
    if (inside && event->button() == Qt::RightButton) {
        // The menu copies its enabled states from the buttons, so it has to be filled after
        // RefreshFromModel.
        form_->AddString_Item->setEnabled(form_->AddString_Button->isEnabled());
        form_->AddBlock_Item->setEnabled(form_->AddBlock_Button->isEnabled());
        form_->DeleteString_Item->setEnabled(form_->DeleteString_Button->isEnabled());
        form_->DeleteBlock_Item->setEnabled(form_->DeleteBlock_Button->isEnabled());
        form_->Cycle_Item->setEnabled(form_->Normal_type->isEnabled());
        form_->Pause_Item->setEnabled(form_->Pausa_type->isEnabled());
        form_->Storage_Item->setEnabled(form_->Storage_type->isEnabled());
        // Null when no block is selected; the items are then left unchecked.
        const TBlock* b = editor_.Selected();
        form_->Cycle_Item->setChecked(b && b->Kind == kBlockCycle);
        form_->Pause_Item->setChecked(b && b->Kind == kBlockPause);
        form_->Storage_Item->setChecked(b && b->Kind == kBlockHold);
        form_->Melting_Item->setChecked(false);
        form_->Popup_Grid->popup(event->globalPosition().toPoint());
    }
}

void EditorGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Makes the clicked cell current first, because createEditor accepts no other cell.
    mousePressEvent(event);
    if (editor_.Controls.GridEditing) edit(currentIndex());
}

void EditorGridView::scrollContentsBy(int dx, int dy) {
    // The cells scroll first, so the controls over them are placed by the new positions.
    QTableView::scrollContentsBy(dx, dy);
    // Only what lies over the cells follows; a full refresh would scroll back to the current cell.
    form_->UpdateControls();
    viewport()->update();
}

EditorGridDelegate::EditorGridDelegate(TForm_Editor* form, ProgramEditor& editor, EditorGridView* view)
    : QStyledItemDelegate(view), form_(form), editor_(editor), view_(view) {}

void EditorGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int col = index.column();
    const int row = index.row() + 1;
    // The highlight follows the editor's Row and Col, not Qt's selection state. Column 0 keeps its
    // marker colour.
    const bool current = col == editor_.Col && row == editor_.Row && col != 0;
    const QColor background = current ? kSelected : index.data(Qt::BackgroundRole).value<QColor>();
    painter->fillRect(option.rect, background);
    QRect textRect = option.rect;
    const TBlock* b = editor_.Selected();
    // Keeps 16 pixels free at the right: in a cell 60 wide the text is centred in the left 44.
    if (current && col >= kColGradient && b && row < b->EndRow) textRect.adjust(0, 0, -16, 0);
    painter->setPen(current ? QColor(Qt::white) : index.data(Qt::ForegroundRole).value<QColor>());
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    if (col == kColMeasure) {
        // The flag is read from the store because DisplayRole is blank on block levels. A 2 wins
        // over a 1, so "12" would show the melting picture.
        const std::string flag = editor_.Cell(kColMeasure, row);
        if (flag.find('1') != std::string::npos || flag.find('2') != std::string::npos) {
            const QPixmap icon = ProgramPicture(flag.find('2') != std::string::npos ? kPictureMelting : kPictureMeasure);
            painter->drawPixmap(option.rect.left() + (option.rect.width() - icon.width()) / 2, option.rect.top() + 1, icon);
        }
    }
    painter->setPen(QColor(Qt::gray));
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle; taking
    // one off keeps the frame inside the cell.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
}

QWidget* EditorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Returning null makes the view open no editor.
    if (!editor_.Controls.GridEditing || index.column() != editor_.Col || index.row() + 1 != editor_.Row) return nullptr;
    auto* line = new QLineEdit(parent);
    line->setObjectName("InplaceEditor");
    line->setAlignment(Qt::AlignCenter);
    line->setFrame(false);
    // installEventFilter needs a non-const object, while Qt declares createEditor const.
    line->installEventFilter(const_cast<EditorGridDelegate*>(this));
    const int col = index.column();
    const int row = index.row() + 1;
    // textEdited fires for the user's typing and not for setText, so writing the stored text back
    // does not call this again.
    connect(line, &QLineEdit::textEdited, this, [this, line, col, row](const QString& text) {
        form_->GridSetEditText(col, row, text);
        const QString now = QString::fromStdString(editor_.Cell(col, row));
        // The store may hold something other than what was typed. The line is rewritten just in
        // that case, since setText would move the cursor to the end.
        if (now != text) line->setText(now);
    });
    return line;
}

void EditorGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(QString::fromStdString(editor_.Cell(index.column(), index.row() + 1)));
}

// The base version would push the text into the model, which has no setData of its own.
void EditorGridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // The store was written at every keystroke.
}

bool EditorGridDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            if (view_->InplaceEditorKey(line, static_cast<QKeyEvent*>(event))) return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

CycleOverlay::CycleOverlay(ProgramEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName("CycleOverlay");
}

void CycleOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kSelected);
    painter.setPen(Qt::white);
    const TBlock* b = editor_.Selected();
    // Without a selected block the overlay is a plain coloured area.
    if (b) painter.drawText(rect(), Qt::AlignCenter, QString::number(b->Cycles));
}

void CycleOverlay::mousePressEvent(QMouseEvent*) { emit Clicked(); }

}  // namespace lumora::ui
