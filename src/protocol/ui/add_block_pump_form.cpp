/*
 * Runs the dialog that adds a block of tubes of one test to a protocol. The constructor copies the
 * test table into AddBlock_Test_Table, and the first show event loads the texts and displays the
 * preselected test. Choosing a test goes through TestRowMap to a table index, redraws the settings
 * from the working copy and decides whether OK and Apply are enabled. Those two buttons gather the
 * controls into a TubeBlockRequest, pass it to the free function PlaceTubeBlock and refresh the
 * frame. TargetGrid holds the destination grid, which the availability checks read.
 */
#include "protocol/ui/add_block_pump_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <filesystem>

#include "platform/ui/qt_text.h"
#include "protocol/protocol_texts.h"
#include "protocol/test_packages.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/protocol_icons.h"
#include "shell/analysis_items.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testdefs/test_editor.h"
#include "testdefs/test_kinds.h"
#include "testdefs/ui/test_editor_widgets.h"

namespace lumora {

// Working copy of Test_Table, refilled each time the dialog is constructed. The dialog writes tube
// kinds, analysis type and manual text here, and the placement may change it as well, so these
// edits do not reach Test_Table.
TestTable AddBlock_Test_Table;
// Static, so the value outlives the dialog object. OK sets it after a successful placement, Cancel
// clears it, and done() derives the dialog result from it.
bool TAddBlockPump_Form::BlockAdded = false;
bool TAddBlockPump_Form::TestChangeable = false;

namespace {

constexpr const char* kFormName = "AddBlockPump_Form";

using ui::Named;

// Two scopes of the language file: DialogText looks in this form's own section, CommonText passes
// no section name.
std::string DialogText(const char* key) { return GetMessageText(kFormName, key, MainForm().LanguageFile); }
std::string CommonText(const char* key) { return GetMessageText(std::nullopt, key, MainForm().LanguageFile); }

// Starts at the first digit and ignores what stands before it, a minus sign included: "( x3 )"
// gives 3, and a text without digits gives 0. PlaceTubeBlock uses it to read the tube multiplier
// back from Label_MultiTest.
int FirstNumber(const QString& text) {
    const std::string s = text.toStdString();
    const auto pos = s.find_first_of("0123456789");
    if (pos == std::string::npos) return 0;
    int v = 0;
    ScanLeadingInt(std::string_view(s).substr(pos), v);
    return v;
}

// The test list: allowed tests black (white on the selection colour), others silver with the
// inactive look of their icons; the version right aligned; the seal of a verified allowed test,
// the multi-test and kind icons of the test-name lists.
class TestItemDelegate : public QStyledItemDelegate {
public:
    // Both callbacks take a row of the list and are asked on every paint, so a refilled list or a
    // changed target grid shows up with the next repaint and needs no new delegate.
    TestItemDelegate(std::function<bool(int)> allowed, std::function<int(int)> testOf, QObject* parent)
        : QStyledItemDelegate(parent), allowed_(std::move(allowed)), testOf_(std::move(testOf)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool ok = allowed_(index.row());
        // Only an allowed test gets the selection colour; a barred one keeps the plain background
        // even when it is the selected row.
        p->fillRect(option.rect, selected && ok ? ui::kSelectionColor : ui::kInfoColor);
        const int t = testOf_(index.row());
        const TEST_INFO* test = t >= 0 && t < MaxTests ? &AddBlock_Test_Table[t] : nullptr;
        p->setPen(!ok ? QColor(Qt::gray) : selected ? QColor(Qt::white) : QColor(Qt::black));
        const QRect r = option.rect;
        p->drawText(r.adjusted(40, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        if (test) {
            QFont small = option.font;
            // pointSize() is -1 for a font sized in pixels, so such a font, like one of 6 points
            // or less, is left at its size.
            if (small.pointSize() > 6) small.setPointSize(small.pointSize() - 1);
            p->setFont(small);
            p->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                        QString::fromStdString(test->Version_Test) + " ");
            // Centres the 16-pixel icons in the row: a row 20 pixels high puts them 2 pixels below
            // its top edge.
            const int top = r.top() + (r.height() - 16) / 2;
            if (test->Sign_State == 1 && ok) p->drawPixmap(r.left() + 4, top, ui::ProtocolIcon(13));
            const auto icon = [&](int image) {
                const QPixmap pixmap = ui::EditorImage(image);
                p->drawPixmap(r.left() + kKindIconLeft, top,
                              ok ? pixmap : QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled));
            };
            if (test->Multi_Test) icon(kMultiTestIcon);
            if (const int kind = KindIconOfTest(test->Type_Analysis); kind >= 0) icon(kind);
        }
    }

private:
    std::function<bool(int)> allowed_;
    std::function<int(int)> testOf_;
};

// An edit with its up-down control: the up-down holds the position, the edit shows it.
void Pair(QLineEdit* edit, QSpinBox* updown, int minimum, int maximum) {
    // The range has to be set before the value, because QSpinBox clamps a value to the range in
    // force. A minimum of 0 still starts the pair at 1.
    updown->setRange(minimum, maximum);
    updown->setFixedWidth(18);
    updown->setValue(1);
    edit->setText("1");
    edit->setMaximumWidth(60);
    QObject::connect(updown, qOverload<int>(&QSpinBox::valueChanged), edit, [edit](int v) {
        // The comparison leaves the text alone when the change came from typing in the edit, so
        // the cursor does not jump.
        if (edit->text() != QString::number(v)) edit->setText(QString::number(v));
    });
    // textEdited fires for user input only, so the setText calls here do not loop back. A typed
    // number is clamped by the up-down: with a maximum of 96 and 20 shown, typing 200 sets 96, and
    // valueChanged then rewrites the edit. An emptied edit keeps the last value, and text that is
    // no number is replaced by it.
    QObject::connect(edit, &QLineEdit::textEdited, updown, [edit, updown](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok) updown->setValue(v);
        if (!ok && !text.isEmpty()) edit->setText(QString::number(updown->value()));
    });
}

}  // namespace

