/*
 * Edits the settings text of an SNP4 test through a working copy, settings_. showEvent parses the
 * opener's text into settings_ and fills the tube list, the grid and the edits, so the opener must
 * set its members before showing the dialog. The grid shows one tube at a time, and its cell edits
 * go straight into settings_, which lets the user change tubes without losing them. The number
 * edits are read only by Apply_ButtonClick, which turns settings_ back into one text and stores it
 * in the target record.
 */
#include "testsettings/ui/snp4_preference_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/package_values.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

TForm_AddSNP4Preference::TForm_AddSNP4Preference(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_AddSNP4Preference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    // The buttons are created before the pages because the number edits below take Cancel_Button
    // as the place where Enter moves the focus.
    Apply_Button = ui::NamedButton(this, "Apply_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    MeltingCurve_Page = ui::Named(new QTabWidget(this), "MeltingCurve_Page");
    // The page is created without a parent; addTab below hands it to the tab widget, which then
    // owns it.
    Temperature_Tab = ui::Named(new QWidget, "Temperature_Tab");
    auto* t = new QVBoxLayout(Temperature_Tab);
    Box_tube = ui::Named(new QComboBox(Temperature_Tab), "Box_tube");
    Polimorfizm_Grid = ui::Named(new QTableWidget(3, 4, Temperature_Tab), "Polimorfizm_Grid");
    QStringList heads;
    for (int c = 0; c < 4; ++c) heads << QString::fromUtf8("  Tm ,°C");
    Polimorfizm_Grid->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < 4; ++c) Polimorfizm_Grid->horizontalHeaderItem(c)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(c)));
    Polimorfizm_Grid->setVerticalHeaderLabels({"I", "II", "I-II"});
    Polimorfizm_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < 4; ++c) Polimorfizm_Grid->setColumnWidth(c, 80);
    // The delegate applies the key rule while a cell is being typed in; CellEdited handles the
    // finished text.
    Polimorfizm_Grid->setItemDelegate(new ui::KeyRuleDelegate(Polimorfizm_Grid, ui::PointNumberKey));
    Polimorfizm_Grid->setContextMenuPolicy(Qt::NoContextMenu);
    t->addWidget(Box_tube);
    t->addWidget(Polimorfizm_Grid);
    Coefficient_Tab = ui::Named(new QWidget, "Coefficient_Tab");
    auto* c = new QGridLayout(Coefficient_Tab);
    Use_Difference = ui::NamedCheckBox(Coefficient_Tab, "Use_Difference", "анализ по dT");
    Use_Abs = ui::NamedCheckBox(Coefficient_Tab, "Use_Abs", "анализ по абсолютной кривой");
    Use_IC = ui::NamedCheckBox(Coefficient_Tab, "Use_IC", "внутренний контроль");
    Edit_dt = ui::NumberEdit(Coefficient_Tab, "Edit_dt", ui::PointNumberKey, Cancel_Button);
    Edit_diffdt = ui::NumberEdit(Coefficient_Tab, "Edit_diffdt", ui::PointNumberKey, Cancel_Button);
    Edit_df = ui::NumberEdit(Coefficient_Tab, "Edit_df", ui::PointNumberKey, Cancel_Button);
    Edit_ic = ui::NumberEdit(Coefficient_Tab, "Edit_ic", ui::PointNumberKey, Cancel_Button);
    Label43 = ui::NamedLabel(Coefficient_Tab, "Label43", "dt,°C");
    Label1 = ui::NamedLabel(Coefficient_Tab, "Label1", "dt,°C");
    Label_df = ui::NamedLabel(Coefficient_Tab, "Label_df", "df");
    // The df edit stays hidden but is still filled in showEvent and read on apply, so the value
    // goes through the dialog with the others.
    Edit_df->hide();
    Label_df->hide();
    c->addWidget(Use_Abs, 0, 0);
    c->addWidget(Label43, 0, 1);
    c->addWidget(Edit_dt, 0, 2);
    c->addWidget(Use_Difference, 1, 0);
    c->addWidget(Label1, 1, 1);
    c->addWidget(Edit_diffdt, 1, 2);
    c->addWidget(Use_IC, 2, 0);
    c->addWidget(Edit_ic, 2, 2);
    c->addWidget(Label_df, 3, 1);
    c->addWidget(Edit_df, 3, 2);
    c->setRowStretch(4, 1);
    MeltingCurve_Page->addTab(Temperature_Tab, QString::fromUtf8("Tmax ,°C"));
    MeltingCurve_Page->addTab(Coefficient_Tab, "dt, df, ...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MeltingCurve_Page);
    layout->addLayout(ui::ButtonRow(Apply_Button, Cancel_Button));
    // activated fires only on a user's choice, so filling the list in showEvent does not trigger
    // it and showEvent calls Box_tubeCloseUp itself.
    connect(Box_tube, QOverload<int>::of(&QComboBox::activated), this, [this] { Box_tubeCloseUp(); });
    connect(Polimorfizm_Grid, &QTableWidget::itemChanged, this, &TForm_AddSNP4Preference::CellEdited);
    connect(Use_Abs, &QCheckBox::clicked, this, [this] { UseClick(Use_Abs); });
    connect(Use_Difference, &QCheckBox::clicked, this, [this] { UseClick(Use_Difference); });
    connect(Use_IC, &QCheckBox::toggled, this, [this](bool on) {
        Edit_ic->setEnabled(on);
        settings_.UseIc = on;
    });
    connect(Apply_Button, &QPushButton::clicked, this, &TForm_AddSNP4Preference::Apply_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TForm_AddSNP4Preference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeFormCaption(this, true);
    ui::TakeInterfaceFont(this);
    const std::vector<std::string> tubes = SplitLines(PackageTubeNames);
    Box_tube->clear();
    for (std::size_t i = 0; i < tubes.size(); ++i) Box_tube->addItem(QString::number(i + 1) + "   " + Q(tubes[i]));
    // The number of tube names is passed to the parser, so the names have to be split first. The
    // grid can be filled only after this, because Box_tubeCloseUp reads settings_.Tmax.
    settings_ = ReadSnp4Settings(Snp4SettingsText, static_cast<int>(tubes.size()));
    // With no tubes the index is -1, which makes Box_tubeCloseUp fill the grid with empty cells
    // that cannot be edited.
    Box_tube->setCurrentIndex(tubes.empty() ? -1 : 0);
    Box_tubeCloseUp();
    Use_Abs->setChecked(settings_.UseAbs);
    Use_Difference->setChecked(settings_.UseDifference);
    Use_IC->setChecked(!settings_.UseIc);
    Use_IC->setChecked(settings_.UseIc);
    // The curve edits and labels are enabled by hand because UseClick is bound to clicked, which
    // setChecked does not emit.
    Edit_dt->setEnabled(settings_.UseAbs);
    Label43->setEnabled(settings_.UseAbs);
    Edit_diffdt->setEnabled(settings_.UseDifference);
    Label1->setEnabled(settings_.UseDifference);
    // The defaults go in before the texts are formed, so the edits show the values that applying
    // would read back.
    ApplySnp4Defaults(settings_);
    Edit_diffdt->setText(Q(FixedText(settings_.DiffDt, 3, 1)));
    Edit_dt->setText(Q(FixedText(settings_.Dt, 3, 1)));
    Edit_df->setText(Q(FixedText(settings_.Df, 3, 1)));
    Edit_ic->setText(Q(FixedText(settings_.Ic, 3, 1)));
}

// Replaces all twelve cells with those of the chosen tube. Nothing has to be saved first, since
// CellEdited has already put the previous tube's edits into settings_.
void TForm_AddSNP4Preference::Box_tubeCloseUp() {
    const int tube = Box_tube->currentIndex();
    // Placing items raises itemChanged; the flag keeps CellEdited from taking the filling for user
    // edits.
    filling_ = true;
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 4; ++col) {
            // Snp4Entry is given rows and columns counted from 1, while the grid counts from 0.
            // The entry is used only if a tube is chosen and it lies inside Tmax; otherwise the
            // cell stays empty.
            const int entry = Snp4Entry(tube, row, col);
            const std::string text = tube >= 0 && entry < static_cast<int>(settings_.Tmax.size())
                                         ? Snp4CellText(settings_.Tmax[static_cast<std::size_t>(entry)])
                                         : std::string();
            auto* item = new QTableWidgetItem(Q(text));
            item->setTextAlignment(Qt::AlignCenter);
            if (tube < 0) item->setFlags(Qt::ItemIsEnabled);
            // setItem takes ownership of the new item and deletes the one it replaces.
            Polimorfizm_Grid->setItem(row - 1, col - 1, item);
        }
    }
    filling_ = false;
    Cancel_Button->setFocus();
}

