// What the result-file fuzz targets share: the load the program runs on an opened file, from an
// input whose first byte chooses the plate kind (its extension) and the crosstalk steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "resultfile/load_procedure.h"
#include "support/fuzz_support.h"
#include "../result_file_samples.h"

namespace lumora::fuzz {

// Where a load puts what it read: the tests' stand-in for the program's tables, with the
// default preference and the patient records a load of an opened file fills as well.
struct LoadedProgram : test::Program {
    TestPreference defaultPreference;
    MedicInfoList medic;
    LoadTargets Targets() {
        LoadTargets targets = test::Program::Targets();
        targets.DefaultPreference = &defaultPreference;
        targets.MedicInfo = &medic;
        return targets;
    }
};

// The plate kind an input's first byte chooses.
inline int PlateKindOf(std::uint8_t first) { return first % 5; }

// The file's bytes (the input after its first byte) written where the load takes them from,
// named with the extension the load takes the plate kind from; empty when it could not be.
inline std::filesystem::path WriteOpenedFile(std::string_view bytes, int kind) {
    static const char* const extensions[] = {".r96", ".384", ".r32", ".r48", ".192"};
    const std::filesystem::path file = RootFile(std::string("run") + extensions[kind]);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? file : std::filesystem::path();
}

// The load of an opened file, as the frame asks for it, with the crosstalk steps off or on.
inline LoadOutcome LoadOpenedFile(const std::filesystem::path& file, int deviceType, bool crosstalk,
                                  LoadedProgram& p) {
    LoadRequest request;
    request.Path = file;
    request.Sender = LoadSender::ToolOpen;
    request.DeviceType = deviceType;
    request.ProgramVersion = BuildProgramVersion();
    request.Settings.UseCrossTalk = crosstalk;
    request.Settings.UnequalPlate = crosstalk;
    request.Settings.UnequalChannel = crosstalk;
    request.Settings.DependOnExpo = crosstalk;
    request.Texts.TargetNameList = "IC";
    return LoadResultFile(request, p.Targets());
}

}  // namespace lumora::fuzz
