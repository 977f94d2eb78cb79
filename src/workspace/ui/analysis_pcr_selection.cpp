// The choice of analysis type and test: the kind list TypeANALYSIS with its drawing, the hidden
// page list Analysis_Pages and the page change, SetAnalysisByTestKind, the test list Test_Type
// and the order of work when a test is chosen.
#include "workspace/ui/analysis_pcr.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <qcustomplot.h>

#include "analysis/analysis_driver.h"
#include "analysis/frame_recompute.h"
#include "analysis/ui/analysis_result_form.h"
#include "resultfile/load_procedure.h"
#include "shell/analysis_items.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/select_form.h"

namespace lumora {

namespace {

QColor InfoBk() { return QColor(RedOf(kColorInfoBk), GreenOf(kColorInfoBk), BlueOf(kColorInfoBk)); }

// TypeANALYSISDrawItem: the item table's look (disabled items silver and blank, item 9 in
// italics, report forms by their display text).
class TypeItemDelegate : public QStyledItemDelegate {
public:
    // Only the pointer to the names is kept, so the list must outlive the delegate and must not be
    // null: every paint dereferences it.
    TypeItemDelegate(QObject* parent, const std::vector<std::string>* reportFormNames)
        : QStyledItemDelegate(parent), names_(reportFormNames) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int item = index.row();
        // At least 1, because the row width is divided by it: a row 300 pixels wide with a 5-pixel
        // hyphen gives 60 hyphens.
        const int dashWidth = std::max(option.fontMetrics.horizontalAdvance('-'), 1);
        const TypeItemLook look =
            TypeItemLookOf(item, index.data().toString().toStdString(), *names_, option.rect.width() / dashWidth);
        // A disabled item is never highlighted, even while the view has it as its selected row.
        const bool selected = (option.state & QStyle::State_Selected) && look.Enabled;
        // The painter is shared with the rows drawn after this one, so pen and font are put back
        // by the restore at the end.
        p->save();
        p->fillRect(option.rect, selected ? QColor(128, 128, 192) : InfoBk());
        p->setPen(selected ? Qt::white : (look.Enabled ? Qt::black : QColor(192, 192, 192)));
        QFont font = option.font;
        if (look.Italic) {
            font.setItalic(true);
            // One point smaller than the list's font, but at least 1, since Qt accepts only point
            // sizes above zero.
            font.setPointSize(std::max(font.pointSize() - 1, 1));
        }
        p->setFont(font);
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QString::fromStdString(look.Text));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Every row has the same fixed height here; the rows that must not show are hidden in the
        // view by SetTypeAnalysisItemHeights.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kTypeItemHeight};
    }

private:
    const std::vector<std::string>* names_;
};

// Test_TypeDrawItem: the test's name for its index, the all-tests text, silver separators.
class TestTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        // The look follows the text alone: three hyphens anywhere in it make the row a separator,
        // while Test_TypeChange goes by the item's data.
        const bool dashes = text.contains("---");
        const bool selected = (option.state & QStyle::State_Selected) && !dashes;
        p->save();
        p->fillRect(option.rect, selected ? QColor(128, 128, 192) : InfoBk());
        p->setPen(selected ? Qt::white : (dashes ? QColor(192, 192, 192) : Qt::black));
        // Separators keep their text as it is; names lose their outer blanks and get a uniform
        // indent of three.
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dashes ? text : "   " + text.trimmed());
        p->restore();
    }
};

// Works on the standard item model that a QComboBox has by default; with another model, or a row
// outside the list, it does nothing. Both flags change together, so a blocked row can be neither
// picked nor shown as active.
void SetItemSelectable(QComboBox* box, int row, bool selectable) {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model || !model->item(row)) return;
    QStandardItem* item = model->item(row);
    item->setFlags(selectable ? item->flags() | Qt::ItemIsSelectable | Qt::ItemIsEnabled
                              : item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
}

}  // namespace

// Qt reports a widget as visible only while its parents are visible too, so this is false when the
// frame sits on a hidden page.
bool TAnalysisPCR::InAnalysisPage() const { return isVisible(); }

void TAnalysisPCR::FocusChart() {
    if (InAnalysisPage()) Fluor_Chart->setFocus();
}

int TAnalysisPCR::CurrentTypeItemKind() const { return TypeItemKind(TypeANALYSIS->currentIndex()); }

