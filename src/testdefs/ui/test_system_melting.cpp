// The melting-curve boxes and the polymorphism settings of the single-test page: the twelve
// number boxes, the curve switches, the decision levels, the genotype rows and temperatures,
// the internal control, the automatic analysis and the sample-type and standard files.
#include <QHeaderView>
#include <QPainter>

#include "shell/analysis_items.h"
#include "platform/ui/qt_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

// Ties the melting controls to handlers that write into the test returned by EditedTest(). The
// handlers check that pointer for null, so without an edited test the controls still react but
// nothing is stored. Call this once per form: a repeated connect would make every handler run
// twice per signal.
void TTestSystem_Form::ConnectMelting() {
    const std::pair<QLineEdit*, int> boxes[] = {
        {Edit_dt, MeltingTag::Dt}, {Edit_df, MeltingTag::Df}, {Edit_diffdt, MeltingTag::DiffDt},
        {Edit_Cp_melting, MeltingTag::CpMelting}, {P_coef, MeltingTag::P}, {P_st, MeltingTag::P},
        {Q_coef, MeltingTag::Q}, {Q_st, MeltingTag::Q}, {a_coef, MeltingTag::A}, {b_coef, MeltingTag::B},
        {c_coef, MeltingTag::C}, {R_st, MeltingTag::R}};
    for (const auto& [box, tag] : boxes) {
        // The tag travels with the box as a property, and Edit_dtChange reads it back to choose
        // the field. P_coef and P_st share one tag, and so do Q_coef and Q_st, so either box of a
        // pair writes to the same target.
        box->setProperty("Tag", tag);
        box->setFixedWidth(70);
        // textChanged also fires on setText, so values put in by code, as in Box_ICCloseUp, reach
        // the test too. The init capture is needed because a structured binding could not be
        // captured by name before C++20.
        connect(box, &QLineEdit::textChanged, this, [this, box = box] { Edit_dtChange(box); });
        new NumberFieldFilter(
            box,
            [tag = tag](const QLineEdit* edit, char key) {
                // The rule sees the tag, the key and the text around the selection. Enter outranks
                // Accept, and a replacement is set just when the rule wants a character other than
                // the one typed.
                const MeltingKey k = MeltingEditKey(tag, key, TextAroundSelection(edit));
                FieldKeyResult r;
                r.Action = k.Enter ? FieldKey::Enter : k.Accept ? FieldKey::Accept : FieldKey::Refuse;
                if (k.Accept && k.Insert != key) r.Replacement = k.Insert;
                return r;
            },
            [this] { Cancel_Button->setFocus(); });
    }
    // clicked comes from the user and not from setChecked, so filling the form does not run these
    // handlers. For the same reason the two switches call each other's handler by hand.
    connect(Use_Abs, &QCheckBox::clicked, this, &TTestSystem_Form::Use_AbsClick);
    connect(Use_Difference, &QCheckBox::clicked, this, &TTestSystem_Form::Use_DifferenceClick);
    connect(qualitative_ch, &EditorComboBox::CloseUp, this, &TTestSystem_Form::qualitative_chCloseUp);
    qualitative_ch->setItemDelegate(new PaintedItemDelegate(qualitative_ch, [](QPainter* p, const QStyleOptionViewItem& o, int row) {
        p->fillRect(o.rect, (o.state & QStyle::State_Selected) ? kListSelected : kListBackground);
        // Subtracting 8 centres a 16-pixel image on the cell. Rows 1 and 2 get images 5 and 6, the
        // same pair that heads the temperature columns below; any other row gets 18.
        p->drawPixmap(o.rect.center().x() - 8, o.rect.center().y() - 8, EditorImage(row == 1 ? 5 : row == 2 ? 6 : 18));
    }));
    // The delegate paints the rows of the open list, so the closed box needs its own painter with
    // the same choice of image. Index -1, nothing chosen, leaves the plain background.
    qualitative_ch->PaintFace = [](QPainter& p, const QRect& rect, int index) {
        p.fillRect(rect, kListBackground);
        if (index >= 0) p.drawPixmap(rect.center().x() - 8, rect.center().y() - 8, EditorImage(index == 1 ? 5 : index == 2 ? 6 : 18));
    };

    for (int level = 1; level <= 2; ++level) {
        QLineEdit* box = level == 1 ? Edit_Level1 : Edit_Level2;
        // editingFinished comes on Enter or on loss of focus, so a half-typed number is not
        // clamped under the user's hands. The level number 1 or 2 is captured by value and picks
        // box, spinner and field alike.
        connect(box, &QLineEdit::editingFinished, this, [this, level] { Edit_LevelExit(level); });
        InstallNumericKeyRule(box, [this] { FocusOkOrCancel(); });
        UpDownButtons* spinner = level == 1 ? UpDown_Level1 : UpDown_Level2;
        connect(spinner, &UpDownButtons::Changed, this, [this, level](int direction) { UpDown_LevelClick(level, direction); });
    }

    // Row 0 and column 0 are ordinary cells used as headings, which leaves rows 1 to 3 and columns
    // 1 to 2, six cells, for temperatures.
    Polimorfizm_Grid->setRowCount(4);
    Polimorfizm_Grid->setColumnCount(3);
    for (int c = 1; c <= 2; ++c) {
        auto* header = new QTableWidgetItem(EditorImage(c == 1 ? 5 : 6), QString::fromUtf8("  Tm ,°C"));
        header->setFlags(Qt::ItemIsEnabled);
        Polimorfizm_Grid->setItem(0, c, header);
    }
    for (int r = 0; r < 4; ++r) {
        SetGridCell(Polimorfizm_Grid, r, 0, QString());
        Polimorfizm_Grid->item(r, 0)->setBackground(palette().button());
        Polimorfizm_Grid->item(r, 0)->setFlags(Qt::ItemIsEnabled);
        // Row 0 is skipped here because its two headings were set above and an empty text would
        // wipe them.
        for (int c = 1; c <= 2 && r > 0; ++c) {
            SetGridCell(Polimorfizm_Grid, r, c, QString());
            Polimorfizm_Grid->item(r, c)->setBackground(kListBackground);
        }
    }
    auto* delegate = new CellEditDelegate(Polimorfizm_Grid);
    delegate->Editable = [](int row, int column) { return row >= 1 && column >= 1; };
    delegate->KeyRule = [](int, int, char key, const QString& text) {
        return NumericKeyAllowed(key, text.toStdString(), DecimalPointIsDot());
    };
    // The delegate reports row first while the handler takes column first, so the arguments are
    // swapped here on purpose.
    delegate->TextEdited = [this](int row, int column, const QString& text) { Polimorfizm_GridSetEditText(column, row, text); };
    Polimorfizm_Grid->setItemDelegate(delegate);
    Polimorfizm_Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    Polimorfizm_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Polimorfizm_Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(Polimorfizm_Grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int previousRow, int previousColumn) {
        // Only the temperature cells can be chosen.
        if (row < 1 || column < 1) {
            // Blocking the grid's signals keeps setCurrentCell from entering this handler again.
            // Going up from row 1, column 2 to the heading returns to row 1, column 2; with no
            // earlier cell (-1, -1) the choice falls on row 1, column 1.
            const QSignalBlocker block(Polimorfizm_Grid);
            Polimorfizm_Grid->setCurrentCell(previousRow >= 1 ? previousRow : 1, previousColumn >= 1 ? previousColumn : 1);
        }
    });

    connect(Box_IC, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Box_ICCloseUp);
    Box_IC->setItemDelegate(new PaintedItemDelegate(Box_IC, [this](QPainter* p, const QStyleOptionViewItem& o, int row) {
        const bool selected = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, selected ? kListSelected : kListBackground);
        // Row 0 is the entry without a channel and gets image 18, while row 1 shows channel 0, row
        // 2 channel 1 and so on. A row 20 pixels high puts the 16-pixel image 2 pixels down.
        p->drawPixmap(o.rect.left() + 1, o.rect.top() + (o.rect.height() - 16) / 2,
                      EditorImage(row == 0 ? 18 : ChannelImageIndex(row - 1)));
        p->setPen(selected ? Qt::white : Qt::black);
        p->drawText(o.rect, Qt::AlignCenter | Qt::TextSingleLine, Box_IC->itemText(row));
    }));
    connect(Validity_II, &QCheckBox::clicked, this, &TTestSystem_Form::Validity_IIClick);
    connect(MCauto_channel, &EditorComboBox::CloseUp, this, &TTestSystem_Form::MCauto_channelCloseUp);
    connect(SampleTypes, &QPushButton::clicked, this, &TTestSystem_Form::SampleTypesClick);
    connect(Box_Report, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Box_ReportCloseUp);
    // The numbers 0 and 1 serve as bit positions in Fam_channelClick and as the channel argument
    // in Standart_OpenClick, so both pairs of connections must use the same numbering.
    connect(Fam_channel, &QCheckBox::clicked, this, [this] { Fam_channelClick(0); });
    connect(Hex_channel, &QCheckBox::clicked, this, [this] { Fam_channelClick(1); });
    connect(Standart_Open, &QPushButton::clicked, this, [this] { Standart_OpenClick(0); });
    connect(Standart_Open_second, &QPushButton::clicked, this, [this] { Standart_OpenClick(1); });
}

