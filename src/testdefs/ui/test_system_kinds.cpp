// The analysis-type combos of the test editor: their items, drawing and heights, the refusal
// of separators and disabled items, and the close-ups that store the kind and move the test to
// the page of its kind.
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <optional>

#include "shell/analysis_items.h"
#include "platform/ui/qt_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// The melting item is grey whatever the table says. The bounds are checked before the table is
// read, so -1 and rows past the fixed items are drawn as ordinary text.
bool ItemGreyed(int row) {
    return row == kMeltingAnalysisItem ||
           (row >= 0 && row < kFixedAnalysisItems && !AnalysisItemEnabled[static_cast<size_t>(row)]);
}

}  // namespace

// Draws both a list row and the closed combo's face. The face passes the current index, which may
// be -1, and gets centred, trimmed text; a list row is left-aligned and untrimmed. The edited test
// is read at paint time, so the face needs a repaint after its kind changes.
void TTestSystem_Form::PaintAnalysisItem(QPainter* p, const QRect& rect, EditorComboBox* combo, int row, bool selected,
                                         bool face) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(combo->count()));
    for (int k = 0; k < combo->count(); ++k) items.push_back(combo->itemText(k).toStdString());
    QString text = Q(AnalysisItemDrawText(row, items, hooks_.ReportFormNames));
    // A test whose kind the list does not hold is shown under its kind's number, not blank.
    const TEST_INFO* t = EditedTest();
    // An empty selection can also come from a row that Type_ANALYSISChange refused; the lookup
    // then finds the test's kind in the list and the ordinary text stays.
    if (row < 0 && face && t && !t->Multi_Test && AnalysisItemOfTest(*t, ReportFormLines) < 0)
        text = Q(UnlistedKindText(t->Type_Analysis));
    QColor background = kListBackground, pen = Qt::black;
    // Grey wins over selection, so a greyed row keeps the plain background even when it is
    // selected.
    if (ItemGreyed(row)) {
        pen = QColor(0xC0, 0xC0, 0xC0);
    } else if (selected) {
        background = kListSelected;
        pen = Qt::white;
    }
    p->fillRect(rect, background);
    p->setPen(pen);
    if (face)
        p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text.trimmed());
    else
        p->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

// The delegate and the face read the item texts when they run, but the loop that disables and
// hides rows covers just the items present now. The combo has to be filled before this call.
void TTestSystem_Form::MakeAnalysisCombo(EditorComboBox* combo) {
    combo->setItemDelegate(new PaintedItemDelegate(
        combo,
        [this, combo](QPainter* p, const QStyleOptionViewItem& o, int row) {
            PaintAnalysisItem(p, o.rect, combo, row, o.state & QStyle::State_Selected, false);
        },
        [combo](int row) { return AnalysisItemHeight(row, combo->itemText(row).toStdString()); }));
    combo->PaintFace = [this, combo](QPainter& p, const QRect& rect, int index) {
        PaintAnalysisItem(&p, rect, combo, index, false, true);
    };
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    auto* view = qobject_cast<QListView*>(combo->view());
    for (int k = 0; k < combo->count(); ++k) {
        if (model && model->item(k)) model->item(k)->setEnabled(AnalysisItemChoosable(k));
        // A row of height 0 is hidden in the view but keeps its index, so the item numbers used
        // for the kind lookups do not shift.
        if (view) view->setRowHidden(k, AnalysisItemHeight(k, combo->itemText(k).toStdString()) == 0);
    }
    combo->setMaxVisibleItems(30);
}

