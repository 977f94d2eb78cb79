/*
 * Builds and runs the dialog in which the analysis parameters of a test are shown and changed:
 * general criteria on top and, below them, a page for dCp levels, melting curves or the biocenose
 * scale. The constructor makes the controls without data; the first showEvent gets Session from
 * ShowParameters, and ShowBlock copies its View into them and picks the page. While the dialog is
 * open, the file choices, the internal control and the family dialogs work on Session.Held. Apply
 * collects the controls through ReadControls and hands them with Session to ApplyParameters, and a
 * refusal keeps the dialog open. The hooks in hosting_ replace the file chooser and the running of
 * nested dialogs when they are set.
 */
#include "testsettings/ui/parameters_analysis_form.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/radio_group.h"
#include "testdefs/test_kinds.h"
#include "testsettings/melting_files.h"
#include "testsettings/ui/family_dialogs.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

namespace {

// The level and scale edits: the system's decimal separator once, never the other one.
ui::EditKey SystemSeparatorKey(char key, const std::string& text) {
    // Digits and backspace pass whatever the text holds. With a dot as the system separator, "36"
    // takes a dot and becomes "36.", a second dot then gets the default EditKey, and so does a
    // comma or a minus sign at any time.
    if ((key >= '0' && key <= '9') || key == '\b') return {true, 0};
    const char separator = DecimalPointIsDot() ? '.' : ',';
    if (key == separator && text.find(separator) == std::string::npos) return {true, 0};
    return {};
}

// Gives DigitKey a name that says what it means for the a, b and c coefficients: digits without a
// decimal separator.
ui::EditKey NoSeparatorKey(char key, const std::string& text) { return ui::DigitKey(key, text); }

// Setting an empty sheet brings the normal colour back. The call replaces the widget's whole own
// style sheet, so a widget passed here must not carry other styling of its own.
void SetSilver(QWidget* w, bool enabled) { w->setStyleSheet(enabled ? QString() : QStringLiteral("color: silver;")); }

}  // namespace

