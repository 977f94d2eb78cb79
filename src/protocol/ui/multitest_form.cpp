/*
 * Carries the user from a plate layout to a test and on to a filled protocol. Type_LocationCloseUp
 * stores the picked layout in layout_ and its wells in map_, sizes the sample grid and redraws the
 * plate; MultiTestCloseUp then turns the picked test into choice_, which decides whether Ok is
 * enabled. Ok_ButtonClick hands both, with the sample names, to PlaceMultiTestLayout. Picking a
 * layout discards choice_, so the test must be picked again. Mouse events of the sample grid pass
 * through eventFilter, which runs the fill drag and the clipboard menu. Drag rows count from 1,
 * table rows from 0.
 */
#include "protocol/ui/multitest_form.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

#include "platform/ui/qt_text.h"
#include "protocol/ui/create_protocol.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "shell/tube_colors.h"
#include "shell/ui/clipboard.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testdefs/test_info.h"

namespace lumora {

namespace {

// Serves both as the object name and as the key under which the form's texts are looked up in the
// language file.
constexpr const char* kMultiTestFormName = "Form_MultiTest";
// Background of the wells that no slot colours.
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

using ui::Named;

// The lowest byte is red and the third is blue, the reverse of the usual RGB hex order: 0xC08040
// gives red 0x40, green 0x80, blue 0xC0.
QColor FromColorRef(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

const QColor kMarked(128, 128, 192);

// The sample names' cells: the current one, and during a fill drag the rows it reaches, are
// drawn marked with a black frame; the current one carries the fill handle.
class SampleCellDelegate : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent and so deletes the delegate; setItemDelegate does not
    // take ownership. inDrag receives a row counted from 1.
    SampleCellDelegate(QTableWidget* grid, std::function<bool(int row)> inDrag)
        : QStyledItemDelegate(grid), grid_(grid), inDrag_(std::move(inDrag)) {}

    // Cells of the number column, and names neither current nor reached by the drag, fall through
    // to the standard painting. The rest is drawn by hand, so the style's own selection colours
    // never show there.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool current = index.row() == grid_->currentRow() && index.column() == grid_->currentColumn();
        const bool dragged = index.column() == 1 && inDrag_(index.row() + 1);
        if (index.column() != 1 || (!current && !dragged)) return QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        const QRect r = option.rect;
        painter->fillRect(r, kMarked);
        painter->setPen(Qt::white);
        painter->drawText(r, Qt::AlignCenter, index.data().toString());
        painter->setPen(QPen(Qt::black, 2));
        painter->setBrush(Qt::NoBrush);
        // Drawn one pixel inside the cell, so that the two-pixel pen stays within it and leaves no
        // traces on the neighbours, which may not be repainted together with it.
        painter->drawRect(r.adjusted(1, 1, -1, -1));
        if (current) {
            // A 6 by 6 square that ends exactly at the cell's bottom right corner. The area that
            // starts a drag in eventFilter is measured from the same corner but is a little
            // larger.
            painter->fillRect(QRect(r.right() - 5, r.bottom() - 5, 6, 6), Qt::black);
            if (grid_->hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.rect = r.adjusted(3, 3, -3, -3);
                focus.state = QStyle::State_HasFocus;
                grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, grid_);
            }
        }
        painter->restore();
    }

    // The sample names refuse text that the code page of the protocol files cannot hold.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The validator is a child of the editor and goes with it when editing ends. The cast
        // gives null for an editor that is not a line edit, which then stays as it is.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setValidator(new ui::CodePageValidator(edit));
        return editor;
    }

private:
    QTableWidget* grid_;
    std::function<bool(int row)> inDrag_;
};

}  // namespace

