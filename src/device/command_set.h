// The instrument's command vocabulary as the link uses it: controller targets, the "+" form
// of the 32-position instrument's thermal commands, card block commands and answer readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora {

inline constexpr int kTargetBulk = -1;      // the 32-position instrument
inline constexpr int kTargetOptics = 2;
inline constexpr int kTargetThermal = 3;
inline constexpr int kTargetMotor = 4;      // tube-block drive and lid
inline constexpr int kTargetDisplay = 5;
inline constexpr int kTargetDisplaySave = 6;  // the display controller as well

// Device type of the 32-position instrument; 48 and 192-well instruments have no display.
inline constexpr int kDeviceType32 = 2;
inline constexpr int kDeviceType48 = 3;
inline constexpr int kDeviceType192 = 4;

// The longest command line a controller takes: the channel's 64-byte buffer holds the line
// and its terminating zero, the 32-position instrument's packet the line and its carriage
// return.
inline constexpr std::size_t kMaxCommandLength = 63;

struct DeviceCommand {
    std::string text;
    int target = kTargetThermal;
};

// A thermal-controller command for the connected kind: "+" in front and target -1 on the
// 32-position instrument, else the word as it is to target 3.
DeviceCommand ThermalCommand(int deviceType, std::string_view command);

// Memory-card block commands of the optics controller: "FSDR "/"FSDW " below optics version
// 1.19, "PRDS "/"PWRS " from 1.19, each followed by the block number.
std::string CardReadCommand(double opticsVersion, int block);
std::string CardStoreCommand(double opticsVersion, int block);
// Compensation-table blocks: "CRDS "/"CWRS " followed by the block number.
std::string TableReadCommand(int block);
std::string TableStoreCommand(int block);

// The decimal number at the start of an answer ("%d"); false (value untouched) when none.
bool ReadAnswerInt(std::string_view answer, int& value);
// The hexadecimal number at the start of an answer ("%x"); false (value untouched) when none.
bool ReadAnswerHex(std::string_view answer, unsigned& value);
// "Ok" tested: the caller only checks that the answer contains "Ok".
bool AnswerHasOk(std::string_view answer);
// A run-state answer beginning with "*": the thermal controller is not ready.
bool AnswerNotReady(std::string_view answer);
// A block command is accepted when the number at the start of its answer is 0 or more.
bool BlockCommandAccepted(std::string_view answer);

}  // namespace lumora
