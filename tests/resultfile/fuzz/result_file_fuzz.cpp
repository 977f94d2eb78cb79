// libFuzzer target of the result-file reader: any bytes, behind a first byte that chooses the
// plate kind (its value modulo 5) and one of the reader's two paths (bit 0x20). Either the file
// is read as that plate kind, in normal or template mode (bit 0x80), and a file that reads is
// written and read again; or it goes through the whole load the program runs on an opened file,
// from disk, with the crosstalk steps off or on (bit 0x40). scripts/fuzz.sh seeds both paths.
// The analysis of what a load gives is fuzz_analysis's: it takes ten times as long as the
// reading, and here every input is spent on the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resultfile/checksum.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"
#include "opened_file_load.h"

namespace {

using namespace lumora;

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::UseFreshRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int kind = lumora::fuzz::PlateKindOf(data[0]);
    if ((data[0] & 0x20) == 0) {
        ParseAndWriteAgain(bytes, kind, (data[0] & 0x80) != 0);
        return 0;
    }
    const std::filesystem::path file = lumora::fuzz::WriteOpenedFile(bytes, kind);
    if (file.empty()) return 0;
    lumora::fuzz::LoadedProgram p;
    lumora::fuzz::LoadOpenedFile(file, kind, (data[0] & 0x40) != 0, p);
    return 0;
}
