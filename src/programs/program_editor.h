// The program editor's model: the grid that stores every level as cell texts, the block list
// rebuilt from it, the device text written from the blocks, the chart profile, and the editing,
// selection and keyboard rules the editor window runs on it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "programs/program_editor_texts.h"
#include "programs/program_drawing.h"
#include "programs/program_text.h"

namespace lumora {

inline constexpr int kEditorColumns = 10;
inline constexpr int kEditorRows = 100;
inline constexpr int kEditorLastRow = kEditorRows - 1;

// Grid columns of a level row.
inline constexpr int kColNumber = 1;
inline constexpr int kColTemp = 2;
inline constexpr int kColMinutes = 3;
inline constexpr int kColSeconds = 4;
inline constexpr int kColCycles = 5;
inline constexpr int kColMeasure = 6;
inline constexpr int kColGradient = 7;
inline constexpr int kColTimeIncr = 8;
inline constexpr int kColTempIncr = 9;

// One block of the program. The per-level lists hold one entry per level that has a
// temperature, in level order; GradientColumns is indexed by level position in the block and
// is left alone by the rebuild.
struct TBlock {
    int Number = 0;
    int Kind = 0;
    int FirstRow = 0;
    int EndRow = 0;
    int Cycles = 1;
    int LevelCount = 0;
    int ChartSpan = 0;
    std::vector<std::string> PlateauStarts;
    std::vector<std::string> TempTenths;
    std::vector<std::string> Minutes;
    std::vector<std::string> Seconds;
    std::vector<std::string> Durations;  // hold and pause: a second entry, the drawn width
    std::vector<std::string> Measures;
    std::vector<std::string> GradientValues;
    std::vector<std::string> TimeIncrements;
    std::vector<std::string> TempIncrements;
    std::vector<std::string> GradientColumns;
};

// Values exchanged with the level dialogs (gradient, increment, melting step).
extern double LevelValue;
extern int DialogCycles;
extern int IncrementKind;

struct ProfilePoint {
    int X = 0;
    double T = 0.0;
    ColorRef Color = kColorGreen;  // ramps green; plateaus red (cycle, melting), blue (hold), yellow (pause)
};

// The temperature-over-time chart as data: one pass through the program in chart seconds.
struct EditorChart {
    std::vector<ProfilePoint> Profile;
    std::vector<int> BlockEnds;  // a vertical mark at each block's end (programs of 2+ blocks)
    int AxisMin = 0;
    int AxisMax = 0;
};

// Enabled and checked states of the controls that follow the current cell.
struct EditorControls {
    bool AddString = false;
    bool AddBlock = false;
    bool DeleteString = false;
    bool DeleteBlock = false;
    bool NormalType = true;
    bool PausaType = false;
    bool StorageType = false;
    bool CurveMeltingType = false;
    int CheckedKind = 0;
    bool GridEditing = false;  // the current cell may be typed in
    bool CycleField = false;   // the cycle-count field lies over column 5 of the block
};

enum class NameWarning { TooLong, NotLatin };

// What a key in the grid asks the window to do beyond the model's changes.
struct KeyResult {
    bool Handled = false;
    bool OpenCycleField = false;
    bool OpenLevelDialog = false;
};

enum class EditorKey { Insert, Delete, Up, Down, Left, Right, Tab, Enter, Other };

enum class CharAction { Drop, Accept, ToCycleField, LevelDialog };

// The dialog a level command opens for the current cell.
enum class LevelDialogKind { None, Gradient, Gradient384, TimeIncrement, TempIncrement, MeltingStep };

// Outcome of the save and open commands: the message to show when it failed (caption empty
// for a plain message window), the name warnings of a rename, and whether the editor closes.
struct EditorFileResult {
    bool Ok = false;
    std::string Text;
    std::string Caption;
    std::vector<NameWarning> Warnings;
    bool Close = false;
};

// The program in bracketed form read into blocks and rows, before it replaces anything.
struct LoadedProgram {
    std::vector<TBlock> Blocks;
    std::vector<std::array<std::string, kEditorColumns>> Rows;  // rows 1 .. Rows.size()
    int Volume = 0;
    int HeaderValue = 0;
    int GradientType = 0;
};

class ProgramEditor {
public:
    explicit ProgramEditor(EditorTexts texts = BuiltInEditorTexts());

    const EditorTexts& Texts() const { return texts_; }

    // Grid store.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);

    // Block list.
    std::vector<TBlock> Blocks;
    int BlockCount = 0;
    int SelectedBlock = -1;  // index into Blocks
    const TBlock* Selected() const;
    int BlockOfRow(int row) const;  // first block with FirstRow <= row <= EndRow, or -1
    int LastEndRow() const;         // the last block's closing row, 0 without blocks

    // Program state.
    int HeaderValue = 0;
    int GradientType = 0;
    std::string Volume_pump = "35";
    std::string Name_Program;
    std::string Description;
    std::string FileName;
    bool HasEmptyLevel = false;
    bool ProgramModified = false;
    bool ProgramSaved = false;
    bool CloseAfterSave = true;
    bool AcceptProgram = false;
    std::vector<std::string> Block_Code;
    std::vector<std::string> Code_Device;
    std::vector<std::string> DeviceText;
    int DeviceType = 0;  // 1: the 384-well instrument