void TTestSystem_Form::Edit_dtChange(QLineEdit* box) {
    if (TEST_INFO* t = EditedTest()) StoreMeltingValue(*t, box->property("Tag").toInt(), box->text().toStdString());
}

// The store call records the switch, and a true answer asks for the other switch to be turned on.
// setChecked emits no clicked, so Use_AbsClick is called directly to enable its box and store its
// state. The chain between the two handlers ends as soon as a store call answers false.
void TTestSystem_Form::Use_DifferenceClick() {
    const bool checked = Use_Difference->isChecked();
    Edit_diffdt->setEnabled(checked);
    Label45->setEnabled(checked);
    TEST_INFO* t = EditedTest();
    if (t && StoreUseDifference(*t, checked, Use_Abs->isChecked())) {
        Use_Abs->setChecked(true);
        Use_AbsClick();
    }
}

void TTestSystem_Form::Use_AbsClick() {
    const bool checked = Use_Abs->isChecked();
    Edit_dt->setEnabled(checked);
    Label43->setEnabled(checked);
    TEST_INFO* t = EditedTest();
    if (t && StoreUseAbs(*t, checked, Use_Difference->isChecked())) {
        Use_Difference->setChecked(true);
        Use_DifferenceClick();
    }
}

void TTestSystem_Form::qualitative_chCloseUp() {
    if (TEST_INFO* t = EditedTest()) t->MeltCurve.MCauto_QualitativeChannel = qualitative_ch->currentIndex();
    Standart_Tab->setFocus();
}

