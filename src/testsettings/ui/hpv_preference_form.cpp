/*
 * Edits the HPV settings through two grids and a page of options. N_i and E_i live only in the
 * cells of Grid until OK reads them, while the analysis types are kept in grid_ and the options in
 * options_, both updated as the user clicks or types. showEvent loads everything from Input, which
 * the opener must have filled, and builds the type grid from the rows of the main grid. OK passes
 * all three sources to ApplyHpv and closes the dialog only if no row is refused.
 */
#include "testsettings/ui/hpv_preference_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/package_grid_view.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

// Creates the pages and connects the controls to options_ and grid_; no settings are read here.
// The list boxes store their index as the setting, so the order of their entries is part of the
// data.
TForm_AddHpvPreference::TForm_AddHpvPreference(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_AddHpvPreference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    PageControl1 = ui::Named(new QTabWidget(this), "PageControl1");
    auto* mainSheet = ui::Named(new QWidget, "MainParam_Sheet");
    auto* typeSheet = ui::Named(new QWidget, "TypeAnalysis_Sheet");
    auto* other = ui::Named(new QWidget, "Additional_TabSheet");
    Grid = ui::Named(new QTableWidget(mainSheet), "Grid");
    (new QVBoxLayout(mainSheet))->addWidget(Grid);
    Grid_TypeAnalysis = ui::Named(new QTableWidget(typeSheet), "Grid_TypeAnalysis");
    // Types are changed by clicking a cell, not by typing; the cellClicked handler below does the
    // switching.
    Grid_TypeAnalysis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(typeSheet))->addWidget(Grid_TypeAnalysis);

    Box_Norm = ui::Named(new QComboBox(other), "Box_Norm");
    // The index is the power of ten: index 3 is "x 1000". UnitLabels relies on index 0 being "x
    // 1".
    Box_Norm->addItems({"x 1", "x 10", "x 100", "x 1000", "x 10000", "x 100000"});
    Label2 = ui::NamedLabel(other, "Label2", "клетку");
    Box_TypeResult = ui::Named(new QComboBox(other), "Box_TypeResult");
    Box_TypeResult->addItems({"0", "1", "2"});
    CheckBox_MinBorder = ui::NamedCheckBox(other, "CheckBox_MinBorder", "Учитывать уровень клинической значимости:");
    Label_levelMinBorder = ui::NamedLabel(other, "Label_levelMinBorder", "Уровень клинической значимости:");
    Edit_MinBorder = ui::Named(new QLineEdit(other), "Edit_MinBorder");
    Edit_MinBorder->setMaximumWidth(80);
    ui::NoContextMenu(Edit_MinBorder);
    ui::SetEditKeyRule(
        Edit_MinBorder, [](char key, const std::string&) { return ui::EditKey{MinBorderKeyAllowed(key), 0}; }, Cancel_Button);
    Label_lg = ui::NamedLabel(other, "Label_lg", "lg");
    Label_TypeMinBorder =
        ui::NamedLabel(other, "Label_TypeMinBorder", "Оценка уровня клинической значимости по результатам анализа: ");
    ComboBox_typeAnalysis = ui::Named(new QComboBox(other), "ComboBox_typeAnalysis");
    // Index 0 is absolute and 1 relative; UnitLabels picks the lg text by the same numbers.
    ComboBox_typeAnalysis->addItems({QString::fromUtf8("абсолютный"), QString::fromUtf8("относительный")});
    CheckBox_Sum = ui::NamedCheckBox(other, "CheckBox_Sum", "Вычислять суммарную нагрузку HPV");
    auto* form = new QFormLayout(other);
    auto* norm = new QHBoxLayout;
    norm->addWidget(Box_Norm);
    norm->addWidget(Label2);
    form->addRow(ui::NamedLabel(other, "Label1", "1. Настройка относительного анализа: Копий ДНК ВПЧ на"), norm);
    form->addRow(ui::NamedLabel(other, "Label3", "2. Выдача результатов :"), Box_TypeResult);
    form->addRow(CheckBox_MinBorder);
    auto* level = new QHBoxLayout;
    level->addWidget(Edit_MinBorder);
    level->addWidget(Label_lg);
    form->addRow(Label_levelMinBorder, level);
    form->addRow(Label_TypeMinBorder, ComboBox_typeAnalysis);
    form->addRow(CheckBox_Sum);

    PageControl1->addTab(mainSheet, QString::fromUtf8("Параметры расчёта результата"));
    PageControl1->addTab(typeSheet, QString::fromUtf8("Тип анализа"));
    PageControl1->addTab(other, QString::fromUtf8("Дополнительно"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    resize(560, 460);

    // The first two columns hold the row label and the name, so a click in column 3 switches type
    // 1. The row is redrawn only when ToggleHpvType reports a change.
    connect(Grid_TypeAnalysis, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column >= 2 && ToggleHpvType(grid_, static_cast<std::size_t>(row), column - 2)) FillTypeRow(row);
    });
    // The slots below keep their own copy of this lambda, as it is a local of the constructor. The
    // member to be written is passed by reference, so the index lands directly in options_ before
    // UnitLabels reads it.
    auto closeUp = [this](int& member, QComboBox* box) {
        member = box->currentIndex();
        UnitLabels();
        Cancel_Button->setFocus();
    };
    connect(Box_Norm, QOverload<int>::of(&QComboBox::activated), this, [=, this] { closeUp(options_.Coef_Norm, Box_Norm); });
    connect(Box_TypeResult, QOverload<int>::of(&QComboBox::activated), this,
            [=, this] { closeUp(options_.Type_Result, Box_TypeResult); });
    connect(ComboBox_typeAnalysis, QOverload<int>::of(&QComboBox::activated), this,
            [=, this] { closeUp(options_.Type_Min_Border, ComboBox_typeAnalysis); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Cancel_Button->setFocus(); });
    // clicked is not emitted by setChecked, so showEvent has to call the handler itself.
    connect(CheckBox_MinBorder, &QCheckBox::clicked, this, &TForm_AddHpvPreference::CheckBox_MinBorderClick);
    // textChanged fires for setText as well as for typing, so texts set by code also pass through
    // here. Text that CellNumber cannot read counts as 0.
    connect(Edit_MinBorder, &QLineEdit::textChanged, this,
            [this](const QString& text) { options_.Min_Border = CellNumber(text.toStdString()).value_or(0.0); });
    connect(CheckBox_Sum, &QCheckBox::clicked, this, [this](bool on) { options_.Sum_HPV = on; });
    connect(Ok_Button, &QPushButton::clicked, this, &TForm_AddHpvPreference::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Loads the dialog from Input on each show. The main grid has to be filled first, because the type
// grid takes its row count, labels and names from it.
void TForm_AddHpvPreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    grid_ = MakeHpvGrid(Input);
    options_ = {Input.Coef_Norm, Input.Type_Result, Input.Min_Border, Input.Type_Min_Border, Input.Sum_HPV};
    // min_Result is not used by this family: its column stays silver and cannot be selected.
    ui::FillPackageGrid(Grid, grid_.Values, 3, {"N_i", "E_i", "min_Result"});
    // The value columns start at 2, so min_Result, the third of them, is column 4.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (QTableWidgetItem* m = Grid->item(r, 4)) {
            m->setText(QString());
            m->setFlags(Qt::NoItemFlags);
            m->setBackground(QColor(Qt::lightGray));
        }
    }
    Grid->horizontalHeaderItem(4)->setForeground(QColor(Qt::gray));
    // The three headings come as one text, one per line. A translation with fewer lines is padded
    // with empty headings, since three entries are indexed below.
    const QString types = ui::SettingsText(this, "TypeHpvAnalysis_str", "относит.\nабсолют.\nкачеств.");
    QStringList typeHeads = types.split(QRegularExpression("\r?\n"));
    while (typeHeads.size() < 3) typeHeads << QString();
    Grid_TypeAnalysis->clear();
    Grid_TypeAnalysis->setColumnCount(5);
    Grid_TypeAnalysis->setHorizontalHeaderLabels({QString::fromUtf8("№"), QString(), typeHeads[0], typeHeads[1], typeHeads[2]});
    Grid_TypeAnalysis->verticalHeader()->hide();
    Grid_TypeAnalysis->setRowCount(Grid->rowCount());
    for (int r = 0; r < Grid->rowCount(); ++r) {
        // A table item can belong to one table only, hence the clones. They must be in place
        // before FillTypeRow, which colours the name in column 1.
        for (int c = 0; c < 2; ++c) Grid_TypeAnalysis->setItem(r, c, Grid->item(r, c)->clone());
        FillTypeRow(r);
    }
    Grid_TypeAnalysis->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < 5; ++c) Grid_TypeAnalysis->setColumnWidth(c, 60);
    // The clamps only keep the boxes on an existing entry: a stored 9 shows entry 5 of the six
    // multipliers. options_ keeps its value until the user picks an entry, because setCurrentIndex
    // does not emit activated.
    Box_Norm->setCurrentIndex(std::clamp(options_.Coef_Norm, 0, Box_Norm->count() - 1));
    Box_TypeResult->setCurrentIndex(std::clamp(options_.Type_Result, 0, Box_TypeResult->count() - 1));
    ComboBox_typeAnalysis->setCurrentIndex(std::clamp(options_.Type_Min_Border, 0, 1));
    CheckBox_Sum->setChecked(options_.Sum_HPV);
    // Setting a new text also writes Min_Border through textChanged, so the check box on the next
    // line follows the level as displayed.
    Edit_MinBorder->setText(Q(FixedText(options_.Min_Border, 4, 1)));
    CheckBox_MinBorder->setChecked(options_.Min_Border > 0);
    ui::TakeFormCaption(this, true);
    // Runs after the box and the level are set, as it enables the level controls by the one and
    // passes the other to ClickMinBorder.
    CheckBox_MinBorderClick();
    UnitLabels();
}

