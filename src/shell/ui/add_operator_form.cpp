/*
 * Asks for an operator's name and result folder and stores them in one of three ways, depending on
 * the lists given to the constructor. Without both lists the operator goes into the program's own
 * operator settings and the registry; with them, the entry is changed or added in the caller's
 * lists only. Ok_ButtonClick does the storing and closes the dialog only when the name was neither
 * a duplicate nor invalid. The result comes from accepted_, which each show clears and done turns
 * into the dialog code.
 */
#include "shell/ui/add_operator_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>

#include "platform/registry.h"
#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/browse_folder.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TAddOperator_Form::TAddOperator_Form(QWidget* parent, WorkingLists lists) : QDialog(parent), lists_(lists) {
    setObjectName("AddOperator_Form");
    setWindowTitle(U("Добавить оператора"));
    auto* grid = new QGridLayout(this);
    Label_Name = new QLabel(U("Оператор:"), this);
    Label_Name->setObjectName("Label_Name");
    Label1 = new QLabel(U("Директория:"), this);
    Label1->setObjectName("Label1");
    Edit_NameOperator = new QLineEdit(this);
    Edit_NameOperator->setObjectName("Edit_NameOperator");
    Edit_Dir = new QLineEdit(this);
    Edit_Dir->setObjectName("Edit_Dir");
    ViewDir_Button = new QPushButton(U("Обзор..."), this);
    ViewDir_Button->setObjectName("ViewDir_Button");
    ViewDir_Button->setToolTip(U("Выбрать директорию оператора"));
    Ok_Button = new QPushButton("Ok", this);
    Ok_Button->setObjectName("Ok_Button");
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");
    grid->addWidget(Label_Name, 0, 0);
    grid->addWidget(Edit_NameOperator, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit_Dir, 1, 1);
    grid->addWidget(ViewDir_Button, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    grid->addLayout(buttons, 2, 0, 1, 3);
    setMinimumWidth(420);

    // The filter catches Enter in the name field, which would otherwise go on to the dialog and
    // could press its default button.
    Edit_NameOperator->installEventFilter(this);
    connect(Edit_NameOperator, &QLineEdit::textChanged, this, &TAddOperator_Form::Edit_NameOperatorChange);
    connect(ViewDir_Button, &QPushButton::clicked, this, &TAddOperator_Form::ViewDir_ButtonClick);
    connect(Ok_Button, &QPushButton::clicked, this, &TAddOperator_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TAddOperator_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The same dialog object can be shown again; without this reset, a cancel after an earlier
    // success would still report Accepted.
    accepted_ = false;
    const auto& file = MainForm().LanguageFile;
    if (ID_Lang != 0 && LanguageFileExists(file)) {
        ViewDir_Button->setToolTip(ui::GetMessageText(this, "Hint_Browse", file));
        setWindowTitle(ui::GetMessageText(this, "Form_Caption", file));
    }
    if (!Font_Name.empty()) {
        QFont font = this->font();
        font.setFamily(QString::fromStdString(Font_Name));
        setFont(font);
    }
    // Called by hand because textChanged is sent only when the text changes, so an empty field at
    // the first show would leave Ok enabled.
    Edit_NameOperatorChange();
    Edit_NameOperator->setFocus();
}

void TAddOperator_Form::Edit_NameOperatorChange() {
    // A name of blanks alone counts as empty, since the text is trimmed before the test.
    Ok_Button->setEnabled(!TrimText(Edit_NameOperator->text().toStdString()).empty());
}

bool TAddOperator_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_NameOperator && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to the folder field, and returning true keeps the key from the line
            // edit and the dialog.
            Edit_Dir->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAddOperator_Form::ViewDir_ButtonClick() {
    const auto& file = MainForm().LanguageFile;
    const std::string title = ID_Lang != 0 && LanguageFileExists(file)
                                  ? ui::GetMessageText(this, "SelectDir_str", file).toStdString()
                                  : std::string("Директория для сохранения результатов");
    std::string folder;
    // The folder field changes only when the user picked a folder; after a cancel it keeps its
    // text.
    if (BrowseForFolder(folder, title, "", -1)) Edit_Dir->setText(QString::fromStdString(folder));
    // A disabled button can't take the focus, so it goes to Cancel while the name is still empty.
    if (Ok_Button->isEnabled()) Ok_Button->setFocus(); else Cancel_Button->setFocus();
}

void TAddOperator_Form::Warn(const QString& text) {
    const auto& file = MainForm().LanguageFile;
    const bool local = ID_Lang != 0 && LanguageFileExists(file);
    const QString caption = local ? ui::GetMessageText(nullptr, "Attention_str", file) : U(kOperatorExistsCaption);
    QMessageBox::warning(this, caption, text);
}

void TAddOperator_Form::Ok_ButtonClick() {
    const auto& file = MainForm().LanguageFile;
    const bool local = ID_Lang != 0 && LanguageFileExists(file);
    const QString duplicateText = local ? ui::GetMessageText(this, "Warning_str", file) : U(kOperatorExistsText);
    const QString invalidText = local ? ui::GetMessageText(this, "InvalidName_str", file) : U(kOperatorNameInvalidText);
    // The folder text is replaced by what EnsureFolder returns before it is read below, so the
    // field and the stored value agree.
    Edit_Dir->setText(QString::fromStdString(EnsureFolder(Edit_Dir->text().toStdString())));
    const std::string name = Edit_NameOperator->text().toStdString();
    const std::string folder = Edit_Dir->text().toStdString();

    AddOperatorResult result;
    // Both lists are needed for working on lists; if either is null, the start-up way is taken,
    // which makes the dereferences in the other branches valid.
    if (!lists_.names || !lists_.folders) {
        platform::Registry registry;
        result = AddOperatorAtStartup(name, folder, Operators, Dir_Operators, Application_Dir, registry);
        // A failed registry write still counts as an added operator: the folder is shown, the
        // error is reported, and the dialog closes with Accepted below.
        if (result.outcome == AddOperatorOutcome::Added || result.outcome == AddOperatorOutcome::RegistryFailed)
            Edit_Dir->setText(QString::fromStdString(result.folder));
        if (result.outcome == AddOperatorOutcome::RegistryFailed)
            QMessageBox::critical(this, QString(), U(kOperatorRegistryWriteErrorText) + "\n" + QString::fromStdString(result.detail));
    } else if (lists_.changeMode) {
        // Success leaves the result's initial outcome untouched, so that default must be neither
        // Duplicate nor InvalidName, or a valid change would be refused.
        if (!ChangeOperatorInLists(lists_.changeIndex, name, folder, *lists_.names, *lists_.folders))
            result.outcome = AddOperatorOutcome::InvalidName;
    } else {
        result = AddOperatorToLists(name, folder, *lists_.names, *lists_.folders);
    }
    if (result.outcome == AddOperatorOutcome::Duplicate) {
        Warn(duplicateText);
        // Returning without done keeps the dialog open with the entered texts, so the user can
        // correct the name.
        return;
    }
    if (result.outcome == AddOperatorOutcome::InvalidName) {
        Warn(invalidText);
        return;
    }
    // Must be set before done, which looks at this flag and not at its argument.
    accepted_ = true;
    done(QDialog::Accepted);
}

// Cancel, Escape and closing the window also end here through reject, and they give Rejected
// because accepted_ is still false.
void TAddOperator_Form::done(int) { QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora
