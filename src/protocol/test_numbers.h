// The test numbers the protocol keeps (indexes into the test table, in its grids, its undo ring
// and the next run's arrays) after the table was read again: every number is made to name the
// test it named before, by name and version, or what held it is dropped and the test named.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/protocol_state.h"
#include "protocol/protocol_undo.h"
#include "protocol/run_arrays.h"

namespace lumora {

// What each of the first count tests is known by: "name version", as its section is named.
std::vector<std::string> TestIdentities(const TestTable& tests, int count);

// Old numbers into new ones, tests matched by name and version.
class TestNumberMap {
public:
    TestNumberMap(std::vector<std::string> before, const std::vector<std::string>& after);
    // Every number stays what it is.
    bool Unchanged() const { return unchanged_; }
    // The number in the new table: a number that named no test (-1, or past the old table)
    // becomes -1; nothing when its test is no longer in the table.
    std::optional<int> Follow(int number) const;
    // "name version" of an old number that names a test.
    const std::string& Identity(int number) const { return before_.at(static_cast<size_t>(number)); }

private:
    std::vector<std::string> before_;
    std::vector<int> next_;
    bool unchanged_ = true;
};

// What following the numbers dropped: the tests no longer in the table that something held
// (in the order first met, each once).
struct FollowedTestNumbers {
    std::vector<std::string> Gone;
    int TubesDropped = 0;      // next run's tubes emptied
    int UndoStepsDropped = 0;  // undo steps taken out of the ring
    bool ProtocolCleared = false;
    bool Dropped() const { return !Gone.empty(); }
};

// The next run's arrays: a tube whose test is gone becomes an empty well.
void FollowTestNumbers(const TestNumberMap& map, ProtocolArrays& arrays, int tubeCount, FollowedTestNumbers& out);
// The protocol's two grids (their used rows): false, with nothing changed, when a row names a
// test that is gone (its name is added to gone).
bool FollowTestNumbers(const TestNumberMap& map, StringGrid& grid, int gridRows, StringGrid& bio, int bioRows,
                       std::vector<std::string>& gone);
// The protocol itself: emptied when it holds a test that is gone.
void FollowTestNumbers(const TestNumberMap& map, ProtocolState& state, FollowedTestNumbers& out);
// The undo ring: a step that holds a test that is gone is dropped; the other steps keep their
// order and can still be taken back.
void FollowTestNumbers(const TestNumberMap& map, UndoRing& ring, FollowedTestNumbers& out);

}  // namespace lumora
