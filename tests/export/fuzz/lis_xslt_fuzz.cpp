// libFuzzer target of the laboratory's XSL stylesheet of the LIS export: any bytes as the
// stylesheet file, applied to the LIS package fixture as the export applies it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "export/lis_package.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora;

const LisPackage& Package() {
    static const LisPackage package = [] {
        LisPackage p;
        p.Document = platform::XmlDocument::Parse(fuzz::FixtureBytes("export/fixtures/lis_package.xml"));
        return p;
    }();
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    Package();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::WriteFileBytes(fuzz::RootFile("fuzz.xsl"), std::string(fuzz::InputText(data, size)));
    LisPackageSettings settings;
    settings.UseXslt = true;
    settings.XsltFile = fuzz::RootFile("fuzz.xsl");
    try {
        LisPackageText(Package(), settings);
    } catch (const platform::XmlError&) {
    }
    return 0;
}