// Builds the controls with no layout chosen: the test box and Ok start disabled and are enabled
// later by the two CloseUp handlers. The handlers are connected last, after the lists have been
// filled.
TForm_MultiTest::TForm_MultiTest(TCreate_Protocol& frame, QWidget* parent) : QDialog(parent), frame_(frame) {
    setObjectName(kMultiTestFormName);
    setWindowTitle("MultiTest");
    resize(860, 610);
    setMinimumSize(610, 470);
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 1);
    GroupBox1 = Named(new QGroupBox(" Location : ", this), "GroupBox1");
    auto* location = new QVBoxLayout(GroupBox1);
    Type_Location = Named(new QComboBox(GroupBox1), "Type_Location");
    Type_Location->setMaxVisibleItems(15);
    // A model of its own rather than plain addItem calls, because showEvent reaches the entries as
    // QStandardItem to turn refused ones grey. Entry i stands for LayoutCatalogue[i], and the
    // handlers use the combo index directly as the layout number, so the order must not change.
    auto* model = new QStandardItemModel(Type_Location);
    for (int i = 0; i < kLayoutCount; ++i) {
        const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(i)];
        auto* item = new QStandardItem(QString("%1   %2").arg(info.WellCount).arg(info.Name));
        item->setForeground(info.WellCount == 384 ? QColor(Qt::red) : info.WellCount == 192 ? QColor(Qt::darkBlue)
                                                                                             : QColor(Qt::darkGreen));
        model->appendRow(item);
    }
    Type_Location->setModel(model);
    // Only the offered layouts can be picked; the others stay in the list, out of reach.
    auto* view = new QListView(Type_Location);
    // The view gets the combo's model here, so the rows can be hidden only after this call; before
    // it the view has no rows to hide.
    Type_Location->setView(view);
    for (int i = 0; i < kLayoutCount; ++i)
        view->setRowHidden(i, !LayoutCatalogue[static_cast<size_t>(i)].Offered);
    Type_Location->setCurrentIndex(-1);
    Type_Location->installEventFilter(this);
    Grid_Location = Named(new QTableWidget(GroupBox1), "Grid_Location");
    Grid_Location->setEnabled(false);
    Grid_Location->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_Location->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_Location->horizontalHeader()->hide();
    Grid_Location->verticalHeader()->hide();
    QFont bold("Times New Roman", 8);
    bold.setBold(true);
    Grid_Location->setFont(bold);
    location->addWidget(Type_Location);
    location->addWidget(Grid_Location, 1);
    left->addWidget(GroupBox1, 3);
    GroupBox2 = Named(new QGroupBox(" Test :", this), "GroupBox2");
    auto* testBox = new QVBoxLayout(GroupBox2);
    MultiTest = Named(new QComboBox(GroupBox2), "MultiTest");
    MultiTest->setEnabled(false);
    List_Test = Named(new QListWidget(GroupBox2), "List_Test");
    List_Test->setFlow(QListView::TopToBottom);
    List_Test->setWrapping(true);
    List_Test->setFocusPolicy(Qt::NoFocus);
    testBox->addWidget(MultiTest);
    testBox->addWidget(List_Test, 1);
    left->addWidget(GroupBox2, 2);

    auto* right = new QVBoxLayout;
    root->addLayout(right);
    // Starts with one placeholder row and two columns, the number and the name.
    // Type_LocationCloseUp sets the real row count.
    Grid_Samples = Named(new QTableWidget(1, 2, this), "Grid_Samples");
    Grid_Samples->verticalHeader()->hide();
    Grid_Samples->setColumnWidth(0, 30);
    Grid_Samples->setMinimumWidth(220);
    Grid_Samples->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table receives its mouse events on the viewport, so the filter has to sit there and not on
    // the table itself.
    Grid_Samples->viewport()->installEventFilter(this);
    Grid_Samples->setItemDelegate(new SampleCellDelegate(Grid_Samples, [this](int row) { return InFillDrag(row); }));
    right->addWidget(Grid_Samples, 1);
    auto* buttons = new QHBoxLayout;
    Ok_Button = Named(new QPushButton("Ok", this), "Ok_Button");
    Ok_Button->setEnabled(false);
    Cancel_Button = Named(new QPushButton("Cancel", this), "Cancel_Button");
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    right->addLayout(buttons);

    PopupMenu_ClipBoard = Named(new QMenu(this), "PopupMenu_ClipBoard");
    Cut_Item = PopupMenu_ClipBoard->addAction(U("Вырезать"));
    Cut_Item->setEnabled(false);
    Copy_menu = PopupMenu_ClipBoard->addAction(U("Копировать"));
    Paste_menu = PopupMenu_ClipBoard->addAction(U("Вставить"));

    FillTestItems();
    // The activated signal comes from a user's pick and not from setCurrentIndex, so the places
    // that set the index in code do not start these handlers again.
    connect(Type_Location, qOverload<int>(&QComboBox::activated), this, [this] { Type_LocationCloseUp(); });
    connect(MultiTest, qOverload<int>(&QComboBox::activated), this, [this] { MultiTestCloseUp(); });
    connect(Copy_menu, &QAction::triggered, this, [this] { Copy_menuClick(); });
    connect(Paste_menu, &QAction::triggered, this, [this] { Paste_menuClick(); });
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Ok_ButtonClick(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { done(Placed ? QDialog::Accepted : QDialog::Rejected); });
}

