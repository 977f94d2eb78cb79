// The mechanical initialisation of the instrument that the initialisation wait dialog drives:
// "VINIT", "HINIT" and "FINIT" to the drive controller, each followed by busy polls, and
// "SPL 1" to the thermal controller at the end in every case.
#pragma once

#include <functional>
#include <string>

#include "device/instrument_link.h"

namespace lumora {

// Polls a command may take ("MBUSY" every fifth tick of 100 ms): the 150th poll ends it.
inline constexpr int kDriveInitPolls = 150;

struct DriveInitHooks {
    // Every tick of 100 ms, counted from the start (the dialog draws frame tick mod 9).
    std::function<void(int tick)> Tick;
    // The unreadable busy answer's box (empty caption, error icon).
    std::function<void(const std::string& text)> ShowError;
};

// InitOk: true when every command reported done in time.
bool InitialiseDrive(InstrumentLink& link, const std::string& errorText, const DriveInitHooks& hooks);

}  // namespace lumora
