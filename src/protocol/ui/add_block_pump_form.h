// The add-test dialog TAddBlockPump_Form: the operator chooses a test (with a filter by test
// type), sees its analysis type, dyes, roles, tube kinds, standards and components, sets the
// counts, optionally names a result file with the standard values, and places the block of
// tubes into the protocol frame (OK once, Apply any number of times).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <array>
#include <functional>
#include <string>

#include "protocol/add_test_choice.h"
#include "protocol/tube_block.h"
#include "shell/ui/file_dialog_component.h"
#include "testdefs/test_info.h"

namespace lumora {

class TCreate_Protocol;

// Left edge of the multi-test and kind icons in an item of the test list (the seal stands at 4,
// the name at 40).
inline constexpr int kKindIconLeft = 22;

// The dialog's working copy of the test table (lives for the program run; refreshed by every
// construction, never copied back).
extern TestTable AddBlock_Test_Table;

class TAddBlockPump_Form : public QDialog {
    Q_OBJECT
public:
    explicit TAddBlockPump_Form(TCreate_Protocol* frame, QWidget* parent = nullptr);
    ~TAddBlockPump_Form() override;

    // Controls.
    QComboBox *Box_TestName, *Type_ShowTest, *Type_ANALYSIS, *Fluor_standart;
    QPlainTextEdit* Test_manual;
    std::array<QLabel*, 5> PaintBox;  // PaintBox_Fam, _Hex, _Rox, _Cy5, _Cy55
    std::array<QComboBox*, 5> Box_Fluor;  // Box_Fam, Box_Hex, Box_Rox, Box_Cy5, Box_Cy55
    QListWidget* Box_TypePump;
    QLineEdit *Edit_NumSample, *Edit_NumCopySample, *Edit_NumStandart, *Edit_NumCopyStandart, *Edit_NumKplus,
        *Edit_NumKminus;
    QSpinBox *UpDown_NumSample, *UpDown_NumCopySample, *UpDown_NumStandart, *UpDown_NumCopyStandart, *UpDown_NumKplus,
        *UpDown_NumKminus;
    QLabel *Label_MultiTest, *Label_MultiTest_Kplus, *Label_MultiTest_Kminus;
    QTableWidget* Standart_Grid;
    QCheckBox* Box_AdditionalStandart;
    QPushButton* Open_AddStandart;
    QLabel* Name_AddStandart;
    QFrame* Bevel1;
    ui::FileDialogComponent* OpenDialog_add;
    QGroupBox* Group_MultiTest;
    QListWidget* List_MultiTest;
    QToolButton* More_Button;
    QPushButton *Ok_Button, *Apply_Button, *Cancel_Button;
    QWidget *Panel1, *DetailPanel;

    // Members of the design.
    std::vector<int> TestRowMap;  // test index of each item of Box_TestName
    bool IsMultiTest = false;
    int ComponentCount = 0;
    int MultiTestIndex = -1;
    int TargetGrid = -1;
    int LastTestItem = 0;
    bool Applied = false;
    bool TestAllowed = true;
    std::string briefly_str, in_Detail_str, Box_Fam_str, TitulGrid_str, Specific_str, IC_str;
    // The standards file chosen with Open_AddStandart.
    std::string AddStandardFile;

    // The dialog-wide values (kept between openings).
    static bool BlockAdded;
    static bool TestChangeable;

    // Handlers.
    void FormShow();
    void More_ButtonClick();
    void Type_TestClick(int filter);
    void Box_TestNameSelect();
    void Box_TestNameCloseUp();
    void Box_TypePumpClick();
    void Type_ANALYSISCloseUp();
    void UpDown_NumStandartClick();
    // Selecting or pressing a cell of the standards grid.
    void Standart_GridSelectCell();
    void Fluor_standartCloseUp();
    void Box_AdditionalStandartClick();
    void Open_AddStandartClick();
    void Ok_ButtonClick();
    void Apply_ButtonClick();
    void Cancel_ButtonClick();
    // PlaceTubeBlock with the dialog's choices; false when the block was refused (shown).
    bool PlaceTubeBlock();

    // Hooks tests replace: the file dialog of Open_AddStandart, the warning boxes.
    std::function<std::string()> ChooseStandardsFile;
    std::function<void(const QString& caption, const QString& text)> ShowWarning;

    int ChosenTest() const;
    bool Detailed() const { return detailed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void FillTestList(const std::vector<int>& tests);
    void ShowTestSettings(int t);
    void UpdateCountControls();
    void LayoutStandardsGrid();
    void SetRoleItems(const QStringList& items);
    void FocusDefault();
    bool ItemAllowed(int item) const;
    std::array<bool, 4> CheckedKinds() const;
    QString Msg(const std::string& s) const { return QString::fromStdString(s); }

    TCreate_Protocol* frame_;
    bool activated_ = false;
    bool detailed_ = true;
    bool closed_ = false;
};

}  // namespace lumora
