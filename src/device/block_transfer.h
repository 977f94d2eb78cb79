// The 512-byte block transfers of the plate instruments' memory card and compensation
// tables: the block command with its retries and card power cycle, the bulk read and the
// bulk write with its store command.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "device/instrument_link.h"

namespace lumora {

inline constexpr std::size_t kDeviceBlockSize = 512;
using DeviceBlock = std::array<std::uint8_t, kDeviceBlockSize>;

class BlockTransfers {
public:
    static constexpr std::chrono::milliseconds kBulkTimeout{5000};

    explicit BlockTransfers(InstrumentLink& link) : link_(link) {}

    // Sends a block command until it is accepted (a number of 0 or more at the start of the
    // answer): 5 tries 300 ms apart, the card powered off and on before one more send when
    // the fifth answer is negative.
    bool SendBlockCommand(const std::string& command, int target);
    // Reads one block from the bulk pipe; after a failed read the pipe is aborted and the
    // optics told "CEV 2" before the next of `tries` reads.
    bool ReadDeviceBlock(std::span<std::uint8_t, kDeviceBlockSize> buffer, int tries);
    // Writes one block and stores it with the store command (up to 3 writes and 4 stores).
    bool WriteDeviceBlock(std::span<const std::uint8_t, kDeviceBlockSize> block, const std::string& storeCommand);

    // A read command to the optics and its block, under one hold of the command mutex, so
    // that no other thread's exchange comes between the command and the bulk read.
    bool ReadBlock(const std::string& readCommand, std::span<std::uint8_t, kDeviceBlockSize> buffer, int tries = 2);

    // "FSDP 0", 300 ms, "FSDP 1", 300 ms.
    void PowerCycleCard();

private:
    InstrumentLink& link_;
};

}  // namespace lumora
