// The tube-package page of the test editor: the tube count, the name of each tube and channel
// (a choice of the kind's names over the cell, or a free name typed into it), the tube colours,
// and the "hla2" report settings of an HLA test.
#include <QColorDialog>
#include <QSignalBlocker>

#include "shell/text_lines.h"
#include "platform/ui/qt_text.h"
#include "testdefs/report_library.h"
#include "testdefs/test_description.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_values.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// Matches a long run of dashes anywhere in the item. The single "-" that stands for no name does
// not match.
bool IsSeparatorItem(const QString& text) { return text.contains("----------"); }

}  // namespace

// A file named in the hooks takes precedence over the default one. The caller owns the result and
// must check it for null, as ReportPreference_ButtonClick does.
std::unique_ptr<ReportLibrary> TTestSystem_Form::LoadReportLibrary() const {
    return ReportLibrary::Load(hooks_.ReportLibraryFile.empty() ? ReportLibrary::DefaultFile() : hooks_.ReportLibraryFile);
}

void TTestSystem_Form::ConnectPackagePage() {
    // valueChanged also fires when code sets the number, so loading_ keeps the grid from being
    // rebuilt while a test is being loaded.
    connect(UpDown_TubesQP, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) UpDown_TubesQPClick();
    });
    connect(Type_TubeQP, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_TubeQPCloseUp);
    connect(ReportPreference_Button, &QPushButton::clicked, this, &TTestSystem_Form::ReportPreference_ButtonClick);
    WireNameCombo(Grid_QP, Type_TubeQP);
    // Column 3 is the single name column of this grid. Its four rows per tube are a rule shared by
    // all the code below that multiplies or divides by 4.
    WireTubeGrid(Grid_QP, 3, [this](int column, int row, const QString& text) { Grid_QPSetEditText(column, row, text); },
                 [this](int column, int row) { Grid_QPMouseDown(column, row); },
                 [this](int column, int row) { Grid_QPSelectCell(column, row); });
}

// Gives a tube grid its editing, mouse and selection handling. Qt reports row before column while
// the three callbacks take column first, so each lambda swaps them. The callbacks are captured by
// value because they are used long after this call returns.
void TTestSystem_Form::WireTubeGrid(QTableWidget* grid, int lastNameColumn,
                                    std::function<void(int, int, const QString&)> edited,
                                    std::function<void(int, int)> pressed, std::function<void(int, int)> select) {
    auto* cells = new CellEditDelegate(grid);
    cells->Editable = [lastNameColumn](int, int column) { return column >= 3 && column <= lastNameColumn; };
    cells->TextEdited = [edited](int row, int column, const QString& text) { edited(column, row, text); };
    grid->setItemDelegate(cells);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    connect(grid, &QTableWidget::cellPressed, this, [pressed](int row, int column) { pressed(column, row); });
    // Moving to a cell selects it as a new one (the combo comes over it); the combo's own choice
    // selects the current cell again.
    connect(grid, &QTableWidget::currentCellChanged, this, [this, select](int row, int column) {
        if (loading_) return;
        // SelectTubeNameCell reads this flag. While it is set, a name missing from the choices is
        // shown in the combo; without it, the same cell would go straight into text editing.
        movingCell_ = true;
        select(column, row);
        movingCell_ = false;
    });
    MarkColorColumn(grid);
}

void TTestSystem_Form::WireNameCombo(QTableWidget* grid, EditorComboBox* combo) {
    // Enter on the grid opens the name choice shown over the cell; Enter in it goes back.
    OnEnterKey(grid, [combo] {
        // With the combo hidden there is nothing to open. With its list already open, neither
        // handler acts, so Enter there does not pull the focus back to the grid.
        if (!combo->isVisible() || combo->PopupOpen()) return false;
        combo->setFocus();
        combo->showPopup();
        return true;
    });
    OnEnterKey(combo, [grid, combo] {
        if (combo->PopupOpen()) return false;
        grid->setFocus();
        return true;
    });
}

