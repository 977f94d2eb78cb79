// libFuzzer target of the registry store file: any bytes parsed as the store (a store that
// parses is written and parsed again, and the second writing must give the same bytes), then
// put in place of the settings root's store for the preference read of a program start. With
// LUMORA_FUZZ_SEED_DIR set, the target writes there the store a first start makes and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/registry.h"
#include "platform/registry_format.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    if (const char* seeds = std::getenv("LUMORA_FUZZ_SEED_DIR")) {
        platform::Registry registry;
        ReadPreferences(registry);
        test::WriteFileBytes(std::filesystem::path(seeds) / "first_start", test::ReadFileBytes(fuzz::RootFile("registry.txt")));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::InputText(data, size);
    try {
        const std::string first = platform::SerializeRegistry(platform::ParseRegistry(bytes, "fuzz.txt"));
        const std::string second = platform::SerializeRegistry(platform::ParseRegistry(first, "written.txt"));
        if (second != first) {
            std::fprintf(stderr, "a registry store written by the program reads back otherwise\n");
            std::abort();
        }
    } catch (const platform::RegistryError&) {
    }
    static const PreferenceValues before = CapturePreferences();
    ApplyPreferences(before);
    test::WriteFileBytes(fuzz::RootFile("registry.txt"), std::string(bytes));
    platform::Registry registry;
    ReadPreferences(registry);
    return 0;
}