// Only the controls are made here, not their values, which wait for the first showEvent. The order
// matters: buttons, panel, then the localized texts.
TParametersAnalysis_Form::TParametersAnalysis_Form(QWidget* parent, ParametersContext context, ParametersHosting hosting)
    : QDialog(parent), context_(std::move(context)), hosting_(std::move(hosting)) {
    setObjectName("ParametersAnalysis_Form");
    setWindowTitle(U("Параметры анализа"));
    // Both buttons come before BuildPanel because the number edits made there receive Ok_Button or
    // Cancel_Button as an argument, and would get an unset pointer otherwise.
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    BuildPanel();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    connect(Ok_Button, &QPushButton::clicked, this, &TParametersAnalysis_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // Localizing comes after the whole tree of named controls stands. A control created later than
    // this call would keep its built-in text.
    ui::LocalizeForm(this, MainForm().LanguageFile);
    // Kept for ShowBlock, which puts this text on Label5 when the biocenose page is chosen.
    biocenoseLabelText_ = ui::SettingsText(this, "BiocenoseLabel_str", "5. Шкала биоценоза:");
    defaultText_ = ui::SettingsText(nullptr, "default_str", "по умолчанию");
}

// A level edit that still has the focus loses it while the dialog goes: its exit handler must
// not run on a dialog that is half destroyed.
TParametersAnalysis_Form::~TParametersAnalysis_Form() {
    // The child edits are deleted in the QWidget base destructor, after this class's members are
    // gone but before QObject drops the dialog's own connections. Without the disconnect the
    // lambdas that capture `this` could still be called in that gap.
    Edit_Level1->disconnect(this);
    Edit_Level2->disconnect(this);
}

// Creates the general controls, then the three pages, then places everything in a three-column
// grid and connects it. Controls that are created but not laid out are hidden here.
void TParametersAnalysis_Form::BuildPanel() {
    Panel1 = ui::Named(new QWidget(this), "Panel1");
    auto* grid = new QGridLayout(Panel1);
    Label1 = ui::NamedLabel(Panel1, "Label1", "1. Критерий положительного результата ПЦР:");
    criteria__pcr = ui::Named(new QSlider(Qt::Horizontal, Panel1), "criteria__pcr");
    // The slider counts in steps of ten percent: position 7 reads "70 %". The label text is made
    // by multiplying by 10 both here and in ShowBlock, so the two must stay alike.
    criteria__pcr->setRange(kCriterionMin, kCriterionMax);
    criteria__pcr->setTickPosition(QSlider::TicksBelow);
    Value_criteria = ui::NamedLabel(Panel1, "Value_criteria", "70 %");
    Label2 = ui::NamedLabel(Panel1, "Label2", "2. Величина Threshold (STD на участке линейного фитирования):");
    Edit_tv = ui::Named(new QSpinBox(Panel1), "Edit_tv");
    Edit_tv->setRange(kThresholdStdMin, kThresholdStdMax);
    Box_ANorm = ui::NamedCheckBox(Panel1, "Box_ANorm", "3. Нормализация данных");
    // This box and CoefFromFile stay hidden, yet they carry data: ShowBlock sets them from the
    // view and ReadControls reads them back, so removing them would lose the two flags on Apply.
    Box_CalibrData = ui::NamedCheckBox(Panel1, "Box_CalibrData", "Калиброванные данные");
    Box_CalibrData->hide();
    CoefFromFile = ui::NamedCheckBox(Panel1, "CoefFromFile", "Коэффициенты из файла");
    CoefFromFile->hide();
    Validate_Result = ui::NamedCheckBox(Panel1, "Validate_Result", "4. Критерии достоверности результатов:");
    High_level_Validate = ui::Named(new QSpinBox(Panel1), "High_level_Validate");
    Low_level_Validate = ui::Named(new QSpinBox(Panel1), "Low_level_Validate");
    // The key rule has to sit on the line edit inside each spin box, since that is what receives
    // the typing. Edit_tv already has its own range and is left out of the validity range.
    for (QSpinBox* box : {Edit_tv, High_level_Validate, Low_level_Validate}) {
        if (box != Edit_tv) box->setRange(kValidityMin, kValidityMax);
        ui::SetEditKeyRule(box->findChild<QLineEdit*>(), ui::DigitKey, box);
        ui::NoContextMenu(box);
    }
    Label_High = ui::NamedLabel(Panel1, "Label_High", "верхняя граница, % F(Cp)");
    Label_Low = ui::NamedLabel(Panel1, "Label_Low", "нижняя граница, % F(Cp)");
    // A bare item number, shown by ShowBlock for package-like tests, where Label5 with its own
    // "5." is hidden.
    Label3 = ui::NamedLabel(Panel1, "Label3", "5.");
    Label3->hide();
    Label5 = ui::NamedLabel(Panel1, "Label5", "5. Уровни гетерозиготы и гомозиготы (dCp):");
    AdditionalPreference_Button =
        ui::NamedButton(Panel1, "AdditionalPreference_Button", "Дополнительные настройки анализа");
    Additional_Button = ui::NamedButton(Panel1, "Additional_Button", "Дополнительно");
    Additional_Button->setEnabled(false);
    Additional_Button->hide();
    Page_Polimorfizm = ui::Named(new QTabWidget(Panel1), "Page_Polimorfizm");
    // The order of these three calls fixes the tab indexes 0, 1 and 2. ShowBlock turns the
    // PolymorphismPage value straight into an index, so a page added or moved here needs the same
    // change in that enumeration.
    BuildLevelsPage();
    BuildMeltingPage();
    BuildBiocenosePage();

    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(criteria__pcr, 1, 0, 1, 2);
    grid->addWidget(Value_criteria, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(Edit_tv, 2, 2);
    grid->addWidget(Box_ANorm, 3, 0, 1, 3);
    grid->addWidget(Validate_Result, 4, 0, 1, 3);
    grid->addWidget(Label_High, 5, 0, 1, 2);
    grid->addWidget(High_level_Validate, 5, 2);
    grid->addWidget(Label_Low, 6, 0, 1, 2);
    grid->addWidget(Low_level_Validate, 6, 2);
    grid->addWidget(Label5, 7, 0, 1, 3);
    grid->addWidget(Label3, 8, 0);
    grid->addWidget(AdditionalPreference_Button, 8, 1, 1, 2);
    grid->addWidget(Page_Polimorfizm, 9, 0, 1, 3);
    grid->setRowStretch(9, 1);

    connect(criteria__pcr, &QSlider::valueChanged, this,
            [this](int v) { Value_criteria->setText(QString::number(v * 10) + " %"); });
    // `clicked` comes from the user alone, not from setChecked, which is why ShowBlock calls
    // Validate_ResultClick itself after setting the box.
    connect(Validate_Result, &QCheckBox::clicked, this, &TParametersAnalysis_Form::Validate_ResultClick);
    // Coefficients from a file depend on calibrated data: switching the first box off also
    // unchecks the second, so a disabled box cannot keep its mark.
    connect(Box_CalibrData, &QCheckBox::toggled, this, [this](bool on) {
        CoefFromFile->setEnabled(on);
        if (!on) CoefFromFile->setChecked(false);
    });
    connect(AdditionalPreference_Button, &QPushButton::clicked, this,
            &TParametersAnalysis_Form::AdditionalPreference_ButtonClick);
}

// Page for the heterozygote (level 1) and homozygote (level 2) dCp values. Each edit has a pair of
// arrow buttons, and both typing and arrows end in ClampedLevelText.
void TParametersAnalysis_Form::BuildLevelsPage() {
    auto* page = ui::Named(new QWidget, "Fluor2_Tab");
    auto* grid = new QGridLayout(page);
    // Takes the member pointers by reference, because it assigns the new buttons to them. The
    // widgets themselves belong to `page`.
    auto arrows = [&](QToolButton*& up, QToolButton*& down, const char* upName, const char* downName) {
        up = ui::Named(new QToolButton(page), upName);
        up->setArrowType(Qt::UpArrow);
        down = ui::Named(new QToolButton(page), downName);
        down->setArrowType(Qt::DownArrow);
    };
    Edit_Level1 = ui::NumberEdit(page, "Edit_Level1", SystemSeparatorKey, Ok_Button);
    Edit_Level2 = ui::NumberEdit(page, "Edit_Level2", SystemSeparatorKey, Ok_Button);
    arrows(UpDown_Level1Up, UpDown_Level1Down, "UpDown_Level1Up", "UpDown_Level1Down");
    arrows(UpDown_Level2Up, UpDown_Level2Down, "UpDown_Level2Up", "UpDown_Level2Down");
    grid->addWidget(ui::NamedLabel(page, "Label_Level1", "Гетерозигота:"), 0, 0);
    grid->addWidget(Edit_Level1, 0, 1);
    grid->addWidget(UpDown_Level1Up, 0, 2);
    grid->addWidget(UpDown_Level1Down, 0, 3);
    grid->addWidget(ui::NamedLabel(page, "Label_Level2", "Гомозигота:"), 1, 0);
    grid->addWidget(Edit_Level2, 1, 1);
    grid->addWidget(UpDown_Level2Up, 1, 2);
    grid->addWidget(UpDown_Level2Down, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(4, 1);
    Page_Polimorfizm->addTab(page, "2_fluor");
    // editingFinished comes on Return and on loss of focus, so the text is corrected once typing
    // is over and not at each key.
    connect(Edit_Level1, &QLineEdit::editingFinished, this, [this] { Edit_LevelExit(1); });
    connect(Edit_Level2, &QLineEdit::editingFinished, this, [this] { Edit_LevelExit(2); });
    connect(UpDown_Level1Up, &QToolButton::clicked, this, [this] { UpDown_LevelClick(1, true); });
    connect(UpDown_Level1Down, &QToolButton::clicked, this, [this] { UpDown_LevelClick(1, false); });
    connect(UpDown_Level2Up, &QToolButton::clicked, this, [this] { UpDown_LevelClick(2, true); });
    connect(UpDown_Level2Down, &QToolButton::clicked, this, [this] { UpDown_LevelClick(2, false); });
}

// Builds the six inner tabs of the melting page. All are added here; ShowMelting later decides
// which are visible for the test, finding each by its widget, so their order here may change
// freely.
void TParametersAnalysis_Form::BuildMeltingPage() {
    auto* page = ui::Named(new QWidget, "MC_Tab");
    auto* outer = new QVBoxLayout(page);
    MtltingCurve_Page = ui::Named(new QTabWidget(page), "MtltingCurve_Page");
    outer->addWidget(MtltingCurve_Page);

    Temperature_Tab = ui::Named(new QWidget, "Temperature_Tab");
    auto* t = new QVBoxLayout(Temperature_Tab);
    // Rows 0 and 1 are the two alleles and row 2 the heterozygote. Column 0 holds the name,
    // columns 1 and 2 the temperatures for the channels pictured in the header. The cells have no
    // items until ShowMelting fills them.
    Polimorfizm_Grid = ui::Named(new QTableWidget(3, 3, Temperature_Tab), "Polimorfizm_Grid");
    Polimorfizm_Grid->setHorizontalHeaderLabels({QString(), U("  Tm ,°C"), U("  Tm ,°C")});
    Polimorfizm_Grid->horizontalHeaderItem(1)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(0)));
    Polimorfizm_Grid->horizontalHeaderItem(2)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(1)));
    Polimorfizm_Grid->verticalHeader()->hide();
    Polimorfizm_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Polimorfizm_Grid->setContextMenuPolicy(Qt::NoContextMenu);
    // Temperatures take the system's decimal separator once; the names take any key.
    for (int c = 1; c <= 2; ++c)
        Polimorfizm_Grid->setItemDelegateForColumn(c, new ui::KeyRuleDelegate(Polimorfizm_Grid, SystemSeparatorKey));
    t->addWidget(Polimorfizm_Grid);
    // Keeps the heterozygote name in row 2 in step with the allele names typed above it. Setting
    // that cell emits itemChanged again, this time for row 2, and the row check ends it there;
    // without the check the handler would answer its own change. shown_ keeps it quiet until the
    // first fill is complete.
    connect(Polimorfizm_Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!shown_ || item->column() != 0 || item->row() > 1) return;
        const QTableWidgetItem* a = Polimorfizm_Grid->item(0, 0);
        const QTableWidgetItem* b = Polimorfizm_Grid->item(1, 0);
        if (QTableWidgetItem* het = Polimorfizm_Grid->item(2, 0))
            het->setText(Q(HeterozygoteName(a ? a->text().toStdString() : "", b ? b->text().toStdString() : "")));
    });

    Coefficient_Tab = ui::Named(new QWidget, "Coefficient_Tab");
    auto* c = new QGridLayout(Coefficient_Tab);
    Use_Difference = ui::NamedCheckBox(Coefficient_Tab, "Use_Difference", "анализ по dT");
    Use_Abs = ui::NamedCheckBox(Coefficient_Tab, "Use_Abs", "анализ по абсолютной кривой");
    Edit_dt = ui::NumberEdit(Coefficient_Tab, "Edit_dt", ui::PointNumberKey, Cancel_Button);
    Edit_diffdt = ui::NumberEdit(Coefficient_Tab, "Edit_diffdt", ui::PointNumberKey, Cancel_Button);
    Edit_df = ui::NumberEdit(Coefficient_Tab, "Edit_df", ui::PointNumberKey, Cancel_Button);
    Label43 = ui::NamedLabel(Coefficient_Tab, "Label43", "dt,°C");
    Label10 = ui::NamedLabel(Coefficient_Tab, "Label10", "dt,°C");
    c->addWidget(Use_Abs, 0, 0);
    c->addWidget(Label43, 0, 1);
    c->addWidget(Edit_dt, 0, 2);
    c->addWidget(Use_Difference, 1, 0);
    c->addWidget(Label10, 1, 1);
    c->addWidget(Edit_diffdt, 1, 2);
    c->addWidget(ui::NamedLabel(Coefficient_Tab, "Label_df", "df"), 2, 1);
    c->addWidget(Edit_df, 2, 2);
    c->setRowStretch(3, 1);
    // Connected to `clicked`, so setting the boxes from ShowMelting does not run the rule; the
    // enabled states are set there by hand.
    connect(Use_Abs, &QCheckBox::clicked, this, [this] { Use_Click(true); });
    connect(Use_Difference, &QCheckBox::clicked, this, [this] { Use_Click(false); });

    Cp_Tab = ui::Named(new QWidget, "Cp_Tab");
    auto* cp = new QGridLayout(Cp_Tab);
    // Left empty here because its items carry the channel names of the test, which are known only
    // when ShowMelting runs.
    Box_IC = ui::Named(new QComboBox(Cp_Tab), "Box_IC");
    Edit_Cp_melting = ui::NumberEdit(Cp_Tab, "Edit_Cp_melting", ui::PointNumberKey, Cancel_Button);
    cp->addWidget(ui::NamedLabel(Cp_Tab, "Label_IC", "Внутренний контроль:"), 0, 0);
    cp->addWidget(Box_IC, 0, 1);
    cp->addWidget(ui::NamedLabel(Cp_Tab, "Label_Cp", "Cp:"), 1, 0);
    cp->addWidget(Edit_Cp_melting, 1, 1);
    cp->setRowStretch(2, 1);
    // `activated` reports a choice by the user and stays silent on setCurrentIndex, so filling the
    // page does not overwrite the stored Cp text.
    connect(Box_IC, QOverload<int>::of(&QComboBox::activated), this, [this] { Box_ICCloseUp(); });

    MCauto = ui::Named(new QWidget, "MCauto");
    auto* a = new QGridLayout(MCauto);
    P_coef = ui::NumberEdit(MCauto, "P_coef", ui::PointNumberKey, Cancel_Button);
    Q_coef = ui::NumberEdit(MCauto, "Q_coef", ui::PointNumberKey, Cancel_Button);
    a_coef = ui::NumberEdit(MCauto, "a_coef", NoSeparatorKey, Cancel_Button);
    b_coef = ui::NumberEdit(MCauto, "b_coef", NoSeparatorKey, Cancel_Button);
    c_coef = ui::NumberEdit(MCauto, "c_coef", NoSeparatorKey, Cancel_Button);
    Validity_II = ui::NamedCheckBox(MCauto, "Validity_II", "Критерий достоверности II:");
    MCauto_channel = ui::Named(new QComboBox(MCauto), "MCauto_channel");
    ui::MakeChannelBox(MCauto_channel, {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}, 4);
    SampleTypes = ui::NamedButton(MCauto, "SampleTypes", "Типы образцов...");
    a->addWidget(ui::NamedLabel(MCauto, "Label_P", "P:"), 0, 0);
    a->addWidget(P_coef, 0, 1);
    a->addWidget(ui::NamedLabel(MCauto, "Label_Q", "Q:"), 1, 0);
    a->addWidget(Q_coef, 1, 1);
    a->addWidget(Validity_II, 2, 0, 1, 2);
    a->addWidget(ui::NamedLabel(MCauto, "Label_a", "a:"), 3, 0);
    a->addWidget(a_coef, 3, 1);
    a->addWidget(ui::NamedLabel(MCauto, "Label_b", "b:"), 4, 0);
    a->addWidget(b_coef, 4, 1);
    a->addWidget(ui::NamedLabel(MCauto, "Label_c", "c:"), 5, 0);
    a->addWidget(c_coef, 5, 1);
    a->addWidget(MCauto_channel, 0, 2);
    a->addWidget(SampleTypes, 1, 2);
    // The a, b and c coefficients belong to this criterion and are disabled and greyed with it.
    // Their labels have no members and are looked up by object name, so renaming one above quietly
    // drops it from the greying.
    connect(Validity_II, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {a_coef, b_coef, c_coef}) e->setEnabled(on);
        for (const char* name : {"Label_a", "Label_b", "Label_c"})
            if (auto* l = MCauto->findChild<QLabel*>(name)) SetSilver(l, on);
    });
    connect(SampleTypes, &QPushButton::clicked, this, &TParametersAnalysis_Form::SampleTypesClick);

    Type_Report = ui::Named(new QWidget, "Type_Report");
    auto* r = new QVBoxLayout(Type_Report);
    Box_report = ui::Named(new QComboBox(Type_Report), "Box_report");
    Box_report->addItems({U("Отчёт 1"), U("Отчёт 2"), U("Отчёт 3")});
    r->addWidget(Box_report);
    r->addStretch();

    Standart_Tab = ui::Named(new QWidget, "Standart_Tab");
    auto* s = new QGridLayout(Standart_Tab);
    P_st = ui::NumberEdit(Standart_Tab, "P_st", ui::PointNumberKey, Cancel_Button);
    Q_st = ui::NumberEdit(Standart_Tab, "Q_st", ui::PointNumberKey, Cancel_Button);
    R_st = ui::NumberEdit(Standart_Tab, "R_st", ui::PointNumberKey, Cancel_Button);
    Fam_channel = ui::NamedCheckBox(Standart_Tab, "Fam_channel", "Fam");
    Hex_channel = ui::NamedCheckBox(Standart_Tab, "Hex_channel", "Hex");
    Standart_Open = ui::NamedButton(Standart_Tab, "Standart_Open", "Стандарты...");
    Standart_Open_second = ui::NamedButton(Standart_Tab, "Standart_Open_second", "Стандарты...");
    Label_Fam = ui::NamedLabel(Standart_Tab, "Label_Fam", "Fam");
    Label_Hex = ui::NamedLabel(Standart_Tab, "Label_Hex", "Hex");
    qualitative_ch = ui::Named(new QComboBox(Standart_Tab), "qualitative_ch");
    // The blank first item lets the list name no channel: index 0 is blank, 1 is Fam and 2 is Hex,
    // one higher than the picture's channel number.
    qualitative_ch->addItem(QString());
    qualitative_ch->addItem(ui::StatusPicture(ui::ChannelPictureIndex(0)), "Fam");
    qualitative_ch->addItem(ui::StatusPicture(ui::ChannelPictureIndex(1)), "Hex");
    s->addWidget(ui::NamedLabel(Standart_Tab, "Label_Pst", "P:"), 0, 0);
    s->addWidget(P_st, 0, 1);
    s->addWidget(ui::NamedLabel(Standart_Tab, "Label_Qst", "Q:"), 1, 0);
    s->addWidget(Q_st, 1, 1);
    s->addWidget(ui::NamedLabel(Standart_Tab, "Label_Rst", "R:"), 2, 0);
    s->addWidget(R_st, 2, 1);
    s->addWidget(Fam_channel, 0, 2);
    s->addWidget(Standart_Open, 0, 3);
    s->addWidget(Label_Fam, 0, 4);
    s->addWidget(Hex_channel, 1, 2);
    s->addWidget(Standart_Open_second, 1, 3);
    s->addWidget(Label_Hex, 1, 4);
    s->addWidget(qualitative_ch, 2, 2, 1, 2);
    // A channel's file button can be pressed, and its label seen, while the channel is checked.
    // The connections below copy this lambda, since they outlive the function it is local to.
    auto channelRule = [](QCheckBox* box, QPushButton* open, QLabel* label) {
        open->setEnabled(box->isChecked());
        label->setVisible(box->isChecked());
    };
    connect(Fam_channel, &QCheckBox::toggled, this, [=, this] { channelRule(Fam_channel, Standart_Open, Label_Fam); });
    connect(Hex_channel, &QCheckBox::toggled, this,
            [=, this] { channelRule(Hex_channel, Standart_Open_second, Label_Hex); });
    // The flag picks the channel whose standards are loaded: false for Fam, true for Hex.
    connect(Standart_Open, &QPushButton::clicked, this, [this] { Standart_OpenClick(false); });
    connect(Standart_Open_second, &QPushButton::clicked, this, [this] { Standart_OpenClick(true); });

    MtltingCurve_Page->addTab(Temperature_Tab, U("Tmax ,°C"));
    MtltingCurve_Page->addTab(Coefficient_Tab, U("dt, df, ..."));
    MtltingCurve_Page->addTab(Cp_Tab, "Cp");
    MtltingCurve_Page->addTab(MCauto, "auto");
    MtltingCurve_Page->addTab(Type_Report, U("Отчёт"));
    MtltingCurve_Page->addTab(Standart_Tab, "standarts");
    // Connected after the addTab calls, because adding the first tab already changes the current
    // index. Moving the focus to Cancel keeps it off the edits when the inner tab changes.
    connect(MtltingCurve_Page, &QTabWidget::currentChanged, this, [this] { Cancel_Button->setFocus(); });
    Page_Polimorfizm->addTab(page, "MC");
}

