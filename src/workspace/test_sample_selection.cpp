/*
 * Decides which tubes of a run are shown, from check marks on a two-level tree of tests and on a
 * list of sample names. RebuildLists has to run first: it makes one record a tube, holding indices
 * into nodes_, and checks everything. The toggles then change marks alone, and the tubes follow
 * when ApplySelection is called. The stored indices hold because nodes_ is only appended to during
 * a rebuild and keeps its order until the next.
 */
#include "workspace/test_sample_selection.h"

#include <algorithm>

#include "shell/array_index.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// The tube list whose lines are a test's sub-items.
const std::string* SubItemList(const TEST_INFO& test) {
    // The pointer leads into the test itself, so it is good only as long as the test lives.
    // Biocenose also ends in null here; both callers deal with it before.
    switch (test.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq: return &test.Hla.Tube_Names;
        case TestKind::QualityPackage: return &test.Quality.Tube_Names;
        case TestKind::Hpv: return &test.Hpv.Tube_Names;
        case TestKind::Azf: return &test.Azf.Tube_Names;
        case TestKind::CpAll: return &test.CpAll.Tube_Names;
        case TestKind::CpAllMy: return &test.CpAllMy.Tube_Names;
        default: return nullptr;
    }
}

// A probe combination: for each byte from the lowest its probe's line (from 1) or "-", each
// followed by ";".
std::string CombinationText(const TEST_INFO& test, std::uint32_t word) {
    std::string text;
    for (int b = 0; b < 4; ++b) {
        // Word 0x0201 has the bytes 1, 2, 0, 0 and gives the first name, the second name, "-" and
        // "-".
        const int probe = static_cast<int>((word >> (8 * b)) & 0xFF);
        text += probe == 0 ? std::string("-") : GetLine(test.Names_Biocenose, probe - 1);
        text += ";";
    }
    return text;
}

}  // namespace

std::vector<std::string> SelectionSubItems(const TEST_INFO& test) {
    if (test.Type_Analysis == TestKind::Biocenose) {
        // Num_Biocenose 0, 1 and 2 give 4, 8 and 16 combinations, 3 gives 24, and 4 or more give
        // 32, in each case no more than BiocenoseRows.
        int count = test.Num_Biocenose == 3 ? 24 : 1 << std::clamp(test.Num_Biocenose + 2, 0, 5);
        count = std::min(count, BiocenoseRows);
        std::vector<std::string> items;
        for (int j = 0; j < count; ++j)
            items.push_back(CombinationText(test, static_cast<std::uint32_t>(test.Index_Biocenose[Index(j)])));
        return items;
    }
    if (const std::string* list = SubItemList(test)) return SplitLines(*list);
    return {};
}

std::string SelectionPlaceText(const TEST_INFO& test, int tubeCode) {
    // Here the code is the packed combination itself, not a line number from 1. Using the same
    // function as SelectionSubItems makes the texts equal, which RebuildLists relies on.
    if (test.Type_Analysis == TestKind::Biocenose) return CombinationText(test, static_cast<std::uint32_t>(tubeCode));
    if (const std::string* list = SubItemList(test)) return GetLine(*list, tubeCode - 1);
    return {};
}

