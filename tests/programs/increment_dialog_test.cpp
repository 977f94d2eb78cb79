/*
 * Checks the dialog that changes a level's temperature or time by a fixed step per cycle. Typed
 * text passes through the key filter, then the change handler, which limits the step and gives the
 * end value, then the exit handler, which formats it. For temperatures the path also runs
 * backwards, from an end value to the step that reaches it. IncrementStaircase turns the same step
 * into the points of the chart.
 */
#include <gtest/gtest.h>

#include "programs/increment_dialog.h"
#include "shell/number_format.h"

namespace lumora {
namespace {

class Increment : public ::testing::Test {
protected:
    // One test below switches to a decimal comma, so the point is set again before each test.
    void SetUp() override { SetNumberSeparators({".", ""}); }
};

TEST_F(Increment, StepsAndEndPanel) {
    // The first cycle runs at the start value, so 40 cycles hold 39 steps. A single cycle still
    // counts as one step, zero cycles as none.
    EXPECT_EQ(IncrementStepsFor(40), 39);
    EXPECT_EQ(IncrementStepsFor(1), 1);
    EXPECT_EQ(IncrementStepsFor(0), 0);
    EXPECT_TRUE(IncrementEndPanelShown(kIncrementTemperature, 39));
    EXPECT_FALSE(IncrementEndPanelShown(kIncrementTemperature, 1));  // blocks of one or two cycles
    EXPECT_FALSE(IncrementEndPanelShown(kIncrementTime, 39));
}

TEST_F(Increment, StepKeepsTheEndWithinWhatALevelReaches) {
    struct Case {
        int kind;
        double start;
        const char* text;
        bool ignored;
        const char* newText;  // nullptr: the field keeps its text
        const char* endText;  // nullptr: no end field
        double step;
    };
    // Over 39 steps, 1.5 from 60 would end at 118.5, so the step becomes 40 / 39 and the end
    // 100.0. Temperatures stop at 0 and 100, and a time stops at 1: -1 from 30 becomes -29 / 39.
    // The field shows the rounded step while Step keeps the exact one. "0.3-1" is cut to "-1"
    // before it is used.
    const std::vector<Case> cases = {
        {kIncrementTemperature, 60.0, "-0.5", false, nullptr, "40.5", -0.5},
        {kIncrementTemperature, 60.0, "1.5", false, "1.03", "100.0", 40.0 / 39},
        {kIncrementTemperature, 60.0, "-2", false, "-1.54", "0.0", -60.0 / 39},
        {kIncrementTemperature, 60.0, "0.3-1", false, "-1", "21.0", -1.0},
        {kIncrementTime, 30.0, "-1", false, "-0.7", nullptr, -29.0 / 39},
        {kIncrementTime, 30.0, "2.5", false, nullptr, nullptr, 2.5},
        {kIncrementTime, 30.0, "", true, nullptr, nullptr, 0},
        {kIncrementTime, 30.0, "-", true, nullptr, nullptr, 0},
        {kIncrementTemperature, 60.0, "abc", true, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto change = IncrementStepChanged(c.kind, c.start, 39, c.text);
        EXPECT_EQ(change.Ignored, c.ignored) << c.text;
        // The marker stands for a missing text on both sides, so one comparison checks presence
        // and content and tells missing from empty.
        EXPECT_EQ(change.NewText.value_or("<none>"), c.newText ? c.newText : "<none>") << c.text;
        EXPECT_EQ(change.EndText.value_or("<none>"), c.endText ? c.endText : "<none>") << c.text;
        if (!c.ignored) {
            EXPECT_NEAR(change.Step, c.step, 1e-9) << c.text;
        }
    }
}

TEST_F(Increment, EndTemperatureGivesTheStep) {
    // 95.0 from 60.0 over 39 steps: 0.897, shown 0.9; the step change then ends at 95.1.
    const auto step = IncrementEndExit(60.0, 39, "95.0", "0.00");
    ASSERT_TRUE(step);
    EXPECT_EQ(*step, "0.9");
    EXPECT_EQ(*IncrementStepChanged(kIncrementTemperature, 60.0, 39, *step).EndText, "95.1");
    // Within 0.011 of the shown step nothing is rewritten; no number counts as the start.
    EXPECT_FALSE(IncrementEndExit(60.0, 39, "95.1", "0.90"));
    EXPECT_FALSE(IncrementEndExit(60.0, 39, "x", "0.00"));
    // An arrow moves the end by a whole degree; an empty field counts as the start, 60.
    EXPECT_EQ(IncrementEndArrowText(60.0, "95.1", 1), "96.1");
    EXPECT_EQ(IncrementEndArrowText(60.0, "", -1), "59.0");
}

TEST_F(Increment, FieldTextsAndCell) {
    EXPECT_EQ(IncrementStepExitText(kIncrementTemperature, " 0 "), "0.00");
    EXPECT_EQ(IncrementStepExitText(kIncrementTime, "0"), "0.0");
    // Unreadable text becomes a bare "0", while a typed zero gets the decimals of its kind.
    EXPECT_EQ(IncrementStepExitText(kIncrementTime, "zz"), "0");
    EXPECT_EQ(IncrementStepArrowText(kIncrementTemperature, "0.25", 1), "0.35");
    EXPECT_EQ(IncrementStepArrowText(kIncrementTime, "0.0", -1), "-0.1");
    EXPECT_EQ(IncrementCellText("0"), "");
    // Only the exact text "0" empties the cell; a zero with decimals is kept, with the blanks
    // trimmed.
    EXPECT_EQ(IncrementCellText(" 0.00 "), "0.00");
    EXPECT_EQ(IncrementCellText("-0.7"), "-0.7");
    SetNumberSeparators({",", ""});
    EXPECT_EQ(IncrementStepExitText(kIncrementTemperature, "1,5"), "1,50");
    // With a comma as separator "1.5" is no longer a number.
    EXPECT_EQ(IncrementStepExitText(kIncrementTemperature, "1.5"), "0");
}

TEST_F(Increment, Keys) {
    struct Case {
        int kind;
        const char* text;
        bool selection;
        char key;
        FieldKey action;
        bool clear;
    };
    // Temperatures take two decimals and times one. A digit typed over a selection replaces the
    // text, so the decimals already there do not count and the field is cleared first. Enter
    // leaves a selection alone.
    const std::vector<Case> cases = {
        {kIncrementTemperature, "1.2", false, '5', FieldKey::Accept, false},
        {kIncrementTemperature, "1.25", false, '5', FieldKey::Refuse, false},
        {kIncrementTime, "1.2", false, '5', FieldKey::Refuse, false},
        {kIncrementTime, "1.2", false, kKeyBackspace, FieldKey::Accept, false},
        {kIncrementTime, "1.2", true, '5', FieldKey::Accept, true},
        {kIncrementTime, "1", false, ',', FieldKey::Refuse, false},
        {kIncrementTime, "1.2", false, '.', FieldKey::Refuse, false},
        {kIncrementTime, "1", false, '-', FieldKey::Accept, false},
        {kIncrementTime, "-1", false, '-', FieldKey::Refuse, false},
        {kIncrementTime, "1", false, 'e', FieldKey::Refuse, false},
        {kIncrementTime, "1", true, kKeyEnter, FieldKey::Enter, false},
    };
    for (const auto& c : cases) {
        const auto r = IncrementStepKey(c.kind, c.text, c.selection, c.key, '.');
        EXPECT_EQ(r.Action, c.action) << c.text << " " << c.key;
        EXPECT_EQ(r.ClearFirst, c.clear) << c.text << " " << c.key;
    }
    EXPECT_EQ(IncrementEndKey("95", false, '-', '.').Action, FieldKey::Refuse);
    EXPECT_EQ(IncrementEndKey("95.1", false, '2', '.').Action, FieldKey::Refuse);
}

TEST_F(Increment, Staircase) {
    // Three cycles give two points each, the ends of a flat stretch. Rise marks the point that
    // closes a vertical line, as at (1, 60.5).
    const auto points = IncrementStaircase(60.0, 3, "0.5");
    ASSERT_EQ(points.size(), 6u);
    const std::vector<std::pair<double, double>> expected = {{0, 60}, {1, 60}, {1, 60.5}, {2, 60.5}, {2, 61}, {3, 61}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].X, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(points[i].Y, expected[i].second) << i;
    }
    EXPECT_TRUE(points[2].Rise);
    EXPECT_FALSE(points[3].Rise);
    // A step that is no number draws a flat line.
    EXPECT_DOUBLE_EQ(IncrementStaircase(60.0, 3, "-").back().Y, 60.0);
    // 39 cycles hold 38 rises: 30 + 38 * 2 = 106, plus a tenth of headroom. The smaller step ends
    // at 49, where the axis keeps its minimum of 60.
    EXPECT_DOUBLE_EQ(IncrementTimeAxisTop(IncrementStaircase(30.0, 39, "2.0")), 1.1 * 106);
    EXPECT_DOUBLE_EQ(IncrementTimeAxisTop(IncrementStaircase(30.0, 39, "0.5")), 60);
}

}  // namespace
}  // namespace lumora
