// The multi-test page of the test editor: the kind, the candidate tests ticked as members, the
// member list in order, and the check that the members share one program.
#include <QPainter>
#include <QSignalBlocker>

#include "shell/text_lines.h"
#include "platform/ui/qt_text.h"
#include "testdefs/test_editor_multi.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// Reads the member list out of the widget, which serves as the working copy. The handlers below
// change this vector, put it back with Refill and write it to the test as Multi_Text.
std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// Rebuilds the list with its signals held back, so no handler runs on a half-filled list. The
// model's own signals are not blocked and the view still redraws. A row outside the new list, or
// any row of an empty one, becomes -1, no selection.
void Refill(QListWidget* list, const std::vector<std::string>& lines, int selected) {
    const QSignalBlocker block(list);
    list->clear();
    for (const auto& line : lines) list->addItem(Q(line));
    list->setCurrentRow(selected >= 0 && selected < list->count() ? selected : -1);
}

}  // namespace

void TTestSystem_Form::ConnectMultiPage() {
    connect(Type_MultiTest, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_MultiTestCloseUp);
    connect(Test_Available, &QListWidget::itemChanged, this, [this] {
        // itemChanged also fires when code alters an item, so loading_ keeps a form being filled
        // from rewriting the members.
        if (!loading_) Test_AvailableClick();
    });
    connect(Test_Available, &QListWidget::itemClicked, this, &TTestSystem_Form::Test_AvailableMouseUp);
    connect(Up_index, &QToolButton::clicked, this, &TTestSystem_Form::Up_indexClick);
    connect(Down_index, &QToolButton::clicked, this, &TTestSystem_Form::Down_indexClick);
    Type_MultiTest->setItemDelegate(new PaintedItemDelegate(Type_MultiTest, [this](QPainter* p, const QStyleOptionViewItem& o, int row) {
        const bool selected = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, selected ? kListSelected : kListBackground);
        p->setPen(selected ? Qt::white : Qt::black);
        p->drawText(o.rect, Qt::AlignCenter | Qt::TextSingleLine, Type_MultiTest->itemText(row));
    }));
    Test_Available->setItemDelegate(new PaintedItemDelegate(
        Test_Available,
        [this](QPainter* p, const QStyleOptionViewItem& o, int row) {
            // The item's text is not a name but the index of a test in TestSystem_Test_Table. The
            // name, version and seal are looked up there at each painting.
            const QListWidgetItem* item = Test_Available->item(row);
            if (!item) return;
            const bool enabled = item->flags() & Qt::ItemIsEnabled;
            const QRect r = o.rect;
            p->fillRect(r, kListBackground);
            // This delegate takes over the whole row, so the tick box must be drawn by hand. It
            // takes the first 16 pixels, the seal starts at 18 and the name at 38.
            QStyleOptionButton check;
            check.rect = QRect(r.left() + 1, r.top(), 16, r.height());
            check.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                          (item->checkState() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            Test_Available->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, p, Test_Available);
            const int entry = item->text().toInt();
            // An index outside the table leaves a row with just its tick box and keeps the lookup
            // below within bounds.
            if (entry < 0 || entry >= TestSystem_Count_Test) return;
            const TEST_INFO& t = TestSystem_Test_Table[entry];
            if (t.Sign_State == SignVerified) p->drawPixmap(r.left() + 18, r.top(), EditorImage(SealImage(false, hooks_.IdLang != 0)));
            p->setPen(enabled ? Qt::black : QColor(0xC0, 0xC0, 0xC0));
            QFont font = o.font;
            p->setFont(font);
            const QRect text = r.adjusted(38, 0, 0, 0);
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, Q(t.Name_Test));
            if (!TrimText(t.Version_Test).empty()) {
                // The name must be measured before the font shrinks for the version. A name 60
                // pixels wide puts the version at 38 + 60 + 10 = 108 pixels from the left edge.
                const int width = QFontMetrics(font).horizontalAdvance(Q(t.Name_Test));
                // Qt needs a point size above zero, and a font set in pixels reports -1 here, so
                // the result is held at 1 or more.
                font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
                p->setFont(font);
                p->drawText(text.adjusted(width + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                            Q(t.Version_Test));
            }
            if (enabled && (o.state & QStyle::State_HasFocus)) {
                p->setPen(QPen(Qt::black, 1, Qt::DotLine));
                // A one-pixel pen draws the right and bottom lines just outside the rectangle, so
                // it is made one pixel smaller to stay within the row.
                p->drawRect(r.adjusted(0, 0, -1, -1));
            }
        },
        [](int) { return 18; }));
    // The position number is painted from the row and is not part of the item's text. Moving a
    // member therefore renumbers the list by itself, and Lines() reads back bare member texts.
    List_Test->setItemDelegate(new PaintedItemDelegate(List_Test, [this](QPainter* p, const QStyleOptionViewItem& o, int row) {
        const bool selected = o.state & QStyle::State_Selected;
        const QRect r = o.rect;
        p->fillRect(r, selected ? QColor(Qt::blue) : kListBackground);
        p->setPen(selected ? Qt::yellow : Qt::black);
        QFont font = o.font;
        QFont small = font;
        small.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
        p->setFont(small);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QString(" %1.").arg(row + 1));
        p->setFont(font);
        if (const QListWidgetItem* item = List_Test->item(row))
            p->drawText(r.adjusted(r.width() / 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        item->text());
    }));
}

