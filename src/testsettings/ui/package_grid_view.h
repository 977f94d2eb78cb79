// The value grid of the package settings dialogs (qualitative package, immunity, HPV): one row
// per named target with its "tube/channel" label, the name with the channel's picture and the
// value cells, filled from the dialog's grid and read back on Apply.
#pragma once

#include <QTableWidget>

#include <vector>

#include "testsettings/package_settings.h"

namespace lumora::ui {

// Columns "№", name and the value columns; the header row 35 pixels high, value columns 60
// pixels wide, the name column the rest. `valueColumns` of the three values are filled.
void FillPackageGrid(QTableWidget* grid, const PackageGrid& values, int valueColumns, const QStringList& valueHeads);
// The rows as Apply reads them.
std::vector<PackageRowCells> PackageGridRows(const QTableWidget* grid, int valueColumns);

}  // namespace lumora::ui