// Rebuilds the tail of the list and may be repeated. The language file's part is first cut or
// padded to exactly 32 rows, because other code finds a kind by its index: 30 rows get two dashed
// ones, 40 lose eight. The separator is then always row 32, SNP_4 row 33, and the report forms
// start at 34.
void TAnalysisPCR::CompleteTypeAnalysisItems() {
    const QSignalBlocker block(TypeANALYSIS);
    // Items 0-31 come from the language file; the main window appends the rest.
    while (TypeANALYSIS->count() > 32) TypeANALYSIS->removeItem(TypeANALYSIS->count() - 1);
    while (TypeANALYSIS->count() < 32) TypeANALYSIS->addItem(QString(61, '-'));
    TypeANALYSIS->addItem("----------");
    TypeANALYSIS->addItem("   SNP_4");
    for (const std::string& line : SplitLines(ReportFormsText)) TypeANALYSIS->addItem(QString::fromStdString(line));
    // Installed once only: setItemDelegate does not delete the delegate it replaces, so each
    // repeated call would leave another one behind.
    if (!dynamic_cast<TypeItemDelegate*>(TypeANALYSIS->itemDelegate()))
        TypeANALYSIS->setItemDelegate(new TypeItemDelegate(TypeANALYSIS, &ReportFormNames));
    TypeANALYSIS->setCurrentIndex(0);
    // Set by hand, since the blocked signals report no change of index and TypeANALYSISCloseUp
    // compares with this value and falls back to it.
    lastTypeItem_ = 0;
    SetTypeAnalysisItemHeights();
    SetTestChannels();
}

// Of the computed height only zero matters: it hides the row. Without a QListView nothing can be
// hidden and all rows count as shown.
void TAnalysisPCR::SetTypeAnalysisItemHeights() {
    auto* view = qobject_cast<QListView*>(TypeANALYSIS->view());
    for (int i = 0; i < TypeANALYSIS->count(); ++i) {
        const int height = TypeItemHeight(i, Selection.AnalysisKindList, TypeANALYSIS->itemText(i).toStdString());
        if (view) view->setRowHidden(i, height == 0);
        SetItemSelectable(TypeANALYSIS, i, TypeItemSelectable(i));
    }
    int shown = 0;
    for (int i = 0; i < TypeANALYSIS->count(); ++i)
        if (!view || !view->isRowHidden(i)) ++shown;
    // The popup has room for the shown rows and for at least two more than the kind list: with 5
    // rows shown and 6 kinds it gets 8.
    TypeANALYSIS->setMaxVisibleItems(std::max(shown, static_cast<int>(Selection.AnalysisKindList.size()) + 2));
}

// Refills the method list for melting or amplification and selects the counterpart of the
// remembered method. The remembered index comes from SetAnalysisByTestKind, because clearing the
// box loses its own. MethodListItems must give at least one item, or the clamp below would get an
// upper bound of -1.
void TAnalysisPCR::ShowMethodList(bool meltingList) {
    const QSignalBlocker block(Cp_Ct_Method);
    const int remembered = rememberedMethodItem_;
    Cp_Ct_Method->clear();
    for (const std::string& item : MethodListItems(meltingList, ViewText("AnalysisMethod_str")))
        Cp_Ct_Method->addItem(QString::fromStdString(item));
    SetItemSelectable(Cp_Ct_Method, 1, false);
    Cp_Ct_Method->setCurrentIndex(std::clamp(MethodIndexInList(remembered, meltingList), 0, Cp_Ct_Method->count() - 1));
    Cp_Ct_Method->update();
}

// Applies the view that KindViewOf derives from the kind: visible buttons, analysis page, result
// pages, method list and tube order. The method index is stored first, since ShowMethodList
// empties that list further down; with no current item the last selection stands in.
void TAnalysisPCR::SetAnalysisByTestKind(int kind) {
    rememberedMethodItem_ = Cp_Ct_Method->currentIndex() >= 0 ? Cp_Ct_Method->currentIndex() : Selection.CpCtMethodItem;
    // The caption is set back first, so that "Cp" from an earlier kind does not stay on the tab.
    Page_Result->setTabText(Page_Result->indexOf(Ct_result), QString::fromStdString(ResultsCaption));
    const KindView view = KindViewOf(kind, Data.ShowMelting || Data.CpAllMode, Data.McPointsCount, Box_AllChannel->currentIndex());
    Panel_AdditionAnalysis->setVisible(view.RelativePanelVisible);
    BaseLine_Button->setVisible(!view.HideBaseLineAndNorm);
    ANorm_Button->setVisible(!view.HideBaseLineAndNorm);
    // The column copy takes four channels' Cts: only the all-channels view has them.
    CopyToColumn->setEnabled(view.CopyToColumnEnabled);
    if (view.CpCaption) Page_Result->setTabText(Page_Result->indexOf(Ct_result), "Cp");
    {
        // Blocked so that nothing connected to the list reacts yet; the page change is made once,
        // by the explicit call that follows.
        const QSignalBlocker block(Analysis_Pages);
        Analysis_Pages->setCurrentIndex(view.AnalysisPagesItem);
    }
    Analysis_PagesSelect();
    ShowResultPages(kind);
    if (view.Pages.ActivePage == 0) Page_Result->setCurrentWidget(Ct_result);
    ShowMethodList(view.MeltingMethodList);
    // This order forces protocol order and the selected tubes only, and locks the other choices.
    // Leaving it unlocks them but keeps the check marks and Modes as they are, so protocol order
    // lasts until another is chosen.
    if (view.PackageOrder) {
        LocateProtocol->setChecked(true);
        LocateColumn->setEnabled(false);
        LocateRow->setEnabled(false);
        OnlySelectPump->setChecked(true);
        OnlySelectPump->setEnabled(false);
        OnlySelect_ToolButton->setChecked(true);
        // Modes is written here as well, because otherwise only LocateColumnClick copies the check
        // marks into it.
        Modes.LocateColumn = false;
        Modes.LocateRow = false;
        Modes.LocateProtocol = true;
        OnlySelectPumpClick();
    } else {
        LocateColumn->setEnabled(true);
        LocateRow->setEnabled(true);
        OnlySelectPump->setEnabled(true);
    }
}

