// The run protocol frame TCreate_Protocol: two sample grids (ordinary and biocenosis), the
// plate picture, the protocol and plate tools, and the copy of the protocol into the next
// run's arrays or the open analysis. The rules live in the protocol core (ProtocolState and
// the functions over it); the frame shows the state and turns the operator's input into calls.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QPainter>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/protocol_arrays.h"
#include "protocol/protocol_state.h"
#include "protocol/protocol_texts.h"
#include "protocol/protocol_undo.h"
#include "protocol/ui/grid_views.h"
#include "shell/ui/radio_group.h"
#include "testdefs/held_tests.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

struct AnalysisFrameData;


class TCreate_Protocol : public QWidget {
    Q_OBJECT
public:
    explicit TCreate_Protocol(QWidget* parent = nullptr);
    ~TCreate_Protocol() override;

    // The protocol as the rules see it, and the undo ring.
    ProtocolState State;
    UndoRing Undo;

    // Group boxes and page control.
    QGroupBox *Type_Protocol, *Protocol_Table, *Protocol_Tools, *Pump_Position;
    QTabWidget* Page_Protocol;
    QWidget *Main_Sheet, *Biocenose_Sheet;
    // Sample grids (row 0 of the design is the grid's header) and the plate picture.
    ui::ProtocolGridView* Grid_Protocol;
    ui::ProtocolGridView* Biocenose_Protocol;
    ui::PlateGridView* Grid_Plate;
    // In-place editors.
    QComboBox *Pump_Type, *Fluor_Type, *Test_Type, *Type_ANALYSIS;
    // Protocol header.
    QLineEdit* Edit_NumProtocol;
    QSpinBox* UpDown_NumProtocol;
    QComboBox* Box_NameOperator;
    QComboBox* TypeProtocol;
    QLabel *Label_Date, *Label1, *Label4;
    // Plate tools.
    QCheckBox *Auto_Fill, *Free_Order;
    QToolButton *Order_Pump, *Delete_GridPlate, *LocateColor_GridPlate, *View_Plate;
    // Protocol tools.
    QToolButton *Add_Button, *AddGroup_Button, *AddRow_Button, *DeleteRow_Button, *DeleteAll_Button, *UnDo_Button, *Import_Protocol,
        *MultiTest_Protocol, *ReloadTests, *RD_MySQL, *WR_MySQL;
    QFrame* Bevel1;
    ui::RadioGroup *Add_style, *Format_style;
    QWidget *Panel_FluorConc, *Tool_FluorConc;
    std::array<QToolButton*, 5> ToolConc;  // ToolConc_0 .. ToolConc_4
    std::array<QToolButton*, 5> ChannelHeaderButtons;
    QPushButton *Apply_Button, *Cancel_Button;
    QMenu* PopupMenu_ClipBoard;
    QAction *Copy_Item, *Paste_Item, *CopyBlock_Item, *IncrementDigital_Item;
    QLabel* PlateHintLabel;

    // Header texts and hints of the sample grids by line, and the frame's message texts.
    QStringList GridTitles, GridHints;
    // The main window's LocalizeMessages for this frame: the built-in texts, header titles,
    // hints and in-place items, then the frame's section of the language file, then its
    // message texts (each as the file gives it, also empty); built-in texts without a file.
    void LocalizeMessages(const std::filesystem::path& languageFile);

    // The well names of the plate (one text per well), written by SetDeviceType.
    void SetWellNames(const std::vector<std::string>& names);
    std::vector<std::string> WellNames() const;

    // The test definitions file: the reader's and writer's state, the read (true only when
    // the file did not exist; a damaged file is shown with file and line and changes nothing)
    // and the write (refusals and failures shown). Every read refills the test list.
    TestsFileContext TestsFile;
    bool ReadTestsFile();
    void WriteTestsFile();
    // Reads the file and, when it does not exist, creates it at once. A file that another
    // instance created in between is read instead of refused.
    void ReadOrCreateTestsFile();
    // The in-place test list Test_Type from Test_Table (after the table changed).
    void FillTestList();
    // The one follow-up of every replacement of Test_Table (KeptTests() says whether it now
    // holds the laboratory's tests or an opened run's). The next run's arrays and the undo steps
    // of the protocol prepared for it stay with the laboratory's tests; the undo steps made on an
    // opened run's protocol stay with that run's; each set waits aside while the table holds the
    // other. After a read of the laboratory's file every number it holds names the test it named
    // before, by name and version, and what held a test the file no longer has is dropped with a
    // warning naming it. When the table takes an opened run's tests, the shown protocol (unless
    // `shownProtocol` is false: a load fills it) becomes the run's own; when it takes the
    // laboratory's back, the run's protocol shown stays for the next run with its tests named by
    // name, or is not taken when the laboratory lacks one of them, which a warning names. The
    // first call takes the table as it is.
    void FollowTestTable(bool shownProtocol = true);
    // FollowTestTable, then the test list: what the Test menu's saves run.
    void TestsReadAgain();

