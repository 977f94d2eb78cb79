// The device list's rules without its window: the grid filled from the server's device
// lines, which row this instance holds, whether a row may be chosen and which buttons it
// enables, and the connect and disconnect of the chosen instrument on the link.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "device/server_protocol.h"

namespace lumora {

inline constexpr int kDeviceGridRows = 10;  // the heading row and nine instruments
inline constexpr int kDeviceGridColumns = 6;

struct DeviceListGrid {
    std::vector<std::array<std::string, kDeviceGridColumns>> Cells =
        std::vector<std::array<std::string, kDeviceGridColumns>>(kDeviceGridRows);
    void Clear() { Cells.assign(kDeviceGridRows, {}); }
};

// "0x" and at least four upper-case hexadecimal digits.
std::string DeviceGridHex(std::uint64_t value);
// The owner window of a row read back from column 5 (hexadecimal, "0x" accepted); 0 when empty.
std::int64_t RowOwner(const DeviceListGrid& grid, int row);

// The serial of the instrument this instance holds: the 32-position one when its device is
// open, else the plate instrument's, else empty.
std::string ThisInstanceSerial(InstrumentLink& link);

// Writes the lines into rows 1 on (rows below the last line keep their texts; lines beyond
// the grid are not shown) and returns the row to select: the last whose serial is this
// instance's, else 1.
int FillDeviceRows(DeviceListGrid& grid, const std::vector<DeviceLine>& lines, const std::string& ownSerial);

struct DeviceSelection {
    bool Allowed = false;
    bool OkEnabled = false;
    bool DisconnectEnabled = false;
};
// Whether the row may be chosen and which buttons it enables. `windowExists` tells whether a
// top-level window of that caption exists (other programs that carry the serial).
DeviceSelection CheckDeviceSelection(const DeviceListGrid& grid, int row, std::int64_t self, int workStep,
                                     const std::function<bool(const std::string&)>& windowExists);

struct ConnectPlan {
    int Kind = 0;        // 0 a plate instrument, 2 the 32-position one
    int Index = -1;      // its interface index
    std::string Serial;  // column 1, as shown
};
ConnectPlan PlanConnect(const DeviceListGrid& grid, int row);

// Opens the planned instrument (the open plate instrument kept when it is the same) and sets
// DeviceSerial and the index; true when the caption is to carry the serial.
bool ConnectPlannedDevice(InstrumentLink& link, const ConnectPlan& plan);
// Closes the row's instrument when this window holds it; true when no device is open after.
bool DisconnectRowDevice(InstrumentLink& link, const DeviceListGrid& grid, int row, std::int64_t self);

// The outside device manager's window, found by its caption alone, and the fixed tag it
// expects in wParam. Sends "Kill <serial>" or "Check all Devices" (data kind 1, with its zero);
// nothing when the window does not exist.
inline constexpr const char* kDeviceManagerCaption = "Brennard";
inline constexpr std::int64_t kDeviceManagerTag = 0x4C44;
bool SendToDeviceManager(const std::string& text);

}  // namespace lumora
