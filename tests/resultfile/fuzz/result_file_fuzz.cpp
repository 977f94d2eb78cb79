// libFuzzer target of the result-file reader: any bytes, read as each plate kind, in normal and
// template mode; a file that reads is written and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resultfile/checksum.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumora;
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ResultReadOptions options;
    options.FileName = "fuzz";
    options.DeviceType = data[0] % 5;
    options.TemplateMode = (data[0] & 0x80) != 0;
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
    return 0;
}
