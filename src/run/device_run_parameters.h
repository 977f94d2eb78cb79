// What a run needs to survive the program, kept under the instrument's own registry key
// "\Parameters_<serial>": the program's duration, and for the 32-position instrument (which has
// no memory card) the whole run protocol of its first 32 tubes and the run's result file.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"
#include "protocol/run_arrays.h"
#include "resultfile/protocol_card.h"

namespace lumora {

// Tubes and channels the key keeps.
inline constexpr int kStoredTubes = 32;

// The key of an instrument; empty for a serial that cannot name one.
std::string DeviceParametersKey(const std::string& serial);

// TMainForm::TubeEnableMask: bit i = PumpEnable of tube i, tubes 0..31.
int TubeEnableMask(const ProtocolArrays& arrays);

struct DeviceRunTexts {
    std::string Operator;
    std::string Comments;
    std::string RunResultPath;
};

// TMainForm::WriteDeviceParameters: every value in its order, then the protocol mirrored into
// the card image (comments and the records of tubes 0..31). A blank sample name is written as
// "-" and becomes "-" in the arrays too. False when the key cannot be opened or a value not
// written.
bool WriteDeviceParameters(platform::Registry& registry, const std::string& serial, ProtocolArrays& arrays,
                           const DeviceRunTexts& texts, bool resetLastSaved, ProtocolCopyMirror& mirror);

// TMainForm::ReadDeviceParameters. The comments and result path are taken when present (also
// when the protocol cannot be read); the protocol only when every value of it was read: a key
// without TYPE_ANALYSIS holds none (false, no problem), a value of the wrong kind or a list too
// short changes no array and is named in `problem`.
struct DeviceParametersRead {
    bool Ok = false;
    std::string Problem;
};
DeviceParametersRead ReadDeviceParameters(platform::Registry& registry, const std::string& serial,
                                          ProtocolArrays& arrays, DeviceRunTexts& texts, ProtocolCopyMirror& mirror);

// FullTimeProgram: written at a fresh start, read back by a continuation (registry errors give
// nothing).
bool WriteFullTimeProgram(platform::Registry& registry, const std::string& serial, int seconds);
std::optional<int> ReadFullTimeProgram(platform::Registry& registry, const std::string& serial);

}  // namespace lumora
