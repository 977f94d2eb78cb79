// The analysis frame's copies of its grids (clipboard, column of numbers, spreadsheet files) and
// its analysis data files (chart data, fast save, colour codes, calibration exports, melting
// peaks), with the popup menus that carry them.
#include <QApplication>
#include <QHeaderView>

#include <system_error>

#include <qcustomplot.h>

#include "export/data_files.h"
#include "export/export_texts.h"
#include "export/grid_copies.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/ui/qt_text.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "analysedrun/run_buffers.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/browse_folder.h"
#include "shell/ui/clipboard.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

constexpr const char* kCannotCreateText = "Не удается создать файл для результатов...";

// The clipboard carrier's file: kept in the program's own temporary folder.
std::filesystem::path CopyCarrierFile() { return platform::ProcessTempDir() / "CB_copy.txt"; }

// Turns a file error into false, so that each caller chooses its own message or goes on.
// Exceptions of other types still pass through to the caller.
bool WriteText(const std::filesystem::path& file, const std::string& text) {
    try {
        platform::WriteFileAtomically(file, text);
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}

// The grid's menu opens where the user asks for it.
void AttachMenu(QWidget* grid, QMenu* menu, const std::function<void()>& before = {}) {
    // With this policy Qt sends a signal instead of opening a menu itself. The before function
    // runs first, so a menu shared by several grids can note which one was asked. popup returns at
    // once, and the chosen item arrives later through its triggered signal, so that note has to
    // outlast this handler.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid, menu, before](const QPoint& at) {
        if (before) before();
        menu->popup(grid->mapToGlobal(at));
    });
}

// The caption is decoded as UTF-8, since several captions are Russian literals. The menu owns the
// action.
QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    return a;
}

}  // namespace

// Needs the grids and PopupMenu_FluorChart to exist already: it attaches menus to the former and
// extends the latter. Like the report tools, it connects lambdas, so running it twice would double
// the items of the chart's menu and the connections of the buttons.
void TAnalysisPCR::BuildExportMenus() {
    PopupMenu_GridResult = new QMenu(this);
    PopupMenu_GridResult->setObjectName("PopupMenu_GridResult");
    CopyToClipBoard = MenuItem(PopupMenu_GridResult, "CopyToClipBoard", "Копируем содержимое таблицы в ClipBoard");
    CopyToExcel = MenuItem(PopupMenu_GridResult, "CopyToExcel", "Копируем содержимое таблицы в Excel");
    CopyToColumn = MenuItem(PopupMenu_GridResult, "CopyToColumn", "Копируем содержимое таблицы в ClipBoard(Column)");
    CopyToColumn->setEnabled(false);  // until a run of the all-channels kind is shown
    PopupMenu_MC = new QMenu(this);
    PopupMenu_MC->setObjectName("PopupMenu_MC");
    CopyToClipboard_MC = MenuItem(PopupMenu_MC, "CopyToClipboard_MC", "Copy to Clipboard");
    CopyToExcel_MC = MenuItem(PopupMenu_MC, "CopyToExcel_MC", "Copy to Excel");
    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName("PopupMenu_Grid");
    Copy = MenuItem(PopupMenu_Grid, "Copy", "Copy to ClipBoard");
    connect(CopyToClipBoard, &QAction::triggered, this, [this] { CopyToClipBoardClick(); });
    connect(CopyToExcel, &QAction::triggered, this, [this] { CopyToExcelClick(); });
    connect(CopyToColumn, &QAction::triggered, this, [this] { CopyToColumnClick(); });
    connect(CopyToClipboard_MC, &QAction::triggered, this, [this] { CopyToClipboard_MCClick(); });
    connect(CopyToExcel_MC, &QAction::triggered, this, [this] { CopyToExcel_MCClick(); });
    // The copy takes the grid its menu was opened on.
    auto popupGrid = std::make_shared<ui::ResultGridView*>(Grid_BK);
    // The lambda holds the shared cell, not the grid in it, and reads it when the item is
    // triggered. It therefore gets the grid written by the last menu opening, and the cell lives
    // on after this function has returned.
    connect(Copy, &QAction::triggered, this, [this, popupGrid] { CopyClick(*popupGrid); });
    // The two result grids share one menu without a before function, because its handlers take no
    // grid.
    AttachMenu(Grid_Result, PopupMenu_GridResult);
    AttachMenu(Grid_Additional, PopupMenu_GridResult);
    AttachMenu(Grid_MC, PopupMenu_MC);
    // Grid_BK and Grid_PR also share a menu, but its single Copy item must know the grid, so each
    // writes itself into the cell before the menu appears.
    AttachMenu(Grid_BK, PopupMenu_Grid, [popupGrid, this] { *popupGrid = Grid_BK; });
    AttachMenu(Grid_PR, PopupMenu_Grid, [popupGrid, this] { *popupGrid = Grid_PR; });

    PopupMenu_FluorChart->addSeparator();
    SaveDataChart = MenuItem(PopupMenu_FluorChart, "SaveDataChart", "Сохранить текущие данные в файле");
    FastSaveData = MenuItem(PopupMenu_FluorChart, "FastSaveData", "Быстрое сохранение данных");
    Export_color = MenuItem(PopupMenu_FluorChart, "Export_color", "Export color(MC)");
    Import_color = MenuItem(PopupMenu_FluorChart, "Import_color", "Import color(MC)");
    connect(SaveDataChart, &QAction::triggered, this, [this] { SaveDataChartClick(); });
    connect(FastSaveData, &QAction::triggered, this, [this] { FastSaveDataClick(); });
    connect(Export_color, &QAction::triggered, this, [this] { Export_colorClick(); });
    connect(Import_color, &QAction::triggered, this, [this] { Import_colorClick(); });

    // Handlers are kept as std::function and found by the button's object name, in the same way as
    // the assay report tools.
    const std::pair<const char*, std::function<void()>> calibration[] = {
        {"OpticCalibration_ToolButton", [this] { OpticCalibration_ToolButtonClick(); }},
        {"SpectrCalibration_ToolButton", [this] { SpectrCalibration_ToolButtonClick(); }},
        {"UnequalCalibration_ToolButton", [this] { UnequalCalibration_ToolButtonClick(); }},
        {"Info_MC", [this] { Info_MCClick(); }},
    };
    static constexpr const char* kHints[] = {"Оптическая калибровка (CrossTalk)", "Спектральная калибровка (CrossTalk)",
                                             "Оптическая неравномерность по каналам", "Info about MC"};
    int k = 0;
    for (const auto& [name, handler] : calibration) {
        QToolButton* b = findChild<QToolButton*>(name);
        if (!b) continue;
        b->setProperty("lumora_unavailable", false);
        b->setEnabled(true);
        b->setToolTip(QString::fromUtf8(kHints[k++]));
        connect(b, &QToolButton::clicked, this, handler);
    }
}

