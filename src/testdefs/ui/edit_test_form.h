// The test list dialog TEditTest_Form: every test of the test table with its version, kind icon
// and seal, on a working copy (EditTest_Test_Table) where tests are deleted, copied and made;
// Ok saves the list, Edit and New save it and hand the chosen test to the test editor. The
// new-name dialog TNewNameTest_Form asks the name of a new test or of a copy and puts the test
// into the list.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <string>

#include "testdefs/test_management_texts.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/ui/test_editor_widgets.h"

namespace lumora::ui {

class TNewNameTest_Form;

// What the dialogs take from the main window and what they ask of it.
struct EditTestHooks {
    TestsFileContext* TestsFile = nullptr;  // the protocol frame's test definitions file
    // The tests the list starts from (the file as read for it); Test_Table when not given.
    const TestTable* Tests = nullptr;
    int TestCount = 0;
    std::function<void()> TestsWritten;     // the frame refills its test list
    // Message boxes (tests answer them).
    AskHook Ask;
    // Runs the new-name dialog modally (tests fill and close it); exec() when not set.
    std::function<int(TNewNameTest_Form& dialog)> RunNameDialog;
    std::filesystem::path LanguageFile;
    int IdLang = 0;
    QString FontName;
};

// The dialog closes with a request to edit the selected test (set by Edit and a successful New).
extern bool EditTest_OpenEditor;

class TEditTest_Form : public ActivatedDialog {
    Q_OBJECT
public:
    // Fills the working copy and the list from the hooks' tests (Test_Table when none).
    TEditTest_Form(QWidget* parent, EditTestHooks hooks);

    // Modal result: selected index + 1 with EditTest_OpenEditor, else -1.
    int EditResult() const { return editResult_; }
    const TestManagementTexts& Texts() const { return texts_; }
    const EditTestHooks& Hooks() const { return hooks_; }
    int Count() const { return List_Test->count(); }

    // Handlers.
    void FormShow() override;
    void FormActivate() override;
    void Timer1Timer();
    void Edit_ButtonClick(QObject* sender);
    void New_ButtonClick();
    void Copy_ButtonClick();
    void Delete_ButtonClick();
    void Cancel_ButtonClick();
    void List_TestDblClick();

    // The new-name dialog's insertion: the name at index p of the list, the record at entry p
    // of the working table (the entries from p on moving up).
    void InsertTest(int p, const TEST_INFO& record);
    // New and Copy are offered while the list holds fewer than 384 tests.
    void UpdateListLimits();

    QListWidget* List_Test;
    QToolButton *Edit_Button, *New_Button, *Copy_Button, *Delete_Button, *Ok_Button, *Cancel_Button;
    QTimer* Timer1;
    bool EditAllowed = false;

protected:
    void done(int result) override;

private:
    void PaintItem(QPainter* painter, const class QStyleOptionViewItem& option, int row);
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    int RunNameDialog(TNewNameTest_Form& dialog);
    bool Save();

    EditTestHooks hooks_;
    TestManagementTexts texts_;
    int editResult_ = -1;
};

class TNewNameTest_Form : public ActivatedDialog {
    Q_OBJECT
public:
    TNewNameTest_Form(TEditTest_Form& list);

    int SourceIndex = -1;  // the test copied; -1 for a new test
    int CloseResult = 0;   // 0 nothing done, 1 a test was added, 2 cancelled

    void FormShow() override;
    void FormActivate() override {}
    void Edit1Change();
    void MultiTest_CheckClick();
    void Ok_ButtonClick();
    void Cancel_ButtonClick();

    QLineEdit* Edit1;
    QPushButton *Ok_Button, *Cancel_Button;
    QCheckBox* MultiTest_Check;

protected:
    void done(int result) override;
    void reject() override { Cancel_ButtonClick(); }  // Esc is Cancel
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TEditTest_Form& list_;
};

}  // namespace lumora::ui