TAddBlockPump_Form::TAddBlockPump_Form(TCreate_Protocol* frame, QWidget* parent) : QDialog(parent), frame_(frame) {
    setObjectName(kFormName);
    setWindowTitle(U("Добавить тест"));
    // The warning and the file choice are replaceable hooks. ShowWarning is called without a test
    // and must hold a callable; an empty ChooseStandardsFile counts as a cancelled choice.
    ShowWarning = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };
    ChooseStandardsFile = [this]() -> std::string {
        const QString file = QFileDialog::getOpenFileName(this, OpenDialog_add->Title(), OpenDialog_add->InitialDir(),
                                                          OpenDialog_add->QtFilter());
        return file.toStdString();
    };
    BuildControls();
    ui::LocalizeForm(this, MainForm().LanguageFile);
    // The report forms follow the fixed analysis types (they count as report-form kinds).
    for (const std::string& line : SplitLines(MainForm().ReportForms)) Type_ANALYSIS->addItem(Msg(line));
    TestChangeable = false;
    Applied = false;
    TestAllowed = true;
    if (!Font_Name.empty())
        for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Ok_Button, Cancel_Button, More_Button, Name_AddStandart,
                                                          Box_TestName}) {
            QFont f = w->font();
            f.setFamily(Msg(Font_Name));
            w->setFont(f);
        }
    // Has to precede FillTestList, which takes the names from the working copy.
    AddBlock_Test_Table.CopyFrom(Test_Table, std::min(Count_Test, MaxTests));
    std::vector<int> all;
    for (int i = 0; i < Count_Test && i < MaxTests; ++i) all.push_back(i);
    FillTestList(all);
    // -1 stands for no known grid. Without a frame or a grid the first list entry is preselected;
    // otherwise InitialTestIndex picks a test that suits the protocol.
    TargetGrid = frame_ ? TargetGridOfProtocol(frame_->State) : -1;
    int chosen = 0;
    if (frame_ && TargetGrid >= 0) {
        const int t = InitialTestIndex(AddBlock_Test_Table, Count_Test, TargetGrid, BiocenoseReferenceTest(frame_->State));
        // std::find returns the end when the test is not in the map, which gives an index equal to
        // the map's size; the next line turns that into entry 0.
        chosen = std::max(0, static_cast<int>(std::find(TestRowMap.begin(), TestRowMap.end(), t) - TestRowMap.begin()));
        if (chosen >= static_cast<int>(TestRowMap.size())) chosen = 0;
    }
    {
        const QSignalBlocker block(Box_TestName);
        Box_TestName->setCurrentIndex(Box_TestName->count() > 0 ? chosen : -1);
    }
    LastTestItem = Box_TestName->currentIndex();
    const int tubes = MainForm().TubeCount;
    // Samples and standards are limited to the tube count of the device, replacing the 96 given in
    // BuildControls; setMaximum also lowers a value already above it. The copies and controls keep
    // 96.
    UpDown_NumSample->setMaximum(tubes);
    UpDown_NumStandart->setMaximum(tubes);
}

TAddBlockPump_Form::~TAddBlockPump_Form() = default;