// Item i must stay Test_Table[i], since MultiTestCloseUp passes the combo index on as the test
// number. The colour depends on layout_, so the list is rebuilt after a layout is picked; with no
// layout every test is grey. Grey is a colour and no lock: such a test can still be picked, and
// ChooseMultiTest then decides.
void TForm_MultiTest::FillTestItems() {
    const QSignalBlocker block(MultiTest);
    MultiTest->clear();
    for (int i = 0; i < Count_Test && i < MaxTests; ++i) {
        const TEST_INFO& t = Test_Table[i];
        MultiTest->addItem(Q(t.Name_Test) + "   " + Q(t.Version_Test));
        const bool usable = layout_ >= 0 && TestUsableForLayout(layout_, t);
        MultiTest->setItemData(i, usable ? QColor(Qt::black) : QColor(Qt::gray), Qt::ForegroundRole);
    }
    MultiTest->setCurrentIndex(-1);
}

// An InstrumentPlateKind hook that is not set counts as no device, as does a negative kind.
bool TForm_MultiTest::DeviceConnected() const {
    return frame_.InstrumentPlateKind && frame_.InstrumentPlateKind() >= 0;
}

// Texts are loaded here and not in the constructor, so they follow the language file in force when
// the dialog is shown. An empty caption leaves the title as it stands.
void TForm_MultiTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const std::filesystem::path language = MainForm().LanguageFile;
    ui::LocalizeForm(this, language);
    const std::string caption = GetMessageText(kMultiTestFormName, "Form_Caption", language);
    if (!caption.empty()) setWindowTitle(Q(caption));
    identifierTitle_ = Q(GetMessageText(kMultiTestFormName, "identificator_str", language));
    Grid_Samples->setHorizontalHeaderLabels({U("№"), identifierTitle_});
    ShowLayout();
    // The refused layouts are shown grey.
    auto* model = static_cast<QStandardItemModel*>(Type_Location->model());
    for (int i = 0; i < kLayoutCount; ++i)
        if (LayoutRefused(i, DeviceConnected(), MainForm().WorkStep, MainForm().TubeCount))
            model->item(i)->setForeground(Qt::gray);
    // While the placeholder is the sole row it is hidden, so no name can be typed before a layout
    // is chosen. Type_LocationCloseUp calls showRow on the rows it fills, which brings row 0 back.
    if (Grid_Samples->rowCount() == 1) Grid_Samples->hideRow(0);
}

