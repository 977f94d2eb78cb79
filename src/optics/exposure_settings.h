// The rules of the exposure settings form: the working exposures of every channel derived from
// the one typed, rebuilt with a ratio, the instrument's own well values of a trial picture, and
// the commands that store the exposures in the instrument.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "device/instrument_link.h"

namespace lumora {

// [exposure index][channel], ms.
using ExposureTable = std::array<std::array<int, 5>, 4>;

inline constexpr int kMaxExposureMs = 10000;
// The 32-position instrument counts exposures in steps of 40 ms.
inline constexpr int kExposureStep32 = 40;

// The exposure rows a kind uses and the ratio between them: 2 and trunc(expo_coef) on the plate
// instruments, 4 and 2 on the 32-position instrument.
struct ExposureRules {
    int Rows = 2;
    int Ratio = 5;
    bool Positions32 = false;
};
ExposureRules ExposureRulesOf(int deviceType, double expoCoef);

// The working table at show: row 0 as read, row r the read row r - 1 divided by the ratio (on
// the 32-position instrument Fam and Hex down to a multiple of 40, at least 40).
ExposureTable WorkingExposuresAtShow(const ExposureTable& initial, const ExposureRules& rules);
// A typed exposure: clamped to 0 to 10000 into row 0 of the channel, each further row the value
// divided by the ratio once more. Returns the value kept.
int SetTypedExposure(ExposureTable& table, int channel, int value, const ExposureRules& rules);
// Change_AllExpoClick: from the shown row, the rows after it divided by `ratio` one by one and
// the rows before it multiplied, each clamped to 1 to 10000.
void ChangeAllExposures(ExposureTable& table, int channel, int shownRow, double ratio);

// The instrument's own well values of the last picture: "FFD j" and a 512-byte block holding
// 96 values at byte 128, for every block of the plate (1; 4 on 384 wells; 2 on 192). Blocks
// that do not come leave their values 0.
std::vector<int> ReadDeviceWellValues(InstrumentLink& link, int deviceType);
int DeviceWellBlocks(int deviceType);

// The store of a plate instrument: "FCEXP c active row0 row1" in exposure units (unit 0.308
// ms, 0.154 with 640 x 480 optics) for the five channels, "FCEXP c 0 0 0" for a channel not
// fitted.
std::string PlateExposureCommand(int channel, int active, int row0Ms, int row1Ms, bool fitted, bool opticsV4);
// The 32-position instrument's store: "FEXP hex fam r" in steps of 40 ms for the four rows.
std::vector<std::string> ExposureCommands32(const ExposureTable& table);

// Sends the store; the message names what failed (each channel up to four tries, "FPSAVE" up
// to three; an answer without "Ok" is a failure). False when any part failed.
using ExposureStoreMessage = std::function<void(const std::string& text)>;
bool StoreExposures(InstrumentLink& link, const ExposureTable& table, const std::array<int, 5>& active,
                    int activeChannelMask, const ExposureStoreMessage& message);

}  // namespace lumora
