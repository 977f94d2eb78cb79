/*
 * Checks the conversion between well names such as "B3" and indexes counted from 0 along the rows,
 * for the five plate types. Most tests pass a geometry explicitly; the last one uses the overloads
 * that take it from MainForm(), together with a registered cell reader, and therefore has to put
 * that shared state back.
 */
#include "shell/well_names.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/main_state.h"

namespace lumora {
namespace {

// Fills a local state, so asking for a plate's geometry leaves the main window's state alone.
PlateGeometry GeometryOf(int deviceType) {
    TMainFormState state;
    EXPECT_TRUE(SetPlateGeometry(state, deviceType));
    return {state.TubeCount, state.PlateRows, state.PlateColumns};
}

TEST(WellNames, EveryWellOfEveryPlateRoundTrips) {
    for (int deviceType = 0; deviceType <= 4; ++deviceType) {
        const PlateGeometry g = GeometryOf(deviceType);
        for (int index = 0; index < g.TubeCount; ++index) {
            const std::string name = WellName(index, g);
            EXPECT_EQ(WellIndex(name, g), index) << name << " on " << g.TubeCount;
        }
    }
}

TEST(WellNames, CornersOfEachPlate) {
    // The last name gives the plate's shape: D8 is 4 rows of 8, so 32 wells, and L16 is 12 rows of
    // 16, so 192.
    const std::pair<int, const char*> lastWells[] = {{0, "H12"}, {1, "P24"}, {2, "D8"}, {3, "F8"}, {4, "L16"}};
    for (const auto& [deviceType, name] : lastWells) {
        const PlateGeometry g = GeometryOf(deviceType);
        EXPECT_EQ(WellName(0, g), "A1");
        EXPECT_EQ(WellName(g.TubeCount - 1, g), name);
    }
}

TEST(WellNames, WellNameEdges) {
    const PlateGeometry plate384 = GeometryOf(1);
    EXPECT_EQ(WellName(383, plate384), "P24");
    EXPECT_EQ(WellName(384, plate384), "1");
    EXPECT_EQ(WellName(385, plate384), "");
    EXPECT_EQ(WellName(-1, plate384), "");
    // A column count the plates do not have is taken as 12.
    EXPECT_EQ(WellName(13, PlateGeometry{96, 8, 10}), "B2");
}

TEST(WellNames, WellIndexEdges) {
    const PlateGeometry plate96 = GeometryOf(0);
    // Letter case and an inner blank do not matter: "B 5" is 12 + 4 = 16. "H13" would be 96, past
    // the plate, and gives 0. "A123" counts as column 12, and the unknown row Z as the first row.
    const std::pair<const char*, int> cases[] = {
        {"A1", 0}, {"h12", 95}, {"H13", 0}, {"", 0}, {"A", -1}, {"A123", 11}, {"Z5", 4},
        {"B 5", 16}, {"A0", -1}, {"Аx", -1}, {"А5", 4},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(WellIndex(name, plate96), index) << name;
    EXPECT_EQ(WellIndex("P24", GeometryOf(1)), 383);
    EXPECT_EQ(WellIndex("E1", GeometryOf(2)), 0);
}

TEST(WellNames, ParseWellList) {
    const PlateGeometry plate96 = GeometryOf(0);
    // An empty part between commas gives -1 and a trailing comma adds nothing, but a wholly empty
    // text gives well 0. The blank in "A1, B2" makes its second name -1.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"A1,B2", {0, 13}}, {"", {0}}, {"A1, B2", {0, -1}}, {"A1,", {0}}, {",A1", {-1}}, {"A1,,B2", {0, -1}},
        {"C3,H12,A2", {26, 95, 1}},
    };
    for (const auto& [text, indexes] : cases) EXPECT_EQ(ParseWellList(text, plate96), indexes) << text;
}

// Counts down each column first: on 8 rows, step 1 is B1 (index 12) and step 8 is A2 (index 1).
TEST(WellNames, WellByColumnOrder) {
    const PlateGeometry plate96 = GeometryOf(0);
    EXPECT_EQ(WellByColumnOrder(0, plate96), 0);
    EXPECT_EQ(WellByColumnOrder(1, plate96), 12);
    EXPECT_EQ(WellByColumnOrder(8, plate96), 1);
    EXPECT_EQ(WellByColumnOrder(95, plate96), 95);
    EXPECT_EQ(WellByColumnOrder(1, GeometryOf(2)), 8);
    EXPECT_EQ(WellByColumnOrder(4, GeometryOf(2)), 1);
}

TEST(WellNames, ProtocolRowWellReadsTheGridBelowItsHeading) {
    const PlateGeometry plate96 = GeometryOf(0);
    // Protocol row n reads grid line n + 1, so row 0 finds "B3", 12 + 2 = 14. A blank cell gives
    // -1, unlike the empty name in WellIndex, which gives 0.
    const std::map<int, std::string> grid = {{0, "Well"}, {1, "B3"}, {2, "  "}, {3, " A1 "}, {4, "A"}, {5, "H13"}};
    const ProtocolCellReader cells = [&grid](int line) {
        const auto it = grid.find(line);
        return it == grid.end() ? std::string() : it->second;
    };
    EXPECT_EQ(ProtocolRowWell(0, cells, plate96), 14);
    EXPECT_EQ(ProtocolRowWell(1, cells, plate96), -1);
    EXPECT_EQ(ProtocolRowWell(2, cells, plate96), 0);
    EXPECT_EQ(ProtocolRowWell(3, cells, plate96), -1);
    EXPECT_EQ(ProtocolRowWell(4, cells, plate96), 0);
    EXPECT_EQ(ProtocolRowWell(50, cells, plate96), -1);
    EXPECT_EQ(ProtocolRowWell(96, cells, plate96), -1);
    EXPECT_EQ(ProtocolRowWell(-1, cells, plate96), -1);
}

TEST(WellNames, MainWindowGeometryAndRegisteredGrid) {
    auto& state = MainForm();
    // MainForm() is shared by the whole process, so its state is copied here and put back at the
    // end.
    const TMainFormState saved = state;
    ASSERT_TRUE(SetPlateGeometry(state, 1));
    EXPECT_EQ(WellName(383), "P24");
    EXPECT_EQ(WellIndex("P24"), 383);
    EXPECT_EQ(WellByColumnOrder(1), 24);
    EXPECT_EQ(ParseWellList("B1"), std::vector<int>{24});
    EXPECT_EQ(ProtocolRowWell(0), -1);
    SetProtocolCellReader([](int line) { return line == 1 ? std::string("P1") : std::string(); });
    EXPECT_EQ(ProtocolRowWell(0), 360);
    // An empty reader takes the registration back, and rows give -1 again as they did before.
    SetProtocolCellReader({});
    EXPECT_EQ(ProtocolRowWell(0), -1);
    state = saved;
}

}  // namespace
}  // namespace lumora
