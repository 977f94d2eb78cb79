// libFuzzer target of the SNP4 settings XML: any bytes as the document the test keeps (base64 of
// it), read by the settings dialog (what reads is written and read again, and the second writing
// must give the same text) and by the result-file reader inside the result file fixture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resultfile/result_file_reader.h"
#include "shell/base64.h"
#include "support/fuzz_support.h"
#include "testsettings/snp4_settings.h"

namespace {

using namespace lumora;

constexpr std::string_view kPropertyHeading = "$My_Package Property:$";

// The result file fixture cut where its first settings text goes: before and after the text.
struct ResultFileAround {
    std::string Before;
    std::string After;
};

const ResultFileAround& Around() {
    static const ResultFileAround around = [] {
        const std::string file = fuzz::FixtureBytes("resultfile/fixtures/run.r96");
        const std::size_t heading = file.find(kPropertyHeading);
        const std::size_t tab = heading == std::string::npos ? heading : file.find('\t', heading);
        const std::size_t end = tab == std::string::npos ? tab : file.find_first_of("\r\n", tab);
        if (end == std::string::npos) {
            std::fprintf(stderr, "run.r96 holds no settings text\n");
            std::abort();
        }
        return ResultFileAround{file.substr(0, tab + 2), file.substr(end)};
    }();
    return around;
}

void ReadInResultFile(const std::string& stored) {
    static const TestTable program;
    ResultReadOptions options;
    options.FileName = "fuzz.r96";
    options.ProgramTests = &program;
    options.ProgramTestCount = 2;
    options.Texts.TargetNameList = "IC";
    try {
        ReadResultFileBytes(Around().Before + stored + Around().After, options);
    } catch (const ResultFileError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    Around();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int tubes = data[0] % 17;
    const std::string stored = EncodeBase64(fuzz::InputText(data + 1, size - 1));
    const std::string first = Snp4StoredText(ReadSnp4Settings(stored, tubes));
    if (Snp4StoredText(ReadSnp4Settings(first, tubes)) != first) {
        std::fprintf(stderr, "SNP4 settings written by the program read back otherwise\n");
        std::abort();
    }
    ReadInResultFile(stored);
    return 0;
}