// Creates the controls first and connects the signals last. The object names matter:
// UpdateCountControls and Box_AdditionalStandartClick find some labels by name, as no member
// points to them.
void TAddBlockPump_Form::BuildControls() {
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    root->addLayout(top);
    top->addWidget(Named(new QLabel(U("Тест:"), this), "Label1"), 0, 0);
    Box_TestName = Named(new QComboBox(this), "Box_TestName");
    Box_TestName->setToolTip(U("Название тест-системы"));
    Box_TestName->setMinimumWidth(320);
    // The delegate belongs to the combo box and captures this form, so both lambdas see the
    // current TestRowMap. A row outside the map gives -1, and the delegate then draws only the
    // name.
    Box_TestName->setItemDelegate(new TestItemDelegate([this](int item) { return ItemAllowed(item); },
                                                       [this](int item) {
                                                           return item >= 0 && item < static_cast<int>(TestRowMap.size())
                                                                      ? TestRowMap[static_cast<size_t>(item)]
                                                                      : -1;
                                                       },
                                                       Box_TestName));
    top->addWidget(Box_TestName, 0, 1, 1, 3);
    Type_ShowTest = Named(new QComboBox(this), "Type_ShowTest");
    Type_ShowTest->addItems({"all", "single", "complex", "multi"});
    top->addWidget(Type_ShowTest, 0, 4);
    top->addWidget(Named(new QLabel(U("Тип анализа:"), this), "Label2"), 1, 0);
    Type_ANALYSIS = Named(new QComboBox(this), "Type_ANALYSIS");
    for (const auto& name : AnalysisItemNames()) Type_ANALYSIS->addItem(Msg(name));
    Type_ANALYSIS->setMaxVisibleItems(20);
    Type_ANALYSIS->setEnabled(false);
    top->addWidget(Type_ANALYSIS, 1, 1, 1, 3);
    Test_manual = Named(new QPlainTextEdit(this), "Test_manual");
    Test_manual->setReadOnly(true);
    Test_manual->setEnabled(false);
    Test_manual->setMaximumHeight(60);
    top->addWidget(Test_manual, 2, 0, 1, 5);
    Group_MultiTest = Named(new QGroupBox(U("Состав теста"), this), "Group_MultiTest");
    Group_MultiTest->setToolTip(U("Состав теста"));
    List_MultiTest = Named(new QListWidget(Group_MultiTest), "List_MultiTest");
    (new QVBoxLayout(Group_MultiTest))->addWidget(List_MultiTest);
    Group_MultiTest->hide();
    top->addWidget(Group_MultiTest, 0, 5, 3, 1);

    DetailPanel = Named(new QWidget(this), "DetailPanel");
    auto* detail = new QGridLayout(DetailPanel);
    static constexpr const char* kPaint[5] = {"PaintBox_Fam", "PaintBox_Hex", "PaintBox_Rox", "PaintBox_Cy5",
                                              "PaintBox_Cy55"};
    static constexpr const char* kBox[5] = {"Box_Fam", "Box_Hex", "Box_Rox", "Box_Cy5", "Box_Cy55"};
    detail->addWidget(Named(new QLabel(U("Красители:"), DetailPanel), "Label3"), 0, 0);
    for (int c = 0; c < 5; ++c) {
        PaintBox[c] = Named(new QLabel(DetailPanel), kPaint[c]);
        PaintBox[c]->setAlignment(Qt::AlignCenter);
        Box_Fluor[c] = Named(new QComboBox(DetailPanel), kBox[c]);
        Box_Fluor[c]->setProperty("Tag", c);
        Box_Fluor[c]->setEnabled(false);
        detail->addWidget(PaintBox[c], 0, c + 1);
        detail->addWidget(Box_Fluor[c], 1, c + 1);
    }
    detail->addWidget(Named(new QLabel(U("Типы пробирок:"), DetailPanel), "Label4"), 2, 0);
    Box_TypePump = Named(new QListWidget(DetailPanel), "Box_TypePump");
    Box_TypePump->setFlow(QListView::LeftToRight);
    Box_TypePump->setWrapping(true);
    Box_TypePump->setGridSize(QSize(150, 20));
    Box_TypePump->setMaximumHeight(48);
    Box_TypePump->setEnabled(false);
    // The order of these four items is a contract: 0 samples, 1 standards, 2 positive controls, 3
    // negative controls. CheckedKinds, the bits of Type_Pump and the request all index by it.
    for (const char* kind : {"Образец", "Стандарт", "Положительный контроль", "Отрицательный контроль"}) {
        auto* item = new QListWidgetItem(U(kind), Box_TypePump);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    detail->addWidget(Box_TypePump, 2, 1, 1, 5);
    root->addWidget(DetailPanel);

    Panel1 = Named(new QWidget(this), "Panel1");
    auto* counts = new QGridLayout(Panel1);
    // Builds one line of label, edit and up-down. The two control pointers are taken by reference,
    // so the call fills the form's members.
    auto row = [&](int r, const char* label, const char* labelName, QLineEdit*& edit, const char* editName,
                   QSpinBox*& updown, const char* updownName, int minimum, int maximum) {
        counts->addWidget(Named(new QLabel(U(label), Panel1), labelName), r, 0);
        edit = Named(new QLineEdit(Panel1), editName);
        updown = Named(new QSpinBox(Panel1), updownName);
        Pair(edit, updown, minimum, maximum);
        counts->addWidget(edit, r, 1);
        counts->addWidget(updown, r, 2);
    };
    row(0, "Образцы:", "Label5", Edit_NumSample, "Edit_NumSample", UpDown_NumSample, "UpDown_NumSample", 0, 96);
    row(1, "Дубли образцов:", "Label6", Edit_NumCopySample, "Edit_NumCopySample", UpDown_NumCopySample,
        "UpDown_NumCopySample", 1, 96);
    row(2, "Стандарты:", "Label7", Edit_NumStandart, "Edit_NumStandart", UpDown_NumStandart, "UpDown_NumStandart", 0,
        96);
    row(3, "Дубли стандартов:", "Label8", Edit_NumCopyStandart, "Edit_NumCopyStandart", UpDown_NumCopyStandart,
        "UpDown_NumCopyStandart", 1, 96);
    counts->addWidget(Named(new QLabel(U("Контроли:"), Panel1), "Label9"), 4, 0);
    row(5, "  К+:", "Label10", Edit_NumKplus, "Edit_NumKplus", UpDown_NumKplus, "UpDown_NumKplus", 0, 96);
    row(6, "  К-:", "Label11", Edit_NumKminus, "Edit_NumKminus", UpDown_NumKminus, "UpDown_NumKminus", 0, 96);
    Label_MultiTest = Named(new QLabel(Panel1), "Label_MultiTest");
    Label_MultiTest_Kplus = Named(new QLabel(Panel1), "Label_MultiTest_Kplus");
    Label_MultiTest_Kminus = Named(new QLabel(Panel1), "Label_MultiTest_Kminus");
    counts->addWidget(Label_MultiTest, 0, 3);
    counts->addWidget(Label_MultiTest_Kplus, 5, 3);
    counts->addWidget(Label_MultiTest_Kminus, 6, 3);
    // These labels stay hidden until ShowTestSettings shows them for a test that needs a
    // multiplier.
    for (QLabel* l : {Label_MultiTest, Label_MultiTest_Kplus, Label_MultiTest_Kminus}) l->hide();
    Standart_Grid = Named(new QTableWidget(6, 2, Panel1), "Standart_Grid");
    // Cells cannot be opened for typing; their text comes from the handlers below, and
    // PlaceTubeBlock reads column 1 back as text.
    Standart_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Standart_Grid->verticalHeader()->hide();
    Standart_Grid->horizontalHeader()->setStretchLastSection(true);
    Standart_Grid->setMinimumWidth(240);
    counts->addWidget(Standart_Grid, 0, 4, 7, 1);
    // A child of the grid rather than of the layout: LayoutStandardsGrid places it over the header
    // of column 0. Its item order is the first index into Conc_Standart.
    Fluor_standart = Named(new QComboBox(Standart_Grid), "Fluor_standart");
    for (const char* name : {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}) Fluor_standart->addItem(QString("  ") + name);
    Box_AdditionalStandart = Named(new QCheckBox(U("Значения стандартов из другого протокола"), Panel1),
                                   "Box_AdditionalStandart");
    counts->addWidget(Box_AdditionalStandart, 7, 0, 1, 5);
    Open_AddStandart = Named(new QPushButton(U("..."), Panel1), "Open_AddStandart");
    Name_AddStandart = Named(new QLabel(Panel1), "Name_AddStandart");
    Bevel1 = Named(new QFrame(Panel1), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    auto* fileRow = new QHBoxLayout(Bevel1);
    fileRow->addWidget(Name_AddStandart, 1);
    counts->addWidget(Bevel1, 8, 0, 1, 4);
    counts->addWidget(Open_AddStandart, 8, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{Open_AddStandart, Name_AddStandart, Bevel1}) w->hide();
    OpenDialog_add = Named(new ui::FileDialogComponent(this), "OpenDialog_add");
    root->addWidget(Panel1);

    auto* buttons = new QHBoxLayout;
    More_Button = Named(new QToolButton(this), "More_Button");
    Ok_Button = Named(new QPushButton(U("OK"), this), "Ok_Button");
    Apply_Button = Named(new QPushButton(U("Применить"), this), "Apply_Button");
    Cancel_Button = Named(new QPushButton(U("Отмена"), this), "Cancel_Button");
    Ok_Button->setDefault(true);
    buttons->addWidget(More_Button);
    buttons->addStretch(1);
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Apply_Button);
    buttons->addWidget(Cancel_Button);
    root->addLayout(buttons);

    // Connected only now because valueChanged also fires for values set by code: Pair sets
    // UpDown_NumStandart to 1 before Standart_Grid exists, and its handler uses that grid. The
    // combo boxes use activated, which only a user's choice emits, so the code can set an index
    // without starting a handler.
    connect(Type_ShowTest, qOverload<int>(&QComboBox::activated), this, [this](int item) { Type_TestClick(item); });
    connect(Box_TestName, qOverload<int>(&QComboBox::activated), this, [this] { Box_TestNameCloseUp(); });
    connect(More_Button, &QToolButton::clicked, this, [this] { More_ButtonClick(); });
    connect(UpDown_NumStandart, qOverload<int>(&QSpinBox::valueChanged), this, [this] { UpDown_NumStandartClick(); });
    connect(Fluor_standart, qOverload<int>(&QComboBox::activated), this, [this] { Fluor_standartCloseUp(); });
    // A cell taken by the keyboard (the grid's own refills leave the focus alone).
    connect(Standart_Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && Standart_Grid->hasFocus()) Standart_GridSelectCell();
    });
    connect(Standart_Grid, &QTableWidget::cellPressed, this, [this] { Standart_GridSelectCell(); });
    connect(Box_AdditionalStandart, &QCheckBox::clicked, this, [this] { Box_AdditionalStandartClick(); });
    connect(Open_AddStandart, &QPushButton::clicked, this, [this] { Open_AddStandartClick(); });
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Ok_ButtonClick(); });
    connect(Apply_Button, &QPushButton::clicked, this, [this] { Apply_ButtonClick(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_ButtonClick(); });
    connect(Test_manual, &QPlainTextEdit::textChanged, this, [this] {
        const int t = ChosenTest();
        if (t >= 0 && Test_manual->isEnabled()) AddBlock_Test_Table[t].Manual_Test = Test_manual->toPlainText().toStdString();
    });
}