    // The open analysis' set of arrays (the analysis frame's data), for target 0.
    AnalysisFrameData* AnalysisFrame = nullptr;
    // The main window's SetDeviceType, run when the plate type changes (the frame falls back
    // to the plate geometry alone when the window sets none).
    std::function<void(int kind)> OnSetDeviceType;
    // Run after the frame saved to or loaded from the open analysis (SetTestChannels).
    std::function<void()> OnAnalysisProtocolChanged;
    // The main window's Apply_ProtocolClick, which the Apply button runs (the frame's own
    // ApplyProtocol when none is set).
    std::function<bool()> OnApplyProtocol;
    // Run after Apply (when it was applied) and Cancel: the main window shows the page of its
    // work step.
    std::function<void()> OnShowWorkStep;
    // Receives the reaction volume of a test added first (the Program page's volume control).
    std::function<void(int volume)> OnVolumeChanged;

    // The copy into and from the arrays (target 1 the next run, 0 the open analysis).
    bool SaveProtocolToArrays(int target);
    void LoadProtocolFromArrays(int target);
    bool ProtocolDiffersFromArrays() const;
    // On the analysis step the page edits the opened run, whose tubes are its file's: a page laid
    // out for another plate (the plate-type box changed, another instrument connected) has
    // nothing the run's tubes can take, and Apply stays off until the run's plate is back.
    bool PageFitsOpenedRun() const;
    void UpdateApplyButton();
    void ShowWellNamesInGrids();

    // Handlers.
    // The font of the plate's column numbers (true) or row letters (false): the plate font,
    // smaller where the cells are too small for it, so that neighbouring labels never run together.
    QFont PlateHeaderFont(bool columnNumbers) const;
    void FrameResize();
    void ApplyPlateGeometry();
    void TypeProtocolChange();
    // Refused, with its reason, while a run is on the instrument and, when asked for with the
    // button, while the table holds an opened run's tests. Without a question (a job that then
    // applies a plate file to the opened run) the opened run takes the laboratory's tests as
    // read, its tubes following them by name.
    void ReLoad_TestClick(bool askFirst);
    void Add_ButtonClick();
    // The test group dialog, then the protocol completed after its OK.
    void Add_GroupTestClick();
    // The plate picture window over the protocol.
    void View_PlateClick();
    // The multi-test layouts dialog, then the volume and tube preferences of row 1's test.
    void MultiTest_ProtocolClick();
    // AfterTestsAdded (1): placement, test lock, volume, tube preferences, program check.
    void AfterTestsAdded();
    void AddRow_ButtonClick();
    void DeleteRow_ButtonClick();
    void DeleteAll_ButtonClick();
    void Repeat_ButtonClick();
    void UnDo_ButtonClick();
    void UnDo_MouseDown();
    // Apply, or Cancel: the protocol taken back from the arrays of the work step (the open
    // analysis on step 3, else the next run); then the work step's page.
    // True when the protocol was applied (or, with `cancel`, taken back); false when the apply
    // was refused, after its box.
    bool Apply_ButtonClick(bool cancel);
    // Stores the protocol into the arrays of the work step (the open analysis on step 3, else
    // the next run); false after the warning of why it was refused.
    bool ApplyProtocol();
    void Auto_FillClick();
    void Order_PumpClick();
    void Delete_GridPlateClick();
    void LocateColor_GridPlateClick();
    void ToolConc_Click(int channel);
    void Image_ButtonClick(int channel);
    void Page_ProtocolChange();
    void Edit_NumProtocolChange();
    void Pump_TypeCloseUp(int item);
    void Fluor_TypeCloseUp(int item);
    void Grid_ProtocolTopLeftChanged();
    // The clipboard commands of the identifier column.
    void Copy_ItemClick();
    void Paste_ItemClick();
    // The clipboard's text for a paste into names; none, with a warning naming the characters,
    // when the code page of the protocol files cannot hold all of it.
    std::optional<std::string> ClipboardNames();
    void CopyBlock_ItemClick();
    // Protocol number: an empty number becomes "0" when the field is left; the up-down steps
    // its last run of digits.
    void Edit_NumProtocolExit();
    void UpDown_NumProtocolClick(int direction);
    void Free_OrderClick();
    void Box_NameOperatorCloseUp();
    // Fires once, 1500 ms after a hint was shown, and takes the hints of both grids down.
    QTimer* Timer_ShowHint = nullptr;
    // The XML plate import: the file of a pending "/Import" job, else the one the operator
    // chooses; the protocol is replaced only when every tube of the file was placed. False
    // (after the message) when the file was refused or is absent; a cancelled choice is true.
    bool Import_ProtocolClick();
    // The same for a file given by the caller (a job that has taken its request already).
    bool Import_ProtocolClick(const std::string& file);

