// The test and sample selection window (TSelect_Form): the tests of the loaded run with the
// sub-items of their multi-tube kinds, and the sample names, each with a check box; a tube
// takes part in the display and the reports when its test, its sub-item and its sample are
// checked.
#pragma once

#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <vector>

#include "workspace/test_sample_selection.h"
#include "workspace/ui/satellite_window.h"

namespace lumora {

class TSelect_Form : public SatelliteWindow {
    Q_OBJECT
public:
    TSelect_Form(TAnalysisPCR& frame, QWidget* parent);

    QTreeWidget* TV;
    QListWidget* Sample_ListBox;
    QToolButton *Select_AllTest, *Clear_AllTest, *Select_AllSample, *Clear_AllSample;

    // Rebuilds the lists with everything checked and applies them (also after another run was
    // loaded while the window shows).
    void FormShow();
    void RebuildLists();
    // Writes Tube_Selected from the check boxes and has the frame show the selection.
    void ApplySelection();
    // The tree item of a node in the tree's order.
    QTreeWidgetItem* NodeItem(int node) const;
    const TestSampleSelection& Selection() const { return selection_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCheckStates();
    // ApplySelection, then the deselected tubes to the outside report library.
    void ApplyAndReport();
    TestSampleSelection selection_;
    std::vector<QTreeWidgetItem*> items_;
    bool syncing_ = false;
};

}  // namespace lumora