// Page for the upper and lower limits of the biocenose scale and its level.
void TParametersAnalysis_Form::BuildBiocenosePage() {
    auto* page = ui::Named(new QWidget, "Biocenose_Tab");
    auto* g = new QGridLayout(page);
    Edit_Max = ui::NumberEdit(page, "Edit_Max", SystemSeparatorKey, nullptr);
    Edit_min0 = ui::NumberEdit(page, "Edit_min0", SystemSeparatorKey, nullptr);
    Edit_Level = ui::NumberEdit(page, "Edit_Level", SystemSeparatorKey, nullptr);
    Check_Level = ui::NamedCheckBox(page, "Check_Level", "Бакмасса:");
    // Hidden, but its state still travels: ShowBlock sets it from BioLevelChecked, it enables
    // Edit_Level, and ReadControls returns it.
    Check_Level->hide();
    max = ui::Named(new ui::RadioGroup(page), "max");
    max->SetItems({QString(), U("бакмасса"), U("max по плашке")});
    min = ui::Named(new ui::RadioGroup(page), "min");
    min->SetItems({QString(), U("% бакмассы")});
    g->addWidget(ui::NamedLabel(page, "Label_Max", "max (lg):"), 0, 0);
    g->addWidget(Edit_Max, 0, 1);
    g->addWidget(max, 0, 2);
    g->addWidget(ui::NamedLabel(page, "Label_Min", "min (lg):"), 1, 0);
    g->addWidget(Edit_min0, 1, 1);
    g->addWidget(min, 1, 2);
    g->addWidget(Check_Level, 2, 0);
    g->addWidget(Edit_Level, 2, 1);
    g->setRowStretch(3, 1);
    // Item 0, the one without text, goes with a typed limit and enables the edit. Choosing another
    // item disables the edit but leaves its text as it was.
    connect(max, &ui::RadioGroup::Clicked, this, [this](int item) { Edit_Max->setEnabled(item == 0); });
    connect(min, &ui::RadioGroup::Clicked, this, [this](int item) { Edit_min0->setEnabled(item == 0); });
    connect(Check_Level, &QCheckBox::toggled, Edit_Level, &QWidget::setEnabled);
    Page_Polimorfizm->addTab(page, "Bio");
}

