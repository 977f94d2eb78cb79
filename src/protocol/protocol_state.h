// The data of the run protocol frame: the cells of its two sample grids, the plate map with the
// channel roles of every row, concentrations, row flags, fill options and the texts the frame
// writes, so that every editing rule runs on it without a window.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/run_arrays.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"

namespace lumora {

class TestTable;

// Columns of the ordinary grid (Grid_Protocol).
namespace GridCol {
inline constexpr int Well = 0;
inline constexpr int Number = 1;
inline constexpr int Name = 2;
inline constexpr int Repeat = 3;
inline constexpr int Test = 4;
inline constexpr int TubeType = 5;
inline constexpr int Conc = 6;
inline constexpr int FirstChannel = 7;
inline constexpr int Count = 12;
}  // namespace GridCol

// Columns of the biocenosis grid (Biocenose_Protocol).
namespace BioCol {
inline constexpr int Well = 0;
inline constexpr int Number = 1;
inline constexpr int Name = 2;
inline constexpr int Test = 3;
inline constexpr int FirstChannel = 4;
inline constexpr int TubeType = 9;
inline constexpr int Count = 10;
}  // namespace BioCol

// Tube type codes of the grids (the arrays keep the code plus one).
namespace GridTubeType {
inline constexpr int Standard = 0;
inline constexpr int Sample = 1;
inline constexpr int PositiveControl = 2;
inline constexpr int NegativeControl = 3;
}  // namespace GridTubeType

// RowFlags bits.
inline constexpr int16_t kRowParity = 0x1;
inline constexpr int16_t kRowDuplicate = 0x2;
// Bit of column 3 that shows the duplicate button pressed.
inline constexpr int kRepeatPressed = 16;

// Role codes of a channel in a row (low 4 bits of Plate_Map[1 + c]).
namespace Role {
inline constexpr int None = 0;
inline constexpr int Target = 1;
inline constexpr int InternalControl = 2;
}  // namespace Role

// A string grid: Cell(col, row), row 0 the heading.
class StringGrid {
public:
    StringGrid(int columns, int rows) : columns_(columns) { SetRowCount(rows); }
    int ColumnCount() const { return columns_; }
    int RowCount() const { return static_cast<int>(cells_.size()); }
    // Rows added empty, rows beyond the count dropped.
    void SetRowCount(int rows);
    std::string& Cell(int col, int row) { return cells_.at(static_cast<size_t>(row)).at(static_cast<size_t>(col)); }
    const std::string& Cell(int col, int row) const {
        return cells_.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
    }
    void ClearRow(int row);
    std::vector<std::string>& Row(int row) { return cells_.at(static_cast<size_t>(row)); }
    const std::vector<std::string>& Row(int row) const { return cells_.at(static_cast<size_t>(row)); }
    bool operator==(const StringGrid&) const = default;

private:
    int columns_;
    std::vector<std::vector<std::string>> cells_;
};

// The frame's language texts that the protocol rules write or show (keys of the frame's
// message section; the members named after them, "+" and "-" spelled out).
struct ProtocolFrameTexts {
    std::string Specific = "С";
    std::string Init_ctrl = "ВК";
    std::string ControlPlus = "К+";
    std::string ControlMinus = "К-";
    std::string Standart_str = "Стандарт";
    std::string Sample_str = "Образец";
    std::string CPlus = "K+";
    std::string CMinus = "K-";
    std::string new_Sample = "Новый образец";
    std::string PasteColumns_str = "В буфере обмена несколько столбцов (знаки табуляции): вставить можно только идентификаторы, по одному в строке.";
    std::string Variant_1_str, Variant_2_str, BiocenoseNames_str, BiocenoseComments_str, ErrorImportFormat_str,
        TestAbsent_str, ReplaceTests_str, Continue_str, OpenImport_str, AbsentResearch_str,
        Warning_OperatorProfile_str, AbsentTest_str, Warning_ProtocolFormat_str_0, Warning_ProtocolFormat_str_1,
        Warning_NotEqualProgram_str;
    // Told when the test table was read again without tests the protocol held (%1 their names).
    std::string TestsGone_str =
        "Внимание! Список тестов прочитан заново, и в нём больше нет тестов: %1. Протокол и шаги его "
        "отмены не сохранили ни одной их пробирки.";
    // Told when the protocol of an opened run goes to the next run's step without tests the
    // laboratory's list lacks (%1 their names).
    std::string RunTestsAbsent_str =
        "Внимание! В списке тестов лаборатории нет этих тестов открытого результата: %1. Его протокол "
        "не перенесён в протокол следующего запуска.";
    // Told when the reload is refused: a run on the instrument uses the tests, or the table holds
    // an opened run's own tests.
    std::string ReloadTestsStep_str =
        "Внимание! Список тестов не загружается заново, пока в приборе выполняется программа или открытый "
        "результат анализируется со своими тестами: начните новый протокол кнопкой \"Новый протокол\".";
    // Told at an import whose names hold characters code page 1251 cannot (the names follow).
    std::string NamesNotHeld_str =
        "Символы, которых нет в кодовой странице 1251, прочитаны из файла как \"?\":";
    // Told when a paste into names is refused (the characters follow).
    std::string PasteNotHeld_str = "Текст не вставлен: в кодовой странице 1251 нет символов:";
    // Told when the add button finds no test to offer.
    std::string NoTests_str =
        "Список тестов пуст. Тесты задаются в редакторе тестов (меню \"Тест\") или в файле Test_INFO.ini "
        "папки программы.";
};

// One tube of a sample of the samples lists.
struct Tubes_Info {
    int Well = 0;
    int Color = 0;
    int TubeType = 0;
    std::string SampleName;
    int Line = 0;
    std::array<double, kProtocolChannels> Concentration{};
    int ChannelWord = 0;
    // While a plate file's cells are given to the tubes of their tests: the well name of the
    // cell a tube received (empty while it has none) and that cell's test text.
    std::string WellName;
    std::string Probes;
    bool operator==(const Tubes_Info&) const = default;
};

// One sample (or, in the controls list, the standards or controls of one test and kind).
struct Samples_Info {
    int TestIndex = -1;
    std::string TestName;
    std::string SampleName;
    int TubeType = 0;
    std::vector<Tubes_Info> Tubes;
    bool operator==(const Samples_Info&) const = default;
};

struct ProtocolState {
    explicit ProtocolState(const PlateGeometry& plate = {});

