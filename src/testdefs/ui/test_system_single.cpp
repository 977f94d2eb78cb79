// Handlers of the single-test page and of the controls every page shares: channel roles and
// dyes, tube kinds and counts, method, reaction volume, the test's program from a file or from
// the program editor, and the clinical-level controls of the tube-package page.
#include <QKeyEvent>
#include <QPainter>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_formats.h"
#include "testdefs/tests_file_values.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// Blanks are dropped from allele names (the file keeps the two names as words), Enter moves
// the focus on, leaving the box stores the name.
class AlleleNameFilter : public QObject {
public:
    // The filter copies both callbacks and becomes a child of the given parent, which then deletes
    // it. MakeAlleleBox passes the line edit itself, so filter and line edit go together.
    AlleleNameFilter(QObject* parent, std::function<void()> onEnter, std::function<void()> onExit)
        : QObject(parent), onEnter_(std::move(onEnter)), onExit_(std::move(onExit)) {}

protected:
    // Returning true ends the event here: the line edit doesn't see a pressed Space, Return or
    // Enter. Other events go on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space) return true;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The name is stored first and the event still travels on, because the line edit needs
            // its own focus-out handling.
            onExit_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_, onExit_;
};

}  // namespace

// EditedTest is not a const method, hence the cast; the test is merely read here. With no edited
// test the answer is false.
bool TTestSystem_Form::Polymorphism() const {
    const TEST_INFO* t = const_cast<TTestSystem_Form*>(this)->EditedTest();
    return t && IsPolymorphismKind(t->Type_Analysis);
}