// Enables or greys the level controls and turns to the tab that suits the chosen analysis. The
// index is capped at the last analysis item before the lookup. Stored levels are not touched, so
// they survive a change of kind here.
void TTestSystem_Form::UpdatePolymorphismControls() {
    const int a = std::min(Type_ANALYSIS->currentIndex(), AnalysisItemCount - 1);
    const int32_t code = AnalysisItemFixedKind(a);
    const bool active = PolymorphismLevelsActive(code);
    for (QWidget* w : std::initializer_list<QWidget*>{Label19, Label20, Label21, Edit_Level1, Edit_Level2, UpDown_Level1,
                                                      UpDown_Level2})
        w->setEnabled(active);
    Polimorfizm_Page->setCurrentIndex(PolymorphismTab(code));
}

// Acts for analysis items 13 and 14 alone. The typed allele name goes through genotypes_, the
// state shared with NameGenotypeRowsOnCloseUp, and all three row names are then rewritten from it.
void TTestSystem_Form::Box_FamChange(int allele) {
    const int item = Type_ANALYSIS->currentIndex();
    if (item != 13 && item != 14) return;
    TypeAlleleName(genotypes_, allele, RoleBoxes[static_cast<size_t>(allele)]->currentText().toStdString());
    SetGridCell(Polimorfizm_Grid, 1, 0, Q(genotypes_.Row1));
    SetGridCell(Polimorfizm_Grid, 2, 0, Q(genotypes_.Row2));
    SetGridCell(Polimorfizm_Grid, 3, 0, Q(genotypes_.Row3));
}

