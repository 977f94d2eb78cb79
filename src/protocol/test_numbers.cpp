/*
 * Carries stored test numbers over to a newly read test table by matching section names.
 * TestNumberMap is built from the identities before and after the reading, and the
 * FollowTestNumbers overloads apply it to the run arrays, a pair of grids, the protocol state and
 * the undo ring. The state and ring overloads both rest on the one for two grids, which checks
 * everything before it rewrites anything. What can't be followed is emptied or dropped, and its
 * test is noted in the caller's Gone list.
 */
#include "protocol/test_numbers.h"

#include <algorithm>

#include "protocol/protocol_editing.h"
#include "testdefs/test_info.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

namespace {

// A linear search instead of a set keeps the names in the order they were first met.
void NoteGone(std::vector<std::string>& gone, const std::string& identity) {
    if (std::find(gone.begin(), gone.end(), identity) == gone.end()) gone.push_back(identity);
}

// Checks (apply false) or rewrites (apply true) the test column of rows 1..rows.
bool FollowGridColumn(const TestNumberMap& map, StringGrid& grid, int column, int rows, bool apply,
                      std::vector<std::string>* gone) {
    // A test that is gone doesn't end the loop, since later rows may hold others that have to be
    // named too.
    bool whole = true;
    // Row 0 is skipped, and the row count is cut to what the grid has, so a count that is too
    // large can't read past it.
    const int last = std::min(rows, grid.RowCount() - 1);
    for (int row = 1; row <= last; ++row) {
        std::string& cell = grid.Cell(column, row);
        int number = 0;
        // Cells that hold no integer name no test; they are left as they are and don't count as
        // gone.
        if (!CellInt(cell, number)) continue;
        const std::optional<int> next = map.Follow(number);
        if (!next) {
            whole = false;
            if (gone) NoteGone(*gone, map.Identity(number));
        } else if (apply && *next != number) {
            cell = std::to_string(*next);
        }
    }
    return whole;
}

}  // namespace

std::vector<std::string> TestIdentities(const TestTable& tests, int count) {
    std::vector<std::string> identities;
    for (int i = 0; i < count && i < MaxTests; ++i) identities.push_back(TestSectionName(tests[i]));
    return identities;
}

TestNumberMap::TestNumberMap(std::vector<std::string> before, const std::vector<std::string>& after)
    : before_(std::move(before)) {
    unchanged_ = before_.size() == after.size();
    // -1 marks an old test without a match; Follow turns it into nullopt.
    next_.assign(before_.size(), -1);
    for (size_t i = 0; i < before_.size(); ++i) {
        // Section names are unique in a file as the reader compares them.
        for (size_t j = 0; j < after.size(); ++j)
            if (SameSectionName(before_[i], after[j])) {
                next_[i] = static_cast<int>(j);
                break;
            }
        // Before {A, B} and after {B, A} give next_ {1, 0}, so the numbers have changed. A table
        // that only grew at its end also counts as changed, because the sizes differ.
        if (next_[i] != static_cast<int>(i)) unchanged_ = false;
    }
}

std::optional<int> TestNumberMap::Follow(int number) const {
    // Answering -1 here, not nullopt, keeps a number that named no test from being taken for a
    // test that is gone. Past this check the number is a valid index, so callers may pass it to
    // Identity after a nullopt.
    if (number < 0 || number >= static_cast<int>(next_.size())) return -1;
    const int next = next_[static_cast<size_t>(number)];
    if (next < 0) return std::nullopt;
    return next;
}

