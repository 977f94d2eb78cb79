// Code page 1251 at the file edge: the program keeps text as UTF-8; files, blocks and
// messages of the original formats hold 1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace lumora::platform {

// Result of an encoding: the bytes and whether some character had no 1251 form
// (such a character is written as "?").
struct Encoded1251 {
    std::string bytes;
    bool lossy = false;
};

// UTF-8 to code page 1251; unrepresentable characters and invalid UTF-8 become "?".
Encoded1251 Utf8To1251(std::string_view utf8);
// Convenience: the bytes only.
std::string ToCp1251(std::string_view utf8);

// Code page 1251 to UTF-8. Every byte has a meaning in 1251 but 0x98, which becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// Case-insensitive comparison of 1251 bytes as the original did it: ASCII letters and
// the Cyrillic letters (including Ё/ё) compare without regard to case.
bool EqualNoCase1251(std::string_view a, std::string_view b);
// Three-way form, for sorted lists: <0, 0, >0. Case is ignored as above (0 exactly when
// EqualNoCase1251); blanks and punctuation come before digits, digits before Latin letters,
// Latin before Cyrillic letters, which follow the alphabet (Ё right after Е). Texts equal
// but for case compare 0, so sort stably.
int CompareNoCase1251(std::string_view a, std::string_view b);
// Upper-case of one 1251 byte (ASCII and Cyrillic).
char UpperCase1251(char c);
// The bytes with every letter upper-cased: a lookup key for case-insensitive tables.
std::string FoldCase1251(std::string_view bytes);

// Case-insensitive comparison of UTF-8 texts, folding the ASCII and Cyrillic letters;
// other characters (and bytes that are not UTF-8) must be equal.
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);
// The UTF-8 text with its ASCII and Cyrillic letters upper-cased (lookup key).
std::string FoldCaseUtf8(std::string_view utf8);

}  // namespace lumora::platform