void TTestSystem_Form::NameGenotypeRowsOnCloseUp(int allele) {
    // Rows 1 and 2 are read back first, so that genotypes_ starts from the names now in the grid
    // and not from an older state.
    genotypes_.Row1 = GridCellText(Polimorfizm_Grid, 1, 0).toStdString();
    genotypes_.Row2 = GridCellText(Polimorfizm_Grid, 2, 0).toStdString();
    ChooseAlleleName(genotypes_, allele, RoleBoxes[static_cast<size_t>(allele)]->currentText().toStdString());
    // Allele 0 rewrites row 1 and allele 1 rewrites row 2; row 3 is renewed in both cases.
    SetGridCell(Polimorfizm_Grid, allele + 1, 0, Q(allele == 0 ? genotypes_.Row1 : genotypes_.Row2));
    SetGridCell(Polimorfizm_Grid, 3, 0, Q(genotypes_.Row3));
}

// Changes the shown text alone, with the box's signals held back. Storing the level is the task of
// Edit_LevelExit.
void TTestSystem_Form::SetLevelBox(int level, double value) {
    QLineEdit* box = level == 1 ? Edit_Level1 : Edit_Level2;
    const QSignalBlocker block(box);
    box->setText(Q(LevelText(value)));
}

void TTestSystem_Form::UpDown_LevelClick(int level, int direction) {
    // Both levels are read from the boxes because each one limits the other. The step is one whole
    // unit, and any direction that is not positive counts as down.
    DecisionLevels l = ReadDecisionLevels(Edit_Level1->text().toStdString(), Edit_Level2->text().toStdString());
    const double step = direction > 0 ? 1.0 : -1.0;
    if (level == 1)
        l.Level1 = ClampLevel1(l.Level1 + step, l.Level2);
    else
        l.Level2 = ClampLevel2(l.Level2 + step, l.Level1);
    SetLevelBox(level, level == 1 ? l.Level1 : l.Level2);
    // Edit_LevelExit reads the new text again and stores it, so after a spinner step the test
    // holds the number as LevelText wrote it.
    Edit_LevelExit(level);
}

// Clamps and stores the named level alone. The other box supplies the limit and is neither
// rewritten nor stored.
void TTestSystem_Form::Edit_LevelExit(int level) {
    DecisionLevels l = ReadDecisionLevels(Edit_Level1->text().toStdString(), Edit_Level2->text().toStdString());
    const double value = level == 1 ? ClampLevel1(l.Level1, l.Level2) : ClampLevel2(l.Level2, l.Level1);
    SetLevelBox(level, value);
    if (TEST_INFO* t = EditedTest()) (level == 1 ? t->Level1_Mutation : t->Level2_Mutation) = value;
}

void TTestSystem_Form::Polimorfizm_GridSetEditText(int column, int row, const QString& value) {
    TEST_INFO* t = EditedTest();
    // The range check comes before the index is worked out, so heading cells never lead to a write
    // into Temperature_Mutation.
    if (!t || column < 1 || column > 2 || row < 1 || row > 3) return;
    const auto temperature = TemperatureCellValue(value.toStdString());
    if (!temperature) return;  // the key rule lets only numbers in; a lone separator waits for digits
    t->Temperature_Mutation[static_cast<size_t>(TemperatureIndex(column, row))] = *temperature;
}

void TTestSystem_Form::Box_ICCloseUp() {
    const int i = Box_IC->currentIndex();
    if (i <= 0) {
        Edit_Cp_melting->setEnabled(false);
        // This setText fires textChanged, and Edit_dtChange then passes the 0.0 on to the test, so
        // no store is needed in this branch.
        Edit_Cp_melting->setText("0.0");
    } else {
        Edit_Cp_melting->setEnabled(true);
        // A zero or unreadable value gives way to 32.0, while any other number is kept. The store
        // on the next line also covers the case where the text did not change and no signal came.
        if (ReadEditNumber(Edit_Cp_melting->text().toStdString()).value_or(0.0) == 0.0) Edit_Cp_melting->setText("32.0");
        if (TEST_INFO* t = EditedTest()) t->Cp_melting = ReadEditNumber(Edit_Cp_melting->text().toStdString()).value_or(0.0);
    }
    // The reset must come before the choice, or it would overwrite it. Boxes from 2 up get item 2,
    // then the control's box gets item 1: entry 3 means box 2. Entries 1 and 2 belong to boxes 0
    // and 1, which are left as they are.
    for (int c = 2; c < ChannelCount; ++c) SetCombo(RoleBoxes[static_cast<size_t>(c)], 2);
    if (i >= 3) SetCombo(RoleBoxes[static_cast<size_t>(i - 1)], 1);
    if (TEST_INFO* t = EditedTest()) t->Type_Fluor = TypeFluorForInternalControl(std::max(0, i));
}

