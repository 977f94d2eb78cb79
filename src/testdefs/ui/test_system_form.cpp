/*
 * Runs the test editor dialog as a whole: it builds the shared controls, shows the chosen test on
 * the page of its kind, and saves or drops the edits. The constructor copies the tests into
 * TestSystem_Test_Table, and edits stay in that copy until Ok_ButtonClick passes it to
 * CommitTestEdits. Handlers that write get their entry from EditedTest, which refuses damaged
 * tests, while drawing relies on ShowingTest, which accepts them. Texts, list items and the first
 * load wait for the first show, in FormShow. Choosing a test leads to Box_TestNameCloseUp, which
 * loads it and draws its program.
 */
#include "testdefs/ui/test_system_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/program_text.h"
#include "programs/ui/program_page.h"
#include "programs/ui/program_text_image.h"
#include "shell/analysis_items.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/wait_window.h"
#include "testdefs/report_library.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_kinds.h"
#include "testdefs/test_list.h"
#include "testdefs/tests_file_values.h"

namespace lumora::ui {

// Points to the open editor from its first show until FormClose or the destructor, and is null
// otherwise.
TTestSystem_Form* TestSystem_Form = nullptr;

// The pages are built before their signals are connected, since connecting needs the controls to
// exist. Nothing is loaded into them yet: that happens in FormShow.
TTestSystem_Form::TTestSystem_Form(QWidget* parent, TestSystemHooks hooks)
    : QDialog(parent), hooks_(std::move(hooks)), texts_(BuiltInTestEditorTexts()) {
    setObjectName(kTestEditorFormName);
    setWindowTitle(U("Тест"));
    setMinimumSize(980, 720);
    BuildCommon();
    BuildSinglePage();
    BuildMultiPage();
    BuildBiocenosePage();
    BuildPackagePage();
    BuildCpAllPage();
    ConnectAnalysisCombos();
    ConnectSinglePage();

    // Construction steps 2 to 6: the dye combos, the working copy, the report forms.
    for (int c = 0; c < ChannelCount; ++c) {
        EditorComboBox* box = FluorBoxes[static_cast<size_t>(c)];
        const QSignalBlocker block(box);
        box->clear();
        for (const auto& name : Dye_Names[static_cast<size_t>(c)]) {
            const std::string trimmed = TrimText(name);
            // Empty names and "0" are left out of the list, so a position in a dye combo need not
            // equal the position in Dye_Names.
            if (!trimmed.empty() && trimmed != "0") box->addItem("   " + Q(trimmed));
        }
    }
    // The tests come from the hooks when they supply a table, together with its own count, and
    // from the global table otherwise.
    CopyTestsForEditing(hooks_.Tests ? *hooks_.Tests : Test_Table, hooks_.Tests ? hooks_.TestCount : Count_Test,
                        TestSystem_Test_Table, TestSystem_Count_Test);
    FillNameBox();
    SetCombo(Box_TestName, TestSystem_Count_Test > 0 ? 0 : -1);
    // The report form list and the coefficients below are copies as well, so Cancel leaves the
    // caller's values alone.
    if (hooks_.TestsFile) EditReportFormList = hooks_.TestsFile->ReportFormList;
    if (hooks_.CalCoefFromFile) CalCoefFromFile = *hooks_.CalCoefFromFile;
    UpDown_NumStandart->setMaximum(hooks_.TubeCount);
    LastAnalysisItem = LastBiocenoseItem = LastPackageItem = LastCpAllItem = kInitialLastAnalysisItem;
}

TTestSystem_Form::~TTestSystem_Form() {
    // The pointer is cleared only if it still means this dialog, as another editor may have taken
    // it over since.
    if (TestSystem_Form == this) TestSystem_Form = nullptr;
}

// Builds what all kinds of test share: the name box, the damage notice, the tabs, the description,
// the buttons and the titration panel. The controls of each page are added by the other Build
// methods, which need the page widgets created here.
void TTestSystem_Form::BuildCommon() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label25 = Named(new QLabel(U("Тест:"), this), "Label25");
    Box_TestName = Named(new EditorComboBox(this), "Box_TestName");
    Box_TestName->setMinimumWidth(360);
    Box_TestName->setMaxVisibleItems(24);
    Box_TestName->setItemDelegate(new PaintedItemDelegate(
        Box_TestName, [this](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintTestName(p, o, row); },
        [](int) { return 18; }));
    // Draws the closed box like a list row but without the selected state. The dialog's font is
    // used, and an index of -1 draws nothing.
    Box_TestName->PaintFace = [this](QPainter& p, const QRect& rect, int index) {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = QStyle::State_None;
        option.font = font();
        if (index >= 0) PaintTestName(&p, option, index);
    };
    Box_TestName->setContextMenuPolicy(Qt::CustomContextMenu);
    Box_TestName->installEventFilter(this);
    PopupMenu_TestName = Named(new QMenu(this), "PopupMenu_TestName");
    ChangeNameTest_submenu = Named(PopupMenu_TestName->addAction(U("Изменить имя теста")), "ChangeNameTest_submenu");
    connect(Box_TestName, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // While a name is being edited the box is editable, and the rename menu must not start a
        // second edit.
        if (!Box_TestName->isEditable()) PopupMenu_TestName->popup(Box_TestName->mapToGlobal(at));
    });
    connect(ChangeNameTest_submenu, &QAction::triggered, this, &TTestSystem_Form::ChangeNameTest_submenuClick);
    connect(Box_TestName, &EditorComboBox::CloseUp, this, [this] {
        // During a rename the closing list must not load another test over the one being renamed.
        if (!Box_TestName->isEditable()) Box_TestNameCloseUp();
    });

    AddElement_Button = Named(new QToolButton(this), "AddElement_Button");
    DeleteElement_Button = Named(new QToolButton(this), "DeleteElement_Button");
    EditElement_Button = Named(new QToolButton(this), "EditElement_Button");
    ChangeTest_Button = Named(new QToolButton(this), "ChangeTest_Button");
    EditElement_Button->setCheckable(true);
    ChangeTest_Button->setCheckable(true);
    // These buttons are wired but hidden and belong to no layout.
    for (QToolButton* b : {AddElement_Button, DeleteElement_Button, EditElement_Button, ChangeTest_Button}) b->hide();
    connect(EditElement_Button, &QToolButton::clicked, this, &TTestSystem_Form::EditElement_ButtonClick);
    connect(DeleteElement_Button, &QToolButton::clicked, this, &TTestSystem_Form::DeleteElement_ButtonClick);
    connect(ChangeTest_Button, &QToolButton::clicked, this, &TTestSystem_Form::ChangeTest_ButtonClick);

    top->addWidget(Label25);
    top->addWidget(Box_TestName, 1);
    top->addStretch(1);
    layout->addLayout(top);
    Label_Damage = Named(new QLabel(this), "Label_Damage");
    Label_Damage->setWordWrap(true);
    Label_Damage->setStyleSheet("QLabel { color: #a00000; background: #fff0f0; border: 1px solid #d08080; padding: 4px; }");
    Label_Damage->hide();
    layout->addWidget(Label_Damage);

    Page_TypeTest = Named(new QTabWidget(this), "Page_TypeTest");
    // The page follows from the kind of the test, so the user gets no tabs to switch it by hand.
    Page_TypeTest->tabBar()->hide();
    Page_TypeTest->setDocumentMode(true);
    single_Test = Named(new QWidget, "single_Test");
    multi_Test = Named(new QWidget, "multi_Test");
    Biocenose_Test = Named(new QWidget, "Biocenose_Test");
    Qualitate_Package = Named(new QWidget, "Qualitate_Package");
    CpALL_Package = Named(new QWidget, "CpALL_Package");
    Page_TypeTest->addTab(single_Test, U("Тест"));
    Page_TypeTest->addTab(multi_Test, U("Мультитест"));
    Page_TypeTest->addTab(Biocenose_Test, U("Биоценоз"));
    Page_TypeTest->addTab(Qualitate_Package, U("Пакет пробирок"));
    Page_TypeTest->addTab(CpALL_Package, U("CpAll"));
    layout->addWidget(Page_TypeTest, 1);

    auto* bottom = new QHBoxLayout;
    auto* manualLabel = Named(new QLabel(U("Описание теста:"), this), "Label_Manual");
    Test_manual = Named(new QPlainTextEdit(this), "Test_manual");
    Test_manual->setFixedHeight(64);
    // This signal also comes when code sets the text, which is why Test_manualChange checks
    // loading_.
    connect(Test_manual, &QPlainTextEdit::textChanged, this, &TTestSystem_Form::Test_manualChange);
    auto* manual = new QVBoxLayout;
    manual->addWidget(manualLabel);
    manual->addWidget(Test_manual);
    bottom->addLayout(manual, 1);
    auto* buttons = new QVBoxLayout;
    Addition_Button = Named(new QPushButton(U("Параметры анализа..."), this), "Addition_Button");
    // Opens the analysis-parameters dialog on no test (its editor opening); the load and the
    // kind choice enable it.
    Addition_Button->setEnabled(false);
    Ok_Button = Named(new QPushButton("Ok", this), "Ok_Button");
    Cancel_Button = Named(new QPushButton(U("Отмена"), this), "Cancel_Button");
    for (QPushButton* b : {Addition_Button, Ok_Button, Cancel_Button}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field
        // would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    connect(Addition_Button, &QPushButton::clicked, this, [this] {
        if (hooks_.OpenAnalysisParameters) hooks_.OpenAnalysisParameters(this);
    });
    connect(Ok_Button, &QPushButton::clicked, this, &TTestSystem_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TTestSystem_Form::Cancel_ButtonClick);

    OpenDialog = Named(new FileDialogComponent(this), "OpenDialog");

    // The Tool flag makes the panel a window of its own. It does not vanish with a change of test,
    // so Box_TestNameCloseUp and FormClose hide it.
    Panel3 = Named(new QFrame(this, Qt::Tool), "Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    auto* titration = new QGridLayout(Panel3);
    Panel3_Caption = Named(new QLabel(U("Раститровка по стандартам"), Panel3), "Panel3_Caption");
    Edit_InitValue = Named(new QLineEdit("0", Panel3), "Edit_InitValue");
    Coef_Box = Named(new QComboBox(Panel3), "Coef_Box");
    Coef_Box->setEditable(true);
    Coef_Box->addItems({"0.1", "0.2", "0.3", "0.5", "2", "3", "4", "5", "10"});
    Coef_Box->setCurrentText("2");
    Apply_Button = Named(new QPushButton(U("Применить"), Panel3), "Apply_Button");
    Apply_Button->setAutoDefault(false);
    titration->addWidget(Panel3_Caption, 0, 0, 1, 2);
    titration->addWidget(Named(new QLabel(U("Начальное значение:"), Panel3), "Label_InitValue"), 1, 0);
    titration->addWidget(Edit_InitValue, 1, 1);
    titration->addWidget(Named(new QLabel(U("Шаг:"), Panel3), "Label_Coef"), 2, 0);
    titration->addWidget(Coef_Box, 2, 1);
    titration->addWidget(Apply_Button, 3, 0, 1, 2);
    Panel3->setWindowTitle(Panel3_Caption->text());
    Panel3->hide();
    connect(Apply_Button, &QPushButton::clicked, this, &TTestSystem_Form::Apply_ButtonClick);
}

int TTestSystem_Form::Edited() const { return Box_TestName->currentIndex(); }

// The gate for every handler that changes a test. It gives null when nothing is chosen, when the
// index is outside the working copy, and when the test is damaged, so callers must check the
// result. The pointer leads into the table, so ask again after the table has changed.
TEST_INFO* TTestSystem_Form::EditedTest() {
    const int i = Edited();
    if (i < 0 || i >= TestSystem_Count_Test) return nullptr;
    // A damaged test is kept as the file holds it: no handler writes into it.
    TEST_INFO& t = TestSystem_Test_Table[i];
    return t.Damage.empty() ? &t : nullptr;
}

// True for a damaged test too, so it permits showing and not writing.
bool TTestSystem_Form::ShowingTest() const {
    const int i = Box_TestName->currentIndex();
    return i >= 0 && i < TestSystem_Count_Test;
}

void TTestSystem_Form::SetEditedTest(int index) { SetCombo(Box_TestName, index); }

// Sets the item without signals, so no handler runs. An index past the end clears the choice: item
// 5 of a list of 5 becomes -1.
void TTestSystem_Form::SetCombo(QComboBox* combo, int item) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(item < combo->count() ? item : -1);
}

// Rebuilds the list from the working copy and keeps the position, not the name. After a deletion
// or a rename the caller sets the item it wants.
void TTestSystem_Form::FillNameBox() {
    const QSignalBlocker block(Box_TestName);
    const int keep = Box_TestName->currentIndex();
    Box_TestName->clear();
    for (int i = 0; i < TestSystem_Count_Test; ++i) Box_TestName->addItem(Q(TestSystem_Test_Table[i].Name_Test));
    Box_TestName->setCurrentIndex(keep < Box_TestName->count() ? keep : -1);
}

