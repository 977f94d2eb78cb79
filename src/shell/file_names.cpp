/*
 * Makes outside text fit for use within a single file name, in two ways that share one test for
 * refused characters. SafeFileNamePart loses information, while the escaping pair keeps it: what
 * EscapedFileNamePart writes, UnescapedFileNamePart turns back into the same text.
 */
#include "shell/file_names.h"

namespace lumora {

namespace {

bool RefusedInFileName(char c) {
    // Bytes of 0x80 and above would be negative in a signed char and fall below 0x20; the cast
    // lets UTF-8 letters through.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Upper case only, to match the digits the escaper writes; "%2f" is therefore left undecoded.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string SafeFileNamePart(std::string_view text) {
    std::string out;
    for (const char c : text) out += RefusedInFileName(c) ? '_' : c;
    // Trimming follows the replacement: "../a" becomes ".._a" and then "_a". Text of dots and
    // blanks alone ends up empty.
    const std::size_t first = out.find_first_not_of(". ");
    return first == std::string::npos ? std::string() : out.substr(first);
}

std::string EscapedFileNamePart(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // "%" must be escaped as well, or a literal "%2F" in the text would come back as "/".
        // "5%/a" is written "5%25%2Fa".
        if (!RefusedInFileName(c) && c != '%') {
            out += c;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        out += '%';
        out += kDigits[u >> 4];
        out += kDigits[u & 0xF];
    }
    return out;
}

std::string UnescapedFileNamePart(std::string_view part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '%' && i + 2 < part.size() && HexDigit(part[i + 1]) >= 0 && HexDigit(part[i + 2]) >= 0) {
            const char c = static_cast<char>(HexDigit(part[i + 1]) * 16 + HexDigit(part[i + 2]));
            // Decodes only what the escaper would have encoded: "%41" stays as written, since "A"
            // is never escaped.
            if (c == '%' || RefusedInFileName(c)) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += part[i];
    }
    return out;
}

}  // namespace lumora
