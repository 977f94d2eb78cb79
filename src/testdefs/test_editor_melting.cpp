/*
 * Holds the rules behind the polymorphism and melting controls: which keys a number box takes,
 * which field its text goes into, and how levels, switches and genotype rows stay consistent. A
 * typed key is filtered by MeltingEditKey and the changed text stored by StoreMeltingValue, both
 * steered by the same tag. Decision levels are read as a pair and then clamped against each other.
 * Nothing is remembered between calls; the state lies in the test and the values the caller passes
 * in.
 */
#include "testdefs/test_editor_melting.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

bool IsIntegerMeltingTag(int tag) { return tag == MeltingTag::A || tag == MeltingTag::B || tag == MeltingTag::C; }

void StoreMeltingValue(TEST_INFO& test, int tag, std::string_view text) {
    // Text without a leading number stores 0, so clearing a box overwrites the old value.
    const double value = ScanDecimalItem(text).value_or(0.0);
    auto whole = [value] {
        const double t = std::trunc(value);
        // The clamp comes before the cast because converting a double outside the int32_t range is
        // undefined. Truncation turns 3.9 into 3 and -3.9 into -3.
        return static_cast<int32_t>(std::clamp(t, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                               static_cast<double>(std::numeric_limits<int32_t>::max())));
    };
    auto& mc = test.MeltCurve;
    switch (tag) {
        case MeltingTag::Df: test.MCurve_df = value; break;
        case MeltingTag::DiffDt: test.Diff_dt = value; break;
        case MeltingTag::CpMelting: test.Cp_melting = value; break;
        case MeltingTag::P: mc.MCauto_P = value; break;
        case MeltingTag::Q: mc.MCauto_Q = value; break;
        case MeltingTag::A: mc.MCauto_a = whole(); break;
        case MeltingTag::B: mc.MCauto_b = whole(); break;
        case MeltingTag::C: mc.MCauto_c = whole(); break;
        case MeltingTag::R: mc.MCauto_R = value; break;
        default: test.MCurve_dt = value; break;
    }
}

MeltingKey MeltingEditKey(int tag, char key, std::string_view text) {
    MeltingKey result;
    if (key == kEditorEnter) {
        result.Enter = true;
        return result;
    }
    if (key == kEditorBackspace) {
        result.Accept = true;
        result.Insert = key;
        return result;
    }
    const bool integer = IsIntegerMeltingTag(tag);
    if (key >= '0' && key <= '9') {
        // Only digits count towards the limit; a sign or point in the text does not use up a
        // place.
        const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits >= (integer ? kMaxIntegerDigits : kMaxDecimalDigits)) return result;
        result.Accept = true;
        result.Insert = key;
        return result;
    }
    // A typed comma goes in as a point, so searching for "." alone finds an earlier separator
    // typed either way.
    if (!integer && (key == ',' || key == '.') && text.find('.') == std::string_view::npos) {
        result.Accept = true;
        result.Insert = '.';
    }
    return result;
}

// Only this switch's field is written. On true the caller still has to check the other switch and
// run its click, which stores that one through StoreUseAbs.
bool StoreUseDifference(TEST_INFO& test, bool checked, bool useAbsChecked) {
    test.Use_Difference = checked;
    return !checked && !useAbsChecked;
}

bool StoreUseAbs(TEST_INFO& test, bool checked, bool useDifferenceChecked) {
    test.Use_Abs = checked;
    return !checked && !useDifferenceChecked;
}

bool PolymorphismLevelsActive(int32_t kind) {
    return kind == TestKind::SnpTwoDyes || IsMeltingSnpKind(kind);
}

// SnpTwoDyes has active levels but stays on tab 0, so this is not the same question as
// PolymorphismLevelsActive.
int PolymorphismTab(int32_t kind) { return IsMeltingSnpKind(kind) ? 1 : 0; }

DecisionLevels ReadDecisionLevels(std::string_view level1Text, std::string_view level2Text) {
    DecisionLevels levels;
    levels.Level1 = ReadEditNumber(level1Text).value_or(0.0);
    // Level 2 falls back to level 1 rather than 0: with 3.0 in the first box and none in the
    // second both are 3.0, whereas a 0 would make ClampLevel1 pull level 1 down to 0.
    levels.Level2 = ReadEditNumber(level2Text).value_or(levels.Level1);
    return levels;
}