void TTestSystem_Form::PaintTestName(QPainter* p, const QStyleOptionViewItem& o, int row) {
    const bool selected = o.state & QStyle::State_Selected;
    const QRect r = o.rect;
    p->fillRect(r, selected ? kListSelected : kListBackground);
    // The background is painted before this check, so a row without a test still gets cleared.
    if (row < 0 || row >= TestSystem_Count_Test) return;
    const TEST_INFO& t = TestSystem_Test_Table[row];
    const bool damaged = !t.Damage.empty();
    p->setPen(damaged ? QColor(0xC0, 0, 0) : selected ? Qt::white : Qt::black);
    QFont font = o.font;
    p->setFont(font);
    // The first 30 pixels are left for the icon. The name is drawn in the full font and the
    // version at the right, one point smaller.
    p->drawText(r.adjusted(30, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                (damaged ? QString("! ") : QString()) + Q(t.Name_Test));
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    p->setFont(font);
    p->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, " " + Q(t.Version_Test));
    const QPoint at(r.left() + 4, r.top() + 1);
    // Both icons share one place, so the icon of the kind is drawn over the multi-test one when a
    // test has both. A negative icon number means the kind has none.
    if (t.Multi_Test) p->drawPixmap(at, EditorImage(kMultiTestIcon));
    const int icon = KindIconOfTest(t.Type_Analysis);
    if (icon >= 0) p->drawPixmap(at, EditorImage(icon));
}

