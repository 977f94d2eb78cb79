/*
 * Builds the editor window for amplification programs and ties its controls to the editor model,
 * which holds the program. An edit runs from a control's signal to a handler here, then into a
 * model method, and the grid, controls and chart are redrawn from the model afterwards. While
 * updating_ is set, text put into the name and volume fields by code is not taken for typing;
 * closing_ keeps saving and closing from calling each other again. Closing passes through done and
 * FormClose, which offers to save changes. Dialogs, file choosers, messages and the beep go
 * through hooks that a caller can replace.
 */
#include "programs/ui/program_editor_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/ui/program_dialogs.h"
#include "programs/ui/program_editor_chart.h"
#include "programs/ui/program_editor_grid.h"
#include "shell/language_file.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora::ui {

namespace {

// The component under its design name, which the language file addresses.
}  // namespace

// The model is built before the body runs because the grid, chart and overlay are handed a
// reference to it. Localization comes near the end, once the named controls it works on exist.
TForm_Editor::TForm_Editor(QWidget* parent, const std::filesystem::path& languageFile)
    : QDialog(parent), model_(LoadEditorTexts(languageFile)) {
    setObjectName(kEditorFormName);
    setWindowTitle(U("Редактор программ амплификации"));
    setMinimumSize(800, 600);

    auto* layout = new QVBoxLayout(this);
    auto* toolBar = Named(new QToolBar(this), "ToolBar1");
    ToolButton4 = Named(new QToolButton(toolBar), "ToolButton4");
    ToolButton4->setText(U("Создать"));
    ToolButton4->setToolTip(U("Создать новую программу"));
    Open_Button = Named(new QToolButton(toolBar), "Open_Button");
    Open_Button->setText(U("Открыть"));
    Open_Button->setToolTip(U("Открыть программу с диска"));
    // Both tool buttons stay hidden but connected; the visible Ok_Button and Cancel_Button run the
    // same handlers.
    Save_Button = Named(new QToolButton(this), "Save_Button");
    Save_Button->hide();
    Exit_Button = Named(new QToolButton(this), "Exit_Button");
    Exit_Button->hide();
    toolBar->addWidget(ToolButton4);
    toolBar->addWidget(Open_Button);
    layout->addWidget(toolBar);

    Panel1 = Named(new QWidget(this), "Panel1");
    auto* upper = new QHBoxLayout(Panel1);
    Grid = new EditorGridView(this, model_, Panel1);
    upper->addWidget(Grid, 1);
    auto* side = new QVBoxLayout;
    Label_Name = Named(new QLabel(U("Имя программы"), Panel1), "Label_Name");
    Name_Program = Named(new QLineEdit(Panel1), "Name_Program");
    Label_Description = Named(new QLabel(U("Описание"), Panel1), "Label_Description");
    Description = Named(new QLineEdit(Panel1), "Description");
    Volume_pump = Named(new QLineEdit(Panel1), "Volume_pump");
    Volume_pump->hide();
    FileName = Named(new QLabel(Panel1), "FileName");
    FileName->hide();
    AddString_Button = Named(new QPushButton(U("Добавить строку"), Panel1), "AddString_Button");
    AddBlock_Button = Named(new QPushButton(U("Добавить блок"), Panel1), "AddBlock_Button");
    DeleteString_Button = Named(new QPushButton(U("Удалить строку"), Panel1), "DeleteString_Button");
    DeleteBlock_Button = Named(new QPushButton(U("Удалить блок"), Panel1), "DeleteBlock_Button");
    auto* position = new QHBoxLayout;
    Add_After = Named(new QRadioButton(U("после"), Panel1), "Add_After");
    Add_After->setChecked(true);
    Add_Before = Named(new QRadioButton(U("до"), Panel1), "Add_Before");
    position->addWidget(Add_After);
    position->addWidget(Add_Before);
    Type_Block = Named(new QGroupBox(U("Тип блока"), Panel1), "Type_Block");
    auto* kinds = new QVBoxLayout(Type_Block);
    Normal_type = Named(new QRadioButton(U("  Цикл"), Type_Block), "Normal_type");
    Storage_type = Named(new QRadioButton(U("  Хранение"), Type_Block), "Storage_type");
    Pausa_type = Named(new QRadioButton(U("  Пауза"), Type_Block), "Pausa_type");
    CurveMelting_type = Named(new QRadioButton(U("  \"Кривая плавления\""), Type_Block), "CurveMelting_type");
    const std::pair<QRadioButton*, int> kindButtons[] = {
        {Normal_type, kBlockCycle}, {Storage_type, kBlockHold}, {Pausa_type, kBlockPause}, {CurveMelting_type, kBlockMelting}};
    for (const auto& [button, kind] : kindButtons) {
        // UpdateControls reads this property back to tick the button of the selected block's kind,
        // so it must hold the same value that the click passes on.
        button->setProperty("Tag", kind);
        kinds->addWidget(button);
        // Uses clicked, which setChecked does not emit, so ticking a button from UpdateControls
        // does not change the block. The explicit capture is needed because a structured binding
        // cannot be captured by name before C++20.
        connect(button, &QRadioButton::clicked, this, [this, kind = kind] { Type_Block_Change_MouseDown(kind); });
    }
    Gradient = Named(new QCheckBox(U("Температурный перепад по матрице"), Panel1), "Gradient");
    Incr_Time = Named(new QCheckBox(U("Инкремент по времени"), Panel1), "Incr_Time");
    Incr_Temp = Named(new QCheckBox(U("Инкремент по температуре"), Panel1), "Incr_Temp");
    const std::pair<QCheckBox*, int> columnBoxes[] = {{Gradient, kColGradient}, {Incr_Time, kColTimeIncr}, {Incr_Temp, kColTempIncr}};
    for (const auto& [box, col] : columnBoxes) {
        box->setProperty("Tag", col);
        connect(box, &QCheckBox::clicked, this, [this, col = col](bool on) { Gradient_IncrClick(col, on); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Name, Name_Program, Label_Description, Description,
                                                      AddString_Button, AddBlock_Button, DeleteString_Button,
                                                      DeleteBlock_Button})
        side->addWidget(w);
    side->addLayout(position);
    side->addWidget(Type_Block);
    side->addWidget(Gradient);
    side->addWidget(Incr_Time);
    side->addWidget(Incr_Temp);
    side->addStretch(1);
    // The controls beside the grid scroll when the upper panel is lower than they are, so the
    // panels keep their shares of the height and the chart is never squashed.
    auto* sideBox = new QWidget;
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    auto* sideScroll = Panel_Side = Named(new QScrollArea(Panel1), "Panel_Side");
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setWidgetResizable(true);
    sideScroll->setWidget(sideBox);
    // A first width from the built-in texts; FormShow fits the panel again when the localized
    // texts and font are in place.
    FitSidePanel();
    upper->addWidget(sideScroll);
    layout->addWidget(Panel1, 45);

    Panel2 = Named(new QWidget(this), "Panel2");
    auto* lower = new QVBoxLayout(Panel2);
    Chart = new EditorChartView(this, model_, Panel2);
    lower->addWidget(Chart, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok_Button = Named(new QPushButton("Ok", Panel2), "Ok_Button");
    Cancel_Button = Named(new QPushButton(U("Отмена"), Panel2), "Cancel_Button");
    buttons->addWidget(Ok_Button);
    buttons->addWidget(Cancel_Button);
    lower->addLayout(buttons);
    layout->addWidget(Panel2, 55);

    // A child of the grid's viewport, so rectangles from visualRect can be used for its geometry
    // without conversion. CellButton below is placed the same way.
    Memo_CountCycle = Named(new QLineEdit(Grid->viewport()), "Memo_CountCycle");
    Memo_CountCycle->setFrame(false);
    Memo_CountCycle->setAlignment(Qt::AlignCenter);
    Memo_CountCycle->setStyleSheet("QLineEdit { background-color: rgb(128, 128, 192); color: white; }");
    Memo_CountCycle->hide();
    Memo_CountCycle->installEventFilter(this);
    Overlay = new CycleOverlay(model_, Memo_CountCycle);
    // The overlay covers the field while it is not being edited. A click hides it and gives the
    // field the focus, and eventFilter then fills in the count.
    connect(Overlay, &CycleOverlay::Clicked, this, [this] {
        Overlay->hide();
        if (Memo_CountCycle->isVisible() && Memo_CountCycle->isEnabled()) Memo_CountCycle->setFocus();
    });
    // textEdited reports typing only, so the setText and clear calls in this class do not reach
    // the model as a new count.
    connect(Memo_CountCycle, &QLineEdit::textEdited, this, [this](const QString& text) { Memo_CountCycleChange(text); });
    CellButton = Named(new QToolButton(Grid->viewport()), "CellButton");
    CellButton->setFixedSize(16, 16);
    CellButton->setCursor(Qt::PointingHandCursor);
    CellButton->setText("...");
    CellButton->hide();
    connect(CellButton, &QToolButton::clicked, this, &TForm_Editor::My_ButtonClick);

    Popup_Grid = Named(new QMenu(this), "Popup_Grid");
    AddString_Item = Named(Popup_Grid->addAction(U("Добавить строку")), "AddString_Item");
    AddBlock_Item = Named(Popup_Grid->addAction(U("Добавить блок")), "AddBlock_Item");
    Popup_Grid->addSeparator();
    DeleteString_Item = Named(Popup_Grid->addAction(U("Удалить строку")), "DeleteString_Item");
    DeleteBlock_Item = Named(Popup_Grid->addAction(U("Удалить блок")), "DeleteBlock_Item");
    Popup_Grid->addSeparator();
    TypeBlock_Item = Named(Popup_Grid->addMenu(U("Тип блока")), "TypeBlock_Item");
    Cycle_Item = Named(TypeBlock_Item->addAction(U("Цикл")), "Cycle_Item");
    Pause_Item = Named(TypeBlock_Item->addAction(U("Пауза")), "Pause_Item");
    Storage_Item = Named(TypeBlock_Item->addAction(U("Хранение")), "Storage_Item");
    Melting_Item = Named(TypeBlock_Item->addAction(U("\"Кривая плавления\"")), "Melting_Item");
    for (QAction* a : {Cycle_Item, Pause_Item, Storage_Item, Melting_Item}) a->setCheckable(true);
    connect(AddString_Item, &QAction::triggered, this, &TForm_Editor::AddString_ButtonClick);
    connect(AddBlock_Item, &QAction::triggered, this, &TForm_Editor::AddBlock_ButtonClick);
    connect(DeleteString_Item, &QAction::triggered, this, &TForm_Editor::DeleteString_ButtonClick);
    connect(DeleteBlock_Item, &QAction::triggered, this, &TForm_Editor::DeleteBlock_ButtonClick);
    // Replaces the line edit's own context menu with the grid's, as the field lies over a grid
    // cell.
    Memo_CountCycle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo_CountCycle, &QLineEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup_Grid->popup(Memo_CountCycle->mapToGlobal(at)); });

    Popup_Chart = Named(new QMenu(this), "Popup_Chart");
    Temp_Visible = Named(Popup_Chart->addAction(U("Показывать температуру полок")), "Temp_Visible");
    Time_Visible = Named(Popup_Chart->addAction(U("Показывать время хранения полок")), "Time_Visible");
    Visible_GradIncr = Named(Popup_Chart->addAction(U("Показывать информацию о градиенте и инкременте")), "Visible_GradIncr");
    for (QAction* a : {Temp_Visible, Time_Visible, Visible_GradIncr}) {
        a->setCheckable(true);
        // Matches the chart's flags, which start as true; no redraw is needed until an action is
        // triggered.
        a->setChecked(true);
        connect(a, &QAction::triggered, this, &TForm_Editor::Chart_RedrawClick);
    }
    Popup_Chart->addSeparator();
    Change_MoveIncr = Named(Popup_Chart->addAction(U("Изменить дискретность перемещения полок")), "Change_MoveIncr");
    connect(Change_MoveIncr, &QAction::triggered, this, &TForm_Editor::Change_MoveIncrClick);
    Panel_ChangeIncr = Named(new RadioGroup(this), "Panel_ChangeIncr");
    // Makes the child a small floating window of its own, which Change_MoveIncrClick places and
    // shows.
    Panel_ChangeIncr->setWindowFlags(Qt::Tool);
    Panel_ChangeIncr->SetItems({U("1  ° C"), U("0.5  ° C"), U("0.1 ° C")});
    // Index 1, 0.5 degrees, agrees with the chart's initial DragStep. The index is passed on as
    // the step code, so the order of the items matters.
    Panel_ChangeIncr->SetItemIndex(1);
    Panel_ChangeIncr->hide();
    connect(Panel_ChangeIncr, &RadioGroup::Clicked, this, [this](int index) { Chart->DragStep = index; });

    Timer_RunTemplate = Named(new QTimer(this), "Timer_RunTemplate");
    // FormShow starts it once for a new program: the template dialog then opens from the event
    // loop, when the editor is already on the screen, and not inside the show event.
    Timer_RunTemplate->setSingleShot(true);
    Timer_RunTemplate->setInterval(150);
    connect(Timer_RunTemplate, &QTimer::timeout, this, &TForm_Editor::Timer_RunTemplateTimer);
    SaveDialog_ToDevice = Named(new FileDialogComponent(this), "SaveDialog_ToDevice");
    OpenDialog = Named(new FileDialogComponent(this), "OpenDialog");

    connect(AddString_Button, &QPushButton::clicked, this, &TForm_Editor::AddString_ButtonClick);
    connect(AddBlock_Button, &QPushButton::clicked, this, &TForm_Editor::AddBlock_ButtonClick);
    connect(DeleteString_Button, &QPushButton::clicked, this, &TForm_Editor::DeleteString_ButtonClick);
    connect(DeleteBlock_Button, &QPushButton::clicked, this, &TForm_Editor::DeleteBlock_ButtonClick);
    connect(Add_After, &QRadioButton::clicked, this, &TForm_Editor::After_BeforeClick);
    connect(Add_Before, &QRadioButton::clicked, this, &TForm_Editor::After_BeforeClick);
    connect(Ok_Button, &QPushButton::clicked, this, &TForm_Editor::Save_ButtonClick);
    connect(Save_Button, &QToolButton::clicked, this, &TForm_Editor::Save_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TForm_Editor::Exit_ButtonClick);
    connect(Exit_Button, &QToolButton::clicked, this, &TForm_Editor::Exit_ButtonClick);
    connect(Open_Button, &QToolButton::clicked, this, &TForm_Editor::Open_ButtonClick);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm_Editor::ToolButton4Click);
    // textChanged also fires for setText, hence the test of updating_; without it a name set by
    // code would be checked as if typed.
    connect(Name_Program, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updating_) Name_ProgramChange(text);
    });
    connect(Volume_pump, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updating_) Volume_pumpChange(text);
    });
    Description->setMaxLength(1000);

    // Enter belongs to the grid's workflow and the fields, never to a default button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Name_Program, &QLineEdit::returnPressed, this, [this] { Grid->setFocus(); });
    connect(Volume_pump, &QLineEdit::returnPressed, this, [this] { Grid->setFocus(); });

    // The editor's own dialogs; callers and tests may put others in their place.
    RunTemplateDialog = [this](std::vector<std::string>& code) { return ui::RunTemplateDialog(code, this); };
    // The ui:: prefix matters in both hooks: without it the name would mean the member being
    // assigned, not the dialog function.
    RunLevelDialog = [this](LevelDialogKind kind) { ui::RunLevelDialog(kind, model_, this); };

    LocalizeForm(this, languageFile);
    const QFont font(QString::fromStdString(Font_Name));
    for (QWidget* w : std::initializer_list<QWidget*>{Grid, Label_Name, Label_Description, Description, AddString_Button,
                                                      AddBlock_Button, DeleteString_Button, DeleteBlock_Button, Add_After,
                                                      Add_Before, Type_Block, Gradient, Incr_Time, Incr_Temp, Ok_Button,
                                                      Cancel_Button, Memo_CountCycle, Panel_ChangeIncr})
        if (!Font_Name.empty()) w->setFont(font);
    // Comes last, when the header texts and the font are settled.
    Grid->SetHeaderWidths();
}