// Loads the data on the first show. Qt sends further show events, for instance when a minimized
// window is restored, and loading again would throw away what the user has typed.
void TParametersAnalysis_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    ui::TakeInterfaceFont(this);
    Session = ShowParameters(context_);
    ShowBlock();
    // Set last, so that the grid's itemChanged handler ignores the filling.
    shown_ = true;
}

// Copies Session.View into the controls. Values come first, then the page and its headings, and
// the disabling last, because the earlier steps set enabled states of their own that would undo
// it.
void TParametersAnalysis_Form::ShowBlock() {
    const ParametersView& v = Session.View;
    criteria__pcr->setValue(v.Criterion);
    // Written directly as well, since the slider emits valueChanged only when its position really
    // changes: a criterion equal to the slider's present position would leave the old text
    // standing.
    Value_criteria->setText(QString::number(v.Criterion * 10) + " %");
    Edit_tv->setValue(v.ThresholdStd);
    Box_ANorm->setChecked(v.AmplitudeNorm);
    Box_CalibrData->setChecked(v.CalibratedData);
    CoefFromFile->setChecked(v.CoefFromFile);
    High_level_Validate->setValue(v.High);
    Low_level_Validate->setValue(v.Low);
    Validate_Result->setChecked(v.Validate);
    Validate_ResultClick();

    Edit_Level1->setText(Q(v.Level1));
    Edit_Level2->setText(Q(v.Level2));
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Edit_Level1, Edit_Level2, UpDown_Level1Up, UpDown_Level1Down,
                                                      UpDown_Level2Up, UpDown_Level2Down})
        w->setEnabled(v.LevelsEnabled);
    // Only the page the test uses is filled. ReadControls still reads all three, so the texts of
    // the others come back as they were built.
    if (v.Page == PolymorphismPage::Melting) ShowMelting();
    if (v.Page == PolymorphismPage::Biocenose) {
        Edit_Max->setText(Q(v.BioMax));
        Edit_min0->setText(Q(v.BioMin));
        Edit_Level->setText(Q(v.BioLevel));
        Check_Level->setChecked(v.BioLevelChecked);
        // Set by hand because `toggled` is silent when the state does not change: the box starts
        // unchecked, so a false BioLevelChecked would otherwise leave the edit enabled.
        Edit_Level->setEnabled(v.BioLevelChecked);
        Label5->setText(biocenoseLabelText_);
        // Label5 was just given the state of LevelsEnabled, which concerns the dCp levels; as the
        // heading of the biocenose scale it has to be enabled regardless.
        Label5->setEnabled(true);
    }
    // The enumeration value is the tab index, following the order in which BuildPanel adds the
    // pages. With the tab bar hidden the user cannot switch to a page that was not filled.
    Page_Polimorfizm->setCurrentIndex(static_cast<int>(v.Page));
    Page_Polimorfizm->tabBar()->hide();
    Page_Polimorfizm->setVisible(v.PageVisible);
    if (v.Flags.PackageLike()) {
        // Items read 1 to 5: the levels heading gives its place to the number of the button.
        Label5->hide();
        Label3->show();
    }
    AdditionalPreference_Button->setVisible(v.Flags.PackageLike() || v.Flags.Biocenose);
    AdditionalPreference_Button->setEnabled(v.AdditionalSettings);
    // The width is at least 520: 480 grows to 520, while 700 stays. The height is the view's own
    // plus room for the button row.
    resize(width() < 520 ? 520 : width(), v.ClientHeight + Ok_Button->sizeHint().height() + 24);
    setWindowTitle(U("Параметры анализа"));
    ui::TakeFormCaption(this);

    // A page that only shows: the block of a melting kind is not edited here; with the run's
    // block (all tests, no run) nothing on the panel is.
    if (!v.PanelEnabled) {
        // The direct children are disabled one by one instead of Panel1 itself, because Qt does
        // not let a child be enabled inside a disabled parent, and the page may have to come back
        // below. Widgets deeper down follow their parents and regain their own state with them.
        // Apply and Cancel lie outside Panel1 and stay usable.
        for (QWidget* w : Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(false);
        if (v.PageEnabled) {
            Page_Polimorfizm->setEnabled(true);
            Label5->setEnabled(true);
        }
    }
    // ReadControls reports this as GridEnabled false, so Apply can tell that the grid was for
    // viewing.
    if (context_.Tag == ParametersTag::AllTests) Polimorfizm_Grid->setEnabled(false);
}

