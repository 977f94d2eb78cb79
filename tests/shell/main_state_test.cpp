/*
 * Checks that SetPlateGeometry maps device types 0 to 4 to a tube count and a matching row by
 * column layout, and returns false for type 5.
 */
#include <gtest/gtest.h>

#include "shell/main_state.h"

namespace lumora {
namespace {

TEST(MainState, GeometryByDeviceType) {
    struct Case {
        int type, tubes, rows, columns;
    };
    for (const Case c : {Case{0, 96, 8, 12}, Case{1, 384, 16, 24}, Case{2, 32, 4, 8}, Case{3, 48, 6, 8},
                         Case{4, 192, 12, 16}}) {
        TMainFormState s;
        ASSERT_TRUE(SetPlateGeometry(s, c.type));
        EXPECT_EQ(s.TubeCount, c.tubes);
        EXPECT_EQ(s.PlateRows * s.PlateColumns, c.tubes);
        EXPECT_EQ(s.PlateRows, c.rows);
        EXPECT_EQ(s.PlateColumns, c.columns);
    }
    // After the refusal a fresh state holds 96 tubes, as for type 0.
    TMainFormState s;
    EXPECT_FALSE(SetPlateGeometry(s, 5));
    EXPECT_EQ(s.TubeCount, 96);
}

}  // namespace
}  // namespace lumora
