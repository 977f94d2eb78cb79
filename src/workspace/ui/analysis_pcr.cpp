/*
 * Builds the analysis page's controls and satellite windows and keeps the small state around them:
 * the processing switches, the recent-results menu, the test list and the changed mark. Selection
 * is the shared source for the controls: ShowSwitches and ShowTestTypeList copy it out to the
 * widgets, TakeSwitchesFromButtons reads the switches back. A file picked in the recent menu
 * travels through PendingResultFileName into Open_ResultClick. Questions to the user go through
 * replaceable std::function members, which the constructor fills with modal boxes and file
 * dialogs.
 */
#include "workspace/ui/analysis_pcr.h"

#include "platform/ui/qt_text.h"
#include "workspace/ui/derivation_form.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/select_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/state_pump_form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "resultfile/recent_results.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "workspace/workspace_texts.h"

namespace lumora {

// The order matters: the widgets come first, then the child windows that receive a reference to
// this frame, the default switches, the dialog hooks, the signal connections, and the built_ flag
// last.
TAnalysisPCR::TAnalysisPCR(QWidget* parent) : QWidget(parent) {
    setObjectName("AnalysisPCR1");
    ui::MarkAsFrame(this);
    setMinimumSize(785, 490);
    BuildControls();
    StandartCurve_Form = new TStandartCurve_Form(*this, this);
    Form_ResultPlate = new TForm_ResultPlate(*this, this);
    GMI_Form = new TGMI_Form(*this, this);
    Derivation_Form = new TDerivation_Form(*this, this);
    Select_Form = new TSelect_Form(*this, this);
    StatePump_Form = new TStatePump_Form(*this, this);
    // The switches before the preferences are read: baseline, no fit, normalisation, filter.
    Selection.BaseLineOn = true;
    Selection.FitOn = false;
    Selection.ANormOn = true;
    Selection.FilterOn = true;
    Selection.AnalysisKindList = DefaultAnalysisKindList();
    ShowSwitches();

    // exec() blocks until the box is closed, so code after a Message call runs once the user has
    // seen the text.
    ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    // Enter answers No, while Esc or closing the box answers Cancel, which a caller has to tell
    // apart from No. exec() returns the pressed button as an int, hence the cast.
    AskSaveChanges = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::No);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    ChooseOpenFile = [this](const ui::FileDialogComponent& dialog) {
        return QFileDialog::getOpenFileName(this, dialog.Title(), dialog.InitialDir(), dialog.QtFilter());
    };
    // An absolute proposal is used as it stands; a bare name such as "run1" is placed in the
    // dialog's initial folder. An empty result means the user cancelled.
    ChooseSaveFile = [this](const ui::FileDialogComponent& dialog, const QString& proposed) {
        const QString start = QFileInfo(proposed).isAbsolute() ? proposed : QDir(dialog.InitialDir()).filePath(proposed);
        // The overwrite question comes after the device extension is fixed (ConfirmOverwrite).
        return QFileDialog::getSaveFileName(this, dialog.Title(), start, dialog.QtFilter(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // True for Yes alone: No is the default button and also what Esc or closing the box gives, so
    // a file is not replaced by a stray key.
    ConfirmOverwrite = [this](const QString& path) {
        return QMessageBox::question(this, QString::fromStdString(Text("Attention_str")),
                                     tr("%1 already exists.\nDo you want to replace it?").arg(path),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    ConfirmExport = [this](const QString& caption, const QString& text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // Starts from No like the other confirmations, so opening the panel takes a deliberate Yes.
    ConfirmServicePanel = [this] {
        return QMessageBox::warning(this, QString::fromStdString(Text("Attention_str")),
                                    QString::fromStdString(ViewText("ServiceEngineer_str")),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    // Runs after the defaults are set and the hooks filled, so the state changes made above do not
    // reach the handlers connected here.
    ConnectControls();
    // The analysis-parameters dialog and the information window come from their owners.
    SetParametersDialog({});
    SetProgramInformation({});
    BuildExportCommands();
    BuildAssayReportTools();
    // BuildControls checked Tool_ShowPanel in code, which emits no clicked signal, so the handler
    // is called by hand to match the button's initial state.
    Tool_ShowPanelClick();
    // Set last, so that code testing the flag can tell a finished frame from one still under
    // construction; the destructor clears it first for the same reason.
    built_ = true;
}

// Without this body the child widgets would be deleted by ~QWidget, after members such as Data,
// Chart and the result tables are already gone. The report library is closed while the page that
// hosts its panel still exists.
TAnalysisPCR::~TAnalysisPCR() {
    built_ = false;
    CloseReportLibrary();
    // Direct children are enough, because each deletes its own descendants; a recursive list would
    // hold pointers already freed by their parents.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Lays out three rows: the commands, the run's information line and the view area. Widgets that
// belong on tool panels or stay hidden are created here too, because BuildViews and
// ConnectControls need them to exist.
void TAnalysisPCR::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* top = new QHBoxLayout;
    auto label = [this](QLabel*& l, const char* name) {
        l = new QLabel(this);
        l->setObjectName(name);
    };
    // The object names carry meaning: a load or save picks its mode from the sender's component
    // name, so renaming a button here can change what pressing it does.
    auto button = [this](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
    };
    label(OperatorCurrentResult, "OperatorCurrentResult");
    label(DateCurrentResult, "DateCurrentResult");
    label(Test_Label, "Test_Label");
    label(FileNameResult_online, "FileNameResult_online");
    label(Image_Safety, "Image_Safety");
    Image_Safety->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    // Hidden at the start, since no file is loaded yet whose seal could be shown.
    Image_Safety->hide();
    // Not added to the command row below; this list has its place on a tool panel.
    TypeANALYSIS = new QComboBox(this);
    TypeANALYSIS->setObjectName("TypeANALYSIS");
    TypeANALYSIS->setFixedWidth(235);
    Test_Type = new QComboBox(this);
    Test_Type->setObjectName("Test_Type");
    // As wide as designed where there is room; narrower in a narrow window.
    Test_Type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width hint follows 26 characters instead of the longest entry, so
    // a long test name cannot push the row wider. The explicit limits then keep the box between
    // 120 and 235 pixels.
    Test_Type->setMinimumContentsLength(26);
    Test_Type->setMinimumWidth(120);
    Test_Type->setMaximumWidth(235);
    Test_Type->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button(Open_CurrentResult, "Open_CurrentResult", tr("Current result"));
    Open_CurrentResult->setEnabled(false);
    button(ReadDevice_Button, "ReadDevice_Button", QString::fromUtf8("Последний запуск"));
    ReadDevice_Button->setToolTip(QString::fromUtf8("Прочитать последний запуск из прибора"));
    ReadDevice_Button->setEnabled(false);
    button(Open_Result, "Open_Result", tr("Open"));
    button(Tool_Open, "Tool_Open", tr("Open..."));
    ToolButton_list = new QToolButton(this);
    ToolButton_list->setObjectName("ToolButton_list");
    ToolButton_list->setArrowType(Qt::DownArrow);
    // The menu opens on the press itself, so the button needs no click handler. The menu is
    // attached further down, once it has been created.
    ToolButton_list->setPopupMode(QToolButton::InstantPopup);
    ToolButton_list->setToolTip(QString::fromUtf8("Последние файлы с результатами"));
    button(Tool_Save, "Tool_Save", tr("Save"));
    Tool_Save->setToolTip(QString::fromUtf8("Сохранить файл с результатами"));
    button(Make_Analysis, "Make_Analysis", tr("Analysis"));
    Make_Analysis->setToolTip(QString::fromUtf8("Анализ оптических измерений"));
    button(Preference_Button, "Preference_Button", QString::fromUtf8("Параметры"));
    Preference_Button->setToolTip(QString::fromUtf8("Изменить параметры анализа"));
    Tool_ShowPanel = new QToolButton(this);
    Tool_ShowPanel->setObjectName("Tool_ShowPanel");
    Tool_ShowPanel->setCheckable(true);
    Tool_ShowPanel->setChecked(true);
    Tool_ShowPanel->setText(QString::fromUtf8("Инструменты"));
    Tool_ShowPanel->setToolTip(QString::fromUtf8("Показать панель инструментов"));
    // The element type is spelled out because the list mixes button and combo box pointers, from
    // which no common type can be deduced. The order is the order on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{Open_Result, Tool_Open, ToolButton_list, Open_CurrentResult, ReadDevice_Button, Tool_Save, Make_Analysis,
                                                      Preference_Button, Test_Type, Tool_ShowPanel})
        top->addWidget(w);
    // The run's own lines: operator, date, test, seal and file name.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->installEventFilter(this);
    auto* info = new QHBoxLayout(Panel1);
    info->setContentsMargins(3, 1, 3, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{OperatorCurrentResult, DateCurrentResult, Test_Label, Image_Safety,
                                                      FileNameResult_online}) {
        w->setParent(Panel1);
        info->addWidget(w);
    }
    // Called before the fitting and the stretch below, so that push buttons it adds to the row
    // also get their minimum width and stay to the left of the free space.
    BuildReportControls(top);
    // The run's line has a row of its own under the commands, over the frame's width: the
    // operator, date and test keep their whole texts; the file name takes the rest, shortened
    // at its start when it is longer (the whole name stays in the label's hint). The buttons
    // keep at least their texts rather than the style's wider minimum.
    for (QLabel* l : {OperatorCurrentResult, DateCurrentResult, Test_Label})
        l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    FileNameResult_online->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FileNameResult_online->installEventFilter(this);
    info->setStretch(info->indexOf(FileNameResult_online), 1);
    // FitCommandButtons walks CommandRow, so the pointer must be set before the call.
    CommandRow = top;
    FitCommandButtons();
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(Panel1);
    // One page per analysis type; the page control stays hidden, its index is the type.
    Method_Analysis = new QTabWidget(this);
    Method_Analysis->setObjectName("Method_Analysis");
    // The position in this table is the analysis type, so entries must not be sorted or inserted
    // in between. The numbers in the names do not follow it: TabSheet4 is type 2 and TabSheet3 is
    // type 3, while CpAll_Package is type 19.
    static constexpr std::array<std::pair<const char*, const char*>, 21> pages{{
        {"TabSheet1", "Относительная концентрация"}, {"TabSheet2", "Абсолютная концентрация"},
        {"TabSheet4", "Качественный анализ"}, {"TabSheet3", "Кривая \"плавления\""}, {"TabSheet5", "GMI"},
        {"TabSheet6", "Mutation"}, {"TabSheet7", "Ct_forAllChannels"}, {"Mutation_meltingCurve", nullptr},
        {"Orvell", nullptr}, {"Mutation_meltingCurveOld", nullptr}, {"Biocenose", nullptr}, {"QualitatePackage", nullptr},
        {"HpvPackage", nullptr}, {"HlaPackage", nullptr}, {"AzfPackage", nullptr}, {"RhdPackage", nullptr},
        {"GenderPackage", nullptr}, {"Mutation_MC_Standart", nullptr}, {"ImmunityPackage", nullptr},
        {"CpAll_Package", nullptr}, {"CpAll_My_Package", nullptr},
    }};
    // A page without a caption of its own shows its object name.
    for (const auto& [name, caption] : pages) {
        auto* page = new QWidget(Method_Analysis);
        page->setObjectName(name);
        Method_Analysis->addTab(page, QString::fromUtf8(caption ? caption : name));
    }
    // Starts on type 2, the qualitative analysis.
    Method_Analysis->setCurrentIndex(2);
    Method_Analysis->hide();
    Timer_OpenFile = new QTimer(this);
    Timer_OpenFile->setObjectName("Timer_OpenFile");
    // Fires once, 100 ms after each start. The timers below are not single-shot: once started they
    // repeat until stopped. None of them is started here.
    Timer_OpenFile->setSingleShot(true);
    Timer_OpenFile->setInterval(100);
    Timer_Validity = new QTimer(this);
    Timer_Validity->setObjectName("Timer_Validity");
    // Two ticks a second, the pace at which the markers of questionable curves blink.
    Timer_Validity->setInterval(500);
    Timer_RunningString = new QTimer(this);
    Timer_RunningString->setObjectName("Timer_RunningString");
    Timer_RunningString->setInterval(50);
    Timer_CloseInstr = new QTimer(this);
    Timer_CloseInstr->setObjectName("Timer_CloseInstr");
    Timer_CloseInstr->setInterval(7000);
    Timer_OffHint_Analysis = new QTimer(this);
    Timer_OffHint_Analysis->setObjectName("Timer_OffHint_Analysis");
    Timer_OffHint_Analysis->setInterval(2500);
    PopupMenu_LastResult = new QMenu(this);
    PopupMenu_LastResult->setObjectName("PopupMenu_LastResult");
    ToolButton_list->setMenu(PopupMenu_LastResult);
    // Takes the member pointer by reference and fills it. The explicit hide() keeps the button
    // invisible when the frame is shown, so whoever wants it visible must show it itself.
    auto toggle = [this](QToolButton*& button, const char* name, const char* caption) {
        button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(caption));
        button->setCheckable(true);
        button->hide();
    };
    // The switch buttons of the method pages; the page control is hidden, so these stay hidden.
    // The chart's strip shows BaseLine_Button, Tool_Fit and ANorm_Button.
    toggle(Filter_o, "Filter_o", "FFT");
    toggle(Filter_c, "Filter_c", "FFT");
    toggle(Filter_q, "Filter_q", "FFT");
    toggle(BaseLine_o, "BaseLine_o", "Б");
    toggle(BaseLine_c, "BaseLine_c", "Б");
    toggle(BaseLine_q, "BaseLine_q", "Б");
    toggle(BaseLine_GMI, "BaseLine_GMI", "Б");
    toggle(BaseLine_Button, "BaseLine_Button", "Б");
    toggle(Fit_o, "Fit_o", "Ф");
    toggle(Fit_c, "Fit_c", "Ф");
    toggle(Fit_q, "Fit_q", "Ф");
    toggle(Fit_GMI, "Fit_GMI", "Ф");
    toggle(Fit_Button, "Fit_Button", "Ф");
    toggle(Tool_Fit, "Tool_Fit", "Ф");
    toggle(ANorm_o, "ANorm_o", "А");
    toggle(ANorm_c, "ANorm_c", "А");
    toggle(ANorm_GMI, "ANorm_GMI", "А");
    toggle(ANorm_Button, "ANorm_Button", "А");
    BaseLine_Button->setToolTip(QString::fromUtf8("Вычитание базовой линии"));
    Tool_Fit->setToolTip(QString::fromUtf8("Фитирование данных"));
    ANorm_Button->setToolTip(QString::fromUtf8("Нормировка по амплитуде"));
    toggle(Cp_Ct_Button, "Cp_Ct_Button", "Ручной режим");
    // This button is not among those ShowSwitches sets from Selection, so its initial state is
    // given here.
    Cp_Ct_Button->setChecked(true);

    // These components hold the title, start folder and filter; the dialog itself is opened by
    // ChooseOpenFile or ChooseSaveFile.
    OpenDialog_result = new ui::FileDialogComponent(this);
    OpenDialog_result->setObjectName("OpenDialog_result");
    SaveDialog_result = new ui::FileDialogComponent(this);
    SaveDialog_result->setObjectName("SaveDialog_result");
    // The views connect to the timers and switches made above.
    auto* area = new QWidget(this);
    BuildViews(area);
    // The stretch of 1 gives the views the height the two rows above leave over.
    layout->addWidget(area, 1);
}

// The language file is taken from the main form at each call, so a text fetched after a language
// change follows the new file. Text below does the same with the frame's own table.
std::string TAnalysisPCR::ViewText(std::string_view key) const { return AnalysisViewText(key, MainForm().LanguageFile); }

std::string TAnalysisPCR::Text(std::string_view key) const { return AnalysisFrameText(key, MainForm().LanguageFile); }

// With an empty ShowMessage the message is dropped without a trace.
void TAnalysisPCR::Message(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
    if (ShowMessage) ShowMessage(icon, Q(caption), Q(text));
}

// Brings the buttons of a kind to the same state. setChecked emits toggled but not clicked, so a
// handler tied to clicked does not run from here.
void TAnalysisPCR::ShowSwitches() {
    auto set = [](std::initializer_list<QToolButton*> buttons, bool down) {
        for (QToolButton* b : buttons) b->setChecked(down);
    };
    set({Filter_o, Filter_c, Filter_q}, Selection.FilterOn);
    set({BaseLine_o, BaseLine_c, BaseLine_q, BaseLine_GMI, BaseLine_Button}, Selection.BaseLineOn);
    set({Fit_o, Fit_c, Fit_q, Fit_GMI, Fit_Button, Tool_Fit}, Selection.FitOn);
    set({ANorm_o, ANorm_c, ANorm_GMI, ANorm_Button}, Selection.ANormOn);
}

// Reads one button per kind and ignores its siblings. If they differ, Filter_q and the three
// *_Button members decide; a state set on Tool_Fit alone is not picked up.
void TAnalysisPCR::TakeSwitchesFromButtons() {
    Selection.FilterOn = Filter_q->isChecked();
    Selection.BaseLineOn = BaseLine_Button->isChecked();
    Selection.FitOn = Fit_Button->isChecked();
    Selection.ANormOn = ANorm_Button->isChecked();
}

// Adds without looking for doubles or a length limit; AddRecentResult takes care of both.
void TAnalysisPCR::AppendRecentResult(const std::string& path) {
    // The entry keeps its path beside the caption: a "&" of a folder name is no accelerator
    // mark, and the caption shows it doubled so that the menu draws it as it is.
    QString caption = QString::fromStdString(path);
    caption.replace('&', "&&");
    QAction* item = PopupMenu_LastResult->addAction(caption);
    item->setData(QString::fromStdString(path));
    // The action is already in the menu when it is counted, so the first entry becomes
    // LastResult_0 and the number equals the index PopupItem_Click expects.
    item->setObjectName(QString("LastResult_%1").arg(PopupMenu_LastResult->actions().size() - 1));
}

// Reads the stored path rather than the caption, whose "&" signs are doubled: "a&b" is shown as
// "a&&b" but returned as "a&b".
std::vector<std::string> TAnalysisPCR::RecentResults() const {
    std::vector<std::string> items;
    for (const QAction* action : PopupMenu_LastResult->actions()) items.push_back(action->data().toString().toStdString());
    return items;
}

// Rebuilds the whole menu instead of inserting on top, which keeps the numbered object names in
// step with the positions. The paths are copied out before clear(), which deletes the menu's
// actions; do not hold an action pointer across this call.
void TAnalysisPCR::AddRecentResult(const std::string& path) {
    RecentResultList list;
    for (const std::string& entry : RecentResults()) list.Append(entry);
    list.Add(path);
    PopupMenu_LastResult->clear();
    for (const auto& entry : list.Paths()) AppendRecentResult(entry);
}

void TAnalysisPCR::PopupItem_Click(int index) {
    const auto actions = PopupMenu_LastResult->actions();
    // An index outside the menu is ignored silently.
    if (index < 0 || index >= actions.size()) return;
    // A copy of the path, so it stays valid even if the menu is rebuilt and the action deleted.
    const std::string path = actions[index]->data().toString().toStdString();
    // A file that is gone is told before anything is asked about the open run.
    std::error_code ec;
    // The error_code overload does not throw: an unreachable drive counts as an absent file, and
    // so does a folder.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        // Otherwise a path left from an earlier choice could be taken by the next load.
        PendingResultFileName.clear();
        Message(QMessageBox::Warning, "Attention!", kFileAbsentText);
        return;
    }
    // Must be set before the call, which receives just a sender name. Passing the frame's own
    // object name selects the mode that loads the pending path.
    PendingResultFileName = path;
    Open_ResultClick(objectName());
}

// Compares the tubes as the frame holds them now with the snapshot in the loaded run; the two
// flags add edits that such a comparison cannot see. The lumora:: prefix is required, because this
// member hides the free function of the same name.
bool TAnalysisPCR::IsProtocolChanged() const {
    const LoadedRunState& run = LoadedRun();
    return lumora::IsProtocolChanged(run.Snapshot, TubesOfFrame(Data, run.Content.Tubes), Data.TubeCount,
                                     SampleInfoEdited || ResultChanged);
}

// Resets each of the three things IsProtocolChanged draws on. The edited tubes in Data stay as
// they are; just the basis for reporting them goes.
void TAnalysisPCR::ClearChangedMark() {
    SampleInfoEdited = false;
    ResultChanged = false;
    LoadedRun().Snapshot.Valid = false;
}

void TAnalysisPCR::ShowTestTypeList() {
    // Clearing, filling and selecting would each emit index changes, as if the user had chosen a
    // test. The block lasts to the end of the method.
    const QSignalBlocker block(Test_Type);
    Test_Type->clear();
    // The special values are tested before the range check. A number outside 0 to Count_Test - 1
    // shows "---" instead of reading past Test_Table.
    for (int item : Selection.TestTypes.Items) {
        QString text;
        if (item == TestTypeList::kAllTests) text = Q(Text("AllTest_str"));
        else if (item == TestTypeList::kSeparator) text = "---------";
        else if (item >= 0 && item < Count_Test) text = Q(Test_Table[item].Name_Test);
        else text = "---";
        // The item's code is kept as user data, because with the extra entries and separators the
        // row is not the test number.
        Test_Type->addItem(text, item);
    }
    // Selected is a row of this list, not a test number, so it has to be applied after the items
    // are in.
    Test_Type->setCurrentIndex(Selection.TestTypes.Selected);
    Test_Type->setEnabled(Selection.TestTypes.Enabled);
    Test_Label->setText(Selection.TestLabel.empty() ? QString("...") : Q(Selection.TestLabel));
}

// Measures the captions as they are now, so it must run again whenever a caption or the font
// changes.
void TAnalysisPCR::FitCommandButtons() {
    for (int i = 0; i < CommandRow->count(); ++i) {
        // The stretch has no widget and the row also holds tool buttons and a combo box; the cast
        // gives null for these and they keep their own widths.
        auto* b = qobject_cast<QPushButton*>(CommandRow->itemAt(i)->widget());
        // The 14 pixels are room around the text: a caption 60 pixels wide gives a minimum of 74.
        if (b) b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 14);
    }
}

}  // namespace lumora