// Qt would delete the child widgets in the base class destructor, after model_ is gone, so the
// panels are deleted by hand here. The event filter is removed first because a focus change during
// the deletion could still call eventFilter.
TForm_Editor::~TForm_Editor() {
    // The grid and the chart read the model; they go before it does.
    Memo_CountCycle->removeEventFilter(this);
    delete Panel1;
    delete Panel2;
}

void TForm_Editor::SetFileName(const std::string& path) {
    model_.FileName = path;
    FileName->setText(Q(path));
}

void TForm_Editor::SetDescription(const std::string& text) {
    model_.Description = text;
    Description->setText(Q(text));
}

// Takes the name as given: with updating_ set, the field's signal does not run the name check and
// no warning appears.
void TForm_Editor::SetProgramName(const std::string& name) {
    model_.Name_Program = name;
    updating_ = true;
    Name_Program->setText(Q(name));
    updating_ = false;
}

// The field shows the model's text form of the number, and the guard keeps Volume_pumpChange from
// running for it.
void TForm_Editor::SetVolume(int volume) {
    model_.Volume_pump = std::to_string(volume);
    updating_ = true;
    Volume_pump->setText(Q(model_.Volume_pump));
    updating_ = false;
}

QMessageBox::StandardButton TForm_Editor::Message(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons) {
    // A hook, when set, answers in place of the box, so no window opens.
    if (Ask) return Ask(text, caption, icon, buttons);
    QMessageBox box(icon, caption, text, buttons, this);
    // With Cancel on offer, Enter picks it, and a hasty key press does not discard the program.
    if (buttons & QMessageBox::Cancel) box.setDefaultButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TForm_Editor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends show events again, for example when a minimized window is restored; the flag lets
    // the program be set up once per window object.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm_Editor::FitSidePanel() {
    // As wide as its controls in the texts they show.
    Panel_Side->setFixedWidth(Panel_Side->widget()->sizeHint().width() + Panel_Side->verticalScrollBar()->sizeHint().width());
}

