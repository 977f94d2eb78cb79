// The program editor window TForm_Editor: the grid of levels, the block commands, the kind
// buttons and optional columns, the program chart, and the save, open and close commands over
// the ProgramEditor model. Handlers keep the editor's names and call the model.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/program_editor.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/radio_group.h"

class QScrollArea;

namespace lumora::ui {

class EditorGridView;
class EditorChartView;
class CycleOverlay;

class TForm_Editor : public QDialog {
    Q_OBJECT
public:
    // Texts come from the language file when it exists (built-in Russian texts otherwise).
    explicit TForm_Editor(QWidget* parent = nullptr, const std::filesystem::path& languageFile = {});
    ~TForm_Editor() override;

    ProgramEditor& Model() { return model_; }

    // What the caller fills before showing: the program text (Block_Code), the file path and
    // the description; for a new program also the name "example" and the volume 35.
    void SetBlockCode(const std::vector<std::string>& lines) { model_.Block_Code = lines; }
    void SetFileName(const std::string& path);
    void SetDescription(const std::string& text);
    void SetProgramName(const std::string& name);
    void SetVolume(int volume);

    // Hooks of the caller.
    std::function<void(const std::vector<std::string>& lines)> AddProgramToList;
    std::function<void(const std::string& name)> GiveNameToTestEditor;  // when a test editor is open
    std::function<std::string()> ResultDir;
    // Message boxes and file dialogs (tests answer them).
    std::function<QMessageBox::StandardButton(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons)>
        Ask;
    std::function<QString(const FileDialogComponent& dialog, const QString& fileName)> ChooseSaveFile;
    std::function<QString(const FileDialogComponent& dialog)> ChooseOpenFile;
    std::function<void()> Beep;
    // The template dialog of the new-program command (the editor's own by default); it fills
    // Block_Code and returns whether it was accepted. Without it the command stays disabled.
    std::function<bool(std::vector<std::string>& blockCode)> RunTemplateDialog;
    // The level dialogs (gradient, increment, melting step; the editor's own by default) for
    // the current cell, after the model set their values; without it the in-cell button stays
    // hidden.
    std::function<void(LevelDialogKind kind)> RunLevelDialog;

    // Handlers.
    void AddBlock_ButtonClick();
    void AddString_ButtonClick();
    void DeleteString_ButtonClick();
    void DeleteBlock_ButtonClick();
    void Type_Block_Change_MouseDown(int kind);
    void GridSetEditText(int col, int row, const QString& text);
    void Memo_CountCycleChange(const QString& text);
    void Name_ProgramChange(const QString& text);
    void Volume_pumpChange(const QString& text);
    void Exit_ButtonClick();
    void Save_ButtonClick();
    void Open_ButtonClick();
    void ToolButton4Click();
    void Timer_RunTemplateTimer();
    void Gradient_IncrClick(int col, bool ticked);
    void After_BeforeClick();
    void My_ButtonClick();
    void Chart_RedrawClick();
    void Change_MoveIncrClick();

    // Makes (col, row) the current cell through the selection rules; false when refused.
    bool SelectCell(int col, int row);
    // Repaints the grid, the controls and the chart from the model.
    void RefreshFromModel();

    // Components.
    QWidget* Panel1;
    QWidget* Panel2;
    // The scrolling column of controls beside the grid.
    QScrollArea* Panel_Side;
    QToolButton* ToolButton4;
    QToolButton* Open_Button;
    QToolButton* Save_Button;
    QToolButton* Exit_Button;
    EditorGridView* Grid;
    QLabel* Label_Name;
    QLineEdit* Name_Program;
    QLabel* Label_Description;
    QLineEdit* Description;
    QLineEdit* Volume_pump;
    QLabel* FileName;
    QPushButton* AddString_Button;
    QPushButton* AddBlock_Button;
    QPushButton* DeleteString_Button;
    QPushButton* DeleteBlock_Button;
    QRadioButton* Add_After;
    QRadioButton* Add_Before;
    QGroupBox* Type_Block;
    QRadioButton* Normal_type;
    QRadioButton* Storage_type;
    QRadioButton* Pausa_type;
    QRadioButton* CurveMelting_type;
    QCheckBox* Gradient;
    QCheckBox* Incr_Time;
    QCheckBox* Incr_Temp;
    QPushButton* Ok_Button;
    QPushButton* Cancel_Button;
    EditorChartView* Chart;
    QLineEdit* Memo_CountCycle;
    CycleOverlay* Overlay;
    QToolButton* CellButton;
    QMenu* Popup_Grid;
    QAction* AddString_Item;
    QAction* AddBlock_Item;
    QAction* DeleteString_Item;
    QAction* DeleteBlock_Item;
    QMenu* TypeBlock_Item;
    QAction* Cycle_Item;
    QAction* Pause_Item;
    QAction* Storage_Item;
    QAction* Melting_Item;
    QMenu* Popup_Chart;
    QAction* Temp_Visible;
    QAction* Time_Visible;
    QAction* Visible_GradIncr;
    QAction* Change_MoveIncr;
    RadioGroup* Panel_ChangeIncr;
    QTimer* Timer_RunTemplate;
    FileDialogComponent* SaveDialog_ToDevice;
    FileDialogComponent* OpenDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class EditorGridView;
    friend class EditorChartView;
    void FormShow();
    void FitSidePanel();
    bool FormClose();
    QMessageBox::StandardButton Message(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    void ShowNameWarnings(const std::vector<NameWarning>& warnings);
    // The save-changes question of the new-program and open commands; false: stop.
    bool AskToSaveBeforeReplacing();
    void PlaceCycleMemo();
    void UpdateControls();

    ProgramEditor model_;
    bool shown_ = false;
    bool closing_ = false;
    bool updating_ = false;
};

}  // namespace lumora::ui