// Translates the list position into an index of the working table. With TestRowMap {2, 5, 7}, item
// 1 is test 5. No selection gives -1, which callers must check before indexing the table.
int TAddBlockPump_Form::ChosenTest() const {
    const int item = Box_TestName->currentIndex();
    return item >= 0 && item < static_cast<int>(TestRowMap.size()) ? TestRowMap[static_cast<size_t>(item)] : -1;
}

bool TAddBlockPump_Form::ItemAllowed(int item) const {
    if (item < 0 || item >= static_cast<int>(TestRowMap.size())) return false;
    // Read from the protocol on each call, since a block placed with Apply can change the
    // reference test while the dialog stays open.
    const std::optional<int> ref = frame_ ? BiocenoseReferenceTest(frame_->State) : std::nullopt;
    return TestShownAvailable(AddBlock_Test_Table, Count_Test, TestRowMap[static_cast<size_t>(item)], TargetGrid, ref);
}

// TestRowMap and the box items must keep the same length and order, so both are replaced here
// together. Clearing the box loses the selection; the caller sets the current index afterwards.
void TAddBlockPump_Form::FillTestList(const std::vector<int>& tests) {
    const QSignalBlocker block(Box_TestName);
    TestRowMap = tests;
    Box_TestName->clear();
    for (int t : tests) Box_TestName->addItem(Msg(AddBlock_Test_Table[t].Name_Test));
}

void TAddBlockPump_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come again, for example after the window was hidden; the set-up must run
    // once, or it would discard the user's choices.
    if (activated_) return;
    activated_ = true;
    FormShow();
    More_ButtonClick();
}

void TAddBlockPump_Form::FormShow() {
    // The texts must be loaded before Box_TestNameSelect: ShowTestSettings splits Box_Fam_str into
    // the dye roles, and LayoutStandardsGrid takes the column titles from TitulGrid_str.
    briefly_str = DialogText("briefly_str");
    in_Detail_str = DialogText("in_Detail_str");
    Box_Fam_str = DialogText("Box_Fam_str");
    TitulGrid_str = DialogText("TitulGrid_str");
    Specific_str = DialogText("Specific_str");
    IC_str = DialogText("IC_str");
    setWindowTitle(Msg(DialogText("Form_Caption")));
    // Switches the melting entry off in a shared table for as long as the dialog is open; done()
    // sets it back to 1.
    AnalysisItemEnabled[kMeltingAnalysisItem] = 0;
    Name_AddStandart->clear();
    Box_TestNameSelect();
    More_Button->setText(Msg(briefly_str));
    // showEvent calls More_ButtonClick next, which flips this to false, so the dialog opens in the
    // short view whatever the shown test did to the flag.
    detailed_ = true;
}

// Toggles between the short and the detailed view. The caption names the view the next click leads
// to. The flag must change before Box_AdditionalStandartClick, which uses it to show or hide the
// standards grid, and the size is adjusted after the visibility is settled.
void TAddBlockPump_Form::More_ButtonClick() {
    detailed_ = !detailed_;
    More_Button->setText(Msg(detailed_ ? briefly_str : in_Detail_str));
    DetailPanel->setVisible(detailed_);
    Box_AdditionalStandartClick();
    LayoutStandardsGrid();
    adjustSize();
}