// Fills the melting page from the view. The test may be null; then the channel names are empty and
// the held Type_Fluor is left alone, but the rest is still filled.
void TParametersAnalysis_Form::ShowMelting() {
    const MeltingPage& m = Session.View.Melting;
    const TEST_INFO* test = DialogTest(context_);
    // No itemChanged while the items are replaced; the heterozygote name is computed in the loop
    // instead.
    Polimorfizm_Grid->blockSignals(true);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // setItem hands the item to the table, which also deletes the one it replaces.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(QColor(255, 255, 225));
            if (col == 0) {
                item->setText(row < 2 ? Q(m.Alleles[static_cast<std::size_t>(row)])
                                      : Q(HeterozygoteName(m.Alleles[0], m.Alleles[1])));
                // The heterozygote name is derived from the two alleles, so it cannot be typed
                // over.
                if (row == 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            } else {
                // Six temperatures lie row by row in one array: row 1, column 2 is 1 * 2 + 2 - 1 =
                // 3. ReadMelting uses the reverse formula, and the two must change together.
                item->setText(Q(m.Temperatures[static_cast<std::size_t>(row * 2 + col - 1)]));
            }
            Polimorfizm_Grid->setItem(row, col, item);
        }
    }
    Polimorfizm_Grid->blockSignals(false);
    Use_Difference->setChecked(m.UseDifference);
    Use_Abs->setChecked(m.UseAbs);
    Edit_dt->setEnabled(m.UseAbs);
    Label43->setEnabled(m.UseAbs);
    Edit_diffdt->setEnabled(m.UseDifference);
    Label10->setEnabled(m.UseDifference);
    Edit_dt->setText(Q(m.Dt));
    Edit_diffdt->setText(Q(m.DiffDt));
    Edit_df->setText(Q(m.Df));
    Box_IC->clear();
    // This first item shifts the rest by one: channel c is item c + 1. All channels are added even
    // without a test, so the item number means the same in both cases.
    Box_IC->addItem("...");
    for (int c = 0; c < ChannelCount; ++c)
        Box_IC->addItem(ui::StatusPicture(ui::ChannelPictureIndex(c)),
                        test ? Q(test->Name_Fluor[static_cast<std::size_t>(c)]) : QString());
    Box_IC->setCurrentIndex(m.IcItem);
    Edit_Cp_melting->setText(Q(m.CpMelting));
    Edit_Cp_melting->setEnabled(m.CpMeltingEnabled);
    // setCurrentIndex with a number outside the list would leave nothing selected. With three
    // reports, 5 becomes item 2 and -1 becomes item 0; ReadMelting then returns the corrected
    // number.
    Box_report->setCurrentIndex(std::clamp(m.ReportItem, 0, Box_report->count() - 1));
    P_coef->setText(Q(m.P));
    Q_coef->setText(Q(m.Q));
    a_coef->setText(Q(m.A));
    b_coef->setText(Q(m.B));
    c_coef->setText(Q(m.C));
    // Setting the opposite first guarantees that `toggled` fires with the final state. With
    // ValidityII false and the box still unchecked, a single call would emit nothing and a, b and
    // c would stay enabled. The two channel boxes below use the same device.
    Validity_II->setChecked(!m.ValidityII);
    Validity_II->setChecked(m.ValidityII);
    MCauto_channel->setCurrentIndex(std::clamp(m.McChannel, 0, MCauto_channel->count() - 1));
    P_st->setText(Q(m.Pst));
    Q_st->setText(Q(m.Qst));
    R_st->setText(Q(m.Rst));
    Fam_channel->setChecked(!m.FamChannel);
    Fam_channel->setChecked(m.FamChannel);
    Hex_channel->setChecked(!m.HexChannel);
    Hex_channel->setChecked(m.HexChannel);
    qualitative_ch->setCurrentIndex(std::clamp(m.QualitativeChannel, 0, qualitative_ch->count() - 1));
    MtltingCurve_Page->setTabVisible(MtltingCurve_Page->indexOf(Cp_Tab), true);
    MtltingCurve_Page->setTabVisible(MtltingCurve_Page->indexOf(MCauto), m.AutoPage);
    MtltingCurve_Page->setTabVisible(MtltingCurve_Page->indexOf(Standart_Tab), m.StandardsPage);
    // The temperature and coefficient tabs serve tests that use neither the auto page nor the
    // standards page. The Cp tab is visible in all cases.
    const bool curves = !m.AutoPage && !m.StandardsPage;
    MtltingCurve_Page->setTabVisible(MtltingCurve_Page->indexOf(Temperature_Tab), curves);
    MtltingCurve_Page->setTabVisible(MtltingCurve_Page->indexOf(Coefficient_Tab), curves);
    // A current tab is chosen explicitly, as the earlier one may just have been hidden. If both
    // flags are set, the auto page comes to the front.
    if (m.AutoPage) MtltingCurve_Page->setCurrentWidget(MCauto);
    else if (m.StandardsPage) MtltingCurve_Page->setCurrentWidget(Standart_Tab);
    else MtltingCurve_Page->setCurrentWidget(Temperature_Tab);
    // Gives Session.Held the test's present assignment to start from, so it is right even if the
    // user never touches the internal control list; Box_ICCloseUp replaces it.
    if (test) Session.Held.Test.Type_Fluor = test->Type_Fluor;
}