namespace {

// The decimal separator of the interface's language: a comma for Russian, a point otherwise.
std::string InterfaceDecimal() { return ID_Lang == 0 ? "," : "."; }

}  // namespace

// Picks the table behind the grid: PrTable for Grid_PR and BkTable for any other. PutOnClipboard,
// when set, replaces the system clipboard here and in the other copies.
void TAnalysisPCR::CopyClick(ui::ResultGridView* grid) {
    const ResultGrid& table = grid == Grid_PR ? PrTable : BkTable;
    (PutOnClipboard ? PutOnClipboard : CopyTextToClipboard)(CopyText(GridCopyLines(table, InterfaceDecimal())));
}

// Copies from the same ResultTable as the full copy, but through ResultColumnLines, so the widths
// of the shown columns play no part.
void TAnalysisPCR::CopyToColumnClick() {
    (PutOnClipboard ? PutOnClipboard : CopyTextToClipboard)(CopyText(ResultColumnLines(ResultTable, InterfaceDecimal())));
}

// Copies the result table twice, to the clipboard and to the carrier file. CopyToExcelClick calls
// this and then reads the carrier, so the file must keep being written here, with the same lines
// as the clipboard.
void TAnalysisPCR::CopyToClipBoardClick() {
    ResultTableCopyInput input;
    input.TestKind = Data.TestKind;
    input.BoxAllChannelItem = BoxAllChannelItem;
    input.Tests = &Test_Table;
    input.CountTest = Count_Test;
    input.LocateProtocol = Modes.LocateProtocol;
    input.Decimal = InterfaceDecimal();
    const PlateGeometry plate = Plate();
    // The lambda holds its own copy of the plate geometry, so it depends neither on the frame nor
    // on this local variable.
    input.ProtocolRowWellName = [plate](int row) { return WellName(ProtocolRowWell(row), plate); };
    // The whole grid's width, as the columns are counted from the row labels on: the cells alone
    // (the viewport) are narrower by the labels, and the last column laid out to fill the grid
    // would never count as shown.
    const ResultGridShown shown{Grid_Result->ColumnWidths(), Grid_Result->width()};
    const std::vector<std::string> lines = ResultTableCopyLines(ResultTable, shown, input);
    (PutOnClipboard ? PutOnClipboard : CopyTextToClipboard)(CopyText(lines));
    // The clipboard is filled first, so a carrier that cannot be written costs the user a message
    // but not the copy.
    try {
        WriteCopyFile(CopyCarrierFile(), lines);
    } catch (const platform::FileError& error) {
        Message(QMessageBox::Critical, Text("Attention_str"), error.what());
    }
}

