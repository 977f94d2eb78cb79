/*
 * Checks how a group of tests and samples is turned into protocol rows. One row arises for each
 * pair of test and sample, in one of two orders, and is appended after the filled rows with
 * number, name, roles and, if automatic placement is on, a well. A group that does not fit is
 * refused as a whole.
 */
#include "protocol/test_group.h"

#include <gtest/gtest.h>

#include "protocol_fixture.h"

namespace lumora {
namespace {

using test::FillRows;
using test::MakeState;

// Two tests and three samples give six rows. Ordered by tests, test 4 runs through all samples
// before test 7 starts; ordered by samples, each sample gets tests 4 and 7 in turn.
TEST(TestGroup, ByTestsAndBySamples) {
    for (const bool bySamples : {false, true}) {
        ProtocolState s = MakeState(test::Plate96());
        ASSERT_TRUE(AddTestGroup(s, {{4, 7}, 3, bySamples, "Sample"}));
        ASSERT_EQ(s.ProtocolRowCount, 6);
        // The first index is the bySamples flag, so the first line of each table is the order by
        // tests.
        const int tests[2][6] = {{4, 4, 4, 7, 7, 7}, {4, 7, 4, 7, 4, 7}};
        const char* names[2][6] = {{"Sample1", "Sample2", "Sample3", "Sample1", "Sample2", "Sample3"},
                                   {"Sample1", "Sample1", "Sample2", "Sample2", "Sample3", "Sample3"}};
        for (int r = 1; r <= 6; ++r) {
            EXPECT_EQ(s.Grid.Cell(GridCol::Number, r), std::to_string(r));
            EXPECT_EQ(s.Grid.Cell(GridCol::Test, r), std::to_string(tests[bySamples][r - 1])) << r;
            EXPECT_EQ(s.Grid.Cell(GridCol::Name, r), names[bySamples][r - 1]) << r;
            EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, r), "1");
            EXPECT_EQ(s.Grid.Cell(GridCol::Conc, r), "-");
            // AddTestGroup receives no test table, so these roles are fixed defaults and not read
            // from tests 4 or 7.
            EXPECT_EQ(s.Role(0, r), Role::Target);
            EXPECT_EQ(s.Role(1, r), Role::InternalControl);
            EXPECT_EQ(s.Role(2, r), Role::None);
            EXPECT_EQ(s.Plate_Map[0][static_cast<size_t>(r - 1)], r);
            EXPECT_EQ(s.RowFlags[static_cast<size_t>(r - 1)] & kRowParity, (r - 1) & 1);
        }
    }
}

// The limit is 96 rows even on a plate of 384 wells. Row 49 has a blank tube type and is used
// again, so 48 kept rows and 48 new ones make exactly 96.
TEST(TestGroup, NinetySixRowsInAllAndATrailingEmptyRowIsReused) {
    ProtocolState s = MakeState(test::Plate384());
    FillRows(s, 49);
    s.Grid.Cell(GridCol::TubeType, 49) = " ";
    s.Grid.Cell(GridCol::Number, 48) = "";
    s.Auto_Fill = false;
    ASSERT_TRUE(AddTestGroup(s, {{1}, 48, false, "P"}));
    EXPECT_EQ(s.ProtocolRowCount, 96);
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 49), "49") << "an empty number above counts the row";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 49), "P1");
    EXPECT_EQ(s.Plate_Map[0][48], 0) << "without automatic placement the rows get no well";
    const ProtocolState full = s;
    EXPECT_FALSE(AddTestGroup(s, {{1}, 1, false, "P"}));
    EXPECT_EQ(s.Grid, full.Grid);
    EXPECT_EQ(s.ProtocolRowCount, 96);
    // A plate of 32 wells takes 32 rows.
    ProtocolState small = MakeState(test::Plate32());
    // Two tests with 17 samples need 34 rows and are refused. The next call fits its 32 rows into
    // the same state, which shows that the refusal added none.
    EXPECT_FALSE(AddTestGroup(small, {{1, 2}, 17, false, "P"}));
    EXPECT_TRUE(AddTestGroup(small, {{1, 2}, 16, false, "P"}));
    EXPECT_EQ(small.ProtocolRowCount, 32);
}

}  // namespace
}  // namespace lumora
