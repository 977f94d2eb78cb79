/*
 * Asks the optics controller for a memory-card block, reads it over the bulk pipe and lays it out
 * as numbered text lines. The bulk read follows only when the answer holds "Ok".
 */
#include "device/card_block_view.h"

#include <cstdint>
#include <cstdio>

namespace lumora {

CardBlockRead ReadCardBlock(InstrumentLink& link, const std::string& numbers, DeviceBlock& block) {
    std::lock_guard lock(link.CommandMutex);
    std::string answer;
    link.SendDeviceCommand("FDB " + numbers, answer, kTargetOptics);
    if (!AnswerHasOk(answer)) return CardBlockRead::Refused;
    return link.Device.BulkRead(block, BlockTransfers::kBulkTimeout) ? CardBlockRead::Ok : CardBlockRead::ReadFailed;
}

std::vector<std::string> CardBlockLines(const DeviceBlock& block, bool hex) {
    std::vector<std::string> lines;
    for (int line = 1; line <= 32; ++line) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d.    ", line);
        std::string out = text;
        for (int i = 8 * (line - 1); i < 8 * line; ++i) {
            const auto at = static_cast<std::size_t>(2 * i);
            const auto value = static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
            if (hex) std::snprintf(text, sizeof text, "%8x ", static_cast<unsigned>(static_cast<std::int32_t>(value)));
            else std::snprintf(text, sizeof text, "%8d ", value);
            out += text;
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

}  // namespace lumora
