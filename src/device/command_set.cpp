/*
 * Builds command texts and interprets answers with plain functions that keep no state and send
 * nothing. The instrument kind or the optics version picks the wording, and the readers turn an
 * answer into a number or a yes or no.
 */
#include "device/command_set.h"

#include <cctype>
#include <climits>

#include "shell/text_lines.h"

namespace lumora {

DeviceCommand ThermalCommand(int deviceType, std::string_view command) {
    if (deviceType == kDeviceType32) {
        std::string text(1, '+');
        text.append(command);
        return {text, kTargetBulk};
    }
    return {std::string(command), kTargetThermal};
}

namespace {

// The small margin keeps a version that floating-point rounding left just under 1.19 on the newer
// side, while 1.18 stays on the older.
bool FromVersion119(double opticsVersion) { return opticsVersion >= 1.19 - 1e-9; }

}  // namespace

std::string CardReadCommand(double opticsVersion, int block) {
    std::string text = FromVersion119(opticsVersion) ? "PRDS " : "FSDR ";
    return text.append(std::to_string(block));
}

std::string CardStoreCommand(double opticsVersion, int block) {
    std::string text = FromVersion119(opticsVersion) ? "PWRS " : "FSDW ";
    return text.append(std::to_string(block));
}

std::string TableReadCommand(int block) { return "CRDS " + std::to_string(block); }
std::string TableStoreCommand(int block) { return "CWRS " + std::to_string(block); }

bool ReadAnswerInt(std::string_view answer, int& value) { return ScanLeadingInt(answer, value); }

bool ReadAnswerHex(std::string_view answer, unsigned& value) {
    std::size_t i = 0;
    while (i < answer.size() && std::isspace(static_cast<unsigned char>(answer[i]))) ++i;
    // The prefix is skipped only when a digit follows, so "0x1F" gives 31 and a bare "0x" gives 0
    // from its first character.
    if (i + 1 < answer.size() && answer[i] == '0' && (answer[i + 1] == 'x' || answer[i + 1] == 'X') &&
        i + 2 < answer.size() && std::isxdigit(static_cast<unsigned char>(answer[i + 2])))
        i += 2;
    unsigned long long v = 0;
    bool any = false;
    for (; i < answer.size() && std::isxdigit(static_cast<unsigned char>(answer[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Holding v at the limit keeps the next multiplication by 16 within 64 bits, so an
        // overlarge number ends at UINT_MAX instead of wrapping.
        if (v > UINT_MAX) v = UINT_MAX;
        any = true;
    }
    if (any) value = static_cast<unsigned>(v);
    return any;
}

bool AnswerHasOk(std::string_view answer) { return answer.find("Ok") != std::string_view::npos; }

bool AnswerNotReady(std::string_view answer) { return !answer.empty() && answer[0] == '*'; }

bool BlockCommandAccepted(std::string_view answer) {
    // An answer without a leading number counts as refused, just as "-1" does.
    int value = -1;
    return ReadAnswerInt(answer, value) && value >= 0;
}

}  // namespace lumora