// Enables the two limits and their labels with the box, and greys them when it is off. The limits
// keep their values while disabled.
void TParametersAnalysis_Form::Validate_ResultClick() {
    const bool on = Validate_Result->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{High_level_Validate, Low_level_Validate, Label_High, Label_Low}) {
        w->setEnabled(on);
        SetSilver(w, on);
    }
}

// Both texts go in, the level number says which one is meant, and the corrected text returns to
// that edit. A disabled edit keeps its text. setText does not emit editingFinished, so this does
// not call itself.
void TParametersAnalysis_Form::Edit_LevelExit(int level) {
    QLineEdit* edit = level == 1 ? Edit_Level1 : Edit_Level2;
    if (!edit->isEnabled()) return;
    edit->setText(Q(ClampedLevelText(level, Edit_Level1->text().toStdString(), Edit_Level2->text().toStdString())));
}

// Works on the texts as they stand, including one still being typed, and passes a step of 1.0 or
// -1.0 through the same clamping as on exit.
void TParametersAnalysis_Form::UpDown_LevelClick(int level, bool up) {
    QLineEdit* edit = level == 1 ? Edit_Level1 : Edit_Level2;
    edit->setText(Q(ClampedLevelText(level, Edit_Level1->text().toStdString(), Edit_Level2->text().toStdString(),
                                     up ? 1.0 : -1.0)));
}

