/*
 * Supplies the behaviour that the editor's dialogs, lists and grids share, mostly by overriding Qt
 * event handlers and calling back to the owner through std::function objects. A combo box
 * announces a finished choice as CloseUp, either from Qt's activated signal or from a queued call,
 * and two flags decide which of them speaks. A key typed in a grid cell passes an event filter and
 * the owner's rule before Qt's line edit sees it. The small pictures are painted in code and
 * picked by number, so the functions that compute such numbers must agree with the switch in
 * EditorImage.
 */
#include "testdefs/ui/test_editor_widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <array>
#include <cmath>

#include "programs/ui/level_dialog_widgets.h"
#include "shell/number_format.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_single.h"

namespace lumora::ui {

QMessageBox::StandardButton AskBox(const AskHook& hook, QWidget* parent, const QString& caption, const QString& text,
                                   QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton) {
    // The hook takes the text before the caption, the reverse of this function's own order. With a
    // hook set no box is created and parent is not used.
    if (hook) return hook(text, caption, icon, buttons, defaultButton);
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// On the first show FormShow runs before FormActivate. Becoming the active window then calls
// FormActivate again through changeEvent, so one opening can run it more than once and it must
// bear repeating.
void ActivatedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        // Set before the call, so a show event that arrives while FormShow is still running does
        // not start it a second time.
        shown_ = true;
        FormShow();
    }
    FormActivate();
}

void ActivatedDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends ActivationChange on losing activation too; isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

EditorComboBox::EditorComboBox(QWidget* parent) : QComboBox(parent) {
    // StrongFocus takes focus by Tab and by click but not by the mouse wheel.
    setFocusPolicy(Qt::StrongFocus);
    // Qt's list closes before it makes the clicked or Entered item current and only then says
    // the item was activated; a letter typed on the closed box activates the item it finds
    // without any list. Either way the choice is made when activated comes.
    connect(this, &QComboBox::activated, this, [this] {
        // The pending flag covers a choice from the list; clearing it makes the queued
        // FinishCloseUp do nothing, so one choice gives one CloseUp. The second half covers a
        // letter typed on a closed box that is not editable. An editable box activated without its
        // list emits no CloseUp.
        if (closeUpPending_ || (!popupOpen_ && !isEditable())) {
            closeUpPending_ = false;
            emit CloseUp();
        }
    });
}

void EditorComboBox::showPopup() {
    popupOpen_ = true;
    // Emitted before the list is shown, so a handler can still change the items that will appear.
    emit DropDown();
    QComboBox::showPopup();
}

void EditorComboBox::hidePopup() {
    // Read before the flag is reset, because hidePopup can also be called when no list is open,
    // and that must not produce a CloseUp.
    const bool wasOpen = popupOpen_;
    QComboBox::hidePopup();
    popupOpen_ = false;
    if (!wasOpen) return;
    // A choice in the list follows at once (activated); a list closed without one still closes
    // up, once the event that closed it is done.
    closeUpPending_ = true;
    // Queued, so it runs after the event that closed the list. After a click, activated has by
    // then cleared the flag and nothing more happens; after Esc the flag is still set and CloseUp
    // comes from FinishCloseUp.
    QMetaObject::invokeMethod(this, &EditorComboBox::FinishCloseUp, Qt::QueuedConnection);
}

void EditorComboBox::FinishCloseUp() {
    if (!closeUpPending_) return;
    closeUpPending_ = false;
    emit CloseUp();
}

void EditorComboBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // A box that is not editable opens its list on these keys. An editable one does so
            // only with Alt held, and otherwise leaves the key to Qt, for example Home to move the
            // text cursor.
            if (!isEditable() || event->modifiers() & Qt::AltModifier) {
                showPopup();
                return;
            }
            break;
        default:
            break;
    }
    QComboBox::keyPressEvent(event);
}

// Ignoring the event passes it on to the parent, so an area that scrolls around the box can still
// use the wheel.
void EditorComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void EditorComboBox::paintEvent(QPaintEvent* event) {
    if (!PaintFace || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so the style draws only the frame and arrow, and PaintFace alone
    // fills the text field. The index it receives is -1 when no item is current.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    PaintFace(painter, field, currentIndex());
}

PaintedItemDelegate::PaintedItemDelegate(QObject* parent,
                                         std::function<void(QPainter*, const QStyleOptionViewItem&, int row)> paint,
                                         std::function<int(int row)> height)
    : QStyledItemDelegate(parent), paint_(std::move(paint)), height_(std::move(height)) {}

void PaintedItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!paint_) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Save and restore let the callback change pen, brush or font without affecting the items
    // drawn after it.
    painter->save();
    paint_(painter, option, index.row());
    painter->restore();
}

QSize PaintedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the one Qt computed from the item.
    if (height_) size.setHeight(height_(index.row()));
    return size;
}

void CellEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (Paint) {
        painter->save();
        const bool done = Paint(painter, option, index.row(), index.column());
        // Restored before the result is tested, so default drawing after a false result starts
        // from an untouched painter.
        painter->restore();
        if (done) return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* CellEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Returning no editor is how a cell is kept read-only.
    if (Editable && !Editable(index.row(), index.column())) return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    // The event filter receives only the line edit, so the cell's position travels with it as
    // properties.
    edit->setProperty("row", index.row());
    edit->setProperty("column", index.column());
    // Without the menu its Paste entry cannot bring in text past KeyRule; eventFilter drops the
    // paste shortcut for the same reason.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // createEditor is const, but an event filter must be a non-const object, hence the cast.
    edit->installEventFilter(const_cast<CellEditDelegate*>(this));
    const int row = index.row(), column = index.column();
    // textEdited fires for changes by the user and not for setText, so filling the editor from the
    // cell reports nothing.
    connect(edit, &QLineEdit::textEdited, this, [this, row, column](const QString& text) {
        if (TextEdited) TextEdited(row, column, text);
    });
    (void)option;
    return edit;
}

bool CellEditDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = edit->property("row").toInt(), column = edit->property("column").toInt();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (EnterPressed) {
                // The order matters: the text is committed and the editor closed first, so
                // EnterPressed finds the new value in the cell and may move on to another. Without
                // EnterPressed the key goes on to Qt's own handling.
                emit commitData(edit);
                emit closeEditor(edit);
                EnterPressed(row, column);
                return true;
            }
        } else if (key->matches(QKeySequence::Paste)) {
            return true;
        } else if (KeyRule && key->text().size() == 1 && key->text().at(0).unicode() >= 0x20) {
            const QChar typed = key->text().at(0);
            QString around = edit->text();
            // The typed key will replace the selection, so the rule sees the text without it: with
            // ".5" selected in "12.5" it gets "12".
            if (edit->hasSelectedText()) around.remove(edit->selectionStart(), edit->selectedText().size());
            // Characters from 0x7F up all reach the rule as 0x7F, so a Cyrillic letter is judged
            // as that one code and not cut down to some unrelated ASCII character.
            const char c = typed.unicode() < 0x7F ? static_cast<char>(typed.unicode()) : '\x7F';
            if (!KeyRule(row, column, c, around)) return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

namespace {

// Runs the action on either Enter key and swallows the key only when the action returns true;
// otherwise the widget handles it as usual. The action is called without a check, so it must not
// be empty.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, std::function<bool()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && action_()) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> action_;
};

}  // namespace

void OnEnterKey(QWidget* widget, std::function<bool()> action) {
    // The widget is the filter's parent and deletes it. A second call adds another filter, and Qt
    // asks the one installed last first.
    widget->installEventFilter(new EnterKeyFilter(widget, std::move(action)));
}

void InstallNumericKeyRule(QLineEdit* edit, std::function<void()> onEnter) {
    // Taken before onEnter is moved into the filter below, since a moved-from function no longer
    // tells whether it was set.
    const bool enterActs = static_cast<bool>(onEnter);
    new NumberFieldFilter(
        edit,
        [enterActs](const QLineEdit* e, char key) {
            FieldKeyResult r;
            // Enter is tested first, so with an action given it never reaches the numeric rule.
            // The decimal separator is asked for at each key and not fixed at installation.
            r.Action = key == kEditorEnter && enterActs ? FieldKey::Enter
                       : NumericKeyAllowed(key, TextAroundSelection(e), DecimalPointIsDot()) ? FieldKey::Accept
                                                                                           : FieldKey::Refuse;
            return r;
        },
        std::move(onEnter));
}

void SetGridCell(QTableWidget* grid, int row, int column, const QString& text) {
    // Positions outside the grid are ignored, so callers may write without checking its size.
    if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        // The grid takes ownership of the new item. Centring applies only to items made here; an
        // existing item keeps its alignment.
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

QString GridCellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

std::vector<std::string> ColumnTexts(const QTableWidget* grid, int column, int rows) {
    std::vector<std::string> cells;
    // Missing cells give empty strings, so the result has one entry per requested row and its
    // indexes match the grid's rows.
    for (int r = 0; r < rows; ++r) cells.push_back(GridCellText(grid, r, column).toStdString());
    return cells;
}

void PaintColorCell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) return;
    const uint32_t value = ColorOfCell(item->text().toStdString()).value_or(0xFF);
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue
    // 255. The fallback 0xFF is therefore pure red.
    const QColor c(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    item->setBackground(c);
    // Text in the background's colour becomes invisible while the item still holds the value for
    // reading back.
    item->setForeground(c);
}

