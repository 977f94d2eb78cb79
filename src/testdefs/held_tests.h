// Which tests the program-wide table holds: the laboratory's (the test definitions file the
// next run is prepared from) or those of the run opened for analysis, whose tubes are numbered
// by them. The set the table does not hold is kept aside whole, so the two never mix in one
// table and a run's tubes and the tests they are computed with change only together.
#pragma once

#include <cstdint>

#include "testdefs/test_info.h"

namespace lumora {

enum class HeldTests { Laboratory, OpenedRun };

struct TestsAside {
    HeldTests TableHolds = HeldTests::Laboratory;
    // The other set; Kept false while there is none (no run opened yet).
    TestTable Tests;
    int32_t Count = 0;
    bool Kept = false;
};

// The program's.
TestsAside& KeptTests();

// Exchanges the table with the set kept aside, so that the table holds `holds`. False, with
// nothing changed, when it holds that set already or no other set is kept.
bool HoldTests(HeldTests holds, TestTable& table, int32_t& count, TestsAside& aside);

// The tests of the opened run: the table's while it holds them (or while no other set is kept,
// as for a frame on its own), else the set aside.
const TestTable& OpenedRunTests(const TestTable& table, int32_t tableCount, const TestsAside& aside, int32_t& count);

// Keeps a copy of `table`'s first `count` tests aside as the other set.
void KeepCopyOf(TestsAside& aside, const TestTable& table, int32_t count);

// A result file was read into the table. `laboratory` is what the table held before the read
// when that was the laboratory's set (null otherwise): it is kept aside and the table holds the
// run's tests. A template's protocol takes the table's tests as they are and replaces the run
// opened before: while those are the laboratory's, the opened protocol's are a copy of them.
void TookResultFileTests(TestsAside& aside, bool templateMode, TestTable* laboratory, int32_t laboratoryCount,
                         const TestTable& table, int32_t count);

}  // namespace lumora
