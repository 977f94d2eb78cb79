// Text helpers of the XSL extension functions.
#include "xslext/text_utils.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <vector>

#include "platform/utf8.h"

namespace lumora::pellarix {
namespace {

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// A Unicode locale for the case mapping of marker searches; the process locale may be "C",
// which would fold the Latin letters only.
locale_t UnicodeCaseLocale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

// Simple (one to one) upper-case mapping, so that positions in the folded text are the
// positions in the original.
char32_t UpperCode(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    const locale_t loc = UnicodeCaseLocale();
    if (loc != static_cast<locale_t>(nullptr)) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// Upper-cased characters of a text with the byte offset where each starts; a byte that is not
// UTF-8 stands for itself, offset so that it never equals a real character.
struct FoldedText {
    std::vector<char32_t> codes;
    std::vector<size_t> offsets;  // one more than codes: the end of the text
};

FoldedText Fold(std::string_view text) {
    FoldedText f;
    size_t pos = 0;
    while (pos < text.size()) {
        const platform::Utf8Char ch = platform::DecodeUtf8(text, pos);
        f.offsets.push_back(pos);
        if (ch.valid) {
            f.codes.push_back(UpperCode(ch.code));
            pos += ch.length;
        } else {
            f.codes.push_back(0x110000 + static_cast<unsigned char>(text[pos]));
            ++pos;
        }
    }
    f.offsets.push_back(text.size());
    return f;
}

// Index (0-based, in characters) of the first occurrence of pattern at or after start, or npos.
size_t FindCodes(const std::vector<char32_t>& pattern, const std::vector<char32_t>& text, size_t start) {
    if (pattern.empty() || pattern.size() > text.size()) return std::string::npos;
    for (size_t i = start; i + pattern.size() <= text.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < pattern.size() && match; ++k) match = text[i + k] == pattern[k];
        if (match) return i;
    }
    return std::string::npos;
}

}  // namespace

std::string TrimControl(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsControlOrBlank(text[b])) ++b;
    while (e > b && IsControlOrBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string RemoveTrailing(std::string_view text, std::string_view delimiter) {
    std::string out = TrimControl(text);
    if (delimiter.empty()) return out;
    while (out.size() >= delimiter.size() &&
           std::string_view(out).substr(out.size() - delimiter.size()) == delimiter) {
        out.resize(out.size() - delimiter.size());
    }
    return out;
}

std::string ReplaceAll(std::string_view pattern, std::string_view replacement, std::string_view text) {
    if (pattern.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(pattern, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

size_t FindForward(std::string_view pattern, std::string_view text, size_t start) {
    if (pattern.empty() || start > text.size()) return std::string_view::npos;
    return text.find(pattern, start);
}

std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    const FoldedText t = Fold(text);
    const FoldedText s = Fold(startMarker);
    const FoldedText e = Fold(endMarker);
    size_t b = 0;
    if (!s.codes.empty()) {
        b = FindCodes(s.codes, t.codes, 0);
        if (b == std::string::npos) return {};
    }
    const size_t from = b + s.codes.size();
    size_t c = t.codes.size();
    if (!e.codes.empty()) {
        c = FindCodes(e.codes, t.codes, from);
        if (c == std::string::npos) return {};
    }
    if (c < from) return {};
    return std::string(text.substr(t.offsets[from], t.offsets[c] - t.offsets[from]));
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 0x20);
    }
    return out;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    }
    return out;
}

}  // namespace lumora::pellarix
