// A level-dialog grid for the dialog tests: cells in a map, a fixed current cell.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "programs/level_dialog_input.h"

namespace lumora::test {

class MapGrid : public LevelDialogGrid {
public:
    MapGrid(int column, int row) : column_(column), row_(row) {}
    int CurrentColumn() const override { return column_; }
    int CurrentRow() const override { return row_; }
    std::string Cell(int column, int row) const override {
        const auto it = cells.find({column, row});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int column, int row, const std::string& text) override { cells[{column, row}] = text; }
    std::map<std::pair<int, int>, std::string> cells;

private:
    int column_;
    int row_;
};

}  // namespace lumora::test