// Refills the list for the chosen filter and selects its first test, even if that one is barred;
// OK and Apply are then disabled through TestAllowed. With no match the selection becomes -1, so
// ChosenTest() returns -1 and the handlers that depend on it return early, while the settings of
// the former test stay on screen.
void TAddBlockPump_Form::Type_TestClick(int filter) {
    FillTestList(FilterTests(AddBlock_Test_Table, Count_Test, filter));
    if (!TestRowMap.empty()) {
        {
            const QSignalBlocker block(Box_TestName);
            Box_TestName->setCurrentIndex(0);
        }
        LastTestItem = 0;
        Box_TestNameSelect();
        Ok_Button->setEnabled(TestAllowed);
        Apply_Button->setEnabled(TestAllowed);
        return;
    }
    Box_TestName->setCurrentIndex(-1);
    Ok_Button->setEnabled(false);
    Apply_Button->setEnabled(false);
    ShowWarning(QString(), Msg(DialogText("TypeTest_Absent_str")));
}

// Common path for a newly selected test. ShowTestSettings loads the controls first, because
// Box_TypePumpClick then reads the check marks and stores them in the working table.
void TAddBlockPump_Form::Box_TestNameSelect() {
    const int t = ChosenTest();
    if (t < 0) return;
    TestChangeable = AddBlock_Test_Table[t].Change_Test;
    Box_TypePump->setStyleSheet(TestChangeable ? "QListWidget { background: #ffffe1; }" : QString());
    ShowTestSettings(t);
    Box_TypePumpClick();
    LayoutStandardsGrid();
    // Has to come after Box_TypePumpClick, which enables both buttons as soon as one kind is
    // checked; in the reverse order a barred test could be added.
    TestAllowed = ItemAllowed(Box_TestName->currentIndex());
    Ok_Button->setEnabled(TestAllowed);
    Apply_Button->setEnabled(TestAllowed);
}

void TAddBlockPump_Form::Standart_GridSelectCell() {
    // The standards of a test that may not be changed are only shown: no cell is taken.
    if (TestChangeable) return;
    {
        const QSignalBlocker block(Standart_Grid);
        Standart_Grid->setCurrentCell(-1, -1);
        Standart_Grid->clearSelection();
    }
    // Takes the keyboard out of the grid, so the arrow keys cannot select another cell.
    Cancel_Button->setFocus();
}

// A test that may not be added is replaced by the last accepted entry before anything is shown.
// The settings are reloaded in both cases, which also discards unsaved count changes when the
// choice falls back.
void TAddBlockPump_Form::Box_TestNameCloseUp() {
    const std::optional<int> ref = frame_ ? BiocenoseReferenceTest(frame_->State) : std::nullopt;
    if (!TestMayBeAdded(AddBlock_Test_Table, Count_Test, ChosenTest(), TargetGrid, ref)) {
        const QSignalBlocker block(Box_TestName);
        Box_TestName->setCurrentIndex(LastTestItem);
    }
    LastTestItem = Box_TestName->currentIndex();
    Box_TestNameSelect();
    FocusDefault();
}

// Gives all five dye boxes the same list. The former selection is lost, so ShowTestSettings sets
// the roles after this call.
void TAddBlockPump_Form::SetRoleItems(const QStringList& items) {
    for (QComboBox* box : Box_Fluor) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
    }
}