void FollowTestNumbers(const TestNumberMap& map, ProtocolArrays& arrays, int tubeCount, FollowedTestNumbers& out) {
    // Default values for emptying a tube, built once and shared by all calls.
    static const ProtocolArrays empty;
    const int tubes = std::clamp(tubeCount, 0, kProtocolCapacity);
    for (int w = 0; w < tubes; ++w) {
        const int number = arrays.TypeTest[w];
        const std::optional<int> next = map.Follow(number);
        if (next) {
            // A tube that named no test keeps naming none.
            arrays.TypeTest[w] = number < 0 ? number : *next;
            continue;
        }
        NoteGone(out.Gone, map.Identity(number));
        // The count has to come before the resets below, which wipe the tube type and pump flag it
        // looks at. Tubes that were already empty and disabled are reset without being counted.
        if (arrays.TypePump[w] != ArrayTubeType::Empty || arrays.PumpEnable[w]) ++out.TubesDropped;
        arrays.PumpEnable[w] = empty.PumpEnable[w];
        arrays.NumPump[w] = empty.NumPump[w];
        arrays.TypePump[w] = empty.TypePump[w];
        arrays.TypeFluor[w] = empty.TypeFluor[w];
        for (int c = 0; c < kProtocolChannels; ++c) arrays.Concentration[c][w] = empty.Concentration[c][w];
        for (int k = 0; k < 2; ++k) arrays.InfoPump[k][w] = empty.InfoPump[k][w];
        arrays.PumpCopy[w] = empty.PumpCopy[w];
        arrays.ColorPump[w] = empty.ColorPump[w];
        arrays.TypeTest[w] = empty.TypeTest[w];
        arrays.TubeCode[w] = empty.TubeCode[w];
    }
}

bool FollowTestNumbers(const TestNumberMap& map, StringGrid& grid, int gridRows, StringGrid& bio, int bioRows,
                       std::vector<std::string>& gone) {
    // Both grids are looked at, so that every test gone is named.
    const bool gridWhole = FollowGridColumn(map, grid, GridCol::Test, gridRows, false, &gone);
    const bool bioWhole = FollowGridColumn(map, bio, BioCol::Test, bioRows, false, &gone);
    if (!gridWhole || !bioWhole) return false;
    // Rewriting starts only after both grids passed the check; otherwise one grid could hold new
    // numbers and the other old ones.
    FollowGridColumn(map, grid, GridCol::Test, gridRows, true, nullptr);
    FollowGridColumn(map, bio, BioCol::Test, bioRows, true, nullptr);
    return true;
}

void FollowTestNumbers(const TestNumberMap& map, ProtocolState& state, FollowedTestNumbers& out) {
    if (FollowTestNumbers(map, state.Grid, state.ProtocolRowCount, state.Bio, state.BiocenoseRowCount, out.Gone))
        return;
    DeleteAllRows(state);
    out.ProtocolCleared = true;
}

void FollowTestNumbers(const TestNumberMap& map, UndoRing& ring, FollowedTestNumbers& out) {
    // The steps oldest first, as the ring would give them back last; a whole step follows the
    // table in its slot.
    const int count = std::clamp(ring.UndoCount, 0, kUndoDepth);
    std::vector<size_t> slots;
    std::vector<bool> keep;
    for (int k = count; k >= 1; --k) {
        // kUndoDepth is added before the modulo because a negative left side would give a negative
        // remainder: with UndoIndex 1 and k 3 the slot is kUndoDepth - 2.
        const size_t slot = static_cast<size_t>((ring.UndoIndex - k + kUndoDepth) % kUndoDepth);
        UndoSnapshot& step = ring.Slots[slot];
        slots.push_back(slot);
        keep.push_back(FollowTestNumbers(map, step.Grid, step.ProtocolRowCount, step.Bio, step.BiocenoseRowCount, out.Gone));
        if (!keep.back()) ++out.UndoStepsDropped;
    }
    // The steps that could follow were already rewritten in place, so with none dropped the ring
    // is left as it stands.
    if (out.UndoStepsDropped == 0) return;
    // The kept steps are moved out before the ring is cleared, as the refill writes to the same
    // slots.
    std::vector<UndoSnapshot> kept;
    for (size_t i = 0; i < slots.size(); ++i)
        if (keep[i]) kept.push_back(std::move(ring.Slots[slots[i]]));
    ring.Clear();
    for (UndoSnapshot& step : kept) {
        // Refilling oldest first puts the newest step just before UndoIndex, where the loop above
        // expects it at k = 1.
        ring.Slots[static_cast<size_t>(ring.UndoIndex)] = std::move(step);
        ring.UndoIndex = (ring.UndoIndex + 1) % kUndoDepth;
        ++ring.UndoCount;
    }
}

}  // namespace lumora
