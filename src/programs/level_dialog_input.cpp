/*
 * Holds the number reading, number writing and key rules that level dialogs build on, and passes
 * grid access through to the program editor. The readers return nullopt instead of a default, so
 * each caller decides what a missing number means. Key filters judge the text before the key is
 * applied, which is why a finished text still has to be parsed.
 */
#include "programs/level_dialog_input.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "programs/program_editor.h"
#include "shell/number_format.h"

namespace lumora {

int EditorLevelGrid::CurrentColumn() const { return editor_.Col; }
int EditorLevelGrid::CurrentRow() const { return editor_.Row; }
std::string EditorLevelGrid::Cell(int column, int row) const { return editor_.Cell(column, row); }
void EditorLevelGrid::SetCell(int column, int row, const std::string& text) { editor_.SetCell(column, row, text); }

std::string CommaToDot(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == ',') c = '.';
    return out;
}

// Comma and dot both work as the decimal separator, whatever the system uses: "1,5" and "1.5" are
// the same number.
std::optional<double> ReadDottedNumber(std::string_view text) {
    const auto value = ParseNumberText(CommaToDot(text), ".");
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Reads a number at the start and ignores what follows, so " -3.5abc" gives -3.5. Text without a
// leading number and a value out of double's range give nullopt.
std::optional<double> ScanLeadingDouble(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars takes no sign of its own before the digits, and would read "-+1".
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value, std::chars_format::general);
    // The finite check is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string PrintfFixed(double value, int width, int decimals) {
    std::string text = FormatNumber(value, 18, decimals, {".", ""});
    // Pads on the left and never cuts: 5 with width 6 and 2 decimals becomes "  5.00", while a
    // longer text keeps its full length.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string MoveMinusToFront(std::string_view text) {
    const auto minus = text.find('-');
    if (minus == std::string_view::npos || minus == 0) return std::string(text);
    return std::string(text.substr(minus));
}

FieldKeyResult GradientFieldKey(std::string_view text, char key, char decimalSeparator) {
    if (key == kKeyEnter) return {FieldKey::Enter};
    if ((key >= '0' && key <= '9') || key == kKeyBackspace) return {FieldKey::Accept};
    if (key == decimalSeparator)
        return {text.find(decimalSeparator) == std::string_view::npos ? FieldKey::Accept : FieldKey::Refuse};
    if (key == '-') return {text.find('-') == std::string_view::npos ? FieldKey::Accept : FieldKey::Refuse};
    return {FieldKey::Refuse};
}

}  // namespace lumora
