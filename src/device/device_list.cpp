/*
 * Turns a list of instruments into grid texts and the grid back into decisions. FillDeviceRows
 * writes the cells, and the later steps read wells, serial and owner out of them again, so they
 * all depend on the same column order. PlanConnect works out the interface index that
 * ConnectPlannedDevice then opens and records in the link's state.
 */
#include "device/device_list.h"

#include <cstdio>

#include "platform/winmsg.h"
#include "shell/text_lines.h"

namespace lumora {

std::string DeviceGridHex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(value));
    return text;
}

std::int64_t RowOwner(const DeviceListGrid& grid, int row) {
    if (row < 0 || row >= static_cast<int>(grid.Cells.size())) return 0;
    unsigned value = 0;
    const std::string text = TrimText(grid.Cells[row][5]);
    if (!ReadAnswerHex(text, value)) return 0;
    return value;
}

std::string ThisInstanceSerial(InstrumentLink& link) {
    // The 32-position instrument's serial lives in the state because it is learned by command; the
    // plate instrument reads its own from a descriptor.
    if (link.BulkDevice.IsOpen()) return link.State().DeviceSerial;
    if (link.Device.IsOpen()) return link.Device.Serial();
    return {};
}

int FillDeviceRows(DeviceListGrid& grid, const std::vector<DeviceLine>& lines, const std::string& ownSerial) {
    int select = 1;
    const int rows = static_cast<int>(grid.Cells.size());
    // Row 0 is the heading, so line i goes to row i + 1; of twelve lines, a ten-row grid shows
    // nine.
    for (int i = 0; i < static_cast<int>(lines.size()) && i + 1 < rows; ++i) {
        const DeviceLine& line = lines[i];
        // The owner is cut to 32 bits, the widest value RowOwner can read back from its cell.
        grid.Cells[i + 1] = {std::to_string(i + 1),
                             line.Serial,
                             std::to_string(line.Wells),
                             DeviceGridHex(line.ProductId & 0xFFFF),
                             DeviceGridHex(line.VendorId & 0xFFFF),
                             DeviceGridHex(static_cast<std::uint32_t>(line.OwnerWindow))};
        if (!ownSerial.empty() && line.Serial == ownSerial) select = i + 1;
    }
    return select;
}

DeviceSelection CheckDeviceSelection(const DeviceListGrid& grid, int row, std::int64_t self, int workStep,
                                     const std::function<bool(const std::string&)>& windowExists) {
    DeviceSelection result;
    if (row <= 0 || row >= static_cast<int>(grid.Cells.size())) return result;
    // One instance takes one instrument at a time: a row it owns anywhere in the grid turns OK off
    // for the free ones.
    bool mine = false;
    for (int r = 1; r < static_cast<int>(grid.Cells.size()); ++r)
        if (self != 0 && RowOwner(grid, r) == self) mine = true;
    if (TrimText(grid.Cells[row][0]).empty()) return result;
    const std::int64_t owner = RowOwner(grid, row);
    // Owner 0 is a free row. With self 0x500, an owner of 0x500 leaves OK off and offers
    // disconnecting unless workStep is 2, while 0x600 permits neither.
    result.Allowed = owner == 0 || owner == self;
    result.OkEnabled = owner == 0 && !mine;
    result.DisconnectEnabled = owner == self && self != 0 && workStep != 2;
    const std::string serial = TrimText(grid.Cells[row][1]);
    if (!serial.empty() && windowExists &&
        (windowExists("Tavrin " + serial) || windowExists("Lumora__PCR " + serial))) {
        // A window carrying the serial overrules the owner column, but DisconnectEnabled stays as
        // set above.
        result.Allowed = false;
        result.OkEnabled = false;
    }
    return result;
}

ConnectPlan PlanConnect(const DeviceListGrid& grid, int row) {
    ConnectPlan plan;
    if (row <= 0 || row >= static_cast<int>(grid.Cells.size())) return plan;
    plan.Serial = grid.Cells[row][1];
    // Well counts such as 96, 384, 48 and 192 do not contain "32", so a substring test is enough.
    plan.Kind = grid.Cells[row][2].find("32") != std::string::npos ? kDeviceType32 : 0;
    if (plan.Kind == 0) {
        // Counts from the first data row, which requires plate instruments to be listed above the
        // 32-position ones.
        plan.Index = row - 1;
        return plan;
    }
    int firstBulkRow = row;
    for (int r = 1; r < static_cast<int>(grid.Cells.size()); ++r) {
        if (grid.Cells[r][2].find("32") != std::string::npos) {
            firstBulkRow = r;
            break;
        }
    }
    // These are numbered from their own first row: with the first at row 3, row 4 gets index 1.
    // The rows between must be of the same kind.
    plan.Index = row - firstBulkRow;
    return plan;
}

bool ConnectPlannedDevice(InstrumentLink& link, const ConnectPlan& plan) {
    InstrumentState& state = link.State();
    if (plan.Kind == kDeviceType32) {
        if (link.BulkDevice.IsOpen()) link.BulkDevice.Close();
        if (!link.BulkDevice.Open(plan.Index)) {
            state.DeviceSerial.clear();
            state.BulkDeviceIndex = -1;
            return false;
        }
        std::string answer;
        if (!link.SendDeviceCommand("FSN", answer, kTargetBulk)) return false;
        state.DeviceSerial = answer;
        state.BulkDeviceIndex = plan.Index;
        return true;
    }
    // Reopening is skipped when the serial matches, so the running connection survives.
    if (link.Device.IsOpen() && link.Device.Serial() != TrimText(plan.Serial)) link.Device.Close();
    if (!link.Device.IsOpen()) link.Device.Open(plan.Index);
    if (!link.Device.IsOpen()) {
        state.DeviceSerial.clear();
        state.DeviceIndex = -1;
        return false;
    }
    state.DeviceSerial = link.Device.Serial();
    state.DeviceIndex = plan.Index;
    return true;
}

bool DisconnectRowDevice(InstrumentLink& link, const DeviceListGrid& grid, int row, std::int64_t self) {
    InstrumentState& state = link.State();
    if (row > 0 && row < static_cast<int>(grid.Cells.size()) && self != 0 && RowOwner(grid, row) == self) {
        const std::string serial = grid.Cells[row][1];
        if (link.Device.IsOpen() && link.Device.Serial() == serial) {
            std::string answer;
            // Has to go out before Close(), while the device can still take it.
            link.SendDeviceCommand("DSAV 0", answer, kTargetDisplaySave);
            link.Device.Close();
            state.DeviceSerial.clear();
            state.DeviceIndex = -1;
        }
        if (link.BulkDevice.IsOpen() && serial == state.DeviceSerial) {
            link.BulkDevice.Close();
            state.DeviceSerial.clear();
            state.DeviceIndex = -1;
        }
    }
    return !link.Device.IsOpen() && !link.BulkDevice.IsOpen();
}

bool SendToDeviceManager(const std::string& text) {
    try {
        const auto manager = platform::FindWindow("", kDeviceManagerCaption);
        if (manager == 0) return false;
        return platform::SendCopyData(manager, kDeviceManagerTag, 1, TextBlock(text)).Ok();
    } catch (const platform::WindowError&) {
        // A platform failure is reported like a missing window.
        return false;
    }
}

}  // namespace lumora
