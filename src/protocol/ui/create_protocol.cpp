/*
 * Builds the protocol page and drives it: the constructor creates the widgets, connects them and
 * sizes the grids, and from then on handlers change State and the views are redrawn from it
 * through RefreshView. The protocol moves between State and one of two stores, the arrays of the
 * next run or those of the opened analysed run, with ProtocolTarget telling which one the page was
 * last matched with. Undo snapshots are taken when a button is pressed, before its click handler
 * changes State. Rows name their tests by index in the global Test_Table, so after the table is
 * read or exchanged FollowTestTable has to renumber State, Undo and NextRunArrays before those
 * indexes are used again.
 */
#include "protocol/ui/create_protocol.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPalette>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/program_text.h"
#include "protocol/plate_placement.h"
#include "protocol/plate_type.h"
#include "protocol/protocol_editing.h"
#include "protocol/protocol_texts.h"
#include "protocol/protocol_view.h"
#include "protocol/test_numbers.h"
#include "protocol/tube_preferences.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/table_test_form.h"
#include "protocol/ui/plate_print_form.h"
#include "protocol/ui/multitest_form.h"
#include "protocol/ui/grid_views.h"
#include "protocol/ui/protocol_icons.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/qt_text_width.h"
#include "shell/wait_window.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

namespace {

using ui::Named;

// The fixed size policy is a starting value: BuildControls replaces it with an expanding one for
// the eight editing buttons so that they fill their grid cells.
QToolButton* ToolButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = Named(new QToolButton(parent), name);
    b->setText(U(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// A typed character that code page 1251 cannot hold would be a "?" in the run's file: the
// grids' name cells refuse it, as the test editor's names do.
bool HeldBy1251(QChar key) { return ui::HeldByCodePage(QString(key)); }

}  // namespace

// Returns the global table itself and not a snapshot, so an index or reference taken from it may
// mean another test after the table has been read again.
const TestTable& TCreate_Protocol::Tests() { return Test_Table; }
int TCreate_Protocol::TestCount() { return Count_Test; }

// The order of the steps matters. The grids need the group boxes from BuildControls as parents,
// ConnectHandlers needs all the widgets to exist, and ApplyPlateGeometry ends in FrameResize,
// which measures both grids and the plate tools. RefreshView comes last, when State has its texts
// and plate.
TCreate_Protocol::TCreate_Protocol(QWidget* parent) : QWidget(parent), State(CurrentPlateGeometry()) {
    setObjectName("Create_Protocol1");
    ui::MarkAsFrame(this);
    // The message boxes go through replaceable functions, set first so that any later step can
    // already report something. Both block until the user closes the box.
    ShowWarning = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };
    ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    BuildControls();
    BuildGrids();
    BuildPlateTools();
    ConnectHandlers();
    InstallPainters();
    SetBuiltInTexts();
    ApplyPlateGeometry();
    // The hook lies outside this object and holds a plain pointer to it, so the destructor has to
    // take it back. It reads column 0 of the page now shown and gives an empty string for a line
    // outside that grid.
    SetProtocolCellReader([this](int line) -> std::string {
        const StringGrid& g = State.Visible();
        return line >= 0 && line < g.RowCount() ? g.Cell(0, line) : std::string();
    });
    RefreshView();
}

TCreate_Protocol::~TCreate_Protocol() {
    // Clears the reader set by the constructor; left in place, it would call into a destroyed
    // frame.
    SetProtocolCellReader({});
    // Leaving the number field (its focus goes while the children are destroyed) must not
    // reach the half-destroyed frame.
    Edit_NumProtocol->disconnect(this);
}

// Lays out the head row, then the sample box on the left and a column of tools, plate and bottom
// buttons on the right. Nothing is connected yet, so the values preset here start no handler.
void TCreate_Protocol::BuildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    Type_Protocol = Named(new QGroupBox(U("Протокол"), this), "Type_Protocol");
    auto* head = new QHBoxLayout(Type_Protocol);
    auto* numLabel = Named(new QLabel(U("Номер протокола:"), Type_Protocol), "Label2");
    Edit_NumProtocol = Named(new QLineEdit(U("0"), Type_Protocol), "Edit_NumProtocol");
    Edit_NumProtocol->setMaximumWidth(140);
    Edit_NumProtocol->setValidator(new ui::CodePageValidator(Edit_NumProtocol));
    UpDown_NumProtocol = Named(new ui::StepButtons(Type_Protocol), "UpDown_NumProtocol");
    UpDown_NumProtocol->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDown_NumProtocol->setFixedWidth(18);
    auto* operatorLabel = Named(new QLabel(U("Оператор:"), Type_Protocol), "Label3");
    Box_NameOperator = Named(new QComboBox(Type_Protocol), "Box_NameOperator");
    Box_NameOperator->setMinimumWidth(160);
    Label4 = Named(new QLabel(U("Дата:"), Type_Protocol), "Label4");
    Label_Date = Named(new QLabel(QDate::currentDate().toString("d.MM.yyyy"), Type_Protocol), "Label_Date");
    Type_ANALYSIS = Named(new QComboBox(Type_Protocol), "Type_ANALYSIS");
    // Created hidden. SaveProtocolToArrays moves it to State.TypeAnalysisItem when the box has an
    // item with that index.
    Type_ANALYSIS->hide();
    head->addWidget(numLabel);
    head->addWidget(Edit_NumProtocol);
    head->addWidget(UpDown_NumProtocol);
    head->addSpacing(16);
    head->addWidget(operatorLabel);
    head->addWidget(Box_NameOperator);
    head->addStretch(1);
    head->addWidget(Label4);
    head->addWidget(Label_Date);
    root->addWidget(Type_Protocol);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    Protocol_Table = Named(new QGroupBox(U("Образцы"), this), "Protocol_Table");
    // Stretch 0 against 1 for the right column: the sample box keeps the fixed width FrameResize
    // gives its grid, and the spare width goes to the tools and the plate.
    body->addWidget(Protocol_Table, 0);
    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    // Kept because FrameResize subtracts the minimum width of this column before it decides how
    // wide the sample grid may be.
    toolsColumn_ = right;

    Protocol_Tools = Named(new QGroupBox(U("Редактирование протокола"), this), "Protocol_Tools");
    auto* tools = new QGridLayout(Protocol_Tools);
    Add_Button = ToolButton(Protocol_Tools, "Add_Button", "Добавить тест");
    AddGroup_Button = ToolButton(Protocol_Tools, "AddGroup_Button", "Группа тестов");
    AddRow_Button = ToolButton(Protocol_Tools, "AddRow_Button", "Добавить строку");
    DeleteRow_Button = ToolButton(Protocol_Tools, "DeleteRow_Button", "Удалить строку");
    DeleteAll_Button = ToolButton(Protocol_Tools, "DeleteAll_Button", "Очистить протокол");
    UnDo_Button = ToolButton(Protocol_Tools, "UnDo_Button", "Отменить");
    Import_Protocol = ToolButton(Protocol_Tools, "Import_Protocol", "Импорт");
    MultiTest_Protocol = ToolButton(Protocol_Tools, "MultiTest_Protocol", "Мультитест");
    Bevel1 = Named(new QFrame(Protocol_Tools), "Bevel1");
    Bevel1->setFrameShape(QFrame::VLine);
    Add_style = Named(new ui::RadioGroup(Protocol_Tools), "Add_style");
    Add_style->setTitle(U("Вставка"));
    Add_style->SetItems({U("до"), U("после")});
    // The handler that copies the choice into State.AddStyle is connected later, so this preset
    // does not reach State and has to agree with State's own initial value. The same holds for
    // Format_style and State.FormatStyle.
    Add_style->SetItemIndex(1);
    Format_style = Named(new ui::RadioGroup(Protocol_Tools), "Format_style");
    Format_style->setTitle(U("Формат"));
    Format_style->SetItems({U("Обычный"), U("Научный")});
    Format_style->SetItemIndex(0);
    QToolButton* const order[] = {Add_Button, AddGroup_Button, AddRow_Button, DeleteRow_Button,
                                  DeleteAll_Button, UnDo_Button, MultiTest_Protocol, Import_Protocol};
    // Two buttons to a row, filled left to right: index 5, UnDo_Button, lands in row 5 / 2 = 2,
    // column 5 % 2 = 1. The bound 8 is the length of the array above, and the bevel beside it
    // spans the four rows this gives.
    for (int i = 0; i < 8; ++i) {
        QToolButton* b = order[i];
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tools->addWidget(b, i / 2, i % 2);
    }
    tools->addWidget(Bevel1, 0, 2, 4, 1);
    // The format choice lies under the insert choice, each with its items side by side, so that
    // the tools leave the sample grid the width of all its columns.
    for (ui::RadioGroup* choice : {Add_style, Format_style})
        if (auto* items = qobject_cast<QBoxLayout*>(choice->layout())) {
            items->setDirection(QBoxLayout::LeftToRight);
            items->setContentsMargins(6, 2, 6, 2);
        }
    tools->addWidget(Add_style, 0, 3, 2, 1);
    tools->addWidget(Format_style, 2, 3, 2, 1);
    // With a Maximum height the tools take no more than they need, and the plate box, added with
    // stretch 1, gets the rest of the column.
    Protocol_Tools->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    right->addWidget(Protocol_Tools);
    // There is nothing to take back until UnDo_MouseDown has stored a first snapshot.
    UnDo_Button->setEnabled(false);

