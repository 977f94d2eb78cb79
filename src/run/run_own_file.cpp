/*
 * Finds the result file that belongs to a run and fills the protocol arrays from its header.
 * GivenByCard or GivenByRegistry first records what the stored protocol supplied; FindRunOwnFile
 * then reads candidates in order and holds them against that record and the arrays;
 * TakeRunFromOwnFile finally overwrites the arrays with the file's fuller data. The order matters,
 * because the comparison needs the arrays as the store left them.
 */
#include "run/run_own_file.h"

#include <system_error>

#include "platform/file_io.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_reader.h"
#include "run/device_run_parameters.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

std::string FirstWord(const std::string& text) {
    const std::string trimmed = TrimText(text);
    return trimmed.substr(0, trimmed.find_first_of(" \t"));
}

// The sections above the measurements of a file that reads as a result file of the plate of
// `deviceType` and holds its tubes.
std::optional<ResultFileContent> ReadRunHeader(const std::filesystem::path& file, int deviceType) {
    std::error_code ec;
    // With the error code given, a path that cannot be examined yields false instead of an
    // exception, and the candidate is simply passed over.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) return std::nullopt;
    std::string_view header(*bytes);
    // Cuts the measurements off before parsing, as only the header is wanted. `header` is a view
    // into `bytes`, which must outlive the parsing.
    if (const auto at = header.find("$Results of optical measurements:$"); at != std::string_view::npos)
        header = header.substr(0, at);
    if (header.find("$Information about tubes:$") == std::string_view::npos) return std::nullopt;
    try {
        ResultReadOptions options;
        options.FileName = file.string();
        options.DeviceType = deviceType;
        options.PlateKindFromFile = true;
        LoadedResultFile read = ReadResultFileBytes(header, options);
        // The reader was told to take the plate kind from the file, so a file of another plate is
        // turned down here.
        if (read.DeviceType != deviceType) return std::nullopt;
        return std::move(read.Content);
    } catch (const ResultFileError&) {
        return std::nullopt;
    }
}

// Whether the file is the run's: each thing the store gave agrees with it; `agreed` tells
// whether there was anything to agree on.
bool AgreesWithStore(const ResultFileContent& file, int deviceType, const std::string& serial,
                     const ProtocolArrays& arrays, const StoredProtocolGiven& given, bool& agreed) {
    agreed = false;
    const std::string device = TrimText(file.Device.Serial);
    // An absent device section, a blank serial or "..." does not count against the file. A
    // matching serial does not set `agreed` either, as it names the instrument and not the run.
    if (file.Device.HasDeviceSection && !device.empty() && device != "..." && device != TrimText(serial)) return false;
    const ResultTubes& tubes = file.Tubes;
    const int count = std::min(TubeCountOfDevice(deviceType), kProtocolCapacity);
    for (int t = 0; t < count; ++t) {
        const auto k = static_cast<std::size_t>(t);
        // A tube whose record did not come holds nothing to compare, so it neither rejects the
        // file nor supports it.
        if (!given.Tubes[k]) continue;
        // The file has the full name and the store a shortened one, so the file's name is
        // shortened the same way before comparing.
        const std::string name = given.StoredName ? given.StoredName(tubes.Name[k]) : tubes.Name[k];
        // For an unused tube only the type and a test of -1 in the file are checked; number,
        // channels and name count for used tubes alone.
        if (tubes.Used[k] != arrays.TypePump[k] || tubes.Test[k] != (tubes.Used[k] == 0 ? -1 : arrays.TypeTest[k]) ||
            (tubes.Used[k] != 0 && (tubes.Number[k] != arrays.NumPump[k] || tubes.ChannelMask[k] != arrays.TypeFluor[k] ||
                                    name != arrays.InfoPump[0][k])))
            return false;
        agreed = true;
    }
    if (given.Number) {
        if (FirstWord(*given.Number) != FirstWord(CardFieldText(file.Header.NumProtocol, 10))) return false;
        agreed = true;
    }
    if (given.PlateBarcode) {
        if (FirstWord(*given.PlateBarcode) != FirstWord(CardFieldText(file.Header.Barcode, 300))) return false;
        // Two blank bar codes match, but that says nothing about which run it is, so only a
        // non-blank one counts as agreement.
        agreed = agreed || !TrimText(*given.PlateBarcode).empty();
    }
    return true;
}