void TTestSystem_Form::Page_TypeTestChange() {
    const int page = Page_TypeTest->currentIndex();
    if (page == TestEditorPage::Biocenose) {
        {
            const QSignalBlocker block(Grid_Biocenose);
            // The cell is set silently and the select handler called by hand, because
            // currentCellChanged would not come if this cell were already current. Note the order:
            // setCurrentCell takes row 0, column 2, and the handler takes column 2, row 0.
            Grid_Biocenose->setCurrentCell(0, 2);
        }
        movingCell_ = true;
        Grid_BiocenoseSelectCell(2, 0);
        movingCell_ = false;
    } else if (page == TestEditorPage::Package) {
        const TEST_INFO* t = EditedTest();
        // The button needs three things at once: a hook to open the settings, an edited test, and
        // a kind that has such settings.
        AdditionalPreference_ButtonQP->setEnabled(static_cast<bool>(hooks_.OpenKindSettings) && t &&
                                                  PackagePageOffersKindSettings(t->Type_Analysis));
        if (t) FillTubeNameChoices(t->Type_Analysis);
    }
}

// Picks the names for the kind, with the general list for any kind not named here, and splits them
// at the semicolons. The last item of each list matters: SelectTubeNameCell overwrites its text
// and uses it as the place for a free name. Rebuilding the list also drops a free name left there
// before.
void TTestSystem_Form::FillTubeNameChoices(int32_t kind) {
    const std::string* text = &texts_.Type_TubeQP_str;
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq: text = &texts_.Type_TubeHLA_str; break;
        case TestKind::Rhd: text = &texts_.Type_TubeRHD_str; break;
        case TestKind::Gender: text = &texts_.Type_TubeGender_str; break;
        case TestKind::Hpv: text = &texts_.Type_TubeHPV_str; break;
        case TestKind::Azf:
        case TestKind::CpAllMy: text = &texts_.Type_TubeAZF_str; break;
        case TestKind::Immunity: text = &texts_.Type_TubeImmunity_str; break;
        default: break;
    }
    const QSignalBlocker block(Type_TubeQP);
    Type_TubeQP->clear();
    for (const auto& line : SplitLines(SemicolonsToLines(*text))) Type_TubeQP->addItem(Q(line));
    // No choice is made yet; SelectTubeNameCell sets the index when a cell is selected.
    Type_TubeQP->setCurrentIndex(-1);
    Type_TubeQP->setMaxVisibleItems(std::max(1, Type_TubeQP->count()));
}

void TTestSystem_Form::UpDown_TubesQPClick() {
    const int n = static_cast<int16_t>(UpDown_TubesQP->value());
    RebuildTubesQP(n);
}

// Resizes the grid to four rows per tube and brings the test into step with it. Going from 2 to 3
// tubes adds empty rows 8 to 11; going down cuts rows off the end along with their names, and the
// fill loop does not run.
void TTestSystem_Form::RebuildTubesQP(int n) {
    const int oldRows = Grid_QP->rowCount();
    Grid_QP->setRowCount(4 * n);
    for (int r = oldRows; r < 4 * n; ++r)
        for (int c = 0; c < 4; ++c) SetGridCell(Grid_QP, r, c, QString());
    TEST_INFO* t = EditedTest();
    if (!t) return;
    // The names are gathered after the resize, so the stored text covers exactly n tubes. The
    // count is stored together with them, which keeps the two in agreement.
    if (std::string* names = PackageTubeNamesOf(*t)) {
        *names = TubeNamesFromCells(ColumnTexts(Grid_QP, 3, 4 * n), n, 4);
        if (int32_t* count = PackageCountOf(*t)) *count = n;
    }
    // The parameter lists hold 4 * n entries like the rows of the grid, so they must follow each
    // change of the tube count. Kinds not listed below have no list fitted here.
    const auto fit = [n](std::string& list) { list = FitParameterList(list, 4 * n); };
    if (t->Type_Analysis == TestKind::QualityPackage) {
        fit(t->Quality.QualityPackage_Ni_Param);
        fit(t->Quality.QualityPackage_Ei_Param);
        fit(t->Quality.QualityPackage_Min_Param);
    } else if (t->Type_Analysis == TestKind::Hpv) {
        fit(t->Hpv.HPV_Ni_Param);
        fit(t->Hpv.HPV_Ei_Param);
        fit(t->Hpv.HPV_type_analysis);
    } else if (t->Type_Analysis == TestKind::Immunity) {
        fit(t->Immunity.ImmunityPackage_Ni_Param);
        fit(t->Immunity.ImmunityPackage_Ei_Param);
        fit(t->Immunity.ImmunityPackage_Min_Param);
    }
}

