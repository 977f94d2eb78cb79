/*
 * Builds the tabbed dialog of further preferences and moves their values between three places: the
 * controls, the shared state behind OtherPreferences() and the registry. The constructor builds
 * the pages, resets the state, opens the registry and loads the controls through ReadSettings. OK
 * runs WriteSettings and then ReadSettings, while Cancel runs ReadSettings alone. Between those
 * calls SyncControls copies check boxes, counters and sliders into the state at each change, so
 * part of the state follows the controls before OK. The click handlers mostly enable or disable
 * dependent controls, and the load has to call them itself because they are connected to clicked,
 * which setChecked does not emit.
 */
#include "shell/ui/other_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShowEvent>
#include <QVBoxLayout>

#include <ctime>

#include "platform/registry.h"
#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/text_lines.h"
#include "shell/ui/browse_folder.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/radio_group.h"

namespace lumora {

namespace {

// The result is UTF-8, as toStdString encodes it; member texts and paths taken from the controls
// are held in that form.
std::string S(const QString& text) { return text.toStdString(); }

using ui::Named;

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption) { return ui::NamedCheckBox(parent, name, caption); }

QLabel* TextLabel(QWidget* parent, const char* name, const char* caption) { return ui::NamedLabel(parent, name, caption); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    return ui::NamedButton(parent, name, caption);
}

// The page is made without a parent because addTab takes it over. Tabs stand in the order of these
// calls.
QWidget* Page(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = Named(new QWidget, name);
    pages->addTab(page, U(caption));
    return page;
}

// The integer of an edit; false when the text is none.
bool EditInteger(const QLineEdit* edit, int& value) {
    // The text must be a whole decimal number within the range of int, with spaces allowed around
    // it. On failure value keeps what the caller put there, and WriteSettings relies on this: "30"
    // gives 30, while "1.5" or an empty text returns false and changes nothing.
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (ok) value = number;
    return ok;
}

}  // namespace

// Gives a reference to the pointer itself, so that the creator of the form can assign it. It is
// null until then, and the constructor does not set it. The pointer does not own the form.
TOther_Form*& Other_Form() {
    static TOther_Form* form = nullptr;
    return form;
}

// The order matters: ReadSettings writes into the controls, so the pages come first, and it
// dereferences OtherRegistry, so the registry must be made before it.
TOther_Form::TOther_Form(QWidget* parent, OtherFormHooks hooks) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("Other_Form");
    setWindowTitle(U("Разное"));
    BuildPages();
    // A new form starts from a default state, so choices that are kept only in the state, such as
    // the exposure type or frame saving, do not outlive the form that held them. ReadSettings then
    // fills in the stored part.
    OtherPreferences() = OtherPreferenceState{};
    OtherRegistry = std::make_unique<platform::Registry>();
    ReadSettings();

    const auto& file = MainForm().LanguageFile;
    // The texts set below come after LocalizeForm so that they have the last word over what it put
    // into the same controls.
    ui::LocalizeForm(this, file);
    Label1->setText(LanguageFileExists(file) ? Text("OnlyForCurrent_str") : U(kOnlyForCurrentBuiltIn));
    if (Q(file).contains(".rus")) {
        GroupBox2->setTitle(U("Границы валидности"));
        Type_Expo->setTitle(U("Типы экспозиций"));
    } else {
        Default_Button->setText("Values\nby default");
        // The exposure group keeps its title through the item list's localisation; its own
        // text comes from the form's messages.
        if (LanguageFileExists(file)) Type_Expo->setTitle(Text("TypeExpo_str"));
    }
    // Room for the Template box drawn over the group's caption.
    User_Template->setTitle(QString(11, ' ') + Q(TrimText(S(User_Template->title()))));
}

// Clears the shared pointer only if it points to this form; destroying another instance leaves the
// registered one reachable.
TOther_Form::~TOther_Form() {
    if (Other_Form() == this) Other_Form() = nullptr;
}