// The melting state is looked up at each paint, not stored. A change of kind therefore needs an
// update() of the combo, as Type_ANALYSISCloseUp and LoadTestControls do for Method_ANALYSIS.
void TTestSystem_Form::MakeMethodCombo(EditorComboBox* combo) {
    // Melting and polymorphism tests have no choice between Ct and Cp.
    auto meltingKind = [this] {
        const int item = Page_TypeTest->currentIndex() == TestEditorPage::Single
                             ? Type_ANALYSIS->currentIndex()
                             : Type_ANALYSIS_Biocenose->currentIndex();
        return IsPolymorphismKind(AnalysisItemFixedKind(item));
    };
    auto paint = [combo, meltingKind](QPainter* p, const QRect& rect, int row, bool selected) {
        const bool melting = meltingKind();
        // For a melting kind the rows and the face read dF/dT in grey without a highlight; the
        // combo's index and the stored method are not touched.
        p->fillRect(rect, selected && !melting ? kListSelected : kListBackground);
        p->setPen(melting ? QColor(0xC0, 0xC0, 0xC0) : selected ? Qt::white : Qt::black);
        p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, melting ? QString("dF/dT") : combo->itemText(row));
    };
    combo->setItemDelegate(new PaintedItemDelegate(combo, [paint](QPainter* p, const QStyleOptionViewItem& o, int row) {
        paint(p, o.rect, row, o.state & QStyle::State_Selected);
    }));
    combo->PaintFace = [paint](QPainter& p, const QRect& rect, int index) { paint(&p, rect, index, false); };
}

// Two signals share the work on a kind combo: currentIndexChanged refuses a row at once, and
// CloseUp commits the choice to the test.
void TTestSystem_Form::ConnectAnalysisCombos() {
    for (EditorComboBox* combo : {Type_ANALYSIS, Type_ANALYSIS_Biocenose, Type_ANALYSIS_QualitatePackage, Type_ANALYSIS_CPALL}) {
        MakeAnalysisCombo(combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { Type_ANALYSISChange(combo); });
    }
    connect(Type_ANALYSIS, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_ANALYSISCloseUp);
    connect(Type_ANALYSIS_Biocenose, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_ANALYSIS_BiocenoseCloseUp);
    connect(Type_ANALYSIS_QualitatePackage, &EditorComboBox::CloseUp, this,
            &TTestSystem_Form::Type_ANALYSIS_QualitatePackageCloseUp);
    connect(Type_ANALYSIS_CPALL, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_ANALYSIS_CPALLCloseUp);
    for (EditorComboBox* combo : {Method_ANALYSIS, Method_ANALYSIS_Biocenose, Method_ANALYSIS_QualitatePackage,
                                  Method_ANALYSIS_CPALL}) {
        MakeMethodCombo(combo);
        connect(combo, &EditorComboBox::CloseUp, this, [this, combo] { Method_ANALYSISCloseUp(combo); });
    }
}

