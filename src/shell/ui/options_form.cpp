/*
 * Shows the program's settings and operator list for editing and hands them over for storing on
 * Ok. The constructor builds four tab pages and a set of hidden controls, localises them, then
 * fills lists_ with the operators and loaded_ and the controls with the preferences. The operator
 * buttons work on lists_. Ok_ButtonClick collects the controls through ValuesOfControls, passes
 * them with lists_ to ApplyOptions and then calls the hooks that bring the rest of the program up
 * to date; Cancel skips all of this.
 */
#include "shell/ui/options_form.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/add_operator_form.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/radio_group.h"

namespace lumora {

namespace {

using ui::Named;

QCheckBox* Box(QWidget* parent, const char* name, const char* caption) { return ui::NamedCheckBox(parent, name, caption); }

QSpinBox* Spin(QWidget* parent, const char* name, const OptionLimit& limit) {
    auto* spin = Named(new QSpinBox(parent), name);
    // QSpinBox silently clamps values set later, so a stored preference beyond `limit` comes back
    // from the dialog as the nearest bound.
    spin->setRange(limit.Min, limit.Max);
    return spin;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) { return ui::NamedLabel(parent, name, caption); }

// A picture of the language for the language box: its two-letter code on a plain square.
QIcon LanguageIcon(const QString& code, const QColor& colour) {
    // The size matches the icon size that BuildInterfacePage gives Box_Lang.
    QPixmap picture(32, 32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, code);
    return QIcon(picture);
}

}  // namespace

// hooks_ must be filled before the body runs, because BuildAnalysisPage already asks whether
// AdditionalPreference is there.
TOptions_Form::TOptions_Form(QWidget* parent, OptionsFormHooks hooks) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("Options_Form");
    setWindowTitle(U("Опции"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1);
    BuildOperatorPage();
    BuildAnalysisPage();
    BuildMeasurementPage();
    BuildInterfacePage();
    // LoadControls writes to these controls through their pointers, so they have to exist even
    // though nobody sees them.
    BuildHiddenControls();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Ok_Button = Named(new QPushButton("Ok", this), "Ok_Button");
    Cancel_Button = Named(new QPushButton(U("Отмена"), this), "Cancel_Button");
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);
    resize(503, 412);
    setSizeGripEnabled(false);

    connect(Ok_Button, &QPushButton::clicked, this, &TOptions_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);

    // Construction, in its order.
    const auto& file = MainForm().LanguageFile;
    // Has to stand between the Build calls and LoadControls. It finds components by name in the
    // finished tree, and refilling a combo box selects its first item, which would overwrite a
    // language choice loaded earlier.
    ui::LocalizeForm(this, file);
    // With ID_Lang 0 or no language file the headings and the group title set by the Build methods
    // stay.
    if (ID_Lang != 0 && LanguageFileExists(file)) {
        // One message holds both headings on separate lines. "\r\n" comes first in the pattern, so
        // a Windows line end counts as one break and gives no empty entry between them. A message
        // of one line replaces just the first label.
        const QStringList titles = ui::GetMessageText(this, "TitleCaption_str", file).split(QRegularExpression("\r\n|\r|\n"));
        QStringList labels{U("Оператор"), U("Директория")};
        for (int i = 0; i < 2 && i < titles.size(); ++i) labels[i] = titles[i];
        List_Operator->setHorizontalHeaderLabels(labels);
        Style_Application->setTitle(ui::GetMessageText(this, "StyleCaption_str", file));
    }
    // Kept from the moment of opening, so the run button's caption in Ok_ButtonClick does not
    // depend on what ApplyOptions does to the language.
    startText_ = Text(kStartProgramKey, kStartProgramBuiltIn);
    PageControl1->setCurrentWidget(Operators_Sheet);
    lists_ = BuildOperatorLists(Operators, Dir_Operators);
    // Row 0 exists only when there is a name; -1 selects nothing.
    FillOperatorTable(lists_.Names.empty() ? -1 : 0);
    // Must stay as loaded while the dialog is open: ValuesOfControls falls back on it for values
    // that no list item can show.
    loaded_ = LoadOptionsValues();
    LoadControls(loaded_);
    // Locking affects editing only. A disabled control still gives its value to ValuesOfControls,
    // so the locked settings go back with the rest. Edit_countMeas_32 is not part of the lock.
    if (ExposureControlsLocked(hooks_.RunActive, hooks_.DeviceState, MainForm().ProgramVersionNumber)) {
        Edit_countMeas->setEnabled(false);
        Label15->setEnabled(false);
        automatic_exp->setEnabled(false);
    }
}

