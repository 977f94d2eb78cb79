/*
 * Turns the raw lines of a section into typed values. IniSectionView indexes the lines by key and
 * hands out raw 1251 bytes, decoded text or numbers, with the caller's default when a key is
 * missing or a number can't be read. The scanners and list readers split a raw value into words
 * and convert them one by one, so a bad word costs only its own entry. The last functions convert
 * between real line breaks and the one-line forms used in the file.
 */
#include "testdefs/tests_file_values.h"

#include <charconv>
#include <cmath>

#include "platform/codepage.h"
#include "platform/ini_numbers.h"

namespace lumora {

namespace {

// Applied both when keys are stored and when they are looked up, which makes the lookup ignore
// case, Cyrillic letters included.
std::string FoldKey(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) c = platform::UpperCase1251(c);
    return folded;
}

bool IsListBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The stored lines are views into rawLines, so those strings must stay alive and unchanged as long
// as this object is used.
IniSectionView::IniSectionView(const std::vector<std::string>& rawLines) {
    lines_.reserve(rawLines.size());
    first_.reserve(rawLines.size());
    for (const auto& raw : rawLines) {
        const std::string_view line(raw);
        // Splits at the first "=", so "a=b=c" has the value "b=c". Blanks around the sign stay
        // part of the key or the value.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            lines_.push_back({line, {}, false});
            continue;
        }
        lines_.push_back({line.substr(0, eq), line.substr(eq + 1), true});
        // emplace doesn't replace an existing entry, so the first of several equal keys wins.
        first_.emplace(FoldKey(line.substr(0, eq)), lines_.size() - 1);
    }
}

// A null result means the key is missing; a key with nothing after "=" gives a pointer to an empty
// view.
const std::string_view* IniSectionView::Raw(std::string_view key) const {
    const auto it = first_.find(FoldKey(key));
    return it == first_.end() ? nullptr : &lines_[it->second].Value;
}

std::string IniSectionView::Text(std::string_view key, std::string_view def) const {
    const std::string_view* raw = Raw(key);
    if (!raw) return std::string(def);
    return UnescapeLineBreaks(platform::Cp1251ToUtf8(*raw));
}

int32_t IniSectionView::Integer(std::string_view key, int32_t def) const {
    const std::string_view* raw = Raw(key);
    if (!raw) return def;
    return platform::ParseIniInteger(*raw).value_or(def);
}

double IniSectionView::Float(std::string_view key, double def, bool commaToo) const {
    const std::string_view* raw = Raw(key);
    if (!raw) return def;
    return ParseDecimal(*raw, commaToo).value_or(def);
}

std::optional<double> ParseDecimal(std::string_view text, bool commaToo) {
    // Without commaToo a comma is passed on unchanged. The copy below is needed because the view
    // can't be edited.
    if (!commaToo || text.find(',') == std::string_view::npos) return platform::ParseIniFloat(text);
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    return platform::ParseIniFloat(s);
}

std::optional<double> ScanDecimalItem(std::string_view item) {
    size_t i = 0;
    while (i < item.size() && IsListBlank(item[i])) ++i;
    item.remove_prefix(i);
    // from_chars doesn't accept a leading plus sign, so it is removed first.
    if (item.starts_with('+')) item.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which the finite check rejects. Text after the number
    // is ignored: "35x" gives 35.
    if (ec != std::errc() || end == item.data() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> ScanIntItem(std::string_view item, ListItem kind) {
    size_t i = 0;
    while (i < item.size() && IsListBlank(item[i])) ++i;
    item.remove_prefix(i);
    if (kind == ListItem::Hex) {
        if (item.starts_with("0x") || item.starts_with("0X")) item.remove_prefix(2);
        // Parsed as unsigned so that all 32 bits can be used: "FFFFFFFF" is accepted and stored as
        // -1. More than 32 bits, or "0x" with no digits, gives no value.
        uint32_t value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value, 16);
        if (ec != std::errc() || end == item.data()) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    if (item.starts_with('+')) item.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value, 10);
    if (ec != std::errc() || end == item.data()) return std::nullopt;
    return value;
}

// The words are views into text, which must outlive them. Runs of blanks count as one separator,
// so no empty words appear.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsListBlank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsListBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Doesn't skip leading blanks: a text that starts with one gives an empty word. The size of the
// result is therefore also the offset of the rest.
std::string_view FirstWord(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !IsListBlank(text[i])) ++i;
    return text.substr(0, i);
}

void ReadDoubleList(std::string_view text, std::span<double> entries, std::span<const double> defaults) {
    const auto words = SplitWords(text);
    // Goes through the entries, not the words: extra words are ignored and missing ones take the
    // default, or 0 where defaults is shorter.
    for (size_t i = 0; i < entries.size(); ++i) {
        const double def = i < defaults.size() ? defaults[i] : 0.0;
        entries[i] = i < words.size() ? ScanDecimalItem(words[i]).value_or(def) : def;
    }
}

void ReadIntList(std::string_view text, ListItem kind, std::span<int32_t> entries, int32_t def) {
    const auto words = SplitWords(text);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = i < words.size() ? ScanIntItem(words[i], kind).value_or(def) : def;
}

std::string ReplaceLineBreaks(std::string_view text, std::string_view by) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += by;
            // Treats a CR LF pair as one break, so "a\r\nb\nc" with ";" gives "a;b;c".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeLineBreaks(std::string_view text) { return ReplaceLineBreaks(text, "\\r\\n"); }

// Replaces only the full four-character sequence; a lone "\n" written as two characters stays. A
// single LF that was escaped comes back as CR LF.
std::string UnescapeLineBreaks(std::string_view text) {
    static constexpr std::string_view escape = "\\r\\n";
    if (text.find(escape) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find(escape, i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, at - i));
        out += "\r\n";
        i = at + escape.size();
    }
    return out;
}

std::string LinesToSemicolons(std::string_view text) { return ReplaceLineBreaks(text, ";"); }

// Two semicolons in a row give an empty line, so later items keep their positions.
std::string SemicolonsToLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == ';')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

}  // namespace lumora
