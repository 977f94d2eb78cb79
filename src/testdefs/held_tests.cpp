/*
 * Keeps two sets of tests apart by exchanging whole tables with their counts, while TableHolds
 * records which set is in the main table. HoldTests switches between them, and TookResultFileTests
 * updates the record after a file is read.
 */
#include "testdefs/held_tests.h"

#include <algorithm>
#include <utility>

namespace lumora {

TestsAside& KeptTests() {
    static TestsAside aside;
    return aside;
}

bool HoldTests(HeldTests holds, TestTable& table, int32_t& count, TestsAside& aside) {
    if (aside.TableHolds == holds || !aside.Kept) return false;
    table.Swap(aside.Tests);
    std::swap(count, aside.Count);
    aside.TableHolds = holds;
    return true;
}

const TestTable& OpenedRunTests(const TestTable& table, int32_t tableCount, const TestsAside& aside, int32_t& count) {
    if (aside.TableHolds == HeldTests::OpenedRun || !aside.Kept) {
        count = tableCount;
        return table;
    }
    count = aside.Count;
    return aside.Tests;
}

void KeepCopyOf(TestsAside& aside, const TestTable& table, int32_t count) {
    aside.Tests = TestTable();
    aside.Tests.CopyFrom(table, std::clamp(count, 0, MaxTests));
    aside.Count = count;
    aside.Kept = true;
}

void TookResultFileTests(TestsAside& aside, bool templateMode, TestTable* laboratory, int32_t laboratoryCount,
                         const TestTable& table, int32_t count) {
    if (templateMode) {
        // Once the table holds a run's tests, the set aside is the laboratory's and must not be
        // overwritten by a copy.
        if (aside.TableHolds == HeldTests::Laboratory) KeepCopyOf(aside, table, count);
        return;
    }
    if (laboratory) {
        aside.Tests.Swap(*laboratory);
        aside.Count = laboratoryCount;
        aside.Kept = true;
    }
    // Also reached without a laboratory set; what was already aside then stays there.
    aside.TableHolds = HeldTests::OpenedRun;
}

}  // namespace lumora