void TForm_Editor::FormShow() {
    if (!model_.Texts().Form_Caption.empty()) setWindowTitle(Q(model_.Texts().Form_Caption));
    FitSidePanel();
    Chart->yAxis->setLabel((ID_Lang == 0 ? U("Температура") : Q(model_.Texts().Temperature_str)) + U(", ° C"));
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Takes a share of the free screen area but at least 800 by 600: an area of 1920 by 1040
        // gives 1440 by 600, since 55 % of 1040 is just 572.
        resize(std::max(800, static_cast<int>(area.width() * 0.75)), std::max(600, static_cast<int>(area.height() * 0.55)));
    }
    // True means there is no program to show yet: the name check is skipped and the template
    // dialog is scheduled instead.
    const bool newProgram = model_.FormShow();
    updating_ = true;
    Name_Program->setText(Q(model_.Name_Program));
    Volume_pump->setText(Q(model_.Volume_pump));
    updating_ = false;
    // An existing name goes through the same check as a typed one, so its warnings appear on
    // opening.
    if (!newProgram) ShowNameWarnings(model_.Name_ProgramChange(model_.Name_Program));
    if (newProgram && RunTemplateDialog) Timer_RunTemplate->start();
    RefreshFromModel();
    Grid->setFocus();
}

// The grid comes first because UpdateControls asks it for cell rectangles to place the cycle field
// and the level button.
void TForm_Editor::RefreshFromModel() {
    Grid->Refresh();
    UpdateControls();
    Chart->ShowProfile();
}

