/*
 * Links the step, the end value and the chart of a per-cycle change, working on the field texts
 * and keeping no state. A key first passes the key filters; the changed text then goes through
 * IncrementStepChanged, which alone limits the step and gives the matching end temperature. The
 * way back is IncrementEndExit, which derives a step from an edited end without limiting it.
 * Numbers are read with the system's decimal separator, and text that is no number falls back to a
 * default or is ignored.
 */
#include "programs/increment_dialog.h"

#include <cmath>

#include "programs/program_editor.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

constexpr double kShortestTime = 1.0;  // s: a level lasts at least one second
constexpr double kStepArrow = 0.1;
constexpr double kEndArrow = 1.0;

std::optional<double> ReadSystemNumber(std::string_view text) {
    const auto value = ParseNumberText(text, CurrentNumberSeparators().Decimal);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool IsDigit(char key) { return key >= '0' && key <= '9'; }

}  // namespace

// A change takes effect between two cycles, so 35 cycles have 34 steps.
int IncrementStepsFor(int blockCycles) { return blockCycles > 1 ? blockCycles - 1 : blockCycles; }

bool IncrementEndPanelShown(int kind, int steps) { return kind == kIncrementTemperature && steps > 1; }

int IncrementStepDecimals(int kind) { return kind == kIncrementTemperature ? 2 : 1; }

IncrementStepChange IncrementStepChanged(int kind, double startValue, int steps, std::string_view text) {
    IncrementStepChange change;
    // An empty field or a lone minus is a number still being typed; leaving it alone lets the user
    // go on.
    if (text.empty() || text == "-") return change;
    std::string current = MoveMinusToFront(text);
    // NewText can be set while Ignored stays true, when the rearranged text is still no number.
    if (current != text) change.NewText = current;
    const auto value = ReadSystemNumber(current);
    if (!value) return change;
    change.Ignored = false;
    double d = *value;
    // Avoids dividing by zero when there are no steps; the end then equals the start value.
    const int n = steps > 0 ? steps : 1;
    const double end = startValue + steps * d;
    if (kind == kIncrementTemperature) {
        // Starting at 60 with 20 steps, a step of 3 would end at 120, so d becomes (100 - 60) / 20
        // = 2 and the end field shows 100.
        if (end > kHighestTemperature) d = (kHighestTemperature - startValue) / n;
        else if (end < kLowestTemperature) d = (kLowestTemperature - startValue) / n;
        // The text is rewritten only if the limit changed d, which leaves an accepted entry as
        // typed.
        if (d != *value) change.NewText = FixedText(d, 2);
        change.EndText = FixedText(startValue + steps * d, 1);
    } else if (end < kShortestTime) {
        // From 30 s with 40 steps, -1 would end at -10 s, so d becomes (1 - 30) / 40 = -0.725.
        // Step keeps that value while the field shows it with one decimal. Times have no upper
        // limit here.
        d = (kShortestTime - startValue) / n;
        change.NewText = FixedText(d, 1);
    }
    change.Step = d;
    return change;
}

std::string IncrementStepExitText(int kind, std::string_view text) {
    const auto value = ReadSystemNumber(TrimText(text));
    if (!value) return "0";
    return FixedText(*value, IncrementStepDecimals(kind));
}

std::string IncrementStepArrowText(int kind, std::string_view text, int direction) {
    const double value = ReadSystemNumber(TrimText(text)).value_or(0.0);
    return FixedText(value + (direction > 0 ? kStepArrow : -kStepArrow), IncrementStepDecimals(kind));
}

std::optional<std::string> IncrementEndExit(double startValue, int steps, std::string_view endText,
                                            std::string_view stepText) {
    const double end = ReadSystemNumber(TrimText(endText)).value_or(startValue);
    const double d = (end - startValue) / (steps > 0 ? steps : 1);
    const double shown = ReadSystemNumber(TrimText(stepText)).value_or(0.0);
    // The step field holds rounded text, so a small difference is no edit. From 60 to 61 in 3
    // steps d is 0.3333; a shown 0.33 is kept, whereas a shown 0.50 is replaced by 0.3.
    if (std::fabs(d - shown) < 0.011) return std::nullopt;
    return FixedText(d, 1);
}

std::string IncrementEndArrowText(double startValue, std::string_view endText, int direction) {
    const double end = ReadSystemNumber(TrimText(endText)).value_or(startValue);
    return FixedText(end + (direction > 0 ? kEndArrow : -kEndArrow), 1);
}

// For a start of 60, 3 steps and a step of 1 the points are (0,60), (1,60), (1,61), (2,61),
// (2,62), (3,62). Each rise repeats the X of the point before it, which makes it vertical. With no
// steps only the starting point remains.
std::vector<IncrementPoint> IncrementStaircase(double startValue, int steps, std::string_view stepText) {
    std::vector<IncrementPoint> points;
    const bool hasStep = !stepText.empty() && stepText != "-";
    const double d = hasStep ? ReadSystemNumber(TrimText(stepText)).value_or(0.0) : 0.0;
    double v = startValue;
    points.push_back({0, v, false});
    for (int i = 1; i <= steps; ++i) {
        points.push_back({static_cast<double>(i), v, false});
        v += d;
        // After the last cycle nothing follows, so its change is not drawn.
        if (i < steps) points.push_back({static_cast<double>(i), v, true});
    }
    return points;
}

double IncrementTimeAxisTop(const std::vector<IncrementPoint>& points) {
    if (!points.empty() && points.back().Y > 60) return 1.1 * points.back().Y;
    return 60;
}

FieldKeyResult IncrementStepKey(int kind, std::string_view text, bool selection, char key, char decimalSeparator) {
    const char otherSeparator = decimalSeparator == '.' ? ',' : '.';
    if (key == kKeyEnter) return {FieldKey::Enter};
    if (key == kKeyBackspace) return {FieldKey::Accept, 0, selection};
    if (key == '-') return {text.find('-') == std::string_view::npos ? FieldKey::Accept : FieldKey::Refuse};
    if (key == otherSeparator) return {FieldKey::Refuse};
    if (key == decimalSeparator)
        return {text.find(decimalSeparator) == std::string_view::npos ? FieldKey::Accept : FieldKey::Refuse};
    if (!IsDigit(key)) return {FieldKey::Refuse};
    // Must precede the decimals check: a digit typed over a selection replaces text, so a full set
    // of decimals is no reason to refuse it.
    if (selection) return {FieldKey::Accept, 0, true};
    const auto separator = text.find(decimalSeparator);
    const std::size_t allowed = static_cast<std::size_t>(IncrementStepDecimals(kind));
    if (separator != std::string_view::npos && text.size() - separator - 1 >= allowed) return {FieldKey::Refuse};
    return {FieldKey::Accept};
}

// Passes the time kind only for its one decimal, which is how the end temperature is written. The
// minus is refused first because the step filter would accept it.
FieldKeyResult IncrementEndKey(std::string_view text, bool selection, char key, char decimalSeparator) {
    if (key == '-') return {FieldKey::Refuse};
    return IncrementStepKey(kIncrementTime, text, selection, key, decimalSeparator);
}

std::string IncrementCellText(std::string_view stepText) {
    std::string text = TrimText(stepText);
    // Only the exact text "0" is cleared, as IncrementStepExitText gives it for text that is no
    // number; "0.00" is kept.
    if (text == "0") text.clear();
    return text;
}

}  // namespace lumora