// Stores a finished cell in settings_ and shows the text that EditSnp4Cell returns, which may
// differ from what was typed. That correction raises itemChanged again, so filling_ is set around
// it to stop a second pass.
void TForm_AddSNP4Preference::CellEdited(QTableWidgetItem* item) {
    if (filling_ || Box_tube->currentIndex() < 0) return;
    const std::string shown =
        EditSnp4Cell(settings_, Box_tube->currentIndex(), item->row() + 1, item->column() + 1, item->text().toStdString());
    if (Q(shown) != item->text()) {
        filling_ = true;
        item->setText(Q(shown));
        filling_ = false;
    }
}

// Both members are copied, not only that of the clicked box, because KeepOneCurve may have checked
// the other one.
void TForm_AddSNP4Preference::UseClick(QCheckBox* box) {
    ui::KeepOneCurve(box, Use_Abs, Use_Difference, Edit_dt, Label43, Edit_diffdt, Label1);
    settings_.UseAbs = Use_Abs->isChecked();
    settings_.UseDifference = Use_Difference->isChecked();
}

void TForm_AddSNP4Preference::Apply_ButtonClick() {
    // A text that does not read keeps the member as it was.
    auto read = [](QLineEdit* edit, double& member) {
        // CellNumber yields no value for a text it cannot read, so such an edit neither blocks the
        // dialog nor changes settings_.
        if (const auto v = CellNumber(edit->text().toStdString())) member = *v;
    };
    read(Edit_dt, settings_.Dt);
    read(Edit_diffdt, settings_.DiffDt);
    read(Edit_df, settings_.Df);
    read(Edit_ic, settings_.Ic);
    settings_.UseAbs = Use_Abs->isChecked();
    settings_.UseDifference = Use_Difference->isChecked();
    settings_.UseIc = Use_IC->isChecked();
    FamilyTarget target = Target;
    target.Tag = Tag;
    // The temperatures are already in settings_ through CellEdited, so this one text carries both
    // pages. Record picks the destination from the target with its tag; when it returns null
    // nothing is stored.
    if (TEST_INFO* record = target.Record()) record->CpAllMy.Property = Snp4StoredText(settings_);
    Applied = true;
    accept();
}

}  // namespace lumora