void TForm_Editor::UpdateControls() {
    const EditorControls& c = model_.Controls;
    AddString_Button->setEnabled(c.AddString);
    AddBlock_Button->setEnabled(c.AddBlock);
    DeleteString_Button->setEnabled(c.DeleteString);
    DeleteBlock_Button->setEnabled(c.DeleteBlock);
    Normal_type->setEnabled(c.NormalType);
    Pausa_type->setEnabled(c.PausaType);
    Storage_type->setEnabled(c.StorageType);
    CurveMelting_type->setEnabled(c.CurveMeltingType);
    const TBlock* b = model_.Selected();
    // Without a selected block the cycle kind is shown as ticked.
    const int kind = b ? b->Kind : kBlockCycle;
    for (QRadioButton* button : {Normal_type, Storage_type, Pausa_type, CurveMelting_type})
        button->setChecked(button->property("Tag").toInt() == kind);
    Save_Button->setEnabled(model_.ProgramModified);
    for (auto [box, col] : {std::pair{Gradient, kColGradient}, {Incr_Time, kColTimeIncr}, {Incr_Temp, kColTempIncr}})
        box->setChecked(model_.ColumnShown[static_cast<std::size_t>(col)]);
    // The command makes sense only with a template dialog to run, so an empty hook disables it.
    ToolButton4->setEnabled(static_cast<bool>(RunTemplateDialog));
    PlaceCycleMemo();
    // The level dialogs' button, where a dialog can open.
    const bool levelCell = b && model_.Row < b->EndRow && model_.Col >= kColGradient &&
                           (b->Kind == kBlockCycle || b->Kind == kBlockMelting);
    if (levelCell && RunLevelDialog) {
        // Model rows count from 1 and grid indexes from 0: row 3 is index 2.
        const QRect rect = Grid->visualRect(Grid->GridModel()->index(model_.Row - 1, model_.Col));
        CellButton->move(rect.right() - CellButton->width() - 2, rect.top() + 1);
        CellButton->show();
    } else {
        CellButton->hide();
    }
}