void TTestSystem_Form::StorePackageNames() {
    TEST_INFO* t = EditedTest();
    if (!t || !IsPackagePageKind(t->Type_Analysis)) return;
    // The tube count is taken from the rows of the grid, and the whole name column is written
    // again whichever cell changed.
    const int n = Grid_QP->rowCount() / 4;
    if (std::string* names = PackageTubeNamesOf(*t)) *names = TubeNamesFromCells(ColumnTexts(Grid_QP, 3, 4 * n), n, 4);
}

std::optional<uint32_t> TTestSystem_Form::PickTubeColor(QTableWidget* grid, int row, int rowsPerTube) {
    const auto chosen = ChooseTubeColor(grid->item(row, 2) ? grid->item(row, 2)->background().color() : QColor());
    if (!chosen) return std::nullopt;
    // Red goes into the low byte, then green, then blue. Red 255, green 128 and blue 0 give 255 +
    // 128 * 256 = 33023.
    const uint32_t bgr = static_cast<uint32_t>(chosen->red()) | (static_cast<uint32_t>(chosen->green()) << 8) |
                         (static_cast<uint32_t>(chosen->blue()) << 16);
    // Whole-number division finds the tube, and all its rows get the colour. With four rows per
    // tube, row 6 belongs to tube 1, so rows 4 to 7 are painted.
    const int tube = row / rowsPerTube;
    for (int r = rowsPerTube * tube; r < rowsPerTube * (tube + 1); ++r) {
        SetGridCell(grid, r, 2, Q(ColorCellText(bgr)));
        PaintColorCell(grid, r, 2);
    }
    return bgr;
}

void TTestSystem_Form::SelectTubeNameCell(QTableWidget* grid, EditorComboBox* combo, int column, int row) {
    // Users cannot start the cell editor by themselves; it opens through the explicit editItem
    // call below. This leaves the choice between combo and editor to this method.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (column < 3 || row < 0 || row >= grid->rowCount() || combo->count() == 0) {
        combo->hide();
        return;
    }
    PlaceCellCombo(combo, grid, 3, row, grid->columnWidth(3));
    const int last = combo->count() - 1;
    const QString text = GridCellText(grid, row, column);
    const QSignalBlocker block(combo);
    // The search ignores case. A text that is not among the choices falls to the last item, the
    // place for free names.
    const int found = combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(found >= 0 ? found : last);
    // True when the current cell is selected again without a move, as after a choice in the combo.
    // Together with the last item this means the user wants to type a name.
    const bool current = !movingCell_ && grid->currentRow() == row && grid->currentColumn() == column;
    if ((combo->currentIndex() == last && current) || column > 3) {
        // A free name: typed into the cell itself.
        combo->hide();
        if (QTableWidgetItem* item = grid->item(row, column)) grid->editItem(item);
        return;
    }
    // The last item may still hold the free name of a cell visited before, so it is reset and the
    // search repeated. For a cell with "ABC" that is not in the list, the second search fails too,
    // and the last item then shows "ABC".
    combo->setItemText(last, "...");
    const int again = combo->findText(text, Qt::MatchFixedString);
    const std::string trimmed = TrimText(text.toStdString());
    if (again >= 0 && again != last) {
        combo->setCurrentIndex(again);
    } else if (trimmed.empty() || trimmed == "-") {
        // An empty cell shows the "-" choice, or the first item if the list has none.
        combo->setCurrentIndex(std::max(0, combo->findText("-")));
    } else {
        combo->setItemText(last, text);
        combo->setCurrentIndex(last);
    }
    combo->show();
    combo->raise();
}

