/*
 * Keeps the edits of the HLA dialog in a working copy, lists_, until Apply hands them to ApplyHla.
 * The constructor builds the pages and wires the signals; the data come in only when the dialog is
 * shown, so the opener must fill Input before that. From then on the grid shows one tube at a
 * time: choosing a tube redraws the grid from lists_, and each cell edit is written back to lists_
 * at once, so changing the tube loses nothing. The curve steps stay in their edit fields until
 * Apply reads them, and the report settings travel separately in ReportSettingsText.
 */
#include "testsettings/ui/hla_preference_form.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "export/report_forms.h"
#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testdefs/report_library.h"
#include "testdefs/report_setup.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

namespace {

// Names take any key but the list's own separators.
class NameDelegate : public ui::KeyRuleDelegate {
public:
    // The rule judges each key alone; the text already in the cell is passed in but not used.
    explicit NameDelegate(QObject* parent)
        : KeyRuleDelegate(parent, [](char key, const std::string&) { return ui::EditKey{HlaNameKeyAllowed(key), 0}; }) {}
};

}  // namespace

// Builds the controls without data. LocalizeForm gets the form itself, so it runs after the
// controls have been created and named.
TForm_AddHlaPreference::TForm_AddHlaPreference(QWidget* parent, bool loadLibrary, const ReportLibrary* library)
    : QDialog(parent), library_(library) {
    setObjectName("Form_AddHlaPreference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    Apply_Button = ui::NamedButton(this, "Apply_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    MeltingCurve_Page = ui::Named(new QTabWidget(this), "MeltingCurve_Page");
    Temperature_Tab = ui::Named(new QWidget, "Temperature_Tab");
    auto* t = new QVBoxLayout(Temperature_Tab);
    Box_tube = ui::Named(new QComboBox(Temperature_Tab), "Box_tube");
    // One row per genotype: column 0 holds the name, columns 1 and 2 the two temperatures, headed
    // by the pictures of channels 0 and 1.
    Polimorfizm_Grid = ui::Named(new QTableWidget(3, 3, Temperature_Tab), "Polimorfizm_Grid");
    Polimorfizm_Grid->setHorizontalHeaderLabels({QString(), QString::fromUtf8("  Tm ,°C"), QString::fromUtf8("  Tm ,°C")});
    Polimorfizm_Grid->horizontalHeaderItem(1)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(0)));
    Polimorfizm_Grid->horizontalHeaderItem(2)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(1)));
    Polimorfizm_Grid->verticalHeader()->hide();
    Polimorfizm_Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Polimorfizm_Grid->setItemDelegateForColumn(0, new NameDelegate(Polimorfizm_Grid));
    for (int c = 1; c <= 2; ++c)
        Polimorfizm_Grid->setItemDelegateForColumn(c, new ui::KeyRuleDelegate(Polimorfizm_Grid, ui::PointNumberKey));
    Polimorfizm_Grid->setContextMenuPolicy(Qt::NoContextMenu);
    t->addWidget(Box_tube);
    t->addWidget(Polimorfizm_Grid);
    Coefficient_Tab = ui::Named(new QWidget, "Coefficient_Tab");
    auto* c = new QGridLayout(Coefficient_Tab);
    Use_Difference = ui::NamedCheckBox(Coefficient_Tab, "Use_Difference", "анализ по dT");
    Use_Abs = ui::NamedCheckBox(Coefficient_Tab, "Use_Abs", "анализ по абсолютной кривой");
    Edit_dt = ui::NumberEdit(Coefficient_Tab, "Edit_dt", ui::PointNumberKey, Cancel_Button);
    Edit_diffdt = ui::NumberEdit(Coefficient_Tab, "Edit_diffdt", ui::PointNumberKey, Cancel_Button);
    Edit_df = ui::NumberEdit(Coefficient_Tab, "Edit_df", ui::PointNumberKey, Cancel_Button);
    Label43 = ui::NamedLabel(Coefficient_Tab, "Label43", "dt,°C");
    Label1 = ui::NamedLabel(Coefficient_Tab, "Label1", "dt,°C");
    c->addWidget(Use_Abs, 0, 0);
    c->addWidget(Label43, 0, 1);
    c->addWidget(Edit_dt, 0, 2);
    c->addWidget(Use_Difference, 1, 0);
    c->addWidget(Label1, 1, 1);
    c->addWidget(Edit_diffdt, 1, 2);
    c->addWidget(ui::NamedLabel(Coefficient_Tab, "Label_df", "df"), 2, 1);
    c->addWidget(Edit_df, 2, 2);
    c->setRowStretch(3, 1);
    QZReport_Tab = ui::Named(new QWidget, "QZReport_Tab");
    auto* r = new QVBoxLayout(QZReport_Tab);
    Preference = ui::NamedButton(QZReport_Tab, "Preference", "Настройки");
    r->addWidget(Preference);
    r->addStretch();
    MeltingCurve_Page->addTab(Temperature_Tab, QString::fromUtf8("Tmax ,°C"));
    MeltingCurve_Page->addTab(Coefficient_Tab, "dt, df, ...");
    MeltingCurve_Page->addTab(QZReport_Tab, "QZReport");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MeltingCurve_Page);
    layout->addLayout(ui::ButtonRow(Apply_Button, Cancel_Button));
    resize(460, 360);
    // activated fires for a choice by the user and not for setCurrentIndex, which is why showEvent
    // calls Box_tubeCloseUp itself.
    connect(Box_tube, QOverload<int>::of(&QComboBox::activated), this, [this] { Box_tubeCloseUp(); });
    // itemChanged also fires when code changes a cell, so CellEdited has to tell filling from
    // typing by filling_.
    connect(Polimorfizm_Grid, &QTableWidget::itemChanged, this, &TForm_AddHlaPreference::CellEdited);
    connect(Use_Abs, &QCheckBox::clicked, this, [this] { UseClick(Use_Abs); });
    connect(Use_Difference, &QCheckBox::clicked, this, [this] { UseClick(Use_Difference); });
    connect(Preference, &QPushButton::clicked, this, &TForm_AddHlaPreference::PreferenceClick);
    connect(Apply_Button, &QPushButton::clicked, this, &TForm_AddHlaPreference::Apply_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
    // A library given by the opener wins and is not owned. Otherwise ownLibrary_ keeps the loaded
    // one alive and library_ points into it. A failed load leaves library_ null and only warns:
    // the dialog still opens, and the other two pages do not use the library.
    if (loadLibrary && !library_) {
        ownLibrary_ = ReportLibrary::Load(ReportLibrary::DefaultFile());
        library_ = ownLibrary_.get();
        if (!library_) QMessageBox::warning(this, Q(MainForm().Messages.Attention_str), QString::fromLatin1(kReportLibraryLoadText));
    }
}

