/*
 * Runs the dialog that lists the tests and the small dialog that names a new one, both on the
 * working copy EditTest_Test_Table. The constructor fills the copy and the list; after that row i
 * has to stay entry i, so both are always changed together. New, Copy and Delete alter the copy,
 * and Save commits it to the file through CommitTestEdits. A failed save keeps the dialog open
 * with its changes. On closing, done turns EditTest_OpenEditor and the current row into
 * editResult_, the number of the test to edit or -1.
 */
#include "testdefs/ui/edit_test_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <unistd.h>

#include "platform/codepage.h"
#include "platform/ui/qt_text.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "testdefs/test_editor.h"
#include "testdefs/test_list.h"
#include "testdefs/ui/test_editor_widgets.h"

namespace lumora::ui {

// Tells done whether the editor is to follow. Edit_ButtonClick sets it before saving and clears it
// again if the dialog stays open; construction and Cancel clear it too.
bool EditTest_OpenEditor = false;

namespace {

QToolButton* SpeedButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(U(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(26);
    // Expanding in width makes the buttons of the column equally wide whatever their captions.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// The file can take a save: writable when it exists, its folder writable when it does not (the
// check creates nothing, so a missing file stays missing for the reader and the writer).
bool CanSave(const std::filesystem::path& file) {
    std::error_code ec;
    // With ec the call does not throw; an error counts as a missing file and leads on to the
    // folder check.
    if (std::filesystem::exists(file, ec)) return IsWritableTestsFile(file);
    // A bare name such as "tests.ini" has an empty parent path and means the current folder.
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

TEditTest_Form::TEditTest_Form(QWidget* parent, EditTestHooks hooks)
    : ActivatedDialog(parent), hooks_(std::move(hooks)), texts_(BuiltInTestManagementTexts()) {
    setObjectName(kEditTestFormName);
    setWindowTitle(U("Редактировать тест"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QHBoxLayout(this);
    List_Test = new QListWidget(this);
    List_Test->setObjectName("List_Test");
    List_Test->setMinimumSize(420, 420);
    // PaintItem takes versions and icons from the working copy by row number, so the list items
    // need to hold nothing but the name.
    List_Test->setItemDelegate(new PaintedItemDelegate(
        List_Test, [this](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintItem(p, o, row); },
        [](int) { return 16; }));
    layout->addWidget(List_Test, 1);
    auto* buttons = new QVBoxLayout;
    Edit_Button = SpeedButton(this, "Edit_Button", "Редактировать текущий тест");
    New_Button = SpeedButton(this, "New_Button", "Создать новый тест");
    Copy_Button = SpeedButton(this, "Copy_Button", "Копировать текущий тест");
    Delete_Button = SpeedButton(this, "Delete_Button", "Удалить текущий тест");
    Ok_Button = SpeedButton(this, "Ok_Button", "Ok");
    Cancel_Button = SpeedButton(this, "Cancel_Button", "Exit");
    for (QToolButton* b : {Edit_Button, New_Button, Copy_Button, Delete_Button}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);
    // Stays off until Copy or Delete has left a change to save. New does not need it, because it
    // saves at once through Edit_ButtonClick.
    Ok_Button->setEnabled(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(250);
    Timer1->setSingleShot(true);

    // Edit and Ok share one handler; the button passed in decides whether the editor follows.
    connect(Edit_Button, &QToolButton::clicked, this, [this] { Edit_ButtonClick(Edit_Button); });
    connect(Ok_Button, &QToolButton::clicked, this, [this] { Edit_ButtonClick(Ok_Button); });
    connect(New_Button, &QToolButton::clicked, this, &TEditTest_Form::New_ButtonClick);
    connect(Copy_Button, &QToolButton::clicked, this, &TEditTest_Form::Copy_ButtonClick);
    connect(Delete_Button, &QToolButton::clicked, this, &TEditTest_Form::Delete_ButtonClick);
    connect(Cancel_Button, &QToolButton::clicked, this, &TEditTest_Form::Cancel_ButtonClick);
    connect(List_Test, &QListWidget::itemDoubleClicked, this, &TEditTest_Form::List_TestDblClick);
    connect(Timer1, &QTimer::timeout, this, &TEditTest_Form::Timer1Timer);

    // Construction: the working copy and the list, in the table's order (list entry i is
    // always entry i).
    EditTest_OpenEditor = false;
    // The caller's table takes precedence over the program-wide one. The clamp keeps the copy
    // within MaxTests entries and turns a negative count into 0.
    const int count = std::clamp<int>(hooks_.Tests ? hooks_.TestCount : Count_Test, 0, MaxTests);
    EditTest_Test_Table.CopyFrom(hooks_.Tests ? *hooks_.Tests : Test_Table, count);
    for (int i = 0; i < count; ++i) List_Test->addItem(Q(EditTest_Test_Table[i].Name_Test));
    // The last test cannot be deleted; Delete_ButtonClick checks the same limit itself.
    Delete_Button->setEnabled(count > 1);
    UpdateListLimits();
}

// New and Copy both add an entry, so both go off when the table is full. Has to be called after
// every insertion and removal.
void TEditTest_Form::UpdateListLimits() {
    const bool room = List_Test->count() < MaxTests;
    New_Button->setEnabled(room);
    Copy_Button->setEnabled(room);
}

void TEditTest_Form::FormShow() {
    // Replaces the built-in texts from the constructor; the later dialogs and messages read
    // texts_.
    texts_ = LoadTestManagementTexts(hooks_.LanguageFile);
    LocalizeForm(this, hooks_.LanguageFile);
    // Comes after LocalizeForm, so the caption from texts_ is the one that stays.
    setWindowTitle(Q(texts_.EditTest_Caption));
    // The top entry is chosen as the window appears.
    if (List_Test->count() > 0 && List_Test->currentRow() < 0) List_Test->setCurrentRow(0);
}

void TEditTest_Form::FormActivate() {
    if (!hooks_.FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(hooks_.FontName);
        setFont(f);
    }
    // Each activation starts the delay again, so the check in Timer1Timer is repeated whenever the
    // window becomes active.
    Timer1->start();
}

// Runs 250 ms after activation. It first allows editing by double click, then checks that the
// tests file can take a save; if not, it says so and cancels the dialog before the user puts work
// into it. Without a tests file there is nothing to check.
void TEditTest_Form::Timer1Timer() {
    Timer1->stop();
    EditAllowed = true;
    if (!hooks_.TestsFile) return;
    // Checks the file the table was read from, and the target path only when none is recorded.
    const std::filesystem::path file = hooks_.TestsFile->TestsFilePath.empty() ? TestsFileTarget(*hooks_.TestsFile)
                                                                               : hooks_.TestsFile->TestsFilePath;
    if (CanSave(file)) return;
    Ask(Q(file.string() + " - " + texts_.OnlyRead_str), QMessageBox::Warning, QMessageBox::Ok);
    Cancel_ButtonClick();
}

QMessageBox::StandardButton TEditTest_Form::Ask(const QString& text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return AskBox(hooks_.Ask, this, Q(texts_.Attention_str), text, icon, buttons, defaultButton);
}

// A hook stands in for exec, and its return value is used like CloseResult: 1 means the test was
// added, and other values mean it was not.
int TEditTest_Form::RunNameDialog(TNewNameTest_Form& dialog) {
    if (hooks_.RunNameDialog) return hooks_.RunNameDialog(dialog);
    dialog.exec();
    return dialog.CloseResult;
}

// Paints one row from left to right: kind icon at 1, seal at 20, name from 40, version at the
// right edge. The name comes from the list item and the rest from the working copy.
void TEditTest_Form::PaintItem(QPainter* p, const QStyleOptionViewItem& o, int row) {
    const bool selected = o.state & QStyle::State_Selected;
    const QRect r = o.rect;
    p->fillRect(r, selected ? kListSelected : kListBackground);
    // The background is already filled here, so a row outside the list is left blank and does not
    // index the table.
    if (row < 0 || row >= List_Test->count()) return;
    const TEST_INFO& t = EditTest_Test_Table[row];
    p->setPen(selected ? Qt::white : Qt::black);
    QFont font = o.font;
    p->setFont(font);
    p->drawText(r.adjusted(40, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                List_Test->item(row)->text());
    // setPointSizeF needs a positive size, and pointSizeF returns -1 for a font sized in pixels;
    // hence the lower bound of 1.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    p->setFont(font);
    p->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, " " + Q(t.Version_Test));
    if (t.Sign_State == SignVerified)
        p->drawPixmap(r.left() + 20, r.top(), EditorImage(SealImage(selected, hooks_.IdLang != 0)));
    if (t.Multi_Test) p->drawPixmap(r.left() + 1, r.top(), EditorImage(kMultiTestIcon));
    const int icon = KindIconOfTest(t.Type_Analysis);
    if (icon >= 0) p->drawPixmap(r.left() + 1, r.top(), EditorImage(icon));
}

// Returns true only after the file was written; on false the working copy still holds the edits.
// The number of list rows is the number of entries handed over.
bool TEditTest_Form::Save() {
    if (!hooks_.TestsFile) return false;
    const int n = List_Test->count();
    TestEditorCommitResult result = CommitTestEdits(*hooks_.TestsFile, Test_Table, Count_Test, EditTest_Test_Table, n,
                                                    hooks_.TestsFile->ReportFormList, nullptr);
    if (result.ChangedOnDisk) {
        // Another program saved the file after it was read: only the user may overwrite it.
        const TestEditorTexts editorTexts = LoadTestEditorTexts(hooks_.LanguageFile);
        if (Ask(Q(FormatMessage(editorTexts.ChangedOnDiskAsk_str, result.FilePath)), QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
        // The second attempt carries the stamp of the state the user was asked about. If the file
        // changes once more in between, the consent no longer fits, and the outcome is reported
        // below instead of asked again.
        result = CommitTestEdits(*hooks_.TestsFile, Test_Table, Count_Test, EditTest_Test_Table, n,
                                 hooks_.TestsFile->ReportFormList, nullptr, {true, result.DiskStamp});
    }
    for (const auto& warning : result.Warnings) Ask(Q(warning), QMessageBox::Warning, QMessageBox::Ok);
    if (!result.Written) {
        if (!result.ChangedOnDisk || !result.Message.empty()) Ask(Q(result.Message), QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    // Called after a successful write only, when the table and the file have already been updated.
    if (hooks_.TestsWritten) hooks_.TestsWritten();
    return true;
}

void TEditTest_Form::Edit_ButtonClick(QObject* sender) {
    // Every sender but Ok_Button asks for the editor, including New_Button. The flag must be set
    // before done, which reads it.
    EditTest_OpenEditor = sender != Ok_Button;
    setCursor(Qt::WaitCursor);
    const bool saved = Save();
    unsetCursor();
    // Nothing saved: the dialog stays with its changes. Edit without a chosen test saves and
    // stays, since there is no test to edit.
    if (!saved || (EditTest_OpenEditor && List_Test->currentRow() < 0)) {
        EditTest_OpenEditor = false;
        return;
    }
    done(QDialog::Accepted);
}

void TEditTest_Form::New_ButtonClick() {
    TNewNameTest_Form dialog(*this);
    // A negative index makes Ok_ButtonClick build an empty record instead of a copy.
    dialog.SourceIndex = -1;
    const int result = RunNameDialog(dialog);
    List_Test->viewport()->update();
    // InsertTest has made the new test the current row, so saving here goes straight on to the
    // editor with that test.
    if (result == 1) Edit_ButtonClick(New_Button);
}

void TEditTest_Form::Copy_ButtonClick() {
    const int s = List_Test->currentRow();
    if (s < 0 || s >= List_Test->count()) return;
    // A damaged test is kept as the raw lines of its section, so there are no usable fields to
    // copy.
    if (!EditTest_Test_Table[s].Damage.empty()) {
        Ask(Q(FormatMessage(texts_.CopyDamaged_str, EditTest_Test_Table[s].Name_Test)), QMessageBox::Warning,
            QMessageBox::Ok);
        return;
    }
    TNewNameTest_Form dialog(*this);
    // Ok_ButtonClick ignores the check mark while the box is disabled; a copy takes its mode from
    // the source.
    dialog.MultiTest_Check->setEnabled(false);
    dialog.SourceIndex = s;
    dialog.Edit1->setText(Q(EditTest_Test_Table[s].Name_Test));
    const int result = RunNameDialog(dialog);
    List_Test->viewport()->update();
    // Unlike a new test, a copy stays in the working copy until the user presses Ok or Edit.
    if (result == 1) Ok_Button->setEnabled(true);
}

void TEditTest_Form::Delete_ButtonClick() {
    const int n = List_Test->count();
    const int s = List_Test->currentRow();
    if (n < 2 || s < 0 || s >= n) return;
    const std::string name = EditTest_Test_Table[s].Name_Test;
    if (Ask(Q(texts_.DeleteTest_str), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Members of the name that mean another version of it stay.
    if (!EditTest_Test_Table[s].Multi_Test && MembersOfNameMean(EditTest_Test_Table, n, name, s)) {
        for (int i : MultiTestsWithMember(EditTest_Test_Table, n, name, s)) {
            const std::string text = texts_.Attention_Test_str + " " + name + " " + texts_.tmp0_str + " " +
                                     EditTest_Test_Table[i].Name_Test + "!\r\n\t" + texts_.DeleteTest_str;
            if (Ask(Q(text), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
            EditTest_Test_Table[i].Multi_Text = MemberListWithout(EditTest_Test_Table[i].Multi_Text, name);
        }
    }
    // takeItem hands the item over to the caller, so it has to be deleted here. RemoveTestEntry
    // gets n, the number of entries before the removal.
    delete List_Test->takeItem(s);
    RemoveTestEntry(EditTest_Test_Table, n, s);
    // With three rows, deleting row 1 selects the test that moved up into row 1, and deleting row
    // 2 selects row 1.
    List_Test->setCurrentRow(s < List_Test->count() ? s : s - 1);
    List_Test->setFocus();
    Delete_Button->setEnabled(List_Test->count() > 1);
    Ok_Button->setEnabled(true);
    UpdateListLimits();
}

void TEditTest_Form::Cancel_ButtonClick() {
    // Cleared before done, which would otherwise report a test to edit.
    EditTest_OpenEditor = false;
    done(QDialog::Rejected);
}

void TEditTest_Form::List_TestDblClick() {
    // Ignored until Timer1Timer has run once.
    if (EditAllowed) Edit_ButtonClick(Edit_Button);
}

void TEditTest_Form::done(int result) {
    // Rows count from 0 and the result from 1, so the first test gives 1; -1 means no editor.
    editResult_ = EditTest_OpenEditor && List_Test->currentRow() >= 0 ? List_Test->currentRow() + 1 : -1;
    // Stops a pending check from showing its message after the dialog has closed.
    Timer1->stop();
    QDialog::done(result);
}

// Adds the record at place p, where p equal to n appends, and selects it. The record must not be a
// reference into EditTest_Test_Table, since the entries are moved before it is copied. The table
// changes before the list, because selecting a row may paint it from the table. Enabling Ok is
// left to the caller.
void TEditTest_Form::InsertTest(int p, const TEST_INFO& record) {
    const int n = List_Test->count();
    if (n >= MaxTests || p < 0 || p > n) return;
    MakeRoomForTest(EditTest_Test_Table, n, p);
    EditTest_Test_Table[p] = record;
    List_Test->insertItem(p, Q(record.Name_Test));
    List_Test->setCurrentRow(p);
    Delete_Button->setEnabled(List_Test->count() > 1);
    UpdateListLimits();
}

// The new-name dialog.

TNewNameTest_Form::TNewNameTest_Form(TEditTest_Form& list) : ActivatedDialog(&list), list_(list) {
    setObjectName(kNewNameTestFormName);
    setWindowTitle(U("Введите имя нового теста"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(320);
    QPalette palette = Edit1->palette();
    palette.setColor(QPalette::Base, kListBackground);
    Edit1->setPalette(palette);
    MultiTest_Check = new QCheckBox(U("многотестовый режим"), this);
    MultiTest_Check->setObjectName("MultiTest_Check");
    Ok_Button = new QPushButton("Ok", this);
    Ok_Button->setObjectName("Ok_Button");
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");
    // Without automatic default buttons the Enter key is left to eventFilter.
    Ok_Button->setAutoDefault(false);
    Cancel_Button->setAutoDefault(false);
    Ok_Button->setEnabled(false);
    layout->addWidget(Edit1);
    layout->addWidget(MultiTest_Check);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Ok_Button);
    row->addWidget(Cancel_Button);
    layout->addLayout(row);
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &TNewNameTest_Form::Edit1Change);
    connect(MultiTest_Check, &QCheckBox::clicked, this, &TNewNameTest_Form::MultiTest_CheckClick);
    connect(Ok_Button, &QPushButton::clicked, this, &TNewNameTest_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TNewNameTest_Form::Cancel_ButtonClick);
}

void TNewNameTest_Form::FormShow() {
    const EditTestHooks& hooks = list_.Hooks();
    LocalizeForm(this, hooks.LanguageFile);
    // The title from the texts is set only when IdLang is not 0.
    if (hooks.IdLang != 0) setWindowTitle(Q(list_.Texts().NewName_Caption));
    if (!hooks.FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(hooks.FontName);
        setFont(f);
    }
    // The name field opens selected, as an edit does when it is entered: typing replaces the
    // copied test's name.
    Edit1->selectAll();
}

// A name made of blanks alone does not enable Ok.
void TNewNameTest_Form::Edit1Change() { Ok_Button->setEnabled(!TrimText(Edit1->text().toStdString()).empty()); }

bool TNewNameTest_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (Ok_Button->isEnabled()) {
                Ok_Button->setFocus();
                Ok_ButtonClick();
            }
            // Enter is consumed even while Ok is disabled, so it does not travel on to the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TNewNameTest_Form::MultiTest_CheckClick() { (Ok_Button->isEnabled() ? Ok_Button : Cancel_Button)->setFocus(); }

// Checks the name, settles the version, builds the record and inserts it into the list dialog's
// working copy. A return before the last lines leaves the dialog open for another try.
void TNewNameTest_Form::Ok_ButtonClick() {
    const EditTestHooks& hooks = list_.Hooks();
    const TestManagementTexts& texts = list_.Texts();
    const QString title = Q(hooks.IdLang != 0 ? texts.Attention_str : texts.NewName_Title);
    auto ask = [&](const std::string& text, QMessageBox::StandardButtons buttons) {
        return AskBox(hooks.Ask, this, title, Q(text), QMessageBox::Warning, buttons);
    };
    const std::string typed = Edit1->text().toStdString();
    const std::string name = TrimText(typed);
    if (name.empty() || !hooks.TestsFile) return;
    // The tests file is stored in code page 1251, so a character without a form there would be
    // lost on saving.
    if (platform::Utf8To1251(typed).lossy) {
        ask(FormatMessage(texts.NameCodePage_str, typed), QMessageBox::Ok);
        return;
    }
    const int n = list_.Count();
    std::string version = "v1.0";
    // A name in use is allowed after a Yes, but with the next version, because name and version
    // together form the section name and must be unique in the file.
    if (TestNameTaken(EditTest_Test_Table, n, name)) {
        if (ask(texts.TestExist_str, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
        version = NextTestVersion(EditTest_Test_Table, n, name);
    }
    const TEST_INFO record =
        SourceIndex >= 0 && SourceIndex < n
            ? CopiedTestRecord(EditTest_Test_Table[SourceIndex], typed, version)
            : NewTestRecord(typed, version, MultiTest_Check->isChecked() && MultiTest_Check->isEnabled(), *hooks.TestsFile);
    list_.InsertTest(PlaceOfNewTest(EditTest_Test_Table, n, typed, version), record);
    // Must be set before done, which does nothing while CloseResult is 0.
    CloseResult = 1;
    done(QDialog::Accepted);
}

void TNewNameTest_Form::Cancel_ButtonClick() {
    CloseResult = 2;
    done(QDialog::Rejected);
}

// Escape and the window's close button also arrive here, through reject, and are ignored while
// CloseResult is 0. The dialog's result is thus 1 for Ok and 2 for Cancel, not Qt's own Rejected
// value.
void TNewNameTest_Form::done(int result) {
    // The dialog ends only through Ok or Cancel; its result is CloseResult.
    if (CloseResult == 0) return;
    (void)result;
    QDialog::done(CloseResult);
}

}  // namespace lumora::ui