// Writes the combo's choice into the current cell. False means that no name cell was current and
// nothing changed, so the caller has nothing to store.
bool TTestSystem_Form::PutChosenTubeName(QTableWidget* grid, EditorComboBox* combo) {
    const int column = grid->currentColumn(), row = grid->currentRow();
    if (column < 3 || row < 0) return false;
    const int last = combo->count() - 1;
    QString text = combo->currentText();
    if (IsSeparatorItem(text)) {
        // A separator stands for no name.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(std::max(0, combo->findText("-")));
        text = "-";
    } else if (combo->currentIndex() == last && text == "...") {
        // The "..." item is a request to type, not a name, so the cell is emptied. The
        // SelectTubeNameCell call below then opens the editor in it.
        text.clear();
    }
    SetGridCell(grid, row, column, text);
    // The grid takes the focus first, because the next call may open a cell editor that has to
    // receive it afterwards.
    grid->setFocus();
    SelectTubeNameCell(grid, combo, column, row);
    grid->viewport()->update();
    return true;
}

void TTestSystem_Form::Grid_QPMouseDown(int column, int row) {
    if (row < 0 || row >= Grid_QP->rowCount()) return;
    if (column > 3) {
        Grid_QPSelectCell(column, row);
        return;
    }
    // Clicks outside the colour column and a cancelled colour dialog stop here, before the test is
    // touched.
    if (column != 2 || !PickTubeColor(Grid_QP, row, 4)) return;
    TEST_INFO* t = EditedTest();
    if (!t || !IsPackagePageKind(t->Type_Analysis)) return;
    const int n = Grid_QP->rowCount() / 4;
    // PickTubeColor has already written the colour into the grid, so the list for all tubes is
    // rebuilt from column 2.
    if (std::string* colors = PackageColorsOf(*t)) *colors = TubeColorList(ColumnTexts(Grid_QP, 2, 4 * n), n, 4);
}

void TTestSystem_Form::Grid_QPSelectCell(int column, int row) { SelectTubeNameCell(Grid_QP, Type_TubeQP, column, row); }

void TTestSystem_Form::Type_TubeQPCloseUp() {
    if (PutChosenTubeName(Grid_QP, Type_TubeQP)) StorePackageNames();
}

void TTestSystem_Form::Grid_QPSetEditText(int column, int row, const QString& text) {
    if (column != 3) return;
    // The cell must be updated before the names are stored, since StorePackageNames reads them
    // from the grid and not from this argument.
    SetGridCell(Grid_QP, row, column, text);
    StorePackageNames();
    Grid_QP->viewport()->update();
}

void TTestSystem_Form::ReportPreference_ButtonClick() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const auto library = LoadReportLibrary();
    // A library that did not load and one without the settings dialog end the same way, with a
    // message and the test unchanged.
    if (!library || !library->HasShowSetupDialog()) {
        Ask("Impossible load library!", QMessageBox::NoIcon);
        return;
    }
    // The library object lives until this method returns, so it stays available during the whole
    // edit. An empty message means there is nothing to report.
    const ReportSettingsEdit edit = EditHla2Settings(*t, *library);
    if (!edit.Message.empty()) Ask(Q(edit.Message), QMessageBox::NoIcon);
}

}  // namespace lumora::ui