// Every question with the common caption passes through here, so a hook can answer in place of a
// message box. The default button is set only when the caller names one.
QMessageBox::StandardButton TTestSystem_Form::Ask(const QString& text, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
    const QString caption = Q(hooks_.Attention_str);
    if (hooks_.Ask) return hooks_.Ask(text, caption, icon, buttons, defaultButton);
    QMessageBox box(icon, caption, text, buttons, this);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The hook replaces the system dialog. That dialog returns an empty string when the user cancels.
QString TTestSystem_Form::ChooseFile(FileDialogComponent* dialog) {
    if (hooks_.ChooseOpenFile) return hooks_.ChooseOpenFile(*dialog);
    return QFileDialog::getOpenFileName(this, dialog->Title(), dialog->InitialDir(), dialog->QtFilter());
}

// A disabled button cannot take the focus, so Cancel gets it whenever Ok is disabled.
void TTestSystem_Form::FocusOkOrCancel() { (Ok_Button->isEnabled() ? Ok_Button : Cancel_Button)->setFocus(); }

void TTestSystem_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again when a hidden window reappears, but the texts and the first load must
    // run once only.
    if (!shown_) {
        shown_ = true;
        TestSystem_Form = this;
        FormShow();
    }
}

// Finishes the form on first show. The texts are localized first, because the other pages then
// copy their labels and combo items from the single-test page, and the first test is loaded last,
// when all lists are filled.
void TTestSystem_Form::FormShow() {
    texts_ = LoadTestEditorTexts(hooks_.LanguageFile);
    LocalizeForm(this, hooks_.LanguageFile);
    setWindowTitle(Q(texts_.Form_Caption));

    // The 32 fixed items (designed or from the language file), the editor's own two, and the
    // installed report forms.
    while (Type_ANALYSIS->count() > kLanguageAnalysisItems) Type_ANALYSIS->removeItem(Type_ANALYSIS->count() - 1);
    Type_ANALYSIS->addItem("----------");
    Type_ANALYSIS->addItem("   SNP_4");
    ReportFormLines = SplitLines(hooks_.ReportForms);
    for (const auto& line : ReportFormLines) Type_ANALYSIS->addItem(Q(line));
    // Taken once the list is complete. The combos of the other pages are filled from this copy, so
    // a position means the same analysis in all four.
    analysisItems_.clear();
    for (int k = 0; k < Type_ANALYSIS->count(); ++k) analysisItems_.push_back(Type_ANALYSIS->itemText(k));

    // This switch is shared state outside the dialog, and FormClose turns it on again.
    AnalysisItemEnabled[kMeltingAnalysisItem] = 0;
    if (!hooks_.FontName.isEmpty()) {
        QFont f = font();
        f.setFamily(hooks_.FontName);
        setFont(f);
    }

    {
        const QSignalBlocker block(Type_TubeBiocenose);
        Type_TubeBiocenose->clear();
        // After the base names come "-", the separator and the free-name row. The biocenosis
        // handlers compare row numbers with kProbeNone, kProbeSeparator and kProbeFree, so these
        // three must keep this order and follow the names.
        for (const auto& line : SplitLines(hooks_.BiocenoseNames_str + "\r\n-\r\n----------------\r\n...\r\n"))
            Type_TubeBiocenose->addItem(Q(line));
        Type_TubeBiocenose->setCurrentIndex(0);
    }
    Box_Biocenose->setTitle(Box_Test->title());
    // These labels repeat captions of the single-test page, so they are copied after LocalizeForm
    // has translated the originals.
    for (QLabel* l : {Label26, Label35, Label58}) l->setText(Label3->text());
    for (QLabel* l : {Label27, Label36, Label64}) l->setText(Label15->text());
    for (QLabel* l : {Label28, Label37, Label65}) l->setText(Label16->text());
    for (QLabel* l : {Label38, Label66}) l->setText(Label29->text());
    for (QLabel* l : {Label39, Label67}) l->setText(Label30->text());
    for (QLabel* l : {Label41, Label69}) l->setText(Label31->text());
    for (QLabel* l : {Label40, Label68}) l->setText(Label32->text());
    AdditionalPreference_ButtonCPALL->setText(AdditionalPreference_ButtonQP->text());
    for (EditorComboBox* combo : {Type_ANALYSIS_Biocenose, Type_ANALYSIS_QualitatePackage, Type_ANALYSIS_CPALL}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const auto& item : analysisItems_) combo->addItem(item);
    }
    for (EditorComboBox* combo : {Method_ANALYSIS_Biocenose, Method_ANALYSIS_QualitatePackage, Method_ANALYSIS_CPALL}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (int k = 0; k < Method_ANALYSIS->count(); ++k) combo->addItem(Method_ANALYSIS->itemText(k));
    }
    Type_TubeCPALL->clear();
    for (EditorComboBox* combo : {Type_ANALYSIS, Type_ANALYSIS_Biocenose, Type_ANALYSIS_QualitatePackage, Type_ANALYSIS_CPALL})
        MakeAnalysisCombo(combo);
    for (int r = 1; r <= 16; ++r)
        for (int c = 1; c <= 4; ++c) Grid_Biocenose->setItem(r, c, new QTableWidgetItem("-"));
    if (Grid_QP->columnCount() > 3) Grid_QP->setHorizontalHeaderItem(3, new QTableWidgetItem(Q(texts_.NameResearch_str)));
    if (Grid_CPALL->columnCount() > 4) {
        Grid_CPALL->setHorizontalHeaderItem(3, new QTableWidgetItem(Q(texts_.NameResearch_str)));
        Grid_CPALL->setHorizontalHeaderItem(4, new QTableWidgetItem(Q(texts_.NameAlgorithm_str)));
    }

    if (ShowingTest()) {
        LoadTestControls(Box_TestName->currentIndex());
        Box_TestNameCloseUp();
    } else {
        // With no test to show the pages are locked, but Ok stays usable.
        Page_TypeTest->setEnabled(false);
        Ok_Button->setEnabled(true);
    }
    activateWindow();
    raise();
}

