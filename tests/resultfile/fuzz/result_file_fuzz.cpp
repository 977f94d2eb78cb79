// libFuzzer target of the result-file reader: any bytes, read as each plate kind, in normal and
// template mode; a file that reads is written and read again. Then the whole load the program
// runs on an opened file: the file loaded from disk with the crosstalk steps off or on (a bit of
// the first byte), followed by the analysis of what it loaded.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "analysis/analysis_driver.h"
#include "resultfile/analysis_start.h"
#include "resultfile/checksum.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"
#include "support/fuzz_support.h"
#include "../result_file_samples.h"

namespace {

using namespace lumora;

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

void ParseAndWriteAgain(std::string_view bytes, int deviceType, bool templateMode) {
    ResultReadOptions options;
    options.FileName = "fuzz";
    options.DeviceType = deviceType;
    options.TemplateMode = templateMode;
    static const TestTable program;
    options.ProgramTests = &program;
    options.ProgramTestCount = 2;
    options.Texts.TargetNameList = "IC";
    HasValidHashLine(bytes);
    try {
        const LoadedResultFile loaded = ReadResultFileBytes(bytes, options);
        ResultFileSource source;
        source.Content = &loaded.Content;
        source.Tests = loaded.Tests.data();
        source.CountTest = loaded.CountTest;
        source.DeviceType = loaded.DeviceType;
        source.Run = &loaded.Run;
        source.Counts = &loaded.Counts;
        source.ProgramVersion = 8.3;
        source.VersionText = "8.3.0.0";
        const ResultFileBytes written = BuildResultFileBytes(source);
        options.TemplateMode = false;
        ReadResultFileBytes(written.bytes, options);
    } catch (const ResultFileError&) {
    }
}

// The load of an opened file, as the frame asks for it, and the analysis of the loaded run.
void LoadAndAnalyse(const std::filesystem::path& file, int deviceType, bool crosstalk) {
    LoadedProgram p;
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
    const LoadOutcome outcome = LoadResultFile(request, p.Targets());
    if (!outcome.Ok()) return;
    AnalysisSelection selection;
    const AnalysisRequest analysis = LoadedRunAnalysisRequest(selection, p.tests, p.count, p.state.Crosstalk, "IC");
    // The analysis window reports what the analysis throws; memory faults are the sanitizers'.
    try {
        Make_Analysis(p.frame, p.run, nullptr, analysis);
    } catch (const std::exception&) {
    }
}

// The extension a load takes the plate kind from.
const char* ExtensionOf(int kind) {
    static const char* const extensions[] = {".r96", ".384", ".r32", ".r48", ".192"};
    return extensions[kind];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::UseFreshRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int kind = data[0] % 5;
    ParseAndWriteAgain(bytes, kind, (data[0] & 0x80) != 0);

    const std::filesystem::path file = lumora::fuzz::RootFile(std::string("run") + ExtensionOf(kind));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return 0;
    }
    LoadAndAnalyse(file, kind, (data[0] & 0x40) != 0);
    return 0;
}
