// Reading values of the test definitions file: a section's keys looked up without regard to
// case (first line wins), the INI integer and number forms, the blank-separated lists and
// words of the kind-specific keys, and the line-break escape of free texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumora {

// Lookup over the lines of one section as the file holds them ("key=value", code page
// bytes, trimmed). Values come back raw (Raw) or decoded to UTF-8 (Text). Keeps a reference
// to the lines.
class IniSectionView {
public:
    explicit IniSectionView(const std::vector<std::string>& rawLines);

    // Raw value of the first line of the key; nullptr when the section lacks it.
    const std::string_view* Raw(std::string_view key) const;
    bool Has(std::string_view key) const { return Raw(key) != nullptr; }

    // UTF-8 text of the value with the line-break escape undone; def when missing.
    std::string Text(std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x"/"$"; def when missing or not a 32-bit integer.
    int32_t Integer(std::string_view key, int32_t def) const;
    bool Bool(std::string_view key, bool def) const { return Integer(key, def ? 1 : 0) != 0; }
    // Whole value as a decimal number; with commaToo "," counts as a decimal point as well.
    double Float(std::string_view key, double def, bool commaToo = false) const;

    // Every line of the section with its key (the whole line when it holds no "=").
    struct Line {
        std::string_view Key;
        std::string_view Value;
        bool HasEquals;
    };
    const std::vector<Line>& Lines() const { return lines_; }

private:
    std::vector<Line> lines_;
    std::unordered_map<std::string, size_t> first_;  // folded key -> first line
};

// Whole text as a decimal number with "." (and with commaToo also ",") as decimal point.
std::optional<double> ParseDecimal(std::string_view text, bool commaToo = false);

// Items of a list value: separated by blanks or tabs; an item is read from its start as
// sscanf would ("12abc" gives 12), a missing or unreadable item keeps the entry's default.
// Surplus items are ignored.
enum class ListItem { Decimal, Hex, Integer };
void ReadDoubleList(std::string_view text, std::span<double> entries, std::span<const double> defaults);
void ReadIntList(std::string_view text, ListItem kind, std::span<int32_t> entries, int32_t def);
// The first item of the text read as a number of that kind from its start; nothing when
// the text holds no item or the item does not start with a number.
std::optional<double> ScanDecimalItem(std::string_view item);
std::optional<int32_t> ScanIntItem(std::string_view item, ListItem kind);

// Words separated by blanks or tabs.
std::vector<std::string_view> SplitWords(std::string_view text);
// The text before the first blank or tab.
std::string_view FirstWord(std::string_view text);

// Free texts keep their line breaks in memory (CR-LF) and hold the escape "\r\n" in the
// file, the escape the language files use, so a line break can never end the value's line
// or start a new section. EscapeLineBreaks turns CR-LF, a lone CR and a lone LF into the
// four characters "\r\n"; UnescapeLineBreaks turns every "\r\n" back into CR-LF.
std::string EscapeLineBreaks(std::string_view text);
std::string UnescapeLineBreaks(std::string_view text);
// Every line break (CR-LF, a lone CR, a lone LF) of the text replaced by the given text.
std::string ReplaceLineBreaks(std::string_view text, std::string_view by);

// Multi-line lists of the file (member lists, names, comments) hold ";" between lines:
// every line break (CR-LF, CR or LF) becomes ";", and back every ";" becomes CR-LF.
std::string LinesToSemicolons(std::string_view text);
std::string SemicolonsToLines(std::string_view text);

}  // namespace lumora