// Defined here, where report_library.h is included: the header only forward-declares
// ReportLibrary, and unique_ptr needs the complete type to delete it.
TForm_AddHlaPreference::~TForm_AddHlaPreference() = default;

// Hides pages by index, so it depends on the order of the addTab calls in the constructor. The
// hidden pages are still filled on show, and Apply still passes their values on.
void TForm_AddHlaPreference::ShowReportPageOnly() {
    MeltingCurve_Page->setTabVisible(0, false);
    MeltingCurve_Page->setTabVisible(1, false);
    MeltingCurve_Page->setCurrentWidget(QZReport_Tab);
}

// Reloads every value from Input, so edits left from an earlier showing of the same dialog are
// dropped.
void TForm_AddHlaPreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    ui::TakeFormCaption(this, true);
    ReportSettingsText = Input.ReportSettings;
    lists_ = MakeHlaLists(Input);
    Box_tube->clear();
    const auto tubes = SplitLines(Input.TubeNames);
    // The number shown is the index plus one: tube 0 named "A" appears as "1   A". Elsewhere the
    // zero-based box index is the tube number for lists_.
    for (std::size_t i = 0; i < tubes.size(); ++i) Box_tube->addItem(QString::number(i + 1) + "   " + Q(tubes[i]));
    // Without tubes the index is -1, which makes Box_tubeCloseUp lock the cells.
    Box_tube->setCurrentIndex(tubes.empty() ? -1 : 0);
    Box_tubeCloseUp();
    Use_Difference->setChecked(Input.Use_Difference);
    Use_Abs->setChecked(Input.Use_Abs);
    // With neither flag stored the absolute curve is chosen. setChecked does not emit clicked, so
    // UseClick is called directly to bring the boxes and their fields into step.
    if (!Input.Use_Abs && !Input.Use_Difference) Use_Abs->setChecked(true);
    UseClick(Use_Abs);
    const auto steps = HlaStepTexts(Input);
    Edit_dt->setText(Q(steps[0]));
    Edit_diffdt->setText(Q(steps[1]));
    Edit_df->setText(Q(steps[2]));
}

