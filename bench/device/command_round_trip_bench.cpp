// Round trip of one controller command through the instrument link and lumora-instrument.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "device/instrument_link.h"
#include "platform/process.h"
#include "simulated_instrument.h"
#include "platform/usb_socket.h"

namespace {

using namespace lumora;

using bench::SimulatedInstrument;

// One simulated 96-well instrument in a private settings root for the whole run.

SimulatedInstrument& Simulator() {
    // Constructed on the first call and shared by both benchmarks until the program exits, so
    // starting the instrument falls outside the timed loops.
    static SimulatedInstrument instance({"--control", "none", "--instrument", "96:A1000001"});
    return instance;
}

// The link is opened once before the loop, so the time covers only the command and its answer.
// Each failure marks the benchmark as skipped and returns at once.
void BM_SendDeviceCommandRoundTrip(benchmark::State& state) {
    if (Simulator().pid <= 0) {
        state.SkipWithError("lumora-instrument did not start");
        return;
    }
    // Declared before the link that is given them, so they are destroyed after it.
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
    // Talks to the device directly, without an InstrumentLink, which leaves the command layer out
    // of the measured time.
    CyDev device({}, std::string(platform::kCyDevInterfaceClass), platform::DefaultUsbDriver());
    if (!device.Open(0)) {
        state.SkipWithError("no simulated instrument");
        return;
    }
    std::uint8_t status = 0;
    for (auto _ : state) {
        // The buffer holds one byte, so any result other than 1 counts as a failed transfer.
        if (device.VendorRequestIn({&status, 1}, 0x23, 0, 0) != 1) {
            state.SkipWithError("the status request failed");
            return;
        }
        benchmark::DoNotOptimize(status);
    }
}
// Five repetitions are run and only their aggregates, such as mean and median, are reported, which
// evens out noise between processes.
BENCHMARK(BM_StatusRequestRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_SendDeviceCommandRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
