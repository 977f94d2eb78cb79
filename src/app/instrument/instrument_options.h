// Command line of lumora-instrument.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "instrument/plate_kind.h"

namespace lumora::instrument {

struct InstrumentOption {
    PlateKind kind = PlateKind::Wells96;
    bool opticsV4 = false;  // KIND ends in "v4": the 640 x 480 optics
    std::string serial;
    std::optional<std::filesystem::path> scenario;
};

struct FaultOption {
    std::string serial;
    std::string spec;
};

struct RemovalOption {
    std::string serial;
    double after = 0.0;  // real seconds
    double gone = 0.0;   // real seconds until it comes back; 0 = stays away
};

struct Options {
    std::vector<InstrumentOption> instruments;
    double clock = 1.0;
    std::optional<std::filesystem::path> scenario;
    std::uint64_t seed = 1;
    std::vector<FaultOption> faults;
    std::vector<RemovalOption> removals;
    std::optional<std::filesystem::path> control;  // none given: the default path
    bool noControl = false;
    bool help = false;
};

// Throws std::invalid_argument with a message for the user.
Options ParseOptions(int argc, char** argv);
std::string HelpText();

}  // namespace lumora::instrument
