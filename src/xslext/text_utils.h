// Text helpers of the XSL extension functions: trimming, cutting, searching and replacing
// UTF-8 texts, with positions counted in characters as the stylesheets expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::pellarix {

// The text without leading and trailing characters of code 32 or below.
std::string TrimControl(std::string_view text);

// Trims, then cuts every trailing repetition of the delimiter (an empty delimiter only
// trims). The text is not trimmed again after a cut, so 'a, b, , ' with ',' keeps 'a, b, '.
std::string RemoveTrailing(std::string_view text, std::string_view delimiter);

// Every occurrence of pattern replaced, left to right, going on behind each replacement;
// an empty pattern leaves the text unchanged.
std::string ReplaceAll(std::string_view pattern, std::string_view replacement, std::string_view text);

// Byte offset of the first occurrence of pattern at or after byte offset start, or npos.
size_t FindForward(std::string_view pattern, std::string_view text, size_t start);

// The part of text between the first occurrence of startMarker and the next occurrence of
// endMarker behind it, without the markers. Markers are found regardless of letter case (all
// of Unicode); the part is copied from the text unchanged. An empty start marker starts at
// the beginning, an empty end marker runs to the end; a missing marker gives the empty text.
std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// Sorts the texts ascending as the user's locale (the environment's collation) orders them,
// letter case ignored (all of Unicode); texts that compare equal keep their order.
void SortTextsUserLocaleNoCase(std::vector<std::string>& texts);

// Only the Latin letters change case; every other character stays as it is.
std::string LowerCaseAscii(std::string_view text);
std::string UpperCaseAscii(std::string_view text);

}  // namespace lumora::pellarix
