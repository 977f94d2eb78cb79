// The device server's record of one instrument found by a scan, the instrument kind rule by
// serial, and the texts of the server window's grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/server_protocol.h"

namespace lumora {

struct USB_Info {
    // The device path this process had open while it read the record; for display only.
    std::string Handle;
    std::string Serial;
    std::uint16_t ProductId = 0;
    std::uint16_t VendorId = 0;
    std::int32_t OwnerWindow = 0;  // the main window that holds the instrument, 0 nobody
    std::uint16_t Wells = 96;
};

// The 32-position instrument's fixed ids.
inline constexpr std::uint16_t kBulkProductId = 0x1322;
inline constexpr std::uint16_t kBulkVendorId = 0xF055;

// Positions of a plate instrument by the second character of its serial: "6" 384, "7" 48,
// "8" 192, anything else (a serial shorter than two characters too) 96.
std::uint16_t WellsFromSerial(const std::string& serial);

// The device lines of the records, in list order.
std::vector<DeviceLine> DeviceLinesOf(const std::vector<USB_Info>& list);

// The server window's grid: 10 rows of 6 columns, row 0 without headings. Rows 1 to 9 show
// the first nine records: number, serial, positions, product and vendor id ("0x" and four
// upper-case hex digits), owner window ("0x" and eight).
inline constexpr int kServerGridRows = 10;
inline constexpr int kServerGridColumns = 6;
using ServerGridRow = std::array<std::string, kServerGridColumns>;
std::vector<ServerGridRow> ServerGridTexts(const std::vector<USB_Info>& list);
std::string OwnerWindowText(std::int32_t window);

}  // namespace lumora
