/*
 * Maps instrument kinds to result-file extensions and tube counts and back, and supplies the
 * starting values of the result model: empty tubes, dye names and the default spectral table. The
 * lookups from a kind fall back to the 96-tube plate for an unlisted value, while those towards a
 * kind return nothing, so a caller can tell an unknown file or count from a known one.
 */
#include "resultfile/result_file_model.h"

#include <filesystem>

#include "resultfile/result_file_text.h"
#include "testdefs/test_kinds.h"

namespace lumora {

std::string_view ResultExtension(int deviceType) {
    switch (deviceType) {
        case DeviceKind::Plate384: return ".384";
        case DeviceKind::Positions32: return ".r32";
        case DeviceKind::Plate48: return ".r48";
        case DeviceKind::Plate192: return ".192";
        default: return ".r96";
    }
}

// The match is exact, dot and case included, so ".R96" gives nothing. Two extensions lead to
// Positions32, but ResultExtension gives only ".r32" back for it.
std::optional<int> DeviceTypeOfExtension(std::string_view extension) {
    if (extension == ".384") return DeviceKind::Plate384;
    if (extension == ".r96") return DeviceKind::Plate96;
    if (extension == ".rlm" || extension == ".r32") return DeviceKind::Positions32;
    if (extension == ".r48") return DeviceKind::Plate48;
    if (extension == ".192") return DeviceKind::Plate192;
    return std::nullopt;
}

// Only the last extension counts: "run.1.r96" is looked up as ".r96", and a path without one gives
// nothing.
std::optional<int> DeviceTypeOfPath(std::string_view path) {
    return DeviceTypeOfExtension(std::filesystem::path(std::string(path)).extension().string());
}

// Trying the listed kinds through TubeCountOfDevice keeps the two directions in step; 48 gives
// Plate48, 100 gives nothing. A new kind has to be added to this list as well as to the switch.
std::optional<int> DeviceTypeOfTubeCount(int tubes) {
    for (const int kind : {DeviceKind::Plate96, DeviceKind::Plate384, DeviceKind::Positions32, DeviceKind::Plate48,
                           DeviceKind::Plate192})
        if (TubeCountOfDevice(kind) == tubes) return kind;
    return std::nullopt;
}

int TubeCountOfDevice(int deviceType) {
    switch (deviceType) {
        case DeviceKind::Plate384: return 384;
        case DeviceKind::Positions32: return 32;
        case DeviceKind::Plate48: return 48;
        case DeviceKind::Plate192: return 192;
        default: return 96;
    }
}

ResultTubes::ResultTubes() {
    // Zero is a valid test index, so a tube without a test needs -1.
    Test.fill(-1);
    Name.fill("-");
}

bool KindHasTubeCode(int kind) {
    switch (kind) {
        case TestKind::Biocenose:
        case TestKind::QualityPackage:
        case TestKind::Immunity:
        case TestKind::CpAll:
        case TestKind::CpAllMy:
        case TestKind::Rhd:
        case TestKind::Gender:
        case TestKind::Hpv:
        case TestKind::Azf:
        case TestKind::Hla:
        case TestKind::HlaDq:
            return true;
        default:
            return false;
    }
}

std::string_view ChannelDyeName(int channel) {
    static constexpr std::string_view names[] = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    // An index outside 0 to 4 gives an empty view; the names are static, so a returned view stays
    // valid after the call.
    return channel >= 0 && channel < 5 ? names[channel] : std::string_view{};
}

SpectralTableList DefaultSpectralTable() {
    // One entry per named slot of the default dye names, in slot order: the seven dyes Fam;
    // Hex, R6G; Rox, R610; Cy5; Cy5.5, each seen in its own channel only.
    SpectralTableList table;
    const DyeNameTable names = DefaultDyeNames();
    for (int slot = 0; slot < kResultChannels * 16; ++slot) {
        // Each channel owns 16 consecutive slots: slot 17 is channel 1, position 1.
        const int c = slot / 16;
        const std::string& name = names[static_cast<std::size_t>(c)][static_cast<std::size_t>(slot % 16)];
        // Slots with a blank name add no entry, so an entry's index in the table is not its slot
        // number.
        if (TrimView(name).empty()) continue;
        CORRELATION_CROSSTALK entry;
        entry.Name = name;
        entry.Channel = c;
        entry.Coefficients[static_cast<std::size_t>(c)] = 1.0;
        table.push_back(entry);
    }
    return table;
}

}  // namespace lumora
