// The instrument link over a scripted plate or 32-position instrument, for the run's tests:
// the link on its own state with pauses that only count, and helpers for the blocks and the
// commands the instrument saw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "device/instrument_link.h"
#include "device/scripted_usb.h"

namespace lumora::test {

inline void Put16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A plate instrument's measurement block of one part, readings from `reading(exposure, well)`.
template <class Reading>
Bytes MeasureBlock(int kind, int channel, Reading reading) {
    Bytes b(512, 0);
    Put16(b, 2, 0x5678);
    Put16(b, 10, kind);
    Put16(b, 16, channel);
    for (int n = 0; n < 2; ++n)
        for (int w = 0; w < 96; ++w) Put16(b, 128 + 2 * (n * 96 + w), reading(n, w));
    return b;
}

struct ScriptedLink {
    explicit ScriptedLink(std::string_view interfaceClass) : unit(driver.Add(interfaceClass)) {}
    ScriptedUsbDriver driver;
    std::shared_ptr<ScriptedUsbDevice> unit;
    PauseRecorder pauses;
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, pauses.Function(), form, state};

    // Command lines sent that begin with `prefix`.
    int Sent(const std::string& prefix) {
        const auto commands = unit->Commands();
        return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

}  // namespace lumora::test
