/*
 * Works out each channel's exposure rows from one value and turns the finished table into text
 * commands for the instrument. The rules from ExposureRulesOf give the row count, the ratio and
 * the 40 ms rounding to WorkingExposuresAtShow and SetTypedExposure, which only change numbers in
 * memory. StoreExposures sends the table by one of two command builders, chosen by the device
 * type. ReadDeviceWellValues goes the other way and fetches well values block by block over the
 * same link.
 */
#include "optics/exposure_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/command_set.h"

namespace lumora {

namespace {

constexpr std::chrono::milliseconds kWellBlockTimeout{5000};

// Integer division drops the remainder, so 119 becomes 80; anything below 40 is lifted to 40, so
// even 0 gives 40.
int Round40(int ms) { return std::max(kExposureStep32, ms / kExposureStep32 * kExposureStep32); }

// A sent command counts only when its answer holds "Ok" somewhere, in exactly that case.
bool Answered(bool sent, const std::string& answer) { return sent && answer.find("Ok") != std::string::npos; }

}  // namespace

ExposureRules ExposureRulesOf(int deviceType, double expoCoef) {
    if (deviceType == 2) return {4, 2, true};
    // A ratio below 1 would not divide; the other-settings form keeps it positive.
    return {2, std::max(1, static_cast<int>(std::trunc(expoCoef))), false};
}

// Each row divides the initial row above it, not the working one, so roundings do not build up.
// With ratio 2 on the 32-position instrument, initial Fam rows 800, 300, 200 give 800, 400, 120
// (150 rounded) and 80 (100 rounded). Rows past rules.Rows stay 0.
ExposureTable WorkingExposuresAtShow(const ExposureTable& initial, const ExposureRules& rules) {
    ExposureTable working{};
    for (int c = 0; c < 5; ++c) {
        working[0][static_cast<std::size_t>(c)] = initial[0][static_cast<std::size_t>(c)];
        for (int r = 1; r < rules.Rows; ++r) {
            int v = initial[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)] / rules.Ratio;
            if (rules.Positions32 && c < 2) v = Round40(v);
            working[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v;
        }
    }
    return working;
}

// The further rows come from the kept value and a growing divisor, not from the row before. Fam
// 500 on the 32-position instrument gives 500, 240, 120, 40; row 0 itself is not rounded. A
// channel outside 0 to 4 returns 0 and leaves the table alone.
int SetTypedExposure(ExposureTable& table, int channel, int value, const ExposureRules& rules) {
    if (channel < 0 || channel > 4) return 0;
    const int kept = std::clamp(value, 0, kMaxExposureMs);
    const auto c = static_cast<std::size_t>(channel);
    table[0][c] = kept;
    double divisor = 1;
    for (int s = 1; s < rules.Rows; ++s) {
        divisor *= rules.Ratio;
        int v = static_cast<int>(std::trunc(kept / divisor));
        if (rules.Positions32 && channel < 2) v = Round40(v);
        table[static_cast<std::size_t>(s)][c] = v;
    }
    return kept;
}

// The running value stays a double and only the stored cell is truncated. From row 3 holding 3
// with ratio 1.5, the rows above become 4, 6 and 10; carrying truncated values would end at 9. A
// clamped value is carried on as clamped, and the shown row keeps its value.
void ChangeAllExposures(ExposureTable& table, int channel, int shownRow, double ratio) {
    if (channel < 0 || channel > 4 || shownRow < 0 || shownRow > 3 || ratio <= 0) return;
    const auto c = static_cast<std::size_t>(channel);
    const double base = table[static_cast<std::size_t>(shownRow)][c];
    double v = base;
    for (int r = shownRow + 1; r <= 3; ++r) {
        v = std::clamp(v / ratio, 1.0, static_cast<double>(kMaxExposureMs));
        table[static_cast<std::size_t>(r)][c] = static_cast<int>(v);
    }
    // The first loop left v at the last divided value, so the upward pass must start again from
    // the shown row.
    v = base;
    for (int r = shownRow - 1; r >= 0; --r) {
        v = std::clamp(v * ratio, 1.0, static_cast<double>(kMaxExposureMs));
        table[static_cast<std::size_t>(r)][c] = static_cast<int>(v);
    }
}

int DeviceWellBlocks(int deviceType) { return deviceType == 1 ? 4 : deviceType == 4 ? 2 : 1; }

std::vector<int> ReadDeviceWellValues(InstrumentLink& link, int deviceType) {
    const int blocks = DeviceWellBlocks(deviceType);
    std::vector<int> values(static_cast<std::size_t>(blocks) * 96, 0);
    for (int j = 0; j < blocks; ++j) {
        std::array<std::uint8_t, 512> block{};
        bool read = false;
        {
            // Held over both the command and its block, so that no other holder of this mutex can
            // send between them; the braces release it before the pause.
            std::lock_guard lock(link.CommandMutex);
            std::string answer;
            link.SendDeviceCommand("FFD " + std::to_string(j), answer, kTargetOptics);
            read = link.Device.BulkRead(block, kWellBlockTimeout);
        }
        if (read) {
            for (int w = 0; w < 96; ++w) {
                const std::size_t at = 128 + 2 * static_cast<std::size_t>(w);
                // Low byte first: bytes 0x34 0x12 give 4660. Block j fills the 96 values from j *
                // 96.
                values[static_cast<std::size_t>(j * 96 + w)] = block[at] | (block[at + 1] << 8);
            }
        }
        link.Pause(std::chrono::milliseconds(30));
    }
    return values;
}

std::string PlateExposureCommand(int channel, int active, int row0Ms, int row1Ms, bool fitted, bool opticsV4) {
    if (!fitted) return "FCEXP " + std::to_string(channel) + " 0 0 0";
    const double unit = opticsV4 ? 0.154 : 0.308;
    // Rounds down to whole units: 100 ms is 324 units of 0.308 ms or 649 units of 0.154 ms.
    const auto units = [unit](int ms) { return static_cast<long>(std::floor(ms / unit)); };
    return "FCEXP " + std::to_string(channel) + " " + std::to_string(active) + " " + std::to_string(units(row0Ms)) + " " +
           std::to_string(units(row1Ms));
}

std::vector<std::string> ExposureCommands32(const ExposureTable& t) {
    std::vector<std::string> commands;
    for (int r = 0; r < 4; ++r) {
        const auto& row = t[static_cast<std::size_t>(r)];
        // Channel 1 goes before channel 0, and the division drops part steps: 500 ms in channel 0
        // and 200 in channel 1 send "FEXP 5 12 0" for row 0.
        commands.push_back("FEXP " + std::to_string(row[1] / kExposureStep32) + " " + std::to_string(row[0] / kExposureStep32) +
                           " " + std::to_string(r));
    }
    return commands;
}

bool StoreExposures(InstrumentLink& link, const ExposureTable& table, const std::array<int, 5>& active,
                    int activeChannelMask, const ExposureStoreMessage& message) {
    if (link.MainFormState().DeviceType == 2) {
        // The 32-position instrument's answers say nothing about the store.
        for (const std::string& command : ExposureCommands32(table)) {
            std::string answer;
            link.SendDeviceCommand(command, answer, kTargetBulk);
        }
        return true;
    }
    const bool v4 = link.State().OpticsV4;
    bool failed = false;
    for (int c = 0; c < 5; ++c) {
        // Bit c of the mask marks channel c as fitted: a mask of 3 sends exposures for channels 0
        // and 1 and zeros for the other three.
        const std::string command = PlateExposureCommand(c, active[static_cast<std::size_t>(c)], table[0][static_cast<std::size_t>(c)],
                                                         table[1][static_cast<std::size_t>(c)], (activeChannelMask >> c) & 1, v4);
        std::string answer;
        bool sent = false;
        // Only a failed send is tried again; an answer without "Ok" ends the loop and counts as a
        // failure.
        for (int attempt = 0; attempt < 4 && !sent; ++attempt) sent = link.SendDeviceCommand(command, answer, kTargetOptics);
        if (!Answered(sent, answer)) failed = true;
    }
    // Shown once however many channels failed. FPSAVE is still sent afterwards, but the result
    // stays false.
    if (failed && message) message("Attention! Error during recording the coefficient of exposition(FCEXP)!");
    std::string answer;
    bool sent = false;
    for (int attempt = 0; attempt < 3 && !sent; ++attempt) sent = link.SendDeviceCommand("FPSAVE", answer, kTargetOptics);
    if (!Answered(sent, answer)) {
        if (message) message("Attention! Error during recording on SD card(FPSAVE)!");
        return false;
    }
    return !failed;
}

}  // namespace lumora
