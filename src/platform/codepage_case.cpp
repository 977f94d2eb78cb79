// Letter case and sort order of code page 1251 texts and of UTF-8 texts.
#include <array>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace lumora::platform {
namespace {

using ByteTable = std::array<unsigned char, 256>;

constexpr ByteTable MakeUpperTable() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFF; ++b) t[b] = static_cast<unsigned char>(b - 0x20);  // а..я
    // Letters outside the two runs, lower -> upper: ё ђ ѓ љ њ ќ ћ џ ў ј ґ є ї і ѕ.
    constexpr unsigned char pairs[][2] = {{0xB8, 0xA8}, {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A},
                                          {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
                                          {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xBA, 0xAA},
                                          {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}

constexpr ByteTable kUpper = MakeUpperTable();

// Sort weight of an upper-cased byte: other characters keep their byte value (0..255),
// then digits, Latin letters and the Cyrillic alphabet. Distinct bytes get distinct
// weights, so a weight comparison is 0 exactly when the folded texts are equal.
using WeightTable = std::array<unsigned short, 256>;

constexpr WeightTable MakeWeightTable() {
    WeightTable w{};
    for (int b = 0; b < 256; ++b) w[b] = static_cast<unsigned short>(b);
    for (int b = '0'; b <= '9'; ++b) w[b] = static_cast<unsigned short>(256 + b - '0');
    for (int b = 'A'; b <= 'Z'; ++b) w[b] = static_cast<unsigned short>(300 + b - 'A');
    // А Б В Г Ґ Д Ђ Ѓ Е Ё Є Ж З Ѕ И І Ї Й Ј К Л Љ М Н Њ О П Р С Т Ћ Ќ У Ў Ф Х Ц Ч Џ Ш Щ Ъ Ы Ь Э Ю Я
    constexpr unsigned char alphabet[] = {0xC0, 0xC1, 0xC2, 0xC3, 0xA5, 0xC4, 0x80, 0x81, 0xC5, 0xA8,
                                          0xAA, 0xC6, 0xC7, 0xBD, 0xC8, 0xB2, 0xAF, 0xC9, 0xA3, 0xCA,
                                          0xCB, 0x8A, 0xCC, 0xCD, 0x8C, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2,
                                          0x8E, 0x8D, 0xD3, 0xA1, 0xD4, 0xD5, 0xD6, 0xD7, 0x8F, 0xD8,
                                          0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
    unsigned short next = 400;
    for (const unsigned char b : alphabet) w[b] = next++;
    return w;
}

constexpr WeightTable kWeight = MakeWeightTable();

unsigned char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

// Upper case of the letters that code page 1251 holds, by code point.
char32_t UpperCode(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x491) return 0x490;
    return c;
}

// Folded code of the character at pos; a byte that starts no valid character stands for
// itself, offset so that it never equals a real character.
char32_t FoldedAt(std::string_view text, size_t& pos) {
    const Utf8Char ch = DecodeUtf8(text, pos);
    if (!ch.valid) return 0x110000 + static_cast<unsigned char>(text[pos++]);
    pos += ch.length;
    return UpperCode(ch.code);
}

}  // namespace

char UpperCase1251(char c) { return static_cast<char>(Upper(c)); }

std::string FoldCase1251(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(Upper(c));
    return out;
}

bool EqualNoCase1251(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

int CompareNoCase1251(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int wa = kWeight[Upper(a[i])];
        const int wb = kWeight[Upper(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCaseUtf8(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldedAt(a, i) != FoldedAt(b, j)) return false;
    }
    return i == a.size() && j == b.size();
}

std::string FoldCaseUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const Utf8Char ch = DecodeUtf8(utf8, pos);
        if (!ch.valid) {
            out.push_back(utf8[pos++]);
            continue;
        }
        AppendUtf8(out, UpperCode(ch.code));
        pos += ch.length;
    }
    return out;
}

}  // namespace lumora::platform
