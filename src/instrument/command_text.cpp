/*
 * ParseCommand filters a line into raw, then cuts raw into word and args. Int, Hex and Rest read
 * those on demand, so a malformed number shows up only when it is asked for.
 */
#include "instrument/command_text.h"

#include <cerrno>
#include <cstdlib>

namespace lumora::instrument {

namespace {

std::optional<long> ParseNumber(const std::string& text, int base) {
    if (text.empty()) return std::nullopt;
    // strtol reports overflow through errno, so a stale value must be cleared first.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    // The whole text must be consumed: "12x" in base 10 gives nothing.
    if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<long> CommandText::Int(std::size_t i) const {
    if (i >= args.size()) return std::nullopt;
    return ParseNumber(args[i], 10);
}

std::optional<long> CommandText::Hex(std::size_t i) const {
    if (i >= args.size()) return std::nullopt;
    return ParseNumber(args[i], 16);
}

std::string CommandText::Rest() const {
    std::size_t at = 0;
    while (at < raw.size() && IsBlank(raw[at])) ++at;
    at += word.size();
    // Just one blank is dropped, so further blanks stay in the result: "RUN  A b" gives " A b".
    if (at < raw.size() && IsBlank(raw[at])) ++at;
    return at < raw.size() ? raw.substr(at) : std::string();
}

CommandText ParseCommand(const std::string& line) {
    CommandText cmd;
    for (const char c : line) {
        if (c == '\0') break;
        if (c == '\r' || c == '\n') continue;
        cmd.raw.push_back(c);
    }
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        if (cmd.word.empty()) {
            cmd.word = token;
        } else {
            cmd.args.push_back(token);
        }
        token.clear();
    };
    for (const char c : cmd.raw) {
        if (IsBlank(c)) {
            flush();
        } else {
            token.push_back(c);
        }
    }
    // The last token may have no blank after it to trigger a flush.
    flush();
    return cmd;
}

}  // namespace lumora::instrument
