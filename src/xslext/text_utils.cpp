// Text helpers of the XSL extension functions.
#include "xslext/text_utils.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <mutex>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <numeric>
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

namespace {

// The collation the user chose (LC_ALL, else LC_COLLATE, else LANG), loaded once for each
// setting met; a broken setting gives the code-point order.
locale_t UserCollation() {
    static std::mutex mutex;
    // Never destroyed: the locales stay in use until the process ends.
    static auto* const loaded = new std::map<std::string, locale_t>;
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    std::lock_guard lock(mutex);
    const auto it = loaded->find(name);
    if (it != loaded->end()) return it->second;
    locale_t collate = newlocale(LC_COLLATE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (collate == static_cast<locale_t>(nullptr))
        collate = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(nullptr));
    loaded->emplace(name, collate);
    return collate;
}

}  // namespace

void SortTextsUserLocaleNoCase(std::vector<std::string>& texts) {
    const locale_t collate = UserCollation();
    const locale_t fold = UnicodeCaseLocale();
    std::vector<std::wstring> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        std::wstring folded;
        size_t pos = 0;
        while (pos < text.size()) {
            const platform::Utf8Char ch = platform::DecodeUtf8(text, pos);
            const wint_t code = ch.valid ? static_cast<wint_t>(ch.code) : 0xFFFD;
            pos += ch.valid ? ch.length : 1;
            folded.push_back(static_cast<wchar_t>(fold != static_cast<locale_t>(nullptr) ? towlower_l(code, fold)
                                                                                          : towlower(code)));
        }
        std::wstring key;
        if (collate != static_cast<locale_t>(nullptr)) {
            const size_t n = wcsxfrm_l(nullptr, folded.c_str(), 0, collate);
            if (n != static_cast<size_t>(-1)) {
                key.resize(n + 1);
                wcsxfrm_l(key.data(), folded.c_str(), n + 1, collate);
                key.resize(n);
            } else {
                key = folded;
            }
        } else {
            key = folded;
        }
        keys.push_back(std::move(key));
    }
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    for (size_t i : order) sorted.push_back(std::move(texts[i]));
    texts = std::move(sorted);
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