// Redraws the three type cells of a row from grid_; setItem deletes the items it replaces.
void TForm_AddHpvPreference::FillTypeRow(int row) {
    const auto r = static_cast<std::size_t>(row);
    const bool fixed = grid_.Fixed[r];
    for (int k = 0; k < 3; ++k) {
        const bool set = grid_.TypeCells[r][static_cast<std::size_t>(k)];
        // A set type shows its tick even in a fixed row, only in gray; the dash marks an unset
        // type of a fixed row.
        auto* item = new QTableWidgetItem(set ? QString::fromUtf8("✔") : (fixed ? "-" : QString()));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled);
        // Keeps the state as 1 or 0 beside the visible sign.
        item->setData(Qt::UserRole, set ? 1 : 0);
        if (fixed) item->setForeground(QColor(Qt::gray));
        Grid_TypeAnalysis->setItem(row, 2 + k, item);
    }
    if (QTableWidgetItem* name = Grid_TypeAnalysis->item(row, 1)) name->setForeground(fixed ? QColor(Qt::gray) : QColor(Qt::black));
}

// Reads options_ and not the boxes, so options_ must be up to date before the call. The singular
// word belongs to "x 1", index 0; the other multipliers take the plural.
void TForm_AddHpvPreference::UnitLabels() {
    Label2->setText(options_.Coef_Norm == 0 ? ui::SettingsText(this, "cell_str", "клетку") : ui::SettingsText(this, "cells_str", "клеток"));
    Label_lg->setText(options_.Type_Min_Border == 1 ? ui::SettingsText(this, "Label_lg_rel_str", "lg (отн.)")
                                                    : ui::SettingsText(this, "Label_lg_abs_str", "lg (абс.)"));
}

