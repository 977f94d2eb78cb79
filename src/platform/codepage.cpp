/*
 * Converts text between UTF-8 and code page 1251 through one table pair, built from iconv on first
 * use and only read afterwards. Decoding indexes the table by byte, while encoding searches the
 * reverse list by code point. ASCII bypasses both tables in either direction.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/utf8.h"

namespace lumora::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code page's upper half, asked of iconv once: conversions then run on tables, which
// keeps them fast and makes the handling of unmappable input our own.
struct Cp1251Table {
    std::array<char32_t, 256> toUnicode{};
    std::vector<std::pair<char32_t, unsigned char>> fromUnicode;  // sorted by code point

    Cp1251Table() {
        iconv_t cd = ::iconv_open("UTF-32LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1)) cd = ::iconv_open("UTF-32LE", "CP1251");
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no code page 1251");
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                toUnicode[b] = static_cast<char32_t>(b);
                continue;
            }
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A full conversion fills all four bytes of UTF-32; a byte without a mapping gets the
            // replacement character and stays out of fromUnicode, so U+FFFD in a text encodes as a
            // lossy "?".
            if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 0) {
                toUnicode[b] = kReplacement;
                continue;
            }
            // Little-endian assembly: 0xC0 (А) arrives as 10 04 00 00 and gives 0x10 | 0x04 << 8 =
            // 0x410.
            toUnicode[b] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
            fromUnicode.emplace_back(toUnicode[b], static_cast<unsigned char>(b));
        }
        ::iconv_close(cd);
        // The binary search in Utf8To1251 relies on this order.
        std::sort(fromUnicode.begin(), fromUnicode.end());
    }
};

const Cp1251Table& Table() {
    // Built once even when threads race here; if the constructor throws, the next call tries
    // again.
    static const Cp1251Table table;
    return table;
}

}  // namespace

Encoded1251 Utf8To1251(std::string_view utf8) {
    const Cp1251Table& table = Table();
    Encoded1251 result;
    result.bytes.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            result.bytes.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        const Utf8Char ch = DecodeUtf8(utf8, pos);
        pos += ch.length;
        if (ch.valid) {
            // Byte 0 is the smallest partner, so the search lands on the first entry whose code
            // point is not below ch.code; the equality check then rejects a mere neighbour.
            const auto it = std::lower_bound(table.fromUnicode.begin(), table.fromUnicode.end(),
                                             std::pair<char32_t, unsigned char>(ch.code, 0));
            if (it != table.fromUnicode.end() && it->first == ch.code) {
                result.bytes.push_back(static_cast<char>(it->second));
                continue;
            }
        }
        result.bytes.push_back('?');
        result.lossy = true;
    }
    return result;
}

std::string ToCp1251(std::string_view utf8) { return Utf8To1251(utf8).bytes; }

std::string Cp1251ToUtf8(std::string_view bytes) {
    const Cp1251Table& table = Table();
    std::string out;
    // Two bytes fit a Cyrillic letter; signs such as € take three, and the string then grows as
    // needed.
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            out.push_back(b);
        } else {
            AppendUtf8(out, table.toUnicode[c]);
        }
    }
    return out;
}

}  // namespace lumora::platform
