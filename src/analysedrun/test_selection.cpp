/*
 * Turns the chosen entry of a test list into the state a run is shown with: kind, selected tubes,
 * channel pair, normalisation and method switches. The selection is a position in the list; the
 * integer stored there is a test index or a negative marker, and KindOf checks its range before
 * reading the table. Results are returned or written to the frame or selection passed in.
 * ApplyMethodItem reads CurrentAnalysis, so the analysis type has to be set before it.
 */
#include "analysedrun/test_selection.h"

#include <algorithm>

#include "testdefs/test_info.h"

namespace lumora {

int AnalysisTypeOfKind(int kind) {
    switch (kind) {
        case 0x10: case 0x20: case 0x30: return 0;
        case 0x1: case 0x2: return 1;
        case 0x40: return 3;
        case 0x1000: return 4;
        case 0x100: case 0x200: return 5;
        case 0x10000: return 6;
        case 0x300: return 7;
        case 0x400: return 8;
        case 0x500: return 9;
        case 0x2000: return 10;
        case 0x3000: return 11;
        case 0x4000: return 12;
        case 0x410: return 13;
        case 0x5000: return 14;
        case 0x600: return 15;
        case 0x700: return 16;
        case 0x310: return 17;
        case 0x6000: return 18;
        case 0x20000: return 19;
        case 0x30000: return 20;
        default: return 2;
    }
}

bool IsMeltingAnalysisType(int type) { return type == 3 || type == 7 || type == 9 || type == 17; }

std::optional<int> TestTypeList::SelectedValue() const {
    if (Selected < 0 || Selected >= Count()) return std::nullopt;
    return Items[static_cast<std::size_t>(Selected)];
}

std::optional<int> TestTypeList::SelectedTest(int countTest) const {
    const auto value = SelectedValue();
    // The separator and all-tests markers are negative, so this range check rejects them along
    // with indexes past the table.
    if (!value || *value < 0 || *value >= countTest) return std::nullopt;
    return value;
}

namespace {

int KindOf(const TestTable& tests, int countTest, int index) {
    // An index outside the table yields kind 0, which AnalysisTypeOfKind maps to its default type
    // 2.
    return index >= 0 && index < countTest ? tests[index].Type_Analysis : 0;
}

}  // namespace

void ApplySelectedTest(const TestTypeList& list, const TestTable& tests, int countTest, AnalysisFrameData& frame) {
    if (list.Items.empty()) return;
    const int tubes = std::min(frame.TubeCount, kMaxTubes);
    // This needs more than one item, so a list with a single entry is handled as one test below.
    if (list.AllTestsSelected()) {
        int first = list.Items.front();
        if (first < 0 || first >= countTest) first = 0;
        frame.TestKind = KindOf(tests, countTest, first);
        // Runs to kMaxTubes, not just to the run's tubes, so that flags left by an earlier
        // selection are cleared beyond them.
        for (int t = 0; t < kMaxTubes; ++t)
            frame.Tube_Selected[static_cast<std::size_t>(t)] = t < tubes && frame.TubeUsed[static_cast<std::size_t>(t)] != 0;
        return;
    }
    // With nothing selected test 0 is taken. The separator's -2 passes through unchanged and gives
    // kind 0.
    const int test = list.SelectedValue().value_or(0);
    frame.TestKind = KindOf(tests, countTest, test);
    for (int t = 0; t < kMaxTubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        frame.Tube_Selected[i] = t < tubes && frame.TubeUsed[i] != 0 && frame.TubeTest[i] == test;
    }
}

TestChannels SetTestChannels(const TestTypeList& list, bool singleTestChosen, const TestTable& tests, int countTest,
                             const AnalysisFrameData& frame) {
    int wanted = 0;
    // A negative marker is raised to 0 here, so the search then looks for tubes of test 0.
    if (singleTestChosen) wanted = std::max(list.SelectedValue().value_or(0), 0);
    const int tubes = std::min(frame.TubeCount, kMaxTubes);
    for (int t = 0; t < tubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        // The first tube to pass this filter decides the channels, since every path after it
        // returns; later tubes are not compared with it.
        if (frame.TubeUsed[i] == 0 || (singleTestChosen && frame.TubeTest[i] != wanted)) continue;
        const int test = frame.TubeTest[i];
        const int kind = KindOf(tests, countTest, test);
        // For these two kinds the tube's mask is ignored and the default pair 0 and 1 is returned.
        if (test >= 0 && test < countTest && (kind == 0x410 || kind == 0x30000)) return {};
        TestChannels channels;
        const int mask = frame.TubeChannelMask[i];
        channels.Target = 0;
        channels.Control = 1;
        for (int c = 0; c < kChannelCount; ++c) {
            // The mask holds four bits per channel: the lowest marks a target, the next a control.
            // With 0x210, bit 4 makes channel 1 the target and bit 9 makes channel 2 the control.
            // The lowest marked channel wins, and without a mark the default stays.
            if ((mask >> (4 * c)) & 1) {
                channels.Target = c;
                break;
            }
        }
        for (int c = 0; c < kChannelCount; ++c) {
            if ((mask >> (4 * c + 1)) & 1) {
                channels.Control = c;
                break;
            }
        }
        return channels;
    }
    return {};
}

std::optional<bool> SelectedTestAmplitudeNorm(const TestTypeList& list, const TestTable& tests, int countTest,
                                              bool defaultNorm) {
    if (list.Items.empty()) return std::nullopt;
    if (list.AllTestsSelected()) return defaultNorm;
    const int test = list.SelectedValue().value_or(0);
    if (test >= 0 && test < countTest) return tests[test].Preference.Sts_AmplNorm;
    return defaultNorm;
}

void SetAnalysisByTestKind(AnalysisSelection& selection, int kind) { selection.CurrentAnalysis = AnalysisTypeOfKind(kind); }

void ApplyMethodItem(AnalysisSelection& selection, int item) {
    if (item == 1) item = 0;
    // Has to come before the item is stored: on type 7, item 3 becomes 2, so CpMethod ends up
    // false instead of true.
    if (IsMeltingAnalysisType(selection.CurrentAnalysis) && item == 3) item = 2;
    selection.CpCtMethodItem = item;
    // Returning here leaves CpMethod as it was, so the previous choice survives a switch to raw
    // data.
    if (item == 0) {
        selection.BaseLineOn = false;
        return;
    }
    if (item == 2) selection.CpMethod = false;
    if (item == 3) selection.CpMethod = true;
    selection.BaseLineOn = true;
}

}  // namespace lumora
