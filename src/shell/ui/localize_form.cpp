/*
 * Puts texts from the language file onto the Qt objects of a form. The form's objectName selects
 * the entries; CollectComponents indexes the object tree by case-folded name, and each entry found
 * there goes through Apply to the setter for its effect, or through SetHint for tool tips. The
 * setters test the object's real type and leave an unsuitable object untouched. Controls must
 * therefore be built and named before their form is localised.
 */
#include "shell/ui/localize_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <optional>

#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/text_lines.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/radio_group.h"

namespace lumora::ui {
namespace {

constexpr const char* kFrameProperty = "lumoraFrame";

QStringList Lines(const std::string& text) {
    QStringList lines;
    for (const std::string& line : SplitLines(text)) lines << Q(line);
    return lines;
}

// A frame or a dialog is a form of its own: its components are not the outer form's.
bool IsSeparateForm(const QObject* object) {
    // An object without the property yields an invalid QVariant, which toBool reads as false.
    return object->property(kFrameProperty).toBool() || qobject_cast<const QDialog*>(object) != nullptr;
}

// Walks depth first, so the first object met keeps a name and later duplicates are ignored.
// Unnamed objects are not stored, but their children are still searched.
void CollectComponents(const QObject* parent, QHash<QString, QObject*>& byName) {
    for (QObject* child : parent->children()) {
        const QString name = child->objectName();
        if (!name.isEmpty()) {
            const QString folded = name.toCaseFolded();
            if (!byName.contains(folded)) byName.insert(folded, child);
        }
        // A separate form has itself been stored above, so the outer form can still caption it;
        // only the descent stops.
        if (!IsSeparateForm(child)) CollectComponents(child, byName);
    }
}

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent.
QTabWidget* TabWidgetOfPage(QWidget* page) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

void SetCaption(QObject* c, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(c)) {
        // Tested before the type chain, because a page may itself be a group box or label and its
        // caption still belongs on the tab.
        if (QTabWidget* tabs = TabWidgetOfPage(w)) {
            tabs->setTabText(tabs->indexOf(w), text);
            return;
        }
    }
    if (auto* label = qobject_cast<QLabel*>(c)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(c)) group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(c)) menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(c)) action->setText(text);
}

void SetComboItems(QObject* c, const QStringList& lines) {
    auto* combo = qobject_cast<QComboBox*>(c);
    if (!combo) return;
    // Blocked signals keep the refill from reaching handlers as a user's choice. The earlier
    // selection is lost, so a caller that needs another index must set it after localising.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(lines);
    combo->setCurrentIndex(0);
}

void SetRadioItems(QObject* c, const QStringList& lines) {
    if (auto* group = qobject_cast<RadioGroup*>(c)) {
        const QSignalBlocker block(group);
        group->SetItems(lines);
    }
}

void SetGridFirstRow(QObject* c, const QStringList& lines) {
    auto* grid = qobject_cast<QTableWidget*>(c);
    if (!grid) return;
    // A header that is not hidden takes the titles; otherwise they go into row 0, which must
    // already exist.
    const bool titleRowIsHeader = !grid->horizontalHeader()->isHidden();
    if (!titleRowIsHeader && grid->rowCount() == 0) return;
    const QSignalBlocker block(grid);
    // Five lines on three columns set three titles; two lines leave the third column as it was.
    const int count = std::min(static_cast<int>(lines.size()), grid->columnCount());
    for (int col = 0; col < count; ++col) {
        QTableWidgetItem* item = titleRowIsHeader ? grid->horizontalHeaderItem(col) : grid->item(0, col);
        // Changing an existing item in place keeps its font, alignment and flags.
        if (item) {
            item->setText(lines[col]);
        } else if (titleRowIsHeader) {
            grid->setHorizontalHeaderItem(col, new QTableWidgetItem(lines[col]));
        } else {
            grid->setItem(0, col, new QTableWidgetItem(lines[col]));
        }
    }
}

void SetCheckListItems(QObject* c, const QStringList& lines) {
    auto* list = qobject_cast<QListWidget*>(c);
    if (!list) return;
    const QSignalBlocker block(list);
    list->clear();
    for (const QString& line : lines) {
        // Passing the list to the constructor appends the item and gives the list ownership.
        // Earlier check marks are lost, as every item starts unchecked.
        auto* item = new QListWidgetItem(line, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void SetDialogTitle(QObject* c, const QString& text) {
    if (auto* dialog = qobject_cast<FileDialogComponent*>(c)) dialog->SetTitle(text);
}

void Apply(QObject* c, const FormTextEntry& entry) {
    switch (entry.kind->effect) {
        case FormTextEffect::Caption: SetCaption(c, Q(entry.text)); break;
        case FormTextEffect::ComboItems: SetComboItems(c, Lines(entry.text)); break;
        case FormTextEffect::RadioItems: SetRadioItems(c, Lines(entry.text)); break;
        case FormTextEffect::GridFirstRow: SetGridFirstRow(c, Lines(entry.text)); break;
        case FormTextEffect::DialogTitle: SetDialogTitle(c, Q(entry.text)); break;
        case FormTextEffect::CheckListItems: SetCheckListItems(c, Lines(entry.text)); break;
    }
}

void SetHint(QObject* c, const QString& text) {
    // QMenu is a QWidget too, so it must be tested first: its tip belongs on the action that
    // represents it in the menu bar or parent menu.
    if (auto* menu = qobject_cast<QMenu*>(c)) menu->menuAction()->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(c)) widget->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(c)) action->setToolTip(text);
}

}  // namespace

void MarkAsFrame(QObject* frame) { frame->setProperty(kFrameProperty, true); }

QObject* FindFormComponent(QObject* form, const QString& name) {
    QHash<QString, QObject*> byName;
    CollectComponents(form, byName);
    return byName.value(name.toCaseFolded(), nullptr);
}

void LocalizeForm(QObject* form, const std::filesystem::path& languageFile) {
    LocalizeFormTexts(form, languageFile);
    LocalizeFormHints(form, languageFile);
}

void LocalizeFormTexts(QObject* form, const std::filesystem::path& languageFile) {
    const auto entries = ReadFormTexts(form->objectName().toStdString(), languageFile);
    if (entries.empty()) return;
    QHash<QString, QObject*> byName;
    CollectComponents(form, byName);
    for (const FormTextEntry& entry : entries) {
        QObject* component = byName.value(Q(entry.component).toCaseFolded(), nullptr);
        // An unknown component or an entry without a kind is skipped, and the remaining entries
        // still apply.
        if (component && entry.kind) Apply(component, entry);
    }
}

void LocalizeFormHints(QObject* form, const std::filesystem::path& languageFile) {
    const auto entries = ReadFormHints(form->objectName().toStdString(), languageFile);
    if (entries.empty()) return;
    QHash<QString, QObject*> byName;
    CollectComponents(form, byName);
    for (const FormHintEntry& entry : entries) {
        if (QObject* component = byName.value(Q(entry.component).toCaseFolded(), nullptr))
            SetHint(component, Q(entry.text));
    }
}

QString GetMessageText(const QObject* form, std::string_view key, const std::filesystem::path& languageFile) {
    const std::string name = form ? form->objectName().toStdString() : std::string();
    // `section` is a view into `name`, so `name` has to stay alive until the lookup below is done.
    const std::optional<std::string_view> section = form ? std::optional<std::string_view>(name) : std::nullopt;
    return Q(lumora::GetMessageText(section, key, languageFile));
}

}  // namespace lumora::ui