// Clears the selection when a fixed item that cannot be chosen becomes current. Nothing is stored
// here: the close-up then finds -1, and StartCloseUp decides between the test's own kind and the
// last accepted item. The blocker keeps this handler from being entered again.
void TTestSystem_Form::Type_ANALYSISChange(EditorComboBox* combo) {
    const int k = combo->currentIndex();
    if (k >= 0 && k < kFixedAnalysisItems && !AnalysisItemChoosable(k)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
}

namespace {

// The common start of every close-up: the item the combo falls back to, stored as the kind;
// nothing when the list closed on the test's own kind that cannot be chosen.
std::optional<int> StartCloseUp(EditorComboBox* combo, int lastItem, TEST_INFO* t,
                                const std::vector<std::string>& reportFormLines) {
    int k = combo->currentIndex();
    // Has to come before the fallback; otherwise opening and closing the list would overwrite a
    // kind that cannot be chosen with the kind of lastItem.
    if (t && CloseUpKeepsKind(k, *t, reportFormLines)) return std::nullopt;
    // With lastItem 4, a refused k puts the combo back on item 4, and the kind of item 4 is what
    // gets stored and returned.
    if (!AnalysisItemChoosable(k)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(lastItem);
        k = lastItem;
    }
    // The kind is stored before the caller checks its page, so a move to another page starts with
    // the entry already changed.
    if (t) t->Type_Analysis = AnalysisItemKind(k);
    return k;
}

}  // namespace

// Commits the kind chosen on the single-test page. A kind of another page is handed over; for one
// of this page the role boxes, melting controls, tube kinds and buttons are brought into line with
// it.
void TTestSystem_Form::Type_ANALYSISCloseUp() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const std::optional<int> chosen = StartCloseUp(Type_ANALYSIS, LastAnalysisItem, t, ReportFormLines);
    if (!chosen) {
        FocusOkOrCancel();
        return;
    }
    const int k = *chosen;
    const int32_t c = AnalysisItemFixedKind(k);
    // LastAnalysisItem is left alone on this path, so the fallback of this combo stays an item of
    // the single page.
    if (PageOfKind(c) != TestEditorPage::Single) {
        MoveToPageOfKind(c, k);
        Box_TestNameCloseUp();
        return;
    }
    QListWidgetItem* standards = Box_TypePump->item(1);
    Addition_Button->setEnabled(!IsPolymorphismKind(c) && static_cast<bool>(hooks_.OpenAnalysisParameters));
    if (IsPolymorphismKind(c)) {
        {
            // The standards are unchecked silently because Box_TypePumpClick is called once
            // further down, after the default tube kinds.
            const QSignalBlocker block(Box_TypePump);
            standards->setCheckState(Qt::Unchecked);
            standards->setFlags(standards->flags() & ~Qt::ItemIsEnabled);
        }
        // Blank allele names are filled before SetRoleCombosForKind, which copies Names_Mutation
        // into the first two role boxes. Names already given are kept.
        if (TrimText(t->Names_Mutation[0]).empty()) t->Names_Mutation[0] = texts_.Variant_1_str;
        if (TrimText(t->Names_Mutation[1]).empty()) t->Names_Mutation[1] = texts_.Variant_2_str;
        SetRoleCombosForKind(*t, c);
        if (IsMeltingSnpKind(c)) {
            Box_FamChange(0);
            Box_FamChange(1);
            // Six temperatures fill rows 1 to 3, two to a row: j = 3 goes to row 2, column 2. A
            // value of 0 or less gives an empty cell.
            for (int j = 0; j < 6; ++j) {
                const double value = t->Temperature_Mutation[static_cast<size_t>(j)];
                if (QTableWidgetItem* cell = Polimorfizm_Grid->item(j / 2 + 1, j % 2 + 1))
                    cell->setText(value > 0.0 ? Q(FixedDigitsText(value, 6, 1)) : QString());
                else
                    Polimorfizm_Grid->setItem(j / 2 + 1, j % 2 + 1,
                                              new QTableWidgetItem(value > 0.0 ? Q(FixedDigitsText(value, 6, 1)) : QString()));
            }
            const auto setText = [](QLineEdit* box, double value) {
                const QSignalBlocker block(box);
                box->setText(Q(FixedDigitsText(value, 6, 1)));
            };
            setText(Edit_df, t->MCurve_df);
            setText(Edit_dt, t->MCurve_dt);
            setText(Edit_diffdt, t->Diff_dt);
            {
                // Both boxes are set before either click handler runs, so neither handler sees one
                // new and one old state.
                const QSignalBlocker a(Use_Abs), d(Use_Difference);
                Use_Abs->setChecked(t->Use_Abs);
                Use_Difference->setChecked(t->Use_Difference);
            }
            Use_AbsClick();
            Use_DifferenceClick();
            // The stored number counts from 1 and the combo from 0: 3 selects item 2, while 0 and
            // 1 both select item 0.
            SetCombo(Box_Report, t->Type_MC_Analysis > 0 ? t->Type_MC_Analysis - 1 : 0);
            MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(MCauto), c == TestKind::SnpMelting);
            MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Standart_Tab), c == TestKind::SnpMeltingStandards);
            const bool early = c == TestKind::SnpMeltingEarly;
            MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Temperature_Tab), early);
            MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Coefficient_Tab), early);
            MeltingCurve_Page->setCurrentWidget(early ? Temperature_Tab : Cp_Tab);
        }
    } else {
        {
            const QSignalBlocker block(Box_TypePump);
            // Makes the standards selectable again; a check mark removed by a polymorphism kind is
            // not put back at this point.
            standards->setFlags(standards->flags() | Qt::ItemIsEnabled);
        }
        SetRoleCombosForKind(*t, c);
    }
    SetDefaultTubeKinds(k);
    Box_TypePumpClick();
    Box_TypePump->viewport()->update();
    UpdatePolymorphismControls();
    Panel3->hide();
    LastAnalysisItem = k;
    FocusOkOrCancel();
    Method_ANALYSIS->update();
    Box_TestName->update();
}

