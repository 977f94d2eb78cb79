// libFuzzer target of the analysis of an opened file: any bytes loaded as the program loads an
// opened result file (the first byte chooses the plate kind and the crosstalk steps, as in
// fuzz_resultfile), then the analysis the program runs on what the load gave.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "analysis/analysis_driver.h"
#include "resultfile/analysis_start.h"
#include "opened_file_load.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::UseFreshRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumora;
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int kind = fuzz::PlateKindOf(data[0]);
    const std::filesystem::path file = fuzz::WriteOpenedFile(bytes, kind);
    if (file.empty()) return 0;
    fuzz::LoadedProgram p;
    if (!fuzz::LoadOpenedFile(file, kind, (data[0] & 0x40) != 0, p).Ok()) return 0;
    AnalysisSelection selection;
    AnalysisRequest analysis = LoadedRunAnalysisRequest(selection, p.tests, p.count, p.state.Crosstalk, "IC");
    // One thread, as every fuzz target runs on one core (the outcome does not depend on it).
    analysis.Settings.Threads = 1;
    // The analysis window reports what the analysis throws; memory faults are the sanitizers'.
    try {
        Make_Analysis(p.frame, p.run, nullptr, analysis);
    } catch (const std::exception&) {
    }
    return 0;
}
