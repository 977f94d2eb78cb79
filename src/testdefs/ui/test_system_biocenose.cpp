// The biocenosis page of the test editor: the tube count, the probe of each tube and channel
// (a base probe from the combo over the cell, or a free name typed into it), the tube colours
// and the report scale.
#include <QColorDialog>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>

#include "shell/text_lines.h"
#include "platform/ui/qt_text.h"
#include "testdefs/test_editor_biocenose.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// Windows colour value 0x00BBGGRR and QColor.
QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// Packs red into the low byte, green into the next and blue into the third, the reverse of
// FromBgr. QColor(255, 128, 0) gives 0x0080FF, which is 33023 as the decimal text kept in the
// colour cell. Alpha is dropped.
uint32_t ToBgr(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) | (static_cast<uint32_t>(c.blue()) << 16);
}

// The custom colours every tube-colour dialog offers.
void OfferCustomColors() {
    // These values are in 0x00BBGGRR order, so 0x4080ff is red 255, green 128, blue 64. They go
    // through FromBgr, because QColor would read the same number with red and blue swapped.
    const uint32_t colors[] = {0x404000, 0xff00, 0xff80ff, 0x4080ff, 0x8000ff, 0xff0000};
    for (int i = 0; i < 6; ++i) QColorDialog::setCustomColor(i, FromBgr(colors[i]));
}

}  // namespace

// Returns nothing when the user cancels, which callers must tell apart from a choice of black. The
// ChooseColor hook, when set, replaces the dialog and gets the initial colour as it is, while the
// dialog starts on red if that colour is invalid.
std::optional<QColor> TTestSystem_Form::ChooseTubeColor(const QColor& initial) {
    OfferCustomColors();
    if (hooks_.ChooseColor) return hooks_.ChooseColor(initial);
    const QColor chosen = QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::red), this);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

// Lays a combo over one grid cell. visualRect gives viewport coordinates, so the combo has to be a
// child of the viewport. Moving a widget to a new parent hides it, so the caller has to show it
// afterwards, as Grid_BiocenoseSelectCell does.
void TTestSystem_Form::PlaceCellCombo(QComboBox* combo, QTableWidget* grid, int column, int row, int width) {
    QRect cell = grid->visualRect(grid->model()->index(row, column));
    const QRect client = grid->viewport()->rect();
    // A cell out of sight puts the combo on the first rows; never below the last full row.
    if (!client.intersects(cell)) cell.moveTop(0);
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    // With a viewport 330 high and rows of 20, the lowest allowed top is 309, so a half-visible
    // cell at 320 gets its combo at 309. The inner max keeps the limit at zero or more in a very
    // low viewport.
    const int top = std::min(cell.top() + 1, std::max(0, client.height() - rowHeight - 1));
    combo->setParent(grid->viewport());
    combo->setGeometry(cell.left() + 1, top, width, std::max(rowHeight, combo->sizeHint().height()));
}

int TTestSystem_Form::BiocenoseTubes() const { return BiocenoseTubeCount(Box_CountTube->currentIndex()); }