void TOptions_Form::BuildOperatorPage() {
    // Made without a parent, because addTab below hands the page to the tab widget, which then
    // owns it.
    Operators_Sheet = Named(new QWidget, "Operators_Sheet");
    PageControl1->addTab(Operators_Sheet, U("Список операторов"));
    auto* grid = new QGridLayout(Operators_Sheet);
    List_Operator = Named(new QTableWidget(0, 2, Operators_Sheet), "List_Operator");
    List_Operator->setHorizontalHeaderLabels({U("Оператор"), U("Директория")});
    List_Operator->setColumnWidth(0, 146);
    List_Operator->setColumnWidth(1, 297);
    List_Operator->setSelectionBehavior(QAbstractItemView::SelectRows);
    List_Operator->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is just a view of lists_; text typed into a cell would never reach the lists.
    List_Operator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List_Operator->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List_Operator->verticalHeader()->hide();
    // Shortening in the middle keeps both the start of a path and its last folder readable.
    List_Operator->setTextElideMode(Qt::ElideMiddle);
    List_Operator->setWordWrap(false);
    List_Operator->setStyleSheet("QTableWidget::item:selected { background: rgb(128, 128, 192); color: white; }");
    Add_Operators = Named(new QPushButton(U("Добавить"), Operators_Sheet), "Add_Operators");
    Add_Operators->setToolTip(U("Добавить оператора в список"));
    Change_Button = Named(new QPushButton(U("Изменить"), Operators_Sheet), "Change_Button");
    Change_Button->setToolTip(U("Изменить параметры текущего оператора в списке"));
    Delete_Operators = Named(new QPushButton(U("Удалить"), Operators_Sheet), "Delete_Operators");
    Delete_Operators->setToolTip(U("Удалить оператора из списка"));
    grid->addWidget(List_Operator, 0, 0, 1, 4);
    grid->addWidget(Add_Operators, 1, 1);
    grid->addWidget(Change_Button, 1, 2);
    grid->addWidget(Delete_Operators, 1, 3);
    // The empty first column takes the spare width and so pushes the three buttons to the right.
    grid->setColumnStretch(0, 1);
    connect(Add_Operators, &QPushButton::clicked, this, &TOptions_Form::Add_OperatorsClick);
    connect(Change_Button, &QPushButton::clicked, this, &TOptions_Form::Change_ButtonClick);
    connect(Delete_Operators, &QPushButton::clicked, this, &TOptions_Form::Delete_OperatorsClick);
}

void TOptions_Form::BuildAnalysisPage() {
    Analysis_Sheet = Named(new QWidget, "Analysis_Sheet");
    PageControl1->addTab(Analysis_Sheet, U("Анализ результатов"));
    auto* grid = new QGridLayout(Analysis_Sheet);
    Label33 = Label(Analysis_Sheet, "Label33", "");
    Label33->setStyleSheet("color: red;");
    Label1 = Label(Analysis_Sheet, "Label1", "Критерий положительного результата ПЦР:");
    criteria_pcr = Named(new QSlider(Qt::Horizontal, Analysis_Sheet), "criteria_pcr");
    criteria_pcr->setRange(kCriteriaLimit.Min, kCriteriaLimit.Max);
    criteria_pcr->setTickPosition(QSlider::TicksBelow);
    Label20 = Label(Analysis_Sheet, "Label20", "");
    Label2 = Label(Analysis_Sheet, "Label2", "Величина Threshold ");
    coefThreshold_default = Spin(Analysis_Sheet, "coefThreshold_default", kCoefThresholdLimit);
    Label23 = Label(Analysis_Sheet, "Label23", "STD на участке линейного фитирования");
    sts_thresholdPR = Box(Analysis_Sheet, "sts_thresholdPR", "Критерии достоверности результатов:");
    Edit_Validate = Spin(Analysis_Sheet, "Edit_Validate", kThresholdLimit);
    Edit_valueTPR = Spin(Analysis_Sheet, "Edit_valueTPR", kThresholdLimit);
    // The suffix is display only; value() still returns the bare number.
    for (QSpinBox* bound : {Edit_Validate, Edit_valueTPR}) bound->setSuffix(U(" % F(Cp)"));
    sts_amplNorm = Box(Analysis_Sheet, "sts_amplNorm", "Нормализация данных");
    AdditionalPreference_Button = Named(new QPushButton(U("Дополнительно"), Analysis_Sheet), "AdditionalPreference_Button");
    // Without a hook there is nothing to open, so the button is disabled and also marked by a
    // property. AdditionalPreference_ButtonClick tests the hook again before it calls it.
    AdditionalPreference_Button->setEnabled(static_cast<bool>(hooks_.AdditionalPreference));
    AdditionalPreference_Button->setProperty("lumora_unavailable", !hooks_.AdditionalPreference);
    connect(AdditionalPreference_Button, &QPushButton::clicked, this, &TOptions_Form::AdditionalPreference_ButtonClick);
    grid->addWidget(Label33, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0, 1, 3);
    grid->addWidget(criteria_pcr, 2, 0, 1, 2);
    grid->addWidget(Label20, 2, 2);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(coefThreshold_default, 3, 1);
    grid->addWidget(Label23, 3, 2);
    grid->addWidget(sts_thresholdPR, 4, 0, 1, 3);
    grid->addWidget(Label(Analysis_Sheet, "Label_Validate", "нижняя граница"), 5, 0);
    grid->addWidget(Edit_Validate, 5, 1);
    grid->addWidget(Label(Analysis_Sheet, "Label_valueTPR", "верхняя граница"), 6, 0);
    grid->addWidget(Edit_valueTPR, 6, 1);
    grid->addWidget(sts_amplNorm, 7, 0, 1, 2);
    grid->addWidget(AdditionalPreference_Button, 7, 2);
    grid->setRowStretch(8, 1);
    connect(criteria_pcr, &QSlider::valueChanged, this, &TOptions_Form::criteria_pcrChange);
    // clicked is sent for the user's clicks but not by setChecked, so LoadControls has to call
    // this handler itself. The same holds for backGround_substructed on the measurement page.
    connect(sts_thresholdPR, &QCheckBox::clicked, this, &TOptions_Form::sts_thresholdPRClick);
}