// Loads the chosen test into the pages and draws its program. Besides a choice in the box, it runs
// after a deletion, after a new program was taken and on first show.
void TTestSystem_Form::Box_TestNameCloseUp() {
    if (!ShowingTest()) return;
    const int i = Box_TestName->currentIndex();
    TEST_INFO& entry = TestSystem_Test_Table[i];
    const std::string lines = SemicolonsToLines(entry.Text_Program);
    LoadTestControls(i);
    TEST_INFO& t = TestSystem_Test_Table[i];
    // Text made up of blanks counts as no program: the image is cleared and the stored text
    // emptied. A damaged test keeps its text as read.
    if (!TrimText(lines).empty()) {
        if (t.Multi_Test) {
            ShowMultiTestProgram();
        } else {
            DrawProgram(ProgramImageTarget(PageOfKind(t.Type_Analysis)), lines);
        }
    } else {
        ClearProgramImage(Page_TypeTest->currentIndex());
        if (t.Damage.empty()) t.Text_Program.clear();
    }
    Panel3->hide();
    Type_TubeQP->hide();
    if (isVisible()) Cancel_Button->setFocus();
    if (t.Multi_Test) ShowMultiTestProgram();
    // The stored method is checked only once the report forms have been listed, as it could not be
    // told otherwise whether it is absent.
    if (t.Type_Analysis == TestKind::CpAll && !t.Multi_Test && t.Damage.empty() && hooks_.ReportFormsListed) {
        const std::string m = TrimText(Type_ANALYSIS_CPALL->currentText().toStdString());
        // If the combo does not stand on the stored method after the load, that method is not in
        // the list. The user is told, and the combo falls back to its first item. The close-up
        // handler then runs in either case, as if the item had been picked by hand.
        if (m != t.CpAll.CpALL_progMethod) {
            Ask(Q(MethodAbsentMessage(texts_, t.CpAll.CpALL_progMethod)), QMessageBox::Warning);
            SetCombo(Type_ANALYSIS_CPALL, 0);
        }
        Type_ANALYSIS_CPALLCloseUp();
    }
}