void TTestSystem_Form::ConnectBiocenosePage() {
    connect(Box_CountTube, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Box_CountTubeCloseUp);
    connect(Max_Scale, &RadioGroup::Clicked, this, &TTestSystem_Form::Max_ScaleClick);
    connect(Min_Scale, &RadioGroup::Clicked, this, &TTestSystem_Form::Min_ScaleClick);
    connect(Sts_Level, &QCheckBox::clicked, this, &TTestSystem_Form::Sts_LevelClick);
    // The tag is what Edit_Change switches on to find the field a box writes, so the numbers here
    // and its cases must stay in step. Both minimum boxes lead to the same field.
    const std::pair<QLineEdit*, int> boxes[] = {{Edit_Max, 0}, {Edit_min0, 1}, {Edit_min1, 2}, {Edit_Level, 3}};
    for (const auto& [box, tag] : boxes) {
        box->setReadOnly(false);
        box->setProperty("Tag", tag);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        InstallNumericKeyRule(box);
        connect(box, &QLineEdit::textEdited, this, [this, b = box] { Edit_Change(b); });
    }
    connect(Type_TubeBiocenose, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_TubeBiocenoseCloseUp);
    Type_TubeBiocenose->setItemDelegate(new PaintedItemDelegate(
        Type_TubeBiocenose, [this](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintProbeItem(p, o, row); }));
    // The closed combo is drawn by the same routine as its list rows. The option keeps its default
    // state, without the selected flag, so the face has the plain colours. An index of -1 draws
    // nothing.
    Type_TubeBiocenose->PaintFace = [this](QPainter& p, const QRect& rect, int index) {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.font = Type_TubeBiocenose->font();
        if (index >= 0) PaintProbeItem(&p, option, index);
    };
    Grid_Biocenose->setContextMenuPolicy(Qt::NoContextMenu);
    auto* cells = new CellEditDelegate(Grid_Biocenose);
    // Columns 2 to 5 hold the four channels. Column 1 holds the tube colour as a number and is
    // changed through the colour dialog instead.
    cells->Editable = [](int, int column) { return column >= 2; };
    // Probe names are words: a blank is never typed.
    cells->KeyRule = [](int, int, char key, const QString&) { return key != ' '; };
    cells->TextEdited = [this](int row, int column, const QString& text) { Grid_BiocenoseSetEditText(column, row, text); };
    cells->EnterPressed = [this](int row, int column) { Grid_BiocenoseSelectCell(column, row); };
    // Draws every cell by hand. Rows from the tube count on are plain grey, with their text left
    // out, so a grid of 16 rows can serve a smaller count.
    cells->Paint = [this](QPainter* p, const QStyleOptionViewItem& o, int row, int column) {
        const int n = BiocenoseTubes();
        const QRect r = o.rect;
        const bool greyed = row >= n;
        p->fillRect(r, greyed ? QColor(214, 214, 214) : row % 2 ? QColor(233, 233, 233) : kListBackground);
        if (greyed) return true;
        const QString text = GridCellText(Grid_Biocenose, row, column);
        if (column == 1) {
            const QRect inner = r.adjusted(2, 1, -2, -1);
            p->fillRect(inner, FromBgr(static_cast<uint32_t>(text.toLongLong())));
            p->setPen(Qt::black);
            p->drawRect(inner.adjusted(0, 0, -1, -1));
            return true;
        }
        const TEST_INFO* t = ShowingTest() ? &TestSystem_Test_Table[Edited()] : nullptr;
        // Only the drawn text goes through ShownProbeName. The cell keeps the plain name, which
        // Grid_BiocenoseSelectCell needs to find the matching row of the combo.
        const QString shown = column >= 2 && t ? Q(ShownProbeName(text.toStdString(), t->Biocenose.Biocenose_Type)) : text;
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
        if (o.state & QStyle::State_HasFocus) {
            p->setPen(QPen(Qt::black, 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        return true;
    };
    Grid_Biocenose->setItemDelegate(cells);
    // With no edit triggers a cell opens only through the explicit editItem call in
    // Grid_BiocenoseSelectCell, after the free row was chosen in the combo.
    Grid_Biocenose->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(Grid_Biocenose, &QTableWidget::cellClicked, this, [this](int row, int column) { Grid_BiocenoseMouseUp(column, row); });
    connect(Grid_Biocenose, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (loading_) return;
        // Marks that the cell was just entered. The current cell is already the new one here, so
        // without the flag a combo still standing on the free row for the previous cell would open
        // the new cell for typing.
        movingCell_ = true;
        Grid_BiocenoseSelectCell(column, row);
        movingCell_ = false;
    });
}

// Draws one row of the probe list, or the closed face. It asks ShowingTest and not EditedTest,
// since it only reads and a damaged test still has to be drawn.
void TTestSystem_Form::PaintProbeItem(QPainter* p, const QStyleOptionViewItem& o, int row) {
    const bool selected = o.state & QStyle::State_Selected;
    const QRect r = o.rect;
    const TEST_INFO* t = ShowingTest() ? &TestSystem_Test_Table[Edited()] : nullptr;
    const QString text = t ? Q(ShownProbeName(Type_TubeBiocenose->itemText(row).toStdString(), t->Biocenose.Biocenose_Type))
                           : Type_TubeBiocenose->itemText(row);
    QFont font = o.font;
    if (row == kProbeSeparator) {
        p->fillRect(r, kListBackground);
        p->setPen(QColor(0xC0, 0xC0, 0xC0));
    } else {
        p->fillRect(r, selected ? kListSelected : kListBackground);
        if (row >= kProbeFree) {
            font.setBold(true);
            p->setPen(selected ? Qt::yellow : QColor(0, 0, 0x80));
        } else {
            p->setPen(selected ? Qt::white : Qt::black);
        }
    }
    // A name too wide for the row is drawn one point smaller and from the left, so that its
    // beginning stays readable. The lower bound of 1 keeps the size positive, as setPointSizeF
    // requires.
    if (QFontMetrics(font).horizontalAdvance(text) > r.width()) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
        p->setFont(font);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    } else {
        p->setFont(font);
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

void TTestSystem_Form::Box_CountTubeCloseUp() {
    const int item = Box_CountTube->currentIndex();
    // The record keeps the position in the combo, not the number of tubes. BiocenoseTubeCount
    // turns the position into a count wherever one is needed.
    if (TEST_INFO* t = EditedTest()) t->Num_Biocenose = item;
    const bool all = item == 3;
    Grid_Biocenose->setRowCount(all ? 24 : 16);
    Grid_Biocenose->setVerticalScrollBarPolicy(all ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    {
        // Moving to the colour cell of the first row must not run the cell-changed handler. The
        // probe combo is hidden explicitly below instead.
        const QSignalBlocker block(Grid_Biocenose);
        Grid_Biocenose->setCurrentCell(0, 1);
    }
    Type_TubeBiocenose->hide();
    Grid_Biocenose->viewport()->update();
    if (isVisible()) Grid_Biocenose->setFocus();
}

// Puts the probe combo over a channel cell, or hides it for any other cell. It runs when a cell is
// entered, after a choice in the combo and after Enter in the cell editor, and acts differently on
// a cell that was already current.
void TTestSystem_Form::Grid_BiocenoseSelectCell(int column, int row) {
    const int n = BiocenoseTubes();
    if (column < 2 || column > 5 || row < 0 || row >= Grid_Biocenose->rowCount() || row >= n) {
        Type_TubeBiocenose->hide();
        return;
    }
    PlaceCellCombo(Type_TubeBiocenose, Grid_Biocenose, column, row, Grid_Biocenose->columnWidth(column) + 2);
    const bool current = !movingCell_ && Grid_Biocenose->currentRow() == row && Grid_Biocenose->currentColumn() == column;
    const QSignalBlocker block(Type_TubeBiocenose);
    // This holds on the second pass over the same cell, right after Type_TubeBiocenoseCloseUp took
    // the free row. The combo then goes back to kProbeNone, so Enter after typing skips this
    // branch and brings the combo back with the typed name.
    if (Type_TubeBiocenose->currentIndex() == kProbeFree && current) {
        // A free name: typed into the cell itself.
        Type_TubeBiocenose->hide();
        if (QTableWidgetItem* item = Grid_Biocenose->item(row, column)) Grid_Biocenose->editItem(item);
        Type_TubeBiocenose->setCurrentIndex(kProbeNone);
        return;
    }
    // The free row may still carry the name typed in another cell, so it gets its placeholder back
    // before this cell's text is looked up.
    if (Type_TubeBiocenose->count() > kProbeFree) Type_TubeBiocenose->setItemText(kProbeFree, "...");
    const QString text = GridCellText(Grid_Biocenose, row, column);
    const int found = Type_TubeBiocenose->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0) {
        Type_TubeBiocenose->setCurrentIndex(found);
    } else if (Type_TubeBiocenose->count() > kProbeFree) {
        // A name that is not in the list is a free one, so the last row takes its text and shows
        // it on the face of the combo.
        Type_TubeBiocenose->setItemText(kProbeFree, text);
        Type_TubeBiocenose->setCurrentIndex(kProbeFree);
    }
    Type_TubeBiocenose->show();
    Type_TubeBiocenose->raise();
}

// Takes the row chosen in the combo into the cell and the record. A base probe or "-" is written
// at once. A free name reaches the record later, through Grid_BiocenoseSetEditText, as it is
// typed.
void TTestSystem_Form::Type_TubeBiocenoseCloseUp() {
    const int column = Grid_Biocenose->currentColumn(), row = Grid_Biocenose->currentRow();
    if (column < 2 || row < 0) return;
    int i = Type_TubeBiocenose->currentIndex();
    QString text = Type_TubeBiocenose->currentText();
    // The separator is no real choice, so picking it counts as picking "-".
    if (i == kProbeSeparator) {
        i = kProbeNone;
        const QSignalBlocker block(Type_TubeBiocenose);
        Type_TubeBiocenose->setCurrentIndex(kProbeNone);
        text = "-";
    }
    // The placeholder is not a name: the cell is emptied so that typing starts from nothing. A
    // free name already shown on that row is kept and can be edited further.
    if (i == kProbeFree && text == "...") text.clear();
    SetGridCell(Grid_Biocenose, row, column, text);
    // Grid columns 2 to 5 become channels 0 to 3, so a choice in column 4 is stored for channel 2.
    if (TEST_INFO* t = EditedTest(); t && i >= 0 && i <= kProbeNone) ChooseBiocenoseProbe(*t, row, column - 2, i);
    Grid_Biocenose->setFocus();
    Grid_BiocenoseSelectCell(column, row);
}

// Stores the typed text first and then hands the whole table to RebuildBiocenoseCodes, not just
// the changed cell. The order matters, because the table is read back from the grid.
void TTestSystem_Form::Grid_BiocenoseSetEditText(int column, int row, const QString& text) {
    SetGridCell(Grid_Biocenose, row, column, text);
    TEST_INFO* t = EditedTest();
    if (!t) return;
    std::array<std::array<std::string, 4>, BiocenoseRows> cells;
    for (int r = 0; r < BiocenoseRows; ++r)
        for (int c = 0; c < 4; ++c)
            cells[static_cast<size_t>(r)][static_cast<size_t>(c)] = GridCellText(Grid_Biocenose, r, c + 2).toStdString();
    RebuildBiocenoseCodes(*t, cells, hooks_.BiocenoseNames_str);
}

// Acts on the colour column of a tube in use only. The chosen colour goes to the cell as decimal
// text, from which the delegate paints it, and to the record: pure red is stored as 255.
void TTestSystem_Form::Grid_BiocenoseMouseUp(int column, int row) {
    if (column != 1 || row < 0 || row >= BiocenoseTubes() || row >= BiocenoseRows) return;
    const auto chosen = ChooseTubeColor(FromBgr(static_cast<uint32_t>(GridCellText(Grid_Biocenose, row, 1).toLongLong())));
    if (!chosen) return;
    const uint32_t bgr = ToBgr(*chosen);
    SetGridCell(Grid_Biocenose, row, 1, QString::number(bgr));
    if (TEST_INFO* t = EditedTest()) t->Biocenose.Biocenose_Colors[static_cast<size_t>(row)] = static_cast<int32_t>(bgr);
    Grid_Biocenose->viewport()->update();
}

namespace {

// The number of a scale box, or the conversion error the user is shown.
std::optional<double> ScaleNumber(QLineEdit* box, const std::function<void(const QString&)>& refuse) {
    const auto value = ReadEditNumber(box->text().toStdString());
    // The caller gets an empty result after the message and leaves the old number in the record.
    if (!value) refuse("'" + box->text() + "' is not a valid floating point value");
    return value;
}

}  // namespace

// Item 0 takes the maximum from the box, and any other item stores 0.0. The type is stored before
// the number is read, so it changes even when the number is refused. The message is held back
// while a test is being loaded.
void TTestSystem_Form::Max_ScaleClick() {
    const int item = Max_Scale->ItemIndex();
    Edit_Max->setEnabled(item == 0);
    TEST_INFO* t = EditedTest();
    if (!t) return;
    t->Biocenose.Type_MaxScale_Bio = item;
    if (item != 0) {
        t->Biocenose.Max_Scale_Bio = 0.0;
    } else if (const auto v = ScaleNumber(Edit_Max, [this](const QString& m) { if (!loading_) Ask(m, QMessageBox::Critical); })) {
        t->Biocenose.Max_Scale_Bio = *v;
    }
}

// Item 0 reads Edit_min0 and the other items read Edit_min1. Both feed Min_Scale_Bio, so switching
// the type replaces the number with that of the box now enabled.
void TTestSystem_Form::Min_ScaleClick() {
    const int item = Min_Scale->ItemIndex();
    Edit_min0->setEnabled(item == 0);
    Edit_min1->setEnabled(item != 0);
    TEST_INFO* t = EditedTest();
    if (!t) return;
    t->Biocenose.Type_MinScale_Bio = item;
    if (const auto v = ScaleNumber(item == 0 ? Edit_min0 : Edit_min1,
                                   [this](const QString& m) { if (!loading_) Ask(m, QMessageBox::Critical); }))
        t->Biocenose.Min_Scale_Bio = *v;
}

// Clearing the box zeroes the level in the record but leaves the typed text, which is read again
// when the box is ticked.
void TTestSystem_Form::Sts_LevelClick() {
    const bool checked = Sts_Level->isChecked();
    Edit_Level->setEnabled(checked);
    TEST_INFO* t = EditedTest();
    if (!t) return;
    if (!checked)
        t->Biocenose.Level_Scale_Bio = 0.0;
    else if (const auto v = ScaleNumber(Edit_Level, [this](const QString& m) { if (!loading_) Ask(m, QMessageBox::Critical); }))
        t->Biocenose.Level_Scale_Bio = *v;
}

// Follows each keystroke and gives no messages: half-typed text that is no number counts as 0.0. A
// decimal comma is accepted here, so "1,5" is read as "1.5".
void TTestSystem_Form::Edit_Change(QLineEdit* box) {
    TEST_INFO* t = EditedTest();
    if (!t || loading_) return;
    std::string text = box->text().toStdString();
    for (char& c : text)
        if (c == ',') c = '.';
    const double value = ReadEditNumber(text).value_or(0.0);
    switch (box->property("Tag").toInt()) {
        case 0: t->Biocenose.Max_Scale_Bio = value; break;
        case 1:
        case 2: t->Biocenose.Min_Scale_Bio = value; break;
        case 3: t->Biocenose.Level_Scale_Bio = value; break;
        default: break;
    }
}

}  // namespace lumora::ui