    Pump_Position = Named(new QGroupBox(U("Планшет"), this), "Pump_Position");
    Pump_Position->setMinimumHeight(260);
    right->addWidget(Pump_Position, 1);

    auto* bottom = new QHBoxLayout;
    TypeProtocol = Named(new QComboBox(this), "TypeProtocol");
    // The item index is used directly as the plate kind by TypeProtocolChange and
    // ApplyPlateGeometry, so the items must keep the order of kPlateKindNames. Adding the first
    // item changes the current index, which is harmless here because the handler is not connected
    // yet.
    for (const char* name : kPlateKindNames) TypeProtocol->addItem(name);
    ReloadTests = ToolButton(this, "ReloadTests", "Тесты");
    ReloadTests->setToolTip(U("Перезагрузка списка тестов"));
    RD_MySQL = ToolButton(this, "RD_MySQL", "RD");
    WR_MySQL = ToolButton(this, "WR_MySQL", "WR");
    RD_MySQL->hide();
    WR_MySQL->hide();
    Apply_Button = Named(new QPushButton(U("Применить"), this), "Apply_Button");
    Cancel_Button = Named(new QPushButton(U("Отменить изменения"), this), "Cancel_Button");
    Apply_Button->setEnabled(false);
    bottom->addWidget(TypeProtocol);
    bottom->addWidget(ReloadTests);
    bottom->addStretch(1);
    bottom->addWidget(Apply_Button);
    bottom->addWidget(Cancel_Button);
    right->addLayout(bottom);

    PopupMenu_ClipBoard = Named(new QMenu(this), "PopupMenu_ClipBoard");
    Copy_Item = PopupMenu_ClipBoard->addAction(U("Копировать "));
    Copy_Item->setObjectName("Copy_Item");
    Paste_Item = PopupMenu_ClipBoard->addAction(U("Вставить"));
    Paste_Item->setObjectName("Paste_Item");
    CopyBlock_Item = PopupMenu_ClipBoard->addAction("Copy Block");
    CopyBlock_Item->setObjectName("CopyBlock_Item");
    for (QAction* a : {Copy_Item, Paste_Item, CopyBlock_Item}) a->setEnabled(false);
    PopupMenu_ClipBoard->addSeparator();
    IncrementDigital_Item = PopupMenu_ClipBoard->addAction(U("Инкремент цифровой информации"));
    IncrementDigital_Item->setObjectName("IncrementDigital_Item");
    IncrementDigital_Item->setCheckable(true);
    IncrementDigital_Item->setChecked(true);

    // The boxes report their Enter and Leave events to eventFilter, which highlights the one under
    // the cursor.
    for (QGroupBox* box : {Type_Protocol, Protocol_Table, Protocol_Tools, Pump_Position}) box->installEventFilter(this);
}

// Creates the two protocol grids on sheets whose tabs are hidden, so the user has no tab to click
// and the page is switched by code. The sheets are added in the order of State's page indexes:
// CurRow[0] belongs to Grid_Protocol and CurRow[1] to Biocenose_Protocol.
void TCreate_Protocol::BuildGrids() {
    auto* layout = new QVBoxLayout(Protocol_Table);
    layout->setContentsMargins(2, 2, 2, 2);
    Page_Protocol = Named(new QTabWidget(Protocol_Table), "Page_Protocol");
    Page_Protocol->tabBar()->hide();
    Main_Sheet = Named(new QWidget, "Main_Sheet");
    Biocenose_Sheet = Named(new QWidget, "Biocenose_Sheet");
    Page_Protocol->addTab(Main_Sheet, U("Протокол"));
    Page_Protocol->addTab(Biocenose_Sheet, U("Биоценоз"));
    layout->addWidget(Page_Protocol);

    Grid_Protocol = Named(new ui::ProtocolGridView(GridCol::Count, Main_Sheet), "Grid_Protocol");
    (new QVBoxLayout(Main_Sheet))->addWidget(Grid_Protocol);
    Main_Sheet->layout()->setContentsMargins(0, 0, 0, 0);
    Biocenose_Protocol = Named(new ui::ProtocolGridView(BioCol::Count, Biocenose_Sheet), "Biocenose_Protocol");
    (new QVBoxLayout(Biocenose_Sheet))->addWidget(Biocenose_Protocol);
    Biocenose_Sheet->layout()->setContentsMargins(0, 0, 0, 0);
    // Row 0 is the header in this numbering, as in State, where protocol rows start at 1. The
    // table widget counts its rows without the header, which is why handlers add 1 to a widget row
    // before storing it.
    Grid_Protocol->SetRowHeight(0, kHeaderRowHeight);
    Biocenose_Protocol->SetRowHeight(0, kHeaderRowHeight);
    for (ui::ProtocolGridView* grid : {Grid_Protocol, Biocenose_Protocol}) {
        QFont f = grid->font();
        f.setPointSize(8);
        grid->setFont(f);
        grid->horizontalHeader()->setFont(f);
    }

    // The drop-downs are children of the viewport, so they are placed in the same coordinates as
    // the cells they cover. They stay hidden until a cell needs one.
    Pump_Type = Named(new QComboBox(Grid_Protocol->viewport()), "Pump_Type");
    Fluor_Type = Named(new QComboBox(Grid_Protocol->viewport()), "Fluor_Type");
    Test_Type = Named(new QComboBox(Grid_Protocol->viewport()), "Test_Type");
    for (QComboBox* box : {Pump_Type, Fluor_Type, Test_Type}) box->hide();

    // A child of the grid and not of its viewport, because it lies over the column header.
    // PlaceChannelButtons therefore adds the frame width to its position.
    Panel_FluorConc = Named(new QWidget(Grid_Protocol), "Panel_FluorConc");
    Tool_FluorConc = Named(new QWidget(Panel_FluorConc), "Tool_FluorConc");
    auto* concLayout = new QHBoxLayout(Tool_FluorConc);
    concLayout->setContentsMargins(0, 0, 0, 0);
    concLayout->setSpacing(0);
    (new QHBoxLayout(Panel_FluorConc))->addWidget(Tool_FluorConc);
    Panel_FluorConc->layout()->setContentsMargins(0, 0, 0, 0);
    static constexpr const char* kConcNames[5] = {"ToolConc_0", "ToolConc_1", "ToolConc_2", "ToolConc_3", "ToolConc_4"};
    for (int c = 0; c < 5; ++c) {
        ToolConc[c] = Named(new QToolButton(Tool_FluorConc), kConcNames[c]);
        ToolConc[c]->setCheckable(true);
        // Auto-exclusive buttons work as one group among siblings, and these five are alone in
        // Tool_FluorConc. Checking one by code thus releases the others, which ToolConc_Click
        // relies on to return to the former channel.
        ToolConc[c]->setAutoExclusive(true);
        ToolConc[c]->setIcon(ui::ProtocolIcon(ChannelHeaderIcon(c, true)));
        ToolConc[c]->setIconSize(QSize(9, 9));
        ToolConc[c]->setFixedSize(16, 14);
        ToolConc[c]->setProperty("Tag", c);
        concLayout->addWidget(ToolConc[c]);
    }
    ToolConc[0]->setChecked(true);
    static constexpr const char* kHeaderNames[5] = {"Image_Button_0", "Image_Button_1", "Image_Button_2",
                                                    "Image_Button_3", "Image_Button_4"};
    for (int c = 0; c < 5; ++c) {
        ChannelHeaderButtons[c] = Named(new QToolButton(Grid_Protocol), kHeaderNames[c]);
        // PlaceChannelButtons subtracts 9 from the header height and 10 from the column's right
        // edge to fit this size into the corner; a change of size has to be made there too.
        ChannelHeaderButtons[c]->setFixedSize(9, 9);
        ChannelHeaderButtons[c]->setArrowType(Qt::DownArrow);
        ChannelHeaderButtons[c]->setAutoRaise(true);
        ChannelHeaderButtons[c]->setCursor(Qt::PointingHandCursor);
        ChannelHeaderButtons[c]->setProperty("Tag", c);
    }
}

