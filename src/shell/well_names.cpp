/*
 * Converts between well names, row-major indexes and column-order positions. The overloads without
 * a geometry fetch it from the main window and call the explicit ones. ProtocolRowWell adds a
 * registered reader that supplies the cell text, which is then read as a well name. Indexes count
 * from 0, while the column numbers in names count from 1.
 */
#include "shell/well_names.h"

#include "shell/main_state.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

// Holds the one reader of the process, empty until SetProtocolCellReader fills it.
ProtocolCellReader& RegisteredCellReader() {
    static ProtocolCellReader reader;
    return reader;
}

}  // namespace

PlateGeometry CurrentPlateGeometry() {
    const auto& state = MainForm();
    return {state.TubeCount, state.PlateRows, state.PlateColumns};
}

std::string WellName(int index, const PlateGeometry& geometry) {
    if (index < 0 || index > 384) return {};
    int columns = geometry.PlateColumns;
    if (columns != 8 && columns != 12 && columns != 16 && columns != 24) columns = 12;
    const int row = index / columns;
    std::string name;
    // Rows past "P" get no letter: index 384 with 24 columns is row 16, column 1, so the name is
    // "1".
    if (row < 16) name += static_cast<char>('A' + row);
    name += std::to_string(index % columns + 1);
    return name;
}

std::string WellName(int index) { return WellName(index, CurrentPlateGeometry()); }

int WellIndex(std::string_view name, const PlateGeometry& geometry) {
    if (name.empty()) return 0;
    char letter = name.front();
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Letters outside "A" to "P" fall back to the first row.
    const int row = letter >= 'A' && letter <= 'P' ? letter - 'A' : 0;
    // The letter is one character, which in UTF-8 may take several bytes.
    std::size_t letterBytes = 1;
    while (letterBytes < name.size() && (static_cast<unsigned char>(name[letterBytes]) & 0xC0) == 0x80) ++letterBytes;
    int column = 0;
    // At most two characters are read, enough for column 24. On failure the column is reset to 0,
    // whatever the scan left in it.
    if (!ScanLeadingInt(name.substr(letterBytes, 2), column)) column = 0;
    // With 12 columns "B3" gives 1 * 12 + 3 - 1 = 14. The wider type keeps the product from
    // overflowing.
    const long long index = static_cast<long long>(row) * geometry.PlateColumns + column - 1;
    if (index >= geometry.TubeCount) return 0;
    return static_cast<int>(index);
}

int WellIndex(std::string_view name) { return WellIndex(name, CurrentPlateGeometry()); }

// The loop body runs before its test, so an empty text still yields one index. A trailing comma
// adds none: "A1,B2," gives two.
std::vector<int> ParseWellList(std::string_view text, const PlateGeometry& geometry) {
    std::vector<int> indexes;
    do {
        const auto comma = text.find(',');
        std::string_view item;
        if (comma != std::string_view::npos && comma > 0) {
            item = text.substr(0, comma);
            text.remove_prefix(comma + 1);
        } else {
            item = text;
            text = {};
        }
        indexes.push_back(WellIndex(item, geometry));
    } while (!text.empty());
    return indexes;
}

std::vector<int> ParseWellList(std::string_view text) { return ParseWellList(text, CurrentPlateGeometry()); }

int WellByColumnOrder(int index, const PlateGeometry& geometry) {
    if (geometry.PlateRows <= 0) return index;
    // With 8 rows and 12 columns, position 9 is row 1 of column 1, so the result is 1 * 12 + 1 =
    // 13, which is "B2". The check above avoids a division by zero.
    return index % geometry.PlateRows * geometry.PlateColumns + index / geometry.PlateRows;
}

int WellByColumnOrder(int index) { return WellByColumnOrder(index, CurrentPlateGeometry()); }

int ProtocolRowWell(int row, const ProtocolCellReader& cells, const PlateGeometry& geometry) {
    if (!cells || row < 0 || row >= geometry.TubeCount) return -1;
    const std::string cell = TrimText(cells(row + 1));
    if (cell.empty()) return -1;
    const int index = WellIndex(cell, geometry);
    return index < geometry.TubeCount ? index : -1;
}

void SetProtocolCellReader(ProtocolCellReader reader) { RegisteredCellReader() = std::move(reader); }

int ProtocolRowWell(int row) { return ProtocolRowWell(row, RegisteredCellReader(), CurrentPlateGeometry()); }

}  // namespace lumora