// Makes the spreadsheet from the copy of the table rather than from the table itself, so the
// clipboard holds the result table afterwards. The path and the overwriting are settled first;
// cancelling at either question leaves both the clipboard and the carrier file as they were.
void TAnalysisPCR::CopyToExcelClick() {
    SaveDialog_result->SetFilter("ToExcel: (*.csv) | *.csv");
    SaveDialog_result->SetTitle(Q(ExportText(kAnalysisViewFormName, "ExcelTitleDialog_str", MainForm().LanguageFile)));
    SaveDialog_result->SetInitialDir(Q(SaveDialogFolder(MainForm().ResultDir)));
    const QString chosen = ChooseSaveFile(*SaveDialog_result, ProposedExportPath(false));
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = SpreadsheetFile(chosen.toStdString());
    std::error_code ec;
    // The error code form of exists does not throw: a path that cannot be examined counts as
    // absent, and the write that follows shows whether it works. Without a ConfirmOverwrite hook
    // an existing file is replaced without a question.
    if (std::filesystem::exists(file, ec) && ConfirmOverwrite && !ConfirmOverwrite(Q(file.string()))) return;
    CopyToClipBoardClick();
    const std::optional<std::string> copied = platform::TryReadFileBytes(CopyCarrierFile());
    std::string text = copied.value_or("");
    // The carrier's tabs become semicolons, not commas, because a comma is the decimal separator
    // in the Russian interface. A row "A1", tab, "12,5" becomes "A1;12,5" and keeps two cells.
    std::replace(text.begin(), text.end(), '\t', ';');
    if (!WriteText(file, text)) Message(QMessageBox::Critical, Text("Attention_str"), kCannotCreateText);
}

void TAnalysisPCR::CopyToClipboard_MCClick() {
    (PutOnClipboard ? PutOnClipboard : CopyTextToClipboard)(CopyText(McCopyLines(McTable, InterfaceDecimal())));
}

// Asks the same questions as CopyToExcelClick, but builds its lines straight from McTable and
// writes them to the chosen file, so neither the clipboard nor the carrier file changes.
void TAnalysisPCR::CopyToExcel_MCClick() {
    SaveDialog_result->SetFilter("ToExcel: (*.csv) | *.csv");
    SaveDialog_result->SetTitle(Q(ExportText(kAnalysisViewFormName, "ExcelTitleDialog_str", MainForm().LanguageFile)));
    SaveDialog_result->SetInitialDir(Q(SaveDialogFolder(MainForm().ResultDir)));
    const QString chosen = ChooseSaveFile(*SaveDialog_result, ProposedExportPath(false));
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = SpreadsheetFile(chosen.toStdString());
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && ConfirmOverwrite && !ConfirmOverwrite(Q(file.string()))) return;
    try {
        // The lines depend on the current item of Fluor_Type as well as on the table, so the file
        // follows the channel box at the moment of saving.
        WriteCopyFile(file, McSpreadsheetLines(McTable, Fluor_Type->currentIndex(), InterfaceDecimal()));
    } catch (const platform::FileError&) {
        Message(QMessageBox::Critical, Text("Attention_str"), kCannotCreateText);
    }
}