// Turns the rows back into candidates, the reverse of the filling in Type_MultiTestCloseUp: text
// to entry, flags to Enabled, tick to Checked. Entries outside the table are dropped, so the
// result may be shorter than the list.
std::vector<MultiTestCandidate> TTestSystem_Form::CandidatesOfList() const {
    std::vector<MultiTestCandidate> candidates;
    for (int i = 0; i < Test_Available->count(); ++i) {
        const QListWidgetItem* item = Test_Available->item(i);
        MultiTestCandidate c;
        c.Entry = item->text().toInt();
        c.Enabled = item->flags() & Qt::ItemIsEnabled;
        c.Checked = item->checkState() == Qt::Checked;
        if (c.Entry >= 0 && c.Entry < TestSystem_Count_Test) candidates.push_back(c);
    }
    return candidates;
}

// Stores the chosen kind, rebuilds the candidates for it and keeps the members that still fit.
// Test_AvailableClick at the end brings the ticks and the member list together and stores the
// result.
void TTestSystem_Form::Type_MultiTestCloseUp() {
    const int i = Box_TestName->currentIndex();
    if (i < 0 || i >= TestSystem_Count_Test) return;
    const int k = Type_MultiTest->currentIndex();
    if (TEST_INFO* t = EditedTest()) {
        t->Type_MultiTest = k;
        t->Type_Analysis = MultiTestAnalysisKind(k, t->Type_Analysis);
    }
    const std::vector<std::string> members = SplitLines(TestSystem_Test_Table[i].Multi_Text);
    const std::vector<MultiTestCandidate> candidates =
        MultiTestCandidates(TestSystem_Test_Table, Box_TestName->count(), k, members);
    {
        // Setting flags and ticks emits itemChanged for each item. Without the blocker,
        // Test_AvailableClick would work out the members from a half-built candidate list.
        const QSignalBlocker block(Test_Available);
        Test_Available->clear();
        for (const MultiTestCandidate& c : candidates) {
            auto* item = new QListWidgetItem(QString::number(c.Entry), Test_Available);
            // Every candidate carries a tick, but Qt lets the user change it just on an enabled
            // item, so a disabled row shows its state without accepting clicks.
            item->setFlags((c.Enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags) | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    const std::vector<std::string> kept = KeepCheckedMembers(members, candidates, TestSystem_Test_Table);
    Refill(List_Test, kept, kept.empty() ? -1 : 0);
    // This line can only turn the button on. Test_AvailableClick below sets it again in both
    // directions from the final member list.
    if (!kept.empty() && TestSystem_Test_Table[i].Damage.empty()) Ok_Button->setEnabled(true);
    List_Test->setFocus();
    ShowMultiTestProgram();
    Test_AvailableClick();
    Box_TestName->update();
}

void TTestSystem_Form::Test_AvailableClick() {
    std::vector<std::string> members = Lines(List_Test);
    int selected = List_Test->currentRow();
    // Brings the members and the selected row into line with the ticks; both variables are changed
    // by the call and then shown by Refill.
    ApplyCandidateTicks(members, selected, CandidatesOfList(), TestSystem_Test_Table);
    Refill(List_Test, members, selected);
    const int i = Box_TestName->currentIndex();
    const bool damaged = i >= 0 && i < TestSystem_Count_Test && !TestSystem_Test_Table[i].Damage.empty();
    // OK needs at least one member and a test whose Damage text is empty. An index outside the
    // table counts as not damaged, so the members alone decide then.
    Ok_Button->setEnabled(!members.empty() && !damaged);
    if (TEST_INFO* t = EditedTest()) t->Multi_Text = MemberListText(members);
    List_Test->viewport()->update();
}

// Warns when the members do not share one program, but leaves the ticks and the stored list as
// they are.
void TTestSystem_Form::Test_AvailableMouseUp() {
    if (!TestsHaveSameProgram(Lines(List_Test), TestSystem_Test_Table, TestSystem_Count_Test))
        Ask(Q(texts_.Attention_0_str), QMessageBox::Warning);
    List_Test->setFocus();
    ShowMultiTestProgram();
}

void TTestSystem_Form::Up_indexClick() {
    std::vector<std::string> members = Lines(List_Test);
    const int p = List_Test->currentRow();
    // The first row and a list without selection (-1) stay put. Otherwise the member changes
    // places with the one above and the selection follows it: row 2 swaps with row 1, and row 1 is
    // then selected.
    if (p > 0 && p < static_cast<int>(members.size())) {
        std::swap(members[static_cast<size_t>(p)], members[static_cast<size_t>(p - 1)]);
        Refill(List_Test, members, p - 1);
    }
    if (TEST_INFO* t = EditedTest()) t->Multi_Text = MemberListText(members);
    ShowMultiTestProgram();
}

void TTestSystem_Form::Down_indexClick() {
    std::vector<std::string> members = Lines(List_Test);
    const int p = List_Test->currentRow();
    // Both tests are needed: with no selection p + 1 is 0, which would pass the size check and
    // lead to index -1. In a list of three, row 2 fails because 3 < 3 is false.
    if (p >= 0 && p + 1 < static_cast<int>(members.size())) {
        std::swap(members[static_cast<size_t>(p)], members[static_cast<size_t>(p + 1)]);
        Refill(List_Test, members, p + 1);
    }
    // The list is written back even when nothing moved; the text then holds the same members in
    // the same order.
    if (TEST_INFO* t = EditedTest()) t->Multi_Text = MemberListText(members);
    ShowMultiTestProgram();
}

}  // namespace lumora::ui