void MarkColorColumn(QTableWidget* grid, int column) {
    // A column without a header item returns null, so one is made before it is used; an existing
    // header keeps its text.
    if (!grid->horizontalHeaderItem(column)) grid->setHorizontalHeaderItem(column, new QTableWidgetItem);
    grid->horizontalHeaderItem(column)->setIcon(QIcon(EditorImage(13)));
    grid->horizontalHeaderItem(column)->setToolTip(QString::fromUtf8("Цвет пробирки"));
}

namespace {

QPixmap Dot(const QColor& fill, const QColor& frame) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(frame);
    p.setBrush(fill);
    // The half-pixel offset centres the circle on (8, 8) and leaves room for the outline inside
    // the 16-pixel picture.
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return pixmap;
}

// A rosette with a tick: the seal of a verified signature.
QPixmap Seal(const QColor& fill, const QColor& tick) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    QPolygonF star;
    // Sixteen points 22.5 degrees apart alternate between two radii, giving eight tips: point 0 is
    // a tip at (15.2, 8), point 1 a notch at radius 5.6.
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265358979 / 8.0;
        const double radius = i % 2 ? 5.6 : 7.2;
        star << QPointF(8 + radius * std::cos(a), 8 + radius * std::sin(a));
    }
    p.drawPolygon(star);
    QPen pen(tick, 1.8);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(7.2, 10.8), QPointF(11, 5.8)}));
    return pixmap;
}

QPixmap Badge(const QColor& fill, const QString& letter) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = p.font();
    // Sized in pixels and not points, so the letter fits the fixed 16-pixel badge whatever the
    // screen resolution.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return pixmap;
}

}  // namespace

// Paints a new pixmap on each call; an unknown index gives a null pixmap, which shows as no
// picture.
QPixmap EditorImage(int index) {
    switch (index) {
        case 5: return Dot(QColor(0x00, 0xA0, 0xE0), Qt::darkBlue);    // Fam
        case 6: return Dot(QColor(0x90, 0xD0, 0x20), Qt::darkGreen);   // Hex
        case 9: return Dot(QColor(0xF0, 0x80, 0x20), QColor(0x80, 0x40, 0x00));  // Rox
        case 7: return Dot(QColor(0xE0, 0x20, 0x20), Qt::darkRed);     // Cy5
        case 8: return Dot(QColor(0x90, 0x10, 0x40), Qt::black);       // Cy5.5
        case 18: return Dot(QColor(0xD0, 0xD0, 0xD0), Qt::gray);       // none
        case 13: {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            const std::array<QColor, 4> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
            // i % 2 picks the column and i / 2 the row of 6-pixel squares: i = 3 puts yellow at
            // (8, 8), the lower right.
            for (int i = 0; i < 4; ++i) p.fillRect(2 + (i % 2) * 6, 2 + (i / 2) * 6, 6, 6, colours[static_cast<size_t>(i)]);
            return pixmap;
        }
        case 45: return Seal(QColor(0xD4, 0xA0, 0x17), Qt::white);
        case 46: return Seal(QColor(0xF0, 0xC8, 0x40), QColor(0x40, 0x30, 0x00));
        case 47: return Seal(QColor(0x30, 0x80, 0x30), Qt::white);
        case 48: return Seal(QColor(0x60, 0xB0, 0x60), QColor(0x10, 0x30, 0x10));
        case 12: return Badge(QColor(0x50, 0x50, 0xA0), "M");
        case 16: return Badge(QColor(0x30, 0x90, 0x30), "B");
        case 17: return Badge(QColor(0x20, 0x80, 0x90), "Q");
        case 20: return Badge(QColor(0xB0, 0x40, 0x80), "V");
        case 21: return Badge(QColor(0x80, 0x60, 0x20), "L");
        case 22: return Badge(QColor(0x40, 0x40, 0x40), "A");
        case 23: return Badge(QColor(0xC0, 0x30, 0x30), "R");
        case 24: return Badge(QColor(0x60, 0x30, 0xB0), "G");
        case 25: return Badge(QColor(0x20, 0x60, 0xC0), "C");
        case 26: return Badge(QColor(0x20, 0xA0, 0x70), "I");
        case 27: return Badge(QColor(0x90, 0x70, 0x10), "S");
        default: return {};
    }
}

// The two flags add up independently: selected and western give 45 + 1 + 2 = 48. The order of
// cases 45 to 48 in EditorImage must stay as it is for this sum to hold.
int SealImage(bool selected, bool western) { return 45 + (selected ? 1 : 0) + (western ? 2 : 0); }

int ChannelImageIndex(int channel) {
    // Indexed by channel, and the picture numbers are not in sequence: channel 2 gives 9 and
    // channel 3 gives 7. A channel outside 0 to 4, such as -1, gets the grey dot 18.
    static constexpr std::array<int, 5> images = {5, 6, 9, 7, 8};
    return channel >= 0 && channel < 5 ? images[static_cast<size_t>(channel)] : 18;
}

}  // namespace lumora::ui