void TAnalysisPCR::SaveDataChartClick() {
    SaveDialog_result->SetFilter(" *.txt | *.txt");
    SaveDialog_result->SetTitle(ID_Lang == 0 ? QString::fromUtf8("Укажите файл для сохранения текущих данных") : "Save to file");
    SaveDialog_result->SetInitialDir(Q(SaveDialogFolder(MainForm().ResultDir)));
    const QString chosen = ChooseSaveFile(*SaveDialog_result, QString());
    if (chosen.isEmpty()) return;
    std::filesystem::path file = chosen.toStdString();
    // The extension is forced before the overwrite question, so the question concerns the file
    // that will really be written: "run" and "run.dat" both become "run.txt". Only the part after
    // the last dot is replaced, so "run.1" also ends as "run.txt".
    file.replace_extension(".txt");
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && ConfirmOverwrite && !ConfirmOverwrite(Q(file.string()))) return;
    if (!WriteText(file, ChartDataText(Chart, Data.TubeCount))) Message(QMessageBox::Critical, Text("Attention_str"), kCannotCreateText);
}

// Saves without a dialog, under fixed places in the program's folder. The texts are made from
// Chart, so the kind, method and channel are first set through the same boxes and handlers the
// user works with. Those settings are not put back afterwards: the frame is left on the last
// channel saved.
void TAnalysisPCR::FastSaveDataClick() {
    if (Data.TestKind == TestKind::SnpMeltingEarly) {
        Data.TestKind = TestKind::SnpMelting;
        const int item = AnalysisItemOfKind(TestKind::SnpMelting);
        // A negative item means that the list has no entry for this kind; the box then keeps its
        // choice, while the new kind in Data remains.
        if (item >= 0) {
            TypeANALYSIS->setCurrentIndex(item);
            TypeANALYSISCloseUp();
        }
    }
    Cp_Ct_Method->setCurrentIndex(0);
    Cp_Ct_MethodCloseUp();
    const std::string folder = Application_Dir;
    WriteText(platform::JoinAppPath(folder, "\\Temperature.dat"), TemperatureText(Chart));
    // Items 0 and 1 of Fluor_Type are saved, each to a file named after its trimmed text, so an
    // item "FAM" gives "FAM.dat". A failure at the first ends the command before the second is
    // tried.
    for (int c = 0; c < 2; ++c) {
        Fluor_Type->setCurrentIndex(c);
        Fluor_TypeSelect();
        const std::string name = TrimText(Fluor_Type->itemText(c).toStdString());
        if (!WriteText(platform::JoinAppPath(folder, "\\" + name + ".dat"), CurveLinesText(Chart, Data.TubeCount))) {
            Message(QMessageBox::Critical, Text("Attention_str"), kCannotCreateText);
            return;
        }
    }
}

void TAnalysisPCR::Export_colorClick() {
    if (!WriteText(platform::JoinAppPath(Application_Dir, "\\Export_color.dat"),
                   ExportColorText(Chart, Data.TubeCount, Data.Tube_Selected)))
        Message(QMessageBox::Critical, Text("Attention_str"), "Unable create Export_color.dat");
}

// Reads Import_color.dat, while the export writes Export_color.dat in the same folder. An exported
// file therefore takes effect only once it bears the import's name, and an export never overwrites
// the colours prepared for import.
void TAnalysisPCR::Import_colorClick() {
    const std::optional<std::string> text = platform::TryReadFileBytes(platform::JoinAppPath(Application_Dir, "\\Import_color.dat"));
    if (!text) {
        Message(QMessageBox::Critical, Text("Attention_str"), "Unable open Import_color.dat");
        return;
    }
    const std::vector<std::int32_t> colors = ImportColors(*text, Data.TubeCount);
    // Bounded by both lists: with 10 colours read, tubes 0 to 9 change and the others keep theirs,
    // and colours beyond the end of the pump are ignored.
    for (std::size_t t = 0; t < colors.size() && t < Ana_ColorPump.size(); ++t) Ana_ColorPump[t] = colors[t];
    DrawFluorCurves();
    RefreshTubeLayout(false);
}

// Gives the folder for a calibration export, or nothing when the chart's first series has no
// points or the user cancels. The chart is tested first, so nobody is asked for a folder when
// there is nothing to save.
std::optional<std::string> TAnalysisPCR::CalibrationFolder(const std::string& title) {
    const ChartSeries& first = Chart.Series[FluorChart::SeriesBase];
    if (first.X.empty()) return std::nullopt;
    std::error_code ec;
    // The dialog starts at the last folder used if it still exists; otherwise the start is left
    // empty. CalibrationDir changes only after a choice, so cancelling does not lose the
    // remembered folder.
    const std::string start = !CalibrationDir.empty() && std::filesystem::is_directory(CalibrationDir, ec) ? CalibrationDir : std::string();
    std::string folder;
    if (ChooseFolder) folder = ChooseFolder(title, start);
    else if (!BrowseForFolder(folder, title, start, -1)) folder.clear();
    if (folder.empty()) return std::nullopt;
    CalibrationDir = folder;
    return folder;
}