    PlateGeometry Plate;
    StringGrid Grid{GridCol::Count, 97};        // Grid_Protocol
    StringGrid Bio{BioCol::Count, 97};          // Biocenose_Protocol
    // [0][well] the 1-based row placed there (a mark while rows are placed); [1 + c][row - 1]
    // the role of channel c in that row.
    std::array<std::array<int32_t, kProtocolCapacity>, 6> Plate_Map{};
    std::array<std::array<double, kProtocolCapacity>, kProtocolChannels> Tube_Conc{};  // [c][row - 1]
    std::array<int16_t, kProtocolCapacity> RowFlags{};  // [row - 1]
    std::array<int32_t, kProtocolCapacity> Tube_Color{};  // by well
    std::array<std::string, kProtocolCapacity> Plate_WellName;
    std::array<std::string, kProtocolCapacity> Well_SampleName;
    std::array<int32_t, kProtocolCapacity> Well_SampleNumber{};
    std::array<int32_t, kProtocolCapacity> Biocenose_LineInGroup{};

    int ProtocolRowCount = 0;
    int BiocenoseRowCount = 0;
    int Page = 0;                 // Page_Protocol: 0 ordinary grid, 1 biocenosis grid
    bool Auto_Fill = true;
    bool Order_Pump = true;       // down: column by column
    bool Free_Order = false;
    int ConcChannel = 0;
    int ChangeTestMode = 0;       // 0 no test, 1 locked, 2 changes allowed
    int CurrentRoleChannel = 0;
    bool RoleForAllRows = false;
    int FormatStyle = 0;          // Format_style: 0 plain, 1 scientific
    int AddStyle = 1;             // Add_style: 0 before, 1 after
    std::string NumProtocol = "0";  // Edit_NumProtocol
    int TypeAnalysisItem = 0;     // Type_ANALYSIS item index
    std::string ProtocolFileName;
    // Current cell of each grid (index 0 Grid_Protocol, 1 Biocenose_Protocol).
    std::array<int, 2> CurRow{1, 1};
    std::array<int, 2> CurCol{1, 1};

    bool DuplicateSamplesFound = false;
    std::string DuplicateSampleTests;
    std::vector<Samples_Info> SamplesList;
    std::vector<Samples_Info> ControlsList;
    std::vector<std::string> SampleNames;

    ProtocolFrameTexts Texts;

    StringGrid& Visible() { return Page == 1 ? Bio : Grid; }
    const StringGrid& Visible() const { return Page == 1 ? Bio : Grid; }
    int& VisibleRowCount() { return Page == 1 ? BiocenoseRowCount : ProtocolRowCount; }
    int VisibleRowCount() const { return Page == 1 ? BiocenoseRowCount : ProtocolRowCount; }
    int TestColumn() const { return Page == 1 ? BioCol::Test : GridCol::Test; }
    int& CurrentRow() { return CurRow[Page == 1 ? 1 : 0]; }
    int& CurrentCol() { return CurCol[Page == 1 ? 1 : 0]; }
    int Role(int channel, int row) const { return Plate_Map[1 + channel][row - 1]; }
    int& Role(int channel, int row) { return Plate_Map[1 + channel][row - 1]; }
};

// The plate's tube count, held within what a protocol holds.
inline int ProtocolTubeCount(const ProtocolState& state) { return std::clamp(state.Plate.TubeCount, 0, kProtocolCapacity); }

// Code of the plate an imported protocol is meant for: the run start compares it with the
// bar code the instrument reads off the plate. Emptied with the protocol, by an import of a
// file that names no plate, and by the start of the run.
extern std::string ImportedPlateCode;
// The patient records of the next run's protocol: those of the plate file imported for it or of
// the protocol opened, kept for the samples on its plate as it is applied, and emptied with the
// protocol. The records of a run opened for analysis (TMainFormState::MedicInfoList) are that
// run's and never come into another run's file.
extern MedicInfoList NextRunMedicInfo;

// Cell helpers: the cell read as an int (nothing when it does not read), trimmed text.
bool CellInt(const std::string& cell, int& value);
int CellIntOr(const std::string& cell, int fallback);
std::string Trimmed(const std::string& text);

// The test index of protocol row `row` of the visible page (-1 when the cell does not read).
int RowTest(const ProtocolState& state, int row);
// True when `index` names a test of the table (0 <= index < count).
bool ValidTest(int index, int count);
// Kind of a test, or -1 for an index outside the table.
int TestKindOf(const TestTable& tests, int count, int index);

// Every blank of a sample name written as "_" (the arrays' and the plate's form).
std::string BlanksToUnderscores(std::string_view text);

}  // namespace lumora