// Builds every control before it makes the SyncControls connections at the end. SyncControls reads
// controls of several pages, so a signal reaching it halfway through would use pointers that are
// not set yet.
void TOther_Form::BuildPages() {
    auto* layout = new QVBoxLayout(this);
    Other_PageControl = Named(new QTabWidget(this), "Other_PageControl");
    layout->addWidget(Other_PageControl);
    Label1 = TextLabel(this, "Label1", kOnlyForCurrentBuiltIn);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_Ok = Button(this, "Button_Ok", "Применить");
    Button_Cancel = Button(this, "Button_Cancel", "Отмена");
    buttons->addWidget(Button_Ok);
    buttons->addWidget(Button_Cancel);
    layout->addLayout(buttons);
    connect(Button_Ok, &QPushButton::clicked, this, &TOther_Form::Button_OkClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TOther_Form::Button_CancelClick);

    MeltingCurve_Analysis = Page(Other_PageControl, "MeltingCurve_Analysis", "Analysis of polimorphisms (MC)");
    {
        auto* grid = new QGridLayout(MeltingCurve_Analysis);
        // The three arrays run in parallel, one entry per row. WriteSettings depends on the
        // positions: rows 0 to 5 go to TempLimits, row 6 to MeltDt and row 7 to MeltDf.
        const char* names[] = {"_0", "_1", "_2", "_3", "_4", "_5", "_6", "_7"};
        const char* texts[] = {"2.0", "100", "0.1", "10", "0.001", "0.5", "", ""};
        const char* labels[] = {"1.     >>: ", "", "", "", "", "", "4. +/- dt: ", "5.    df: "};
        for (int i = 0; i < 8; ++i) {
            McEdits[i] = Named(new QLineEdit(U(texts[i]), MeltingCurve_Analysis), names[i]);
            // Only the last two edits can be changed. The first six keep the texts given above,
            // since ReadSettings fills only rows 6 and 7.
            McEdits[i]->setEnabled(i >= 6);
            grid->addWidget(new QLabel(U(labels[i]), MeltingCurve_Analysis), i, 0);
            grid->addWidget(McEdits[i], i, 1);
        }
    }
    Type_AnalyseExpo = Page(Other_PageControl, "Type_AnalyseExpo", "Type_AnalyseExpo");
    Type_Expo = Named(new ui::RadioGroup(Type_AnalyseExpo), "Type_Expo");
    Type_Expo->setTitle("Type_Expo * ");
    // The position of an item is its value: WriteSettings stores ItemIndex as ExposureType, so
    // Normal is 0, First_expo is 1 and Second_expo is 2. New items belong at the end.
    Type_Expo->SetItems({"Normal", "First_expo", "Second_expo"});
    (new QVBoxLayout(Type_AnalyseExpo))->addWidget(Type_Expo);

    Type_MC = Page(Other_PageControl, "Type_MC", "Melting curve");
    {
        auto* grid = new QGridLayout(Type_MC);
        Edit_first = Named(new QLineEdit(Type_MC), "Edit_first");
        Edit_last = Named(new QLineEdit(Type_MC), "Edit_last");
        grid->addWidget(TextLabel(Type_MC, "Label_first", "1. Initial area"), 0, 0);
        grid->addWidget(Edit_first, 0, 1);
        grid->addWidget(TextLabel(Type_MC, "Label_last", "2. Final area"), 1, 0);
        grid->addWidget(Edit_last, 1, 1);
        grid->setRowStretch(2, 1);
        // Connected to textChanged, which setText also emits when the text differs, so loaded
        // values pass through the same area rule as typed ones.
        connect(Edit_first, &QLineEdit::textChanged, this, &TOther_Form::Edit_firstChange);
        connect(Edit_last, &QLineEdit::textChanged, this, &TOther_Form::Edit_lastChange);
    }
    Expo_coef = Page(Other_PageControl, "Expo_coef", "Expo_coef");
    {
        auto* group = Named(new QGroupBox(" Expo_Coefficient ", Expo_coef), "GroupBox_ExpoCoef");
        Edit_ExpoCoef = Named(new QLineEdit(group), "Edit_ExpoCoef");
        (new QVBoxLayout(group))->addWidget(Edit_ExpoCoef);
        auto* page = new QVBoxLayout(Expo_coef);
        page->addWidget(group);
        page->addStretch();
    }
    BuildCompensationPage();
    BuildFilterPage();
    SaveToSD = Page(Other_PageControl, "SaveToSD", "SaveToSD");
    {
        auto* page = new QVBoxLayout(SaveToSD);
        Save_To_SD = CheckBox(SaveToSD, "Save_To_SD", "SaveToSD *");
        Replace_Cp = CheckBox(SaveToSD, "Replace_Cp", "Replace_Cp *");
        // Hidden, but still loaded by ReadSettings and taken over by WriteSettings, so its state
        // is carried along unchanged by the user. The same holds for Area_Filter and
        // Only_SelectDir.
        Replace_Cp->hide();
        page->addWidget(Save_To_SD);
        page->addWidget(Replace_Cp);
        page->addStretch();
    }
    Network_Test_INI = Page(Other_PageControl, "Network_Test_INI", "Network_Test_INI");
    {
        auto* grid = new QGridLayout(Network_Test_INI);
        Network_check = CheckBox(Network_Test_INI, "Network_check", "Use network pass for Test.ini");
        Label2 = TextLabel(Network_Test_INI, "Label2", "");
        Open_networkPass = Button(Network_Test_INI, "Open_networkPass", "...");
        grid->addWidget(Network_check, 0, 0, 1, 2);
        grid->addWidget(Label2, 1, 0);
        grid->addWidget(Open_networkPass, 1, 1);
        connect(Network_check, &QCheckBox::clicked, this, &TOther_Form::Network_checkClick);
        connect(Open_networkPass, &QPushButton::clicked, this, &TOther_Form::Open_networkPassClick);
    }
    PCR_settings = Page(Other_PageControl, "PCR_settings", "PCR_settings");
    {
        auto* grid = new QGridLayout(PCR_settings);
        // The object name differs from the member name, so a lookup by name has to use
        // Take_off_Point; the next counter is named Coef_ReduceCp in the same way. Neither counter
        // is part of ReadSettings or WriteSettings. Their values reach the state through
        // SyncControls at each change, starting from 0 and 2.
        UpDown_TakeOff = Named(new QSpinBox(PCR_settings), "Take_off_Point");
        UpDown_TakeOff->setRange(0, 100);
        UpDown_TakeOff->setValue(0);
        UpDown_Coef_ReduceCp = Named(new QSpinBox(PCR_settings), "Coef_ReduceCp");
        UpDown_Coef_ReduceCp->setRange(1, 100);
        UpDown_Coef_ReduceCp->setValue(2);
        grid->addWidget(TextLabel(PCR_settings, "Label_TakeOff", "Take_off Point *"), 0, 0);
        grid->addWidget(UpDown_TakeOff, 0, 1);
        grid->addWidget(TextLabel(PCR_settings, "Label_ReduceCp", "Coefficient of reduce Cp *"), 1, 0);
        grid->addWidget(UpDown_Coef_ReduceCp, 1, 1);
        grid->setRowStretch(2, 1);
    }
    Import = Page(Other_PageControl, "Import", "Import Protocol");
    {
        auto* grid = new QGridLayout(Import);
        Edit_ImportDir = Named(new QLineEdit(Import), "Edit_ImportDir");
        ImportDir = Button(Import, "ImportDir", "...");
        Only_SelectDir = CheckBox(Import, "Only_SelectDir", "Only_SelectDir");
        Only_SelectDir->hide();
        grid->addWidget(TextLabel(Import, "Label_ImportDir", "Directory imported protocol"), 0, 0, 1, 2);
        grid->addWidget(Edit_ImportDir, 1, 0);
        grid->addWidget(ImportDir, 1, 1);
        grid->addWidget(Only_SelectDir, 2, 0);
        grid->setRowStretch(3, 1);
        connect(ImportDir, &QPushButton::clicked, this, &TOther_Form::ImportDirClick);
    }
    BuildLisPage();
    BuildTemplatePage();
    // A hidden tab keeps its index and its controls, so ReadSettings and WriteSettings go on using
    // the edits and boxes of both hidden pages. Removing the pages instead would leave those
    // methods without their controls.
    Other_PageControl->setTabVisible(Other_PageControl->indexOf(MeltingCurve_Analysis), false);
    Other_PageControl->setTabVisible(Other_PageControl->indexOf(Network_Test_INI), false);
    Other_PageControl->setCurrentWidget(Cross_Talk);

    // The numeric edits take digits and one point only and show no context menu.
    for (QLineEdit* edit : {McEdits[0], McEdits[1], McEdits[2], McEdits[3], McEdits[4], McEdits[5], McEdits[6],
                            McEdits[7], Edit_first, Edit_last, Edit_ExpoCoef, Edit_deltaSignal}) {
        // Key presses of these edits go through eventFilter to _0KeyPress before the edit sees
        // them. A new numeric edit has to be added to the list above to get the same rule.
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Readers elsewhere see the controls as they stand.
    for (QCheckBox* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::toggled, this, &TOther_Form::SyncControls);
    // The sliders are not connected here because TrackBar1Change calls SyncControls itself once
    // both bars have settled. qOverload names the int form of valueChanged, which is ambiguous
    // where the signal is overloaded.
    for (QSpinBox* spin : {UpDown_TakeOff, UpDown_Coef_ReduceCp})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &TOther_Form::SyncControls);
}

