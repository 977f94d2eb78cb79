// The test and sample selection window as data: the tests of the loaded run with the sub-items
// of their multi-tube kinds (a tree with check boxes), the sample names (a check list), and
// the tubes selected for display and reports by the three together.
#pragma once

#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

// The selection record of one tube (Tube_Parameters).
struct Tube_Parameters {
    bool Selected = false;
    std::string TestName;
    std::string SampleName;
    int TestNode = -1;  // absolute index of the test's node, -1 none
    int SubNode = -1;   // absolute index of the tube's sub-item node, -1 none
};

// A node of the tree, in the tree's order (a test's sub-items follow it).
struct SelectionNode {
    std::string Text;
    int Parent = -1;
    bool Checked = true;
    bool Signed = false;  // the signed-test mark
};

// The sub-items of a test node: the lines of the family record's tube list, or the probe
// combinations of a biocenosis kit; none for other kinds.
std::vector<std::string> SelectionSubItems(const TEST_INFO& test);
// The text of the place `tubeCode` names inside its test (the sub-item it belongs to).
std::string SelectionPlaceText(const TEST_INFO& test, int tubeCode);

class TestSampleSelection {
public:
    // RebuildLists: every tube with a type and a test, in the order of its sample number (tubes
    // of one number in tube order), its test's node (one per test name) with the sub-items, its
    // sample row; all checked.
    void RebuildLists(const AnalysisFrameData& frame, const TestTable& tests, int countTest);
    // ApplySelection: a tube is selected when its test node, its sub-item (when it has one) and
    // its sample row are checked; the result goes to the frame's Tube_Selected.
    void ApplySelection(AnalysisFrameData& frame);
    // A press on a node's check box: the node toggles, a test's sub-items follow it, and a
    // sub-item checks its test, or unchecks it when no sub-item is left checked.
    void ToggleNode(int node);
    void SetAllNodes(bool checked);
    void SetAllSamples(bool checked);
    void SetSampleChecked(int row, bool checked);

    const std::vector<Tube_Parameters>& Tubes() const { return tubes_; }
    const std::vector<SelectionNode>& Nodes() const { return nodes_; }
    const std::vector<std::string>& Samples() const { return samples_; }
    const std::vector<bool>& SampleChecked() const { return sampleChecked_; }
    std::vector<int> ChildrenOf(int node) const;

private:
    std::vector<Tube_Parameters> tubes_;
    std::vector<SelectionNode> nodes_;
    std::vector<std::string> testNames_;
    std::vector<std::string> samples_;
    std::vector<bool> sampleChecked_;
};

}  // namespace lumora
