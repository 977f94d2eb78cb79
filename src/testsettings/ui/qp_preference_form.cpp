/*
 * Shows the package values in a grid of three value columns and writes them, with the lg switch,
 * to the target the opener chose. The opener sets Input, ViewLog, Target and Tag before showing
 * the dialog, because showEvent builds grid_ and fills the widgets from them. The check box
 * changes ViewLog at once, while cell texts reach grid_ only in Ok_ButtonClick; cancelling writes
 * nothing to the target.
 */
#include "testsettings/ui/qp_preference_form.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/package_grid_view.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

TForm_AddQpPreference::TForm_AddQpPreference(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_AddQpPreference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    Grid = ui::Named(new QTableWidget(this), "Grid");
    View_Lg = ui::NamedCheckBox(this, "View_Lg", "Использовать lg-параметры");
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::NamedLabel(this, "Label_Page", "Параметры расчёта результата"));
    layout->addWidget(View_Lg);
    layout->addWidget(Grid);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    resize(460, 420);
    connect(View_Lg, &QCheckBox::clicked, this, &TForm_AddQpPreference::View_LgClick);
    connect(Ok_Button, &QPushButton::clicked, this, &TForm_AddQpPreference::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Filling waits until here because the opener sets its members after construction. Each showing
// rebuilds grid_ from Input, so cell texts that were not applied are dropped.
void TForm_AddQpPreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    grid_ = MakePackageGrid(Input);
    ui::FillPackageGrid(Grid, grid_, 3, {"N_i", "E_i", "min_Result"});
    View_Lg->setChecked(ViewLog);
    Grid->setEnabled(ViewLog);
    ui::TakeFormCaption(this, true);
    Grid->setFocus();
}

void TForm_AddQpPreference::View_LgClick() {
    ViewLog = View_Lg->isChecked();
    Grid->setEnabled(ViewLog);
    Grid->viewport()->update();
}

void TForm_AddQpPreference::Ok_ButtonClick() {
    // The cells are written back also while the lg parameters are off.
    if (const auto bad = ReadPackageRows(grid_, ui::PackageGridRows(Grid, 3), 3)) {
        // A refused row leaves the dialog open and the target unwritten, with the cursor put in
        // that row.
        ui::RefuseCell(this, Grid, static_cast<int>(*bad), 2);
        return;
    }
    // The tag is set on a copy, so the opener's Target stays as it was given.
    FamilyTarget target = Target;
    target.Tag = Tag;
    WriteQpSettings(grid_, ViewLog, target);
    accept();
}

}  // namespace lumora