    // Column widths and text measure for probe names written into the biocenosis grid.
    ProbeNameLayout ProbeLayout() const;
    // Refreshes the grids' cells, heights and the plate from State.
    void RefreshView();
    // Tests of the protocol: the program-wide table (the add-test dialog has its own copy).
    static const TestTable& Tests();
    static int TestCount();

    // The message box used for warnings; tests replace it.
    std::function<void(const QString& caption, const QString& text)> ShowWarning;
    // Message boxes with their icon (the main window keeps them off the screen for an
    // unattended job); tests replace it.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;
    // The import's open dialog (title, initial folder): the chosen file, empty when cancelled.
    std::function<QString(const QString& title, const QString& folder)> AskImportFile;
    // Device type of the connected instrument, -1 when none (a plate file of another kind
    // is refused then).
    std::function<int()> InstrumentPlateKind;
    // Run after the plate type changed (the analysis frame sizes its grids).
    std::function<void()> OnPlateTypeChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tests the kept numbers name ("name version"), known after the first FollowTestTable,
    // and which set of tests that was; the other set's names and undo steps, kept aside while
    // the table holds this one.
    std::optional<std::vector<std::string>> heldTests_, asideTests_;
    HeldTests heldKind_ = HeldTests::Laboratory;
    UndoRing asideUndo_;
    // The opened run takes the tests the table holds after a read of the laboratory's file.
    void TakeLaboratoryTestsIntoRun();
    void TellTestsNotKept(const std::string& text, const std::vector<std::string>& names);
    // The column right of the samples: the tools, the plate and the buttons under it.
    QLayout* toolsColumn_ = nullptr;
    void BuildControls();
    void BuildGrids();
    void BuildPlateTools();
    void ConnectHandlers();
    void ConnectTextEdits();
    void SetBuiltInTexts();
    // Page_Protocol takes the focus.
    void FocusProtocolPage();
    void SetLanguageTexts(const ProtocolLanguage& texts);
    void ShowGridHint(QWidget* viewport, const QPoint& globalPos, const std::string& text, bool timed);
    bool BiocenoseKeyDown(QKeyEvent* event);
    void BiocenoseMouseMove(QMouseEvent* event);
    void PlaceChannelButtons();
    void ShowInPlaceEditor(QComboBox* box, int col, int row);
    bool GridSelectCell(int col, int row);
    void GridCurrentChanged(int row, int col, int prevRow, int prevCol);
    bool GridKeyDown(QKeyEvent* event);
    void GridMouseDown(QMouseEvent* event);
    void GridMouseMove(QMouseEvent* event);
    void GridMouseUp(QMouseEvent* event);
    void BiocenoseMouseDown(QMouseEvent* event);
    void BiocenoseMouseUp(QMouseEvent* event);
    void GridCellEdited(int col, int row, const QString& text);
    void PlateMouseDown(QMouseEvent* event);
    void PlateMouseMove(QMouseEvent* event);
    void PlateMouseUp(QMouseEvent* event);
    void SyncGrid(ui::ProtocolGridView* grid, const StringGrid& cells);
    void InstallPainters();
    void PaintGridCell(QPainter& p, const ui::CellPaint& cell);
    void PaintGridHeader(QPainter& p, const QRect& rect, int col);
    void PaintBiocenoseCell(QPainter& p, const ui::CellPaint& cell);
    void PaintBiocenoseHeader(QPainter& p, const QRect& rect, int col);
    void PaintPlateCell(QPainter& p, const ui::CellPaint& cell);
    void EditorEnter(int col);
    void DeleteCurrentRow();
    void OpenPumpType(int row);
    void OpenFluorType(int col, int row);
    void HideInPlaceEditors();
    bool ConcEditable(int row) const;
    QString Text(const std::string& utf8) const { return QString::fromStdString(utf8); }

    bool syncing_ = false;
    bool gridMouseDown_ = false;
    bool numberDrag_ = false, nameDrag_ = false;
    int dragAnchorCol_ = 0, dragAnchorRow_ = 0, dragCol_ = 0, dragRow_ = 0;
    // Plate mouse state.
    int plateAnchorRow_ = -1, plateAnchorCol_ = -1;
    QPoint plateAnchorPos_;
    bool plateRowDrag_ = false, plateColDrag_ = false, plateRectDrag_ = false;
    std::vector<std::string> wellNames_;
};

}  // namespace lumora
