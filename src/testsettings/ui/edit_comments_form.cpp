/*
 * Shows a comment list in a grid and passes every change to a CommentsEditor, which holds the real
 * state. The grid and the line edit are only views: the buttons change the editor and ShowList
 * then redraws both, while typing updates the current entry and its cell directly. The form works
 * on its own copy of the entries, so the opener has to fetch the result through Editor() after the
 * dialog is accepted. Entry 0 is the default one and is kept from being chosen or deleted here.
 */
#include "testsettings/ui/edit_comments_form.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

TForm_EditComments::TForm_EditComments(QWidget* parent, std::vector<std::string> entries, const std::vector<int>& rowComments)
    : QDialog(parent), editor_(std::move(entries), rowComments) {
    setObjectName("Form_EditComments");
    setWindowTitle(QString::fromUtf8("Редактор комментариев "));
    Grid = ui::Named(new QTableWidget(this), "Grid");
    Grid->setColumnCount(1);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells are not edited in place; text changes go through Edit_Comments so that the editor
    // hears of them.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Edit_Comments = ui::Named(new QLineEdit(this), "Edit_Comments");
    Button_Up = ui::NamedButton(this, "Button_Up", "▲");
    Button_Up->setToolTip(QString::fromUtf8("Переместить текщую запись вверх"));
    Button_Down = ui::NamedButton(this, "Button_Down", "▼");
    Button_Down->setToolTip(QString::fromUtf8("Переместить текщую запись вниз"));
    Button_Insert = ui::NamedButton(this, "Button_Insert", "+");
    Button_Insert->setToolTip(QString::fromUtf8("Добавить запись"));
    Button_Delete = ui::NamedButton(this, "Button_Delete", "-");
    Button_Delete->setToolTip(QString::fromUtf8("Удалить запись"));
    Button_ok = ui::NamedButton(this, "Button_ok", "Применить");
    Button_Cancel = ui::NamedButton(this, "Button_Cancel", "Отмена");
    auto* layout = new QGridLayout(this);
    layout->addWidget(Grid, 0, 0, 4, 1);
    layout->addWidget(Button_Up, 0, 1);
    layout->addWidget(Button_Down, 1, 1);
    layout->addWidget(Button_Insert, 2, 1);
    layout->addWidget(Button_Delete, 3, 1);
    layout->addWidget(Edit_Comments, 4, 0, 1, 2);
    layout->addLayout(ui::ButtonRow(Button_ok, Button_Cancel), 5, 0, 1, 2);
    resize(460, 420);
    // A move to row 0 is sent back to the current entry, or to row 1 if the current one is 0: from
    // row 3 a click on row 0 returns to 3. The inner setCurrentCell raises this signal again, and
    // that second call does the selecting. A list with row 0 alone has nowhere to go and falls
    // through to Select.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row == 0 && Grid->rowCount() > 1) {
            Grid->setCurrentCell(std::max(editor_.Current(), 1), 0);  // the default entry cannot be chosen
            return;
        }
        if (editor_.Select(row)) Edit_Comments->setText(QString::fromStdString(editor_.Entries()[static_cast<std::size_t>(row)]));
    });
    // textEdited fires for the user's typing but not for setText, so filling the field from the
    // code does not write back into the editor.
    connect(Edit_Comments, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.Type(text.toStdString());
        // The cell takes its text from the editor, not from the field, and so shows what the
        // editor holds.
        if (QTableWidgetItem* item = Grid->item(editor_.Current(), 0))
            item->setText(QString::fromStdString(editor_.Entries()[static_cast<std::size_t>(editor_.Current())]));
    });
    connect(Edit_Comments, &QLineEdit::returnPressed, Grid, [this] { Grid->setFocus(); });
    connect(Button_Up, &QPushButton::clicked, this, &TForm_EditComments::Button_UpClick);
    connect(Button_Down, &QPushButton::clicked, this, &TForm_EditComments::Button_DownClick);
    connect(Button_Insert, &QPushButton::clicked, this, &TForm_EditComments::Button_InsertClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TForm_EditComments::Button_DeleteClick);
    connect(Button_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_EditComments::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    ui::LocalizeForm(this, MainForm().LanguageFile);
    ui::TakeFormCaption(this, true);
    ShowList();
}

void TForm_EditComments::ShowList() {
    const auto& entries = editor_.Entries();
    // Resizing and setting the current cell would otherwise raise currentCellChanged and change
    // the editor's selection in the middle of the rebuild. As the handler is silent here, the
    // field has to be filled by hand at the end.
    const QSignalBlocker block(Grid);
    Grid->setRowCount(static_cast<int>(entries.size()));
    for (int i = 0; i < Grid->rowCount(); ++i) {
        auto* item = new QTableWidgetItem(QString::fromStdString(entries[static_cast<std::size_t>(i)]).trimmed());
        item->setTextAlignment(Qt::AlignCenter);
        if (i == 0) {
            item->setForeground(QColor(Qt::gray));
            // Enabled but not selectable, so the default entry is readable yet never highlighted.
            item->setFlags(Qt::ItemIsEnabled);
        }
        // The grid takes ownership of the item and deletes the one it replaces.
        Grid->setItem(i, 0, item);
    }
    const int current = editor_.Current();
    Grid->setCurrentCell(current, 0);
    // With the default entry current the field stays empty instead of offering its text for
    // editing.
    Edit_Comments->setText(current > 0 ? QString::fromStdString(entries[static_cast<std::size_t>(current)]) : QString());
}

// The list is redrawn only if the entry moved; the focus returns to the grid in both cases, so the
// arrow keys go on working.
void TForm_EditComments::Button_UpClick() {
    if (editor_.Up()) ShowList();
    Grid->setFocus();
}

void TForm_EditComments::Button_DownClick() {
    if (editor_.Down()) ShowList();
    Grid->setFocus();
}

void TForm_EditComments::Button_InsertClick() {
    if (!editor_.Insert()) return;
    ShowList();
    Edit_Comments->setFocus();
    // With the whole text selected, the first key typed replaces it.
    Edit_Comments->selectAll();
}

void TForm_EditComments::Button_DeleteClick() {
    // Checked before the question, so the user is not asked about a deletion that cannot happen:
    // with two entries and current 1 the question appears, with current 0 nothing does.
    if (editor_.Entries().size() <= 1 || editor_.Current() < 1) return;
    const QString question =
        QString::fromUtf8("Вы собираетесь удалить текущую запись из списка комментариев! Продолжить?");
    // Closing the box without an answer counts as No.
    const bool yes = AskDelete ? AskDelete(question)
                               : QMessageBox::warning(this, QString::fromUtf8("Внимание!"), question,
                                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    if (editor_.Delete()) ShowList();
    Grid->setFocus();
}

}  // namespace lumora
