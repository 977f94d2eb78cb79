/*
 * Shows tests and samples as two check lists and passes the choice on to the analysis frame. The
 * state lives in selection_; the widgets mirror it, and items_ links a node's index to its tree
 * item. A user's click changes selection_ first, then the choice is written to the frame's data,
 * the frame's views are refreshed and the report status is updated. Filling the widgets from code
 * raises the same signals as a click, so syncing_ must be true during such updates.
 */
#include "workspace/ui/select_form.h"

#include <QGridLayout>
#include <QSignalBlocker>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "testdefs/test_info.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

// The tag is stored as a property, which the click handlers read to tell selecting from clearing.
QToolButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint, int tag) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    b->setProperty("tag", tag);
    return b;
}

Qt::CheckState State(bool checked) { return checked ? Qt::Checked : Qt::Unchecked; }

}  // namespace

TSelect_Form::TSelect_Form(TAnalysisPCR& frame, QWidget* parent) : SatelliteWindow(frame, "Select_Form", parent) {
    setWindowTitle("Test/Sample");
    auto* grid = new QGridLayout(this);
    TV = new QTreeWidget(this);
    TV->setObjectName("TV");
    TV->setHeaderHidden(true);
    TV->setStyleSheet("QTreeWidget { background: #FFFFE1; }");
    Sample_ListBox = new QListWidget(this);
    Sample_ListBox->setObjectName("Sample_ListBox");
    Sample_ListBox->setStyleSheet("QListWidget { background: #FFFFE1; }");
    Select_AllTest = Button(this, "Select_AllTest", "Все", "Выбрать все тесты", 2);
    Clear_AllTest = Button(this, "Clear_AllTest", "Нет", "Снять выбор тестов", 1);
    Select_AllSample = Button(this, "Select_AllSample", "Все", "Выбрать все образцы", 2);
    Clear_AllSample = Button(this, "Clear_AllSample", "Нет", "Снять выбор образцов", 3);
    grid->addWidget(TV, 0, 0, 1, 2);
    grid->addWidget(Sample_ListBox, 0, 2, 1, 2);
    grid->addWidget(Select_AllTest, 1, 0);
    grid->addWidget(Clear_AllTest, 1, 1);
    grid->addWidget(Select_AllSample, 1, 2);
    grid->addWidget(Clear_AllSample, 1, 3);
    setFixedSize(520, 380);
    move(10, 10);

    // itemChanged also fires when code sets a check state. Without the syncing_ test,
    // ShowCheckStates would come back here and toggle nodes again.
    connect(TV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (syncing_) return;
        // The position in items_ is the node's index in selection_, so both must keep the same
        // order.
        const auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return;
        selection_.ToggleNode(static_cast<int>(it - items_.begin()));
        ShowCheckStates();
        ApplyAndReport();
    });
    connect(Sample_ListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (syncing_) return;
        // The clicked box already shows its new state, so it is only stored and no ShowCheckStates
        // call follows.
        selection_.SetSampleChecked(Sample_ListBox->row(item), item->checkState() == Qt::Checked);
        ApplyAndReport();
    });
    for (QToolButton* b : {Select_AllTest, Clear_AllTest})
        connect(b, &QToolButton::clicked, this, [this, b] {
            // Tag 2 checks all tests and the other button's tag 1 clears them.
            selection_.SetAllNodes(b->property("tag").toInt() == 2);
            ShowCheckStates();
            ApplyAndReport();
        });
    for (QToolButton* b : {Select_AllSample, Clear_AllSample})
        connect(b, &QToolButton::clicked, this, [this, b] {
            // The sample pair goes by parity: tag 2 gives remainder 0 and checks all, tag 3 gives
            // 1 and clears all.
            selection_.SetAllSamples(b->property("tag").toInt() % 2 == 0);
            ShowCheckStates();
            ApplyAndReport();
        });
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TSelect_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

void TSelect_Form::FormShow() {
    RebuildLists();
    ApplyAndReport();
}

// Fills both widgets anew from the frame's data. The selection has to be rebuilt first, because
// the loops below read its nodes and samples.
void TSelect_Form::RebuildLists() {
    selection_.RebuildLists(Frame.Data, Test_Table, Count_Test);
    syncing_ = true;
    TV->clear();
    // TV->clear() deletes the tree items, so the pointers kept here would dangle if they stayed.
    items_.clear();
    for (const SelectionNode& node : selection_.Nodes()) {
        // A child looks its parent up in items_, so a parent has to come before its children in
        // Nodes(). A negative Parent marks a top-level test.
        QTreeWidgetItem* item = node.Parent < 0 ? new QTreeWidgetItem(TV)
                                                : new QTreeWidgetItem(items_[static_cast<std::size_t>(node.Parent)]);
        // The signed-test mark before the name.
        item->setText(0, QString::fromStdString((node.Signed ? "\u2713 " : "") + node.Text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, State(node.Checked));
        items_.push_back(item);
    }
    TV->expandAll();
    Sample_ListBox->clear();
    for (const std::string& sample : selection_.Samples()) {
        auto* item = new QListWidgetItem(QString::fromStdString(sample), Sample_ListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setSizeHint(QSize(0, 16));
    }
    syncing_ = false;
}

// Copies the model's states back to the boxes. Both loops stop at the shorter of the two lists, so
// a difference in length cannot lead to an index out of range.
void TSelect_Form::ShowCheckStates() {
    syncing_ = true;
    const auto& nodes = selection_.Nodes();
    for (std::size_t i = 0; i < nodes.size() && i < items_.size(); ++i) items_[i]->setCheckState(0, State(nodes[i].Checked));
    const auto& samples = selection_.SampleChecked();
    for (int r = 0; r < Sample_ListBox->count() && r < static_cast<int>(samples.size()); ++r)
        Sample_ListBox->item(r)->setCheckState(State(samples[static_cast<std::size_t>(r)]));
    syncing_ = false;
}

// Gives nullptr for an index outside the tree, so callers must check the result.
QTreeWidgetItem* TSelect_Form::NodeItem(int node) const {
    return node >= 0 && node < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(node)] : nullptr;
}

// The flags must be in Frame.Data before the frame's refresh calls, which are there to show the
// new selection.
void TSelect_Form::ApplySelection() {
    selection_.ApplySelection(Frame.Data);
    Frame.OnlySelectPumpClick();
    Frame.DrawFluorCurves();
    Frame.RepaintPlates();
    Frame.RefreshTubeLayout(true);
}

void TSelect_Form::ApplyAndReport() {
    ApplySelection();
    // The outside report library leaves out the tubes the window deselected.
    Frame.UpdateReportTubeStatus();
}

}  // namespace lumora