double ClampLevel1(double level1, double level2) {
    if (level1 < 0.0) level1 = 0.0;
    if (level1 > level2) level1 = level2;
    // The second test against 0 matters when level2 itself is negative: level1 1 with level2 -2
    // becomes -2 above and 0 here.
    return level1 < 0.0 ? 0.0 : level1;
}

double ClampLevel2(double level2, double level1) {
    if (level2 < 0.0) level2 = 0.0;
    if (level2 < level1) level2 = level1;
    return level2;
}

std::string LevelText(double level) { return FixedDigitsText(level, 15, 1); }

void TypeAlleleName(GenotypeNames& rows, int allele, const std::string& name) {
    (allele == 0 ? rows.Row1 : rows.Row2) = name + name;
    // Each row holds its name twice, so the first half is the name: "AA" and "GG" give "AG". Both
    // rows must come from this function, since ChooseAlleleName stores names undoubled and halving
    // those would cut them.
    rows.Row3 = rows.Row1.substr(0, rows.Row1.size() / 2) + rows.Row2.substr(0, rows.Row2.size() / 2);
}

void ChooseAlleleName(GenotypeNames& rows, int allele, const std::string& name) {
    (allele == 0 ? rows.Row1 : rows.Row2) = name;
    // The slash is written even while one row is empty, so a lone "A" in the first row gives "A/".
    rows.Row3 = TrimText(rows.Row1) + "/" + TrimText(rows.Row2);
}

// Cells run row by row: column 1, row 1 is 0, column 2, row 1 is 1, and column 2, row 3 is 5.
// Header cells (row or column 0) are not checked for and must not be passed.
int TemperatureIndex(int column, int row) { return 2 * (row - 1) + (column - 1); }

std::optional<double> TemperatureCellValue(std::string_view text) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty()) return -1.0;
    return ReadEditNumber(trimmed);
}

int32_t TypeFluorForInternalControl(int item) {
    int32_t word = 0x11;
    // Item 1 gives 0x12, item 2 gives 0x21 and item 3 gives 0x211; an item outside 1..ChannelCount
    // leaves 0x11.
    if (item >= 1 && item <= ChannelCount) word = SetChannelNibble(word, item - 1, 2);
    return word;
}

ValueLines ReadValueLines(const std::filesystem::path& file, int count) {
    ValueLines result;
    if (!platform::IsRegularFile(file)) return result;
    std::ifstream in(file, std::ios::binary);
    if (!in) return result;
    std::string line;
    while (static_cast<int>(result.Lines.size()) < count && std::getline(in, line)) {
        // The cut is made before the conversion, while a character is still one byte; cutting the
        // UTF-8 text could split a character.
        if (line.size() > 5000) line.resize(5000);
        result.Lines.push_back(TrimText(platform::Cp1251ToUtf8(line)));
    }
    result.Complete = static_cast<int>(result.Lines.size()) == count;
    return result;
}

// The array order is the line order of the file. With fewer than four lines the remaining fields
// keep their values.
void StoreSampleTypes(TEST_INFO& test, const std::vector<std::string>& lines) {
    std::string* fields[] = {&test.MeltCurve.Homozygote_1, &test.MeltCurve.Homozygote_2, &test.MeltCurve.Invalid_type,
                             &test.MeltCurve.Heterozygote};
    for (size_t i = 0; i < lines.size() && i < 4; ++i) *fields[i] = lines[i];
}

// Here the heterozygote comes first, unlike in StoreSampleTypes. Channel 0 writes three of the
// same fields as that function, so the later load wins; any other channel writes the "_second"
// fields.
void StoreMeltingStandards(TEST_INFO& test, int channel, const std::vector<std::string>& lines) {
    auto& mc = test.MeltCurve;
    std::string* fam[] = {&mc.Heterozygote, &mc.Homozygote_1, &mc.Homozygote_2};
    std::string* hex[] = {&mc.Heterozygote_second, &mc.Homozygote_1_second, &mc.Homozygote_2_second};
    for (size_t i = 0; i < lines.size() && i < 3; ++i) *(channel == 0 ? fam : hex)[i] = lines[i];
}

}  // namespace lumora
