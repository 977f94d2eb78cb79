// The CpAll page of the test editor: the calculation module's algorithms and names (from the
// report library), the tube count, the name of each tube and channel, the tube colours, and the
// module's own settings of the test.
#include <QHeaderView>
#include <QSignalBlocker>

#include "shell/text_lines.h"
#include "platform/ui/qt_text.h"
#include "testdefs/report_library.h"
#include "testdefs/test_description.h"
#include "testdefs/test_editor_cpall.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

void TTestSystem_Form::ConnectCpAllPage() {
    connect(Box_ProgName, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Box_ProgNameCloseUp);
    connect(UpDown_TubesCPALL, &QSpinBox::valueChanged, this, [this] {
        // The spin box also reports changes made by code, so filling it during a load must not
        // rebuild the grid and write to the test.
        if (!loading_) UpDown_TubesCPALLClick();
    });
    connect(Type_TubeCPALL, &EditorComboBox::CloseUp, this, &TTestSystem_Form::Type_TubeCPALLCloseUp);
    connect(AdditionalPreference_ButtonCPALL, &QPushButton::clicked, this,
            &TTestSystem_Form::AdditionalPreference_ButtonCPALLClick);
    WireNameCombo(Grid_CPALL, Type_TubeCPALL);
    WireTubeGrid(Grid_CPALL, 4,
                 [this](int column, int row, const QString& text) { Grid_CPALLSetEditText(column, row, text); },
                 [this](int column, int row) { Grid_CPALLMouseDown(column, row); },
                 [this](int column, int row) { Grid_CPALLSelectCell(column, row); });
    // The name column takes the width the others leave (the algorithm column is not shown).
    Grid_CPALL->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

// Refills the name list without signals. The popup is made as tall as the list, and at least one
// row for an empty list.
void TTestSystem_Form::SetCpAllChoices(const std::vector<std::string>& choices) {
    const QSignalBlocker block(Type_TubeCPALL);
    Type_TubeCPALL->clear();
    for (const auto& choice : choices) Type_TubeCPALL->addItem(Q(choice));
    Type_TubeCPALL->setMaxVisibleItems(std::max(1, Type_TubeCPALL->count()));
}

// Asks the report library about the test's method and fills the page from the answer. If the
// library cannot be loaded or lacks the needed function, the controls and the record stay as they
// were.
void TTestSystem_Form::LoadCpAllModuleInfo() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const auto library = LoadReportLibrary();
    if (!library || !library->HasGetReportFormInfo()) {
        Ask("Impossible load library!", QMessageBox::NoIcon);
        return;
    }
    const CpAllModuleInfo info = LoadCpAllModule(*library, t->CpAll.CpALL_progMethod, t->CpAll.CpALL_progName);
    {
        const QSignalBlocker block(Box_ProgName);
        Box_ProgName->clear();
        for (const auto& algorithm : info.Algorithms) Box_ProgName->addItem(Q(algorithm));
        Box_ProgName->setCurrentIndex(info.Chosen);
    }
    const bool algorithms = !info.Algorithms.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{Box_ProgName, Label72, Label70}) w->setEnabled(algorithms);
    // The record takes the algorithm name that came back from the module, which need not be the
    // one passed in.
    t->CpAll.CpALL_progName = info.ProgName;
    AdditionalPreference_ButtonCPALL->setEnabled(info.OwnSettings);
    // Kept for Box_ProgNameCloseUp, which picks the names for another algorithm without loading
    // the library again.
    CpAllNameLists = info.NameLists;
    SetCpAllChoices(info.Choices);
}

// Stores the algorithm and offers the tube names that go with it. With nothing chosen the stored
// name becomes empty.
void TTestSystem_Form::Box_ProgNameCloseUp() {
    const int chosen = Box_ProgName->currentIndex();
    if (TEST_INFO* t = EditedTest()) t->CpAll.CpALL_progName = chosen >= 0 ? Box_ProgName->currentText().toStdString() : "";
    SetCpAllChoices(CpAllNameChoices(CpAllNameLists, Box_ProgName->count(), chosen));
}

