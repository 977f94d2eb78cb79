/*
 * Turns device lines and owner replies into text and back, and prepares that text for a window
 * message. A sender passes the built text through TextBlock, which adds the ending zero; a
 * receiver cuts at that zero with ReceivedText before it parses. The parsers are lenient: an
 * unreadable number does not reject the text.
 */
#include "device/server_protocol.h"

#include <charconv>

#include "shell/text_lines.h"

namespace lumora {

namespace {

// Splits a line at blanks and tabs, as "%s %d %d %d %d" reads it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number. For "96x" from_chars stores 96 before the result turns false,
// so ParseOwnerReply sets its fields back to 0 on failure. The plus sign is dropped first because
// from_chars does not accept one.
template <typename T>
bool ReadNumber(std::string_view word, T& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::string BuildDeviceLines(const std::vector<DeviceLine>& lines) {
    std::string text;
    for (const DeviceLine& line : lines) {
        text += line.Serial;
        text += ' ' + std::to_string(line.Wells) + ' ' + std::to_string(line.ProductId) + ' ' +
                std::to_string(line.VendorId) + ' ' + std::to_string(line.OwnerWindow) + "\r\n";
    }
    return text;
}

std::vector<DeviceLine> ParseDeviceLines(std::string_view text) {
    std::vector<DeviceLine> result;
    for (const std::string& raw : SplitLines(text)) {
        const auto words = Words(raw);
        DeviceLine line;
        if (!words.empty()) line.Serial = std::string(words[0].substr(0, kDeviceLineSerialChars));
        unsigned* fields[3] = {&line.Wells, &line.ProductId, &line.VendorId};
        std::size_t i = 1;
        // The loop stops at the first missing or unreadable word, and i reaches 4 only after three
        // good numbers, so the owner is never read from a broken line. "SN1 96 x 7 5" gives 96
        // wells and leaves the other numbers 0.
        for (; i < 4 && i < words.size(); ++i) {
            if (!ReadNumber(words[i], *fields[i - 1])) break;
        }
        if (i == 4 && words.size() > 4) ReadNumber(words[4], line.OwnerWindow);
        result.push_back(std::move(line));
    }
    return result;
}

std::string BuildOwnerReply(const OwnerReply& reply) {
    return reply.Serial + "\r\n" + std::to_string(reply.Window) + "\r\n" + std::to_string(reply.State) + "\r\n";
}

std::optional<OwnerReply> ParseOwnerReply(std::string_view text) {
    const auto lines = SplitLines(text);
    if (lines.empty()) return std::nullopt;
    OwnerReply reply;
    reply.Serial = lines[0];
    if (lines.size() > 1) {
        const std::string window = TrimText(lines[1]);
        if (!ReadNumber(std::string_view(window), reply.Window)) reply.Window = 0;
    }
    if (lines.size() > 2) {
        const std::string state = TrimText(lines[2]);
        if (!ReadNumber(std::string_view(state), reply.State)) reply.State = 0;
    }
    return reply;
}

std::string ReceivedText(std::string_view data) {
    const std::size_t zero = data.find('\0');
    // The cut at the zero comes before the length bound, so bytes behind the terminator are never
    // kept.
    if (zero != std::string_view::npos) data = data.substr(0, zero);
    return std::string(data.substr(0, kMaxServerTextBytes));
}

std::string TextBlock(std::string_view text) {
    std::string block(text);
    block.push_back('\0');
    return block;
}

}  // namespace lumora
