// libFuzzer target of the XML plate file: any bytes read as a plate file and imported into a
// protocol, over the tests of the test definitions fixture. The first byte chooses the plate of
// the protocol on screen and the kind of a connected instrument.
#include <cstddef>
#include <cstdint>

#include "protocol/plate_import.h"
#include "shell/main_state.h"
#include "support/fuzz_support.h"
#include "testdefs/tests_file_reader.h"

namespace {

using namespace lumora;

struct Setup {
    TestTable Tests;
    int TestCount = 0;
};

const Setup& Fixed() {
    static const Setup setup = [] {
        Setup s;
        TestsFileContext context;
        ParsedTestsFile parsed =
            ParseTestsFile(fuzz::FixtureBytes("testdefs/fixtures/mixed_tests.ini"), "mixed_tests.ini", context, SignatureKey());
        s.Tests.Swap(parsed.Table);
        s.TestCount = parsed.Count;
        return s;
    }();
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Setup& setup = Fixed();
    PlateReadInput input;
    input.Tests = &setup.Tests;
    input.TestCount = setup.TestCount;
    input.Operator = "Guest";
    input.Texts.ErrorImportFormat_str = "Bad plate file";
    input.Texts.TestAbsent_str = "No test";
    input.Texts.AbsentResearch_str = "No research";
    input.Texts.Warning_OperatorProfile_str = "Another operator";
    const PlateGeometry plate = PlateGeometryOfDeviceType(data[0] % 5);
    ProtocolState current(plate);
    current.Grid.SetRowCount(plate.TubeCount + 1);
    current.Bio.SetRowCount(plate.TubeCount + 1);
    current.Texts = input.Texts;
    const int instrumentKind = static_cast<int>((data[0] >> 3) % 6) - 1;
    ImportPlateText(fuzz::InputText(data + 1, size - 1), "fuzz.xml", current, input, instrumentKind);
    return 0;
}