void TAnalysisPCR::Analysis_PagesSelect() {
    Method_Analysis->setCurrentIndex(PageOfAnalysisPagesItem(Analysis_Pages->currentIndex()));
    Method_AnalysisChange();
}

// Everything below reads Selection.CurrentAnalysis, so it is set first. Results are recomputed
// before the table is filled from them.
void TAnalysisPCR::Method_AnalysisChange() {
    Selection.CurrentAnalysis = Method_Analysis->currentIndex();
    Box_AllChannel->setVisible(Selection.CurrentAnalysis == 6);
    {
        // The hidden list follows the page here, while Analysis_PagesSelect sets the page from the
        // list; the blocker keeps the two from calling each other in turn.
        const QSignalBlocker block(Analysis_Pages);
        Analysis_Pages->setCurrentIndex(AnalysisPagesItemOfPage(Selection.CurrentAnalysis));
    }
    Panel4->setToolTip(Analysis_Pages->currentText());
    // Clears the heading row in all columns, so that no caption of the previous analysis is left
    // in a column the new one does not fill.
    for (int c = 0; c < ResultTable.ColCount(); ++c) ResultTable.SetCell(c, 0, {});
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    FrameResize();
    Source_DataClick();
}

// Reopens the list when a row that only divides it was hit. The index -1 set here fails the first
// test, so a nested call ends at once. Items from kTypeItemCount on are not checked.
void TAnalysisPCR::TypeANALYSISChange() {
    const int item = TypeANALYSIS->currentIndex();
    if (item >= 0 && item < kTypeItemCount && !TypeItemSelectable(item)) {
        TypeANALYSIS->setCurrentIndex(-1);
        TypeANALYSIS->showPopup();
    }
}

// Makes the chosen item the current kind. An invalid choice falls back to the last accepted item,
// and the steps below run even when the item is unchanged, which Test_TypeCloseUp relies on to
// refresh the view.
void TAnalysisPCR::TypeANALYSISCloseUp() {
    int item = TypeANALYSIS->currentIndex();
    if (item < 0 || (item < kTypeItemCount && !TypeItemSelectable(item))) {
        TypeANALYSIS->setCurrentIndex(lastTypeItem_);
        item = lastTypeItem_;
    }
    // Has to be compared before lastTypeItem_ is overwritten, or the windows of the previous
    // analysis would stay open.
    if (item != lastTypeItem_) CloseAnalysisWindows();
    closedOnTypeItem_ = item;
    lastTypeItem_ = item;
    FocusChart();
    Data.TestKind = TypeItemKind(item);
    if (Data.TestKind == TestKind::RelativeNorm) {
        // Must come before SetAnalysisByTestKind, which passes this box's index to KindViewOf.
        Box_AllChannel->setCurrentIndex(0);
        BoxAllChannelItem = 0;
    }
    // A report form chosen: the report library's result panel of that method.
    std::string method;
    if (Data.TestKind == TestKind::CpAll && closedOnTypeItem_ >= 0) {
        method = TrimText(TypeANALYSIS->itemText(item).toStdString());
        ShowReportFormResults(method);
    }
    SetAnalysisByTestKind(Data.TestKind);
    // Needs an analysed run with allocated buffers, and waits while a result form is open, as the
    // saves do.
    if (auto* run = &LoadedRunBuffers(); analysed_ && run->Allocated && !ui::AnalysisFormOpen.load())
        RecomputeChannels(Data, *run, &AddRunBuffers(), CurrentRequest(), 0, false);
    // The method text is filled only for report forms, so the first test can switch the genotype
    // buttons off for those alone.
    const bool genotypes = method != "melting" && Data.TestKind != TestKind::CpAllMy;
    for (QToolButton* b : {standartMC_ToolButton, ViewPick_ToolButton, StatusProblem_ToolButton, StatusBB_ToolButton,
                           StatusAA_ToolButton, StatusAB_ToolButton})
        b->setEnabled(genotypes);
}

