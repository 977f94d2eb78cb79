/*
 * Checks the dialog for a melting ramp, whose four values depend on one another: three are given
 * by ticked boxes and the fourth is computed. MakeMeltingStep opens the state from a level row,
 * edits and arrows change it, and RecomputeMeltingStep brings the values back into agreement
 * within 0 to 100 degrees. ApplyMeltingStep turns the final state into texts, and WriteMeltingStep
 * puts them into the grid.
 */
#include <gtest/gtest.h>

#include <map>

#include "programs/melting_step_dialog.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

class MeltingStep : public ::testing::Test {
protected:
    void SetUp() override { SetNumberSeparators({".", ""}); }
};

TEST_F(MeltingStep, OpensFromTheLevelAndItsStepCell) {
    // Starts as true so that the check below proves the call wrote to it.
    bool warning = true;
    // The cell is read with a decimal comma although the separator is a point. 100 steps of -0.5
    // from 90 end at 40.
    const auto s = MakeMeltingStep(90.0, 100, "-0,5", &warning);
    EXPECT_FALSE(warning);
    EXPECT_DOUBLE_EQ(s.T0, 90.0);
    EXPECT_NEAR(s.T1, 40.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.DT, -0.5);
    EXPECT_EQ(s.N, 100);
    // Edit texts are padded to five characters, hence the leading blank.
    EXPECT_EQ(MeltingEditText(s, MeltingValue::T1), " 40.0");
    EXPECT_EQ(MeltingEditText(s, MeltingValue::DT), "-0.50");
    const auto ramp = MeltingRampPoints(s);
    // 100 steps have 101 points, the start included.
    ASSERT_EQ(ramp.size(), 101u);
    EXPECT_NEAR(ramp.back().second, 40.0, 1e-9);

    // A cell without a number: no step, one step, the end at the start.
    const auto empty = MakeMeltingStep(65.0, 40, "", nullptr);
    EXPECT_EQ(empty.N, 1);
    EXPECT_DOUBLE_EQ(empty.T1, 65.0);
}

TEST_F(MeltingStep, ComputesTheUntickedValue) {
    MeltingStepState s;
    s.T0 = 60;
    s.T1 = 95;
    s.DT = 0.5;
    s.N = 1;
    // By default the first three boxes are ticked, so the 1 set above is overwritten by 35 / 0.5 =
    // 70.
    EXPECT_FALSE(RecomputeMeltingStep(s));
    EXPECT_EQ(s.N, 70);

    // dT computed: 35 / 6 = 5.83, the end then 94.98 shown as 95.0.
    s = {};
    s.Given = {true, true, false, true};
    s.T0 = 60;
    s.T1 = 95;
    s.N = 6;
    EXPECT_FALSE(RecomputeMeltingStep(s));
    EXPECT_DOUBLE_EQ(s.DT, 5.83);
    EXPECT_NEAR(s.T1, 95.0, 1e-9);

    // T0 computed from the end.
    s = {};
    s.Given = {false, true, true, true};
    s.T1 = 95;
    s.DT = 0.5;
    s.N = 20;
    RecomputeMeltingStep(s);
    EXPECT_NEAR(s.T0, 85.0, 1e-9);

    // An end above 100 is cut and warned; the ramp becomes whole-degree steps up to it.
    s = {};
    // 60 + 30 * 2 = 120 is cut to 100, which leaves 40 whole degrees.
    s.T0 = 60;
    s.DT = 2.0;
    s.N = 30;
    s.Given = {true, false, true, true};
    EXPECT_TRUE(RecomputeMeltingStep(s));
    EXPECT_DOUBLE_EQ(s.T1, 100.0);
    EXPECT_DOUBLE_EQ(s.DT, 1.0);
    EXPECT_EQ(s.N, 40);
    // A falling ramp cut at 0 steps downwards, so the drawn ramp ends where T1 shows.
    s = {};
    s.T0 = 20;
    s.DT = -1.0;
    s.N = 30;
    s.Given = {true, false, true, true};
    EXPECT_TRUE(RecomputeMeltingStep(s));
    EXPECT_DOUBLE_EQ(s.T1, 0.0);
    EXPECT_DOUBLE_EQ(s.DT, -1.0);
    EXPECT_EQ(s.N, 20);
    EXPECT_NEAR(MeltingRampPoints(s).back().second, 0.0, 1e-9);
    // A small range after the cut is one step.
    s = {};
    // 99 + 10 * 0.5 = 104 is cut to 100, and the single degree left makes one step.
    s.T0 = 99;
    s.DT = 0.5;
    s.N = 10;
    s.Given = {true, false, true, true};
    EXPECT_TRUE(RecomputeMeltingStep(s));
    EXPECT_EQ(s.N, 1);
    EXPECT_DOUBLE_EQ(s.DT, 1.0);
}

