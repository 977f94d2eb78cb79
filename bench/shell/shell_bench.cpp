// Language lookups on an unchanged language file and the preferences read at start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/preferences_registry.h"

namespace fs = std::filesystem;

namespace {

// Times message lookups for a present and a missing key, and the reading of the preferences.
// BenchDir() makes a directory named after the process on first use and points LUMORA_ROOT at it;
// the language file and the registry file both live there. The language file is written once,
// before any timed loop that uses it.
fs::path g_dir;

// A private settings root for the run, removed at exit.
const fs::path& BenchDir() {
    static const bool made = [] {
        g_dir = fs::temp_directory_path() / ("lumora-bench-" + std::to_string(::getpid()));
        fs::create_directories(g_dir);
        setenv("LUMORA_ROOT", g_dir.c_str(), 1);
        // atexit takes a plain function, so the lambda captures nothing and reaches the directory
        // through the global g_dir.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(g_dir, ec);
        });
        return true;
    }();
    (void)made;
    return g_dir;
}

// A language file of a realistic size: 60 sections of 40 keys.
const fs::path& LanguageFile() {
    static const fs::path file = [] {
        std::string text;
        // This gives 60 x 40 = 2,400 entries. The line break inside a value is spelled out as
        // backslash sequences, so each entry stays on one line.
        for (int s = 0; s < 60; ++s) {
            text += "[Form" + std::to_string(s) + "_msg]\r\n";
            for (int k = 0; k < 40; ++k)
                text += "Key" + std::to_string(k) + "=Текст сообщения номер " + std::to_string(k) + "\\r\\nвторая строка\r\n";
        }
        const fs::path f = BenchDir() / "language_96_test.eng";
        lumora::platform::WriteFileAtomically(f, lumora::platform::ToCp1251(text));
        return f;
    }();
    return file;
}

void BM_LanguageLookupPresentKey(benchmark::State& state) {
    const fs::path& file = LanguageFile();
    // 30 x 40 + 20 = 1,220 entries stand before this one, about the middle of the file.
    for (auto _ : state) benchmark::DoNotOptimize(lumora::GetMessageText("Form30", "Key20", file));
}
BENCHMARK(BM_LanguageLookupPresentKey);

void BM_LanguageLookupMissingKey(benchmark::State& state) {
    const fs::path& file = LanguageFile();
    for (auto _ : state) benchmark::DoNotOptimize(lumora::GetMessageText("Form30", "NoSuchKey", file));
}
BENCHMARK(BM_LanguageLookupMissingKey);

void BM_ReadPreferences(benchmark::State& state) {
    lumora::platform::Registry registry(BenchDir() / "registry.txt");
    // A failure here is reported before the loop, whose body then does not run.
    if (!lumora::ReadPreferences(registry).ok) state.SkipWithError("the first read failed");
    for (auto _ : state) benchmark::DoNotOptimize(lumora::ReadPreferences(registry).ok);
}
BENCHMARK(BM_ReadPreferences);

}  // namespace