void TOptions_Form::BuildMeasurementPage() {
    OnLine_Sheet = Named(new QWidget, "OnLine_Sheet");
    PageControl1->addTab(OnLine_Sheet, U("Оптические измерения"));
    auto* grid = new QGridLayout(OnLine_Sheet);
    view_calibrationData = Box(OnLine_Sheet, "view_calibrationData", "Показывать калиброванные данные");
    use_dt_norm = Box(OnLine_Sheet, "use_dt_norm", "Использовать DT нормировку");
    // Neither this box nor automatic_exp is enabled anywhere in this class; both show the stored
    // setting and hand it back through ValuesOfControls.
    use_dt_norm->setEnabled(false);
    backGround_substructed = Box(OnLine_Sheet, "backGround_substructed", "Учитывать фоновую состовляющую начиная с : ");
    first_point = Spin(OnLine_Sheet, "first_point", kFirstPointLimit);
    Label13 = Label(OnLine_Sheet, "Label13", "по");
    second_point = Spin(OnLine_Sheet, "second_point", kSecondPointLimit);
    Label14 = Label(OnLine_Sheet, "Label14", "цикл");
    automatic_exp = Box(OnLine_Sheet, "automatic_exp", "Автоматическая настройка экспозиции");
    automatic_exp->setEnabled(false);
    Label15 = Label(OnLine_Sheet, "Label15", "Количество измерений с разными экспозициями Kestrel(384)");
    Edit_countMeas = Spin(OnLine_Sheet, "Edit_countMeas", kCountMeasureLimit);
    Label22 = Label(OnLine_Sheet, "Label22", "Количество измерений с разными экспозициями Wren");
    Edit_countMeas_32 = Spin(OnLine_Sheet, "Edit_countMeas_32", kCountMeasure32Limit);
    // Counts are changed with the arrows only.
    for (QSpinBox* count : {Edit_countMeas, Edit_countMeas_32}) count->findChild<QLineEdit*>()->setReadOnly(true);
    grid->addWidget(view_calibrationData, 0, 0, 1, 5);
    grid->addWidget(use_dt_norm, 1, 0, 1, 5);
    grid->addWidget(backGround_substructed, 2, 0);
    grid->addWidget(first_point, 2, 1);
    grid->addWidget(Label13, 2, 2);
    grid->addWidget(second_point, 2, 3);
    grid->addWidget(Label14, 2, 4);
    grid->addWidget(automatic_exp, 3, 0, 1, 5);
    grid->addWidget(Label15, 4, 0);
    grid->addWidget(Edit_countMeas, 4, 1);
    grid->addWidget(Label22, 5, 0);
    grid->addWidget(Edit_countMeas_32, 5, 1);
    grid->setRowStretch(6, 1);
    connect(backGround_substructed, &QCheckBox::clicked, this, &TOptions_Form::backGround_substructedClick);
}