// Puts the cycle field over the selected block's cycle cell, or hides it if there is none. A field
// with the focus is not hidden, since that would end the typing in it.
void TForm_Editor::PlaceCycleMemo() {
    const TBlock* b = model_.Selected();
    if (!model_.Controls.CycleField || !b) {
        if (!Memo_CountCycle->hasFocus()) Memo_CountCycle->hide();
        return;
    }
    // Over the part of the block's merged cycle cell that is in view.
    const QRect rect = Grid->visualRect(Grid->GridModel()->index(b->FirstRow - 1, kColCycles))
                           .intersected(Grid->viewport()->rect())
                           .adjusted(1, 1, -1, -1);
    // Scrolled almost out of view, the cell leaves a strip too low for a field.
    if (rect.height() < 4) {
        if (!Memo_CountCycle->hasFocus()) Memo_CountCycle->hide();
        return;
    }
    Memo_CountCycle->setGeometry(rect);
    // The overlay uses the field's own coordinates, hence rect and not the viewport rectangle set
    // above.
    Overlay->setGeometry(Memo_CountCycle->rect());
    if (!Memo_CountCycle->hasFocus()) {
        // The field is kept empty under the overlay while it lacks the focus; clear does not emit
        // textEdited, so the block's count is untouched.
        Memo_CountCycle->clear();
        Overlay->show();
        Overlay->update();
    }
    Memo_CountCycle->show();
}

bool TForm_Editor::SelectCell(int col, int row) {
    const bool allowed = model_.GridSelectCell(col, row);
    return allowed;
}