// Loads the test t into the controls. t must be the selected test, because UpdateCountControls and
// Type_ANALYSISCloseUp, called from here, ask ChosenTest() again. The view v is computed once at
// the start, from the settings before those calls change anything.
void TAddBlockPump_Form::ShowTestSettings(int t) {
    const TEST_INFO& test = AddBlock_Test_Table[t];
    const BlockTestView v = DescribeTestForBlock(AddBlock_Test_Table, Count_Test, t);
    IsMultiTest = v.IsMultiTest;
    ComponentCount = v.ComponentCount;
    MultiTestIndex = v.MultiTestIndex;
    List_MultiTest->clear();
    for (size_t i = 0; i < v.Components.size(); ++i)
        List_MultiTest->addItem(QString(" %1.  ").arg(i + 1) + Msg(v.Components[i]));
    Group_MultiTest->setVisible(v.IsMultiTest);
    Label_MultiTest->setVisible(v.ShowTubesLabel);
    // The text is set even while the label is hidden, because PlaceTubeBlock parses the number of
    // tubes per sample out of it.
    Label_MultiTest->setText(QString("( x%1 )").arg(v.TubesPerSample));
    Label_MultiTest_Kplus->setVisible(v.ShowControlLabels);
    Label_MultiTest_Kminus->setVisible(v.ShowControlLabels);
    Label_MultiTest_Kplus->setText(QString("( x%1 )").arg(v.ControlFigure));
    Label_MultiTest_Kminus->setText(QString("( x%1 )").arg(v.ControlFigure));
    // An absent value means the test does not prescribe it, and the number already in the control
    // stays; NumSample below works the same way.
    if (v.NumCopySample) UpDown_NumCopySample->setValue(*v.NumCopySample);

    {
        const QSignalBlocker block(Type_ANALYSIS);
        // The box paints its placeholder only while no item is current.
        Type_ANALYSIS->setPlaceholderText(Msg(v.UnlistedKindName));
        Type_ANALYSIS->setCurrentIndex(v.AnalysisItem);
    }
    // Must precede the role and kind settings below: Type_ANALYSISCloseUp refills the dye boxes
    // and changes the standards mark, and the later lines then restore both from v.
    if (v.ChooseQualityReportForm)
        for (int i = AnalysisItemCount; i < Type_ANALYSIS->count(); ++i)
            if (Type_ANALYSIS->itemText(i).trimmed() == "quality") {
                Type_ANALYSIS->setCurrentIndex(i);
                Type_ANALYSISCloseUp();
                break;
            }

    // For two dye roles the names are listed in reverse: item 0 is Names_Mutation[1] and item 1 is
    // Names_Mutation[0].
    if (v.TwoDyeRoles)
        SetRoleItems({Msg(test.Names_Mutation[1]), Msg(test.Names_Mutation[0])});
    else
        SetRoleItems(QString::fromStdString(Box_Fam_str).split("\r\n", Qt::SkipEmptyParts));
    for (int c = 0; c < 5; ++c) {
        const QSignalBlocker block(Box_Fluor[c]);
        // A role beyond the list falls back to the last entry: role 4 in a list of two selects
        // item 1. An empty list gives -1, no selection.
        Box_Fluor[c]->setCurrentIndex(std::min(v.RoleItems[static_cast<size_t>(c)], Box_Fluor[c]->count() - 1));
        const std::string& dye = test.Name_Fluor[static_cast<size_t>(c)];
        static constexpr const char* kDefault[5] = {"Fam", "Hex", "Rox", "Cy5", "  Cy5.5"};
        PaintBox[c]->setText(TrimText(dye).empty() ? QString(kDefault[c]) : Msg(dye));
    }
    for (int k = 0; k < 4; ++k)
        Box_TypePump->item(k)->setCheckState(v.Kinds[static_cast<size_t>(k)] ? Qt::Checked : Qt::Unchecked);
    // Without ItemIsEnabled the user cannot toggle the mark, but code still can.
    Box_TypePump->item(1)->setFlags(v.StandardKindEnabled ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                                          : Qt::ItemIsUserCheckable);
    // Reads the check marks set just above, so it cannot move before them.
    UpdateCountControls();
    // A changed value runs UpDown_NumStandartClick at once, which puts default names and zeros
    // into empty cells. The grid is therefore filled after this, so that the test's own standards
    // replace them.
    UpDown_NumStandart->setValue(v.NumStandart);
    UpDown_NumCopyStandart->setValue(std::max(v.NumCopyStandart, 1));
    UpDown_NumKplus->setValue(v.NumKplus);
    UpDown_NumKminus->setValue(v.NumKminus);
    if (v.NumSample) UpDown_NumSample->setValue(*v.NumSample);

    // At least five rows are kept: 3 standards give five rows with the last two blank, 7 standards
    // give seven.
    Standart_Grid->setRowCount(std::max(v.NumStandart, 5));
    for (int j = 0; j < Standart_Grid->rowCount(); ++j) {
        const bool used = j < v.NumStandart;
        Standart_Grid->setItem(j, 0, new QTableWidgetItem(used ? Msg(test.Name_Standart[static_cast<size_t>(j)]) : QString()));
        Standart_Grid->setItem(
            j, 1, new QTableWidgetItem(used ? Msg(StandardConcentrationText(test.Conc_Standart[0][static_cast<size_t>(j)]))
                                            : QString()));
    }
    // The grid has just been filled with the concentrations of dye 0, so the dye box must show the
    // same dye.
    Fluor_standart->setCurrentIndex(0);
    {
        const QSignalBlocker block(Test_manual);
        Test_manual->setPlainText(Msg(test.Manual_Test));
    }
    // Such a test has no detailed view: an open one is closed and the button is locked until
    // another test is shown.
    if (v.FamilyKind) {
        if (detailed_) More_ButtonClick();
        More_Button->setEnabled(false);
    } else {
        More_Button->setEnabled(true);
    }
}

std::array<bool, 4> TAddBlockPump_Form::CheckedKinds() const {
    std::array<bool, 4> kinds{};
    for (int k = 0; k < 4; ++k) kinds[static_cast<size_t>(k)] = Box_TypePump->item(k)->checkState() == Qt::Checked;
    return kinds;
}

// Asks CountControlsFor what the checked kinds permit and applies the answer. The answer may also
// change the check marks, which are written back first.
void TAddBlockPump_Form::UpdateCountControls() {
    const int t = ChosenTest();
    if (t < 0) return;
    const CountControls c = CountControlsFor(AddBlock_Test_Table[t], CheckedKinds());
    for (int k = 0; k < 4; ++k)
        Box_TypePump->item(k)->setCheckState(c.Kinds[static_cast<size_t>(k)] ? Qt::Checked : Qt::Unchecked);
    auto enable = [this](const char* name, bool on) {
        if (auto* w = findChild<QWidget*>(name)) w->setEnabled(on);
    };
    for (const char* name : {"Label7", "Label8"}) enable(name, c.StandardsEnabled && c.StandardCountEnabled);
    Edit_NumStandart->setEnabled(c.StandardCountEnabled);
    UpDown_NumStandart->setEnabled(c.StandardCountEnabled);
    Edit_NumCopyStandart->setEnabled(c.StandardCopiesEnabled);
    UpDown_NumCopyStandart->setEnabled(c.StandardCopiesEnabled);
    Standart_Grid->setEnabled(c.StandardsEnabled);
    Fluor_standart->setEnabled(c.StandardsEnabled);
    Box_AdditionalStandart->setEnabled(c.StandardsFileEnabled);
    Open_AddStandart->setEnabled(c.StandardsFileEnabled);
    enable("Label5", c.SamplesEnabled);
    Edit_NumSample->setEnabled(c.SamplesEnabled);
    UpDown_NumSample->setEnabled(c.SamplesEnabled);
    enable("Label6", c.SampleCopiesEnabled);
    Edit_NumCopySample->setEnabled(c.SampleCopiesEnabled);
    UpDown_NumCopySample->setEnabled(c.SampleCopiesEnabled);
    enable("Label10", c.PositiveLabel);
    Edit_NumKplus->setEnabled(c.PositiveCount);
    UpDown_NumKplus->setEnabled(c.PositiveCount);
    enable("Label11", c.NegativeLabel);
    Edit_NumKminus->setEnabled(c.NegativeCount);
    UpDown_NumKminus->setEnabled(c.NegativeCount);
    enable("Label9", c.ControlsHeading);
}

// Stores the check marks in the low byte of Type_Pump and keeps the higher bits. Samples and
// negative controls give the mask 1 + 8 = 9, so 0x102 becomes 0x109. With no kind checked there is
// nothing to place, and both buttons are disabled.
void TAddBlockPump_Form::Box_TypePumpClick() {
    const int t = ChosenTest();
    if (t < 0) return;
    int mask = 0;
    const auto kinds = CheckedKinds();
    for (int k = 0; k < 4; ++k)
        if (kinds[static_cast<size_t>(k)]) mask |= 1 << k;
    TEST_INFO& test = AddBlock_Test_Table[t];
    test.Type_Pump = (test.Type_Pump & ~0xFF) | mask;
    Ok_Button->setEnabled(mask != 0);
    Apply_Button->setEnabled(mask != 0);
    UpdateCountControls();
}