void TOptions_Form::BuildInterfacePage() {
    Preference_Sheet = Named(new QWidget, "Preference_Sheet");
    PageControl1->addTab(Preference_Sheet, U("   Настройки интерфейса   "));
    auto* grid = new QGridLayout(Preference_Sheet);
    Label16 = Label(Preference_Sheet, "Label16", "Шрифт приложения");
    Font_Button = Named(new QPushButton(Preference_Sheet), "Font_Button");
    Label28 = Label(Preference_Sheet, "Label28", "Язык приложения");
    Box_Lang = Named(new QComboBox(Preference_Sheet), "Box_Lang");
    Box_Lang->setIconSize(QSize(32, 32));
    // The item's position is the value stored as ID_Lang, 0 for the first and 1 for the second.
    // Items must keep this order, also in the language file, or saved settings would change their
    // meaning.
    Box_Lang->addItems({U("русский"), U("английский")});
    Style_Application = Named(new ui::RadioGroup(Preference_Sheet), "Style_Application");
    Style_Application->setTitle(U(" Стиль приложения: "));
    // Here too the position is the stored value: Style_XP is 0 or 1.
    Style_Application->SetItems({U("Классический"), U("Windows XP")});
    Button_1024_768 = Named(new QPushButton("1024*768", Preference_Sheet), "Button_1024_768");
    Button_1024_768->setToolTip(U("Размер главного окна приложения :  1024*768"));
    Label24 = Label(Preference_Sheet, "Label24", "(Изменения вступят в силу после перезапуска приложения)");
    // The main window sets the English interface at every start, whatever the box holds: the
    // choice is kept in the settings and changes no window.
    Label_LangNote = Label(Preference_Sheet, "Label_LangNote",
                           "Окна программы всегда на английском языке; выбранный здесь язык только сохраняется в "
                           "настройках");
    Label_LangNote->setWordWrap(true);
    grid->addWidget(Label16, 0, 0);
    grid->addWidget(Font_Button, 0, 1);
    grid->addWidget(Label28, 1, 0);
    grid->addWidget(Box_Lang, 1, 1);
    grid->addWidget(Label_LangNote, 2, 0, 1, 2);
    grid->addWidget(Style_Application, 3, 0, 1, 2);
    grid->addWidget(Button_1024_768, 4, 1);
    grid->addWidget(Label24, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    connect(Font_Button, &QPushButton::clicked, this, &TOptions_Form::Font_ButtonClick);
    connect(Button_1024_768, &QPushButton::clicked, this, &TOptions_Form::Button_1024_768Click);
    // activated is sent when the user picks an item but not by setCurrentIndex, so loading the
    // values moves no focus. With the focus on the page, further arrow keys no longer change the
    // language.
    connect(Box_Lang, qOverload<int>(&QComboBox::activated), this, [this] { Preference_Sheet->setFocus(); });
}

void TOptions_Form::BuildHiddenControls() {
    // A page without a tab and a page control outside the client area: the controls the user
    // never sees, kept so that their preferences go back unchanged (clamped to their limits).
    AutoRun_Sheet = Named(new QWidget(this), "AutoRun_Sheet");
    // A child that is not hidden explicitly would appear together with the dialog, on top of the
    // laid-out controls.
    AutoRun_Sheet->hide();
    auto* hidden = Named(new QTabWidget(this), "PageControl2");
    hidden->hide();
    auto* analysis = new QWidget;
    hidden->addTab(analysis, QString());
    sts_sort = Box(analysis, "sts_sort", "");
    num_periodSort = Spin(analysis, "num_periodSort", kPeriodSortLimit);
    sts_fft = Box(analysis, "sts_fft", "");
    coef_fft = Spin(analysis, "coef_fft", kCoefFftLimit);
    sts_bl = Box(analysis, "sts_bl", "");
    leng_linFitting = Spin(analysis, "leng_linFitting", kLinFittingLimit);
    depth_checkLinFit = Spin(analysis, "depth_checkLinFit", kCheckLinFitLimit);
    num_exp_fit = Spin(analysis, "num_exp_fit", kExpFitLimit);
    view_calibrationData_Analysis = Box(analysis, "view_calibrationData_Analysis", "");
    sts_fit = Box(analysis, "sts_fit", "");
    Method_CalcConcentration = Named(new ui::RadioGroup(analysis), "Method_CalcConcentration");
    // The captions are just the stored values 0 to 2 and are never seen. A value outside this
    // range selects no item and is restored from loaded_.
    Method_CalcConcentration->SetItems({"0", "1", "2"});
    Reference_Type = Named(new ui::RadioGroup(analysis), "Reference_Type");
    Reference_Type->SetItems({"0", "1", "2"});
    efficiency_pcr = Spin(analysis, "efficiency_pcr", kEfficiencyLimit);
    Coef_FromFile = Box(analysis, "Coef_FromFile", "");
    autoStart_Analysis = Box(analysis, "autoStart_Analysis", "");
    use_dt_norm_analysis = Box(analysis, "use_dt_norm_analysis", "");
    calibration_data = Box(analysis, "calibration_data", "");
    auto_run = Box(AutoRun_Sheet, "auto_run", "");
    Edit_nameProtocol = Named(new QLineEdit(AutoRun_Sheet), "Edit_nameProtocol");
    Edit_nameDir = Named(new QLineEdit(AutoRun_Sheet), "Edit_nameDir");
    Edit_nameResult = Named(new QLineEdit(AutoRun_Sheet), "Edit_nameResult");
    Change_nameResult = Box(AutoRun_Sheet, "Change_nameResult", "");
}

// Returns the message for `key` from the language file, or `builtIn` when the language is 0 or the
// file does not exist. Because of this fallback each caller must supply a usable built-in text.
QString TOptions_Form::Text(const char* key, const char* builtIn) const {
    const auto& file = MainForm().LanguageFile;
    if (ID_Lang == 0 || !LanguageFileExists(file)) return U(builtIn);
    // Attention_str is looked up among the common messages by passing no form; the other keys
    // belong to this form's own section.
    return ui::GetMessageText(std::string_view(key) == "Attention_str" ? nullptr : this, key, file);
}

// Copies the values into the controls and is the counterpart of ValuesOfControls. A new preference
// needs a line in both: without one there, Ok would pass on the default of a fresh OptionsValues
// in place of the stored value.
void TOptions_Form::LoadControls(const OptionsValues& v) {
    criteria_pcr->setValue(v.Criteria_PCR);
    // The slider sends valueChanged only on a real change. If the loaded value equals its current
    // one, Label20 would stay without its text, so the handler is called directly.
    criteria_pcrChange();
    coefThreshold_default->setValue(v.CoefThreshold_Default);
    Edit_Validate->setValue(v.Threshold_ValidityResult);
    Edit_valueTPR->setValue(v.Threshold_PositiveResult);
    sts_thresholdPR->setChecked(v.ThresholdsOn);
    // Has to follow the bounds and the check mark. With the option off it resets both bounds and
    // disables them; bounds loaded afterwards would show numbers for a test that is not in use.
    sts_thresholdPRClick();
    sts_amplNorm->setChecked(v.Sts_AmplNorm);
    view_calibrationData->setChecked(v.View_CalibrationData);
    use_dt_norm->setChecked(v.Use_DT_Norm);
    backGround_substructed->setChecked(v.BackGround_Substructed);
    first_point->setValue(v.First_Point);
    second_point->setValue(v.Second_Point);
    // Brings the enabled state of the two cycle fields in line with the box just set, as no
    // clicked signal does it.
    backGround_substructedClick();
    automatic_exp->setChecked(v.Automatic_Exp);
    Edit_countMeas->setValue(v.Count_Simple_Measure);
    Edit_countMeas_32->setValue(v.Count_Simple_Measure_32);

    QFont font(Q(v.FontName));
    font.setBold(v.FontBold);
    SetButtonFont(font, v.FontSize);
    const QColor colours[] = {QColor(160, 40, 40), QColor(40, 60, 150), QColor(40, 120, 60)};
    const QString codes[] = {"RU", "EN", "UA"};
    // The language file may give the box another number of items. The modulo keeps the index
    // inside the three-entry arrays; a fourth item, i = 3, would show RU again.
    for (int i = 0; i < Box_Lang->count(); ++i) Box_Lang->setItemIcon(i, LanguageIcon(codes[i % 3], colours[i % 3]));
    // A stored language without an item leaves the box empty. With two items a stored 2 gives -1
    // here, and ValuesOfControls then returns the 2 from loaded_.
    Box_Lang->setCurrentIndex(v.ID_Lang >= 0 && v.ID_Lang < Box_Lang->count() ? v.ID_Lang : -1);
    Style_Application->SetItemIndex(v.Style_XP == 0 || v.Style_XP == 1 ? v.Style_XP : -1);

    sts_sort->setChecked(v.Sts_Sort);
    num_periodSort->setValue(v.Num_PeriodSort);
    sts_fft->setChecked(v.Sts_FFT);
    coef_fft->setValue(v.Coef_FFT);
    sts_bl->setChecked(v.Sts_BL);
    leng_linFitting->setValue(v.Leng_LinFitting);
    depth_checkLinFit->setValue(v.Depth_CheckLinFit);
    num_exp_fit->setValue(v.Num_Exp_Fit);
    view_calibrationData_Analysis->setChecked(v.View_CalibrationData_Analysis);
    sts_fit->setChecked(v.Fitting_Data);
    // Only 0, 1 and 2 have an item; another stored number leaves the group without a selection and
    // survives through loaded_.
    Method_CalcConcentration->SetItemIndex(v.Method_ANALYSIS >= 0 && v.Method_ANALYSIS < 3 ? v.Method_ANALYSIS : -1);
    Reference_Type->SetItemIndex(v.Reference_ANALYSIS >= 0 && v.Reference_ANALYSIS < 3 ? v.Reference_ANALYSIS : -1);
    efficiency_pcr->setValue(v.Efficiency_PCR);
    Coef_FromFile->setChecked(v.CalCoef_FromFile);
    autoStart_Analysis->setChecked(v.AutoStart_Analysis);
    use_dt_norm_analysis->setChecked(v.Use_DT_Norm_Analysis);
    calibration_data->setChecked(v.Calibration_Data);
    auto_run->setChecked(v.AutoRun.Enabled);
    Edit_nameProtocol->setText(Q(v.AutoRun.NameProtocol));
    Edit_nameDir->setText(Q(v.AutoRun.DirResult));
    Edit_nameResult->setText(Q(v.AutoRun.NameTemplateResult));
    Change_nameResult->setChecked(v.AutoRun.ChangeName);
}

// Reads the present state of the controls, visible and hidden, and changes nothing. Disabled
// controls and pages without a visible tab are read like the others.
OptionsValues TOptions_Form::ValuesOfControls() const {
    OptionsValues v;
    v.Criteria_PCR = criteria_pcr->value();
    v.CoefThreshold_Default = coefThreshold_default->value();
    v.ThresholdsOn = sts_thresholdPR->isChecked();
    // With ThresholdsOn false these two are what sts_thresholdPRClick left in the boxes, not the
    // numbers that were loaded.
    v.Threshold_ValidityResult = Edit_Validate->value();
    v.Threshold_PositiveResult = Edit_valueTPR->value();
    v.Sts_AmplNorm = sts_amplNorm->isChecked();
    v.View_CalibrationData = view_calibrationData->isChecked();
    v.Use_DT_Norm = use_dt_norm->isChecked();
    v.BackGround_Substructed = backGround_substructed->isChecked();
    v.First_Point = first_point->value();
    v.Second_Point = second_point->value();
    v.Automatic_Exp = automatic_exp->isChecked();
    v.Count_Simple_Measure = Edit_countMeas->value();
    v.Count_Simple_Measure_32 = Edit_countMeas_32->value();
    // The font comes from chosenFont_ and not from Font_Button, whose own font may have another
    // size.
    v.FontName = chosenFont_.family().toStdString();
    v.FontSize = chosenFont_.pointSize();
    v.FontBold = chosenFont_.bold();
    // A value that has no item in its control goes back as it was loaded.
    v.ID_Lang = Box_Lang->currentIndex() >= 0 ? Box_Lang->currentIndex() : loaded_.ID_Lang;
    v.Style_XP = Style_Application->ItemIndex() >= 0 ? Style_Application->ItemIndex() : loaded_.Style_XP;
    v.Sts_Sort = sts_sort->isChecked();
    v.Num_PeriodSort = num_periodSort->value();
    v.Sts_FFT = sts_fft->isChecked();
    v.Coef_FFT = coef_fft->value();
    v.Sts_BL = sts_bl->isChecked();
    v.Leng_LinFitting = leng_linFitting->value();
    v.Depth_CheckLinFit = depth_checkLinFit->value();
    v.Num_Exp_Fit = num_exp_fit->value();
    v.View_CalibrationData_Analysis = view_calibrationData_Analysis->isChecked();
    v.Fitting_Data = sts_fit->isChecked();
    v.Method_ANALYSIS = Method_CalcConcentration->ItemIndex() >= 0 ? Method_CalcConcentration->ItemIndex() : loaded_.Method_ANALYSIS;
    v.Reference_ANALYSIS = Reference_Type->ItemIndex() >= 0 ? Reference_Type->ItemIndex() : loaded_.Reference_ANALYSIS;
    v.Efficiency_PCR = efficiency_pcr->value();
    v.CalCoef_FromFile = Coef_FromFile->isChecked();
    v.AutoStart_Analysis = autoStart_Analysis->isChecked();
    v.Use_DT_Norm_Analysis = use_dt_norm_analysis->isChecked();
    v.Calibration_Data = calibration_data->isChecked();
    v.AutoRun.Enabled = auto_run->isChecked();
    v.AutoRun.NameProtocol = Edit_nameProtocol->text().toStdString();
    v.AutoRun.DirResult = Edit_nameDir->text().toStdString();
    v.AutoRun.NameTemplateResult = Edit_nameResult->text().toStdString();
    v.AutoRun.ChangeName = Change_nameResult->isChecked();
    return v;
}

void TOptions_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; the set-up below is needed only when the program shows the dialog.
    if (event->spontaneous()) return;
    const auto& file = MainForm().LanguageFile;
    if (LanguageFileExists(file)) setWindowTitle(ui::GetMessageText(this, "Form_Caption", file));
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(Q(Font_Name));
        // Setting the dialog's font may have reached the button as well, since child widgets take
        // over a parent's font.
        setFont(f);
        // The button shows the chosen font, not the dialog's.
        Font_Button->setFont(chosenFont_);
    }
    // Outside instrument mode just the interface page can be opened. The pages are hidden and not
    // removed, so their controls keep the loaded values and Ok passes them on.
    if (!MainForm().InstrumentMode) {
        for (QWidget* page : {Operators_Sheet, OnLine_Sheet, Analysis_Sheet}) {
            PageControl1->setTabVisible(PageControl1->indexOf(page), false);
        }
    }
}