// The page is a chain of switches: Use_CrossTalk enables the two file boxes, and each file box
// enables its own button and name label.
void TOther_Form::BuildCompensationPage() {
    Cross_Talk = Page(Other_PageControl, "Cross_Talk", "Signal_compensation");
    auto* grid = new QGridLayout(Cross_Talk);
    Use_CrossTalk = CheckBox(Cross_Talk, "Use_CrossTalk", "Use_ColorCompensation:");
    FromCrossTalkFile = CheckBox(Cross_Talk, "FromCrossTalkFile", "from Optic_file *");
    nameFile_Button = Button(Cross_Talk, "nameFile_Button", "...");
    fn_CrossTalk = TextLabel(Cross_Talk, "fn_CrossTalk", "");
    FromCrossTalk_spectr_File = CheckBox(Cross_Talk, "FromCrossTalk_spectr_File", "from Spectr_file *");
    nameSpectr_Button = Button(Cross_Talk, "nameSpectr_Button", "...");
    fn_CrossTalk_spectr = TextLabel(Cross_Talk, "fn_CrossTalk_spectr", "");
    UnequalPlate = CheckBox(Cross_Talk, "UnequalPlate", "correction of the signal on plate");
    UnequalChannel = CheckBox(Cross_Talk, "UnequalChannel", "correction of the signal on channels");
    DependOnExpo = CheckBox(Cross_Talk, "DependOnExpo", "Depend On Exposition");
    // The fixed width gives elidedText a stable limit. Without it a label would grow with its
    // text, and a long path would widen the page instead of being shortened.
    for (QLabel* label : {fn_CrossTalk, fn_CrossTalk_spectr}) label->setFixedWidth(260);
    // Everything below Use_CrossTalk starts off, in line with that box being unchecked.
    // Use_CrossTalkClick is the place that turns the controls on, both after the load and on a
    // click.
    for (QWidget* w : std::initializer_list<QWidget*>{FromCrossTalkFile, nameFile_Button, fn_CrossTalk,
                                                      FromCrossTalk_spectr_File, nameSpectr_Button, fn_CrossTalk_spectr})
        w->setEnabled(false);
    grid->addWidget(Use_CrossTalk, 0, 0, 1, 3);
    grid->addWidget(FromCrossTalkFile, 1, 0);
    grid->addWidget(nameFile_Button, 1, 1);
    grid->addWidget(fn_CrossTalk, 1, 2);
    grid->addWidget(FromCrossTalk_spectr_File, 2, 0);
    grid->addWidget(nameSpectr_Button, 2, 1);
    grid->addWidget(fn_CrossTalk_spectr, 2, 2);
    grid->addWidget(UnequalPlate, 3, 0, 1, 3);
    grid->addWidget(UnequalChannel, 4, 0, 1, 3);
    grid->addWidget(DependOnExpo, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    // These handlers hang on clicked, so they run for the user's clicks only. After setting the
    // boxes from code, call Use_CrossTalkClick and UnequalChannelClick by hand, as ReadSettings
    // does.
    connect(Use_CrossTalk, &QCheckBox::clicked, this, &TOther_Form::Use_CrossTalkClick);
    connect(FromCrossTalkFile, &QCheckBox::clicked, this, &TOther_Form::FromCrossTalkFileClick);
    connect(FromCrossTalk_spectr_File, &QCheckBox::clicked, this, &TOther_Form::FromCrossTalk_spectr_FileClick);
    connect(nameFile_Button, &QPushButton::clicked, this, &TOther_Form::nameFile_ButtonClick);
    connect(nameSpectr_Button, &QPushButton::clicked, this, &TOther_Form::nameSpectr_ButtonClick);
    connect(UnequalChannel, &QCheckBox::clicked, this, &TOther_Form::UnequalChannelClick);
}

void TOther_Form::BuildFilterPage() {
    Filter_RawData = Page(Other_PageControl, "Filter_RawData", "Filter_RawData");
    auto* grid = new QGridLayout(Filter_RawData);
    Filter = CheckBox(Filter_RawData, "Filter", "Filter");
    Area_Filter = CheckBox(Filter_RawData, "Area_Filter", "Area_Filter *");
    Area_Filter->hide();
    use_DSignal = CheckBox(Filter_RawData, "use_DSignal", "Анализ по конечному росту");
    // Checked before its handler is connected, so building the page does not run use_DSignalClick.
    use_DSignal->setChecked(true);
    Edit_deltaSignal = Named(new QLineEdit(Filter_RawData), "Edit_deltaSignal");
    Label_percent = TextLabel(Filter_RawData, "Label_percent", "%");
    Edit_deltaSignal->hide();
    Label_percent->hide();
    GroupBox2 = Named(new QGroupBox("  Validity borders  ", Filter_RawData), "GroupBox2");
    auto* borders = new QGridLayout(GroupBox2);
    TrackBar1 = Named(new QSlider(Qt::Horizontal, GroupBox2), "TrackBar1");
    TrackBar2 = Named(new QSlider(Qt::Horizontal, GroupBox2), "TrackBar2");
    // Both borders are whole numbers from 0 to 100, and setValue clamps anything outside. The
    // range is set before the change handlers are connected.
    for (QSlider* bar : {TrackBar1, TrackBar2}) bar->setRange(0, 100);
    Label3 = TextLabel(GroupBox2, "Label3", "0");
    Label11 = TextLabel(GroupBox2, "Label11", "0");
    Default_Button = Button(GroupBox2, "Default_Button", "По умолчанию");
    borders->addWidget(TrackBar1, 0, 0);
    borders->addWidget(Label3, 0, 1);
    borders->addWidget(TrackBar2, 1, 0);
    borders->addWidget(Label11, 1, 1);
    borders->addWidget(Default_Button, 0, 2, 2, 1);
    grid->addWidget(Filter, 0, 0);
    grid->addWidget(Area_Filter, 0, 1);
    grid->addWidget(use_DSignal, 1, 0);
    grid->addWidget(Edit_deltaSignal, 1, 1);
    grid->addWidget(Label_percent, 1, 2);
    grid->addWidget(GroupBox2, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(Filter, &QCheckBox::clicked, this, &TOther_Form::FilterClick);
    connect(use_DSignal, &QCheckBox::clicked, this, &TOther_Form::use_DSignalClick);
    // Both sliders share one handler, and the number tells it which bar moved: 0 for the lower, 1
    // for the upper. The bar that moved decides which rule adjusts the pair.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(0); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar1Change(1); });
    connect(Default_Button, &QPushButton::clicked, this, &TOther_Form::Default_ButtonClick);
}

// This page holds a tab widget of its own with the pages General, Report and XSLT. They are
// children of Export_LIS, so an indexOf on Other_PageControl does not find them.
void TOther_Form::BuildLisPage() {
    LIS = Page(Other_PageControl, "LIS", "Export Results");
    Export_LIS = Named(new QTabWidget(LIS), "Export_LIS");
    (new QVBoxLayout(LIS))->addWidget(Export_LIS);

    General = Page(Export_LIS, "General", "General");
    {
        auto* grid = new QGridLayout(General);
        Edit_ExportDir = Named(new QLineEdit(General), "Edit_ExportDir");
        ExportProtocol = Button(General, "ExportProtocol", "...");
        Close_Protocol_ = CheckBox(General, "Close_Protocol_", "Close_Protocol");
        Close_Protocol_->hide();
        Forbid_export = CheckBox(General, "Forbid_export", "Forbid export in other catalogue");
        Forbid_changeName = CheckBox(General, "Forbid_changeName", "Forbid change FileName");
        auto* biocenose = Named(new QGroupBox("Biocenose", General), "GroupBox_Biocenose");
        FullBiocenoseAnalysis = CheckBox(biocenose, "FullBiocenoseAnalysis", "Full analysis (compatibility with version 7.3.5.x) ");
        ReplaceBiocenoseComments = CheckBox(biocenose, "ReplaceBiocenoseComments", "Move field of the notes");
        auto* b = new QVBoxLayout(biocenose);
        b->addWidget(FullBiocenoseAnalysis);
        b->addWidget(ReplaceBiocenoseComments);
        Info_Channel = CheckBox(General, "Info_Channel", "Enter information on channel");
        auto* text = Named(new QGroupBox(" Text report ", General), "GroupBox_TextReport");
        Old_txtFormat = CheckBox(text, "Old_txtFormat", "Compatibility with version 7.3.5.x ");
        (new QVBoxLayout(text))->addWidget(Old_txtFormat);
        grid->addWidget(TextLabel(General, "Label_ExportDir", "Directory exported result"), 0, 0, 1, 2);
        grid->addWidget(Edit_ExportDir, 1, 0);
        grid->addWidget(ExportProtocol, 1, 1);
        grid->addWidget(Forbid_export, 2, 0, 1, 2);
        grid->addWidget(Forbid_changeName, 3, 0, 1, 2);
        grid->addWidget(biocenose, 4, 0, 1, 2);
        grid->addWidget(Info_Channel, 5, 0, 1, 2);
        grid->addWidget(text, 6, 0, 1, 2);
        connect(ExportProtocol, &QPushButton::clicked, this, &TOther_Form::ExportProtocolClick);
    }
    Report = Page(Export_LIS, "Report", "Report");
    {
        auto* grid = new QGridLayout(Report);
        Add_pdf = CheckBox(Report, "Add_pdf", "Include reports on samples:");
        Label17 = TextLabel(Report, "Label17", "Format:");
        Box_Format = Named(new QComboBox(Report), "Box_Format");
        // The item index is the stored ReportFormat: 0 for PDF and 1 for JPEG. Box_FormatCloseUp
        // and ReadSettings choose the panel by the same numbers, so the order must stay.
        Box_Format->addItems({"PDF", "JPEG"});
        Box_Format->setStyleSheet(
            "QComboBox { background: palette(tooltip-base); } QComboBox:disabled { color: silver; }"
            " QComboBox QAbstractItemView { background: palette(tooltip-base); color: black;"
            " selection-background-color: rgb(128, 128, 192); selection-color: white; }");
        // The two option panels sit in neighbouring rows, and the format decides which one is
        // shown. The settings of the hidden panel are still saved, so switching the format and
        // back loses nothing.
        Panel_pdf = Named(new QWidget(Report), "Panel_pdf");
        pdf_compress = CheckBox(Panel_pdf, "pdf_compress", "Compression");
        pdf_resolution = CheckBox(Panel_pdf, "pdf_resolution", "High resolution");
        pdf_EmbeddedFonts = CheckBox(Panel_pdf, "pdf_EmbeddedFonts", "Embedded Fonts");
        auto* p = new QVBoxLayout(Panel_pdf);
        p->addWidget(pdf_compress);
        p->addWidget(pdf_resolution);
        p->addWidget(pdf_EmbeddedFonts);
        Panel_jpeg = Named(new QWidget(Report), "Panel_jpeg");
        jpeg_quality = Named(new QSpinBox(Panel_jpeg), "jpeg_quality");
        // setValue clamps to these ranges, so a stored value outside them is shown as the nearest
        // limit and saved that way at the next OK. A stored quality of 0 becomes 1, and a
        // resolution of 72 becomes 96.
        jpeg_quality->setRange(1, 100);
        jpeg_quality->setValue(90);
        jpeg_resolution = Named(new QSpinBox(Panel_jpeg), "jpeg_resolution");
        jpeg_resolution->setRange(96, 300);
        jpeg_resolution->setValue(96);
        jpeg_cutpage = CheckBox(Panel_jpeg, "jpeg_cutpage", "Cut Page");
        Label15 = TextLabel(Panel_jpeg, "Label15", "JPEG quality (1-100)");
        Label16 = TextLabel(Panel_jpeg, "Label16", "Resolution, dpi (96-300)");
        auto* j = new QGridLayout(Panel_jpeg);
        j->addWidget(Label15, 0, 0);
        j->addWidget(jpeg_quality, 0, 1);
        j->addWidget(Label16, 1, 0);
        j->addWidget(jpeg_resolution, 1, 1);
        j->addWidget(jpeg_cutpage, 2, 0, 1, 2);
        Header_Report = CheckBox(Report, "Header_Report", "Header");
        Info_Sample = CheckBox(Report, "Info_Sample", "Information about samples");
        Conclusion_Report = CheckBox(Report, "Conclusion_Report", "Conclusion");
        Date_Report = CheckBox(Report, "Date_Report", "Date, Signature");
        Legend_Report = CheckBox(Report, "Legend_Report", "Legend");
        grid->addWidget(Add_pdf, 0, 0, 1, 2);
        grid->addWidget(Label17, 1, 0);
        grid->addWidget(Box_Format, 1, 1);
        grid->addWidget(Panel_pdf, 2, 0, 1, 2);
        grid->addWidget(Panel_jpeg, 3, 0, 1, 2);
        // Rows 0 to 3 hold the box, the format and the two panels, so the report parts start at
        // row 4.
        int row = 4;
        for (QCheckBox* part : {Header_Report, Info_Sample, Conclusion_Report, Date_Report, Legend_Report})
            grid->addWidget(part, row++, 0, 1, 2);
        connect(Add_pdf, &QCheckBox::clicked, this, &TOther_Form::Add_pdfClick);
        // activated is emitted for the user's choice only. With currentIndexChanged the load would
        // run the handler too, and it would move the focus to Button_Ok.
        connect(Box_Format, qOverload<int>(&QComboBox::activated), this, &TOther_Form::Box_FormatCloseUp);
    }
    XSLT = Page(Export_LIS, "XSLT", "XSL Transformation");
    {
        auto* grid = new QGridLayout(XSLT);
        useXSLT = CheckBox(XSLT, "useXSLT", "use XSL Transformation");
        Edit_XSLT = Named(new QLineEdit(XSLT), "Edit_XSLT");
        XSL_OpenFile = Button(XSLT, "XSL_OpenFile", "...");
        grid->addWidget(useXSLT, 0, 0, 1, 2);
        grid->addWidget(Edit_XSLT, 1, 0);
        grid->addWidget(XSL_OpenFile, 1, 1);
        grid->setRowStretch(2, 1);
        connect(useXSLT, &QCheckBox::clicked, this, &TOther_Form::useXSLTClick);
        connect(XSL_OpenFile, &QPushButton::clicked, this, &TOther_Form::XSL_OpenFileClick);
    }
}

// The Template box stands outside the group it governs, and TemplateClick enables the group's
// controls one by one.
void TOther_Form::BuildTemplatePage() {
    Template_Name = Page(Other_PageControl, "Template_Name", "Template NameResult");
    auto* page = new QVBoxLayout(Template_Name);
    Template = CheckBox(Template_Name, "Template", "");
    User_Template = Named(new QGroupBox("User_Template", Template_Name), "User_Template");
    auto* grid = new QGridLayout(User_Template);
    Label_Caption = TextLabel(User_Template, "Label_Caption", "1. Caption");
    Caption_Template = Named(new QLineEdit("Protocol", User_Template), "Caption_Template");
    Label_Number = TextLabel(User_Template, "Label_Number", "2. Number of  the Protocol");
    NumberTemplate = CheckBox(User_Template, "NumberTemplate", "");
    Label_Formatted = TextLabel(User_Template, "Label_Formatted", "3. Formatted Time/Date");
    Formatted_TimeDate = Named(new QLineEdit("d mmmm h nn", User_Template), "Formatted_TimeDate");
    Button_Example = Button(User_Template, "Button_Example", "Example");
    Example_Template = TextLabel(User_Template, "Example_Template", "");
    grid->addWidget(Label_Caption, 0, 0);
    grid->addWidget(Caption_Template, 0, 1);
    grid->addWidget(Label_Number, 1, 0);
    grid->addWidget(NumberTemplate, 1, 1);
    grid->addWidget(Label_Formatted, 2, 0);
    grid->addWidget(Formatted_TimeDate, 2, 1);
    grid->addWidget(Button_Example, 3, 0);
    grid->addWidget(Example_Template, 3, 1);
    page->addWidget(Template);
    page->addWidget(User_Template);
    page->addStretch();
    connect(Template, &QCheckBox::clicked, this, &TOther_Form::TemplateClick);
    connect(Button_Example, &QPushButton::clicked, this, &TOther_Form::Button_ExampleClick);
}

// The language file is looked up at each call, so the text follows the file that is current at
// that moment.
QString TOther_Form::Text(const char* key) const { return ui::GetMessageText(this, key, MainForm().LanguageFile); }

// Copies the controls into the state's own fields and leaves s.Members alone, since those are the
// values that WriteSettings stores. Readers therefore see an unconfirmed tick here while the
// member still holds the old value. It must not run before all pages are built.
void TOther_Form::SyncControls() {
    OtherPreferenceState& s = OtherPreferences();
    s.Use_CrossTalk = Use_CrossTalk->isChecked();
    s.UnequalPlate = UnequalPlate->isChecked();
    s.UnequalChannel = UnequalChannel->isChecked();
    s.DependOnExpo = DependOnExpo->isChecked();
    s.FromCrossTalkFile = FromCrossTalkFile->isChecked();
    s.FromCrossTalk_spectr_File = FromCrossTalk_spectr_File->isChecked();
    s.Filter = Filter->isChecked();
    s.Area_Filter = Area_Filter->isChecked();
    s.use_DSignal = use_DSignal->isChecked();
    s.Save_To_SD = Save_To_SD->isChecked();
    s.FullBiocenoseAnalysis = FullBiocenoseAnalysis->isChecked();
    s.Old_txtFormat = Old_txtFormat->isChecked();
    s.TakeOffPoint = UpDown_TakeOff->value();
    s.CoefReduceCp = UpDown_Coef_ReduceCp->value();
    s.BarLow = TrackBar1->value();
    s.BarHigh = TrackBar2->value();
}

// Fills the controls from the registry and, for choices that are not stored, from the state. It
// serves the first load, the reload after OK and the undo of Cancel. Each setChecked that changes
// a box also runs SyncControls, so the state is a mixture of old and new until the final call
// below.
void TOther_Form::ReadSettings() {
    OtherPreferenceState& s = OtherPreferences();
    OtherSettingsRead read = ReadOtherSettings(*OtherRegistry, s.Members);
    readProblems_ = std::move(read.Problems);
    // A reference to the shared state, not a copy. Handlers that fire while the controls are being
    // filled write to the same members: setting Edit_first below runs Edit_firstChange, which
    // assigns m.InitialArea again.
    OtherStoredSettings& m = s.Members;
    m = read.Values;
    // 1. Polymorphism limits: the two shown values.
    McEdits[6]->setText(Q(ShortNumberText(m.MeltDt)));
    McEdits[7]->setText(Q(ShortNumberText(m.MeltDf)));
    // 2. The run-only exposure type.
    Type_Expo->SetItemIndex(s.ExpoTypeShown);
    // 3. Melting areas (their change rule holds them within 0 to 10).
    Edit_first->setText(QString::number(m.InitialArea));
    Edit_last->setText(QString::number(m.FinalArea));
    // 4. Exposure coefficient.
    Edit_ExpoCoef->setText(Q(ShortNumberText(m.ExpoCoef)));
    // 5, 6. Compensation and the run-only file boxes.
    Use_CrossTalk->setChecked(m.UseColorCompensation);
    UnequalPlate->setChecked(m.UnequalPlate);
    UnequalChannel->setChecked(m.UnequalChannel);
    DependOnExpo->setChecked(m.DependOnExpo);
    FromCrossTalkFile->setChecked(s.FromOpticFileShown);
    FromCrossTalk_spectr_File->setChecked(s.FromSpectrFileShown);
    // Called after all the boxes of this page are set, because the enabled state depends on the
    // checks. This one call also refreshes both file rows.
    Use_CrossTalkClick();
    UnequalChannelClick();
    // 7. Raw-data filter and final rise.
    use_DSignal->setChecked(m.DSignal);
    // The percent goes in before use_DSignalClick, which looks at the text: a stored 0 with the
    // box on is shown as 30.
    Edit_deltaSignal->setText(QString::number(m.DeltaPercent));
    use_DSignalClick();
    Area_Filter->setChecked(s.AreaFilter);
    Filter->setChecked(m.FilterRawData);
    FilterClick();
    // 8. Validity borders.
    if (m.BorderLow != 0 && m.BorderHigh != 0) {
        const int low = m.BorderLow, high = m.BorderHigh;
        // The upper bar goes first. On a freshly built form both bars stand at 0, so with stored
        // borders of 20 and 80 the upper rule sees 0 and 80, then the lower rule sees 20 and 80.
        // Starting with the lower bar would hand the rule the pair 20 and 0, with the borders
        // crossed.
        TrackBar2->setValue(high);
        TrackBar1->setValue(low);
        m.BorderLow = low;
        m.BorderHigh = high;
    } else {
        // A zero in either border counts as no borders at all: stored values of 0 and 80 bring the
        // sliders to the defaults.
        Default_ButtonClick();
        // The members are set to 0 although the sliders show the defaults, so readers of the
        // members can still tell that no borders were stored. The slider positions enter the
        // members at the next WriteSettings.
        m.BorderLow = m.BorderHigh = 0;
    }
    // 9. Frame saving, Cp replacement, network test file.
    Save_To_SD->setChecked(s.SaveToSdOn);
    Replace_Cp->setChecked(s.ReplaceCpOn);
    Network_check->setChecked(m.NetworkTestOn);
    Label2->setText(Q(m.NetworkPass));
    // 10. LIS.
    Panel_pdf->hide();
    Panel_jpeg->hide();
    // Any stored format other than 1 is treated as PDF, both for the box and for the panel shown
    // below it.
    Box_Format->setCurrentIndex(m.ReportFormat == 1 ? 1 : 0);
    (m.ReportFormat == 1 ? Panel_jpeg : Panel_pdf)->show();
    Add_pdf->setChecked(m.AddPdfImage);
    pdf_compress->setChecked(m.PdfCompress);
    pdf_resolution->setChecked(m.PdfResolution);
    pdf_EmbeddedFonts->setChecked(m.PdfEmbeddedFonts);
    jpeg_cutpage->setChecked(m.JpegCutPage);
    jpeg_quality->setValue(m.JpegQuality);
    jpeg_resolution->setValue(m.JpegResolution);
    Header_Report->setChecked(m.HeaderReport);
    Info_Sample->setChecked(m.InfoSample);
    Conclusion_Report->setChecked(m.ConclusionReport);
    Date_Report->setChecked(m.DateReport);
    Legend_Report->setChecked(m.LegendReport);
    FullBiocenoseAnalysis->setChecked(m.FullBiocenose);
    ReplaceBiocenoseComments->setChecked(m.ReplaceBiocenoseNotes);
    Old_txtFormat->setChecked(m.OldTxtFormat);
    Info_Channel->setChecked(m.InfoChannelOn);
    Forbid_export->setChecked(m.ForbidDir);
    Forbid_changeName->setChecked(m.ForbidName);
    Edit_ExportDir->setText(Q(m.ExportDirPath));
    useXSLT->setChecked(m.UseXslt);
    Edit_XSLT->setText(Q(m.XsltFileName));
    // The boxes were set by code, so the dependent controls of the Report and XSLT pages still
    // have to be enabled or disabled here.
    Add_pdfClick();
    useXSLTClick();
    // 11. Import.
    Edit_ImportDir->setText(Q(m.ImportDirPath));
    Only_SelectDir->setChecked(m.OnlySelectDir);
    // 12. Result-name template.
    Template->setChecked(m.TemplateOn);
    NumberTemplate->setChecked(m.TemplateNumber);
    Caption_Template->setText(Q(m.TemplateCaption));
    Formatted_TimeDate->setText(Q(m.TemplateFormatted));
    TemplateClick();
    s.Loaded = true;
    // Needed even though the boxes report their own changes: a control that already had the loaded
    // value emits nothing, and the other calls copied a half-filled form.
    SyncControls();
}

// Takes the controls into the state, tells the main program through the hooks and writes the
// members to the registry last. Each hook is tested before use because calling an empty
// std::function throws.
void TOther_Form::WriteSettings() {
    OtherPreferenceState& s = OtherPreferences();
    OtherStoredSettings& m = s.Members;
    // 1. Polymorphism limits.
    m.TempLimits = {};
    // The six limits come from the disabled edits of rows 0 to 5, in the same order; the next two
    // rows have members of their own.
    for (int i = 0; i < 6; ++i) ParseEditNumber(S(McEdits[i]->text()), m.TempLimits[static_cast<std::size_t>(i)]);
    ParseEditNumber(S(McEdits[6]->text()), m.MeltDt);
    ParseEditNumber(S(McEdits[7]->text()), m.MeltDf);
    // 2. Exposure type: the load's conversion and the analysis read it from here.
    s.ExposureType = Type_Expo->ItemIndex();
    s.ExpoTypeShown = s.ExposureType;
    // 3. Melting areas: an unreadable text leaves the member as it was.
    int area = 0;
    // The number is turned back into text so that the same InitialAreaOf rule applies as in
    // Edit_firstChange. That handler has already updated the member while the user typed.
    if (EditInteger(Edit_first, area)) m.InitialArea = InitialAreaOf(std::to_string(area));
    if (EditInteger(Edit_last, area)) m.FinalArea = FinalAreaOf(std::to_string(area));
    // 4. Exposure coefficient.
    ParseEditNumber(S(Edit_ExpoCoef->text()), m.ExpoCoef);
    // 5. Compensation.
    m.UseColorCompensation = Use_CrossTalk->isChecked();
    m.UnequalPlate = UnequalPlate->isChecked();
    m.UnequalChannel = UnequalChannel->isChecked();
    m.DependOnExpo = DependOnExpo->isChecked();
    // The full paths come from the state, since the labels may show them shortened. Both names are
    // passed whether or not their boxes are checked.
    if (hooks_.SetCrossTalkFiles) hooks_.SetCrossTalkFiles(s.OpticFileName, s.SpectrFileName);
    s.FromOpticFileShown = FromCrossTalkFile->isChecked();
    s.FromSpectrFileShown = FromCrossTalk_spectr_File->isChecked();
    // Comes after the compensation members and the file names, so that a redraw can already work
    // with the new values.
    if (hooks_.RedrawOnLineCharts) hooks_.RedrawOnLineCharts();
    // 6. Filter and final rise.
    m.DSignal = use_DSignal->isChecked();
    // Cleared first because EditInteger leaves its target alone on failure: an empty text gives 0
    // here, not the previous percent.
    m.DeltaPercent = 0;
    EditInteger(Edit_deltaSignal, m.DeltaPercent);
    m.FilterRawData = Filter->isChecked();
    if (hooks_.SetAnalysisFilterButton) hooks_.SetAnalysisFilterButton(m.FilterRawData);
    s.AreaFilter = Area_Filter->isChecked();
    // 7. Validity borders.
    m.BorderLow = TrackBar1->value();
    m.BorderHigh = TrackBar2->value();
    // 8. Frame saving on the instrument: one command, only when the box changed.
    if (Save_To_SD->isChecked() != s.SaveToSdOn) {
        // The new state is remembered before the command goes out, so a second OK with the same
        // box sends nothing. The command ends in "1" when the box is on and in "0" when it is off,
        // and the state changes even if no hook is set.
        s.SaveToSdOn = Save_To_SD->isChecked();
        if (hooks_.SendDeviceCommand)
            hooks_.SendDeviceCommand(std::string(kSaveToSdCommand) + (s.SaveToSdOn ? "1" : "0"), kSaveToSdTarget);
    }
    s.ReplaceCpOn = Replace_Cp->isChecked();
    // 9. Network test file.
    m.NetworkTestOn = Network_check->isChecked();
    // The label is the only holder of the chosen folder until OK, so its text has to stay the full
    // path.
    m.NetworkPass = S(Label2->text());
    // 10. LIS.
    m.AddPdfImage = Add_pdf->isChecked();
    m.ReportFormat = Box_Format->currentIndex();
    m.PdfCompress = pdf_compress->isChecked();
    m.PdfResolution = pdf_resolution->isChecked();
    m.PdfEmbeddedFonts = pdf_EmbeddedFonts->isChecked();
    m.JpegCutPage = jpeg_cutpage->isChecked();
    m.JpegQuality = jpeg_quality->value();
    m.JpegResolution = jpeg_resolution->value();
    m.HeaderReport = Header_Report->isChecked();
    m.InfoSample = Info_Sample->isChecked();
    m.ConclusionReport = Conclusion_Report->isChecked();
    m.DateReport = Date_Report->isChecked();
    m.LegendReport = Legend_Report->isChecked();
    m.FullBiocenose = FullBiocenoseAnalysis->isChecked();
    m.ReplaceBiocenoseNotes = ReplaceBiocenoseComments->isChecked();
    m.OldTxtFormat = Old_txtFormat->isChecked();
    m.ExportDirPath = S(Edit_ExportDir->text());
    m.InfoChannelOn = Info_Channel->isChecked();
    m.ForbidDir = Forbid_export->isChecked();
    m.ForbidName = Forbid_changeName->isChecked();
    m.UseXslt = useXSLT->isChecked();
    m.XsltFileName = S(Edit_XSLT->text());
    // 11. Import.
    m.ImportDirPath = S(Edit_ImportDir->text());
    m.OnlySelectDir = Only_SelectDir->isChecked();
    // 12. Template.
    m.TemplateOn = Template->isChecked();
    m.TemplateNumber = NumberTemplate->isChecked();
    m.TemplateCaption = S(Caption_Template->text());
    m.TemplateFormatted = S(Formatted_TimeDate->text());

    // An empty result means that the write reported no problem; otherwise the text is shown under
    // the general message. The members and the hooks have already taken the new values by then.
    const std::string problem = WriteOtherSettings(*OtherRegistry, m);
    if (!problem.empty()) QMessageBox::critical(this, QString(), U(kWritePreferencesFailedText) + "\n" + Q(problem));
}

void TOther_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would take an unconfirmed tick of Save_To_SD as the
    // known state, and WriteSettings would then see no change and send no command.
    if (!event->spontaneous()) FormShow();
}

// Runs each time the program shows the dialog, and refreshes the font, the caption and the enabled
// states.
void TOther_Form::FormShow() {
    if (!Font_Name.empty()) {
        QFont font = Other_PageControl->font();
        font.setFamily(Q(Font_Name));
        Other_PageControl->setFont(font);
    }
    OtherPreferenceState& s = OtherPreferences();
    // These snapshots are what Cancel returns to: ReadSettings sets the unstored controls from
    // them. SaveToSdOn is also what WriteSettings compares with to decide whether to send the
    // command.
    s.ExpoTypeShown = Type_Expo->ItemIndex();
    s.FromOpticFileShown = FromCrossTalkFile->isChecked();
    s.FromSpectrFileShown = FromCrossTalk_spectr_File->isChecked();
    s.SaveToSdOn = Save_To_SD->isChecked();
    s.ReplaceCpOn = Replace_Cp->isChecked();
    UnequalChannelClick();
    use_DSignalClick();
    FilterClick();
    TemplateClick();
    const auto& file = MainForm().LanguageFile;
    if (LanguageFileExists(file)) setWindowTitle(Text("Form_Caption"));
}

void TOther_Form::Button_OkClick() {
    // Writing must come first, since ReadSettings overwrites the controls. The reload then shows
    // the values in the form in which they were stored.
    WriteSettings();
    ReadSettings();
    // hide() emits neither accepted nor finished, so a caller cannot learn about OK from those
    // signals. The form and its controls stay for the next show.
    hide();
}

void TOther_Form::Button_CancelClick() {
    // Undoes edits by loading the controls again, from the registry for stored values and from the
    // snapshots of FormShow for the rest.
    ReadSettings();
    hide();
}

bool TOther_Form::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // True stops the key before the edit gets it, and false lets the edit handle it as usual.
    // Other events go on to QDialog.
    if (edit && event->type() == QEvent::KeyPress) return _0KeyPress(edit, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key has been dealt with here. AcceptNumberKey answers with the character
// to enter, or 0 to refuse the key.
bool TOther_Form::_0KeyPress(QLineEdit* edit, QKeyEvent* key) {
    const QString text = key->text();
    // Keys without text, such as the arrows, and control characters are left to the edit, so
    // moving the cursor and deleting keep working.
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || text[0].unicode() < ' ') return false;
    // Anything but a single ASCII character becomes 0 before the rule sees it. A Cyrillic letter,
    // for example, has a code above 127 and is passed on as 0, where a plain cast would cut its
    // code down to some other character.
    const char typed = text.size() == 1 && text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : 0;
    const char accepted = AcceptNumberKey(typed, S(edit->text()));
    // An accepted key that is unchanged goes the normal way through the edit. If the rule answers
    // with a different character, that one is inserted instead, replacing any selected text, and
    // the typed key is swallowed.
    if (accepted == typed && accepted != 0) return false;
    if (accepted != 0) edit->insert(QString(QChar(accepted)));
    return true;
}

// Updates the member at each change of the text, before OK, so intermediate texts pass through
// InitialAreaOf as well.
void TOther_Form::Edit_firstChange() {
    OtherPreferences().Members.InitialArea = InitialAreaOf(S(Edit_first->text()));
}

void TOther_Form::Edit_lastChange() { OtherPreferences().Members.FinalArea = FinalAreaOf(S(Edit_last->text())); }

// The file boxes are enabled or disabled first, because the two calls below look at isEnabled.
void TOther_Form::Use_CrossTalkClick() {
    FromCrossTalkFile->setEnabled(Use_CrossTalk->isChecked());
    FromCrossTalk_spectr_File->setEnabled(Use_CrossTalk->isChecked());
    FromCrossTalkFileClick();
    FromCrossTalk_spectr_FileClick();
}

void TOther_Form::FromCrossTalkFileClick() {
    // Both conditions are needed: a file box may stay checked while Use_CrossTalk is off, and its
    // button must then be off too. Turning Use_CrossTalk on again brings the button back without
    // another click on the file box.
    const bool on = FromCrossTalkFile->isChecked() && FromCrossTalkFile->isEnabled();
    fn_CrossTalk->setEnabled(on);
    nameFile_Button->setEnabled(on);
}

void TOther_Form::FromCrossTalk_spectr_FileClick() {
    const bool on = FromCrossTalk_spectr_File->isChecked() && FromCrossTalk_spectr_File->isEnabled();
    fn_CrossTalk_spectr->setEnabled(on);
    nameSpectr_Button->setEnabled(on);
}

// An empty result means that nothing was chosen. PickFile, when set, answers in place of the
// dialog, which otherwise opens in Application_Dir.
std::string TOther_Form::ChooseFile(const QString& filter) {
    if (PickFile) return PickFile(filter);
    return S(QFileDialog::getOpenFileName(this, QString(), Q(Application_Dir), filter));
}

// Gives an empty string when no folder was chosen, so callers test for that and keep their present
// text. PickFolder, when set, replaces the folder dialog.
std::string TOther_Form::ChooseFolder(const std::string& title, const std::string& start) {
    if (PickFolder) return PickFolder(title, start);
    std::string folder;
    return BrowseForFolder(folder, title, start, -1) ? folder : std::string();
}

void TOther_Form::nameFile_ButtonClick() {
    const std::string file = ChooseFile(ui::ToQtFileFilter("CrossTalk: (*.crs) | *.crs"));
    // Leaves the label and the stored name as they were if the choice was cancelled or the file
    // does not exist.
    if (file.empty() || !QFileInfo::exists(Q(file))) return;
    // The label gets a text cut in the middle to fit its width, with the whole path in the
    // tooltip. The path itself goes into the state, where WriteSettings picks it up for
    // SetCrossTalkFiles.
    fn_CrossTalk->setText(fn_CrossTalk->fontMetrics().elidedText(Q(file), Qt::ElideMiddle, fn_CrossTalk->width()));
    fn_CrossTalk->setToolTip(Q(file));
    OtherPreferences().OpticFileName = file;
}

void TOther_Form::nameSpectr_ButtonClick() {
    const std::string file = ChooseFile(ui::ToQtFileFilter("CrossTalk: (*.cor) | *.cor"));
    if (file.empty() || !QFileInfo::exists(Q(file))) return;
    fn_CrossTalk_spectr->setText(
        fn_CrossTalk_spectr->fontMetrics().elidedText(Q(file), Qt::ElideMiddle, fn_CrossTalk_spectr->width()));
    fn_CrossTalk_spectr->setToolTip(Q(file));
    OtherPreferences().SpectrFileName = file;
}

void TOther_Form::UnequalChannelClick() { DependOnExpo->setEnabled(UnequalChannel->isChecked()); }

void TOther_Form::FilterClick() { Area_Filter->setEnabled(Filter->isChecked()); }

void TOther_Form::use_DSignalClick() {
    const bool on = use_DSignal->isChecked();
    Edit_deltaSignal->setEnabled(on);
    Label_percent->setEnabled(on);
    // A percent of 0 is replaced by 30 as soon as the option is on; any other text is kept. The
    // comparison is with the text "0", so an empty edit stays empty.
    if (on && Edit_deltaSignal->text().trimmed() == "0") Edit_deltaSignal->setText("30");
}

// Lets the rule of the bar that moved adjust the pair, then shows both positions. The tag is 0 for
// TrackBar1, and any other value means TrackBar2.
void TOther_Form::TrackBar1Change(int tag) {
    BorderBars bars{TrackBar1->value(), TrackBar2->value()};
    bars = tag == 0 ? MoveLowerBar(bars, bars.Low) : MoveUpperBar(bars, bars.High);
    // Without the blockers each setValue below that changes a bar would emit valueChanged and
    // enter this method again, with the other bar not yet in place. As the signals are silent, the
    // labels and the state are updated by hand afterwards.
    const QSignalBlocker lower(TrackBar1), upper(TrackBar2);
    TrackBar1->setValue(bars.Low);
    TrackBar2->setValue(bars.High);
    Label3->setText(QString::number(bars.Low));
    Label11->setText(QString::number(bars.High));
    SyncControls();
}

void TOther_Form::Default_ButtonClick() {
    // The upper bar moves first, for the same reason as in ReadSettings: bars that still stand at
    // 0 are never handed to the lower rule as a crossed pair.
    TrackBar2->setValue(kDefaultBorderHigh);
    TrackBar1->setValue(kDefaultBorderLow);
}

void TOther_Form::Network_checkClick() {
    Label2->setEnabled(Network_check->isChecked());
    Open_networkPass->setEnabled(Network_check->isChecked());
}

void TOther_Form::Open_networkPassClick() {
    const std::string folder = ChooseFolder(kNetworkPassTitle, "");
    // A cancelled choice keeps the folder shown before. The path is set unshortened because
    // WriteSettings reads it back from this label.
    if (!folder.empty()) Label2->setText(Q(folder));
}

// Only the enabled state changes; checks and numbers are kept, so turning the reports off and on
// again restores the earlier choices.
void TOther_Form::Add_pdfClick() {
    const bool on = Add_pdf->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Box_Format, pdf_compress, pdf_resolution, pdf_EmbeddedFonts,
                                                      jpeg_quality, jpeg_resolution, jpeg_cutpage, Label15, Label16,
                                                      Label17, Header_Report, Info_Sample, Conclusion_Report,
                                                      Date_Report})
        w->setEnabled(on);
}