void TTestSystem_Form::Validity_IIClick() {
    const bool checked = Validity_II->isChecked();
    if (TEST_INFO* t = EditedTest()) t->MeltCurve.MCauto_validity_II = checked;
    // Switching off just disables the coefficient boxes; their texts and the stored values stay.
    // The labels are greyed through a style sheet, and an empty sheet brings the normal colour
    // back.
    for (QLineEdit* box : {a_coef, b_coef, c_coef}) box->setEnabled(checked);
    for (QLabel* label : {Label49, Label50, Label51})
        label->setStyleSheet(checked ? QString() : QString("color: silver;"));
}

void TTestSystem_Form::MCauto_channelCloseUp() {
    if (TEST_INFO* t = EditedTest()) t->MeltCurve.MCauto_channel = MCauto_channel->currentIndex();
    MeltingCurve_Page->setFocus();
}

void TTestSystem_Form::SampleTypesClick() {
    OpenDialog->SetFilter("MeltingCurve samples : (*.smpl) | *.smpl");
    OpenDialog->SetInitialDir(Q(hooks_.ResultDir));
    const QString file = ChooseFile(OpenDialog);
    // The test is looked up after the dialog closes, so no pointer is held while the dialog runs.
    // A cancelled dialog or a missing test ends here with nothing changed.
    TEST_INFO* t = EditedTest();
    if (file.isEmpty() || !t) return;
    const ValueLines lines = ReadValueLines(file.toStdString(), 4);
    // The lines that were read are handed over even when the file is incomplete; the warning
    // follows and undoes nothing.
    StoreSampleTypes(*t, lines.Lines);
    if (!lines.Complete) Ask("Error during open!", QMessageBox::Warning);
}

void TTestSystem_Form::Box_ReportCloseUp() {
    // The stored value counts from 1: the first entry, index 0, is stored as 1, and a box with
    // nothing chosen gives 0.
    if (TEST_INFO* t = EditedTest()) t->Type_MC_Analysis = Box_Report->currentIndex() + 1;
    Polimorfizm_Page->setFocus();
}

void TTestSystem_Form::Fam_channelClick(int channel) {
    QCheckBox* box = channel == 0 ? Fam_channel : Hex_channel;
    const bool checked = box->isChecked();
    if (TEST_INFO* t = EditedTest()) {
        int32_t& bits = t->MeltCurve.MCauto_ChannelsAnalysis;
        // Each channel owns one bit, channel 0 the value 1 and channel 1 the value 2. With both on
        // the field is 3, and clearing channel 0 gives 3 & ~1 = 2, so the other channel keeps its
        // state.
        bits = checked ? (bits | (1 << channel)) : (bits & ~(1 << channel));
    }
    (channel == 0 ? Standart_Open : Standart_Open_second)->setEnabled(checked);
    (channel == 0 ? Label62 : Label63)->setVisible(checked);
}

void TTestSystem_Form::Standart_OpenClick(int channel) {
    OpenDialog->SetFilter(QString(channel == 0 ? "Fam" : "Hex") + " MC standarts : (*.st) | *.st");
    OpenDialog->SetInitialDir(Q(hooks_.ResultDir));
    const QString file = ChooseFile(OpenDialog);
    TEST_INFO* t = EditedTest();
    if (file.isEmpty() || !t) return;
    const ValueLines lines = ReadValueLines(file.toStdString(), 3);
    // Works like SampleTypesClick, with the channel choosing which standards are replaced. An
    // incomplete file is stored as far as it was read before the warning appears.
    StoreMeltingStandards(*t, channel, lines.Lines);
    if (!lines.Complete) Ask("Error during open!", QMessageBox::Warning);
}

}  // namespace lumora::ui