    // Current cell and the window state the rules read.
    int Col = kColTemp;
    int Row = 1;
    bool AddAfter = true;
    bool DraggingLevel = false;
    int DraggedRow = 0;
    std::array<bool, kEditorColumns> ColumnShown{true, true, true, true, true, true, true, false, false, false};
    EditorControls Controls;
    EditorChart Chart;

    // The model's part of showing the editor: one empty cycle block, then the handed-in
    // program (Block_Code) loaded and taken as the reference, the first level selected and the
    // used optional columns shown. True when nothing was handed in (a new program: the window
    // offers the templates).
    bool FormShow();

    // Block editing.
    bool AddBlock_ButtonClick();
    bool AddString_ButtonClick();
    void DeleteString_ButtonClick();
    void DeleteBlock_ButtonClick();
    void ChangeKind(int kind);
    void ToggleMeasure(int row);
    void ClearProgram();
    void SelectBlockAtRow(int row);
    bool CheckEmptyLevels();
    void RebuildProgram();

    // Value rules. SetEditText returns the cell's text after the rules; beep is set when a
    // value was replaced by its bound.
    std::string GridSetEditText(int col, int row, const std::string& text, bool* beep = nullptr);
    void NormaliseLeftCell(int col, int row);
    // The cycle-count field's text; returns the text the field shows afterwards.
    std::string Memo_CountCycleChange(const std::string& text);
    std::vector<NameWarning> Name_ProgramChange(const std::string& text);
    void Volume_pumpChange(const std::string& text);
    void Exit_ButtonClick();

    // Selection and keyboard.
    bool GridSelectCell(int col, int row);
    // A mouse press at (col, row); false when the press lies below the program (no popup).
    bool GridMouseDown(int col, int row, bool leftButton);
    KeyResult GridKeyDown(EditorKey key, bool ctrl, bool alt);
    // A character typed in the grid; editText is the cell's text as the in-place editor will
    // have it before the character goes in (the cell's own text when not given).
    CharAction GridKeyPress(char ch, const std::string* editText = nullptr) const;
    // Keys of the cycle-count field (Up, Tab, Enter); true when the grid gets the focus.
    bool Memo_CountCycleKey(EditorKey key);

    // Optional columns 7 to 9.
    void Gradient_IncrClick(int col, bool ticked);
    void ShowUsedColumns();

    // Chart drags.
    int LevelRowAtTime(int chartSecond) const;  // Series1Click; 0 when no level is there
    void DragLevelTo(double temperature, int stepIndex);

    // Level dialogs: sets LevelValue, DialogCycles, IncrementKind for the current cell and
    // says which dialog to open; FinishLevelDialog writes DialogCycles back and rebuilds.
    LevelDialogKind PrepareLevelDialog();
    std::string GradientLineOfCurrentLevel();
    void SetGradientLineOfCurrentLevel(const std::string& line, bool accepted, int typeIndex);
    void FinishLevelDialog(LevelDialogKind kind);

    // Text forms.
    bool LoadProgramText();
    bool WriteDeviceText();
    // Save under the path chosen in the save dialog (steps after the dialog); the caller has
    // checked that the program has a name.
    EditorFileResult SaveProgramAs(const std::string& chosenPath);
    // Open the file chosen in the open dialog; a file that is not a program changes nothing
    // but the description.
    EditorFileResult OpenProgramFile(const std::string& path);
    // The lines the close hands to the recent-program list.
    std::vector<std::string> RecentListEntry() const;

private:
    void RemoveRows(int from, int count);
    void MoveRowsDown(int from, int to, int by);
    bool IsLevelRow(int row) const;
    void RenumberBlocks();
    void ApplyLoaded(LoadedProgram&& program);
    std::string Number1(double value) const;

    EditorTexts texts_;
    std::array<std::array<std::string, kEditorColumns>, kEditorRows> grid_{};
};

// Steps of LoadProgramText that do not need an editor: device text to bracketed form (the name
// comes from the XSAV line; nothing when there is none), and bracketed form read into blocks
// and rows (nothing when the text is not a sound program).
std::optional<std::vector<std::string>> DeviceTextToBracketed(const std::vector<std::string>& lines, std::string& name);
std::optional<LoadedProgram> ReadBracketedProgram(const std::vector<std::string>& lines, const EditorTexts& texts);

// The temperature a drag on the chart sets, by the drag-step choice (0: 1 °C, 1: 0.5 °C,
// 2: 0.1 °C), within 0 to 100.
double DragStepTemperature(double temperature, int stepIndex);

// A decimal read with "," or "." as separator; nothing when the text is no number.
std::optional<double> ReadEditorDecimal(const std::string& text);
// Fixed notation with the given decimals and the system's decimal separator.
std::string FixedText(double value, int decimals);

}  // namespace lumora