// The clicked box goes first, then each box's own fields: Edit_dt and Label43 belong to Use_Abs,
// Edit_diffdt and Label10 to Use_Difference. Swapping the pairs would enable the wrong edit.
void TParametersAnalysis_Form::Use_Click(bool abs) {
    ui::KeepOneCurve(abs ? Use_Abs : Use_Difference, Use_Abs, Use_Difference, Edit_dt, Label43, Edit_diffdt, Label10);
}

// Works on a copy of the page read from the controls, so that unsaved typing counts. The resulting
// assignment goes to Session.Held, and of the page only the Cp field's state and text are shown
// again.
void TParametersAnalysis_Form::Box_ICCloseUp() {
    MeltingPage page = ReadMelting();
    Session.Held.Test.Type_Fluor = ChooseInternalControl(page, Box_IC->currentIndex());
    Edit_Cp_melting->setEnabled(page.CpMeltingEnabled);
    Edit_Cp_melting->setText(Q(page.CpMelting));
}

namespace {

// Asks the hosting hook if there is one, otherwise the Qt dialog, both starting in the result
// folder. The hook takes the filter before the folder, the reverse of Qt's order. An empty result
// means that nothing was chosen, and both callers stop on it.
QString OpenFile(const ParametersHosting& hosting, QWidget* parent, const QString& filter) {
    const QString folder = QString::fromStdString(MainForm().ResultDir);
    if (hosting.ChooseFile) return hosting.ChooseFile(filter, folder);
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

}  // namespace

// Loads sample types from a file, asking for four lines, into the held melting data. The lines are
// put in before completeness is checked, so an incomplete file brings a warning but does not undo
// what was read.
void TParametersAnalysis_Form::SampleTypesClick() {
    const QString file = OpenFile(hosting_, this, U("MeltingCurve samples : (*.smpl) (*.smpl)"));
    if (file.isEmpty()) return;
    const MeltingFileLines lines = ReadMeltingFileLines(file.toStdString(), 4);
    PutSampleTypes(Session.Held.Test.MeltCurve, lines.Lines);
    if (!lines.Complete)
        QMessageBox::warning(this, Q(MainForm().Messages.Attention_str), QString::fromLatin1(kMeltingFileError));
}

// Does for the standards of one channel what SampleTypesClick does for sample types, asking for
// three lines. `hex` selects both the filter's name and the channel that receives them.
void TParametersAnalysis_Form::Standart_OpenClick(bool hex) {
    const QString file = OpenFile(hosting_, this, (hex ? U("Hex") : U("Fam")) + U(" MC standarts : (*.st) (*.st)"));
    if (file.isEmpty()) return;
    const MeltingFileLines lines = ReadMeltingFileLines(file.toStdString(), 3);
    PutStandards(Session.Held.Test.MeltCurve, hex, lines.Lines);
    if (!lines.Complete)
        QMessageBox::warning(this, Q(MainForm().Messages.Attention_str), QString::fromLatin1(kMeltingFileError));
}

// Starts from the view's page, so that fields without a control here, such as AutoPage and
// StandardsPage, pass through unchanged. The texts are returned as typed, without conversion.
MeltingPage TParametersAnalysis_Form::ReadMelting() const {
    MeltingPage m = Session.View.Melting;
    // A cell without an item reads as empty text, which happens when the melting page was not
    // filled by ShowMelting.
    auto cell = [this](int row, int col) {
        const QTableWidgetItem* item = Polimorfizm_Grid->item(row, col);
        return item ? item->text().toStdString() : std::string();
    };
    // Reverse of the layout in ShowMelting: index 3 gives row 3 / 2 = 1 and column 3 % 2 + 1 = 2.
    for (int i = 0; i < 6; ++i) m.Temperatures[static_cast<std::size_t>(i)] = cell(i / 2, i % 2 + 1);
    m.Alleles = {cell(0, 0), cell(1, 0)};
    m.UseDifference = Use_Difference->isChecked();
    m.UseAbs = Use_Abs->isChecked();
    m.Dt = Edit_dt->text().toStdString();
    m.DiffDt = Edit_diffdt->text().toStdString();
    m.Df = Edit_df->text().toStdString();
    m.CpMelting = Edit_Cp_melting->text().toStdString();
    m.CpMeltingEnabled = Edit_Cp_melting->isEnabled();
    m.IcItem = Box_IC->currentIndex();
    m.ReportItem = Box_report->currentIndex();
    m.P = P_coef->text().toStdString();
    m.Q = Q_coef->text().toStdString();
    m.A = a_coef->text().toStdString();
    m.B = b_coef->text().toStdString();
    m.C = c_coef->text().toStdString();
    m.ValidityII = Validity_II->isChecked();
    m.McChannel = MCauto_channel->currentIndex();
    m.Pst = P_st->text().toStdString();
    m.Qst = Q_st->text().toStdString();
    m.Rst = R_st->text().toStdString();
    m.FamChannel = Fam_channel->isChecked();
    m.HexChannel = Hex_channel->isChecked();
    m.QualitativeChannel = qualitative_ch->currentIndex();
    return m;
}

// Takes a snapshot of all controls, also of hidden pages and boxes, and checks nothing itself;
// refusing a text is left to ApplyParameters.
ParametersControls TParametersAnalysis_Form::ReadControls() const {
    ParametersControls k;
    k.Criterion = criteria__pcr->value();
    k.ThresholdStd = Edit_tv->value();
    k.AmplitudeNorm = Box_ANorm->isChecked();
    k.CalibratedData = Box_CalibrData->isChecked();
    k.CoefFromFile = CoefFromFile->isChecked();
    k.Validate = Validate_Result->isChecked();
    k.High = High_level_Validate->value();
    k.Low = Low_level_Validate->value();
    k.Level1 = Edit_Level1->text().toStdString();
    k.Level2 = Edit_Level2->text().toStdString();
    k.Melting = ReadMelting();
    // False when the grid alone was disabled, as for all tests, and also when the page around it
    // was.
    k.GridEnabled = Polimorfizm_Grid->isEnabled() && Page_Polimorfizm->isEnabled();
    k.BioMax = Edit_Max->text().toStdString();
    k.BioMin = Edit_min0->text().toStdString();
    k.BioLevel = Edit_Level->text().toStdString();
    k.BioLevelChecked = Check_Level->isChecked();
    return k;
}

// Shows the reason and then moves the focus to the control at fault. The control is found by its
// object name, so the names given while building must match those a refusal carries; with an
// unknown name the focus simply stays put.
void TParametersAnalysis_Form::Refuse(const ParametersRefusal& refusal) {
    const bool range = refusal.Key == kValueOutOfRangeKey;
    QMessageBox::warning(this, Q(MainForm().Messages.Attention_str),
                         ui::SettingsText(nullptr, refusal.Key.c_str(),
                                          range ? "Значение вне допустимых пределов." : "Значение не является числом."));
    if (auto* w = findChild<QWidget*>(QString::fromStdString(refusal.Control))) w->setFocus();
}

// A refusal leaves the dialog open with everything typed still in place, so the user can correct
// it and press the button again. Applied is set only after ApplyParameters has gone through.
void TParametersAnalysis_Form::Ok_ButtonClick() {
    // A text the file could not hold is refused here, and then nothing is written.
    if (const auto refusal = ApplyParameters(context_, Session, ReadControls())) {
        Refuse(*refusal);
        return;
    }
    Applied = true;
    accept();
}

// The hook takes the place of exec and returns its result, so nested dialogs can be run without
// Qt's modal loop.
int TParametersAnalysis_Form::RunFamily(QDialog& dialog) {
    return hosting_.RunDialog ? hosting_.RunDialog(dialog) : dialog.exec();
}

// Does nothing without a test or when the dialog was opened from the editor.
void TParametersAnalysis_Form::AdditionalPreference_ButtonClick() {
    TEST_INFO* test = DialogTest(context_);
    if (!test || context_.Tag == ParametersTag::Editor) return;
    OpenFamilyDialog(*test, context_.ChosenTest);
}

// Gathers what a family dialog needs and opens it. The opening holds plain pointers to the test
// and to Session.Held and a Run callback that captures `this`, so it must not be kept beyond this
// dialog's life.
void TParametersAnalysis_Form::OpenFamilyDialog(TEST_INFO& test, int index) {
    FamilyOpening opening;
    opening.Parent = this;
    opening.TestIndex = index;
    opening.Test = &test;
    opening.Held = &Session.Held;
    opening.ReportLib = hosting_.ReportLib;
    opening.NameTable = hosting_.NameTable;
    opening.DefaultText = defaultText_;
    opening.Run = [this](QDialog& d) { return RunFamily(d); };
    OpenHeldFamilyDialog(opening);
}

}  // namespace lumora
