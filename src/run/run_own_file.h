// The header a run's start wrote into its result file, read back for that run where the
// instrument's stored protocol (the memory card's copy, or the 32-position instrument's registry
// copy) gives only part of it: a run taken over by another window, and the last run read from
// the instrument. The stored protocol keeps sample names cut short, no concentrations, no
// analysis kind, no date and no additional-standards file, and a block or value that cannot be
// read gives nothing at all; the run's own file holds all of it. A file is taken as the run's
// only when what the store did give agrees with it.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/run_arrays.h"
#include "resultfile/result_file_model.h"

namespace lumora {

struct CardReadBack;

// What the stored protocol gave of a run, to be held against a result file.
struct StoredProtocolGiven {
    // The tubes whose records came, and the form the store keeps a sample name in.
    std::array<bool, kProtocolCapacity> Tubes{};
    std::function<std::string(const std::string&)> StoredName;
    // The protocol number and the plate bar code, as the store keeps them, when they came.
    std::optional<std::string> Number;
    std::optional<std::string> PlateBarcode;
};

// What the memory card's read gave (header, preferences and sample blocks).
StoredProtocolGiven GivenByCard(const CardReadBack& back, const ProtocolArrays& arrays);
// What the registry copy gave: the 32 stored tubes when its protocol was read, else nothing.
StoredProtocolGiven GivenByRegistry(bool protocolRead);

// A file that may be the run's: `named` when the stored protocol names it as the run's file.
struct RunFileCandidate {
    std::filesystem::path File;
    bool Named = false;
};

struct RunOwnFile {
    std::filesystem::path File;
    ResultFileContent Content;  // the sections above the measurements
};

// The first candidate that is the run's own result file: it reads as a result file of the
// plate of `deviceType` with its tubes, names no other instrument than `serial`, and every
// tube, the number and the bar code the store gave agree with it; a candidate the store does
// not name must also agree on something the store gave.
std::optional<RunOwnFile> FindRunOwnFile(const std::vector<RunFileCandidate>& candidates, int deviceType,
                                         const std::string& serial, const ProtocolArrays& arrays,
                                         const StoredProtocolGiven& given);

// The run's protocol from its file: every tube below `tubeCount` (name, type, roles, number,
// row word, colour, test, code and concentrations), the analysis kind and the number, the number
// and the bar code the store gave kept where they are the longer (the card keeps nine bytes of
// the number, the file's line its first word); the bar code and the comments (lines joined by
// line breaks) to take with it.
struct RunFileTexts {
    std::string PlateBarcode;
    std::string Comments;
};
RunFileTexts TakeRunFromOwnFile(const ResultFileContent& file, const StoredProtocolGiven& given, ProtocolArrays& arrays,
                                int tubeCount);

// True when a used tube below `tubeCount` is a standard.
bool ProtocolHasStandards(const ProtocolArrays& arrays, int tubeCount);

}  // namespace lumora
