// Pieces the test editor's form is built from: a combo box whose list closes with a "close-up"
// (the moment a choice counts), owner drawing of list items through a callback, the in-place
// cell editor of its grids with a key rule, and the small pictures of channels and test kinds.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

namespace lumora::ui {

// The look every owner-drawn list of the editor shares.
inline const QColor kListBackground{0xFF, 0xFF, 0xE1};  // the tooltip colour clInfoBk
inline const QColor kListSelected{128, 128, 192};

// Message boxes that tests answer: the hook when set, else a modal box.
using AskHook = std::function<QMessageBox::StandardButton(const QString& text, const QString& caption,
                                                         QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)>;
QMessageBox::StandardButton AskBox(const AskHook& hook, QWidget* parent, const QString& caption, const QString& text,
                                   QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A dialog that runs FormShow when it first appears and FormActivate on every activation.
class ActivatedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void FormShow() = 0;
    virtual void FormActivate() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool shown_ = false;
};

// A combo box whose choices count when its list closes (CloseUp), also after a choice with
// the keyboard: arrow keys on the closed box open the list instead of changing the item, and
// the mouse wheel does nothing, so an item is never taken over without its close-up. The
// close-up reads the item the user took: it comes once a clicked or Entered item is current,
// and a list closed without a choice (Esc, a click outside) closes up on the item it kept.
class EditorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit EditorComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    bool PopupOpen() const { return popupOpen_; }

    // Draws the closed box (the rectangle of its text field and the current item); the default
    // face when not set.
    std::function<void(QPainter& painter, const QRect& rect, int index)> PaintFace;

signals:
    void DropDown();
    void CloseUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FinishCloseUp();

    bool popupOpen_ = false;
    bool closeUpPending_ = false;
};

// Owner drawing of the items of a list or a combo's list: Paint draws item `row` into the
// option's rectangle, Height gives its height (0 hides it).
class PaintedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PaintedItemDelegate(QObject* parent, std::function<void(QPainter*, const QStyleOptionViewItem&, int row)> paint,
                        std::function<int(int row)> height = {});
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<void(QPainter*, const QStyleOptionViewItem&, int row)> paint_;
    std::function<int(int row)> height_;
};

// The in-place editor of a grid cell: a line edit that runs each typed key through KeyRule
// (false drops the key; text is the editor's text without its selection), reports each change
// through TextEdited and Enter through EnterPressed.
class CellEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellEditDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    std::function<bool(int row, int column)> Editable;
    std::function<bool(int row, int column, char key, const QString& text)> KeyRule;
    std::function<void(int row, int column, const QString& text)> TextEdited;
    std::function<void(int row, int column)> EnterPressed;
    // Draws a cell itself (true) or leaves it to the default drawing (false).
    std::function<bool(QPainter* painter, const QStyleOptionViewItem& option, int row, int column)> Paint;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Enter (or Return) on the widget runs the action; the key is swallowed when the action says it
// was taken.
void OnEnterKey(QWidget* widget, std::function<bool()> action);

// The numeric key rule on a line edit (digits, Backspace and one decimal separator of the
// system); Enter is swallowed and runs onEnter when given.
void InstallNumericKeyRule(QLineEdit* edit, std::function<void()> onEnter = {});

// A grid cell's text, set (the item made when missing, centred) and read (empty without one).
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text);
QString GridCellText(const QTableWidget* grid, int row, int column);
// The texts of a column's first `rows` rows.
std::vector<std::string> ColumnTexts(const QTableWidget* grid, int column, int rows);

// A tube-colour cell painted in its colour (red when its text is not hexadecimal), and the
// header of the colour column with its picture and hint.
void PaintColorCell(QTableWidget* grid, int row, int column);
void MarkColorColumn(QTableWidget* grid, int column = 2);

// Pictures of the form's image list by index: the channel marks (5 Fam, 6 Hex, 9 Rox, 7 Cy5,
// 8 Cy5.5, 18 none), the tube colour mark (13) and the kind icons of the test-name list (12
// multi-test, 16 to 27 the family kinds) and the seals (45 to 48).
QPixmap EditorImage(int index);
// The seal beside a test whose signature verified: 45, 46 selected; 47 and 48 for a non-Russian
// interface.
int SealImage(bool selected, bool western);
// Image index of channel c (0 Fam .. 4 Cy5.5).
int ChannelImageIndex(int channel);

}  // namespace lumora::ui
