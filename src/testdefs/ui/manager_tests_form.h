// The test file manager TForm_ManagerTests: the sections of one test definitions file (the
// guest's, an operator's or any file) copied into another, into every user's file, or into a
// new file. It works on the files as sections of lines and never through the test table; after
// a copy the program reads its own test file again. In import mode (the /ImportTests option) it
// opens on the import file with every section chosen and every user's file as the target.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/ui/file_dialog_component.h"
#include "testdefs/test_management_texts.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/ui/test_editor_widgets.h"

namespace lumora::ui {

struct ManagerTestsHooks {
    TestsFileContext* TestsFile = nullptr;   // the program's own test definitions file
    // The program reads its own test file again (and writes it when it was missing).
    std::function<void()> ReadOwnTests;
    AskHook Ask;
    std::function<QString(const FileDialogComponent& dialog)> ChooseOpenFile;
    std::function<QString(const FileDialogComponent& dialog)> ChooseSaveFile;
    std::function<void()> ShowWaitWindow;
    std::function<void()> CloseWaitWindow;
    std::filesystem::path LanguageFile;
    std::string Operators;  // CR-LF list of operator names
    std::string ResultDir;
    std::string Test_Exist0_str, Test_Exist1_str, Test_Exist2_str, Test_Limit_str;
    int IdLang = 0;
    QFont InterfaceFont;
};

class TForm_ManagerTests : public ActivatedDialog {
    Q_OBJECT
public:
    TForm_ManagerTests(QWidget* parent, ManagerTestsHooks hooks);

    std::string SourceFile, TargetFile;
    std::vector<std::string> SourceMarks, TargetMarks;
    bool CopyForAll = false;
    bool ImportMode = false;
    std::string ImportFile;
    // A copy was refused or failed since the form opened (the import's exit status).
    bool CopyFailed = false;
    // Some copy wrote a file.
    bool CopyWritten = false;

    void LoadSource(int a);
    void LoadTarget(int a);
    void UpdateCopyButtons();
    void ShowTargetCount();

    void FormShow() override;
    void FormActivate() override;
    void Source_ListCloseUp();
    void Target_ListCloseUp();
    void IN_BoxMouseUp();
    void IN_BoxClickCheck();
    void Checked_ALLClick();
    void None_CheckedClick();
    void Copy_TestClick();
    void Copy_ALLTestClick();
    void Cancel_ButtonClick();
    void Timer1Timer();
    void Timer2Timer();

    EditorComboBox *Source_List, *Target_List;
    QListWidget *IN_Box, *OUT_Box;
    QToolButton *Copy_Test, *Copy_ALLTest, *Checked_ALL, *None_Checked;
    QLabel *Label_Source, *Label_Target, *Source, *Label_FileName;
    QWidget *Panel_Source, *Panel_Target;
    QProgressBar* ProgressBar;
    FileDialogComponent *OpenDialog, *SaveDialog;
    QPushButton* Cancel_Button;
    QTimer *Timer1, *Timer2;

    // Entries of the lists.
    int OperatorCount() const { return static_cast<int>(operators_.size()); }
    int FromFileEntry() const { return OperatorCount() + 1; }    // last of Source_List
    int ForAllUsersEntry() const { return OperatorCount() + 1; }  // second to last of Target_List
    int ToFileEntry() const { return OperatorCount() + 2; }       // last of Target_List

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    std::filesystem::path EntryFile(int entry, bool target);
    bool LoadInto(const std::filesystem::path& file, QListWidget* box, std::vector<std::string>& marks, bool checkable);
    std::vector<bool> ChosenSections() const;
    ExistingSectionAnswer AskExisting(const CheckedSection& section);
    SectionCopyTexts CopyTexts() const;
    void AfterCopies();
    void PaintSection(QPainter* painter, const QStyleOptionViewItem& option, const QListWidget* box,
                      const std::vector<std::string>& marks, int row);
    void PaintEntry(QPainter* painter, const QStyleOptionViewItem& option, const EditorComboBox* list, int row);

    ManagerTestsHooks hooks_;
    TestManagementTexts texts_;
    std::vector<std::string> operators_;
    bool rereadOwed_ = false;
};

}  // namespace lumora::ui
