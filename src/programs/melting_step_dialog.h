// The melting-step dialog's logic: a melting block's ramp set by four values, start T0, end
// T1, step dT and step count N, of which three are given and the fourth is computed; the
// cells and editor values that Apply writes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/level_dialog_input.h"

namespace lumora {

// The four values, in the order of their check boxes and edit tags.
enum class MeltingValue { T0 = 0, T1 = 1, DT = 2, N = 3 };

// Grid columns the dialog writes on the level's row.
inline constexpr int kMeltingTemperatureColumn = 2;
inline constexpr int kMeltingCyclesColumn = 5;
inline constexpr int kMeltingStepColumn = 9;

// x rounded to a multiple of unit (0.1, 0.01, 1): x / unit to the nearest whole number, an
// exact half to the even neighbour, times unit.
double RoundToUnit(double x, double unit);

struct MeltingStepState {
    double T0 = 0;  // °C, kept rounded to 0.1
    double T1 = 0;  // °C, kept rounded to 0.1
    double DT = 0;  // °C per step, kept rounded to 0.01
    int N = 1;
    // Ticked boxes mark given values; T0, T1 and dT at first, N computed.
    std::array<bool, 4> Given{true, true, true, false};
    int TickedCount = 3;
    MeltingValue LastTicked = MeltingValue::T0;
};

// The state of a new showing: dT from the grid cell (0 when it holds no number), T0 the
// level's temperature, N the block's cycles, T1 = N x dT + T0; recomputed.
MeltingStepState MakeMeltingStep(double levelValue, int dialogCycles, std::string_view cellText, bool* rangeWarning = nullptr);

// Computes the value whose box is not ticked (N when several are not) and limits the
// temperatures to 0 ... 100 °C. True when a temperature had to be limited: the caller shows
// the warning; the ramp is then one step, or whole-degree steps when that step exceeds 3 °C.
bool RecomputeMeltingStep(MeltingStepState& state);

// A click on a box: ticking a fourth box unticks the box ticked last (its value becomes the
// computed one). Returns the box that was unticked by the rule, if any.
std::optional<MeltingValue> TickMeltingBox(MeltingStepState& state, MeltingValue box, bool ticked);
// Editing is allowed only while three values are given; otherwise the warning blinks.
bool MeltingEditsUnlocked(const MeltingStepState& state);
bool MeltingValueEditable(const MeltingStepState& state, MeltingValue value);

// Leaving an edit: the text read ("%d" for N, "%lf" otherwise, 0 when unreadable), limited
// (T0, T1 to 0 ... 100; dT to -3 ... 3; N to 1 ... 9999) and stored rounded; then the
// recompute. Returns the recompute's warning.
bool MeltingEditExit(MeltingStepState& state, MeltingValue value, std::string_view text);
// The text that replaces an out-of-range edit text on leaving it, or the text itself.
std::string LimitMeltingEditText(MeltingValue value, std::string_view text);

// An arrow click moved an up-down control to `position` (whole degrees for T0 and T1,
// tenths for dT, steps for N); then the recompute.
bool MeltingUpDown(MeltingStepState& state, MeltingValue value, int position);
// The positions the up-down controls take after a recompute.
int MeltingUpDownPosition(const MeltingStepState& state, MeltingValue value);

// Texts of the four edits ("%5.1lf" for T0 and T1, "%5.2lf" for dT, N as a whole number).
std::string MeltingEditText(const MeltingStepState& state, MeltingValue value);

// The ramp drawn: (0, T0), (1, T0 + dT) ... (N, T0 + N x dT).
std::vector<std::pair<double, double>> MeltingRampPoints(const MeltingStepState& state);

// Keys in the edits of T0, T1 and dT ("," becomes ".", one "." and one "-") and of N.
FieldKeyResult MeltingTemperatureKey(std::string_view text, char key);
FieldKeyResult MeltingCountKey(char key);

// Apply: column 9 gets dT, column 2 T0, column 5 N; the editor's values follow.
struct MeltingApply {
    std::string StepText;         // two decimals, system separator
    std::string TemperatureText;  // one decimal, system separator
    std::string CyclesText;
    double LevelValue = 0;
    int DialogCycles = 1;
};
MeltingApply ApplyMeltingStep(const MeltingStepState& state);
// Writes the Apply result into the noted cell (column 9) and the cells of its row.
void WriteMeltingStep(const MeltingApply& apply, LevelDialogGrid& grid, int column, int row);

}  // namespace lumora