void TOther_Form::Box_FormatCloseUp() {
    // Both panels are hidden before one is shown, so the two are not visible together even for a
    // moment.
    Panel_pdf->hide();
    Panel_jpeg->hide();
    (Box_Format->currentIndex() == 1 ? Panel_jpeg : Panel_pdf)->show();
    Button_Ok->setFocus();
}

void TOther_Form::ImportDirClick() {
    const std::string current = S(Edit_ImportDir->text());
    // The dialog starts in the folder already entered if that is an existing directory, otherwise
    // in Application_Dir. This covers an empty edit, a deleted folder and a path that names a
    // file.
    const std::string start = !current.empty() && QFileInfo(Q(current)).isDir() ? current : Application_Dir;
    const std::string folder = ChooseFolder(S(Text("SelectDir_str")), start);
    if (!folder.empty()) Edit_ImportDir->setText(Q(folder));
}

void TOther_Form::ExportProtocolClick() {
    const std::string current = S(Edit_ExportDir->text());
    const std::string start = !current.empty() && QFileInfo(Q(current)).isDir() ? current : Application_Dir;
    const std::string folder = ChooseFolder(S(Text("SelectDirExport_str")), start);
    // The edit changes only when a folder was chosen, and the member follows at OK.
    if (!folder.empty()) Edit_ExportDir->setText(Q(folder));
}