// Applies the selected analysis type to the working test, then adjusts roles and standards to it.
void TAddBlockPump_Form::Type_ANALYSISCloseUp() {
    const int t = ChosenTest();
    if (t < 0) return;
    TEST_INFO& test = AddBlock_Test_Table[t];
    const int item = Type_ANALYSIS->currentIndex();
    // Entries from AnalysisItemCount upward are report forms, and they all take the code of the
    // last fixed type. With N fixed types, items N and N + 2 both map to N - 1. A fixed entry
    // switched off in AnalysisItemEnabled leaves the type unchanged, and -1 is rejected before the
    // table is indexed.
    const int fixed = std::min(item, AnalysisItemCount - 1);
    if (item >= 0 && (item >= AnalysisItemCount || AnalysisItemEnabled[static_cast<size_t>(fixed)]))
        test.Type_Analysis = AnalysisItemCodes[static_cast<size_t>(fixed)];
    const bool twoDyes = test.Type_Analysis == TestKind::SnpTwoDyes;
    if (twoDyes)
        SetRoleItems({Msg(test.Names_Mutation[1]), Msg(test.Names_Mutation[0])});
    else
        SetRoleItems(QString::fromStdString(Box_Fam_str).split("\r\n", Qt::SkipEmptyParts));
    // Two-dye tests take no standards, so the mark is cleared and locked. For the other types it
    // is set, except for item 0, where it is cleared but stays selectable.
    Box_TypePump->item(1)->setFlags(twoDyes ? Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    Box_TypePump->item(1)->setCheckState(item != 0 && !twoDyes ? Qt::Checked : Qt::Unchecked);
    Box_TypePumpClick();
}

// Fits rows, columns and the dye box to the current state. It must run again whenever the number
// of standards, the view or the window size set here changes.
void TAddBlockPump_Form::LayoutStandardsGrid() {
    const int n = UpDown_NumStandart->value();
    // From five standards up the row count is exact, and surplus rows are dropped with their text.
    // Below that the rows are left alone: stepping from 6 to 5 to 4 leaves five rows.
    if (n > 4) Standart_Grid->setRowCount(n);
    for (int r = 0; r < Standart_Grid->rowCount(); ++r) Standart_Grid->setRowHeight(r, 16);
    const int width = Standart_Grid->viewport()->width();
    // The column gets about half of the visible width but at least 40 pixels: 240 gives 117.
    Standart_Grid->setColumnWidth(0, std::max(width / 2 - 3, 40));
    const QStringList titles = QString::fromStdString(TitulGrid_str).split("\r\n");
    Standart_Grid->setHorizontalHeaderLabels({titles.value(0), titles.value(1)});
    // Uses the column width just set, so the box covers the first header cell exactly; raise()
    // keeps it above the header.
    Fluor_standart->setGeometry(0, 0, Standart_Grid->columnWidth(0), Standart_Grid->horizontalHeader()->height());
    Fluor_standart->raise();
}

// Grows the grid to the new number and completes only empty cells, so names and concentrations
// already shown survive. An added third row gets the common standard name followed by 3 and the
// concentration 0.
void TAddBlockPump_Form::UpDown_NumStandartClick() {
    const int n = UpDown_NumStandart->value();
    if (Standart_Grid->rowCount() < n) Standart_Grid->setRowCount(n);
    const QString name = Msg(CommonText("Standart_str"));
    for (int r = 0; r < n; ++r) {
        if (!Standart_Grid->item(r, 0)) Standart_Grid->setItem(r, 0, new QTableWidgetItem);
        if (!Standart_Grid->item(r, 1)) Standart_Grid->setItem(r, 1, new QTableWidgetItem);
        if (Standart_Grid->item(r, 0)->text().isEmpty()) Standart_Grid->item(r, 0)->setText(name + QString::number(r + 1));
        if (Standart_Grid->item(r, 1)->text().isEmpty()) Standart_Grid->item(r, 1)->setText("0");
    }
    LayoutStandardsGrid();
}

// Shows the stored concentrations of the chosen dye for the standards in use. This is more than
// display: PlaceTubeBlock sends the texts standing in column 1, so the dye shown last decides what
// is placed.
void TAddBlockPump_Form::Fluor_standartCloseUp() {
    const int t = ChosenTest();
    const int c = Fluor_standart->currentIndex();
    if (t < 0 || c < 0) return;
    for (int r = 0; r < UpDown_NumStandart->value() && r < Standart_Grid->rowCount(); ++r) {
        if (!Standart_Grid->item(r, 1)) Standart_Grid->setItem(r, 1, new QTableWidgetItem);
        Standart_Grid->item(r, 1)->setText(
            Msg(StandardConcentrationText(AddBlock_Test_Table[t].Conc_Standart[static_cast<size_t>(c)][static_cast<size_t>(r)])));
    }
    FocusDefault();
}

// Switches between counts entered here and standards from a file. More_ButtonClick calls it too,
// since the grid is visible only in the detailed view and without a file.
void TAddBlockPump_Form::Box_AdditionalStandartClick() {
    const bool fromFile = Box_AdditionalStandart->isChecked();
    // PlaceTubeBlock requires a non-empty label, so clearing it puts the earlier file out of use
    // even though AddStandardFile keeps the path; after checking the box again, a file has to be
    // chosen anew.
    if (!fromFile) Name_AddStandart->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{Name_AddStandart, Bevel1, Open_AddStandart}) w->setVisible(fromFile);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_NumStandart, UpDown_NumStandart, Edit_NumCopyStandart,
                                                      UpDown_NumCopyStandart})
        w->setVisible(!fromFile);
    for (const char* name : {"Label7", "Label8"})
        if (auto* l = findChild<QWidget*>(name)) l->setVisible(!fromFile);
    Standart_Grid->setVisible(!fromFile && detailed_);
    Fluor_standart->setVisible(!fromFile && detailed_);
}