// Each property is set for both cases, so moving from a damaged test to a sound one unlocks the
// controls again.
void TTestSystem_Form::ShowDamage(const TEST_INFO& t) {
    const bool damaged = !t.Damage.empty();
    Label_Damage->setVisible(damaged);
    if (damaged) Label_Damage->setText(Q(FormatMessage(texts_.DamagedTest_str, t.Damage)));
    // A test the reader could not take in is shown as far as it was read and saved back as
    // the file holds it; nothing of it can be edited.
    Page_TypeTest->setEnabled(!damaged);
    Test_manual->setReadOnly(damaged);
    ChangeNameTest_submenu->setEnabled(!damaged);
}

// Finds the picture of a page, and its scroll area when asked for. A number that is not one of the
// four other pages gives the single-test picture, so the result is not null once the pages are
// built.
QLabel* TTestSystem_Form::ProgramImage(int page, QScrollArea** scroll) {
    QScrollArea* area = ScrollBox_TextProgram;
    QLabel* image = Image_TextProgram;
    switch (page) {
        case TestEditorPage::Multi: area = ScrollBox_TextProgram_mt; image = Image_TextProgram_mt; break;
        case TestEditorPage::Biocenose: area = ScrollBox_TextBiocenose; image = Image_TextBiocenose; break;
        case TestEditorPage::Package: area = ScrollBox_TextQP; image = Image_TextQP; break;
        case TestEditorPage::CpAll: area = ScrollBox_TextCPALL; image = Image_TextCPALL; break;
        default: break;
    }
    if (scroll) *scroll = area;
    return image;
}

void TTestSystem_Form::ClearProgramImage(int page) {
    QLabel* image = ProgramImage(page);
    image->setPixmap(QPixmap());
    image->clear();
}

// Targets 3 to 6 mean the multi, biocenosis, package and CpAll pages, and any other number the
// single page. The target is also passed on to the drawing options.
void TTestSystem_Form::DrawProgram(int target, const std::string& programLines) {
    const int page = target == 3 ? TestEditorPage::Multi
                     : target == 4 ? TestEditorPage::Biocenose
                     : target == 5 ? TestEditorPage::Package
                     : target == 6 ? TestEditorPage::CpAll
                                   : TestEditorPage::Single;
    // Without a hook the text is parsed here and always accepted. Drawing reads
    // SelectedProgramInfo in both cases, so a hook that returns true must have filled it.
    const bool accepted = hooks_.OpenProgramFile ? hooks_.OpenProgramFile(programLines)
                                                 : (ParseProgram(programLines, SelectedProgramInfo), true);
    if (!accepted) {
        ClearProgramImage(page);
        return;
    }
    QScrollArea* scroll = nullptr;
    QLabel* image = ProgramImage(page, &scroll);
    TextImageOptions options;
    options.Target = target;
    options.FontName = hooks_.FontName;
    options.Words = hooks_.Words;
    DrawProgramText(scroll, image, SelectedProgramInfo, 0, options);
}

// Shows the program of the member picked in the multi-test's list. The two labels are cleared
// first, so nothing of the previous member remains when there is no program to show.
void TTestSystem_Form::ShowMultiTestProgram() {
    Label_NameTest->clear();
    Name_Program_mt->clear();
    const QListWidgetItem* item = List_Test->currentItem();
    const std::string chosen = item ? item->text().toStdString() : std::string();
    // A null name tells the preview that no row is picked, which differs from a row with empty
    // text.
    const MultiTestPreview preview = PreviewMultiTestMember(TestSystem_Test_Table, Count_Test, item ? &chosen : nullptr);
    Label_NameTest->setText(Q(preview.NameLabel));
    if (preview.ProgramLines.empty()) {
        ClearProgramImage(TestEditorPage::Multi);
        return;
    }
    Name_Program_mt->setText(Q(preview.ProgramName));
    ParseProgram(preview.ProgramLines, SelectedProgramInfo);
    TextImageOptions options;
    options.Target = 3;
    options.FontName = hooks_.FontName;
    options.Words = hooks_.Words;
    DrawProgramText(ScrollBox_TextProgram_mt, Image_TextProgram_mt, SelectedProgramInfo, 0, options);
}

void TTestSystem_Form::Test_manualChange() {
    if (loading_) return;
    TEST_INFO* t = EditedTest();
    if (!t || !t->Damage.empty()) return;
    t->Manual_Test.clear();
    // The text is rebuilt on each change with every line closed by CR LF, the last one too: "a"
    // and "b" on two lines become "a\r\nb\r\n".
    for (const auto& line : SplitLines(Test_manual->toPlainText().toStdString())) t->Manual_Test += line + "\r\n";
}