// The pattern of the four add and delete commands: the model changes the program, the window is
// redrawn from it, and the focus returns to the grid so that typing can go on there.
void TForm_Editor::AddBlock_ButtonClick() {
    model_.AddBlock_ButtonClick();
    RefreshFromModel();
    Grid->setFocus();
}

void TForm_Editor::AddString_ButtonClick() {
    model_.AddString_ButtonClick();
    RefreshFromModel();
    Grid->setFocus();
}

void TForm_Editor::DeleteString_ButtonClick() {
    model_.DeleteString_ButtonClick();
    RefreshFromModel();
    Grid->setFocus();
}

void TForm_Editor::DeleteBlock_ButtonClick() {
    model_.DeleteBlock_ButtonClick();
    RefreshFromModel();
    Grid->setFocus();
}

void TForm_Editor::Type_Block_Change_MouseDown(int kind) {
    model_.ChangeKind(kind);
    // The radio buttons are set again from the block's kind, so they show what the model holds,
    // not merely what was clicked.
    RefreshFromModel();
    Grid->setFocus();
}

// Runs while a cell's text is being typed, so it repaints the grid's viewport and leaves out the
// full Grid->Refresh that RefreshFromModel would do.
void TForm_Editor::GridSetEditText(int col, int row, const QString& text) {
    bool beep = false;
    // The model asks for the sound through the flag, as it has no access to the interface.
    model_.GridSetEditText(col, row, text.toStdString(), &beep);
    if (beep) {
        if (Beep) Beep();
        else QApplication::beep();
    }
    UpdateControls();
    Chart->ShowProfile();
    Grid->viewport()->update();
}

void TForm_Editor::Memo_CountCycleChange(const QString& text) {
    const std::string shown = model_.Memo_CountCycleChange(text.toStdString());
    // The model returns the text that should stand in the field. It is written back only if it
    // differs, so the cursor is not moved by ordinary typing.
    if (Q(shown) != text) Memo_CountCycle->setText(Q(shown));
    Chart->ShowProfile();
    Grid->viewport()->update();
}