// Draws a row of the open list or, with face set, the closed box. The list shows the item's full
// text, while the face has short words for rows 0 to 2 and stays blank for a later row or for -1,
// when nothing is chosen.
void TTestSystem_Form::PaintRoleItem(QPainter* p, const QRect& rect, EditorComboBox* combo, int row, bool selected,
                                     bool face) {
    p->fillRect(rect, selected ? kListSelected : kListBackground);
    p->setPen(!combo->isEnabled() ? QColor(0xC0, 0xC0, 0xC0) : selected ? Qt::white : Qt::black);
    QString text = combo->itemText(row);
    if (face) {
        text = row == 0 ? Q(texts_.Specific_str) : row == 1 ? Q(texts_.IC_str) : row == 2 ? QString("-") : QString();
        QFont f = p->font();
        // QFont takes only point sizes above zero, so the reduced size stops at 1.
        f.setPointSizeF(std::max(1.0, f.pointSizeF() - 1));
        p->setFont(f);
    }
    p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Draws a dye row for one channel. A row that DyeAllowed rules out is grey and gets no selection
// colour, but this is paint alone: FamFluor_BoxCloseUp still passes the chosen row to
// ApplyDyeItems.
void TTestSystem_Form::PaintDyeItem(QPainter* p, const QRect& rect, EditorComboBox* combo, int channel, int row,
                                    bool selected, bool face) {
    // The row is checked before it indexes the table: -1 means that nothing is chosen, and the
    // table is read for rows 0 to 15.
    const bool allowed = row >= 0 && row < 16 && DyeAllowed[static_cast<size_t>(channel)][static_cast<size_t>(row)];
    const QString text = row >= 0 ? combo->itemText(row).trimmed() : QString();
    if (face) {
        p->fillRect(rect, palette().button());
        // Centres a picture 16 pixels high: in a box 24 high it starts 4 pixels below the top.
        p->drawPixmap(rect.left() + 1, rect.top() + (rect.height() - 16) / 2, EditorImage(ChannelImageIndex(channel)));
        p->setPen(combo->isEnabled() ? Qt::black : QColor(0xC0, 0xC0, 0xC0));
        p->drawText(rect.adjusted(0, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, text);
        return;
    }
    p->fillRect(rect, selected && allowed ? kListSelected : kListBackground);
    p->setPen(!allowed ? QColor(0xC0, 0xC0, 0xC0) : selected ? Qt::white : Qt::black);
    p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Gives the boxes their painters and ties the controls to their handlers, then lets the other
// pages do the same. The widgets must exist by now, and a second call would connect the handlers
// twice.
void TTestSystem_Form::ConnectSinglePage() {
    for (int c = 0; c < ChannelCount; ++c) {
        EditorComboBox* role = RoleBoxes[static_cast<size_t>(c)];
        // The lambdas run long after the loop has ended, so they copy the box pointer and the
        // channel number and refer to no loop variable.
        role->setItemDelegate(new PaintedItemDelegate(role, [this, role](QPainter* p, const QStyleOptionViewItem& o, int row) {
            PaintRoleItem(p, o.rect, role, row, o.state & QStyle::State_Selected, false);
        }));
        role->PaintFace = [this, role](QPainter& p, const QRect& rect, int index) {
            PaintRoleItem(&p, rect, role, index, false, true);
        };
        connect(role, &EditorComboBox::CloseUp, this, [this, c] { Box_FluorCloseUp(c); });
        // Opening the list stores the allele name typed so far. For channels past the second, or a
        // test of another kind, Box_Exit returns without a change.
        connect(role, &EditorComboBox::DropDown, this, [this, c] { Box_Exit(c); });
        EditorComboBox* dye = FluorBoxes[static_cast<size_t>(c)];
        dye->setItemDelegate(new PaintedItemDelegate(dye, [this, dye, c](QPainter* p, const QStyleOptionViewItem& o, int row) {
            PaintDyeItem(p, o.rect, dye, c, row, o.state & QStyle::State_Selected, false);
        }));
        dye->PaintFace = [this, dye, c](QPainter& p, const QRect& rect, int index) {
            PaintDyeItem(&p, rect, dye, c, index, false, true);
        };
        connect(dye, &EditorComboBox::CloseUp, this, [this, c] { FamFluor_BoxCloseUp(c); });
    }
    // Just the first two channels hold allele names. The loading_ check keeps text that is set
    // while a test is being loaded from counting as the user's edit.
    for (int allele = 0; allele < 2; ++allele) {
        EditorComboBox* box = RoleBoxes[static_cast<size_t>(allele)];
        connect(box, &QComboBox::editTextChanged, this, [this, allele] {
            if (!loading_) Box_FamChange(allele);
        });
    }
    connect(ChangeFam_Button, &QToolButton::clicked, this, &TTestSystem_Form::ChangeFam_ButtonClick);
    connect(ChangeHex_Button, &QToolButton::clicked, this, &TTestSystem_Form::ChangeHex_ButtonClick);

    // itemChanged reports a changed check mark but also a changed colour, so Box_TypePumpClick has
    // to block the list's signals while it recolours rows.
    connect(Box_TypePump, &QListWidget::itemChanged, this, [this] {
        if (!loading_) Box_TypePumpClick();
    });
    connect(UpDown_NumCopyStandart, &QSpinBox::valueChanged, this, &TTestSystem_Form::UpDown_NumCopyStandartClick);
    connect(UpDown_NumKplus, &QSpinBox::valueChanged, this, &TTestSystem_Form::UpDown_NumKplusClick);
    connect(UpDown_NumKminus, &QSpinBox::valueChanged, this, &TTestSystem_Form::UpDown_NumKminusClick);
    // Four pages have their own volume spinner for the same value, so the handler is told which
    // one to read.
    for (QSpinBox* volume : {UpDown_VolumePump, UpDown_VolumeBiocenose, UpDown_VolumeQP, UpDown_VolumeCPALL})
        connect(volume, &QSpinBox::valueChanged, this, [this, volume] { UpDown_VolumePumpClick(volume); });
    for (QPushButton* b : {OpenProgram_Button, OpenBiocenose_Button, OpenQP_Button, OpenCPALL_Button})
        connect(b, &QPushButton::clicked, this, &TTestSystem_Form::OpenProgram_ButtonClick);
    for (QPushButton* b : {NewProgram_Button, NewBiocenose_Button, NewQP_Button, NewCPALL_Button})
        connect(b, &QPushButton::clicked, this, &TTestSystem_Form::NewProgram_ButtonClick);
    for (QPushButton* b : {EditProgram_Button, EditBiocenose_Button, EditQP_Button, EditCPALL_Button})
        connect(b, &QPushButton::clicked, this, &TTestSystem_Form::EditProgram_ButtonClick);
    connect(CheckBox_MinBorder, &QCheckBox::clicked, this, &TTestSystem_Form::CheckBox_MinBorderClick);
    connect(Edit_MinBorder, &QLineEdit::editingFinished, this, &TTestSystem_Form::Edit_MinBorderExit);
    Edit_MinBorder->setContextMenuPolicy(Qt::NoContextMenu);

    // Standards, titration, melting and polymorphism; the other pages.
    ConnectStandards();
    ConnectMelting();
    ConnectMultiPage();
    ConnectBiocenosePage();
    ConnectPackagePage();
    ConnectCpAllPage();
    ConnectKindSettings();
}

// Installs the name filter on the box's line edit. A combo box has a line edit only while it is
// editable, so make it editable first; otherwise nothing happens. The filter belongs to that line
// edit, and each further call on the same one would add another filter.
void TTestSystem_Form::MakeAlleleBox(int channel) {
    EditorComboBox* box = RoleBoxes[static_cast<size_t>(channel)];
    if (QLineEdit* edit = box->lineEdit())
        edit->installEventFilter(new AlleleNameFilter(edit, [this] { FocusOkOrCancel(); }, [this, channel] { Box_Exit(channel); }));
}

// Rebuilds Type_Fluor from the rows of all channels, not just the one that closed, because the
// stored value describes the whole set. A box with no choice contributes -1.
void TTestSystem_Form::Box_FluorCloseUp(int channel) {
    RoleBoxes[static_cast<size_t>(channel)]->update();
    TEST_INFO* t = EditedTest();
    if (!t) return;
    std::array<int, ChannelCount> items{};
    for (int c = 0; c < ChannelCount; ++c) items[static_cast<size_t>(c)] = RoleBoxes[static_cast<size_t>(c)]->currentIndex();
    t->Type_Fluor = TypeFluorFromRoleItems(items);
    // Row 13 of the kind list has genotype rows named after the first two channels, so a change of
    // role there has to rename them.
    if (channel < 2 && Type_ANALYSIS->currentIndex() == 13) NameGenotypeRowsOnCloseUp(channel);
    FocusOkOrCancel();
}

// Stores the trimmed allele name straight in the edited test. The bounds check on the channel
// comes before Names_Mutation is indexed, and tests of other kinds keep their names untouched.
void TTestSystem_Form::Box_Exit(int channel) {
    TEST_INFO* t = EditedTest();
    if (!t || channel > 1 || !IsPolymorphismKind(t->Type_Analysis)) return;
    EditorComboBox* box = RoleBoxes[static_cast<size_t>(channel)];
    t->Names_Mutation[static_cast<size_t>(channel)] = TrimText(box->currentText().toStdString());
}

// Collects the dye rows of all channels and hands them over together. The boxes are then set again
// from the same array, so they show what ApplyDyeItems left in it.
void TTestSystem_Form::FamFluor_BoxCloseUp(int channel) {
    FluorBoxes[static_cast<size_t>(channel)]->update();
    TEST_INFO* t = EditedTest();
    if (!t) return;
    std::array<int, ChannelCount> items{};
    for (int c = 0; c < ChannelCount; ++c) items[static_cast<size_t>(c)] = FluorBoxes[static_cast<size_t>(c)]->currentIndex();
    ApplyDyeItems(*t, items);
    for (int c = 0; c < ChannelCount; ++c) SetCombo(FluorBoxes[static_cast<size_t>(c)], items[static_cast<size_t>(c)]);
    Cancel_Button->setFocus();
}

void TTestSystem_Form::ChangeFam_ButtonClick() {
    FluorBoxes[0]->setFocus();
    FluorBoxes[0]->showPopup();
}

void TTestSystem_Form::ChangeHex_ButtonClick() {
    FluorBoxes[1]->setFocus();
    FluorBoxes[1]->showPopup();
}

// Turns the four check marks into a bit mask, bit k for row k: rows 0 and 2 checked give 1 + 4 =
// 5. TypePumpWithKinds puts the mask into the old Type_Pump value, which also carries the tube
// counts.
void TTestSystem_Form::Box_TypePumpClick() {
    int mask = 0;
    for (int k = 0; k < 4; ++k) {
        QListWidgetItem* item = Box_TypePump->item(k);
        const bool checked = item->checkState() == Qt::Checked;
        if (checked) mask |= 1 << k;
        // Without the block, setting a colour would emit itemChanged and call this method again
        // from inside itself.
        const QSignalBlocker block(Box_TypePump);
        item->setForeground(checked ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
        item->setBackground(kListBackground);
    }
    if (TEST_INFO* t = EditedTest()) t->Type_Pump = TypePumpWithKinds(t->Type_Pump, mask);
    // A test needs at least one kind of tube.
    Ok_Button->setEnabled(mask != 0);
    (mask != 0 ? Ok_Button : Cancel_Button)->setFocus();
    EnableTubeKindControls();
}

// Sets the check marks for a kind of test; a mask of 5 checks rows 0 and 2, and a negative one
// leaves the marks as they are. As signals are blocked, Type_Pump, the row colours and the OK
// button don't follow until Box_TypePumpClick runs.
void TTestSystem_Form::SetDefaultTubeKinds(int item) {
    const int mask = DefaultTubeKinds(item);
    if (mask < 0) return;
    const QSignalBlocker block(Box_TypePump);
    for (int k = 0; k < 4; ++k) Box_TypePump->item(k)->setCheckState(((mask >> k) & 1) ? Qt::Checked : Qt::Unchecked);
}

// The three counts share Type_Pump with the tube kinds, so this handler and the next two start
// from the current value and replace one part of it.
void TTestSystem_Form::UpDown_NumCopyStandartClick() {
    if (TEST_INFO* t = EditedTest())
        t->Type_Pump = TypePumpWithCount(t->Type_Pump, TubeCount::Copies, static_cast<int16_t>(UpDown_NumCopyStandart->value()));
}

void TTestSystem_Form::UpDown_NumKplusClick() {
    if (TEST_INFO* t = EditedTest())
        t->Type_Pump = TypePumpWithCount(t->Type_Pump, TubeCount::Positive, static_cast<int16_t>(UpDown_NumKplus->value()));
}

void TTestSystem_Form::UpDown_NumKminusClick() {
    if (TEST_INFO* t = EditedTest())
        t->Type_Pump = TypePumpWithCount(t->Type_Pump, TubeCount::Negative, static_cast<int16_t>(UpDown_NumKminus->value()));
}

// The row number itself is stored as the method, so the order of the list's entries is part of the
// data and must not change.
void TTestSystem_Form::Method_ANALYSISCloseUp(EditorComboBox* combo) {
    if (TEST_INFO* t = EditedTest()) t->Method_Analysis = combo->currentIndex();
    FocusOkOrCancel();
}

// Changes the volume in two places, the test's own field and the text of its program, so that the
// two agree. While a test is being loaded the spinners change without an edit, and nothing is
// written.
void TTestSystem_Form::UpDown_VolumePumpClick(QSpinBox* spinner) {
    if (loading_) return;
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const int v = static_cast<int16_t>(spinner->value());
    t->Volume_Pump = v;
    t->Text_Program = ProgramWithVolume(t->Text_Program, v);
}

// Takes over a program from a file or from the editor. The text is replaced in any case; a name or
// volume that the program lacks leaves the test's present one in place.
void TTestSystem_Form::ApplyProgram(const ProgramForTest& program) {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    t->Text_Program = program.TextProgram;
    if (program.Name) t->Name_Program = *program.Name;
    if (program.Volume) {
        t->Volume_Pump = *program.Volume;
        for (QSpinBox* spin : {UpDown_VolumePump, UpDown_VolumeBiocenose, UpDown_VolumeQP, UpDown_VolumeCPALL}) {
            // The signal would call UpDown_VolumePumpClick, which would rewrite the program text
            // that was stored a moment ago.
            const QSignalBlocker block(spin);
            spin->setValue(*program.Volume);
        }
    }
}

// Loads a program file into the edited test. A cancelled dialog returns an empty name and changes
// no program, yet the closing call to Box_TestNameCloseUp runs in every case.
void TTestSystem_Form::OpenProgram_ButtonClick() {
    OpenDialog->SetFilter("amplification : (*.lma) | *.lma");
    OpenDialog->SetInitialDir(Q(hooks_.ResultDir));
    OpenDialog->SetTitle(OpenProgram_Button->toolTip());
    const QString file = ChooseFile(OpenDialog);
    if (!file.isEmpty() && EditedTest()) {
        try {
            // Reading and converting from code page 1251 come before ApplyProgram, so a file that
            // cannot be read brings up a message and leaves the test's program as it was.
            const std::string text = platform::Cp1251ToUtf8(platform::ReadFileBytes(file.toStdString()));
            ApplyProgram(ProgramFromLines(SplitLines(text)));
        } catch (const platform::FileError& e) {
            Ask(QString::fromUtf8(e.what()), QMessageBox::Warning);
        }
    }
    Box_TestNameCloseUp();
}

// Runs the program editor and takes its result from the first recent program: a name and the
// program's lines. Result 1 means accepted; with no editor hook the result is 2, which is handled
// like a cancelled edit.
void TTestSystem_Form::RunEditorForProgram(ProgramEditorRequest request) {
    const int r = hooks_.RunProgramEditor ? hooks_.RunProgramEditor(request) : 2;
    std::pair<std::string, std::vector<std::string>> first;
    // This call is made after a cancelled edit too; its answer is then dropped.
    if (hooks_.TakeFirstRecentProgram) first = hooks_.TakeFirstRecentProgram();
    if (r == 1 && EditedTest()) {
        ProgramForTest program = ProgramFromLines(first.second);
        // The name from the recent list takes precedence over one that ProgramFromLines may have
        // found in the lines.
        program.Name = TrimText(first.first);
        ApplyProgram(program);
    }
    Box_TestNameCloseUp();
}

// Starts the editor on a new program with a volume of 35. It doesn't ask for an edited test first;
// RunEditorForProgram checks that before it applies the result.
void TTestSystem_Form::NewProgram_ButtonClick() {
    ProgramEditorRequest request;
    request.NameProgram = "example";
    request.Volume = 35;
    request.NewProgram = true;
    RunEditorForProgram(std::move(request));
}

// Opens the editor on the test's stored program text, with the name now shown on the page. The
// test pointer is not used once the editor runs: RunEditorForProgram looks the edited test up
// again.
void TTestSystem_Form::EditProgram_ButtonClick() {
    const TEST_INFO* t = EditedTest();
    if (!t) return;
    const ProgramEditorInput input = ProgramEditorInputOf(t->Text_Program);
    ProgramEditorRequest request;
    request.BlockCode = input.Lines;
    request.Description = input.Description;
    request.FileName = Name_Program->text().toStdString();
    RunEditorForProgram(std::move(request));
}

// Hides the lower-limit controls and sets them back to zero and unchecked. The test's own
// Min_Border is not touched here.
void TTestSystem_Form::ResetMinBorderControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_MinBorder, Edit_MinBorder, Label_MinBorder, Label44})
        w->hide();
    Label42->setText("5.");
    Edit_MinBorder->setText(Q(FormatFixed(0.0, 4, 1)));
    const QSignalBlocker block(CheckBox_MinBorder);
    CheckBox_MinBorder->setChecked(false);
}

void TTestSystem_Form::CheckBox_MinBorderClick() {
    const bool checked = CheckBox_MinBorder->isChecked();
    Edit_MinBorder->setEnabled(checked);
    Label44->setEnabled(checked);
    if (!checked) Edit_MinBorder->setText("0");
}

// Stores the limit when editing ends. A text that ScanDecimalItem cannot read leaves the old limit
// in force.
void TTestSystem_Form::Edit_MinBorderExit() {
    if (TEST_INFO* t = EditedTest())
        if (const auto v = ScanDecimalItem(Edit_MinBorder->text().toStdString())) t->Hpv.Min_Border = *v;
}

}  // namespace lumora::ui