void TakeProtocolFromRunFile(const ResultFileContent& file, ProtocolArrays& arrays, int tubeCount) {
    const ResultTubes& tubes = file.Tubes;
    const int count = std::min(tubeCount, kProtocolCapacity);
    for (int t = 0; t < count; ++t) {
        const auto k = static_cast<std::size_t>(t);
        arrays.TypePump[k] = tubes.Used[k];
        arrays.PumpEnable[k] = tubes.Used[k] != 0 ? 1 : 0;
        arrays.TypeFluor[k] = tubes.ChannelMask[k];
        arrays.NumPump[k] = tubes.Number[k];
        arrays.PumpCopy[k] = tubes.Copy[k];
        // A colour the file did not give leaves the array's present colour in place.
        if (tubes.ColorRead[k]) arrays.ColorPump[k] = tubes.Color[k];
        arrays.TypeTest[k] = tubes.Test[k];
        arrays.TubeCode[k] = tubes.Code[k];
        const std::string name = TrimText(tubes.Name[k]).empty() ? "-" : tubes.Name[k];
        arrays.InfoPump[0][k] = arrays.InfoPump[1][k] = name;
        // The file's concentrations lie in one flat list, channel after channel: channel 2 of tube
        // 5 is at 2 * kResultMaxTubes + 5.
        for (int ch = 0; ch < kProtocolChannels && ch < kResultChannels; ++ch)
            arrays.Concentration[static_cast<std::size_t>(ch)][k] =
                tubes.Concentration[static_cast<std::size_t>(ch * kResultMaxTubes) + k];
    }
    arrays.TypeAnalysis = tubes.TestKind;
    arrays.NumProtocol = file.Header.NumProtocol;
}

}  // namespace

StoredProtocolGiven GivenByCard(const CardReadBack& back, const ProtocolArrays& arrays) {
    StoredProtocolGiven given;
    for (std::size_t t = 0; t < given.Tubes.size(); ++t) given.Tubes[t] = !back.UnreadTubes[t];
    given.StoredName = [](const std::string& name) { return CardSampleName(TrimText(name).empty() ? "-" : name); };
    // A set bit in UnreadParts means the part did not come. The number is copied, so it survives
    // the later overwriting of the arrays.
    if (!(back.UnreadParts & kCardHeader)) given.Number = arrays.NumProtocol;
    if (!(back.UnreadParts & kCardPreferences)) given.PlateBarcode = back.PlateBarcode;
    return given;
}

StoredProtocolGiven GivenByRegistry(bool protocolRead) {
    StoredProtocolGiven given;
    // When the protocol was not read, no tube is marked, and FindRunOwnFile can then accept only a
    // candidate marked `Named`.
    for (int t = 0; t < kStoredTubes; ++t) given.Tubes[static_cast<std::size_t>(t)] = protocolRead;
    // The key keeps a name up to its first blank.
    given.StoredName = [](const std::string& name) { return FirstWord(TrimText(name).empty() ? "-" : name); };
    return given;
}

std::optional<RunOwnFile> FindRunOwnFile(const std::vector<RunFileCandidate>& candidates, int deviceType,
                                         const std::string& serial, const ProtocolArrays& arrays,
                                         const StoredProtocolGiven& given) {
    for (const RunFileCandidate& candidate : candidates) {
        if (candidate.File.empty()) continue;
        std::optional<ResultFileContent> content = ReadRunHeader(candidate.File, deviceType);
        if (!content) continue;
        bool agreed = false;
        if (!AgreesWithStore(*content, deviceType, serial, arrays, given, agreed)) continue;
        // Absence of contradiction is enough for a file the store names; another file needs at
        // least one positive match, or any file of the same plate could pass.
        if (!candidate.Named && !agreed) continue;
        return RunOwnFile{candidate.File, std::move(*content)};
    }
    return std::nullopt;
}

RunFileTexts TakeRunFromOwnFile(const ResultFileContent& file, const StoredProtocolGiven& given, ProtocolArrays& arrays,
                                int tubeCount) {
    TakeProtocolFromRunFile(file, arrays, tubeCount);
    // Must follow the call above, which puts the file's number into the arrays. If the store has
    // "12 repeat" and the file "12", the longer text is put back; on equal length the file's
    // stays.
    if (given.Number && given.Number->size() > arrays.NumProtocol.size()) arrays.NumProtocol = *given.Number;
    RunFileTexts texts;
    const std::string& barcode = file.Header.Barcode;
    texts.PlateBarcode = given.PlateBarcode && given.PlateBarcode->size() > barcode.size() ? *given.PlateBarcode : barcode;
    // The separator is added only once there is text, so "a" and "b" give "a\nb" without a leading
    // break.
    for (const std::string& line : file.Header.Comments) texts.Comments += (texts.Comments.empty() ? "" : "\n") + line;
    return texts;
}

bool ProtocolHasStandards(const ProtocolArrays& arrays, int tubeCount) {
    for (int t = 0; t < std::min(tubeCount, kProtocolCapacity); ++t)
        if (arrays.TypePump[static_cast<std::size_t>(t)] == ArrayTubeType::Standard) return true;
    return false;
}

}  // namespace lumora
