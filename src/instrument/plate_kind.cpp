/*
 * Looks up what depends on the plate kind: geometry, device type, names, serials and the split of
 * a plate into parts. The functions keep no state. CheckSerial ties a serial to its kind through
 * the second character, and the default serials have to pass that same check.
 */
#include "instrument/plate_kind.h"

namespace lumora::instrument {

PlateGeometry GeometryOf(PlateKind kind) {
    switch (kind) {
    case PlateKind::Wells96: return {8, 12};
    case PlateKind::Wells384: return {16, 24};
    case PlateKind::Positions32: return {4, 8};
    case PlateKind::Wells48: return {6, 8};
    case PlateKind::Wells192: return {12, 16};
    }
    // Reached only by a value outside the enum, which is treated as a 96-well plate.
    return {8, 12};
}

// The cast works because the enumerators carry the device type numbers; renumbering them changes
// what is reported.
int DeviceTypeOf(PlateKind kind) { return static_cast<int>(kind); }

bool IsPlateInstrument(PlateKind kind) { return kind != PlateKind::Positions32; }

std::optional<PlateKind> ParsePlateKind(std::string_view text) {
    if (text == "96") return PlateKind::Wells96;
    if (text == "384") return PlateKind::Wells384;
    if (text == "32") return PlateKind::Positions32;
    if (text == "48") return PlateKind::Wells48;
    if (text == "192") return PlateKind::Wells192;
    return std::nullopt;
}

std::string PlateKindName(PlateKind kind) {
    switch (kind) {
    case PlateKind::Wells96: return "96";
    case PlateKind::Wells384: return "384";
    case PlateKind::Positions32: return "32";
    case PlateKind::Wells48: return "48";
    case PlateKind::Wells192: return "192";
    }
    return "96";
}

namespace {

// The result 0 is the null character, not the digit '0', and means that the kind asks for no
// particular second character.
char KindDigit(PlateKind kind) {
    switch (kind) {
    case PlateKind::Wells384: return '6';
    case PlateKind::Wells48: return '7';
    case PlateKind::Wells192: return '8';
    default: return 0;
    }
}

}  // namespace

std::string CheckSerial(PlateKind kind, const std::string& serial) {
    if (serial.empty()) return "the serial is empty";
    for (const char c : serial) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        // The serial names the instrument's folder and socket, so it stays a plain name.
        if (!ok) return "the serial \"" + serial + "\" may hold only letters, digits, '-' and '_'";
    }
    // The 32-position instrument has no second-character rule, so even a one-character serial
    // passes.
    if (!IsPlateInstrument(kind)) {
        if (serial.size() > 32) return "the serial \"" + serial + "\" is longer than 32 characters";
        return {};
    }
    if (serial.size() > 8) {
        return "the serial \"" + serial + "\" is longer than the 8 characters a plate instrument reports";
    }
    // Without this test a one-character serial would pass as a 96-well one, because serial[1]
    // would be the terminating null, which is none of the digits refused below.
    if (serial.size() < 2) return "the serial \"" + serial + "\" is shorter than 2 characters";
    const char second = serial[1];
    const char want = KindDigit(kind);
    if (want != 0 && second != want) {
        return "the serial \"" + serial + "\" does not name a " + PlateKindName(kind) +
               "-well instrument: its second character must be " + std::string(1, want);
    }
    // A 96-well serial is recognised by elimination: L5000001 passes, while L6000001 is refused
    // because it reads as a 384-well one.
    if (want == 0 && (second == '6' || second == '7' || second == '8')) {
        return "the serial \"" + serial + "\" does not name a 96-well instrument: its second character must not be 6, 7 or 8";
    }
    return {};
}

std::string DefaultSerial(PlateKind kind) {
    switch (kind) {
    case PlateKind::Wells96: return "L5000001";
    case PlateKind::Wells384: return "L6000001";
    case PlateKind::Positions32: return "W2000001";
    case PlateKind::Wells48: return "L7000001";
    case PlateKind::Wells192: return "L8000001";
    }
    return "L5000001";
}

// Parts times WellsPerPart covers the plate exactly on plate instruments, such as 4 x 96 = 384 or
// 1 x 48 = 48. The 32-position instrument gets one part of 96, more than its tubes.
int PartsPerPlate(PlateKind kind) {
    switch (kind) {
    case PlateKind::Wells384: return 4;
    case PlateKind::Wells192: return 2;
    default: return 1;
    }
}

int WellsPerPart(PlateKind kind) { return kind == PlateKind::Wells48 ? 48 : 96; }

}  // namespace lumora::instrument