// Brings one channel onto the chart before its file is written. The index is set from code and
// both box handlers are called by hand, as a user's choice would run them. FlushChart comes before
// the event processing so that the window can show the channel while the export goes on; other
// pending events are handled there too.
void TAnalysisPCR::ShowCalibrationChannel(int channel) {
    Fluor_Type->setCurrentIndex(channel);
    Fluor_TypeSelect();
    Fluor_TypeCloseUp();
    FlushChart();
    QCoreApplication::processEvents();
}

void TAnalysisPCR::OpticCalibration_ToolButtonClick() {
    const auto folder = CalibrationFolder("Директория для сохранения результатов оптической калибровки");
    if (!folder) return;
    Cp_Ct_Method->setCurrentIndex(0);
    Cp_Ct_MethodCloseUp();
    // Channels 0 to 4 give one file each. The channel must be shown before its text is made,
    // because CurveLinesText reads the chart.
    for (int c = 0; c < 5; ++c) {
        ShowCalibrationChannel(c);
        WriteText(std::filesystem::path(*folder) / ("optic_" + std::string(CalibrationDyeName(c)) + ".dat"),
                  CurveLinesText(Chart, Data.TubeCount));
    }
}

void TAnalysisPCR::SpectrCalibration_ToolButtonClick() {
    const auto folder = CalibrationFolder("Директория для сохранения результатов спектральной калибровки");
    if (!folder) return;
    const int n = SpectralChannelOfFile(Data.ResultFileName);
    // Saves the channel named by the result file together with its neighbours on both sides,
    // within 0 to 4. Channel 2 gives files for 1, 2 and 3, while channel 0 gives only 0 and 1. The
    // file name holds the file's channel first and the saved one second, so the files of one run
    // stay apart.
    for (int c = n - 1; c <= n + 1; ++c) {
        if (c < 0 || c > 4) continue;
        ShowCalibrationChannel(c);
        WriteText(std::filesystem::path(*folder) /
                      ("spectr_" + std::string(CalibrationDyeName(n)) + "_" + std::string(CalibrationDyeName(c)) + ".dat"),
                  SpectralFileText(Chart, Data.TubeCount, LoadedRunBuffers(), c));
    }
}

void TAnalysisPCR::UnequalCalibration_ToolButtonClick() {
    // The first tube with a test decides the test for the whole file: tubes holding -1, -1, 3, 5
    // give 3. The condition on test ends the loop there, and kMaxTubes keeps the index inside the
    // array.
    int test = -1;
    for (int t = 0; t < Data.TubeCount && t < kMaxTubes && test < 0; ++t)
        if (Data.TubeTest[static_cast<std::size_t>(t)] >= 0) test = Data.TubeTest[static_cast<std::size_t>(t)];
    // All conditions are checked before the folder is asked for. An index at or past Count_Test is
    // refused, because it is used on Test_Table below.
    if (test < 0 || test >= Count_Test || Chart.Series[FluorChart::SeriesBase].X.empty()) return;
    const auto folder = CalibrationFolder("Директория для сохранения результатов оптической неравномерности по каналам");
    if (!folder) return;
    Cp_Ct_Method->setCurrentIndex(0);
    Cp_Ct_MethodCloseUp();
    std::string comment;
    // The separator goes before every line but the first, so the comment neither starts nor ends
    // with a line break; without comment lines it stays empty.
    for (const std::string& line : LoadedRun().Content.Header.Comments) comment += (comment.empty() ? "" : "\r\n") + line;
    WriteText(std::filesystem::path(*folder) / "unequal.une",
              UnequalText(Test_Table[test], Dye_Names, comment, LoadedRunBuffers(), Data.TubeCount, Data.PointsCount));
}

// Asks neither for a path nor about overwriting, so an earlier mc.dat is replaced. Because the
// user chose no place, success is confirmed by a message, which the calibration exports do not do.
void TAnalysisPCR::Info_MCClick() {
    // A bare name: the file lands in the process's working folder.
    if (!WriteText("mc.dat", McInfoText(Data, Data.TubeCount))) {
        Message(QMessageBox::Critical, Text("Attention_str"), kCannotCreateText);
        return;
    }
    Message(QMessageBox::Information, {}, "File saved!");
}

}  // namespace lumora