void TTestSystem_Form::UpDown_TubesCPALLClick() { RebuildTubesCPALL(static_cast<int16_t>(UpDown_TubesCPALL->value())); }

// Each tube takes five rows. Going from 2 tubes to 3 adds rows 10 to 14 with empty cells and keeps
// the others, while a smaller count drops the last rows with their names. The record is rewritten
// only for a sound test of the CpAll kind.
void TTestSystem_Form::RebuildTubesCPALL(int n) {
    const int oldRows = Grid_CPALL->rowCount();
    Grid_CPALL->setRowCount(5 * n);
    for (int r = oldRows; r < 5 * n; ++r)
        for (int c = 0; c < 5; ++c) SetGridCell(Grid_CPALL, r, c, QString());
    TEST_INFO* t = EditedTest();
    if (!t || t->Type_Analysis != TestKind::CpAll) return;
    t->CpAll.Tube_Names = TubeNamesFromCells(ColumnTexts(Grid_CPALL, 3, 5 * n), n, 5);
    t->CpAll.Count_tubes = n;
}

// Rebuilds the whole name list from column 3, taking the tube count from the grid's rows, so the
// grid must already hold the new text.
void TTestSystem_Form::StoreCpAllNames() {
    TEST_INFO* t = EditedTest();
    if (!t || t->Type_Analysis != TestKind::CpAll) return;
    const int n = Grid_CPALL->rowCount() / 5;
    t->CpAll.Tube_Names = TubeNamesFromCells(ColumnTexts(Grid_CPALL, 3, 5 * n), n, 5);
}

void TTestSystem_Form::Grid_CPALLMouseDown(int column, int row) {
    if (row < 0 || row >= Grid_CPALL->rowCount()) return;
    if (column > 4) {
        Grid_CPALLSelectCell(column, row);
        return;
    }
    // Only the colour column opens the colour choice, and a refused choice leaves the record
    // alone.
    if (column != 2 || !PickTubeColor(Grid_CPALL, row, 5)) return;
    TEST_INFO* t = EditedTest();
    if (!t || t->Type_Analysis != TestKind::CpAll) return;
    const int n = Grid_CPALL->rowCount() / 5;
    // The colours of all tubes are gathered again from column 2, with five rows to a tube.
    t->CpAll.CpALL_color = TubeColorList(ColumnTexts(Grid_CPALL, 2, 5 * n), n, 5);
}

void TTestSystem_Form::Grid_CPALLSelectCell(int column, int row) { SelectTubeNameCell(Grid_CPALL, Type_TubeCPALL, column, row); }

void TTestSystem_Form::Type_TubeCPALLCloseUp() {
    if (PutChosenTubeName(Grid_CPALL, Type_TubeCPALL)) StoreCpAllNames();
}

// Text in any column reaches the grid, but only column 3 is part of the stored names.
void TTestSystem_Form::Grid_CPALLSetEditText(int column, int row, const QString& text) {
    SetGridCell(Grid_CPALL, row, column, text);
    if (column == 3) StoreCpAllNames();
}

// Needs both library functions: the dialog and the module information. The result's message is
// shown only when there is one, so an empty message ends the edit quietly.
void TTestSystem_Form::AdditionalPreference_ButtonCPALLClick() {
    TEST_INFO* t = EditedTest();
    if (!t) return;
    const auto library = LoadReportLibrary();
    if (!library || !library->HasShowSetupDialog() || !library->HasGetReportFormInfo()) {
        Ask("Impossible load QZReport2.dll!", QMessageBox::NoIcon);
        return;
    }
    const ReportSettingsEdit edit = EditCpAllSettings(*t, Edited(), *library);
    if (!edit.Message.empty()) Ask(Q(edit.Message), QMessageBox::NoIcon);
}

}  // namespace lumora::ui