void TAddBlockPump_Form::Open_AddStandartClick() {
    // The dialog component is prepared before the hook runs, because the default hook reads title,
    // folder and filter from it.
    OpenDialog_add->SetTitle(Msg(DialogText("AddStandart_str")));
    OpenDialog_add->SetFilter(Msg(DialogText("ResultRT_str")));
    OpenDialog_add->SetInitialDir(Msg(MainForm().ResultDir));
    const std::string file = ChooseStandardsFile ? ChooseStandardsFile() : std::string();
    // A cancelled choice leaves the previously chosen file and its label in place.
    if (file.empty()) return;
    AddStandardFile = file;
    // The label may hold a path shortened in the middle, so it is used only as a sign that a file
    // was chosen; the full path is in AddStandardFile.
    Name_AddStandart->setText(
        Name_AddStandart->fontMetrics().elidedText(Msg(file), Qt::ElideMiddle, std::max(Name_AddStandart->width(), 200)));
}

// Turns the controls into a request and has the block written to the frame's protocol. Returns
// false without a frame or when the block is refused, and the callers then keep the dialog open.
bool TAddBlockPump_Form::PlaceTubeBlock() {
    if (!frame_) return false;
    TubeBlockRequest req;
    req.Test = ChosenTest();
    const auto kinds = CheckedKinds();
    req.Samples = kinds[0];
    req.Standards = kinds[1];
    req.PositiveControls = kinds[2];
    req.NegativeControls = kinds[3];
    req.NumSample = UpDown_NumSample->value();
    req.NumCopySample = UpDown_NumCopySample->value();
    req.NumStandart = UpDown_NumStandart->value();
    req.NumCopyStandart = UpDown_NumCopyStandart->value();
    req.NumKplus = UpDown_NumKplus->value();
    req.NumKminus = UpDown_NumKminus->value();
    req.TubesPerSample = FirstNumber(Label_MultiTest->text());
    req.IsMultiTest = IsMultiTest;
    req.ComponentCount = ComponentCount;
    req.MultiTestIndex = MultiTestIndex;
    const int t = req.Test;
    if (t >= 0) req.Components = SplitLines(AddBlock_Test_Table[t].Multi_Text);
    // All conditions are needed: the box is checked and enabled, a file was chosen since it was
    // last checked, and that file still exists at this moment. Otherwise the placement is told to
    // use the standards entered here.
    req.StandardsFileUsed = Box_AdditionalStandart->isChecked() && Box_AdditionalStandart->isEnabled() &&
                            !Name_AddStandart->text().trimmed().isEmpty() && !AddStandardFile.empty() &&
                            std::filesystem::exists(std::filesystem::u8path(AddStandardFile));
    req.StandardsFile = AddStandardFile;
    // Every row is sent, blank ones as empty strings, so that the position in the vector stays the
    // row number.
    for (int r = 0; r < Standart_Grid->rowCount(); ++r)
        req.StandardConcTexts.push_back(Standart_Grid->item(r, 1) ? Standart_Grid->item(r, 1)->text().toStdString()
                                                                  : std::string());
    // Positional initialisation: the order must match the fields of TubeBlockTexts.
    req.Texts = {CommonText("Sample_str"),     CommonText("Standart_str"),  CommonText("ControlPlus_str"),
                 CommonText("ControlMinus_str"), CommonText("Attention_str"), DialogText("AmountPump_str")};
    // The qualified name is needed because inside the class PlaceTubeBlock means this method.
    const TubeBlockResult result =
        lumora::PlaceTubeBlock(frame_->State, AddBlock_Test_Table, Count_Test, req, frame_->ProbeLayout());
    // Taken over before the availability check below, which depends on the grid.
    TargetGrid = result.TargetGrid;
    frame_->RefreshView();
    frame_->Page_ProtocolChange();
    if (result.Refused) {
        // A refusal without a message stays silent; the caller still sees false.
        if (!result.Message.empty()) ShowWarning(Msg(result.Caption), Msg(result.Message));
        return false;
    }
    // The placed block can change which tests fit the protocol, so the selected one is checked
    // again.
    TestAllowed = ItemAllowed(Box_TestName->currentIndex());
    Box_TestName->update();
    return true;
}

// After an Apply the block is already in the protocol, so OK only closes; placing it again would
// double the tubes. A refused block leaves the dialog open for other numbers.
void TAddBlockPump_Form::Ok_ButtonClick() {
    if (!Applied) {
        if (!PlaceTubeBlock()) return;
        BlockAdded = true;
    }
    accept();
}

void TAddBlockPump_Form::Apply_ButtonClick() {
    if (!PlaceTubeBlock()) return;
    // Apply reports the addition to the frame itself because the dialog stays open; OK signals it
    // through BlockAdded and the dialog result instead.
    if (frame_) frame_->AfterTestsAdded();
    Applied = true;
    Ok_Button->setEnabled(TestAllowed);
    Apply_Button->setEnabled(TestAllowed);
}

// Does not take back blocks already placed with Apply.
void TAddBlockPump_Form::Cancel_ButtonClick() {
    BlockAdded = false;
    reject();
}

// Accept and reject both end here, so the shared melting entry is restored on either path; closed_
// limits that to the first call.
void TAddBlockPump_Form::done(int result) {
    if (!closed_) {
        closed_ = true;
        AnalysisItemEnabled[kMeltingAnalysisItem] = 1;
    }
    // BlockAdded decides the result, not the button: while it is false, an accept is reported as
    // Rejected, and while it is true the result is Accepted.
    QDialog::done(BlockAdded ? QDialog::Accepted : (result == QDialog::Accepted ? QDialog::Rejected : result));
}

// A disabled button cannot take the focus, so Cancel gets it when the test is barred.
void TAddBlockPump_Form::FocusDefault() {
    if (Ok_Button->isEnabled())
        Ok_Button->setFocus();
    else
        Cancel_Button->setFocus();
}

}  // namespace lumora
