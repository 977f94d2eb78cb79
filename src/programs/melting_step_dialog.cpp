/*
 * Keeps a linear temperature ramp consistent while its start, end, step size or step count is
 * edited, and turns it into grid texts and points to draw. The functions share one
 * MeltingStepState held by the caller: MakeMeltingStep fills it, the ticks choose which value is
 * computed, and edits and arrow moves store a value and end in RecomputeMeltingStep. That function
 * restores T1 = T0 + N x dT, up to rounding, and the temperature limits, so a value changed by
 * other means must pass through it before the state is drawn or applied.
 */
#include "programs/melting_step_dialog.h"

#include <algorithm>
#include <cmath>

#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

constexpr double kLargestStep = 3.0;
constexpr int kLargestCount = 9999;

std::size_t Index(MeltingValue value) { return static_cast<std::size_t>(value); }

double Round01(double x) { return RoundToUnit(x, 0.1); }
double Round001(double x) { return RoundToUnit(x, 0.01); }
// Held inside the int range so that no value of a field can overflow the conversion.
int RoundWhole(double x) { return static_cast<int>(std::clamp(RoundToUnit(x, 1.0), -1e9, 1e9)); }

// The order of the tests settles which value gives way when several boxes are unticked: with N and
// T1 both open, N is computed and T1 is used as an input. N is also the answer if all four are
// ticked.
MeltingValue ComputedValue(const MeltingStepState& state) {
    if (!state.Given[Index(MeltingValue::N)]) return MeltingValue::N;
    if (!state.Given[Index(MeltingValue::DT)]) return MeltingValue::DT;
    if (!state.Given[Index(MeltingValue::T1)]) return MeltingValue::T1;
    if (!state.Given[Index(MeltingValue::T0)]) return MeltingValue::T0;
    return MeltingValue::N;
}

bool LimitTemperature(double& t) {
    if (t > kHighestTemperature) t = kHighestTemperature;
    else if (t < kLowestTemperature) t = kLowestTemperature;
    else return false;
    return true;
}

}  // namespace

double RoundToUnit(double x, double unit) {
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    return std::nearbyint(x / unit) * unit;
}

// The default boxes leave N open, so the recompute derives it again from T1. T0 60, 50 cycles and
// dT 0.5 give T1 85 and N 50; T0 90 gives T1 115, which is limited to 100, sets the warning and
// ends as 10 steps of 1 °C.
MeltingStepState MakeMeltingStep(double levelValue, int dialogCycles, std::string_view cellText, bool* rangeWarning) {
    MeltingStepState state;
    state.DT = ReadDottedNumber(TrimText(cellText)).value_or(0.0);
    state.T0 = levelValue;
    state.N = dialogCycles;
    state.T1 = Round01(state.N * state.DT + state.T0);
    const bool warning = RecomputeMeltingStep(state);
    if (rangeWarning) *rangeWarning = warning;
    return state;
}

bool RecomputeMeltingStep(MeltingStepState& s) {
    switch (ComputedValue(s)) {
        case MeltingValue::T0: s.T0 = Round01(s.T1 - s.N * s.DT); break;
        case MeltingValue::T1: s.T1 = Round01(s.N * s.DT + s.T0); break;
        case MeltingValue::DT:
            // T1 then follows the rounded dT: T0 50, T1 60 and N 30 give dT 0.33 and T1 59.9. With
            // N 0 the old dT stays, which avoids a division by zero.
            if (s.N != 0) s.DT = Round001((s.T1 - s.T0) / s.N);
            s.T1 = s.N * s.DT + s.T0;
            break;
        case MeltingValue::N:
            // A zero dT cannot be divided by and equal temperatures would give no steps, so both
            // cases become a single step.
            if (s.DT == 0) {
                s.N = 1;
                s.T1 = s.T0;
            } else if (s.T0 == s.T1) {
                s.N = 1;
                s.T1 = s.T0 + s.DT;
            } else {
                // The sign of dT alone sets the direction, and T1 moves to where the whole steps
                // end: T0 60, T1 61 and dT 0.3 give 3 steps and T1 60.9.
                s.N = RoundWhole(std::fabs((s.T0 - s.T1) / s.DT));
                s.T1 = s.N * s.DT + s.T0;
            }
            break;
    }
    // Rounding comes before limiting, so 100.04 becomes 100.0 and raises no warning.
    s.T0 = Round01(s.T0);
    s.T1 = Round01(s.T1);
    s.DT = Round001(s.DT);
    const bool limitedStart = LimitTemperature(s.T0);
    const bool limitedEnd = LimitTemperature(s.T1);
    if (!limitedStart && !limitedEnd) return false;
    // A limited temperature breaks the old ramp, so N and dT are replaced even when they were
    // given. T0 98 with T1 cut to 100 gives one step of 2; T0 90 would need a step of 10 and gets
    // 10 steps of 1 instead.
    s.N = 1;
    s.DT = Round001(s.T1 - s.T0);
    if (std::fabs(s.DT) > kLargestStep) {
        // Whole-degree steps towards the end temperature, so the ramp heads where T1 shows.
        s.DT = s.T1 < s.T0 ? -1.0 : 1.0;
        s.N = RoundWhole(std::fabs(s.T0 - s.T1));
    }
    return true;
}