// Replays the choice on the target page: show it, set the item, run its close-up, which passes
// through StartCloseUp again. One item number serves all four combos, so their lists must keep the
// same order.
void TTestSystem_Form::MoveToPageOfKind(int32_t kind, int item) {
    // Each page's own analysis-type combo takes the item and its close-up stores the kind.
    const int page = PageOfKind(kind);
    ShowPage(page);
    Page_TypeTestChange();
    switch (page) {
        case TestEditorPage::Biocenose:
            SetCombo(Type_ANALYSIS_Biocenose, item);
            Type_ANALYSIS_BiocenoseCloseUp();
            break;
        case TestEditorPage::Package:
            SetCombo(Type_ANALYSIS_QualitatePackage, item);
            Type_ANALYSIS_QualitatePackageCloseUp();
            break;
        case TestEditorPage::CpAll:
            SetCombo(Type_ANALYSIS_CPALL, item);
            Type_ANALYSIS_CPALLCloseUp();
            break;
        default:
            SetCombo(Type_ANALYSIS, item);
            Type_ANALYSISCloseUp();
            break;
    }
}

// Commits the kind chosen on the CpAll page. TestKind::CpAll stays here; another kind goes to its
// own page, and LastCpAllItem keeps the last item that did stay.
void TTestSystem_Form::Type_ANALYSIS_CPALLCloseUp() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const std::optional<int> chosen = StartCloseUp(Type_ANALYSIS_CPALL, LastCpAllItem, t, ReportFormLines);
    if (!chosen) {
        FocusOkOrCancel();
        return;
    }
    const int k = *chosen;
    const int32_t c = AnalysisItemFixedKind(k);
    // Runs before the kind is examined, so it also applies to a test about to leave this page.
    ApplyCpAllItem(*t, k, Type_ANALYSIS_CPALL->itemText(k).toStdString());
    if (c == TestKind::CpAll) {
        LoadCpAllModuleInfo();
        LastCpAllItem = k;
        SetCombo(Method_ANALYSIS_CPALL, t->Method_Analysis);
        FocusOkOrCancel();
        Box_TestName->update();
        return;
    }
    MoveToPageOfKind(c, k);
    Box_TestNameCloseUp();
}

// Commits the kind chosen on the package page. The page serves several kinds, so even a choice
// that stays here reloads the controls.
void TTestSystem_Form::Type_ANALYSIS_QualitatePackageCloseUp() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const std::optional<int> chosen = StartCloseUp(Type_ANALYSIS_QualitatePackage, LastPackageItem, t, ReportFormLines);
    if (!chosen) {
        FocusOkOrCancel();
        return;
    }
    const int k = *chosen;
    const int32_t c = AnalysisItemFixedKind(k);
    if (IsPackagePageKind(c)) {
        LastPackageItem = k;
        SetCombo(Method_ANALYSIS_QualitatePackage, t->Method_Analysis);
        FillTubeNameChoices(c);
        // The new kind is already in the entry, so this reload sets the report controls for Hla
        // and HlaDq and the fixed tube count for Rhd.
        LoadTestControls(Edited());
        FocusOkOrCancel();
        Box_TestName->update();
        ResetMinBorderControls();
        return;
    }
    MoveToPageOfKind(c, k);
    Box_TestNameCloseUp();
}

// Commits the kind chosen on the Biocenose page, where TestKind::Biocenose alone stays. No reload
// is needed for it: the method combo is matched to the test and the name box repainted.
void TTestSystem_Form::Type_ANALYSIS_BiocenoseCloseUp() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const std::optional<int> chosen = StartCloseUp(Type_ANALYSIS_Biocenose, LastBiocenoseItem, t, ReportFormLines);
    if (!chosen) {
        FocusOkOrCancel();
        return;
    }
    const int k = *chosen;
    const int32_t c = AnalysisItemFixedKind(k);
    if (c == TestKind::Biocenose) {
        LastBiocenoseItem = k;
        SetCombo(Method_ANALYSIS_Biocenose, t->Method_Analysis);
        FocusOkOrCancel();
        Box_TestName->update();
        return;
    }
    MoveToPageOfKind(c, k);
    Box_TestNameCloseUp();
}

}  // namespace lumora::ui
