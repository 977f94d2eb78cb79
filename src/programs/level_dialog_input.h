// What the program editor's level dialogs share: the editor grid as they see it, and the
// reading, writing and key rules of their number fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class ProgramEditor;

// The temperatures a level may hold, in degrees C.
inline constexpr double kLowestTemperature = 0.0;
inline constexpr double kHighestTemperature = 100.0;

// The editor grid seen from a level dialog: the current cell, which receives the dialog's
// result, and the other cells of its row. The editor implements it over its grid.
class LevelDialogGrid {
public:
    virtual ~LevelDialogGrid() = default;
    virtual int CurrentColumn() const = 0;
    virtual int CurrentRow() const = 0;
    virtual std::string Cell(int column, int row) const = 0;
    virtual void SetCell(int column, int row, const std::string& text) = 0;
};

// The program editor's grid as a level dialog sees it (its current cell Col, Row).
class EditorLevelGrid : public LevelDialogGrid {
public:
    explicit EditorLevelGrid(ProgramEditor& editor) : editor_(editor) {}
    int CurrentColumn() const override;
    int CurrentRow() const override;
    std::string Cell(int column, int row) const override;
    void SetCell(int column, int row, const std::string& text) override;

private:
    ProgramEditor& editor_;
};

// The text with every "," turned into ".".
std::string CommaToDot(std::string_view text);

// A grid or field text read as a number after "," became "."; nothing when it is none.
std::optional<double> ReadDottedNumber(std::string_view text);

// Reads the number at the start of the text the way "%lf" does ("12abc" gives 12; a dot is
// the separator); nothing when no number starts the text, and also for infinities and NaN,
// which no field of a program can hold.
std::optional<double> ScanLeadingDouble(std::string_view text);

// Fixed notation with a dot, padded with blanks on the left to `width` ("%5.1lf").
std::string PrintfFixed(double value, int width, int decimals);

// A minus sign that is not first is moved to the front by dropping what precedes it
// ("12-3" gives "-3"); other texts are returned unchanged.
std::string MoveMinusToFront(std::string_view text);

// What a key typed into a number field does.
enum class FieldKey {
    Accept,  // the character goes into the text (Replacement, when set, instead)
    Refuse,  // the key is dropped
    Enter,   // swallowed; the chart takes the focus
};

struct FieldKeyResult {
    FieldKey Action = FieldKey::Refuse;
    char Replacement = 0;     // the character to insert instead of the typed one
    bool ClearFirst = false;  // the whole text is cleared before the character goes in
};

// Key codes the fields tell apart besides printable characters.
inline constexpr char kKeyBackspace = '\b';
inline constexpr char kKeyEnter = '\r';

// Signed decimal field of the gradient dialog: digits, Backspace, the system's separator
// once, "-" while the text has none; the other separator is refused.
FieldKeyResult GradientFieldKey(std::string_view text, char key, char decimalSeparator);

}  // namespace lumora
