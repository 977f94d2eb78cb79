// Taking texts apart line by line and item by item, with the line rules of the original
// string list, plus the small scanning and trimming helpers the rest of the shell shares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Text without its leading and trailing blanks and control characters (every byte up to
// and including the blank, as the original Trim removed them).
std::string TrimText(std::string_view text);

// Reads a whole number at the start of the text the way "%d" does: leading white space
// skipped, an optional sign, then decimal digits. False when no digit follows; a number
// beyond the int range is held at the range's end.
bool ScanLeadingInt(std::string_view text, int& value);

// Lines of a text by the string-list rules: a line ends at CR-LF, CR or LF; a character 0
// ends the whole text; the last line counts without a line end; an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);
// The lines each followed by CR-LF, the last one too.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Line n of the text, trimmed; only a line followed by a CR is found (see the .cpp).
std::string GetTrimmedLine(std::string_view text, int n);
// Line n by the string-list rules; empty when n is negative or not below the line count.
std::string GetLine(std::string_view text, int n);
// Removes line n when it exists; the text is rebuilt with CR-LF after every line in any case.
void DeleteLine(std::string& text, int n);
// Replaces line n, or appends the line when n equals the line count; the text is rebuilt
// with CR-LF after every line in any case.
void PutLine(std::string& text, std::string_view line, int n);
// Items of a ';'-separated list: every ';' becomes a line end and the lines are counted.
int CountListItems(std::string_view text);
// Number of CR-LF pairs in the text.
int CountLines(std::string_view text);
// The text with its first run of decimal digits shifted by (newValue - oldValue), held at 0.
std::string ShiftNumberInText(std::string_view text, int oldValue, int newValue);

}  // namespace lumora