void TForm_AddHlaPreference::Box_tubeCloseUp() {
    const int tube = Box_tube->currentIndex();
    const auto names = HlaTubeNames(lists_, tube);
    const auto temperatures = HlaTubeTemperatures(lists_, tube);
    // Placing items and setting their flags emits itemChanged. Without this flag CellEdited would
    // write a half-filled grid back into lists_.
    filling_ = true;
    for (int row = 0; row < 3; ++row) {
        auto* name = new QTableWidgetItem(Q(names[static_cast<std::size_t>(row)]));
        Polimorfizm_Grid->setItem(row, 0, name);
        for (int col = 1; col <= 2; ++col) {
            // The six temperatures lie column after column: row 1 of column 2 is (2 - 1) * 3 + 1 =
            // 4.
            auto* cell = new QTableWidgetItem(Q(temperatures[static_cast<std::size_t>((col - 1) * 3 + row)]));
            cell->setTextAlignment(Qt::AlignCenter);
            Polimorfizm_Grid->setItem(row, col, cell);
        }
        // ItemIsEnabled alone leaves out the editable flag, so nothing can be typed when there is
        // no tube to store it for.
        if (tube < 0)
            for (int col = 0; col < 3; ++col) Polimorfizm_Grid->item(row, col)->setFlags(Qt::ItemIsEnabled);
    }
    filling_ = false;
    Cancel_Button->setFocus();
}

// Stores the whole group the cell belongs to, all three names or all six temperatures, rather than
// the single cell.
void TForm_AddHlaPreference::CellEdited(QTableWidgetItem* item) {
    const int tube = Box_tube->currentIndex();
    if (filling_ || tube < 0) return;
    auto text = [this](int row, int col) {
        const QTableWidgetItem* cell = Polimorfizm_Grid->item(row, col);
        return cell ? cell->text().toStdString() : std::string();
    };
    if (item->column() == 0) {
        PutHlaNames(lists_, tube, {text(0, 0), text(1, 0), text(2, 0)});
    } else {
        // The order must match the index used in Box_tubeCloseUp: first column from top to bottom,
        // then the second, so text(1, 2) is element 4.
        PutHlaTemperatures(lists_, tube, {text(0, 1), text(1, 1), text(2, 1), text(0, 2), text(1, 2), text(2, 2)});
    }
}

// Pairs each box with its own field and label: Use_Abs with Edit_dt, Use_Difference with
// Edit_diffdt. Swapping the arguments would tie a box to the wrong step.
void TForm_AddHlaPreference::UseClick(QCheckBox* box) {
    ui::KeepOneCurve(box, Use_Abs, Use_Difference, Edit_dt, Label43, Edit_diffdt, Label1);
}

// Passes the current ReportSettingsText, so a second press goes on from the result of the first.
// When the setup was not called, or returned no settings, the text stays as it was.
void TForm_AddHlaPreference::PreferenceClick() {
    const ReportSetupOutcome outcome =
        RunReportSetup(library_, "hla2", Input.ReportProgramName, Input.ReportTestName, ReportSettingsText);
    if (!outcome.Called) return;
    if (!outcome.Error.empty()) {
        // The test keeps its stored settings.
        QMessageBox::warning(this, Q(MainForm().Messages.Attention_str), Q(outcome.Error));
        // Empty is the agreed sign to keep the stored settings, so results of earlier presses in
        // this dialog are dropped too.
        ReportSettingsText.clear();
        return;
    }
    if (outcome.Settings) ReportSettingsText = *outcome.Settings;
}

// Works on a copy of Target carrying the dialog's Tag. ReportSettingsText is not among the values
// passed; it stays in its public member after the dialog closes.
void TForm_AddHlaPreference::Apply_ButtonClick() {
    FamilyTarget target = Target;
    target.Tag = Tag;
    ApplyHla(lists_, Use_Abs->isChecked(), Use_Difference->isChecked(), Edit_dt->text().toStdString(),
             Edit_diffdt->text().toStdString(), Edit_df->text().toStdString(), target);
    Applied = true;
    accept();
}

}  // namespace lumora