// Warns, asks, commits and only then closes. Each early return leaves the dialog open with the
// working copy unchanged, so the user can go on editing or try again.
void TTestSystem_Form::Ok_ButtonClick() {
    const std::vector<std::string> missing = TestsWithoutProgram(TestSystem_Test_Table, TestSystem_Count_Test);
    // Tests without a program are listed for the user but do not stop the saving.
    if (!missing.empty()) Ask(Q(ProgramAbsentMessage(texts_, missing)), QMessageBox::Warning);

    const int c = Box_TestName->currentIndex();
    // The check for all-zero standards applies to the test on screen, and only on the single page
    // with analysis item 2 while the number of standards can be set. Cancel is the default, so a
    // stray Enter does not save.
    if (Page_TypeTest->currentIndex() == TestEditorPage::Single && Type_ANALYSIS->currentIndex() == 2 &&
        UpDown_NumStandart->isEnabled() && c >= 0 && c < TestSystem_Count_Test &&
        StandardConcentrationsAllZero(TestSystem_Test_Table[c], static_cast<int16_t>(UpDown_NumStandart->value()))) {
        if (Ask(Q(texts_.NullStandart_str), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Cancel) != QMessageBox::Ok)
            return;
    }
    if (!hooks_.TestsFile) return;

    if (hooks_.ShowWaitWindow) hooks_.ShowWaitWindow();
    const std::filesystem::path libraryFile =
        hooks_.ReportLibraryFile.empty() ? ReportLibrary::DefaultFile() : hooks_.ReportLibraryFile;
    const std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(libraryFile);
    TestEditorCommitResult result = CommitTestEdits(*hooks_.TestsFile, Test_Table, Count_Test, TestSystem_Test_Table,
                                                    TestSystem_Count_Test, EditReportFormList, library.get());
    // The wait window is closed before any question or warning appears.
    if (hooks_.CloseWaitWindow) hooks_.CloseWaitWindow();
    if (result.ChangedOnDisk) {
        // Another program saved the file after it was read: only the user may overwrite it.
        if (Ask(Q(FormatMessage(texts_.ChangedOnDiskAsk_str, result.FilePath)), QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        // The second attempt carries the user's consent together with the stamp of the file
        // version found by the first attempt.
        result = CommitTestEdits(*hooks_.TestsFile, Test_Table, Count_Test, TestSystem_Test_Table,
                                 TestSystem_Count_Test, EditReportFormList, library.get(),
                                 {true, result.DiskStamp});
    }
    // Warnings are shown whether or not the file was written.
    for (const auto& warning : result.Warnings) Ask(Q(warning), QMessageBox::Warning);
    if (!result.Written) {
        // Nothing was saved: the editor stays open with every edit.
        if (!result.ChangedOnDisk || !result.Message.empty()) Ask(Q(result.Message), QMessageBox::Warning);
        return;
    }
    // The edited coefficients go back to the caller only after a successful write, so a failed
    // save changes nothing there.
    if (hooks_.CalCoefFromFile) *hooks_.CalCoefFromFile = CalCoefFromFile;
    if (hooks_.TestsWritten) hooks_.TestsWritten();
    accept();
}

void TTestSystem_Form::Cancel_ButtonClick() { reject(); }

// Both accept and reject end here, as does closing the window. The flag lets the clean-up run once
// even if done is called again.
void TTestSystem_Form::done(int result) {
    if (!closing_) {
        closing_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// Gives back the shared state taken in FormShow. It also empties the edited report form list, so a
// commit has to come before accept, as in Ok_ButtonClick.
void TTestSystem_Form::FormClose() {
    AnalysisItemEnabled[kMeltingAnalysisItem] = 1;
    if (hooks_.ClearProtocolUndo) hooks_.ClearProtocolUndo();
    ReportFormLines.clear();
    EditReportFormList.clear();
    Panel3->hide();
    if (TestSystem_Form == this) TestSystem_Form = nullptr;
}

void TTestSystem_Form::TakeProgramName(const std::string& name) {
    if (TEST_INFO* t = EditedTest(); t && t->Damage.empty()) t->Name_Program = name;
}

// Stores a program picked elsewhere and shows the test anew, which redraws the image. The text is
// expected with semicolons between its lines, since Box_TestNameCloseUp splits it that way.
void TTestSystem_Form::TakeProgram(const std::string& name, const std::string& textProgram) {
    TEST_INFO* t = EditedTest();
    if (!t || !t->Damage.empty()) return;
    t->Name_Program = name;
    t->Text_Program = textProgram;
    Box_TestNameCloseUp();
}

// Renaming (popup of Box_TestName).
void TTestSystem_Form::ChangeNameTest_submenuClick() {
    // A damaged test cannot be renamed, as it has to be saved back just as it was read.
    if (!ShowingTest() || !TestSystem_Test_Table[Edited()].Damage.empty()) return;
    // The index is remembered apart from the box, because the current item of an editable combo
    // may change during the edit.
    NameEditIndex = Edited();
    nameBeforeEdit_ = TestSystem_Test_Table[NameEditIndex].Name_Test;
    Box_TestName->setEditable(true);
    // setEditable creates the line edit and setEditable(false) deletes it, so the filter has to be
    // installed for every rename.
    Box_TestName->lineEdit()->installEventFilter(this);
    Box_TestName->setEditText(Q(nameBeforeEdit_));
    Box_TestName->setFocus();
    Box_TestName->lineEdit()->selectAll();
}

// Copies the text into the working copy at each key release, before the name has been checked.
// Box_TestNameExit puts the old name back if the new one is refused.
void TTestSystem_Form::Box_TestNameKeyUp() {
    if (!Box_TestName->isEditable() || NameEditIndex < 0 || NameEditIndex >= TestSystem_Count_Test) return;
    TestSystem_Test_Table[NameEditIndex].Name_Test = Box_TestName->currentText().toStdString();
}

void TTestSystem_Form::Box_TestNameExit() {
    // Focus can be lost more than once before the queued call runs, and the later calls find the
    // edit already over.
    if (!Box_TestName->isEditable()) return;
    Box_TestNameKeyUp();
    // Deletes the line edit, so this must not run from inside one of its own events.
    Box_TestName->setEditable(false);
    if (NameEditIndex >= 0 && NameEditIndex < TestSystem_Count_Test) {
        std::string& name = TestSystem_Test_Table[NameEditIndex].Name_Test;
        if (const auto refusal = NameRefusal(TestSystem_Test_Table, TestSystem_Count_Test, NameEditIndex, name, texts_)) {
            // The old name and the plain list are restored before the message, so the box is in
            // order while the message is open.
            name = nameBeforeEdit_;
            FillNameBox();
            SetCombo(Box_TestName, NameEditIndex);
            Ask(Q(*refusal), QMessageBox::Warning);
            return;
        }
        // The multi-tests find their members by name: they list the test by its new name, saved
        // with it.
        if (name != nameBeforeEdit_)
            RenameMultiTestMember(TestSystem_Test_Table, TestSystem_Count_Test, nameBeforeEdit_, name, NameEditIndex);
    }
    FillNameBox();
    SetCombo(Box_TestName, NameEditIndex);
}

// Watches the line edit of a rename: typed blanks are swallowed, each key release stores the name,
// and loss of focus ends the edit. Other events go on to the dialog.
bool TTestSystem_Form::eventFilter(QObject* watched, QEvent* event) {
    if (Box_TestName->isEditable() && watched == Box_TestName->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space) return true;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter ends the rename by moving the focus away, which triggers the same path as
                // a click elsewhere. The key is consumed so that the dialog does not react to it
                // too.
                Cancel_Button->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            Box_TestNameKeyUp();
        } else if (event->type() == QEvent::FocusOut) {
            // The box turns back into the list once the edit is over (after the event).
            QMetaObject::invokeMethod(this, [this] { Box_TestNameExit(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTestSystem_Form::EditElement_ButtonClick() {
    if (EditElement_Button->isChecked()) Box_TestNameCloseUp();
}

// Removes the test from the working copy after a question that has its own caption and so does not
// go through Ask. The last remaining test cannot be deleted.
void TTestSystem_Form::DeleteElement_ButtonClick() {
    const int n = Box_TestName->count();
    const int i = Box_TestName->currentIndex();
    if (n < 2 || i < 0) return;
    const auto answer = hooks_.Ask ? hooks_.Ask(U("Внимание! Удалить текущий тест из списка?"), U("Удаление теста!"),
                                                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::NoButton)
                                   : QMessageBox::warning(this, U("Удаление теста!"),
                                                          U("Внимание! Удалить текущий тест из списка?"),
                                                          QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    if (!DeleteTestAt(TestSystem_Test_Table, TestSystem_Count_Test, i)) return;
    FillNameBox();
    // SetCombo loads nothing by itself, so the first test is shown by the explicit call that
    // follows.
    SetCombo(Box_TestName, 0);
    Box_TestNameCloseUp();
}

void TTestSystem_Form::ChangeTest_ButtonClick() {
    if (TEST_INFO* t = EditedTest()) t->Change_Test = ChangeTest_Button->isChecked();
}

}  // namespace lumora::ui