// Rebuilds the whole table from lists_, so that a table row is also the index into lists_.Names.
// Change and Delete rely on this; sorting the table by itself would break it.
void TOptions_Form::FillOperatorTable(int selectRow) {
    List_Operator->setRowCount(0);
    for (std::size_t i = 0; i < lists_.Names.size(); ++i) {
        const int row = List_Operator->rowCount();
        List_Operator->insertRow(row);
        // The table shows the texts trimmed; a changed name stays in the list as typed.
        List_Operator->setItem(row, 0, new QTableWidgetItem(Q(TrimText(lists_.Names[i]))));
        // Folders may be shorter than Names; the missing folder becomes an empty cell, and nothing
        // is read past the end.
        const std::string folder = i < lists_.Folders.size() ? lists_.Folders[i] : std::string();
        List_Operator->setItem(row, 1, new QTableWidgetItem(Q(TrimText(folder))));
    }
    // Emptying the table dropped the old selection, so the caller says which row to select. A row
    // of -1 or beyond the end selects none.
    if (selectRow >= 0 && selectRow < List_Operator->rowCount()) List_Operator->selectRow(selectRow);
    List_OperatorDrawCell();
}

// Change edits a name together with its folder, so its button is off while there are no folders.
// Runs after each refill to follow additions and deletions.
void TOptions_Form::List_OperatorDrawCell() { Change_Button->setEnabled(!lists_.Folders.empty()); }