// Returning true keeps an event from the table, which would otherwise select or start editing
// during a drag. What is not handled here goes on to the base class.
bool TForm_MultiTest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Type_Location && event->type() == QEvent::FocusIn) Type_LocationEnter();
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (watched == Grid_Samples->viewport() && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = Grid_Samples->indexAt(pos);
        if (event->type() == QEvent::MouseButtonPress && index.isValid() && index.column() == 1) {
            const QRect cell = Grid_Samples->visualRect(index);
            if (mouse->button() == Qt::RightButton) {
                // Copy and paste work from the current cell, so the clicked row is made current
                // before the menu opens.
                Grid_Samples->setCurrentCell(index.row(), 1);
                PopupMenu_ClipBoard->popup(mouse->globalPosition().toPoint() + QPoint(15, 15));
                return true;
            }
            // The corner of any name cell starts a drag, not just that of the current one.
            // Positions up to 10 pixels from the right and bottom edges count, so the small handle
            // is easier to hit.
            if (cell.right() - pos.x() <= 10 && cell.bottom() - pos.y() <= 10) {
                Grid_Samples->closePersistentEditor(Grid_Samples->currentItem());
                Grid_Samples->viewport()->setCursor(Qt::CrossCursor);
                dragging_ = true;
                dragStart_ = dragRow_ = index.row() + 1;
                return true;
            }
        }
        if (event->type() == QEvent::MouseMove && dragging_) {
            // Outside the cells dragRow_ keeps the last row reached, which the release below falls
            // back on.
            if (index.isValid()) FollowFillDrag(index.row() + 1);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragging_) {
            // Cleared before the final repaint, so that InFillDrag answers false and the marks
            // vanish.
            dragging_ = false;
            Grid_Samples->viewport()->unsetCursor();
            // Released outside the rows, the drag ends at the last row it reached.
            const int end = std::max(index.isValid() ? index.row() + 1 : dragRow_, 1);
            FillNames(dragStart_, end);
            Grid_Samples->setCurrentCell(end - 1, 1);
            Grid_Samples->viewport()->update();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With the start at row 3 and the mouse on row 6, rows 4, 5 and 6 are marked; with the start at 6
// and the mouse on 3, rows 3, 4 and 5. The delegate asks this for the name cells it paints.
bool TForm_MultiTest::InFillDrag(int row) const {
    if (!dragging_ || row == dragStart_) return false;
    return row >= std::min(dragRow_, dragStart_) && row <= std::max(dragRow_, dragStart_);
}

void TForm_MultiTest::FollowFillDrag(int row) {
    dragRow_ = row;
    // The grid scrolls a row up on its first visible row and a row down on the row just below
    // its last whole one, so that a drag can reach every sample.
    const int top = std::max(Grid_Samples->rowAt(0), 0) + 1;
    // Counts the rows that fit whole from the top one on; a row cut by the lower edge ends the
    // count.
    int visible = 0;
    const int height = Grid_Samples->viewport()->height();
    for (int r = top - 1; r < Grid_Samples->rowCount(); ++r) {
        if (Grid_Samples->isRowHidden(r)) continue;
        const QRect cell = Grid_Samples->visualRect(Grid_Samples->model()->index(r, 1));
        if (cell.bottom() >= height) break;
        ++visible;
    }
    // Row numbers here count from 1 and model rows from 0. With row 4 on top, reaching row 4 puts
    // index 2, which is row 3, on top. With rows 1 to 5 whole, reaching row 6 puts index 1, which
    // is row 2, on top. One move of the mouse scrolls by one row at most.
    if (row == top && top > 1)
        Grid_Samples->scrollTo(Grid_Samples->model()->index(top - 2, 1), QAbstractItemView::PositionAtTop);
    else if (row == top + visible && row <= Grid_Samples->rowCount())
        Grid_Samples->scrollTo(Grid_Samples->model()->index(top, 1), QAbstractItemView::PositionAtTop);
    Grid_Samples->viewport()->update();
}

// Gives the box a starting entry when it gets the focus with none. This does not choose the
// layout: layout_ stays unchanged until the user picks from the list.
void TForm_MultiTest::Type_LocationEnter() {
    if (Type_Location->currentIndex() < 0) Type_Location->setCurrentIndex(33);
}

// The old test choice is dropped before the refusal check, so even a refused pick leaves Ok
// disabled. A refusal puts the box back on the previous layout and keeps layout_, map_ and the
// typed names. An accepted pick empties the names, even when it is the same layout again.
void TForm_MultiTest::Type_LocationCloseUp() {
    const int chosen = Type_Location->currentIndex();
    if (chosen < 0) {
        Cancel_Button->setFocus();
        return;
    }
    List_Test->clear();
    MultiTest->setCurrentIndex(-1);
    Ok_Button->setEnabled(false);
    choice_ = MultiTestChoice();
    if (LayoutRefused(chosen, DeviceConnected(), MainForm().WorkStep, MainForm().TubeCount)) {
        const QSignalBlocker block(Type_Location);
        Type_Location->setCurrentIndex(previousLayout_);
        Cancel_Button->setFocus();
        return;
    }
    // layout_ and map_ must be set before FillTestItems and ShowLayout, which read them.
    previousLayout_ = layout_ = chosen;
    map_ = LayoutWellMap(layout_);
    const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(layout_)];
    Grid_Samples->setRowCount(info.DnaCount);
    for (int r = 0; r < info.DnaCount; ++r) {
        Grid_Samples->showRow(r);
        Grid_Samples->setRowHeight(r, 18);
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // Enabled alone, without the selectable and editable flags, so the sample number cannot be
        // changed.
        number->setFlags(Qt::ItemIsEnabled);
        Grid_Samples->setItem(r, 0, number);
        Grid_Samples->setItem(r, 1, new QTableWidgetItem(QString()));
    }
    Grid_Samples->setCurrentCell(0, 1);
    MultiTest->setEnabled(true);
    FillTestItems();
    ShowLayout();
    Cancel_Button->setFocus();
}

// The table has one heading row and one heading column more than the plate: 96 wells give 9 by 13
// cells, 192 give 13 by 17, and 384 or no layout 17 by 25. New items replace the old ones, which
// setItem deletes.
void TForm_MultiTest::ShowLayout() {
    const bool chosen = layout_ >= 0;
    const LOCATION_INFO* info = chosen ? &LayoutCatalogue[static_cast<size_t>(layout_)] : nullptr;
    const int columns = !chosen ? 25 : info->WellCount == 96 ? 13 : info->WellCount == 192 ? 17 : 25;
    const int rows = !chosen ? 17 : info->WellCount == 96 ? 9 : info->WellCount == 192 ? 13 : 17;
    Grid_Location->setColumnCount(columns);
    Grid_Location->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (r == 0 && c > 0) item->setText(QString::number(c));
            if (c == 0 && r > 0) item->setText(QString(QChar('A' + r - 1)));
            if (r > 0 && c > 0) {
                // Wells are numbered row by row from 0. On a 96-well plate row 2, column 3 is cell
                // B3 and gives 1 * 12 + 2 = 14. Slot is read under the bound of Sample, so the two
                // lists must be equally long.
                const size_t w = static_cast<size_t>((r - 1) * (columns - 1) + (c - 1));
                QColor colour = kInfoBk;
                if (chosen && w < map_.Sample.size()) {
                    if (map_.Sample[w] > 0) item->setText(QString::number(map_.Sample[w]));
                    if (map_.Slot[w] >= 0)
                        colour = FromColorRef(GradientColor(map_.Slot[w], 0, info->SlotCount - 1));
                }
                item->setBackground(colour);
            }
            Grid_Location->setItem(r, c, item);
        }
    // Comes after the new row and column counts, by which it divides the space.
    ResizeGrids();
    List_Test->viewport()->update();
}

