// The increment dialog's logic: a per-cycle step of a level's time (s per cycle) or
// temperature (°C per cycle), its end value kept within what a level can reach, the
// staircase the chart draws and the cell text OK writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/level_dialog_input.h"

namespace lumora {

// IncrementKind of the editor: the grid column each kind edits.
inline constexpr int kIncrementTime = 0;         // column 8, seconds per cycle
inline constexpr int kIncrementTemperature = 1;  // column 9, °C per cycle

// Steps drawn and used for the end value: one fewer than the cycles, or the cycles when the
// block runs once (or not at all).
int IncrementStepsFor(int blockCycles);
// The end-temperature panel is shown only for temperature steps over more than one step.
bool IncrementEndPanelShown(int kind, int steps);

// Decimals the step field is written with.
int IncrementStepDecimals(int kind);

// What a change of the step field's text leads to.
struct IncrementStepChange {
    bool Ignored = true;                 // empty, a lone "-" or not a number: nothing happens
    std::optional<std::string> NewText;  // the field is rewritten (minus moved, or step limited)
    double Step = 0;                     // the step in force
    std::optional<std::string> EndText;  // the end temperature field's new text (temperature kind)
};
// The step d of the text (system separator); the end V0 + steps x d is kept within 0 ... 100 °C
// (temperature) or at 1 s at least (time) by limiting d.
IncrementStepChange IncrementStepChanged(int kind, double startValue, int steps, std::string_view text);

// Leaving the step field: the text rewritten with the kind's decimals, "0" when not a number.
std::string IncrementStepExitText(int kind, std::string_view text);
// An arrow of the step field: the value plus or minus 0.1, with the kind's decimals.
std::string IncrementStepArrowText(int kind, std::string_view text, int direction);

// Leaving the end-temperature field: the step that reaches it (V0 when the text is not a
// number); a new step text with one decimal when it differs from the shown step by 0.011 or
// more, else nothing.
std::optional<std::string> IncrementEndExit(double startValue, int steps, std::string_view endText,
                                            std::string_view stepText);
// An arrow of the end-temperature field: its value plus or minus 1, one decimal.
std::string IncrementEndArrowText(double startValue, std::string_view endText, int direction);

// A point of the staircase: the value held during a cycle (red), the change between two
// cycles (green).
struct IncrementPoint {
    double X = 0;
    double Y = 0;
    bool Rise = false;  // green; the segment from the previous point is the change
};
// (0, V0), then for each step the held value and, except after the last step, the changed one.
std::vector<IncrementPoint> IncrementStaircase(double startValue, int steps, std::string_view stepText);

// Left axis top for times: 1.1 x the last value when that is above 60 s, else 60.
double IncrementTimeAxisTop(const std::vector<IncrementPoint>& points);

// Keys of the step field and of the end-temperature field; `selection` tells whether part
// of the text is selected.
FieldKeyResult IncrementStepKey(int kind, std::string_view text, bool selection, char key, char decimalSeparator);
FieldKeyResult IncrementEndKey(std::string_view text, bool selection, char key, char decimalSeparator);

// The text OK writes into the edited cell: the trimmed step, empty when it is "0".
std::string IncrementCellText(std::string_view stepText);

}  // namespace lumora