// Gives the cycle field its two looks, by focus, and filters its keys. Returning true keeps an
// event from the field.
bool TForm_Editor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo_CountCycle) {
        if (event->type() == QEvent::FocusIn) {
            Memo_CountCycle->setStyleSheet("QLineEdit { background-color: white; color: black; }");
            Overlay->hide();
            if (const TBlock* b = model_.Selected()) Memo_CountCycle->setText(QString::number(b->Cycles));
            // Selects the first three characters, so the first digit typed replaces them.
            Memo_CountCycle->setSelection(0, 3);
        } else if (event->type() == QEvent::FocusOut) {
            Memo_CountCycle->setStyleSheet("QLineEdit { background-color: rgb(128, 128, 192); color: white; }");
            Memo_CountCycle->clear();
            Overlay->show();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            EditorKey which = EditorKey::Other;
            if (key->key() == Qt::Key_Up) which = EditorKey::Up;
            else if (key->key() == Qt::Key_Tab) which = EditorKey::Tab;
            else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) which = EditorKey::Enter;
            if (which != EditorKey::Other) {
                // The focus moves before the model changes the cell: the field then gets its
                // focus-out, and the refresh finds it unfocused and may move or hide it.
                Grid->setFocus();
                model_.Memo_CountCycleKey(which);
                RefreshFromModel();
                return true;
            }
            const QString text = key->text();
            const bool digit = text.size() == 1 && text[0].isDigit();
            // Swallows keys that would enter something other than a digit. Backspace is let
            // through by its key code because its text is a control character; keys without text,
            // such as the arrows, pass as well.
            if (!digit && key->key() != Qt::Key_Backspace && !text.isEmpty()) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Editor::ShowNameWarnings(const std::vector<NameWarning>& warnings) {
    for (const NameWarning w : warnings)
        Message(Q(w == NameWarning::TooLong ? model_.Texts().LengthName_str : model_.Texts().LangName_str),
                Q(model_.Texts().Attention_str), QMessageBox::Warning);
    // The model may have kept a different name from the one typed; the field is then brought back
    // to it, guarded so that this does not start another check.
    if (Name_Program->text() != Q(model_.Name_Program)) {
        updating_ = true;
        Name_Program->setText(Q(model_.Name_Program));
        updating_ = false;
    }
}

void TForm_Editor::Name_ProgramChange(const QString& text) {
    ShowNameWarnings(model_.Name_ProgramChange(text.toStdString()));
    UpdateControls();
}

void TForm_Editor::Volume_pumpChange(const QString& text) {
    model_.Volume_pumpChange(text.toStdString());
    // As with the name, the field follows what the model kept. Equal text is not written again,
    // which leaves the cursor in place.
    if (Volume_pump->text() != Q(model_.Volume_pump)) {
        updating_ = true;
        Volume_pump->setText(Q(model_.Volume_pump));
        updating_ = false;
    }
    UpdateControls();
}

void TForm_Editor::Exit_ButtonClick() {
    model_.Exit_ButtonClick();
    // For a visible dialog, close leads through reject to done, so the question about unsaved
    // changes is asked there.
    close();
}

void TForm_Editor::Save_ButtonClick() {
    const EditorTexts& texts = model_.Texts();
    // No signal carries the description to the model, so it is fetched here before the program is
    // written.
    model_.Description = Description->text().toStdString();
    const std::string name = TrimText(Name_Program->text().toStdString());
    if (name.empty()) {
        Message(Q(texts.NameProgram_str), Q(texts.Attention_str), QMessageBox::Warning);
        // AskToSaveBeforeReplacing sets this flag to false for its own save. A save given up here
        // puts it back to true, or the next one would still run with the false value.
        model_.CloseAfterSave = true;
        return;
    }
    SaveDialog_ToDevice->SetTitle(Q(texts.SelectFile_str));
    SaveDialog_ToDevice->SetFilter(Q(texts.ProgramAmpl_str) + " : (*.lma) | *.lma");
    SaveDialog_ToDevice->SetInitialDir(Q(SaveDialogFolder(ResultDir ? ResultDir() : std::string())));
    const QString fileName = Q(name) + ".lma";
    QString chosen;
    if (ChooseSaveFile) {
        chosen = ChooseSaveFile(*SaveDialog_ToDevice, fileName);
    } else {
        QFileDialog dialog(this, SaveDialog_ToDevice->Title(), SaveDialog_ToDevice->InitialDir(), SaveDialog_ToDevice->QtFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Turns off Qt's question about an existing file, so the chosen path goes to SaveProgramAs
        // without one.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.selectFile(fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
    }
    // An empty path means the dialog was cancelled; the program stays as it was, and the flag is
    // put back as above.
    if (chosen.isEmpty()) {
        model_.CloseAfterSave = true;
        return;
    }
    const EditorFileResult result = model_.SaveProgramAs(chosen.toStdString());
    ShowNameWarnings(result.Warnings);
    if (!result.Ok) {
        Message(Q(result.Text), QString(), QMessageBox::NoIcon);
        UpdateControls();
        return;
    }
    FileName->setText(Q(model_.FileName));
    UpdateControls();
    // When FormClose runs this save, closing_ is set and the window is already on its way out, so
    // close is not called a second time.
    if (result.Close && !closing_) close();
}

// False, from Cancel, tells the caller to keep the current program. No lets the changes go; Yes
// saves with CloseAfterSave off, since the window is to stay open for the next program.
bool TForm_Editor::AskToSaveBeforeReplacing() {
    if (!model_.ProgramModified) return true;
    const auto answer = Message(Q(model_.Texts().SaveChange_str), Q(model_.Texts().Attention_str), QMessageBox::Warning,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes) {
        model_.CloseAfterSave = false;
        Save_ButtonClick();
    }
    return true;
}

void TForm_Editor::Open_ButtonClick() {
    if (!AskToSaveBeforeReplacing()) return;
    OpenDialog->SetFilter(Q(model_.Texts().ProgramAmpl_str) + " : (*.lma; *.apm) | *.lma; *.apm");
    OpenDialog->SetInitialDir(Q(ResultDir ? ResultDir() : std::string()));
    QString chosen;
    if (ChooseOpenFile) chosen = ChooseOpenFile(*OpenDialog);
    else chosen = QFileDialog::getOpenFileName(this, OpenDialog->Title(), OpenDialog->InitialDir(), OpenDialog->QtFilter());
    if (chosen.isEmpty()) return;
    const EditorFileResult result = model_.OpenProgramFile(chosen.toStdString());
    // Set before the result is tested, so the field agrees with the model after a failed opening
    // too.
    Description->setText(Q(model_.Description));
    if (!result.Ok) {
        Message(Q(result.Text), Q(result.Caption), QMessageBox::Critical);
        return;
    }
    updating_ = true;
    Name_Program->setText(Q(model_.Name_Program));
    Volume_pump->setText(Q(model_.Volume_pump));
    updating_ = false;
    RefreshFromModel();
}

// Replaces the program with one from the template dialog; the button and the start timer both come
// here. A cancel in either question leaves the current program in place.
void TForm_Editor::ToolButton4Click() {
    if (!RunTemplateDialog) return;
    if (!AskToSaveBeforeReplacing()) return;
    std::vector<std::string> code;
    if (!RunTemplateDialog(code)) return;
    model_.Block_Code = code;
    if (!code.empty()) {
        // LoadProgramText takes no argument, so the code has to be in the model before it is
        // called.
        model_.Code_Device = code;
        model_.ClearProgram();
        // If the template's text does not load, the program starts with one new block, as it does
        // for an empty choice.
        if (!model_.LoadProgramText()) model_.AddBlock_ButtonClick();
    } else {
        // The focus leaves the cycle field before it is hidden; otherwise Qt would choose the next
        // widget to get it.
        Grid->setFocus();
        Memo_CountCycle->hide();
        model_.ClearProgram();
        model_.AddBlock_ButtonClick();
    }
    model_.GridSelectCell(kColMinutes, 1);
    // The current cell ends up as the first row's temperature. Going by way of the minutes cell
    // means this call asks for a different column from the one before.
    model_.GridSelectCell(kColTemp, 1);
    // Set after the loading and selecting, so that a program taken from a template counts as
    // unsaved and closing asks about it.
    model_.ProgramModified = true;
    updating_ = true;
    Name_Program->setText(Q(model_.Name_Program));
    Volume_pump->setText(Q(model_.Volume_pump));
    updating_ = false;
    RefreshFromModel();
}

void TForm_Editor::Timer_RunTemplateTimer() { ToolButton4Click(); }

void TForm_Editor::Gradient_IncrClick(int col, bool ticked) {
    model_.Gradient_IncrClick(col, ticked);
    // Hidden first; the refresh shows it again if the current cell still has a level dialog.
    CellButton->hide();
    RefreshFromModel();
    Grid->setFocus();
}

void TForm_Editor::After_BeforeClick() {
    // One button is enough to read: the two share a parent, so Qt keeps them exclusive.
    model_.AddAfter = Add_After->isChecked();
    Grid->setFocus();
}

// Opens the dialog for the current cell in three steps: the model prepares and names the kind, the
// hook runs it, and the model finishes. For None nothing opens, and Gradient384 gives a message
// instead of a dialog.
void TForm_Editor::My_ButtonClick() {
    if (!RunLevelDialog) return;
    const LevelDialogKind kind = model_.PrepareLevelDialog();
    if (kind == LevelDialogKind::None) return;
    if (kind == LevelDialogKind::Gradient384) {
        Message(Q(model_.Texts().Attention_Grad384_str), QString(), QMessageBox::NoIcon);
        return;
    }
    RunLevelDialog(kind);
    // The hook returns nothing, so this runs after a cancelled dialog as well.
    model_.FinishLevelDialog(kind);
    RefreshFromModel();
}

void TForm_Editor::Chart_RedrawClick() {
    Chart->ShowTemperatures = Temp_Visible->isChecked();
    Chart->ShowTimes = Time_Visible->isChecked();
    Chart->ShowGradIncr = Visible_GradIncr->isChecked();
    // The flags are read while painting and the profile is unchanged, so a replot is enough and
    // ShowProfile is not needed.
    Chart->replot();
}

void TForm_Editor::Change_MoveIncrClick() {
    Panel_ChangeIncr->resize(100, 80);
    const QPoint centre = Panel2->mapToGlobal(Panel2->rect().center());
    // Half of the 100 by 80 size set above, which centres the window on the chart panel.
    Panel_ChangeIncr->move(centre - QPoint(50, 40));
    Panel_ChangeIncr->show();
}

// Returns false when the window must stay open. On true the model has been cleared, so whatever is
// needed from the program has to be read before that.
bool TForm_Editor::FormClose() {
    setCursor(Qt::ArrowCursor);
    model_.Description = Description->text().toStdString();
    if (model_.ProgramModified) {
        const auto answer = Message(Q(model_.Texts().SaveChange_str), Q(model_.Texts().Attention_str), QMessageBox::Warning,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes) {
            closing_ = true;
            Save_ButtonClick();
            closing_ = false;
            // Still modified after Yes means the save did not go through, for instance with no
            // name or a cancelled file dialog; staying open keeps the work.
            if (model_.ProgramModified) return false;
        }
    }
    // Reported only for a saved program, and before ClearProgram, since the list entry and the
    // name are read from the model.
    if (model_.ProgramSaved) {
        if (AddProgramToList) AddProgramToList(model_.RecentListEntry());
        if (GiveNameToTestEditor) GiveNameToTestEditor(model_.Name_Program);
    }
    model_.ClearProgram();
    Memo_CountCycle->hide();
    return true;
}

// Accept, reject, Escape and the window's close button all end here, so no way out passes by
// FormClose. The argument is ignored: the result comes from the model's AcceptProgram. The
// closing_ test stops a nested call from asking again.
void TForm_Editor::done(int) {
    if (closing_ || !FormClose()) return;
    closing_ = true;
    QDialog::done(model_.AcceptProgram ? QDialog::Accepted : QDialog::Rejected);
    closing_ = false;
}

}  // namespace lumora::ui