TEST_F(MeltingStep, TickingAFourthBoxUnticksTheLastTicked) {
    MeltingStepState s;
    // The return value names the box that was unticked to keep three. The order in Given is T0,
    // T1, DT, N.
    EXPECT_EQ(TickMeltingBox(s, MeltingValue::N, true), MeltingValue::T0);
    EXPECT_EQ(s.Given, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(s.TickedCount, 3);
    EXPECT_TRUE(MeltingValueEditable(s, MeltingValue::N));
    EXPECT_FALSE(MeltingValueEditable(s, MeltingValue::T0));
    // The box ticked last is now N.
    EXPECT_EQ(TickMeltingBox(s, MeltingValue::T0, true), MeltingValue::N);
    // Two given values lock every edit.
    EXPECT_FALSE(TickMeltingBox(s, MeltingValue::T1, false));
    EXPECT_FALSE(MeltingEditsUnlocked(s));
    EXPECT_FALSE(MeltingValueEditable(s, MeltingValue::T0));
}

TEST_F(MeltingStep, EditsAndArrowsAreLimited) {
    struct Case {
        MeltingValue value;
        const char* text;
        const char* limited;
    };
    // Temperatures are held to 0 to 100, the step to 3 either way and the count to 1 to 9999, with
    // unreadable counts becoming 1. A limited step is a bare "3" here; leaving the field formats
    // it as " 3.00".
    const std::vector<Case> cases = {
        {MeltingValue::T0, "150", "100.0"}, {MeltingValue::T1, "-4", "0.0"}, {MeltingValue::DT, "5", "3"},
        {MeltingValue::DT, "-7.5", "-3"},   {MeltingValue::N, "0", "1"},    {MeltingValue::N, "12000", "9999"},
        {MeltingValue::N, "x", "1"},        {MeltingValue::T0, "72.5", "72.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(LimitMeltingEditText(c.value, c.text), c.limited) << c.text;

    auto s = MakeMeltingStep(60.0, 10, "0.5", nullptr);
    MeltingEditExit(s, MeltingValue::T0, "150");
    EXPECT_EQ(MeltingEditText(s, MeltingValue::T0), "100.0");
    s = MakeMeltingStep(60.0, 10, "0.5", nullptr);
    MeltingEditExit(s, MeltingValue::DT, "5");
    EXPECT_EQ(MeltingEditText(s, MeltingValue::DT), " 3.00");

    s = MakeMeltingStep(65.4, 10, "0.5", nullptr);
    const int position = MeltingUpDownPosition(s, MeltingValue::T0);
    EXPECT_EQ(position, 65);
    // The arrow position is in whole degrees, so 65.4 counts as 65 and one step up gives 66.0, not
    // 66.4. For the step one position is a tenth.
    MeltingUpDown(s, MeltingValue::T0, position + 1);
    EXPECT_DOUBLE_EQ(s.T0, 66.0);
    MeltingUpDown(s, MeltingValue::DT, MeltingUpDownPosition(s, MeltingValue::DT) - 1);
    EXPECT_DOUBLE_EQ(s.DT, 0.4);

    // A typed comma is turned into a point and not refused.
    EXPECT_EQ(MeltingTemperatureKey("1", ',').Replacement, '.');
    EXPECT_EQ(MeltingTemperatureKey("1.5", '.').Action, FieldKey::Refuse);
    EXPECT_EQ(MeltingTemperatureKey("-1", '-').Action, FieldKey::Refuse);
    EXPECT_EQ(MeltingTemperatureKey("1", 'a').Action, FieldKey::Refuse);
    EXPECT_EQ(MeltingTemperatureKey("1", kKeyEnter).Action, FieldKey::Enter);
    EXPECT_EQ(MeltingCountKey('-').Action, FieldKey::Refuse);
    EXPECT_EQ(MeltingCountKey('7').Action, FieldKey::Accept);
}

// Grid kept in memory with a fixed current cell. A cell never written reads as empty, and find is
// used because a const lookup may not insert one.
class MapGrid : public LevelDialogGrid {
public:
    int CurrentColumn() const override { return 9; }
    int CurrentRow() const override { return 3; }
    std::string Cell(int column, int row) const override {
        const auto it = cells.find({column, row});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int column, int row, const std::string& text) override { cells[{column, row}] = text; }
    std::map<std::pair<int, int>, std::string> cells;
};

TEST_F(MeltingStep, ApplyWritesTheRow) {
    auto s = MakeMeltingStep(65.0, 40, "0.5", nullptr);
    // The end moves from 85 to 95 while start and step are kept, so the count becomes 30 / 0.5 =
    // 60.
    MeltingEditExit(s, MeltingValue::T1, "95");
    const auto apply = ApplyMeltingStep(s);
    EXPECT_EQ(apply.StepText, "0.50");
    EXPECT_EQ(apply.TemperatureText, "65.0");
    EXPECT_EQ(apply.CyclesText, "60");
    EXPECT_EQ(apply.DialogCycles, 60);
    EXPECT_DOUBLE_EQ(apply.LevelValue, 65.0);
    MapGrid grid;
    WriteMeltingStep(apply, grid, grid.CurrentColumn(), grid.CurrentRow());
    // The step goes to the cell passed in, while temperature and cycles go to columns 2 and 5 of
    // the same row.
    EXPECT_EQ(grid.Cell(9, 3), "0.50");
    EXPECT_EQ(grid.Cell(2, 3), "65.0");
    EXPECT_EQ(grid.Cell(5, 3), "60");


    SetNumberSeparators({",", ""});
    // The separator is looked up when the texts are made, so the same state now gives a comma.
    EXPECT_EQ(ApplyMeltingStep(s).StepText, "0,50");
}

}  // namespace
}  // namespace lumora
