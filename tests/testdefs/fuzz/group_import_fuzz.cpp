// libFuzzer target of the group import: any bytes as the file of a test group, imported into a
// copy of the test definitions fixture as the Test menu's group import does it (every existing
// test replaced). A target the import wrote must check as a whole, every one of its sections
// must check as sound, and no two of them may be one test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "support/fuzz_support.h"
#include "support/test_support.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_reader.h"

namespace {

using namespace lumora;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The target's sections are sound and each is a test of its own.
void CheckTarget(const std::string& bytes, const TestsFileContext& context) {
    std::vector<CheckedSection> sections;
    try {
        sections = CheckSectionsForCopy(bytes, "target.ini", context);
    } catch (const TestsFileError& e) {
        Fault(std::string("the group import wrote a file that does not check: ") + e.what());
    }
    std::set<std::string> names;
    for (const CheckedSection& s : sections) {
        if (!s.Refusal.empty()) Fault("the group import wrote a section that does not check: " + s.Refusal);
        if (!s.ReportForms && !names.insert(s.Identity).second)
            Fault("the group import wrote two sections of the test " + s.Identity);
    }
}

const std::string& Target() {
    static const std::string target = [] {
        std::string bytes = fuzz::FixtureBytes("testdefs/fixtures/mixed_tests.ini");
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
