/*
 * Turns scan records into the device lines for the protocol and the texts for the server's grid,
 * and derives an instrument's position count from its serial. The functions keep no state, and
 * list order is preserved throughout.
 */
#include "server/usb_info.h"

#include <cstdio>

#include "device/status_poll.h"

namespace lumora {

std::uint16_t WellsFromSerial(const std::string& serial) {
    // The main program derives its device type by the same rule.
    static constexpr std::uint16_t kWells[5] = {96, 384, 32, 48, 192};
    return kWells[DeviceTypeFromSerial(serial)];
}

std::vector<DeviceLine> DeviceLinesOf(const std::vector<USB_Info>& list) {
    std::vector<DeviceLine> lines;
    lines.reserve(list.size());
    for (const USB_Info& info : list)
        lines.push_back({info.Serial, info.Wells, info.ProductId, info.VendorId, info.OwnerWindow});
    return lines;
}

namespace {

std::string Hex(unsigned value, int digits) {
    char text[16];
    // The width pads with zeros but does not cut: 0x1322 with 4 digits gives "0x1322".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace

// The unsigned cast shows a negative handle as its bit pattern, so -1 reads "0xFFFFFFFF".
std::string OwnerWindowText(std::int32_t window) { return Hex(static_cast<std::uint32_t>(window), 8); }

std::vector<ServerGridRow> ServerGridTexts(const std::vector<USB_Info>& list) {
    std::vector<ServerGridRow> rows(kServerGridRows);
    // With 12 records, rows 1 to 9 are filled and the last three records are left out; with 2,
    // rows 3 to 9 stay empty.
    const std::size_t n = std::min<std::size_t>(list.size(), kServerGridRows - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const USB_Info& info = list[i];
        rows[i + 1] = {std::to_string(i + 1), info.Serial, std::to_string(info.Wells), Hex(info.ProductId, 4),
                       Hex(info.VendorId, 4), OwnerWindowText(info.OwnerWindow)};
    }
    return rows;
}

}  // namespace lumora