// The plate box has no layout: these widgets are only created here, and FrameResize computes the
// position of the grid and of the tools around it.
void TCreate_Protocol::BuildPlateTools() {
    Grid_Plate = Named(new ui::PlateGridView(Pump_Position), "Grid_Plate");
    Auto_Fill = Named(new QCheckBox(U("   Автозаполнение"), Pump_Position), "Auto_Fill");
    Auto_Fill->setChecked(true);
    Free_Order = Named(new QCheckBox(U("\"Свободное\" заполнение"), Pump_Position), "Free_Order");
    Free_Order->setEnabled(false);
    Order_Pump = ToolButton(Pump_Position, "Order_Pump", "||||");
    Order_Pump->setCheckable(true);
    Order_Pump->setChecked(true);
    Label1 = Named(new QLabel(U("Порядок заполнения"), Pump_Position), "Label1");
    Delete_GridPlate = ToolButton(Pump_Position, "Delete_GridPlate", "Очистить");
    Delete_GridPlate->setEnabled(false);
    LocateColor_GridPlate = ToolButton(Pump_Position, "LocateColor_GridPlate", "Раскраска пробирок");
    LocateColor_GridPlate->setCheckable(true);
    LocateColor_GridPlate->hide();
    View_Plate = ToolButton(Pump_Position, "View_Plate", "Печать");
    PlateHintLabel = Named(new QLabel(Grid_Plate->viewport()), "PlateHintLabel");
    QFont hint("Times New Roman", 10);
    hint.setBold(true);
    PlateHintLabel->setFont(hint);
    PlateHintLabel->hide();
    // The label lies inside the plate's viewport. Without this attribute it would take the mouse
    // events under it, and the plate's own move and press handlers would miss them.
    PlateHintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The order of the items is part of their meaning: the index of the chosen item is what
// Pump_TypeCloseUp and Fluor_TypeCloseUp receive, and TubeTypeOfItem turns an index of Pump_Type
// into a tube type. A translation may change the words but not the order.
void TCreate_Protocol::SetBuiltInTexts() {
    SetLanguageTexts(BuiltInProtocolLanguage());
    const QSignalBlocker b1(Pump_Type), b2(Fluor_Type);
    Pump_Type->clear();
    Pump_Type->addItems({U("     Образец"), U("     Стандарт"), U("        Контроль+"), U("        Контроль-")});
    Fluor_Type->clear();
    Fluor_Type->addItems({U("Специфика"), U("ВК"), U("отсутствует")});
}

// The title and hint lists are emptied before they are filled, so the method can run again for
// another language. LocalizeMessages does so, first with the built-in texts and then with those of
// the file.
void TCreate_Protocol::SetLanguageTexts(const ProtocolLanguage& texts) {
    State.Texts = texts.Texts;
    GridTitles.clear();
    GridHints.clear();
    for (const auto& t : texts.GridTitles) GridTitles << Text(t);
    for (const auto& h : texts.GridHints) GridHints << Text(h);
}

void TCreate_Protocol::LocalizeMessages(const std::filesystem::path& languageFile) {
    // The built-in texts and items first, so that the frame's section of the language file
    // (its drop-down items among them) has the last word over them.
    SetBuiltInTexts();
    ui::LocalizeForm(this, languageFile);
    const ProtocolLanguage texts = LoadProtocolLanguage(languageFile);
    // When the file gave no protocol texts, the built-in ones set at the top stay in force.
    if (texts.FromFile) {
        SetLanguageTexts(texts);
        Add_style->setTitle(Text(texts.AddStyleCaption));
        Format_style->setTitle(Text(texts.FormatStyleCaption));
    }
    // SetBuiltInTexts has just cleared the items and their icons with them, so the icons are set
    // anew for the current language. The item count is tested besides the four tube kinds because
    // localizing may have replaced the items.
    for (int i = 0; i < Pump_Type->count() && i < 4; ++i)
        Pump_Type->setItemIcon(i, ui::ProtocolIcon(TubeTypeIcon(TubeTypeOfItem(i), ID_Lang)));
    RefreshView();
}

// Takes the names of the wells and notices on the way that the plate has changed, since the names
// come with a new plate.
void TCreate_Protocol::SetWellNames(const std::vector<std::string>& names) {
    wellNames_ = names;
    const PlateGeometry plate = CurrentPlateGeometry();
    // Both numbers are compared because equal tube counts do not mean equal plates: 48 tubes in 6
    // rows of 8 and 48 in 4 rows of 12 differ only in PlateRows.
    if (plate.TubeCount != State.Plate.TubeCount || plate.PlateRows != State.Plate.PlateRows) {
        // A protocol laid out for another plate cannot stand on this one.
        DeleteAll_ButtonClick();
        ApplyPlateGeometry();
    }
    // Runs over the whole capacity and not just the given names, so that a shorter list leaves no
    // names of the former plate behind. Names past the capacity remain in wellNames_ but do not
    // enter State.
    for (int i = 0; i < kProtocolCapacity; ++i)
        State.Plate_WellName[i] = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
}

std::vector<std::string> TCreate_Protocol::WellNames() const { return wellNames_; }

// An item's index equals the test's index in Test_Table, so no test may be skipped or sorted here.
// The signals are blocked because clearing and filling the box changes its current item.
void TCreate_Protocol::FillTestList() {
    const QSignalBlocker block(Test_Type);
    Test_Type->clear();
    for (int i = 0; i < Count_Test && i < MaxTests; ++i) Test_Type->addItem(Text(Test_Table[i].Name_Test));
}

// Keeps test numbers true after Test_Table changed. heldTests_ lists the identities the present
// numbers refer to; a map from that list to the identities now in the table renumbers what the
// page holds. There are two sets of tests, the laboratory's and an opened run's, and the set not
// in the table waits in asideTests_ with its undo steps in asideUndo_. With shownProtocol false
// the page, its target excepted, is left alone. The user is told the names of tests that found no
// match.
void TCreate_Protocol::FollowTestTable(bool shownProtocol) {
    const HeldTests holds = KeptTests().TableHolds;
    std::vector<std::string> now = TestIdentities(Test_Table, Count_Test);
    // On the first call no earlier numbering is known, so the present table is recorded as the
    // starting point and nothing is renumbered.
    if (!heldTests_) {
        heldTests_ = std::move(now);
        heldKind_ = holds;
        return;
    }
    std::vector<std::string> absent;
    bool shownFollowed = false;
    if (holds != heldKind_) {
        // The other set of tests is in the table now: the undo steps (and, with the laboratory's,
        // the next run's arrays) that name it come back, those of the set left go aside.
        const TestNumberMap shown(*heldTests_, now);
        // The undo steps travel together with the identities their numbers refer to, so both are
        // swapped. The map for the shown protocol had to be built before, since it needs the list
        // that goes aside here.
        std::swap(Undo, asideUndo_);
        std::swap(heldTests_, asideTests_);
        heldKind_ = holds;
        // A set that comes into the table for the first time has no list waiting. Taking the
        // present one makes the later map an unchanged one.
        if (!heldTests_) heldTests_ = now;
        if (holds == HeldTests::Laboratory) {
            // The opened run's protocol stays on the page for the next run, by its tests' names.
            if (shownProtocol) {
                // The protocol on the page still carries the numbers of the run's tests, so it is
                // translated with the map made before the swap. Tests the laboratory lacks are
                // collected apart from the later ones because they are reported with a text of
                // their own.
                FollowedTestNumbers followed;
                FollowTestNumbers(shown, State, followed);
                absent = std::move(followed.Gone);
            }
            ProtocolTarget = kTargetNextRun;
        } else if (shownProtocol && AnalysisFrame) {
            // The analysis step shows the analysed run's own protocol.
            LoadProtocolFromArrays(kTargetAnalysis);
        }
        // The page now has numbers of the new table. Passing it through the second map as well
        // would translate it twice and could point its rows at other tests.
        shownFollowed = true;
    }
    // The old list is moved into the map, so heldTests_ must not be read until the next line has
    // given it the new one.
    const TestNumberMap map(std::move(*heldTests_), now);
    heldTests_ = std::move(now);
    FollowedTestNumbers followed;
    if (!map.Unchanged()) {
        // NextRunArrays are numbered by the laboratory's tests, so they are translated only while
        // that set is in the table. While a run's tests are there, the arrays wait unchanged and
        // catch up through asideTests_ once the laboratory's set returns.
        if (heldKind_ == HeldTests::Laboratory) {
            if (shownProtocol && !shownFollowed) FollowTestNumbers(map, State, followed);
            FollowTestNumbers(map, Undo, followed);
            FollowTestNumbers(map, NextRunArrays, kProtocolCapacity, followed);
        } else {
            // Another run's tests: its undo steps were made on the protocol of the run before.
            Undo.Clear();
        }
    }
    // The steps may have been exchanged for the other set's or cleared, so the button is set from
    // the count and not left as it was.
    UnDo_Button->setEnabled(Undo.UndoCount > 0);
    if (shownProtocol) {
        RefreshView();
        UpdateApplyButton();
    }
    TellTestsNotKept(State.Texts.RunTestsAbsent_str, absent);
    TellTestsNotKept(State.Texts.TestsGone_str, followed.Gone);
}

// Shows one message with the names joined by commas, so tests A and B appear as "A, B". An empty
// list shows nothing, which lets callers pass their result without testing it.
void TCreate_Protocol::TellTestsNotKept(const std::string& text, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    ShowMessage(QMessageBox::Warning, Text(MainForm().Messages.Attention_str), Text(FormatMessage(text, list)));
}

// Gives the opened run the laboratory's current tests. The laboratory's set is put into the table
// and read from its file, the run's arrays are renumbered from the run's old tests to those just
// read, and the table is then declared to be the run's set again. The steps cannot be reordered,
// as each FollowTestTable call compares the table with what the call before it recorded.
void TCreate_Protocol::TakeLaboratoryTestsIntoRun() {
    TestsAside& kept = KeptTests();
    // The run's tests go aside, so that the read below follows the laboratory's numbers only.
    HoldTests(HeldTests::Laboratory, Test_Table, Count_Test, kept);
    // This call puts the run's identities into asideTests_, from which the map below is made.
    FollowTestTable();
    ReadTestsFile();
    // With no opened run to convert, the work ends here and the laboratory's tests stay in the
    // table.
    if (!AnalysisFrame || !asideTests_) return;
    // The run's tubes name the tests just read, by name and version; a tube whose test the
    // laboratory lacks leaves the run's protocol.
    const TestNumberMap map(*asideTests_, TestIdentities(Test_Table, Count_Test));
    // The run's own tube count is used and not that of the page's plate, because the two may
    // differ, as PageFitsOpenedRun allows for.
    const int tubes = AnalysisFrame->TubeCount;
    ProtocolArrays arrays = ReadAnalysisArrays(*AnalysisFrame);
    FollowedTestNumbers followed;
    FollowTestNumbers(map, arrays, tubes, followed);
    StoreAnalysisArrays(arrays, *AnalysisFrame, tubes, {});
    // A copy of the freshly read tests is kept before the table is marked as the opened run's, so
    // that both sets now start from the same tests.
    KeepCopyOf(kept, Test_Table, Count_Test);
    kept.TableHolds = HeldTests::OpenedRun;
    // Passing false leaves the shown protocol out: the run's arrays were already renumbered above,
    // and the page is not loaded from them here.
    FollowTestTable(false);
    // Bringing in the laboratory's set pointed the page at the next run, and the call with false
    // does not turn that back, so the target is restored by hand.
    ProtocolTarget = kTargetAnalysis;
    if (OnAnalysisProtocolChanged) OnAnalysisProtocolChanged();
    TellTestsNotKept(State.Texts.TestsGone_str, followed.Gone);
}

// For use after the table has been filled by other means than ReadTestsFile: first the numbers are
// matched to it, then the drop-down list.
void TCreate_Protocol::TestsReadAgain() {
    FollowTestTable();
    FillTestList();
}

// Returns true when the file is missing, not when reading went well; ReadOrCreateTestsFile builds
// on this. A failed read shows its error and leaves the test numbers alone, while the list of
// tests is refilled in any case. The lumora:: prefix is needed because the method hides the free
// function of the same name.
bool TCreate_Protocol::ReadTestsFile() {
    const TestsFileReadResult result = lumora::ReadTestsFile(TestsFile);
    if (result.Failed) QMessageBox::critical(this, QString(), Text(result.Error));
    for (const auto& w : result.Warnings) QMessageBox::warning(this, Text(TestsFile.Messages.Attention_str), Text(w));
    if (!result.Failed) FollowTestTable();
    FillTestList();
    return result.FileMissing;
}

// Numbers are matched to the table only when a file was really written. A refusal or failure shows
// its message, and the list is refilled either way.
void TCreate_Protocol::WriteTestsFile() {
    const TestsFileWriteResult result = lumora::WriteTestsFile(TestsFile);
    if (result.Refused || result.Failed) QMessageBox::warning(this, Text(result.Caption), Text(result.Message));
    if (result.Written) FollowTestTable();
    FillTestList();
}

// Writes a tests file from the table in memory when there is none. A file that is present but
// could not be read does not count as missing, so it is not overwritten here.
void TCreate_Protocol::ReadOrCreateTestsFile() {
    if (!ReadTestsFile()) return;
    const TestsFileWriteResult result = lumora::WriteTestsFile(TestsFile);
    if (!result.Refused && !result.Failed) {
        TestsReadAgain();
        return;
    }
    // The file was absent at the read. If the write is refused and the file exists now, it has
    // appeared in between and is read in place of showing the refusal. The error_code form of
    // exists does not throw, and a failed check counts as absent, which leads to the warning
    // below.
    std::error_code ec;
    if (result.Refused && std::filesystem::exists(TestsFileTarget(TestsFile), ec)) {
        ReadTestsFile();
        return;
    }
    QMessageBox::warning(this, Text(result.Caption), Text(result.Message));
}

void TCreate_Protocol::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out while hidden, the frame could only guess the room around the grid.
    FrameResize();
}