// Shared by Add and Change. The dialog gets pointers into lists_ and works on them directly, so an
// accepted result needs just a refill here. In change mode `index` must be valid in both lists,
// which Change_ButtonClick checks; Add passes -1, which is never used as an index in this method.
void TOptions_Form::OpenAddOperator(bool changeMode, int index) {
    OperatorWorkingLists working{&lists_.Names, &lists_.Folders, changeMode, index};
    TAddOperator_Form dialog(this, working);
    if (changeMode) {
        dialog.Edit_NameOperator->setText(Q(lists_.Names[static_cast<std::size_t>(index)]));
        dialog.Edit_Dir->setText(Q(lists_.Folders[static_cast<std::size_t>(index)]));
    }
    // A set RunAddOperatorDialog takes the place of the modal loop. It receives the prepared
    // dialog, so the fields have to be filled before this line.
    const int result = RunAddOperatorDialog ? RunAddOperatorDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return;
    // A changed operator keeps its row. An added one is taken to be last: when the list grows from
    // 3 to 4 names, row 3 is selected.
    FillOperatorTable(changeMode ? index : static_cast<int>(lists_.Names.size()) - 1);
}

void TOptions_Form::Add_OperatorsClick() { OpenAddOperator(false, -1); }

void TOptions_Form::Change_ButtonClick() {
    const int row = List_Operator->currentRow();
    // currentRow is -1 when no cell is current. Folders is tested separately because it may be
    // shorter: with 3 names and 2 folders, rows 0 and 1 pass and row 2 does not.
    if (row < 0 || row >= static_cast<int>(lists_.Names.size()) || row >= static_cast<int>(lists_.Folders.size())) return;
    OpenAddOperator(true, row);
}

