// libFuzzer target of the test definitions file: any bytes read as the file (signed sections
// checked against a certificate made for the run) and as the source of a group import. A file
// that reads is written and read again, and the second writing must hold the same sections
// (the reader orders the tests by their section names, so their order may change).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "testdefs/signing_support.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace {

using namespace lumora;

const SignatureKey& Key() {
    static const SignatureKey key = [] {
        const std::filesystem::path file = fuzz::RootFile("fuzz_pubkey.cer");
        test::WriteFileBytes(file, test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
        return SignatureKey::Load(file, false, nullptr);
    }();
    return key;
}

// The sections of a file as the writer wrote them, in name order.
std::vector<std::vector<std::string>> SortedSections(std::string_view bytes) {
    std::vector<std::vector<std::string>> sections;
    for (const RawSection& section : SplitRawSections(bytes).Sections) sections.push_back(section.Lines);
    std::sort(sections.begin(), sections.end());
    return sections;
}

std::string Written(const ParsedTestsFile& parsed, const TestsFileContext& context) {
    bool lossy = false;
    return BuildTestsFileBytes(parsed.Table, parsed.Count, parsed.ReportForms, context, lossy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    Key();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::InputText(data, size);
    const TestsFileContext context;
    try {
        CheckSectionsForCopy(bytes, "fuzz.ini", context);
    } catch (const TestsFileError&) {
    }
    std::string first;
    try {
        first = Written(ParseTestsFile(bytes, "fuzz.ini", context, Key()), context);
    } catch (const TestsFileError&) {
        return 0;
    }
    const std::string second = Written(ParseTestsFile(first, "written.ini", context, Key()), context);
    if (SortedSections(second) != SortedSections(first)) {
        std::fprintf(stderr, "a test definitions file written by the program reads back into other tests\n");
        std::abort();
    }
    return 0;
}
