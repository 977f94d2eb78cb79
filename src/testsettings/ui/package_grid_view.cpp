/*
 * Turns the targets of a package into an editable table and reads the table back as text. Both
 * directions share one layout, label in column 0, name in column 1 and values from column 2, and
 * keep the row order, so a row number also serves as the index of its target.
 */
#include "testsettings/ui/package_grid_view.h"

#include <QHeaderView>

#include "shell/ui/channel_pictures.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora::ui {

// Rebuilds the whole table, dropping earlier contents. Only the value cells can be edited.
void FillPackageGrid(QTableWidget* grid, const PackageGrid& values, int valueColumns, const QStringList& valueHeads) {
    grid->clear();
    grid->setColumnCount(2 + valueColumns);
    QStringList heads{QString::fromUtf8("№"), QString()};
    heads << valueHeads.mid(0, valueColumns);
    grid->setHorizontalHeaderLabels(heads);
    grid->horizontalHeader()->setMinimumHeight(35);
    grid->verticalHeader()->hide();
    grid->setRowCount(static_cast<int>(values.Targets.size()));
    // The view does not own its delegate, so the grid is made its parent.
    grid->setItemDelegate(new KeyRuleDelegate(grid, ValueCellKey));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const PackageTarget& t = values.Targets[static_cast<std::size_t>(r)];
        auto* label = new QTableWidgetItem(QString::fromStdString(PackageRowLabel(t.Tube, t.Channel)));
        label->setFlags(Qt::ItemIsEnabled);
        QFont small = grid->font();
        // A point size must be above zero, hence the lower limit of 1.
        small.setPointSize(std::max(1, small.pointSize() - 1));
        label->setFont(small);
        auto* name = new QTableWidgetItem(StatusPicture(ChannelPictureIndex(t.Channel)), QString::fromStdString(t.Name));
        name->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, label);
        grid->setItem(r, 1, name);
        const auto cells = PackageCells(values, static_cast<std::size_t>(r));
        for (int k = 0; k < valueColumns; ++k) {
            auto* cell = new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(k)]));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setBackground(QColor(255, 255, 225));
            grid->setItem(r, 2 + k, cell);
        }
    }
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int k = 0; k < valueColumns; ++k) grid->setColumnWidth(2 + k, 60);
    grid->setColumnWidth(0, 40);
}

// Returns the texts unchecked, with an empty string for a missing cell. At most three values are
// read; with two columns the third entry is left untouched.
std::vector<PackageRowCells> PackageGridRows(const QTableWidget* grid, int valueColumns) {
    std::vector<PackageRowCells> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        PackageRowCells row;
        row.Label = grid->item(r, 0) ? grid->item(r, 0)->text().toStdString() : std::string();
        for (int k = 0; k < valueColumns && k < 3; ++k) {
            const QTableWidgetItem* cell = grid->item(r, 2 + k);
            row.Values[static_cast<std::size_t>(k)] = cell ? cell->text().toStdString() : std::string();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace lumora::ui