// Enables the level controls with the box, then lets ClickMinBorder decide whether the level
// changes; without a result both the text and the number stay.
void TForm_AddHpvPreference::CheckBox_MinBorderClick() {
    const bool on = CheckBox_MinBorder->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_MinBorder, Label_levelMinBorder, Label_lg, Label_TypeMinBorder,
                                                      ComboBox_typeAnalysis})
        w->setEnabled(on);
    if (const auto state = ClickMinBorder(on, options_.Min_Border)) {
        Edit_MinBorder->setText(Q(state->EditText));
        // Assigned after setText, because setText may already have written the number parsed from
        // the text; the value from ClickMinBorder has to be the last one.
        options_.Min_Border = state->MinBorder;
    }
}

// Reads two value columns, as min_Result is unused here. ApplyHpv returns the index of a refused
// row; the dialog then points at column 2 of that row, N_i, and stays open for correction.
void TForm_AddHpvPreference::Ok_ButtonClick() {
    FamilyTarget target = Target;
    target.Tag = Tag;
    if (const auto bad = ApplyHpv(grid_, ui::PackageGridRows(Grid, 2), options_, target)) {
        ui::RefuseCell(this, Grid, static_cast<int>(*bad), 2);
        return;
    }
    accept();
}

}  // namespace lumora
