// libFuzzer target of the settings file (.lmc) and the INI engine under it: any bytes kept as an
// INI file (written again, the second writing must give the same bytes) and loaded as a settings
// file; values that load are saved and loaded again, and must come back the same. With
// LUMORA_FUZZ_SEED_DIR set, the target writes there the settings file of the factory values and
// ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/mem_ini.h"
#include "shell/factory_preferences.h"
#include "shell/preferences.h"
#include "shell/settings_file.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora;

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    if (const char* seeds = std::getenv("LUMORA_FUZZ_SEED_DIR")) {
        PreferenceValues factory = CapturePreferences();
        SetFactoryValues(factory, "/programs");
        test::WriteFileBytes(std::filesystem::path(seeds) / "factory.lmc", SettingsFileText(factory));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::InputText(data, size));
    platform::MemIniFile ini(platform::IniEncoding::Cp1251);
    ini.Parse(bytes);
    const std::string first = ini.Serialize();
    platform::MemIniFile again(platform::IniEncoding::Cp1251);
    again.Parse(first);
    if (again.Serialize() != first) Fault("an INI file written by the program reads back otherwise");

    static const PreferenceValues base = CapturePreferences();
    test::WriteFileBytes(fuzz::RootFile("fuzz.lmc"), bytes);
    const SettingsFileRead read = ReadSettingsFile(fuzz::RootFile("fuzz.lmc"), base, "/results");
    if (!read.values) return 0;
    bool lossy = false;
    test::WriteFileBytes(fuzz::RootFile("fuzz.lmc"), SettingsFileText(*read.values, &lossy));
    const SettingsFileRead back = ReadSettingsFile(fuzz::RootFile("fuzz.lmc"), base, "/results");
    if (!back.values) Fault("a settings file written by the program cannot be loaded");
    if (!lossy && !(*back.values == *read.values)) Fault("a settings file written by the program loads other values");
    return 0;
}