std::optional<MeltingValue> TickMeltingBox(MeltingStepState& state, MeltingValue box, bool ticked) {
    std::optional<MeltingValue> unticked;
    if (state.Given[Index(box)] == ticked) return unticked;
    state.Given[Index(box)] = ticked;
    if (ticked) {
        ++state.TickedCount;
        if (state.TickedCount > 3) {
            // LastTicked still names the box ticked before this one, as it is updated only further
            // down. From the starting state, ticking N unticks T0; ticking T0 after that unticks
            // N.
            const MeltingValue previous = state.LastTicked;
            state.Given[Index(previous)] = false;
            state.TickedCount = std::max(0, state.TickedCount - 1);
            unticked = previous;
        }
        state.LastTicked = box;
    } else {
        state.TickedCount = std::max(0, state.TickedCount - 1);
    }
    // Given is the authority; the recount brings TickedCount in line with it.
    int count = 0;
    for (bool given : state.Given) count += given ? 1 : 0;
    state.TickedCount = count;
    return unticked;
}

bool MeltingEditsUnlocked(const MeltingStepState& state) { return state.TickedCount > 2; }

bool MeltingValueEditable(const MeltingStepState& state, MeltingValue value) {
    return MeltingEditsUnlocked(state) && state.Given[Index(value)];
}

// Text within range comes back as typed; the rounding is left to MeltingEditExit. Unreadable text
// counts as 0, which becomes "1" for N and is in range for the other values.
std::string LimitMeltingEditText(MeltingValue value, std::string_view text) {
    if (value == MeltingValue::N) {
        int n = 0;
        if (!ScanLeadingInt(text, n)) n = 0;
        if (n <= 0) return "1";
        if (n > kLargestCount) return std::to_string(kLargestCount);
        return std::string(text);
    }
    const double v = ScanLeadingDouble(text).value_or(0.0);
    if (value == MeltingValue::DT) {
        if (v > kLargestStep) return "3";
        if (v < -kLargestStep) return "-3";
    } else {
        if (v > kHighestTemperature) return "100.0";
        if (v < kLowestTemperature) return "0.0";
    }
    return std::string(text);
}

bool MeltingEditExit(MeltingStepState& state, MeltingValue value, std::string_view text) {
    const std::string limited = LimitMeltingEditText(value, text);
    const double v = ScanLeadingDouble(limited).value_or(0.0);
    switch (value) {
        case MeltingValue::T0: state.T0 = Round01(v); break;
        case MeltingValue::T1: state.T1 = Round01(v); break;
        case MeltingValue::DT: state.DT = Round001(v); break;
        case MeltingValue::N: state.N = RoundWhole(std::fabs(v)); break;
    }
    return RecomputeMeltingStep(state);
}

bool MeltingUpDown(MeltingStepState& state, MeltingValue value, int position) {
    switch (value) {
        case MeltingValue::T0: state.T0 = position; break;
        case MeltingValue::T1: state.T1 = position; break;
        case MeltingValue::DT: state.DT = Round001(position * 0.1); break;
        case MeltingValue::N: state.N = position; break;
    }
    return RecomputeMeltingStep(state);
}

// The position is coarser than the state: dT 1.23 sits at 12, and the state keeps 1.23 until
// MeltingUpDown stores a new position, 13 giving 1.3.
int MeltingUpDownPosition(const MeltingStepState& state, MeltingValue value) {
    switch (value) {
        case MeltingValue::T0: return RoundWhole(state.T0);
        case MeltingValue::T1: return RoundWhole(state.T1);
        case MeltingValue::DT: return RoundWhole(10 * state.DT);
        case MeltingValue::N: return state.N;
    }
    return 0;
}

std::string MeltingEditText(const MeltingStepState& state, MeltingValue value) {
    switch (value) {
        case MeltingValue::T0: return PrintfFixed(state.T0, 5, 1);
        case MeltingValue::T1: return PrintfFixed(state.T1, 5, 1);
        case MeltingValue::DT: return PrintfFixed(state.DT, 5, 2);
        case MeltingValue::N: return std::to_string(state.N);
    }
    return {};
}

std::vector<std::pair<double, double>> MeltingRampPoints(const MeltingStepState& state) {
    std::vector<std::pair<double, double>> points;
    // N steps give N + 1 points. Each is computed from T0, not from the point before, so rounding
    // errors do not add up.
    for (int i = 0; i <= state.N; ++i) points.emplace_back(i, state.T0 + i * state.DT);
    return points;
}

FieldKeyResult MeltingTemperatureKey(std::string_view text, char key) {
    if (key == kKeyEnter) return {FieldKey::Enter};
    if ((key >= '0' && key <= '9') || key == kKeyBackspace) return {FieldKey::Accept};
    // Looking for "." is enough, because a typed comma also goes in as a dot.
    if (key == '.' || key == ',') {
        if (text.find('.') != std::string_view::npos) return {FieldKey::Refuse};
        return {FieldKey::Accept, '.'};
    }
    if (key == '-') return {text.find('-') == std::string_view::npos ? FieldKey::Accept : FieldKey::Refuse};
    return {FieldKey::Refuse};
}

FieldKeyResult MeltingCountKey(char key) {
    if (key == kKeyEnter) return {FieldKey::Enter};
    if ((key >= '0' && key <= '9') || key == kKeyBackspace) return {FieldKey::Accept};
    return {FieldKey::Refuse};
}

MeltingApply ApplyMeltingStep(const MeltingStepState& state) {
    // The cells get the system's decimal separator while the edits use a dot; MakeMeltingStep can
    // still read the dT cell, since ReadDottedNumber turns a comma into a dot.
    const NumberSeparators separators{CurrentNumberSeparators().Decimal, ""};
    return {FormatNumber(state.DT, 4, 2, separators), FormatNumber(state.T0, 4, 1, separators), std::to_string(state.N),
            state.T0, state.N};
}

void WriteMeltingStep(const MeltingApply& apply, LevelDialogGrid& grid, int column, int row) {
    grid.SetCell(column, row, apply.StepText);
    grid.SetCell(kMeltingTemperatureColumn, row, apply.TemperatureText);
    grid.SetCell(kMeltingCyclesColumn, row, apply.CyclesText);
}

}  // namespace lumora
