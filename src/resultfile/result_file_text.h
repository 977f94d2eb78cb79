// Text rules of result files: the field escape, the older headings, the list of lines a reader
// walks, the scanf-like field readers the sections share and the error of a damaged file.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// EscapeLineBreaks, UnescapeLineBreaks (the escape of free texts kept on one line) and
// ReplaceLineBreaks, shared with the test definitions file.
#include "testdefs/tests_file_values.h"

namespace lumora {

// A damaged or hostile result file: the file, the 1-based line (0 for the file as a whole) and
// the reason. Describe() gives "<file>, line <n>: <reason>".
class ResultFileError : public std::runtime_error {
public:
    ResultFileError(std::string file, int line, std::string reason);
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

// Escape (flag set) or unescape a field so that it is one blank-free word: both directions
// trim characters 0 to 32 at the ends; escaping turns an empty text into "..." and CR, LF,
// blank and tab into "^", "`", "~" and "|", unescaping the other way round.
std::string EscapeFieldText(bool escape, std::string_view text);

// The file's lines with the older headings rewritten. Lines are views into the file's bytes or
// into rewritten copies the list owns. A line ends at CR LF, LF or CR.
class ResultLines {
public:
    explicit ResultLines(std::string_view bytes);
    ResultLines(const ResultLines&) = delete;
    ResultLines& operator=(const ResultLines&) = delete;
    std::size_t Size() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    const std::vector<std::string_view>& All() const { return lines_; }
    // False when the bytes stop inside their last line (no CR or LF after it).
    bool EndsWithLineEnd() const { return endsWithLineEnd_; }
    // Rewrites the older headings (Russian, and the tube heading "$Information about pumps:$").
    void NormalizeSectionHeadings();

private:
    std::vector<std::string_view> lines_;
    std::deque<std::string> owned_;
    bool endsWithLineEnd_ = true;
};

// Splits bytes into lines by the same rule (for the checksum line and the tests).
std::vector<std::string_view> SplitResultLines(std::string_view bytes);

// Blanks of the scanf family: blank, tab, LF, VT, FF, CR.
inline bool IsScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Field readers with the rules of "%d", "%x", "%lf" and "%s": leading blanks are passed over,
// the text is advanced past what was read; false (text unchanged) when nothing could be read.
// Numbers beyond the range are held at its end; a real must be finite.
bool ScanInt(std::string_view& text, int& value);
bool ScanHex32(std::string_view& text, std::uint32_t& value);
bool ScanHex64(std::string_view& text, std::uint64_t& value);
bool ScanDouble(std::string_view& text, double& value);
bool ScanWord(std::string_view& text, std::string_view& word);

// Word n (0-based) of a text, empty when it has fewer.
std::string_view WordAt(std::string_view text, int n);

// Removes one word from the front: skips blanks and tabs, then the word up to the next blank or
// tab, and drops what was passed over; at most `limit` characters are dropped, so a longer
// word is not removed whole.
void RemoveWord(std::string_view& text, std::size_t limit);

// Trim of characters 0 to 32 at both ends.
std::string_view TrimView(std::string_view text);

// Value held at the int range (NaN gives 0) after rounding half away from zero.
int RoundToInt(double value);
// Value held at the float range.
float ToFloatClamped(double value);

std::string FormatHexLower(std::uint64_t value);
std::string FormatHexUpper(std::uint64_t value, int minDigits);

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// A text written on a heading line: every line break becomes a blank.
std::string SingleLine(std::string_view text);

}  // namespace lumora
