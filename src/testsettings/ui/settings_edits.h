// Helpers shared by the settings dialogs: the key rules of their number edits (applied to the
// text the key would change), Enter moving the focus to a given button, edits without a
// context menu, and the form's font and caption taken from the settings on show.
#pragma once

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <string>

namespace lumora::ui {

// What a key does in a number edit: refused, passed, or entered as another character.
struct EditKey {
    bool Accept = false;
    char Insert = 0;  // 0: the key itself
};
// `text` is the edit's text without its selected part.
using EditKeyRule = std::function<EditKey(char key, const std::string& text)>;

// Installs the rule on the edit. With `enterFocus` Enter is swallowed and moves the focus there;
// without it Enter passes (a grid's cell editor commits on it). Keys that carry no character (arrows, Delete, shortcuts) pass unchanged.
void SetEditKeyRule(QLineEdit* edit, EditKeyRule rule, QWidget* enterFocus = nullptr);

// Digits and Backspace; one point, where a comma typed is entered as a point.
EditKey PointNumberKey(char key, const std::string& text);
// Digits and Backspace only.
EditKey DigitKey(char key, const std::string& text);

// A number edit of the settings dialogs: the key rule, no context menu, Enter to `enterFocus`.
QLineEdit* NumberEdit(QWidget* parent, const char* name, EditKeyRule rule, QWidget* enterFocus);

// The two curve boxes of the melting settings (absolute curve, difference curve): unchecking
// one while the other is off checks the other, so one stays in use; each enables its edit and
// its label.
void KeepOneCurve(QCheckBox* clicked, QCheckBox* abs, QCheckBox* difference, QWidget* absEdit, QWidget* absLabel,
                  QWidget* differenceEdit, QWidget* differenceLabel);

// A grid cell that is no number: the message, the page of the grid and the cell made current.
void RefuseCell(QWidget* form, QTableWidget* grid, int row, int column);

// The dialog's button row: the two buttons at its right end.
QHBoxLayout* ButtonRow(QPushButton* apply, QPushButton* cancel);

// The edit shows no context menu.
void NoContextMenu(QWidget* widget);

// The interface font (Font_Name) and, when the interface is not Russian, the "Form_Caption"
// text of the form's language section.
void TakeInterfaceFont(QWidget* form);
void TakeFormCaption(QWidget* form, bool always = false);

// The editor of a grid's value cells: a line edit under a key rule.
class KeyRuleDelegate : public QStyledItemDelegate {
public:
    KeyRuleDelegate(QObject* parent, EditKeyRule rule) : QStyledItemDelegate(parent), rule_(std::move(rule)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    EditKeyRule rule_;
};
// The value grids' rule: digits, Backspace and one point (a comma goes in as a point).
EditKey ValueCellKey(char key, const std::string& text);

// A message text of the form's section (form given) or of the common section; `fallback` when
// the language file has none.
QString SettingsText(const QObject* form, const char* key, const char* fallback);

}  // namespace lumora::ui