void TestSampleSelection::RebuildLists(const AnalysisFrameData& frame, const TestTable& tests, int countTest) {
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    // Unused tubes get a record too, so that the index in tubes_ is the tube number. Their
    // TestNode stays -1, which leaves them unselected in ApplySelection.
    tubes_.assign(Index(n), Tube_Parameters{});
    nodes_.clear();
    testNames_.clear();
    samples_.clear();
    sampleChecked_.clear();
    // Tubes in the order of their sample numbers; tubes that share a number keep tube order,
    // so that every tube of the run can be chosen.
    std::vector<int> order;
    for (int t = 0; t < n; ++t)
        if (frame.TubeUsed[Index(t)] != 0 && frame.TubeTest[Index(t)] >= 0) order.push_back(t);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return frame.TubeNumber[Index(a)] < frame.TubeNumber[Index(b)]; });
    for (int t : order) {
        const int k = frame.TubeTest[Index(t)];
        if (k >= countTest || k >= MaxTests) continue;
        const TEST_INFO& test = tests[k];
        Tube_Parameters& r = tubes_[Index(t)];
        r.TestName = test.Name_Test;
        r.SampleName = frame.TubeName[Index(t)];
        r.Selected = true;
        // Tests are told apart by name, so a second test of the same name shares the first one's
        // node and sub-items.
        if (std::find(testNames_.begin(), testNames_.end(), r.TestName) == testNames_.end()) {
            testNames_.push_back(r.TestName);
            // The index is taken before the push, and the sub-items go in directly behind their
            // test, as ChildrenOf stops at the first node with another parent.
            const int root = static_cast<int>(nodes_.size());
            nodes_.push_back({r.TestName, -1, true, test.Sign_State == 1});
            for (const std::string& item : SelectionSubItems(test)) nodes_.push_back({item, root, true, false});
        }
        if (std::find(samples_.begin(), samples_.end(), r.SampleName) == samples_.end()) {
            samples_.push_back(r.SampleName);
            sampleChecked_.push_back(true);
        }
        for (int node = 0; node < static_cast<int>(nodes_.size()); ++node) {
            // A sub-item may bear the same text as a test, so only nodes without a parent are
            // compared.
            if (nodes_[Index(node)].Parent != -1 || nodes_[Index(node)].Text != r.TestName) continue;
            r.TestNode = node;
            const int code = frame.TubeCode[Index(t)];
            // Code 0 leaves SubNode at -1, and the tube then depends on its test and sample alone.
            // Among sub-items of equal text the first one is taken.
            if (code > 0) {
                const std::string place = SelectionPlaceText(test, code);
                for (int child : ChildrenOf(node)) {
                    if (nodes_[Index(child)].Text == place) {
                        r.SubNode = child;
                        break;
                    }
                }
            }
            break;
        }
    }
}

std::vector<int> TestSampleSelection::ChildrenOf(int node) const {
    std::vector<int> children;
    for (int i = node + 1; i < static_cast<int>(nodes_.size()) && nodes_[Index(i)].Parent == node; ++i) children.push_back(i);
    return children;
}

void TestSampleSelection::ApplySelection(AnalysisFrameData& frame) {
    for (int t = 0; t < static_cast<int>(tubes_.size()); ++t) {
        Tube_Parameters& r = tubes_[Index(t)];
        const auto sample = std::find(samples_.begin(), samples_.end(), r.SampleName);
        const bool sampleOk = sample != samples_.end() && sampleChecked_[Index(static_cast<int>(sample - samples_.begin()))];
        // 0 can count as none because node 0 is the first test and so can't be a sub-item.
        const bool subOk = r.SubNode <= 0 || nodes_[Index(r.SubNode)].Checked;
        r.Selected = r.TestNode >= 0 && nodes_[Index(r.TestNode)].Checked && subOk && sampleOk;
        frame.Tube_Selected[Index(t)] = r.Selected ? 1 : 0;
    }
}

void TestSampleSelection::ToggleNode(int node) {
    if (node < 0 || node >= static_cast<int>(nodes_.size())) return;
    SelectionNode& n = nodes_[Index(node)];
    n.Checked = !n.Checked;
    // A sub-item has no children, so this loop does nothing for it.
    for (int child : ChildrenOf(node)) nodes_[Index(child)].Checked = n.Checked;
    if (n.Parent >= 0) {
        SelectionNode& parent = nodes_[Index(n.Parent)];
        if (n.Checked) {
            parent.Checked = true;
        } else {
            bool any = false;
            // The node's own mark is already changed, so it counts as unchecked here. Of two
            // sub-items, clearing one leaves the test checked and clearing the second clears it.
            for (int child : ChildrenOf(n.Parent)) any = any || nodes_[Index(child)].Checked;
            if (!any) parent.Checked = false;
        }
    }
}

void TestSampleSelection::SetAllNodes(bool checked) {
    for (SelectionNode& n : nodes_) n.Checked = checked;
}

void TestSampleSelection::SetAllSamples(bool checked) { sampleChecked_.assign(sampleChecked_.size(), checked); }

void TestSampleSelection::SetSampleChecked(int row, bool checked) {
    if (row >= 0 && row < static_cast<int>(sampleChecked_.size())) sampleChecked_[Index(row)] = checked;
}

}  // namespace lumora