void TAnalysisPCR::Test_TypeChange() {
    if (Test_Type->currentIndex() >= 0 && Test_Type->currentData().toInt() == TestTypeList::kSeparator) {
        Test_Type->setCurrentIndex(Test_Type->count() - 1);
    }
}

// Carries a newly chosen test through type, method, tubes, results and chart, in that order, since
// each step reads what the earlier ones set. LastTestItem is written only after the redraw.
void TAnalysisPCR::Test_TypeCloseUp() {
    FocusChart();
    if (Test_Type->currentIndex() < 0 && Test_Type->count() > 1) Test_Type->setCurrentIndex(Test_Type->count() - 1);
    const int index = Test_Type->currentIndex();
    Selection.TestTypes.Selected = index;
    if (index == Selection.LastTestItem) return;
    const int count = Test_Type->count();
    // The last two rows are not single tests: in a list of 5 only indexes 0 to 2 count. The flag
    // is set before SetTestChannels, which reads it.
    if (index >= 0 && index < count - 2) Selection.SingleTestChosen = true;
    SetTestChannels();
    if (const auto t = Selection.TestTypes.SelectedTest(Count_Test); t && index < count - 2) {
        const TEST_INFO& test = Test_Table[*t];
        const auto choice = TypeItemForTest(test.Type_Analysis, test.CpAll.CpALL_progMethod, TypeANALYSIS->currentIndex(),
                                            ReportFormsText, mc_cpall->isChecked(), {});
        if (choice) {
            TypeANALYSIS->setCurrentIndex(choice->Item);
            // An optional flag: true selects melting with method item 2, false selects PCR with
            // item 3, and no value leaves both alone.
            if (choice->CpAllMelting) {
                (*choice->CpAllMelting ? mc_cpall : pcr_cpall)->setChecked(true);
                Cp_Ct_Method->setCurrentIndex(*choice->CpAllMelting ? 2 : 3);
            }
            if (choice->BackToPcr) {
                pcr_cpall->setChecked(true);
                Cp_Ct_Method->setCurrentIndex(3);
            }
            // Called directly because it reads the index just set and does the whole change of
            // kind, including the closing of analysis windows.
            TypeANALYSISCloseUp();
        }
    }
    Cp_Ct_MethodCloseUp();
    ApplySelectedTest();
    GetSelectedTest();
    RecomputeChannelResults();
    FillResultTable(Fluor_Type->currentIndex());
    DrawFluorCurves();
    Selection.LastTestItem = index;
    Test_Type->setToolTip(QString::fromStdString(Selection.TestTypes.AllTestsSelected() ? Text("Hint_MultiTest_0")
                                                                                         : ViewText("Hint_MultiTest_1")));
    if (const auto t = Selection.TestTypes.SelectedTest(Count_Test)) Test_Label->setText(QString::fromStdString(Test_Table[*t].Name_Test));
    else Test_Label->setText(QString::fromStdString(Text("AllTest_str")));
    if (Selection.TestTypes.SelectedValue() != TestTypeList::kAllTests && Data.ShowMelting) Box_typeMC->setEnabled(true);
    if (Box_typeMC->isEnabled() && Box_typeMC->isVisible()) Box_typeMCCloseUp();
    // The type item has not changed here, so this call leaves analysis windows open and shows the
    // report form's results again for all tests.
    if (Selection.TestTypes.AllTestsSelected() && Data.TestKind == TestKind::CpAll) TypeANALYSISCloseUp();
    // The outside report library chooses the tubes of a Cp_All test: the selection window goes.
    if (Data.TestKind == TestKind::CpAll && Select_Form->Showing()) Select_Form->close();
}

// The lumora:: prefix is needed: the member of the same name hides the free function that does the
// work.
void TAnalysisPCR::SetTestChannels() {
    Selection.Channels = lumora::SetTestChannels(Selection.TestTypes, Selection.SingleTestChosen, Test_Table, Count_Test, Data);
}

// A selection that gives no value leaves the normalisation switch as the user set it.
void TAnalysisPCR::GetSelectedTest() {
    if (const auto norm = SelectedTestAmplitudeNorm(Selection.TestTypes, Test_Table, Count_Test, Sts_AmplNorm)) {
        Selection.ANormOn = *norm;
        ShowSwitches();
    }
}

void TAnalysisPCR::ApplySelectedTest() {
    lumora::ApplySelectedTest(Selection.TestTypes, Test_Table, Count_Test, Data);
    OnlySelectPumpClick();
    UpdateReportTubeStatus();
    RefreshTubeLayout(true);
}

}  // namespace lumora