void TOptions_Form::AdditionalPreference_ButtonClick() {
    if (!hooks_.AdditionalPreference) return;
    // The curve-fit point counts change every analysis: the user confirms first, No by default.
    const QString question = Text("AdditionalPreference_str",
                                  "Изменение этих параметров влияет на результаты анализа. Продолжить?");
    bool yes = false;
    // When AskAdditional is set it gives the answer and no message box opens.
    if (AskAdditional) {
        yes = AskAdditional(question);
    } else {
        QMessageBox box(QMessageBox::Warning, Text("Attention_str", kOptionsAttentionBuiltIn), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        // Anything but Yes counts as a refusal, including closing the box with Escape.
        yes = box.exec() == QMessageBox::Yes;
    }
    if (yes) hooks_.AdditionalPreference(*this);
}

void TOptions_Form::Delete_OperatorsClick() {
    if (lists_.Names.empty()) return;
    const int row = List_Operator->currentRow();
    if (row < 0 || row >= static_cast<int>(lists_.Names.size())) return;
    // The question names the operator from the list as typed, not from the trimmed table cell.
    const QString question = Q(DeleteOperatorQuestion(Text(kDeleteOperatorKey, kDeleteOperatorBuiltIn).toStdString(),
                                                      lists_.Names[static_cast<std::size_t>(row)],
                                                      Text(kListOperatorKey, kListOperatorBuiltIn).toStdString()));
    const bool yes = AskDelete ? AskDelete(question)
                               : QMessageBox::warning(this, Text("Attention_str", kOptionsAttentionBuiltIn), question,
                                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    DeleteOperatorFromLists(lists_, row);
    // Selects the row that moved into the gap, or the new last one. Of 3 operators, deleting row 0
    // selects row 0 again and deleting row 2 gives min(2, 1) = 1; deleting the only operator gives
    // -1, no selection.
    FillOperatorTable(std::min(row, static_cast<int>(lists_.Names.size()) - 1));
}

void TOptions_Form::criteria_pcrChange() { Label20->setText(Q(CriteriaLabelText(criteria_pcr->value()))); }

void TOptions_Form::sts_thresholdPRClick() {
    const bool on = sts_thresholdPR->isChecked();
    for (QSpinBox* bound : {Edit_valueTPR, Edit_Validate}) {
        bound->setEnabled(on);
        // Switching the option off discards the numbers: a bound of 30 becomes 0, or the lowest
        // value kThresholdLimit allows, and switching it on again does not bring the 30 back.
        if (!on) bound->setValue(0);
        bound->setStyleSheet(on ? "color: black;" : "color: silver;");
    }
}

void TOptions_Form::backGround_substructedClick() {
    const bool on = backGround_substructed->isChecked();
    // The cycles are only disabled; unlike the thresholds they keep their numbers and are still
    // saved. The list type is written out because spin boxes and labels give no common type to
    // deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{first_point, second_point, Label13, Label14}) w->setEnabled(on);
}

// Keeps two things apart: chosenFont_ takes `font` as given and is what ValuesOfControls reads,
// while `size` affects just the button's look and its caption.
void TOptions_Form::SetButtonFont(const QFont& font, int size) {
    chosenFont_ = font;
    QFont shown = font;
    // setPointSize accepts positive sizes only; for 0 or less the font's own size is shown.
    if (size > 0) shown.setPointSize(size);
    Font_Button->setFont(shown);
    Font_Button->setText(Q(FontButtonCaption(font.family().toStdString(), size, font.bold())));
}

void TOptions_Form::Font_ButtonClick() {
    // The picker starts from the program-wide font settings, not from a font picked earlier in
    // this dialog and not yet confirmed.
    QFont start(Q(Font_Name));
    if (Font_Size > 0) start.setPointSize(Font_Size);
    start.setBold(Font_Style == "bold");
    std::optional<QFont> chosen;
    if (PickFont) {
        chosen = PickFont(start);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, start, this);
        if (ok) chosen = font;
    }
    // Cancelling the picker leaves chosenFont_ and the button as they were.
    if (!chosen) return;
    // Built anew from family and weight, so italics, underlining and other traits of the picked
    // font are dropped; the options have fields for name, size and bold only.
    QFont font(chosen->family());
    font.setBold(chosen->bold());
    // The picked size goes into the caption, while chosenFont_ carries kStoredFontSize, which
    // ValuesOfControls returns as FontSize.
    font.setPointSize(kStoredFontSize);
    SetButtonFont(font, chosen->pointSize());
    // Replaces the picked size that SetButtonFont has just put on the button, so a pick of 24
    // points is named in the caption but does not enlarge its letters.
    Font_Button->setFont(font);
}

void TOptions_Form::Button_1024_768Click() {
    if (hooks_.ResizeMainWindow) hooks_.ResizeMainWindow();
}

void TOptions_Form::Ok_ButtonClick() {
    // Declared before the store that is built on it, so it is also destroyed after it.
    platform::Registry registry;
    RegistryPreferenceStore store(registry);
    const OptionsApplyResult result = ApplyOptions(ValuesOfControls(), lists_, MainForm().DeviceType, store);
    // A failure is reported but does not end the method: the hooks below still run and the dialog
    // closes as accepted. The analysis switches are refreshed only when there is no message and
    // the operators were written.
    if (!result.Message.empty()) {
        QMessageBox::critical(this, QString(), U(result.Message.c_str()) + "\n" + Q(result.Detail));
    } else if (result.OperatorsWritten && hooks_.ApplyAnalysisSwitches) {
        hooks_.ApplyAnalysisSwitches();
    }
    // This hook and the next two get program-wide variables and not control values, so they must
    // be called after ApplyOptions.
    if (hooks_.SetAnalysisEfficiency) hooks_.SetAnalysisEfficiency(Efficiency_PCR);
    if (hooks_.SetBackgroundButton) hooks_.SetBackgroundButton(BackGround_Substructed);
    if (hooks_.SetRunButtonCaption)
        hooks_.SetRunButtonCaption(Q(RunButtonCaption(Use_DT_Norm, startText_.toStdString())));
    if (hooks_.ApplyInterfaceFont) hooks_.ApplyInterfaceFont();
    if (hooks_.FormResize) hooks_.FormResize();
    // Must be set before done is called, which takes its result from this flag.
    accepted_ = true;
    done(QDialog::Accepted);
}

// The passed result is ignored. Cancel, Escape and the window's close button all end here through
// reject and give Rejected; even a direct accept() would, because only Ok_ButtonClick sets
// accepted_.
void TOptions_Form::done(int) { QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora
