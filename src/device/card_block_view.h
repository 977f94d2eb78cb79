// The memory-card block viewer's reading: "FDB" with the three numbers the user typed
// (measurement, channel, part) to the optics controller, the 512-byte block from the bulk
// input, and its listing as 32 lines of eight 16-bit numbers in decimal or hexadecimal.
#pragma once

#include <string>
#include <vector>

#include "device/block_transfer.h"

namespace lumora {

enum class CardBlockRead {
    Ok,
    Refused,     // the answer holds no "Ok"
    ReadFailed,  // the block did not come
};

// Longest text of the three numbers: "FDB " and they fill one command line.
inline constexpr std::size_t kCardBlockNumbersLength = kMaxCommandLength - 4;

// Sends "FDB " + numbers and reads the block (one read, 5000 ms) under one hold of the
// command mutex, so that no other exchange comes between the two.
CardBlockRead ReadCardBlock(InstrumentLink& link, const std::string& numbers, DeviceBlock& block);

// The block as 256 signed 16-bit numbers, eight a line: "%2d." and four blanks, then each
// number as "%8d" (or "%8x", a negative one as its 32-bit two's complement) and a blank.
std::vector<std::string> CardBlockLines(const DeviceBlock& block, bool hex);

}  // namespace lumora
