// The multi-test layouts dialog TForm_MultiTest: a ready-made layout chosen from the
// catalogue, one test, the sample names typed or pasted; Ok clears the protocol and writes one
// row per placed tube into the protocol frame together with the plate map.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "protocol/multitest_placement.h"

namespace lumora {

class TCreate_Protocol;

class TForm_MultiTest : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MultiTest(TCreate_Protocol& frame, QWidget* parent = nullptr);

    QGroupBox *GroupBox1, *GroupBox2;
    QComboBox* Type_Location;
    QTableWidget* Grid_Location;
    QTableWidget* Grid_Samples;
    QComboBox* MultiTest;
    QListWidget* List_Test;
    QPushButton *Ok_Button, *Cancel_Button;
    QMenu* PopupMenu_ClipBoard;
    QAction *Cut_Item, *Copy_menu, *Paste_menu;

    int Layout() const { return layout_; }
    const MultiTestChoice& Choice() const { return choice_; }
    const WellMap& Map() const { return map_; }
    // Set once Ok has written the protocol: the dialog then ends accepted.
    bool Placed = false;

    void Type_LocationEnter();
    void Type_LocationCloseUp();
    void MultiTestCloseUp();
    void Copy_menuClick();
    void Paste_menuClick();
    void Ok_ButtonClick();
    // Grid_Samples' fill handle from row `start` to row `end`.
    void FillNames(int start, int end);
    // During a fill drag: the rows that the drag marks (from the row under the mouse up to the
    // start row, the start row left out).
    bool InFillDrag(int row) const;
    // The sample names of Grid_Samples (entry n - 1 for sample n).
    std::vector<std::string> SampleNames() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLayout();
    void ResizeGrids();
    void FillTestItems();
    bool DeviceConnected() const;
    TCreate_Protocol& frame_;
    int layout_ = -1;
    int previousLayout_ = -1;
    WellMap map_;
    MultiTestChoice choice_;
    QString identifierTitle_;
    // The fill drag: the row under the mouse, with the grid scrolled when it reaches the edge.
    void FollowFillDrag(int row);
    bool dragging_ = false;
    int dragStart_ = 0;
    int dragRow_ = 0;
};

}  // namespace lumora
