// Text edits of the protocol frame: the clipboard commands, the biocenosis grid's cell
// editing, the hints of both grids, the protocol number's field and up-down, free order and
// the operator box.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "platform/ui/qt_text.h"
#include "protocol/protocol_editing.h"
#include "protocol/protocol_text_edits.h"
#include "protocol/protocol_view.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/ui/clipboard.h"
#include "testdefs/test_info.h"

namespace lumora {

// Wires the clipboard commands, the number field, free order, the operator box and the biocenosis
// grid's hooks to their handlers. The edits follow one path: UnDo_MouseDown is called while State
// still holds the old values, State is changed, then RefreshView and UpdateApplyButton bring the
// frame in line. In CurRow and CurCol, index 0 is the ordinary grid and index 1 the biocenosis
// grid.
void TCreate_Protocol::ConnectTextEdits() {
    Timer_ShowHint = new QTimer(this);
    Timer_ShowHint->setObjectName("Timer_ShowHint");
    Timer_ShowHint->setInterval(1500);
    Timer_ShowHint->setSingleShot(true);
    connect(Timer_ShowHint, &QTimer::timeout, this, [] { QToolTip::hideText(); });

    for (QAction* a : {Copy_Item, Paste_Item, CopyBlock_Item}) a->setEnabled(true);
    connect(Copy_Item, &QAction::triggered, this, [this] { Copy_ItemClick(); });
    connect(Paste_Item, &QAction::triggered, this, [this] { Paste_ItemClick(); });
    connect(CopyBlock_Item, &QAction::triggered, this, [this] { CopyBlock_ItemClick(); });

    connect(Edit_NumProtocol, &QLineEdit::editingFinished, this, [this] { Edit_NumProtocolExit(); });
    static_cast<ui::StepButtons*>(UpDown_NumProtocol)->Stepped = [this](int direction) {
        UpDown_NumProtocolClick(direction);
    };
    // A check box emits pressed before clicked, so UnDo_MouseDown runs before Free_OrderClick
    // writes the new value. The setChecked call in RefreshView emits neither signal and so cannot
    // start this handler.
    connect(Free_Order, &QCheckBox::pressed, this, [this] { UnDo_MouseDown(); });
    connect(Free_Order, &QCheckBox::clicked, this, [this] { Free_OrderClick(); });
    connect(Box_NameOperator, qOverload<int>(&QComboBox::activated), this, [this] { Box_NameOperatorCloseUp(); });
    connect(Format_style, &ui::RadioGroup::Clicked, this, [this] {
        FocusProtocolPage();
    });

    // Biocenosis grid: the number always, the identifier of a block's first row, nothing else.
    Biocenose_Protocol->CanEdit = [this](int col, int row) {
        if (row < 1 || row > State.BiocenoseRowCount) return false;
        const bool editable = col == BioCol::Number || (col == BioCol::Name && !IsDuplicateRow(State, row));
        // Called as soon as an edit is granted, because TextEdited below writes straight into
        // State.Bio without calling it.
        if (editable) UnDo_MouseDown();
        return editable;
    };
    Biocenose_Protocol->TextEdited = [this](int col, int row, const QString& text) {
        if (row < 1 || row >= State.Bio.RowCount()) return;
        State.Bio.Cell(col, row) = text.toStdString();
        // Duplicate rows cannot be edited themselves, so a new identifier has to be carried down
        // to them here. Numbers stay separate for each row.
        if (col == BioCol::Name) CopyBiocenoseNameToDuplicates(State, row);
        RefreshView();
        UpdateApplyButton();
    };
    Biocenose_Protocol->KeyDown = [this](QKeyEvent* e) { return BiocenoseKeyDown(e); };
    Biocenose_Protocol->MouseMove = [this](QMouseEvent* e) { BiocenoseMouseMove(e); };
}

void TCreate_Protocol::Copy_ItemClick() { CopyTextToClipboard(CopyIdentifier(State, State.CurRow[0])); }

void TCreate_Protocol::CopyBlock_ItemClick() {
    const std::string text = CopyIdentifierBlock(State, State.CurRow[0]);
    // With nothing to copy the clipboard keeps its earlier content.
    if (!text.empty()) CopyTextToClipboard(text);
}

// Nullopt means the text was refused and the user has already been told, so callers just stop. An
// empty string is a different result: the clipboard held no text.
std::optional<std::string> TCreate_Protocol::ClipboardNames() {
    const QString text = QApplication::clipboard()->text();
    if (const QString lost = ui::CharactersNotHeld(text); !lost.isEmpty()) {
        ShowMessage(QMessageBox::Warning, Q(MainForm().Messages.Attention_str), Q(State.Texts.PasteNotHeld_str) + " " + lost);
        return std::nullopt;
    }
    return text.toStdString();
}

void TCreate_Protocol::Paste_ItemClick() {
    const std::optional<std::string> held = ClipboardNames();
    if (!held || held->empty()) return;
    const std::string& text = *held;
    // Placed after the empty check, so pasting from an empty clipboard does not reach it.
    UnDo_MouseDown();
    if (!PasteIdentifiers(State, State.CurRow[0], text)) {
        ShowMessage(QMessageBox::Warning, Q(MainForm().Messages.Attention_str), Q(State.Texts.PasteColumns_str));
        return;
    }
    RefreshView();
    UpdateApplyButton();
}

// Returns true when the key has been dealt with. While a cell editor is open it returns false,
// which leaves Ctrl+C and Ctrl+V to that editor.
bool TCreate_Protocol::BiocenoseKeyDown(QKeyEvent* e) {
    if (Biocenose_Protocol->Editing() || !(e->modifiers() & Qt::ControlModifier)) return false;
    const int row = State.CurRow[1];
    if (State.CurCol[1] != BioCol::Name || row < 1 || row > State.BiocenoseRowCount) return false;
    if (e->key() == Qt::Key_C) {
        CopyTextToClipboard(State.Bio.Cell(BioCol::Name, row));
        return true;
    }
    if (e->key() == Qt::Key_V && !IsDuplicateRow(State, row)) {
        const std::optional<std::string> held = ClipboardNames();
        // The warning has been shown, so the key counts as handled although nothing was pasted.
        if (!held) return true;
        const std::string& text = *held;
        if (text.find_first_of("\t\r\n") != std::string::npos) return true;  // one cell takes one line
        UnDo_MouseDown();
        State.Bio.Cell(BioCol::Name, row) = text;
        CopyBiocenoseNameToDuplicates(State, row);
        RefreshView();
        UpdateApplyButton();
        return true;
    }
    return false;
}

void TCreate_Protocol::ShowGridHint(QWidget* viewport, const QPoint& globalPos, const std::string& text, bool timed) {
    // Stops a hide still pending from an earlier timed hint; otherwise it would close the new one
    // too early.
    Timer_ShowHint->stop();
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(globalPos, Q(text), viewport, {}, timed ? Timer_ShowHint->interval() : -1);
    if (timed) Timer_ShowHint->start();
}

void TCreate_Protocol::BiocenoseMouseMove(QMouseEvent* e) {
    int col = 0, row = 0;
    if (!Biocenose_Protocol->CellAt(e->position().toPoint(), col, row)) return;
    // During a drag the mouse only moves the end of the range. The repaint lets PaintBiocenoseCell
    // mark it, and no hint is looked up.
    if (nameDrag_) {
        dragCol_ = col;
        dragRow_ = row;
        Biocenose_Protocol->viewport()->update();
        return;
    }
    const GridHint hint = BiocenoseGridHint(State, Tests(), TestCount(), col, row);
    ShowGridHint(Biocenose_Protocol->viewport(), e->globalPosition().toPoint(), hint.Text, hint.Timed);
}

// A blank field, or one with only spaces, becomes "0". Setting text from code does not emit
// editingFinished, so this does not call itself again.
void TCreate_Protocol::Edit_NumProtocolExit() {
    if (Edit_NumProtocol->text().trimmed().isEmpty()) Edit_NumProtocol->setText("0");
}

void TCreate_Protocol::UpDown_NumProtocolClick(int direction) {
    Edit_NumProtocol->setText(Q(StepProtocolNumber(Edit_NumProtocol->text().toStdString(), direction)));
}

void TCreate_Protocol::Free_OrderClick() {
    State.Free_Order = Free_Order->isChecked();
    // Switching free order on moves both grids to their first cell. This comes before RefreshView,
    // which passes the selection on to the views; switching it off keeps the selection.
    if (State.Free_Order) {
        State.CurRow = {1, 1};
        State.CurCol = {1, 1};
    }
    RefreshView();
    if (State.Free_Order) {
        Grid_ProtocolTopLeftChanged();
        FocusProtocolPage();
    }
    UpdateApplyButton();
}

// The item count is passed one higher to stand for the start-up box's extra item. With three
// operators and the guest the box has 4 items, the guest is index 3, and 5 is passed.
void TCreate_Protocol::Box_NameOperatorCloseUp() {
    FocusProtocolPage();
    // The frame's items are the operators and the guest: the guest's results go to the guest's
    // folder (the start-up form's box has an add-operator item after them).
    MainForm().ResultDir = OperatorResultDir(Box_NameOperator->currentIndex(), Box_NameOperator->count() + 1,
                                             Dir_Operators);
}

}  // namespace lumora
