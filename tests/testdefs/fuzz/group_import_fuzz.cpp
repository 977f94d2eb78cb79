// libFuzzer target of the group import: any bytes as the file of a test group, imported into a
// copy of the test file the program ships (what a laboratory's file starts as) as the Test
// menu's group import does it (every existing test replaced). The shipped file's four tests
// keep the work per input to the import of the input's sections: a target of the seventeen
// tests of the reader's fixture cost more than half of every input. A target the import wrote is read as the program reads it: it must parse,
// every test must read without damage and within the limit, no section may be a second one of
// its name, and no two tests may be one test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "testdefs/signature.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace {

using namespace lumora;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The target through the program's own reader.
void CheckTarget(const std::string& bytes, const TestsFileContext& context) {
    static const SignatureKey noKey;
    std::unique_ptr<ParsedTestsFile> parsed;
    try {
        parsed = std::make_unique<ParsedTestsFile>(ParseTestsFile(bytes, "target.ini", context, noKey));
    } catch (const TestsFileError& e) {
        Fault(std::string("the program does not read the file the group import wrote: ") + e.what());
    }
    for (const std::string& warning : parsed->Warnings)
        Fault("the program's read of the file the group import wrote warns: " + warning);
    if (parsed->IgnoredTestSections > 0) Fault("the group import wrote more tests than the program reads");
    std::vector<std::string> identities;
    for (int i = 0; i < parsed->Count; ++i) {
        const TEST_INFO& test = parsed->Table[i];
        if (!test.Damage.empty()) Fault("the group import wrote a test the program reads as damaged: " + test.Damage);
        const std::string identity = TestSectionName(test);
        for (const std::string& other : identities)
            if (SameSectionName(identity, other)) Fault("the group import wrote two sections of the test " + identity);
        identities.push_back(identity);
    }
}

const std::string& Target() {
    static const std::string target = [] {
        std::string bytes = fuzz::FixtureBytes("../data/app/Test_INFO.ini");
        CheckTarget(bytes, TestsFileContext());
        return bytes;
    }();
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    Target();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TestsFileContext context;
    const std::filesystem::path source = fuzz::RootFile("group.ini");
    const std::filesystem::path target = fuzz::RootFile("Test_INFO.ini");
    test::WriteFileBytes(source, std::string(fuzz::InputText(data, size)));
    test::WriteFileBytes(target, Target());
    SectionCopyRequest request;
    request.Target = target;
    request.TargetMustExist = true;
    request.Limit = CopyLimit::Tests;
    request.AskExisting = [](const CheckedSection&) { return ExistingSectionAnswer::Replace; };
    const SectionCopyResult result = CopyTestFileSections(source, {}, request, context, SectionCopyTexts{});
    const std::string written = test::ReadFileBytes(target);
    if (!result.Written) {
        if (written != Target()) Fault("a group import that wrote nothing changed the target");
        return 0;
    }
    CheckTarget(written, context);
    return 0;
}