void TCreate_Protocol::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

// Highlights the group box under the cursor. The event is passed on to the base class in every
// case, so the box still gets it.
bool TCreate_Protocol::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QGroupBox*>(watched);
    if (box && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool coloured = box == Protocol_Tools || box == Pump_Position;
        // The navy text is the box's palette, not a style sheet: a style sheet set on the box and
        // changed again gives the controls inside without a font of their own the application's
        // font in place of the window's.
        if (event->type() == QEvent::Enter && box->isEnabled()) {
            box->setFlat(true);
            if (coloured) {
                QPalette navy = box->palette();
                navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
                box->setPalette(navy);
            }
        } else if (event->type() == QEvent::Leave &&
                   !box->rect().contains(box->mapFromGlobal(QCursor::pos()))) {
            // Reached when the cursor is really outside: a Leave that arrives while it is still
            // within the box's rectangle keeps the highlight and any open cell editor.
            box->setFlat(false);
            // A default palette drops the box's own colours, so it follows its parent again.
            if (coloured) box->setPalette(QPalette());
            // Leaving the sample box closes the cell editor, so that no half-typed text stays open
            // while the user works elsewhere.
            if (box == Protocol_Table) Grid_Protocol->EndEditing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Computes the page's geometry in three steps: the sample grid's columns from the room beside the
// tools, the plate's cells from its box, and the plate tools from the plate's position. It reads
// State.Plate, so a new plate must be in State before the call.
void TCreate_Protocol::FrameResize() {
    // The grid is as wide as its columns; only a frame too narrow for them and the column of
    // tools beside them takes width from the channel columns.
    const int chrome = 2 * Grid_Protocol->frameWidth() + Grid_Protocol->verticalScrollBar()->sizeHint().width();
    int full = 0;
    // The added 1 in the sum allows one pixel for a grid line per column.
    for (int w : kGridColumnWidths) full += w + 1;
    const QMargins margins = layout()->contentsMargins();
    // The group box, page control and page margins around the grid, as laid out (an estimate
    // before that); the page itself may be wider than the grid.
    const QMargins page = Main_Sheet->layout()->contentsMargins();
    const int around = Protocol_Table->isVisible()
                           ? Protocol_Table->width() - Main_Sheet->width() + page.left() + page.right()
                           : 40;
    const int beside = toolsColumn_->minimumSize().width() + margins.left() + margins.right() + layout()->spacing();
    // With a frame 1200 wide, 500 beside, 40 around and 20 of chrome, room is 1200 - 500 - 40 - 20
    // = 640, and a grid whose full width is 700 is narrowed to 640. In a frame 700 wide the
    // remainder of 160 is raised to 300, so room does not fall below 280.
    const int room = std::max(width() - beside - around, 300) - chrome;
    const auto widths = FitGridColumns(std::min(full, room), 1);
    int sum = 0;
    for (int c = 0; c < GridCol::Count; ++c) {
        Grid_Protocol->setColumnWidth(c, widths[c]);
        sum += widths[c];
    }
    // The fixed width is taken from the widths actually set, plus frame and scroll bar, so that
    // all columns show without an empty strip beside them.
    Grid_Protocol->setFixedWidth(sum + chrome);
    Biocenose_Protocol->setFixedWidth(std::max(sum + chrome, 520));
    const auto bio = FitBiocenoseColumns(Biocenose_Protocol->width() - chrome);
    for (int c = 0; c < BioCol::Count; ++c) Biocenose_Protocol->setColumnWidth(c, bio[c]);
    // Both calls depend on the column widths, so they follow once the columns are set.
    Grid_ProtocolTopLeftChanged();
    PlaceChannelButtons();

    const PlateGeometry plate = State.Plate;
    const PlateSize size = FitPlate(Pump_Position->contentsRect().width(), Pump_Position->contentsRect().height());
    const PlateCellSizes cells = FitPlateCells(size.Width, size.Height, plate.PlateRows, plate.PlateColumns);
    // Column 0 and row 0 of the plate grid hold the headings, so the wells run from 1 to the
    // plate's count inclusive.
    Grid_Plate->setColumnWidth(0, cells.HeaderColumn);
    for (int c = 1; c <= plate.PlateColumns; ++c) Grid_Plate->setColumnWidth(c, cells.Column);
    Grid_Plate->setRowHeight(0, cells.HeaderRow);
    for (int r = 1; r <= plate.PlateRows; ++r) Grid_Plate->setRowHeight(r, cells.Row);
    int w = 2 * Grid_Plate->frameWidth(), h = 2 * Grid_Plate->frameWidth();
    for (int c = 0; c <= plate.PlateColumns; ++c) w += Grid_Plate->columnWidth(c);
    for (int r = 0; r <= plate.PlateRows; ++r) h += Grid_Plate->rowHeight(r);
    // For a box 400 high and a grid of 250 this leaves 400 - 250 - 75 = 75, and the grid starts at
    // 18 + 75 / 7 = 28. When the grid needs more than there is, the remainder is 0 and it starts
    // at 18.
    const int freeHeight = std::max(Pump_Position->height() - h - 75, 0);
    const int left = std::max((Pump_Position->width() - w) / 2, 2);
    const int top = 18 + freeHeight / 7;
    Grid_Plate->setGeometry(left, top, w, h);

    const int bh = Order_Pump->sizeHint().height();
    // The tools are placed from the bottom edge upwards. In a box 400 high with a button height of
    // 20, orderTop is 400 - 42 + 3 - 8 = 353; a check box 20 high goes 24 above that, to 329, and
    // Free_Order to 353 + 20 + 5 = 378.
    const int orderTop = Pump_Position->height() - static_cast<int>(2.1 * bh) + 3 - 8;
    Order_Pump->move(left, orderTop);
    Label1->move(left + Order_Pump->sizeHint().width() + 6, orderTop + 5);
    Label1->adjustSize();
    const int checkHeight = Auto_Fill->sizeHint().height();
    Auto_Fill->adjustSize();
    Auto_Fill->move(left, orderTop - static_cast<int>(1.2 * checkHeight));
    // The size is settled before the move because the button is aligned by its right edge and its
    // width enters the position.
    Delete_GridPlate->adjustSize();
    Delete_GridPlate->move(left + w - Delete_GridPlate->width(), Auto_Fill->y());
    Free_Order->adjustSize();
    Free_Order->move(left, orderTop + bh + 5);
    LocateColor_GridPlate->adjustSize();
    LocateColor_GridPlate->move(left + w - LocateColor_GridPlate->width(), orderTop);
    View_Plate->adjustSize();
    View_Plate->move(left + w - View_Plate->width(), orderTop + bh + 3);
    Grid_Plate->viewport()->update();
    Grid_Protocol->viewport()->update();
}

// Puts the concentration buttons and the small channel arrows over the grid's header. They are
// free children and not header sections, so they do not follow a column by themselves, and this
// must run again after the widths change.
void TCreate_Protocol::PlaceChannelButtons() {
    int x = 0;
    for (int c = 0; c < GridCol::Conc; ++c) x += Grid_Protocol->columnWidth(c);
    const int header = Grid_Protocol->horizontalHeader()->height();
    Panel_FluorConc->setGeometry(x + Grid_Protocol->frameWidth() + 1, header / 2 + 1,
                                 std::max(Grid_Protocol->columnWidth(GridCol::Conc) - 2, 10), header / 2 - 2);
    Panel_FluorConc->raise();
    int right = x + Grid_Protocol->columnWidth(GridCol::Conc);
    // The running sum takes the channel columns as standing directly after the Conc column; a
    // column inserted between them would have to be added to it. The offset puts a button into the
    // lower right corner of its column's heading.
    for (int c = 0; c < 5; ++c) {
        right += Grid_Protocol->columnWidth(GridCol::FirstChannel + c);
        ChannelHeaderButtons[c]->move(right + Grid_Protocol->frameWidth() - 10, header - 9);
        ChannelHeaderButtons[c]->raise();
    }
}

// Makes the page match the current plate: the drop-down, State, the plate grid and then the sizes,
// in that order, because FrameResize reads the plate from State.
void TCreate_Protocol::ApplyPlateGeometry() {
    // Without the blocker, setting the item would start TypeProtocolChange, which clears the
    // protocol and calls this method again.
    const QSignalBlocker block(TypeProtocol);
    TypeProtocol->setCurrentIndex(std::clamp(MainForm().DeviceType, 0, kPlateKinds - 1));
    lumora::ApplyPlateGeometry(State, CurrentPlateGeometry());
    // One more row and column than the plate has, for the headings.
    Grid_Plate->SetDesignSize(State.Plate.PlateRows + 1, State.Plate.PlateColumns + 1);
    // The stored steps describe protocols laid out for the former plate and cannot be put back on
    // this one.
    Undo.Clear();
    UnDo_Button->setEnabled(false);
    FrameResize();
    RefreshView();
}

// Answers the user's choice of another plate kind. The protocol is cleared first, since its rows
// were placed on the old plate.
void TCreate_Protocol::TypeProtocolChange() {
    DeleteAll_ButtonClick();
    const int kind = std::clamp(TypeProtocol->currentIndex(), 0, kPlateKinds - 1);
    if (OnSetDeviceType) {
        OnSetDeviceType(kind);
    } else {
        // Without an owner's handler the frame changes the global geometry itself. That must come
        // before the names are built, as TubeCount then has the new plate's value, and
        // SetWellNames compares the new geometry with the one in State.
        SetPlateGeometry(MainForm(), kind);
        std::vector<std::string> names;
        for (int i = 0; i < MainForm().TubeCount; ++i) names.push_back(WellName(i));
        SetWellNames(names);
    }
    ApplyPlateGeometry();
    if (OnPlateTypeChanged) OnPlateTypeChanged();
    Apply_Button->setEnabled(false);
    if (isVisible()) Cancel_Button->setFocus();
    DeleteAll_ButtonClick();
}

// With askFirst set, as from the button, it asks for confirmation and refuses while an opened
// run's tests are in the table. A call with false skips the question and may replace an opened
// run's tests. On work step 2 both are refused.
void TCreate_Protocol::ReLoad_TestClick(bool askFirst) {
    // A run on the instrument uses the tests it was started with; an opened run is analysed,
    // saved and exported with its own, which the button would put the laboratory's under.
    const bool runHeld = KeptTests().TableHolds == HeldTests::OpenedRun;
    if (MainForm().WorkStep == 2 || (askFirst && runHeld)) {
        ShowMessage(QMessageBox::Warning, Text(MainForm().Messages.Attention_str), Text(State.Texts.ReloadTestsStep_str));
        return;
    }
    if (askFirst) {
        // The language file's text ends in a colon (its trailing blank is trimmed on reading).
        const QString text = Text(State.Texts.ReplaceTests_str).trimmed() + " " + Box_NameOperator->currentText() +
                             Text(State.Texts.Continue_str);
        QMessageBox box(QMessageBox::Warning, Text(MainForm().Messages.Attention_str), text,
                        QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so pressing Enter by habit does not discard the protocol.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) return;
    }
    ShowWaitWindow();
    // The page is emptied before the tests are exchanged, so no shown row is left naming a test
    // the new table may lack.
    DeleteAll_ButtonClick();
    if (runHeld) TakeLaboratoryTestsIntoRun();
    else ReadTestsFile();
    // The ring the table's tests came back with is of the protocol just cleared.
    Undo.Clear();
    UnDo_Button->setEnabled(false);
    CloseWaitWindow();
    RefreshView();
}

// Writes State into the arrays of the chosen target and returns whether they were accepted. The
// analysis target counts only with a run open; otherwise the next run's arrays are written.
bool TCreate_Protocol::SaveProtocolToArrays(int target) {
    bool saved = false;
    if (target == kTargetAnalysis && AnalysisFrame) {
        // The run's present arrays are read first and then updated, so that what the page does not
        // set is kept. They are stored back only after a successful save, which leaves the run
        // unchanged when the protocol is refused.
        ProtocolArrays arrays = ReadAnalysisArrays(*AnalysisFrame);
        saved = lumora::SaveProtocolToArrays(State, Tests(), TestCount(), arrays, false);
        if (saved) StoreAnalysisArrays(arrays, *AnalysisFrame, State.Plate.TubeCount, {.Colors = State.Page == 1});
        ProtocolTarget = kTargetAnalysis;
        if (saved && OnAnalysisProtocolChanged) OnAnalysisProtocolChanged();
    } else {
        ProtocolTarget = kTargetNextRun;
        saved = lumora::SaveProtocolToArrays(State, Tests(), TestCount(), NextRunArrays, true);
    }
    {
        // Setting the item by code must not look like a choice by the user. An index the box has
        // no item for is passed over.
        const QSignalBlocker block(Type_ANALYSIS);
        if (State.TypeAnalysisItem < Type_ANALYSIS->count()) Type_ANALYSIS->setCurrentIndex(State.TypeAnalysisItem);
    }
    UpdateApplyButton();
    return saved;
}

// The counterpart of SaveProtocolToArrays: fills State from the arrays of the target and redraws
// the page. It too falls back to the next run when no analysed run is open. ProbeLayout passes on
// the present column widths, because the names are fitted to them during the load.
void TCreate_Protocol::LoadProtocolFromArrays(int target) {
    if (target == kTargetAnalysis && AnalysisFrame) {
        ProtocolTarget = kTargetAnalysis;
        ProtocolArrays arrays = ReadAnalysisArrays(*AnalysisFrame);
        lumora::LoadProtocolFromArrays(State, Tests(), TestCount(), arrays, ProbeLayout());
        Ana_PumpEnable = arrays.PumpEnable;
        if (OnAnalysisProtocolChanged) OnAnalysisProtocolChanged();
    } else {
        ProtocolTarget = kTargetNextRun;
        lumora::LoadProtocolFromArrays(State, Tests(), TestCount(), NextRunArrays, ProbeLayout());
    }
    Page_ProtocolChange();
    // setChecked emits no click, so ToolConc_Click does not run: this resets the button alone, and
    // State must itself be on channel 0 after the load for the two to agree.
    ToolConc[0]->setChecked(true);
    RefreshView();
    Grid_ProtocolTopLeftChanged();
    UpdateApplyButton();
}

// Compares with the store the page belongs to, so an edit made and then undone no longer counts as
// a difference.
bool TCreate_Protocol::ProtocolDiffersFromArrays() const {
    if (ProtocolTarget == kTargetAnalysis && AnalysisFrame)
        return lumora::ProtocolDiffersFromArrays(State, Tests(), TestCount(), ReadAnalysisArrays(*AnalysisFrame));
    return lumora::ProtocolDiffersFromArrays(State, Tests(), TestCount(), NextRunArrays);
}

// Matters on work step 3 with a run open. A page set to 48 tubes does not fit a run of 96, so it
// cannot be applied to it; on other steps the answer is true.
bool TCreate_Protocol::PageFitsOpenedRun() const {
    return MainForm().WorkStep != 3 || !AnalysisFrame || AnalysisFrame->TubeCount == State.Plate.TubeCount;
}

// To be called after any edit of State. The comparison is skipped when the page does not fit the
// opened run. It ends in ShowWellNamesInGrids and so in RefreshView, which means the page is
// redrawn as well.
void TCreate_Protocol::UpdateApplyButton() {
    Apply_Button->setEnabled(PageFitsOpenedRun() && ProtocolDiffersFromArrays());
    ShowWellNamesInGrids();
}

void TCreate_Protocol::ShowWellNamesInGrids() {
    lumora::ShowWellNamesInGrids(State);
    RefreshView();
}

// Serves both buttons: cancel true reloads the stored protocol, false stores the page. It returns
// false when the protocol was not applied, and then OnShowWorkStep is not called, so the user
// stays where the problem can be corrected.
bool TCreate_Protocol::Apply_ButtonClick(bool cancel) {
    if (cancel) {
        // On the analysis step the frame edits the open run: its protocol is what Cancel
        // takes back, not the next run's.
        LoadProtocolFromArrays(MainForm().WorkStep == 3 ? kTargetAnalysis : kTargetNextRun);
        Apply_Button->setEnabled(false);
    } else if (!PageFitsOpenedRun()) {
        Apply_Button->setEnabled(false);
        return false;
    } else if (!(OnApplyProtocol ? OnApplyProtocol() : ApplyProtocol())) {
        return false;
    }
    if (OnShowWorkStep) OnShowWorkStep();
    return true;
}

// Saves to the run open on step 3, or else to the next run. When the save is refused, the warning
// names the tests with repeated samples if that was the reason, and otherwise shows the general
// text.
bool TCreate_Protocol::ApplyProtocol() {
    const int target = MainForm().WorkStep == 3 ? kTargetAnalysis : kTargetNextRun;
    if (SaveProtocolToArrays(target)) return true;
    const auto& m = MainForm().Messages;
    const std::string text = State.DuplicateSamplesFound ? m.DublicateIdentificator_str + " " + State.DuplicateSampleTests
                                                         : m.AutoFillProtocol_str;
    ShowWarning(Text(m.Attention_str), Text(text));
    return false;
}

// Spaces become underscores while typing, so "12 a" turns into "12_a". The replacement is one
// character for one, so the old cursor position stays valid; it is set again because setText moves
// the cursor to the end. The blocker keeps setText from calling this handler again.
void TCreate_Protocol::Edit_NumProtocolChange() {
    QString text = Edit_NumProtocol->text();
    if (text.contains(' ')) {
        text.replace(' ', '_');
        const QSignalBlocker block(Edit_NumProtocol);
        const int pos = Edit_NumProtocol->cursorPosition();
        Edit_NumProtocol->setText(text);
        Edit_NumProtocol->setCursorPosition(pos);
    }
    State.NumProtocol = text.toStdString();
    UpdateApplyButton();
}

// Rows can be added and deleted by these buttons on page 0 only.
void TCreate_Protocol::Page_ProtocolChange() {
    AddRow_Button->setEnabled(State.Page == 0);
    DeleteRow_Button->setEnabled(State.Page == 0);
}

void TCreate_Protocol::FocusProtocolPage() {
    // The page control's own focus would go to its tab bar, which is hidden: the shown sheet
    // takes it, so that no grid or in-place editor keeps it.
    if (QWidget* sheet = Page_Protocol->currentWidget(); sheet && isVisible()) sheet->setFocus();
}

// Stores State as it is before an edit. It is connected to the pressed signal, which comes ahead
// of clicked, so the snapshot is ready when the handler makes its change.
void TCreate_Protocol::UnDo_MouseDown() {
    PushUndo(Undo, State);
    UnDo_Button->setEnabled(true);
}

// Focus leaves the grid first, so that no open cell editor stays over a row the undo is about to
// replace.
void TCreate_Protocol::UnDo_ButtonClick() {
    FocusProtocolPage();
    // Passes the row shown at the top, in State's numbering: with widget row 2 at the top the
    // argument is 3. An empty grid gives rowAt -1, which is raised to 0 and so becomes row 1.
    UndoLastEdit(Undo, State, std::max(Grid_Protocol->rowAt(0), 0) + 1);
    UnDo_Button->setEnabled(Undo.UndoCount > 0);
    RefreshView();
    UpdateApplyButton();
}

// When the channel cannot be shown, the click has already checked its button, so the button of the
// channel still in State is checked again.
void TCreate_Protocol::ToolConc_Click(int channel) {
    if (!ShowConcentrationChannel(State, channel)) {
        ToolConc[State.ConcChannel]->setChecked(true);
        return;
    }
    RefreshView();
}

// The widths are read on each call, while the meter is made once, on the first call, with the
// grid's font of that moment. It is static because the returned layout holds only a pointer to it.
ProbeNameLayout TCreate_Protocol::ProbeLayout() const {
    static QtTextWidthMeter meter(Biocenose_Protocol->font());
    ProbeNameLayout layout;
    layout.Meter = &meter;
    for (int c = 0; c < BioCol::Count; ++c) layout.Widths[static_cast<size_t>(c)] = Biocenose_Protocol->columnWidth(c);
    return layout;
}

// The range is tested first, so the cell is read for rows in use only. A concentration can be
// typed in a row whose tube type is "0", which is no duplicate of another, and while
// ChangeTestMode is not 1.
bool TCreate_Protocol::ConcEditable(int row) const {
    return row >= 1 && row <= State.ProtocolRowCount && State.Grid.Cell(GridCol::TubeType, row) == "0" &&
           !IsDuplicateRow(State, row) && State.ChangeTestMode != 1;
}

// The dialog places its blocks into this frame while it is open; the follow-up for the whole
// protocol runs once, after it is accepted.
void TCreate_Protocol::Add_ButtonClick() {
    if (Count_Test <= 0) {
        ShowWarning(Text(MainForm().Messages.Attention_str), Text(State.Texts.NoTests_str));
        return;
    }
    TAddBlockPump_Form dialog(this, this);
    if (dialog.exec() == QDialog::Accepted) AfterTestsAdded();
}

// Works on page 0 only and does nothing when there are no tests. After a cancelled dialog the page
// is just redrawn.
void TCreate_Protocol::Add_GroupTestClick() {
    if (Count_Test <= 0 || State.Page != 0) return;
    TTable_Test dialog(State, this);
    if (dialog.exec() != QDialog::Accepted) {
        RefreshView();
        return;
    }
    // With automatic filling the marks of the whole plate are set first and the rows are then
    // placed anew, so that added rows and earlier ones end up in one common order.
    if (State.Auto_Fill) {
        SetAllPlateMarks(State, 1);
        PlaceRowsOnPlate(State);
    }
    RefreshView();
    Grid_ProtocolTopLeftChanged();
    CompleteRowDefaults(State, State.CurRow[0]);
    // The test in row 1 decides the volume for the run; without a valid test there, the former
    // volume is kept.
    const int test = RowTest(State, 1);
    if (ValidTest(test, TestCount())) {
        SelectedProgramInfo.Volume = Tests()[test].Volume_Pump;
        if (OnVolumeChanged) OnVolumeChanged(Tests()[test].Volume_Pump);
    }
    SetTubePreferences(0, Tests(), TestCount(), State.Plate.TubeCount, ProtocolTarget, AnalysisFrame);
    RefreshView();
    UpdateApplyButton();
}

// The print window gets the number as typed in the field, together with State.
void TCreate_Protocol::View_PlateClick() {
    TForm_PlatePrint window(State, Edit_NumProtocol->text(), this);
    window.exec();
}

void TCreate_Protocol::MultiTest_ProtocolClick() {
    if (Count_Test <= 0) return;
    TForm_MultiTest dialog(*this, this);
    if (dialog.exec() == QDialog::Accepted) {
        const int test = RowTest(State, 1);
        if (ValidTest(test, TestCount())) {
            SelectedProgramInfo.Volume = Tests()[test].Volume_Pump;
            if (OnVolumeChanged) OnVolumeChanged(Tests()[test].Volume_Pump);
        }
        // A test number of -1 stands for a first row without a valid test, so the table is not
        // indexed with a bad number.
        SetTubePreferences(ValidTest(test, TestCount()) ? test : -1, Tests(), TestCount(), State.Plate.TubeCount,
                           ProtocolTarget, AnalysisFrame);
    }
    // Done after a cancelled dialog too, since the dialog works on this frame itself.
    ShowWellNamesInGrids();
    UpdateApplyButton();
}

// Completes the protocol after tests were added and passes the volume and tube preferences on when
// a valid test was found.
void TCreate_Protocol::AfterTestsAdded() {
    const AfterTestsAddedResult result = lumora::AfterTestsAdded(State, Tests(), TestCount());
    RefreshView();
    Grid_ProtocolTopLeftChanged();
    if (result.TestValid) {
        SelectedProgramInfo.Volume = result.Volume;
        if (OnVolumeChanged) OnVolumeChanged(result.Volume);
        SetTubePreferences(result.Test, Tests(), TestCount(), State.Plate.TubeCount, ProtocolTarget, AnalysisFrame);
    }
    UpdateApplyButton();
    // The warning comes last because the box blocks: the page behind it already shows the added
    // tests.
    if (result.ProgramsDiffer)
        ShowWarning(Text(MainForm().Messages.Attention_str), Text(State.Texts.Warning_NotEqualProgram_str));
}

// Connects the controls to their handlers. Most editing buttons have two connections, pressed for
// the undo snapshot and clicked for the change, and a new button that edits State needs both.
void TCreate_Protocol::ConnectHandlers() {
    connect(Apply_Button, &QPushButton::clicked, this, [this] { Apply_ButtonClick(false); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Apply_ButtonClick(true); });
    connect(Edit_NumProtocol, &QLineEdit::textChanged, this, [this] { Edit_NumProtocolChange(); });
    // This signal also comes when code changes the item, which is why ApplyPlateGeometry blocks
    // it.
    connect(TypeProtocol, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { TypeProtocolChange(); });
    connect(ReloadTests, &QToolButton::clicked, this, [this] { ReLoad_TestClick(true); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Add_Button, DeleteRow_Button, DeleteAll_Button,
                                                                      Delete_GridPlate, Order_Pump,
                                                                      LocateColor_GridPlate, Auto_Fill})
        connect(b, &QAbstractButton::pressed, this, [this] { UnDo_MouseDown(); });
    connect(Add_Button, &QToolButton::clicked, this, [this] { Add_ButtonClick(); });
    connect(View_Plate, &QToolButton::clicked, this, [this] { View_PlateClick(); });
    connect(MultiTest_Protocol, &QToolButton::pressed, this, [this] { UnDo_MouseDown(); });
    connect(MultiTest_Protocol, &QToolButton::clicked, this, [this] { MultiTest_ProtocolClick(); });
    connect(AddGroup_Button, &QToolButton::pressed, this, [this] { UnDo_MouseDown(); });
    connect(AddGroup_Button, &QToolButton::clicked, this, [this] { Add_GroupTestClick(); });
    connect(AddRow_Button, &QToolButton::clicked, this, [this] { AddRow_ButtonClick(); });
    connect(DeleteRow_Button, &QToolButton::clicked, this, [this] { DeleteRow_ButtonClick(); });
    connect(DeleteAll_Button, &QToolButton::clicked, this, [this] { DeleteAll_ButtonClick(); });
    connect(Import_Protocol, &QToolButton::pressed, this, [this] { UnDo_MouseDown(); });
    connect(Import_Protocol, &QToolButton::clicked, this, [this] { Import_ProtocolClick(); });
    connect(UnDo_Button, &QToolButton::clicked, this, [this] { UnDo_ButtonClick(); });
    // The clicked signal comes from the user's action and not from setChecked, so code may set the
    // box without refilling the plate.
    connect(Auto_Fill, &QCheckBox::clicked, this, [this] { Auto_FillClick(); });
    ConnectTextEdits();
    connect(Order_Pump, &QToolButton::clicked, this, [this] { Order_PumpClick(); });
    connect(Delete_GridPlate, &QToolButton::clicked, this, [this] { Delete_GridPlateClick(); });
    connect(LocateColor_GridPlate, &QToolButton::clicked, this, [this] { LocateColor_GridPlateClick(); });
    // The format affects how the values are drawn and not the values themselves, so a repaint is
    // enough and neither an undo step nor a comparison with the arrays is needed.
    connect(Format_style, &ui::RadioGroup::Clicked, this, [this](int index) {
        State.FormatStyle = index;
        Grid_Protocol->viewport()->update();
    });
    connect(Add_style, &ui::RadioGroup::Clicked, this, [this](int index) { State.AddStyle = index; });
    for (int c = 0; c < 5; ++c) {
        connect(ToolConc[c], &QToolButton::pressed, this, [this] { UnDo_MouseDown(); });
        connect(ToolConc[c], &QToolButton::clicked, this, [this, c] { ToolConc_Click(c); });
        connect(ChannelHeaderButtons[c], &QToolButton::clicked, this, [this, c] { Image_ButtonClick(c); });
    }
    // The activated signal comes when the user picks an item, even the one already chosen, and not
    // when code sets it, so a cell's value can be shown in the box without being written back.
    connect(Pump_Type, qOverload<int>(&QComboBox::activated), this, [this](int item) { Pump_TypeCloseUp(item); });
    connect(Fluor_Type, qOverload<int>(&QComboBox::activated), this, [this](int item) { Fluor_TypeCloseUp(item); });
    connect(Grid_Protocol, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int prevRow, int prevCol) { GridCurrentChanged(row, col, prevRow, prevCol); });
    connect(Biocenose_Protocol, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Changes made while the code itself moves the current cell are passed over, as is a
        // negative row, which means that no cell is current.
        if (syncing_ || row < 0) return;
        State.CurRow[1] = row + 1;
        State.CurCol[1] = col;
        Biocenose_Protocol->viewport()->update();
    });

    Grid_Protocol->KeyDown = [this](QKeyEvent* e) { return GridKeyDown(e); };
    Grid_Protocol->MouseDown = [this](QMouseEvent* e) { GridMouseDown(e); };
    Grid_Protocol->MouseMove = [this](QMouseEvent* e) { GridMouseMove(e); };
    Grid_Protocol->MouseUp = [this](QMouseEvent* e) { GridMouseUp(e); };
    Grid_Protocol->TopLeftChanged = [this] { Grid_ProtocolTopLeftChanged(); };
    // Asked when a cell editor is about to open; the snapshot is taken before the text changes.
    Grid_Protocol->CanEdit = [this](int col, int row) {
        // Rows past ProtocolRowCount are empty lines of the grid and cannot be typed into.
        if (row < 1 || row > State.ProtocolRowCount) return false;
        const bool editable = col == GridCol::Number || col == GridCol::Name || (col == GridCol::Conc && ConcEditable(row));
        // The snapshot is taken only for a cell that will really open, so a refused one leaves no
        // empty undo step.
        if (editable) UnDo_MouseDown();
        return editable;
    };
    Grid_Protocol->AcceptKey = [](int col, QChar key, const QString& text) {
        // Characters beyond ASCII are settled here, because the cast to char below holds for ASCII
        // only. The letter Ж is accepted in the name column when code page 1251 holds it, but not
        // in the number or concentration columns.
        if (key.unicode() > 127) return col != GridCol::Number && col != GridCol::Conc && HeldBy1251(key);
        return AcceptGridKey(col, static_cast<char>(key.unicode()), text.toStdString(), DecimalPointIsDot());
    };
    Grid_Protocol->TextEdited = [this](int col, int row, const QString& text) { GridCellEdited(col, row, text); };
    Biocenose_Protocol->AcceptKey = [](int, QChar key, const QString&) { return HeldBy1251(key); };
    Grid_Protocol->CodePageNames = Biocenose_Protocol->CodePageNames = true;
    Biocenose_Protocol->MouseDown = [this](QMouseEvent* e) { BiocenoseMouseDown(e); };
    Biocenose_Protocol->MouseUp = [this](QMouseEvent* e) { BiocenoseMouseUp(e); };
    Grid_Plate->MouseDown = [this](QMouseEvent* e) { PlateMouseDown(e); };
    Grid_Plate->MouseMove = [this](QMouseEvent* e) { PlateMouseMove(e); };
    Grid_Plate->MouseUp = [this](QMouseEvent* e) { PlateMouseUp(e); };
}

}  // namespace lumora
