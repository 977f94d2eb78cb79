// The pages of the test editor: their components under the design's names, laid out.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "testdefs/ui/test_system_form.h"

#include "platform/ui/qt_text.h"
#include "shell/ui/named_controls.h"

namespace lumora::ui {

namespace {

// The designed fixed items of the analysis-type combos (the language file replaces them).
const char* const kDesignAnalysisItems[] = {
    "   Качественный", "--------------------", "   Количественный", "   Количественный с ВК", "--------------------",
    "   Относительный", "   Относительный (2)", "   Относительный с нормировкой", "--------------------",
    "   Кривая плавления", "--------------------", "   Полиморфизм (один краситель)", "   Полиморфизм (два красителя)",
    "   Полиморфизм по плавлению", "   Полиморфизм по плавлению (1)", "   Полиморфизм по плавлению со стандартами",
    "   HLA", "   HLA DQ", "   RhD", "   Пол", "--------------------", "   ГМО", "--------------------", "   Биоценоз",
    "   Качественный пакет", "   ВПЧ", "--------------------", "   Относительный с нормировкой", "--------------------",
    "   AZF", "--------------------", "   Иммунитет"};

// Builds the scrollable preview used on each page and hands back two pointers: the scroll area as
// the result and the label inside it through image. The image argument is written without a check,
// so it must point to a real QLabel* variable; callers pass the address of a form member.
QScrollArea* ProgramScroll(QWidget* parent, const char* scrollName, const char* imageName, QLabel** image) {
    // The label is created on the next line with no parent; it gets one when setWidget below
    // reparents it into the scroll area, which then owns and deletes it.
    auto* scroll = Named(new QScrollArea(parent), scrollName);
    *image = Named(new QLabel, imageName);
    (*image)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (*image)->setBackgroundRole(QPalette::Base);
    (*image)->setAutoFillBackground(true);
    scroll->setWidget(*image);
    // The label keeps its own size, so scroll bars appear once it is larger than the visible part.
    // The price is that the label does not grow by itself when its content changes: code that sets
    // a picture must also resize it, for example with adjustSize.
    scroll->setWidgetResizable(false);
    scroll->setMinimumHeight(150);
    // Same palette role as the label, so the area left free around a small picture has the same
    // colour as the picture's background.
    scroll->setBackgroundRole(QPalette::Base);
    return scroll;
}

// Makes a whole-number field of fixed width. The bounds are inclusive, and a starting value
// outside them is pulled to the nearest bound rather than rejected.
QSpinBox* Spinner(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* spin = Named(new QSpinBox(parent), name);
    // The range must come before the value. A new QSpinBox accepts 0 to 99 and clamps what it is
    // given, so a start value above 99 set first would be cut to 99 before the wider range took
    // effect.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    // With tracking off, valueChanged waits until typing is finished by Enter or loss of focus.
    // Typing 35 then reports 35 once, not 3 and then 35; the arrows still report at once.
    spin->setKeyboardTracking(false);
    spin->setFixedWidth(70);
    return spin;
}

// Takes columns first and rows second, the reverse of the QTableWidget constructor it calls:
// Grid(tubes, "Grid_Biocenose", 6, 25) gives 25 rows of 6 columns. The cells start without items,
// so item(row, column) returns null until something is put there.
QTableWidget* Grid(QWidget* parent, const char* name, int columns, int rows) {
    auto* grid = Named(new QTableWidget(rows, columns, parent), name);
    // Both headers start hidden. A page that wants column titles sets the labels and then shows
    // the horizontal header itself, as the biocenose, package and CpAll pages do.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Applies to each row that has no height of its own; a row holding a taller widget needs its
    // own setRowHeight, as row 0 of Standart_Grid has.
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops clicks and keys from opening the built-in cell editor. Code can still change the
    // cells, and widgets placed in or over the grid still accept input.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// The caption is passed as a narrow string and converted here by U, so callers give the plain
// literal.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = Named(new QPushButton(U(caption), parent), name);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // text field could then trigger it. Turning this off keeps Enter from opening or creating a
    // program by accident.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Fills single_Test as a two by two grid: analysis and tubes on the left, polymorphism and program
// on the right. The groups are built first and placed in the page layout at the end. single_Test
// must already exist, and the method is meant to run once per form, since each call would create
// the components again and overwrite the member pointers.
void TTestSystem_Form::BuildSinglePage() {
    auto* page = new QGridLayout(single_Test);

    Box_Test = Named(new QGroupBox(U("Анализ"), single_Test), "Box_Test");
    auto* analysis = new QGridLayout(Box_Test);
    Label3 = Named(new QLabel(U("1. Тип анализа:"), Box_Test), "Label3");
    Type_ANALYSIS = Named(new EditorComboBox(Box_Test), "Type_ANALYSIS");
    // The dashed rows are added as items like the others, so they take up an index: 0 is the first
    // analysis type, 1 is dashes, 2 is the next type. Code that turns the current index into a
    // type has to count them.
    for (const char* item : kDesignAnalysisItems) Type_ANALYSIS->addItem(U(item));
    Label15 = Named(new QLabel(U("2. Метод анализа:"), Box_Test), "Label15");
    Method_ANALYSIS = Named(new EditorComboBox(Box_Test), "Method_ANALYSIS");
    Method_ANALYSIS->addItems({U("Пороговый  (Ct)"), U("Геометрический (Cp)")});
    analysis->addWidget(Label3, 0, 0);
    analysis->addWidget(Type_ANALYSIS, 0, 1);
    analysis->addWidget(Label15, 1, 0);
    analysis->addWidget(Method_ANALYSIS, 1, 1);

    // Channels: dye and role of each.
    auto* channels = Named(new QGroupBox(U("Каналы"), Box_Test), "Box_Channels");
    auto* channelGrid = new QGridLayout(channels);
    // Both name lists run in channel order and have five entries, and the loop below indexes them
    // up to ChannelCount. Adding a channel means extending both lists as well as FluorBoxes and
    // RoleBoxes.
    static const char* const dyeNames[] = {"FamFluor_Box", "HexFluor_Box", "RoxFluor_Box", "Cy5Fluor_Box", "Cy55Fluor_Box"};
    static const char* const roleNames[] = {"Box_Fam", "Box_Hex", "Box_Rox", "Box_Cy5", "Box_Cy55"};
    for (int c = 0; c < ChannelCount; ++c) {
        auto* dye = Named(new EditorComboBox(channels), dyeNames[c]);
        // The two boxes in a row carry different Tag values: the dye box has the result of
        // ChannelImageIndex, the role box has the bare channel number. A handler must know which
        // kind of box sent the signal before it uses the Tag as an index.
        dye->setProperty("Tag", ChannelImageIndex(c));
        dye->setMinimumWidth(110);
        auto* role = Named(new EditorComboBox(channels), roleNames[c]);
        role->setProperty("Tag", c);
        role->setMinimumWidth(130);
        // Both boxes are kept under the channel number, so the rest of the form can reach the
        // controls of channel c without looking them up by name.
        FluorBoxes[static_cast<size_t>(c)] = dye;
        RoleBoxes[static_cast<size_t>(c)] = role;
        channelGrid->addWidget(dye, c, 0);
        channelGrid->addWidget(role, c, 1);
    }
    Panel1 = Named(new QWidget(channels), "Panel1");
    Panel2 = Named(new QWidget(channels), "Panel2");
    ChangeFam_Button = Named(new QToolButton(Panel1), "ChangeFam_Button");
    ChangeHex_Button = Named(new QToolButton(Panel2), "ChangeHex_Button");
    // Neither panel is added to channelGrid, so no layout positions it; left visible, it would lie
    // over the first row of the group. Hiding a panel hides the button inside it too.
    Panel1->hide();
    Panel2->hide();
    analysis->addWidget(channels, 2, 0, 1, 2);

    // Tube kinds, counts, standards.
    auto* tubes = Named(new QGroupBox(U("Пробирки"), single_Test), "Box_Tubes");
    auto* tubeGrid = new QGridLayout(tubes);
    tubeGrid->setVerticalSpacing(3);
    Box_TypePump = Named(new QListWidget(tubes), "Box_TypePump");
    for (const char* kind : {"образец", "стандарт", "контроль +", "контроль -"}) {
        // Passing the list to the constructor appends the item and gives the list ownership, so no
        // addItem call or delete is needed. The row number follows the order of the names: 0 for
        // samples up to 3 for the negative control.
        auto* item = new QListWidgetItem(U(kind), Box_TypePump);
        // The flags replace the default set, which leaves out ItemIsSelectable: a row can be
        // ticked but does not become a highlighted selection.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The tick box is drawn only once the item has a check state; the checkable flag by itself
        // would show plain text.
        item->setCheckState(Qt::Unchecked);
    }
    // 4 * 19 + 6 = 82 pixels, for the four kinds added above. The height is fixed, so a longer
    // list would have to be given a new row count here.
    Box_TypePump->setFixedHeight(4 * 19 + 6);
    Label6 = Named(new QLabel(U("Стандартов:"), tubes), "Label6");
    // Standards and both kinds of control may be set to 0, meaning none, while the repeat count
    // below starts at 1. Each of the four counts opens at 1.
    UpDown_NumStandart = Spinner(tubes, "UpDown_NumStandart", 0, 96, 1);
    Label9 = Named(new QLabel(U("Повторов стандарта:"), tubes), "Label9");
    UpDown_NumCopyStandart = Spinner(tubes, "UpDown_NumCopyStandart", 1, kMaxStandardCopies, 1);
    Label7 = Named(new QLabel(U("Контролей K+:"), tubes), "Label7");
    UpDown_NumKplus = Spinner(tubes, "UpDown_NumKplus", 0, kMaxControls, 1);
    Label8 = Named(new QLabel(U("Контролей K-:"), tubes), "Label8");
    UpDown_NumKminus = Spinner(tubes, "UpDown_NumKminus", 0, kMaxControls, 1);
    // The list spans the four rows that hold the counts to its right; the standards grid and the
    // tools below use rows 4 and 5 across all three columns.
    tubeGrid->addWidget(Box_TypePump, 0, 0, 4, 1);
    tubeGrid->addWidget(Label6, 0, 1);
    tubeGrid->addWidget(UpDown_NumStandart, 0, 2);
    tubeGrid->addWidget(Label9, 1, 1);
    tubeGrid->addWidget(UpDown_NumCopyStandart, 1, 2);
    tubeGrid->addWidget(Label7, 2, 1);
    tubeGrid->addWidget(UpDown_NumKplus, 2, 2);
    tubeGrid->addWidget(Label8, 3, 1);
    tubeGrid->addWidget(UpDown_NumKminus, 3, 2);

    // Two columns and six rows. Row 0 serves as the heading and holds the dye and unit boxes,
    // which leaves five rows for standards at the start.
    Standart_Grid = Grid(tubes, "Standart_Grid", 2, 6);
    // The heading and two or three standards; more scroll. A taller minimum does not fit the
    // page at the editor's opening size, and the format group below would be drawn over it.
    Standart_Grid->setMinimumHeight(72);
    Fluor_standart = Named(new EditorComboBox(Standart_Grid), "Fluor_standart");
    Fluor_standart->addItems({"Fam", "Hex", "Rox", "Cy5", "Cy5.5"});
    Type_standart = Named(new EditorComboBox(Standart_Grid), "Type_standart");
    Type_standart->addItems({U("Копий"), U("МЕ")});
    Standart_Grid->setRowHeight(0, 22);
    // From here the table owns the box and deletes it if the cell gets another widget or the row
    // is removed. Clearing the standards must therefore leave row 0 in place, or Fluor_standart
    // and Type_standart would point to deleted objects.
    Standart_Grid->setCellWidget(0, 0, Fluor_standart);
    Standart_Grid->setCellWidget(0, 1, Type_standart);
    Format_style = Named(new RadioGroup(tubes), "Format_style");
    Format_style->SetItems({U("Обычный:"), U("Научный:")});
    Format_style->SetItemIndex(0);
    // The two formats side by side in a flat group: it takes one line below the grid.
    Format_style->setFlat(true);
    // The direction can be changed only if the group uses a box layout. With another layout, or
    // none, the cast gives null and the group keeps its own arrangement instead of failing.
    if (auto* line = qobject_cast<QBoxLayout*>(Format_style->layout())) {
        line->setDirection(QBoxLayout::LeftToRight);
        line->setContentsMargins(6, 0, 6, 0);
    }
    StandartArrow_Button = Button(tubes, "StandartArrow_Button", "Раститровка");
    tubeGrid->addWidget(Standart_Grid, 4, 0, 1, 3);
    // Created without a parent; addLayout below makes it part of tubeGrid, which then owns it. The
    // two controls stay children of tubes.
    auto* standardTools = new QHBoxLayout;
    standardTools->addWidget(Format_style);
    standardTools->addWidget(StandartArrow_Button);
    tubeGrid->addLayout(standardTools, 5, 0, 1, 3);

    // Polymorphism: levels and the melting tabs.
    Polimorfizm_Page = Named(new QTabWidget(single_Test), "Polimorfizm_Page");
    // Both pages start without a parent and pass to the tab widget in addTab. The order of those
    // calls sets the tab indexes: page_1 is 0 and page_2 is 1.
    page_1 = Named(new QWidget, "page_1");
    page_2 = Named(new QWidget, "page_2");
    Polimorfizm_Page->addTab(page_1, U("2 краски"));
    Polimorfizm_Page->addTab(page_2, U("плавление"));
    auto* levels = new QGridLayout(page_1);
    Label19 = Named(new QLabel(U("7.  Критерий анализа полиморфизмов:"), page_1), "Label19");
    Label20 = Named(new QLabel(U("Гетерозигота  dCp  <"), page_1), "Label20");
    Label21 = Named(new QLabel(U("Гомозигота  dCp  >"), page_1), "Label21");
    Edit_Level1 = Named(new QLineEdit(page_1), "Edit_Level1");
    Edit_Level2 = Named(new QLineEdit(page_1), "Edit_Level2");
    UpDown_Level1 = Named(new UpDownButtons(page_1), "UpDown_Level1");
    UpDown_Level2 = Named(new UpDownButtons(page_1), "UpDown_Level2");
    for (QLineEdit* e : {Edit_Level1, Edit_Level2}) e->setFixedWidth(70);
    levels->addWidget(Label19, 0, 0, 1, 3);
    levels->addWidget(Label20, 1, 0);
    levels->addWidget(Edit_Level1, 1, 1);
    levels->addWidget(UpDown_Level1, 1, 2);
    levels->addWidget(Label21, 2, 0);
    levels->addWidget(Edit_Level2, 2, 1);
    levels->addWidget(UpDown_Level2, 2, 2);
    // Row 3 and column 3 are empty and take the spare space, which keeps the fields together in
    // the upper left corner when the tab grows.
    levels->setRowStretch(3, 1);
    levels->setColumnStretch(3, 1);
    // Needs page_2, created above, because the melting tabs are laid out inside it.
    BuildMeltingTabs();

    // Program.
    auto* program = Named(new QGroupBox(U("Программа амплификации"), single_Test), "Box_Program");
    auto* programGrid = new QGridLayout(program);
    Label16 = Named(new QLabel(U("3. Программа:"), program), "Label16");
    Name_Program = Named(new QLabel(program), "Name_Program");
    // The label has no text yet; the frame and the minimum width make it look like a field even
    // while no program is chosen.
    Name_Program->setFrameShape(QFrame::StyledPanel);
    Name_Program->setMinimumWidth(160);
    OpenProgram_Button = Button(program, "OpenProgram_Button", "Открыть...");
    OpenProgram_Button->setToolTip(U("Открыть программу амплификации"));
    NewProgram_Button = Button(program, "NewProgram_Button", "Создать...");
    EditProgram_Button = Button(program, "EditProgram_Button", "Редактировать...");
    Label29 = Named(new QLabel(U("Объём реакции, мкл:"), program), "Label29");
    Label30 = Named(new QLabel(U("Открыть программу"), program), "Label30");
    Label31 = Named(new QLabel(U("Создать программу"), program), "Label31");
    Label32 = Named(new QLabel(U("Редактировать программу"), program), "Label32");
    // These three captions are not placed in programGrid, so they would be drawn on top of each
    // other in the corner of the group if they were visible.
    for (QLabel* l : {Label30, Label31, Label32}) l->hide();
    // The opening volume is 35, held between kMinVolume and kMaxVolume. The biocenose, package and
    // CpAll pages use the same limits and start, so a change here should be carried over to them.
    UpDown_VolumePump = Spinner(program, "UpDown_VolumePump", kMinVolume, kMaxVolume, 35);
    programGrid->addWidget(Label16, 0, 0);
    programGrid->addWidget(Name_Program, 0, 1, 1, 3);
    programGrid->addWidget(OpenProgram_Button, 1, 0);
    programGrid->addWidget(NewProgram_Button, 1, 1);
    programGrid->addWidget(EditProgram_Button, 1, 2);
    programGrid->addWidget(Label29, 2, 0);
    programGrid->addWidget(UpDown_VolumePump, 2, 1);
    ScrollBox_TextProgram = ProgramScroll(program, "ScrollBox_TextProgram", "Image_TextProgram", &Image_TextProgram);
    programGrid->addWidget(ScrollBox_TextProgram, 3, 0, 1, 4);

    page->addWidget(Box_Test, 0, 0);
    page->addWidget(tubes, 1, 0);
    page->addWidget(Polimorfizm_Page, 0, 1);
    page->addWidget(program, 1, 1);
    // Equal stretch factors share the extra width evenly between the two columns.
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);
}

// Fills page_2 with a second, inner tab widget and gives each of its tabs a layout of its own.
// BuildSinglePage calls it once page_2 exists; called earlier, it would have no valid widget to
// build on.
void TTestSystem_Form::BuildMeltingTabs() {
    auto* layout = new QVBoxLayout(page_2);
    MeltingCurve_Page = Named(new QTabWidget(page_2), "MeltingCurve_Page");
    layout->addWidget(MeltingCurve_Page);
    Temperature_Tab = Named(new QWidget, "Temperature_Tab");
    Coefficient_Tab = Named(new QWidget, "Coefficient_Tab");
    Cp_Tab = Named(new QWidget, "Cp_Tab");
    MCauto = Named(new QWidget, "MCauto");
    Type_Report = Named(new QWidget, "Type_Report");
    Standart_Tab = Named(new QWidget, "Standart_Tab");
    // The order of these calls fixes the tab indexes, from 0 for Temperature_Tab to 5 for
    // Standart_Tab. Inserting a tab in the middle shifts the later ones for code that selects them
    // by number.
    MeltingCurve_Page->addTab(Temperature_Tab, U("Tmax ,°C"));
    MeltingCurve_Page->addTab(Coefficient_Tab, U("Коэффициенты"));
    MeltingCurve_Page->addTab(Cp_Tab, U("ВК"));
    MeltingCurve_Page->addTab(MCauto, U("Автоанализ"));
    MeltingCurve_Page->addTab(Type_Report, U("Отчёт"));
    MeltingCurve_Page->addTab(Standart_Tab, U("Эталоны"));

    auto* temperatures = new QVBoxLayout(Temperature_Tab);
    Polimorfizm_Grid = Grid(Temperature_Tab, "Polimorfizm_Grid", 3, 4);
    // The grid does not handle a right click itself; Qt passes the request on to its parent.
    Polimorfizm_Grid->setContextMenuPolicy(Qt::NoContextMenu);
    temperatures->addWidget(Polimorfizm_Grid);

    auto* coefficients = new QGridLayout(Coefficient_Tab);
    // Each check box heads its own settings by position: Edit_dt stands under Use_Abs, while
    // Edit_diffdt and Edit_df stand under Use_Difference. The two dt captions read the same, so
    // the row is what tells the fields apart.
    Use_Abs = Named(new QCheckBox(U("Производная кривой плавления"), Coefficient_Tab), "Use_Abs");
    Use_Difference = Named(new QCheckBox(U("Разностная кривая"), Coefficient_Tab), "Use_Difference");
    Label43 = Named(new QLabel("dt,°C", Coefficient_Tab), "Label43");
    Label45 = Named(new QLabel("dt,°C", Coefficient_Tab), "Label45");
    Edit_dt = Named(new QLineEdit(Coefficient_Tab), "Edit_dt");
    Edit_diffdt = Named(new QLineEdit(Coefficient_Tab), "Edit_diffdt");
    Edit_df = Named(new QLineEdit(Coefficient_Tab), "Edit_df");
    coefficients->addWidget(Use_Abs, 0, 0, 1, 2);
    coefficients->addWidget(Label43, 1, 0);
    coefficients->addWidget(Edit_dt, 1, 1);
    coefficients->addWidget(Use_Difference, 2, 0, 1, 2);
    coefficients->addWidget(Label45, 3, 0);
    coefficients->addWidget(Edit_diffdt, 3, 1);
    coefficients->addWidget(Named(new QLabel("dF:", Coefficient_Tab), "Label_df"), 4, 0);
    coefficients->addWidget(Edit_df, 4, 1);
    coefficients->setRowStretch(5, 1);

    auto* ic = new QGridLayout(Cp_Tab);
    // Left without items here, unlike MCauto_channel, so its current index is -1 until channels
    // are added.
    Box_IC = Named(new EditorComboBox(Cp_Tab), "Box_IC");
    Edit_Cp_melting = Named(new QLineEdit(Cp_Tab), "Edit_Cp_melting");
    ic->addWidget(Named(new QLabel(U("Канал ВК:"), Cp_Tab), "Label_IC"), 0, 0);
    ic->addWidget(Box_IC, 0, 1);
    ic->addWidget(Named(new QLabel(U("Cp ВК:"), Cp_Tab), "Label_CpMelting"), 1, 0);
    ic->addWidget(Edit_Cp_melting, 1, 1);
    ic->setRowStretch(2, 1);

    auto* automatic = new QGridLayout(MCauto);
    Validity_II = Named(new QCheckBox(U("Критерий достоверности II:"), MCauto), "Validity_II");
    Label49 = Named(new QLabel("a:", MCauto), "Label49");
    Label50 = Named(new QLabel("b:", MCauto), "Label50");
    Label51 = Named(new QLabel("c:", MCauto), "Label51");
    a_coef = Named(new QLineEdit(MCauto), "a_coef");
    b_coef = Named(new QLineEdit(MCauto), "b_coef");
    c_coef = Named(new QLineEdit(MCauto), "c_coef");
    P_coef = Named(new QLineEdit(MCauto), "P_coef");
    Q_coef = Named(new QLineEdit(MCauto), "Q_coef");
    MCauto_channel = Named(new EditorComboBox(MCauto), "MCauto_channel");
    // Same order as the dye and role boxes on the single-test page, so the index is the channel
    // number: Fam is 0 and Cy5.5 is 4. The names are plain Latin text and go in without U.
    MCauto_channel->addItems({"Fam", "Hex", "Rox", "Cy5", "Cy5.5"});
    SampleTypes = Button(MCauto, "SampleTypes", "Типы образцов...");
    automatic->addWidget(Named(new QLabel("P:", MCauto), "Label_P"), 0, 0);
    automatic->addWidget(P_coef, 0, 1);
    automatic->addWidget(Named(new QLabel("Q:", MCauto), "Label_Q"), 0, 2);
    automatic->addWidget(Q_coef, 0, 3);
    // Spans all four columns as a heading for the a, b and c fields in the two rows below it.
    automatic->addWidget(Validity_II, 1, 0, 1, 4);
    automatic->addWidget(Label49, 2, 0);
    automatic->addWidget(a_coef, 2, 1);
    automatic->addWidget(Label50, 2, 2);
    automatic->addWidget(b_coef, 2, 3);
    automatic->addWidget(Label51, 3, 0);
    automatic->addWidget(c_coef, 3, 1);
    automatic->addWidget(Named(new QLabel(U("Канал:"), MCauto), "Label_MCchannel"), 4, 0);
    automatic->addWidget(MCauto_channel, 4, 1);
    automatic->addWidget(SampleTypes, 5, 0, 1, 2);

    auto* report = new QVBoxLayout(Type_Report);
    Box_Report = Named(new EditorComboBox(Type_Report), "Box_Report");
    // Index 0 reports genotypes alone, index 1 adds the melting temperatures; swapping the entries
    // would swap the meaning of a stored index.
    Box_Report->addItems({U("Генотипы"), U("Генотипы и температуры плавления")});
    report->addWidget(Box_Report);
    report->addStretch(1);

    auto* standards = new QGridLayout(Standart_Tab);
    P_st = Named(new QLineEdit(Standart_Tab), "P_st");
    Q_st = Named(new QLineEdit(Standart_Tab), "Q_st");
    R_st = Named(new QLineEdit(Standart_Tab), "R_st");
    Fam_channel = Named(new QCheckBox("  Fam", Standart_Tab), "Fam_channel");
    Hex_channel = Named(new QCheckBox("  Hex", Standart_Tab), "Hex_channel");
    // The Tag holds the channel number, 0 for Fam and 1 for Hex, in the same numbering as the role
    // boxes, so one handler can serve both check boxes.
    Fam_channel->setProperty("Tag", 0);
    Hex_channel->setProperty("Tag", 1);
    Label62 = Named(new QLabel("Fam", Standart_Tab), "Label62");
    Label63 = Named(new QLabel("Hex", Standart_Tab), "Label63");
    // Both buttons show the same dots; their rows tell them apart, this one next to the Fam label
    // and the second next to the Hex label.
    Standart_Open = Button(Standart_Tab, "Standart_Open", "...");
    Standart_Open_second = Button(Standart_Tab, "Standart_Open_second", "...");
    qualitative_ch = Named(new EditorComboBox(Standart_Tab), "qualitative_ch");
    // The text of each entry equals its index, so reading either gives the same number.
    qualitative_ch->addItems({"0", "1", "2"});
    standards->addWidget(Named(new QLabel(U("1. Валидация:"), Standart_Tab), "Label59"), 0, 0);
    standards->addWidget(P_st, 0, 1);
    standards->addWidget(Q_st, 0, 2);
    standards->addWidget(R_st, 0, 3);
    standards->addWidget(Named(new QLabel(U("2. Анализировать каналы:"), Standart_Tab), "Label60"), 1, 0);
    standards->addWidget(Fam_channel, 1, 1);
    standards->addWidget(Hex_channel, 1, 2);
    standards->addWidget(Named(new QLabel(U("3. Выбор эталонов:"), Standart_Tab), "Label61"), 2, 0);
    standards->addWidget(Label62, 2, 1);
    standards->addWidget(Standart_Open, 2, 2);
    standards->addWidget(Label63, 3, 1);
    standards->addWidget(Standart_Open_second, 3, 2);
    standards->addWidget(Named(new QLabel(U("Качественный канал:"), Standart_Tab), "Label_qualitative"), 4, 0);
    standards->addWidget(qualitative_ch, 4, 1);
}

// Fills multi_Test with two lists side by side, the available tests and the chosen ones, with the
// order arrows to the right and the program name and preview below. Selecting a row in List_Test
// refreshes the program display through ShowMultiTestProgram.
void TTestSystem_Form::BuildMultiPage() {
    auto* page = new QGridLayout(multi_Test);
    Type_MultiTest = Named(new EditorComboBox(multi_Test), "Type_MultiTest");
    // The index gives the kind of multitest: 0 melting polymorphisms, 1 qualitative tests, 2 CpAll
    // tests. New kinds belong at the end, so that the existing numbers keep their meaning.
    Type_MultiTest->addItems({U("Полиморфизмы по плавлению"), U("Качественные тесты"), U("Тесты CpAll")});
    Test_Available = Named(new QListWidget(multi_Test), "Test_Available");
    List_Test = Named(new QListWidget(multi_Test), "List_Test");
    Up_index = Named(new QToolButton(multi_Test), "Up_index");
    Down_index = Named(new QToolButton(multi_Test), "Down_index");
    Up_index->setArrowType(Qt::UpArrow);
    Down_index->setArrowType(Qt::DownArrow);
    Label_NameTest = Named(new QLabel(multi_Test), "Label_NameTest");
    Name_Program_mt = Named(new QLabel(multi_Test), "Name_Program_mt");
    Name_Program_mt->setFrameShape(QFrame::StyledPanel);
    OpenProgram_mt_Button = Button(multi_Test, "OpenProgram_mt_Button", "Открыть...");
    NewProgram_mt_Button = Button(multi_Test, "NewProgram_mt_Button", "Создать...");
    EditProgram_mt_Button = Button(multi_Test, "EditProgram_mt_Button", "Редактировать...");
    // The buttons exist as members but are not laid out on this page. An explicit hide also holds
    // when the page is shown later; without it they would appear stacked in the page's top left
    // corner.
    for (QPushButton* b : {OpenProgram_mt_Button, NewProgram_mt_Button, EditProgram_mt_Button}) b->hide();
    ScrollBox_TextProgram_mt =
        ProgramScroll(multi_Test, "ScrollBox_TextProgram_mt", "Image_TextProgram_mt", &Image_TextProgram_mt);
    page->addWidget(Named(new QLabel(U("Вид мультитеста:"), multi_Test), "Label_MultiKind"), 0, 0);
    page->addWidget(Type_MultiTest, 0, 1);
    page->addWidget(Named(new QLabel(U("Доступные тесты:"), multi_Test), "Label_Available"), 1, 0);
    page->addWidget(Named(new QLabel(U("Тесты мультитеста:"), multi_Test), "Label_Members"), 1, 1);
    page->addWidget(Test_Available, 2, 0);
    page->addWidget(List_Test, 2, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(Up_index);
    moves->addWidget(Down_index);
    // The stretch takes the height left in the column, so the arrows stay together at the top
    // beside the lists.
    moves->addStretch(1);
    page->addLayout(moves, 2, 2);
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(Named(new QLabel(U("Программа:"), multi_Test), "Label_ProgramMt"));
    // Both labels get stretch 1 and share the row's spare width, while the caption before them
    // keeps its natural size.
    programRow->addWidget(Name_Program_mt, 1);
    programRow->addWidget(Label_NameTest, 1);
    page->addLayout(programRow, 3, 0, 1, 3);
    page->addWidget(ScrollBox_TextProgram_mt, 4, 0, 1, 3);
    // Spare height goes to the program preview in row 4 and not to the rows above it.
    page->setRowStretch(4, 1);
    // Connected after the page is complete, so the slot finds the name label and the image in
    // place. The row number is dropped, and the signal also comes with -1 when no row is current,
    // so ShowMultiTestProgram can run with nothing selected. Giving this as the context ends the
    // connection when the form is destroyed.
    connect(List_Test, &QListWidget::currentRowChanged, this, [this] { ShowMultiTestProgram(); });
}

// Fills Biocenose_Test: the analysis box, report scales and program preview are stacked on the
// left, and the tube table takes the full height on the right. Many labels and both analysis boxes
// are created empty here, so they show nothing until other code gives them text or items.
void TTestSystem_Form::BuildBiocenosePage() {
    auto* page = new QGridLayout(Biocenose_Test);
    Box_Biocenose = Named(new QGroupBox(Biocenose_Test), "Box_Biocenose");
    auto* analysis = new QGridLayout(Box_Biocenose);
    Label26 = Named(new QLabel(Box_Biocenose), "Label26");
    Label27 = Named(new QLabel(Box_Biocenose), "Label27");
    Label28 = Named(new QLabel(Box_Biocenose), "Label28");
    Label38 = Named(new QLabel(Box_Biocenose), "Label38");
    Label39 = Named(new QLabel(Box_Biocenose), "Label39");
    Label40 = Named(new QLabel(Box_Biocenose), "Label40");
    Label41 = Named(new QLabel(Box_Biocenose), "Label41");
    // These three are left out of the layout below, so they must stay hidden or they would cover
    // the top of the box.
    for (QLabel* l : {Label39, Label40, Label41}) l->hide();
    Type_ANALYSIS_Biocenose = Named(new EditorComboBox(Box_Biocenose), "Type_ANALYSIS_Biocenose");
    Method_ANALYSIS_Biocenose = Named(new EditorComboBox(Box_Biocenose), "Method_ANALYSIS_Biocenose");
    Name_Program_Biocenose = Named(new QLabel(Box_Biocenose), "Name_Program_Biocenose");
    Name_Program_Biocenose->setFrameShape(QFrame::StyledPanel);
    OpenBiocenose_Button = Button(Box_Biocenose, "OpenBiocenose_Button", "Открыть...");
    NewBiocenose_Button = Button(Box_Biocenose, "NewBiocenose_Button", "Создать...");
    EditBiocenose_Button = Button(Box_Biocenose, "EditBiocenose_Button", "Редактировать...");
    UpDown_VolumeBiocenose = Spinner(Box_Biocenose, "UpDown_VolumeBiocenose", kMinVolume, kMaxVolume, 35);
    AdditionalPreference_Button = Button(Box_Biocenose, "AdditionalPreference_Button", "Дополнительно...");
    analysis->addWidget(Label26, 0, 0);
    analysis->addWidget(Type_ANALYSIS_Biocenose, 0, 1, 1, 3);
    analysis->addWidget(Label27, 1, 0);
    analysis->addWidget(Method_ANALYSIS_Biocenose, 1, 1, 1, 3);
    analysis->addWidget(Label28, 2, 0);
    analysis->addWidget(Name_Program_Biocenose, 2, 1, 1, 3);
    analysis->addWidget(OpenBiocenose_Button, 3, 1);
    analysis->addWidget(NewBiocenose_Button, 3, 2);
    analysis->addWidget(EditBiocenose_Button, 3, 3);
    analysis->addWidget(Label38, 4, 0);
    analysis->addWidget(UpDown_VolumeBiocenose, 4, 1);
    analysis->addWidget(AdditionalPreference_Button, 5, 0, 1, 2);

    auto* tubes = Named(new QGroupBox(U("Пробирки"), Biocenose_Test), "Box_BiocenoseTubes");
    auto* tubeGrid = new QGridLayout(tubes);
    Box_CountTube = Named(new EditorComboBox(tubes), "Box_CountTube");
    Box_CountTube->addItems({"4", "8", "16", "24"});
    // The table has 25 rows, one more than the largest entry of Box_CountTube, 24.
    Grid_Biocenose = Grid(tubes, "Grid_Biocenose", 6, 25);
    // One label per column, six in all. The labels belong to the header, which Grid hid, so the
    // header is shown again on the next line.
    Grid_Biocenose->setHorizontalHeaderLabels({U("№"), "", "Fam", "Hex", "Rox", "Cy5"});
    Grid_Biocenose->horizontalHeader()->show();
    Grid_Biocenose->setMinimumHeight(260);
    // Unlike the boxes in Standart_Grid, this one is a child of the table but is not set into a
    // cell. Nothing here gives it a position, so it is hidden to keep it from covering the table's
    // upper left corner.
    Type_TubeBiocenose = Named(new EditorComboBox(Grid_Biocenose), "Type_TubeBiocenose");
    Type_TubeBiocenose->hide();
    tubeGrid->addWidget(Named(new QLabel(U("Число пробирок:"), tubes), "Label_CountTube"), 0, 0);
    tubeGrid->addWidget(Box_CountTube, 0, 1);
    tubeGrid->addWidget(Grid_Biocenose, 1, 0, 1, 3);

    auto* scales = Named(new QGroupBox(U("Шкала отчёта"), Biocenose_Test), "Box_Scales");
    auto* scaleGrid = new QGridLayout(scales);
    Max_Scale = Named(new RadioGroup(scales), "Max_Scale");
    // The three options stand against rows 0 to 2 of scaleGrid and the two options of Min_Scale
    // against rows 3 and 4. That is why Edit_Max sits in row 0 and the two minimum fields in rows
    // 3 and 4: each is beside the option it belongs to. A new option means moving the rows below
    // it.
    Max_Scale->SetItems({U("фиксированное"), U("бакмасса"), U("max по плашке")});
    Min_Scale = Named(new RadioGroup(scales), "Min_Scale");
    Min_Scale->SetItems({U("фиксированное"), U("% бакмассы")});
    Edit_Max = Named(new QLineEdit("9", scales), "Edit_Max");
    Edit_min0 = Named(new QLineEdit("3", scales), "Edit_min0");
    Edit_min1 = Named(new QLineEdit("3", scales), "Edit_min1");
    Edit_Level = Named(new QLineEdit("3", scales), "Edit_Level");
    Sts_Level = Named(new QCheckBox(U("Граница по Лактобактерии:"), scales), "Sts_Level");
    // The check box and its level field are kept as members but not laid out, so both are hidden.
    Sts_Level->hide();
    Edit_Level->hide();
    scaleGrid->addWidget(Max_Scale, 0, 0, 3, 1);
    scaleGrid->addWidget(Edit_Max, 0, 1);
    scaleGrid->addWidget(Min_Scale, 3, 0, 2, 1);
    scaleGrid->addWidget(Edit_min0, 3, 1);
    scaleGrid->addWidget(Edit_min1, 4, 1);
    // Puts the unit beside the rows that have a number field: r = 0 for the maximum, 3 and 4 for
    // the minimum. Rows 1 and 2 are skipped, as their options have no field next to them.
    for (int r = 0; r < 5; ++r)
        if (r != 1 && r != 2) scaleGrid->addWidget(new QLabel("lg", scales), r, 2);

    ScrollBox_TextBiocenose =
        ProgramScroll(Biocenose_Test, "ScrollBox_TextBiocenose", "Image_TextBiocenose", &Image_TextBiocenose);
    page->addWidget(Box_Biocenose, 0, 0);
    page->addWidget(scales, 1, 0);
    page->addWidget(ScrollBox_TextBiocenose, 2, 0);
    // Spans the three rows of the left column, so the table is as tall as the analysis box, scales
    // and preview together.
    page->addWidget(tubes, 0, 1, 3, 1);
    page->setColumnStretch(1, 1);
}

// Fills Qualitate_Package: the settings and the program preview on the left, the tube table on the
// right over both rows. Inside the settings group the rows run from analysis type down to the
// threshold in row 9.
void TTestSystem_Form::BuildPackagePage() {
    auto* page = new QGridLayout(Qualitate_Package);
    auto* analysis = Named(new QGroupBox(U("Анализ"), Qualitate_Package), "Box_Package");
    auto* grid = new QGridLayout(analysis);
    Label35 = Named(new QLabel(analysis), "Label35");
    Label36 = Named(new QLabel(analysis), "Label36");
    Label37 = Named(new QLabel(analysis), "Label37");
    Type_ANALYSIS_QualitatePackage = Named(new EditorComboBox(analysis), "Type_ANALYSIS_QualitatePackage");
    Method_ANALYSIS_QualitatePackage = Named(new EditorComboBox(analysis), "Method_ANALYSIS_QualitatePackage");
    Name_Program_QualitatePackage = Named(new QLabel(analysis), "Name_Program_QualitatePackage");
    Name_Program_QualitatePackage->setFrameShape(QFrame::StyledPanel);
    OpenQP_Button = Button(analysis, "OpenQP_Button", "Открыть...");
    NewQP_Button = Button(analysis, "NewQP_Button", "Создать...");
    EditQP_Button = Button(analysis, "EditQP_Button", "Редактировать...");
    UpDown_VolumeQP = Spinner(analysis, "UpDown_VolumeQP", kMinVolume, kMaxVolume, 35);
    // The count cannot drop below 1, so a package has at least one tube; the upper limit is 100.
    UpDown_TubesQP = Spinner(analysis, "UpDown_TubesQP", 1, 100, 1);
    AdditionalPreference_ButtonQP = Button(analysis, "AdditionalPreference_ButtonQP", "Дополнительно...");
    ReportPreference_Button = Button(analysis, "ReportPreference_Button", "Настройки отчёта...");
    Label_report = Named(new QLabel(U("Отчёт:"), analysis), "Label_report");
    Label42 = Named(new QLabel("5.", analysis), "Label42");
    // The check box and its value take two rows: the box in row 8, and in row 9 the number, its lg
    // unit and Label_MinBorder, which has no text yet.
    CheckBox_MinBorder = Named(new QCheckBox(U("Учитывать уровень клинической зависимости:"), analysis), "CheckBox_MinBorder");
    Edit_MinBorder = Named(new QLineEdit(analysis), "Edit_MinBorder");
    Label_MinBorder = Named(new QLabel(analysis), "Label_MinBorder");
    Label44 = Named(new QLabel("lg", analysis), "Label44");
    grid->addWidget(Label35, 0, 0);
    grid->addWidget(Type_ANALYSIS_QualitatePackage, 0, 1, 1, 3);
    grid->addWidget(Label36, 1, 0);
    grid->addWidget(Method_ANALYSIS_QualitatePackage, 1, 1, 1, 3);
    grid->addWidget(Label37, 2, 0);
    grid->addWidget(Name_Program_QualitatePackage, 2, 1, 1, 3);
    grid->addWidget(OpenQP_Button, 3, 1);
    grid->addWidget(NewQP_Button, 3, 2);
    grid->addWidget(EditQP_Button, 3, 3);
    grid->addWidget(Named(new QLabel(U("Объём реакции, мкл:"), analysis), "Label_VolumeQP"), 4, 0);
    grid->addWidget(UpDown_VolumeQP, 4, 1);
    grid->addWidget(Named(new QLabel(U("Число пробирок:"), analysis), "Label_TubesQP"), 5, 0);
    grid->addWidget(UpDown_TubesQP, 5, 1);
    grid->addWidget(AdditionalPreference_ButtonQP, 6, 0, 1, 2);
    grid->addWidget(Label_report, 7, 0);
    grid->addWidget(ReportPreference_Button, 7, 1, 1, 2);
    grid->addWidget(Label42, 8, 0);
    grid->addWidget(CheckBox_MinBorder, 8, 1, 1, 3);
    grid->addWidget(Edit_MinBorder, 9, 1);
    grid->addWidget(Label44, 9, 2);
    grid->addWidget(Label_MinBorder, 9, 3);

    Grid_QP = Grid(Qualitate_Package, "Grid_QP", 4, 5);
    // The empty strings matter: a column with no label would show its default number, so all four
    // are set although only the first has text.
    Grid_QP->setHorizontalHeaderLabels({U("№"), "", "", ""});
    Grid_QP->horizontalHeader()->show();
    // The last column takes the width left over, so no blank strip remains to the right of the
    // table when the page is widened.
    Grid_QP->horizontalHeader()->setStretchLastSection(true);
    Type_TubeQP = Named(new EditorComboBox(Grid_QP), "Type_TubeQP");
    // Hidden because it floats over the table without a cell or layout to place it, as on the
    // biocenose page.
    Type_TubeQP->hide();
    ScrollBox_TextQP = ProgramScroll(Qualitate_Package, "ScrollBox_TextQP", "Image_TextQP", &Image_TextQP);
    page->addWidget(analysis, 0, 0);
    page->addWidget(ScrollBox_TextQP, 1, 0);
    page->addWidget(Grid_QP, 0, 1, 2, 1);
    page->setColumnStretch(1, 1);
}

// Fills CpALL_Package in the same arrangement as the package page, with two differences in the
// settings: an algorithm list in row 6 and an extra settings button that starts disabled. The
// table has a fifth column that is kept out of sight.
void TTestSystem_Form::BuildCpAllPage() {
    auto* page = new QGridLayout(CpALL_Package);
    auto* analysis = Named(new QGroupBox(U("Анализ"), CpALL_Package), "Box_CpAll");
    auto* grid = new QGridLayout(analysis);
    Label58 = Named(new QLabel(analysis), "Label58");
    Label64 = Named(new QLabel(analysis), "Label64");
    Label65 = Named(new QLabel(analysis), "Label65");
    Label66 = Named(new QLabel(analysis), "Label66");
    Label67 = Named(new QLabel(analysis), "Label67");
    Label68 = Named(new QLabel(analysis), "Label68");
    Label69 = Named(new QLabel(analysis), "Label69");
    // Created for their names but not added to the grid, so they are hidden before the page can be
    // shown.
    for (QLabel* l : {Label67, Label68, Label69}) l->hide();
    Label72 = Named(new QLabel(U("5. Алгоритм:"), analysis), "Label72");
    Label70 = Named(new QLabel("6.", analysis), "Label70");
    Type_ANALYSIS_CPALL = Named(new EditorComboBox(analysis), "Type_ANALYSIS_CPALL");
    Method_ANALYSIS_CPALL = Named(new EditorComboBox(analysis), "Method_ANALYSIS_CPALL");
    Name_Program_CPALL = Named(new QLabel(analysis), "Name_Program_CPALL");
    Name_Program_CPALL->setFrameShape(QFrame::StyledPanel);
    OpenCPALL_Button = Button(analysis, "OpenCPALL_Button", "Открыть...");
    NewCPALL_Button = Button(analysis, "NewCPALL_Button", "Создать...");
    EditCPALL_Button = Button(analysis, "EditCPALL_Button", "Редактировать...");
    UpDown_VolumeCPALL = Spinner(analysis, "UpDown_VolumeCPALL", kMinVolume, kMaxVolume, 35);
    UpDown_TubesCPALL = Spinner(analysis, "UpDown_TubesCPALL", 1, 100, 1);
    // Has no items yet; the caption Label72 in the same row names it as the choice of algorithm.
    Box_ProgName = Named(new EditorComboBox(analysis), "Box_ProgName");
    AdditionalPreference_ButtonCPALL = Button(analysis, "AdditionalPreference_ButtonCPALL", "Дополнительно...");
    // Placed and visible but greyed out, so clicks have no effect until other code enables it.
    AdditionalPreference_ButtonCPALL->setEnabled(false);
    grid->addWidget(Label58, 0, 0);
    grid->addWidget(Type_ANALYSIS_CPALL, 0, 1, 1, 3);
    grid->addWidget(Label64, 1, 0);
    grid->addWidget(Method_ANALYSIS_CPALL, 1, 1, 1, 3);
    grid->addWidget(Label65, 2, 0);
    grid->addWidget(Name_Program_CPALL, 2, 1, 1, 3);
    grid->addWidget(OpenCPALL_Button, 3, 1);
    grid->addWidget(NewCPALL_Button, 3, 2);
    grid->addWidget(EditCPALL_Button, 3, 3);
    grid->addWidget(Label66, 4, 0);
    grid->addWidget(UpDown_VolumeCPALL, 4, 1);
    grid->addWidget(Named(new QLabel(U("Число пробирок:"), analysis), "Label_TubesCPALL"), 5, 0);
    grid->addWidget(UpDown_TubesCPALL, 5, 1);
    grid->addWidget(Label72, 6, 0);
    grid->addWidget(Box_ProgName, 6, 1, 1, 3);
    grid->addWidget(Label70, 7, 0);
    grid->addWidget(AdditionalPreference_ButtonCPALL, 7, 1, 1, 2);

    Grid_CPALL = Grid(CpALL_Package, "Grid_CPALL", 5, 6);
    Grid_CPALL->setHorizontalHeaderLabels({U("№"), "", "", "", ""});
    Grid_CPALL->horizontalHeader()->show();
    Grid_CPALL->setColumnWidth(4, 0);
    // Column 4 stays part of the table: its cells can be read and written by code, but the user
    // does not see them. To bring it back, unhiding is not enough; it also needs a width, since
    // that was set to 0 above.
    Grid_CPALL->setColumnHidden(4, true);
    Type_TubeCPALL = Named(new EditorComboBox(Grid_CPALL), "Type_TubeCPALL");
    Type_TubeCPALL->hide();
    ScrollBox_TextCPALL = ProgramScroll(CpALL_Package, "ScrollBox_TextCPALL", "Image_TextCPALL", &Image_TextCPALL);
    page->addWidget(analysis, 0, 0);
    page->addWidget(ScrollBox_TextCPALL, 1, 0);
    page->addWidget(Grid_CPALL, 0, 1, 2, 1);
    // Extra width goes to the table column, and the settings column on the left keeps its natural
    // width.
    page->setColumnStretch(1, 1);
}

}  // namespace lumora::ui
