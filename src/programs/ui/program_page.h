// The amplification-program pieces of the main window's Program page: the recent-program
// combo with the chosen program's lines, path and description, the program commands, the
// program chart, the whole-program chart and the text image. The handlers keep the main
// window's names; the main window places the panel and supplies what belongs to it (the run
// panel's volume, the operator's folder, the editor, the test editor) through the hooks.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/program_drawing.h"
#include "programs/program_file.h"
#include "programs/programs_messages.h"
#include "programs/recent_programs.h"
#include "programs/ui/program_chart_view.h"
#include "programs/ui/program_text_image.h"
#include "shell/ui/file_dialog_component.h"

namespace lumora::ui {

// What the program editor is handed (TForm_Editor's Block_Code, FileName, Description,
// Name_Program and volume).
struct ProgramEditorRequest {
    std::vector<std::string> BlockCode;
    std::string FileName;
    std::string Description;
    std::string NameProgram;  // "example" for a new program
    int Volume = 0;           // 35 for a new program, 0: the editor keeps the program's own
    bool NewProgram = false;
};

class ProgramPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgramPage(QWidget* parent = nullptr);
    ~ProgramPage() override;

    // Constructor steps of the main window: My_Program.dat of the program folder (seeded with
    // the example when missing or blank), FillProgramList, item 0 chosen. A failed write of the
    // example file is given back (it is not shown).
    std::optional<std::string> LoadRecentProgramFile(const std::string& applicationDir);
    // The close: List_MyProgram back to My_Program.dat, joined with what another window wrote
    // there since this page last read or wrote it; throws platform::FileError.
    void SaveRecentProgramFile(const std::string& applicationDir);

    void FillProgramList(const std::vector<std::string>& lines);
    // Shows the chosen entry; one that no instrument can run is refused at its line of the
    // recent-program file, and nothing of it is kept or drawn.
    void List_ProgramClick();
    void AddProgramToList(const std::vector<std::string>& lines);
    void DeleteProgramFromList(int k);
    bool OpenProgramFile(const std::string& path, const std::string& text);
    // Why the last OpenProgramFile refused its program, as its box said it; empty after one
    // that took its program.
    const QString& LastProblemText() const { return lastProblemText_; }
    // Whether OpenProgramFile would take the program, without taking it: a program it would
    // refuse is told as it would tell it.
    bool ProgramOpens(const std::string& path, const std::string& text);
    void OpenProgram_ButtonClick();
    void SaveProgram_ButtonClick();
    void NewProgram_ButtonClick();
    void EditProgram_ButtonClick();
    void List_ProgramCloseUp();
    void List_ProgramChange();
    void Button_SignatureClick();
    void DeleteProgramClick() {}
    void Draw_ButtonClick();

    void DrawProgramChart();
    void DrawFullProgramChart();
    // Text-image target 0 with level v (0 marks nothing).
    void DrawProgramText(int levelNumber);

    const RecentProgramList& Recent() const { return recent_; }
    // The lines of List_CurrentProgram (what the run start uploads).
    std::vector<std::string> CurrentProgram() const;
    // The run start puts a changed program (dT normalisation, read-back) here.
    void SetCurrentProgram(const std::vector<std::string>& lines);

    // Hooks of the main window.
    std::function<int()> RunVolume;            // UpDown_Volume's position
    std::function<std::string()> ResultDir;    // the operator's result folder
    std::function<bool()> AnalysisPageActive;  // page 3 shown
    std::function<int()> RunBlockNumber;       // TMainForm::RunBlockNumber
    std::function<void(const std::string& name)> ShowTextOnDevice;
    // The program editor, shown modally; it hands a saved program back with AddProgramToList.
    std::function<void(const ProgramEditorRequest&)> RunProgramEditor;
    // After a program was opened: the open test editor's current test takes its name and text
    // (lines joined by ";"); nothing when no test editor is open.
    std::function<void(const std::string& name, const std::string& recordText)> GiveProgramToTestEditor;
    // Message boxes and file dialogs (tests answer them).
    std::function<void(const QString& text, const QString& caption, QMessageBox::Icon icon)> ShowMessage;
    std::function<QString(const FileDialogComponent& dialog)> ChooseOpenFile;
    std::function<QString(const FileDialogComponent& dialog, const QString& fileName)> ChooseSaveFile;
    // "Programs_msg" texts come from this language file when it exists.
    std::function<std::filesystem::path()> LanguageFile;

    ProgramWords Words;
    int LargeFontsStep = 0;
    QString FontName;

    QGroupBox* ProgramPanel;
    QComboBox* List_Program;
    QListWidget* List_CurrentProgram;
    QLabel* FileName_Program;
    QLabel* Description;
    QLabel* Label_RunProgram;
    QPushButton* NewProgram_Button;
    QPushButton* OpenProgram_Button;
    QPushButton* OpenProgram_Button_double;
    QPushButton* EditProgram_Button;
    QPushButton* SaveProgram_Button;
    QPushButton* Draw_Button;
    ProgramChartView* Chart_Program;
    FullProgramChartView* Chart_FullProgram;
    QFrame* Panel_TextProgram;
    QScrollArea* ScrollBox_TextProgram;
    QLabel* Image_TextProgram;
    QMenu* PopupMenu_ListProgram;
    QAction* DeleteProgram;
    QMenu* PopupMenu_Program;
    QAction* Button_Signature;
    FileDialogComponent* OpenDialog_Program;
    FileDialogComponent* SaveDialog_Program;

protected:
    // The text image follows the width of its scroll box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Message(const QString& text, const QString& caption, QMessageBox::Icon icon);
    void TellProgramProblem(const ProgramFileProblem& problem);
    QString ProgramsText(const ProgramsMessage& message) const;
    // The unit after the chart title's volume: the common "mcl_str" of the language file.
    QString VolumeUnitText() const;
    void ShowEntryTexts(int index);
    void RunEditor(ProgramEditorRequest request);

    RecentProgramList recent_;
    // The list as this page last read it from the file or wrote it there.
    std::vector<std::string> recentBase_;
    std::string recentFile_;  // My_Program.dat the list was loaded from
    QString lastProblemText_;
    int drawButtonLevel_ = 0;
    int textImageLevel_ = 0;
};

}  // namespace lumora::ui