void TOther_Form::TemplateClick() {
    const bool on = Template->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Caption, Label_Number, Label_Formatted, Caption_Template,
                                                      NumberTemplate, Formatted_TimeDate, Button_Example,
                                                      Example_Template})
        w->setEnabled(on);
}

// Works from the controls and not from the members, so the example shows the template as it is
// being edited, before OK.
void TOther_Form::Button_ExampleClick() {
    std::tm now{};
    // Now, when set, supplies the time and makes the result repeatable; otherwise the current
    // local time is used.
    if (Now) {
        now = Now();
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    Example_Template->setText(
        Q(TemplateResultName(S(Caption_Template->text()), NumberTemplate->isChecked(), S(Formatted_TimeDate->text()), now)));
}

void TOther_Form::useXSLTClick() {
    Edit_XSLT->setEnabled(useXSLT->isChecked());
    XSL_OpenFile->setEnabled(useXSLT->isChecked());
}

void TOther_Form::XSL_OpenFileClick() {
    const std::string file = ChooseFile(ui::ToQtFileFilter("XSL Transformation: (*.xsl) | *.xsl"));
    // Only an existing file replaces the text. The edit can also be typed into directly, and
    // WriteSettings takes its text without this test.
    if (!file.empty() && QFileInfo::exists(Q(file))) Edit_XSLT->setText(Q(file));
}

}  // namespace lumora
