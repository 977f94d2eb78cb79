// Round trip of one controller command through the instrument link and lumora-instrument.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "device/instrument_link.h"
#include "platform/process.h"
#include "platform/usb_socket.h"

namespace {

using namespace lumora;

// A private settings root and one simulated 96-well instrument for the whole run.
struct SimulatedInstrument {
    SimulatedInstrument() {
        char root[] = "/tmp/lumora-bench-XXXXXX";
        if (::mkdtemp(root) == nullptr) return;
        rootDir = root;
        ::setenv("LUMORA_ROOT", root, 1);
        const std::filesystem::path program = std::filesystem::path(LUMORA_BIN_DIR) / "lumora-instrument";
        const auto start = platform::StartProgram(program, {"--control", "none", "--instrument", "96:A1000001"});
        if (!start.Ok()) return;
        pid = start.pid;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (platform::DefaultUsbDriver().EnumerateInterfaces(platform::kCyDevInterfaceClass).empty() &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~SimulatedInstrument() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            platform::WaitForProgram(pid, std::chrono::seconds(20));
        }
        std::error_code ec;
        if (!rootDir.empty()) std::filesystem::remove_all(rootDir, ec);
    }
    pid_t pid = -1;
    std::string rootDir;
};

SimulatedInstrument& Simulator() {
    static SimulatedInstrument instance;
    return instance;
}

void BM_SendDeviceCommandRoundTrip(benchmark::State& state) {
    if (Simulator().pid <= 0) {
        state.SkipWithError("lumora-instrument did not start");
        return;
    }
    TMainFormState form;
    InstrumentState instrument;
    InstrumentLink link({}, platform::DefaultUsbDriver(), RealPause(), form, instrument);
    if (!link.Device.Open(0)) {
        state.SkipWithError("no simulated instrument");
        return;
    }
    std::string answer;
    for (auto _ : state) {
        if (!link.SendDeviceCommand("XGS", answer, kTargetThermal)) {
            state.SkipWithError("the command was not answered");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
}
// One vendor request (the one-byte instrument status): what a single transfer costs.
void BM_StatusRequestRoundTrip(benchmark::State& state) {
    if (Simulator().pid <= 0) {
        state.SkipWithError("lumora-instrument did not start");
        return;
    }
    CyDev device({}, std::string(platform::kCyDevInterfaceClass), platform::DefaultUsbDriver());
    if (!device.Open(0)) {
        state.SkipWithError("no simulated instrument");
        return;
    }
    std::uint8_t status = 0;
    for (auto _ : state) {
        if (device.VendorRequestIn({&status, 1}, 0x23, 0, 0) != 1) {
            state.SkipWithError("the status request failed");
            return;
        }
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(BM_StatusRequestRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_SendDeviceCommandRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
