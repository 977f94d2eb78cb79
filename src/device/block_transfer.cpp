/*
 * Moves 512-byte blocks to and from the optics by pairing a text command with a bulk transfer.
 * ReadBlock sends its command first and then takes the block; WriteDeviceBlock sends the block
 * first and then the command that stores it. Both hold the link's command mutex for the whole
 * pair, retries and pauses included.
 */
#include "device/block_transfer.h"

namespace lumora {

using std::chrono::milliseconds;

void BlockTransfers::PowerCycleCard() {
    std::string answer;
    link_.SendDeviceCommand("FSDP 0", answer, kTargetOptics);
    link_.Pause(milliseconds(300));
    link_.SendDeviceCommand("FSDP 1", answer, kTargetOptics);
    link_.Pause(milliseconds(300));
}

bool BlockTransfers::SendBlockCommand(const std::string& command, int target) {
    int value = -1;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        std::string answer;
        const bool ok = link_.SendDeviceCommand(command, answer, target);
        ReadAnswerInt(answer, value);
        // The card is restarted only when the fifth send went through and the value is still
        // negative; a fifth send that failed leaves the card alone. At worst the command goes out
        // six times.
        if (attempt == 5 && ok && value < 0) {
            PowerCycleCard();
            answer.clear();
            link_.SendDeviceCommand(command, answer, target);
            ReadAnswerInt(answer, value);
        }
        if (value >= 0) return true;
        link_.Pause(milliseconds(300));
    }
    return false;
}

bool BlockTransfers::ReadDeviceBlock(std::span<std::uint8_t, kDeviceBlockSize> buffer, int tries) {
    // A count of 0 or less still reads once. The abort and the command follow the last failed read
    // too.
    for (int read = 1; read <= std::max(tries, 1); ++read) {
        if (link_.Device.BulkRead(buffer, kBulkTimeout)) return true;
        link_.Pause(milliseconds(100));
        link_.Device.AbortReadPipe();
        std::string answer;
        link_.SendDeviceCommand("CEV 2", answer, kTargetOptics);
        link_.Pause(milliseconds(100));
    }
    return false;
}

bool BlockTransfers::WriteDeviceBlock(std::span<const std::uint8_t, kDeviceBlockSize> block,
                                      const std::string& storeCommand) {
    std::lock_guard lock(link_.CommandMutex);
    int value = 0;
    int stores = 0;
    int writes = 0;
    bool stored = false;
    for (;;) {
        ++writes;
        if (!link_.Device.BulkWrite(block, kBulkTimeout)) {
            link_.Pause(milliseconds(100));
            link_.Device.AbortWritePipe();
            // Writes are counted over the whole call, stores included: after two refused stores a
            // failing third write ends it.
            if (writes <= 2) continue;
            return false;
        }
        ++stores;
        std::string answer;
        stored = link_.SendDeviceCommand(storeCommand, answer, kTargetOptics);
        ReadAnswerInt(answer, value);
        // The card restarts after a third refusal, and the block is written again before the
        // fourth and last store.
        if (stores == 3 && stored && value < 0) PowerCycleCard();
        if ((stored && value >= 0) || stores == 4) break;
        link_.Pause(milliseconds(100));
    }
    return stored && value >= 0;
}

bool BlockTransfers::ReadBlock(const std::string& readCommand, std::span<std::uint8_t, kDeviceBlockSize> buffer,
                               int tries) {
    std::lock_guard lock(link_.CommandMutex);
    return SendBlockCommand(readCommand, kTargetOptics) && ReadDeviceBlock(buffer, tries);
}

}  // namespace lumora