// Hands the pixels left over by the division to the first columns and rows, so the plate fills its
// frame without a gap. For a width of 310 and 25 columns, 12 pixels go to each and the remaining
// 10 to the first ten, which become 13 wide.
void TForm_MultiTest::ResizeGrids() {
    const int columns = Grid_Location->columnCount(), rows = Grid_Location->rowCount();
    if (columns > 0 && rows > 0) {
        const int width = Grid_Location->viewport()->width(), height = Grid_Location->viewport()->height();
        for (int c = 0; c < columns; ++c) Grid_Location->setColumnWidth(c, width / columns + (c < width % columns ? 1 : 0));
        for (int r = 0; r < rows; ++r) Grid_Location->setRowHeight(r, height / rows + (r < height % rows ? 1 : 0));
    }
    Grid_Samples->setColumnWidth(1, std::max(Grid_Samples->viewport()->width() - Grid_Samples->columnWidth(0) - 2, 40));
}

void TForm_MultiTest::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ResizeGrids();
}

// A negative choice_.Test means the test was not accepted, and the box is emptied again. The tube
// list and Ok are then set from the result in either case.
void TForm_MultiTest::MultiTestCloseUp() {
    const int test = MultiTest->currentIndex();
    choice_ = ChooseMultiTest(layout_, test, Test_Table, Count_Test, map_);
    if (choice_.Test < 0) {
        const QSignalBlocker block(MultiTest);
        MultiTest->setCurrentIndex(-1);
    }
    Cancel_Button->setFocus();
    List_Test->clear();
    const int slotCount = layout_ >= 0 ? LayoutCatalogue[static_cast<size_t>(layout_)].SlotCount : 1;
    for (size_t i = 0; i < choice_.TubeList.size(); ++i) {
        QPixmap swatch(18, 9);
        // Uses the same range, 0 to the slot count less one, as ShowLayout, so tube i in the list
        // has the colour of the wells of slot i on the plate.
        swatch.fill(FromColorRef(GradientColor(static_cast<double>(i), 0, slotCount - 1)));
        List_Test->addItem(new QListWidgetItem(QIcon(swatch), Q(choice_.TubeList[i])));
    }
    Ok_Button->setEnabled(choice_.OkEnabled);
}

