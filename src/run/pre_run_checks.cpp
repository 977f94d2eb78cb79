/*
 * Checks the volume text and the program before a run and works out how long one optical
 * measurement lasts. ComputeMeasurementTiming only calculates: it adds up exposures and fixed
 * allowances in milliseconds and puts the FTIM commands into a MeasurementTiming. SetExposureTimes
 * then sends those commands and, where needed, puts the question, so the timing must be computed
 * first with the same device type.
 */
#include "run/pre_run_checks.h"

#include <cmath>

#include "device/command_set.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"

namespace lumora {

// After an optional sign each character must be a digit, so "35 ul" fails although it begins with
// a number. "+35" passes, while "-5" gets through the digit test and fails the range.
bool VolumeInRange(std::string_view text) {
    int v = 0;
    const std::string trimmed = TrimText(text);
    if (trimmed.empty() || !ScanLeadingInt(trimmed, v)) return false;
    for (char c : trimmed.substr(trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0))
        if (c < '0' || c > '9') return false;
    return v >= 10 && v <= 100;
}

// Text that is no number gives kDefaultVolume and 250 gives 100, but low values stay as they are:
// the 5 typed on the way to 50 is kept, and only VolumeInRange refuses it.
std::optional<int> VolumeAfterChange(std::string_view text) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty()) return std::nullopt;
    int v = 0;
    bool digits = ScanLeadingInt(trimmed, v);
    for (char c : trimmed.substr(trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0)) digits = digits && c >= '0' && c <= '9';
    if (!digits) return kDefaultVolume;
    return v > 100 ? 100 : v;
}

bool VolumeKeyPasses(char key) { return (key >= '0' && key <= '9') || key == '\b' || key == '\r'; }

bool ProgramFitsTests(const std::vector<std::string>& program, std::span<const std::int32_t> tubeTests, int tubeCount,
                      const TestTable& tests, int countTest) {
    std::string current;
    for (const auto& line : program) current += line + ";";
    for (int t = 0; t < tubeCount && t < static_cast<int>(tubeTests.size()); ++t) {
        const int test = tubeTests[static_cast<std::size_t>(t)];
        // A tube whose test index lies outside the table counts as having no test and is passed
        // over.
        if (test < 0 || test >= countTest) continue;
        const std::string& full = tests[test].Text_Program;
        const std::size_t start = full.find("XPRG ");
        // A test text without "XPRG " yields an empty string, which differs from any non-empty
        // program and so goes on to CompareProgramTexts.
        const std::string fromXprg = start == std::string::npos ? std::string() : full.substr(start);
        if (fromXprg == current) continue;
        return CompareProgramTexts(current, full);
    }
    return true;
}

MeasurementTiming ComputeMeasurementTiming(int deviceType, int channelMask, int testChannelMask, int repeats,
                                           const ExposureTableT& exposures, double opticsVersion, bool saveToSd,
                                           int shortestMeasuredLevel) {
    MeasurementTiming m;
    const bool bulk = deviceType == kDeviceType32;
    const int rows = std::min(repeats, 4);
    if (bulk) {
        m.Total = 500;
        for (int c = 0; c < 2; ++c) {
            m.Total += 1500;
            for (int r = 0; r < rows; ++r) m.Total += exposures[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] + 500;
        }
        m.Total += 4000;
        m.OfTests = m.Total;
        // The seconds are cut to a whole number before the multiplication. One repeat with
        // exposures of 1000 gives 500 + 2 * (1500 + 1500) + 4000 = 10500 ms, hence 10 * 32 = 320.
        m.Command = "+FTIM " + std::to_string(static_cast<long long>(std::trunc(m.Total / 1000)) * 32);
    } else {
        // The small tolerance lets a version of 1.2 pass even if its floating-point value lies
        // slightly below.
        const bool card = opticsVersion >= 1.2 - 1e-9 && saveToSd;
        for (int c = 0; c < 5; ++c) {
            if (!((channelMask >> c) & 1)) continue;
            double channel = 1000;
            for (int r = 0; r < rows; ++r)
                channel += exposures[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] + 500 + (card ? 1000 : 0);
            m.Total += channel;
            // testChannelMask holds four bits per channel, channelMask only one. Channels outside
            // channelMask were skipped above, so OfTests never counts a channel that Total lacks.
            if (((testChannelMask >> (4 * c)) & 0xF) != 0) m.OfTests += channel;
        }
        m.Total += 1000;
        m.OfTests += 1000;
        // Here the cut comes after the multiplication, so fractions of a second count: 3500 ms
        // gives 3.5 * 16 = 56.
        m.Command = "FTIM " + std::to_string(static_cast<long long>(std::trunc(m.Total / 1000 * 16)));
    }
    // One second is added even to a whole number: 3000 ms and 3500 ms both need 4.
    m.NeededSeconds = static_cast<int>(std::trunc(m.Total / 1000)) + 1;
    if (m.NeededSeconds > shortestMeasuredLevel) {
        m.LevelTooShort = true;
        m.LevelCommand = bulk ? "+FTIM " + std::to_string(shortestMeasuredLevel * 32)
                              : "FTIM " + std::to_string(shortestMeasuredLevel * 16);
        // For the bulk device OfTests equals Total, so a level that is too short always leads to
        // the question there.
        m.Ask = static_cast<int>(std::trunc(m.OfTests / 1000)) + 1 > shortestMeasuredLevel;
    }
    return m;
}

bool SetExposureTimes(InstrumentLink& link, int deviceType, int measurementCount, const MeasurementTiming& timing,
                      const std::function<bool(int neededSeconds)>& ask) {
    if (measurementCount == 0) return true;
    const int target = deviceType == kDeviceType32 ? kTargetBulk : kTargetThermal;
    std::string answer;
    link.SendDeviceCommand(timing.Command, answer, target);
    if (!timing.LevelTooShort) return true;
    link.SendDeviceCommand(timing.LevelCommand, answer, target);
    // An unset `ask` counts as consent. The level's command has already gone out by now, so a
    // refusal only changes the return value.
    return !timing.Ask || !ask || ask(timing.NeededSeconds);
}

}  // namespace lumora
