/*
 * Appends a group of tests to the ordinary grid, one row for each pair of test and sample. The sum
 * is checked against the limit before the first row is written, so a refusal leaves no partial
 * group. The row count is held by reference, so it grows in the state with every row.
 */
#include "protocol/test_group.h"

#include <algorithm>

#include "shell/text_lines.h"

namespace lumora {

bool AddTestGroup(ProtocolState& state, const TestGroupRequest& request) {
    StringGrid& g = state.Grid;
    int& last = state.ProtocolRowCount;
    if (last > 0 && last < g.RowCount() && TrimText(g.Cell(GridCol::TubeType, last)).empty()) --last;
    // The limit of rows is the plate's when the plate has fewer wells than that.
    const int limit = std::min({kTestGroupMaxRows, state.Plate.TubeCount, g.RowCount() - 1});
    const int sum = TestGroupSum(static_cast<int>(request.Tests.size()), request.Samples);
    if (sum + last > limit) return false;
    // Tests 4 and 7 with two samples give (4,1), (7,1), (4,2), (7,2) by samples, and (4,1), (4,2),
    // (7,1), (7,2) by tests.
    std::vector<std::pair<int, int>> pairs;  // (test, sample from 1)
    if (request.BySamples) {
        for (int n = 1; n <= request.Samples; ++n)
            for (int t : request.Tests) pairs.emplace_back(t, n);
    } else {
        for (int t : request.Tests)
            for (int n = 1; n <= request.Samples; ++n) pairs.emplace_back(t, n);
    }
    for (const auto& [test, sample] : pairs) {
        if (last >= limit) break;
        const int r = ++last;
        g.ClearRow(r);
        // Numbering goes on from the row above: 7 is followed by 8, a blank by the row's own
        // index, and text that is no number by 1.
        int above = 0;
        if (r == 1)
            g.Cell(GridCol::Number, r) = "1";
        else
            g.Cell(GridCol::Number, r) =
                std::to_string(TrimText(g.Cell(GridCol::Number, r - 1)).empty() ? r
                               : (CellInt(g.Cell(GridCol::Number, r - 1), above) ? above + 1 : 1));
        g.Cell(GridCol::Name, r) = request.SamplePrefix + std::to_string(sample);
        g.Cell(GridCol::Test, r) = std::to_string(test);
        g.Cell(GridCol::TubeType, r) = "1";
        g.Cell(GridCol::Conc, r) = "-";
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, r) = Role::None;
        state.Role(0, r) = Role::Target;
        state.Role(1, r) = Role::InternalControl;
        state.Plate_Map[0][static_cast<size_t>(r - 1)] = state.Auto_Fill ? r : 0;
        // Inverting the flags above and masking them flips the shade and drops every other flag,
        // so rows 1, 2, 3 get 0, kRowParity, 0.
        state.RowFlags[static_cast<size_t>(r - 1)] =
            r == 1 ? 0 : static_cast<int16_t>(~state.RowFlags[static_cast<size_t>(r - 2)] & kRowParity);
    }
    return true;
}

}  // namespace lumora