std::vector<std::string> TForm_MultiTest::SampleNames() const {
    std::vector<std::string> names;
    for (int r = 0; r < Grid_Samples->rowCount(); ++r) {
        const QTableWidgetItem* item = Grid_Samples->item(r, 1);
        names.push_back(item ? item->text().toStdString() : std::string());
    }
    return names;
}

// Reads the whole column, lets FillSampleNames change the list and writes it back. Both rows count
// from 1, as eventFilter passes them.
void TForm_MultiTest::FillNames(int start, int end) {
    std::vector<std::string> names = SampleNames();
    FillSampleNames(names, start, end);
    for (size_t r = 0; r < names.size(); ++r)
        if (QTableWidgetItem* item = Grid_Samples->item(static_cast<int>(r), 1)) item->setText(Q(names[r]));
}

void TForm_MultiTest::Copy_menuClick() {
    const QTableWidgetItem* item = Grid_Samples->currentItem();
    CopyTextToClipboard(item ? item->text().toStdString() : std::string());
}

// Puts one line into one name cell, from the current row down. With sample 5 current, three lines
// go to samples 5, 6 and 7; lines past the last sample are dropped. No names from the clipboard
// changes nothing.
void TForm_MultiTest::Paste_menuClick() {
    const std::optional<std::string> text = frame_.ClipboardNames();
    if (!text) return;
    const std::vector<std::string> lines = SplitLines(*text);
    const int first = std::max(Grid_Samples->currentRow(), 0);
    for (size_t i = 0; i < lines.size() && first + static_cast<int>(i) < Grid_Samples->rowCount(); ++i)
        if (QTableWidgetItem* item = Grid_Samples->item(first + static_cast<int>(i), 1)) item->setText(Q(lines[i]));
}

void TForm_MultiTest::Ok_ButtonClick() {
    if (layout_ < 0 || choice_.Test < 0) return;
    const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(layout_)];
    // The plate type of the layout, as a change of the plate-type box makes it: the protocol is
    // cleared and laid out for that plate.
    {
        // Blocked because TypeProtocolChange is called by hand below; the signal of the box could
        // run the change a second time.
        const QSignalBlocker block(frame_.TypeProtocol);
        frame_.TypeProtocol->setCurrentIndex(info.PlateType);
    }
    frame_.TypeProtocolChange();
    // Must follow TypeProtocolChange, which clears the protocol and would wipe the placed rows.
    // RefreshView comes after it, to show the new state. If nothing was placed the dialog still
    // closes, as rejected, with the protocol already cleared.
    Placed = PlaceMultiTestLayout(frame_.State, layout_, choice_, map_, SampleNames(), Test_Table, Count_Test);
    frame_.RefreshView();
    done(Placed ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace lumora
