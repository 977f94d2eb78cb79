/*
 * Builds both control dialogs from a table of border fields plus two sample counts. The opener
 * sets Tag, Target and Settings before showing the form, because showEvent copies Settings into
 * the fields. On Ok the raw texts and counts go to ApplyControlSettings, and the dialog closes
 * only when that reports no refusal. The position of a field in the table ties everything
 * together: it is the index in BorderEdits, in Settings.Borders and in the texts handed over.
 */
#include "testsettings/ui/control_preference_forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <span>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

namespace {

struct BorderItem {
    const char* Name;
    const char* Caption;
    const char* Group;  // the heading above the item, or nullptr
};

}  // namespace

ControlPreferenceForm::ControlPreferenceForm(QWidget* parent, bool rhd) : QDialog(parent), rhd_(rhd) {
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    PageControl1 = ui::Named(new QTabWidget(this), "PageControl1");
    auto* parameters = ui::Named(new QWidget, "Parameters_Analysis");
    auto* others = ui::Named(new QWidget, "Others");
    PageControl1->addTab(parameters, "Parameters_Analysis");
    PageControl1->addTab(others, "Others");
    // The buttons are created before the fields because each key rule below is given
    // Cancel_Button.
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");

    // Keep the order of these rows: the derived constructors pick their fields from BorderEdits by
    // number, so a row moved here would put a value under another border.
    static const BorderItem gender[] = {{"Edit_Fam", "1 -", "1. Границы валидности значения Cp:"}, {"Edit_Hex", "2 -", nullptr}};
    static const BorderItem rhdItems[] = {{"Edit_Fam", "Fam - ", "1. Границы валидности значения Cp:"},
                                          {"Edit_Hex", "Hex - ", nullptr},
                                          {"Edit_Rox", "Rox - ", nullptr},
                                          {"Edit_H", "верхняя - ", "2. Границы валидности значения dCp:"},
                                          {"Edit_L", "нижняя - ", nullptr}};
    auto* form = new QFormLayout(parameters);
    int n = 0;
    // The tables hold 2 and 5 rows and so differ in type; the spans give both branches of the
    // choice one type.
    for (const BorderItem& item : rhd ? std::span<const BorderItem>(rhdItems) : std::span<const BorderItem>(gender)) {
        // For RhD the headings fall at n = 0 and n = 3 and become Label1 and Label2; a third
        // heading would get the name Label2 again.
        if (item.Group) form->addRow(ui::NamedLabel(parameters, n == 0 ? "Label1" : "Label2", item.Group));
        auto* edit = ui::Named(new QLineEdit(parameters), item.Name);
        ui::SetEditKeyRule(
            edit,
            [](char key, const std::string& text) { return ui::EditKey{BorderKeyAllowed(key, text), 0}; },
            Cancel_Button);
        ui::NoContextMenu(edit);
        BorderEdits.push_back(edit);
        form->addRow(QString::fromUtf8(item.Caption), edit);
        ++n;
    }
    auto* counts = new QFormLayout(others);
    Edit_Kplus = ui::Named(new QSpinBox(others), "Edit_Kplus");
    Edit_Kminus = ui::Named(new QSpinBox(others), "Edit_Kminus");
    for (QSpinBox* box : {Edit_Kplus, Edit_Kminus}) {
        box->setRange(0, 100);
        // Typing lands in the line edit inside the spin box, so the digit rule has to be set there
        // and not on the box.
        ui::SetEditKeyRule(box->findChild<QLineEdit*>(), ui::DigitKey, Cancel_Button);
        ui::NoContextMenu(box);
    }
    counts->addRow(QString::fromUtf8("1. Количество K+ "), Edit_Kplus);
    counts->addRow(QString::fromUtf8("2. Количество K-"), Edit_Kminus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    connect(Ok_Button, &QPushButton::clicked, this, &ControlPreferenceForm::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
}

void ControlPreferenceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Borders are matched by position: with 3 stored borders and 5 fields the last two stay blank,
    // and surplus borders are not shown. This runs at every showing, so text typed earlier is
    // replaced.
    for (std::size_t i = 0; i < BorderEdits.size(); ++i)
        BorderEdits[i]->setText(i < Settings.Borders.size() ? QString::fromStdString(BorderText(Settings.Borders[i])) : QString());
    // setValue clamps to the box's range, so a stored 120 would appear as 100.
    Edit_Kplus->setValue(Settings.Kplus);
    Edit_Kminus->setValue(Settings.Kminus);
    ui::TakeFormCaption(this, true);
    ui::TakeInterfaceFont(this);
    Cancel_Button->setFocus();
}

void ControlPreferenceForm::Ok_ButtonClick() {
    std::vector<std::string> texts;
    for (QLineEdit* edit : BorderEdits) texts.push_back(edit->text().toStdString());
    // Works on a copy, in which the form's own Tag replaces whatever tag Target carries; the
    // member stays as the opener set it.
    FamilyTarget target = Target;
    target.Tag = Tag;
    if (const auto refused = ApplyControlSettings(rhd_, Settings, texts, Edit_Kplus->value(), Edit_Kminus->value(), target)) {
        // The counts live in four bits of the test's tube word: a larger number would change
        // the other counts kept there.
        QMessageBox::warning(this, QString::fromStdString(MainForm().Messages.Attention_str),
                             ui::SettingsText(this, refused->c_str(), "Допустимо не более 15 контрольных образцов."));
        Edit_Kplus->setFocus();
        return;
    }
    accept();
}

// The base constructor has already filled BorderEdits, so these members are just second names for
// the same widgets.
TForm_AddGenderPreference::TForm_AddGenderPreference(QWidget* parent) : ControlPreferenceForm(parent, false) {
    setObjectName("Form_AddGenderPreference");
    Edit_Fam = BorderEdits[0];
    Edit_Hex = BorderEdits[1];
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Indexes 0 to 2 are the Cp borders, 3 the upper and 4 the lower dCp border, as in rhdItems.
TForm_AddRhdPreference::TForm_AddRhdPreference(QWidget* parent) : ControlPreferenceForm(parent, true) {
    setObjectName("Form_AddRhdPreference");
    Edit_Fam = BorderEdits[0];
    Edit_Hex = BorderEdits[1];
    Edit_Rox = BorderEdits[2];
    Edit_H = BorderEdits[3];
    Edit_L = BorderEdits[4];
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

}  // namespace lumora
