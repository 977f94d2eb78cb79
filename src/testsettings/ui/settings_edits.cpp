/*
 * Gives the settings dialogs their number edits, cell refusal, button row, font and language
 * texts. A number edit carries a KeyRuleFilter, which sees a key press before the edit does and
 * asks an EditKeyRule whether to refuse it, pass it or enter another character. KeyRuleDelegate
 * puts the same filter on the cell editors of a grid. The text helpers look up the main form's
 * language file on every call and keep no copy.
 */
#include "testsettings/ui/settings_edits.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTabWidget>

#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "testsettings/package_values.h"

namespace lumora::ui {

namespace {

// Returning true from eventFilter swallows the key; returning false lets the edit handle it as
// usual. The edit is the filter's parent, so the filter is deleted with it.
class KeyRuleFilter : public QObject {
public:
    KeyRuleFilter(QLineEdit* edit, EditKeyRule rule, QWidget* enterFocus)
        : QObject(edit), edit_(edit), rule_(std::move(rule)), enterFocus_(enterFocus) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!enterFocus_) return false;  // a grid's cell editor commits on Enter
            enterFocus_->setFocus();
            return true;
        }
        const QString typed = key->text();
        char c = 0;
        // Backspace is tested first: its text is a control character, which the branches below
        // would refuse. Keys without text and Control shortcuts pass without asking the rule.
        if (key->key() == Qt::Key_Backspace) c = '\b';
        else if (typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() < 0x7F) c = static_cast<char>(typed[0].unicode());
        else if (typed.isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
        else return true;  // a character outside the rules' alphabet
        // The rule judges the text that stays once the selection is replaced. With "12.5" and ".5"
        // selected it sees "12", so a new point is accepted.
        QString rest = edit_->text();
        if (edit_->hasSelectedText()) rest.remove(edit_->selectionStart(), edit_->selectedText().size());
        const EditKey verdict = rule_(c, rest.toStdString());
        if (!verdict.Accept) return true;
        // Only a replaced character is inserted by hand, as when a comma becomes a point; insert()
        // also replaces the selection. An accepted character that stays the same goes on to the
        // edit.
        if (verdict.Insert != 0 && verdict.Insert != c) {
            edit_->insert(QString(QChar(verdict.Insert)));
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    EditKeyRule rule_;
    QWidget* enterFocus_;
};

}  // namespace

void SetEditKeyRule(QLineEdit* edit, EditKeyRule rule, QWidget* enterFocus) {
    edit->installEventFilter(new KeyRuleFilter(edit, std::move(rule), enterFocus));
}

// Looking for a point alone is enough for typed text, because a typed comma is entered as a point:
// after "3,5" is typed the edit holds "3.5" and a second separator is refused.
EditKey PointNumberKey(char key, const std::string& text) {
    if ((key >= '0' && key <= '9') || key == '\b') return {true, 0};
    if ((key == '.' || key == ',') && text.find('.') == std::string::npos) return {true, '.'};
    return {};
}

EditKey DigitKey(char key, const std::string&) {
    if ((key >= '0' && key <= '9') || key == '\b') return {true, 0};
    return {};
}

QWidget* KeyRuleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    // No focus target is given, so Enter reaches the cell editor and commits the cell.
    SetEditKeyRule(edit, rule_);
    NoContextMenu(edit);
    return edit;
}

EditKey ValueCellKey(char key, const std::string& text) {
    const GridKey k = ValueGridKey(key, text);
    return {k.Accept, k.Insert};
}

QLineEdit* NumberEdit(QWidget* parent, const char* name, EditKeyRule rule, QWidget* enterFocus) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetEditKeyRule(edit, std::move(rule), enterFocus);
    NoContextMenu(edit);
    edit->setMaximumWidth(80);
    return edit;
}

void KeepOneCurve(QCheckBox* clicked, QCheckBox* abs, QCheckBox* difference, QWidget* absEdit, QWidget* absLabel,
                  QWidget* differenceEdit, QWidget* differenceLabel) {
    QCheckBox* other = clicked == abs ? difference : abs;
    // setChecked emits toggled but not clicked, so a handler bound to clicked does not run again
    // for the other box. The enabling below must follow, since it reads the final state of both
    // boxes.
    if (!clicked->isChecked() && !other->isChecked()) other->setChecked(true);
    for (QWidget* w : {absEdit, absLabel}) w->setEnabled(abs->isChecked());
    for (QWidget* w : {differenceEdit, differenceLabel}) w->setEnabled(difference->isChecked());
}

void RefuseCell(QWidget* form, QTableWidget* grid, int row, int column) {
    QMessageBox::warning(form, QString::fromStdString(MainForm().Messages.Attention_str),
                         SettingsText(nullptr, "ValueNotNumber_str", "Значение не является числом."));
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. The walk goes up to the form and also opens the outer pages when tab widgets
    // are nested; the cell is made current after that.
    for (QWidget* w = grid->parentWidget(); w; w = w->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
    grid->setCurrentCell(row, column);
    grid->setFocus();
}

QHBoxLayout* ButtonRow(QPushButton* apply, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    return row;
}

void NoContextMenu(QWidget* widget) { widget->setContextMenuPolicy(Qt::NoContextMenu); }

void TakeInterfaceFont(QWidget* form) {
    if (Font_Name.empty()) return;
    QFont font = form->font();
    font.setFamily(QString::fromStdString(Font_Name));
    form->setFont(font);
}

// Without `always`, language 0 keeps the caption set in the constructor. A missing file or an
// empty text keeps it in either case.
void TakeFormCaption(QWidget* form, bool always) {
    const auto& file = MainForm().LanguageFile;
    if ((!always && ID_Lang == 0) || !LanguageFileExists(file)) return;
    const QString caption = GetMessageText(form, "Form_Caption", file);
    if (!caption.isEmpty()) form->setWindowTitle(caption);
}

QString SettingsText(const QObject* form, const char* key, const char* fallback) {
    const auto& file = MainForm().LanguageFile;
    QString text = LanguageFileExists(file) ? GetMessageText(form, key, file) : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace lumora::ui
