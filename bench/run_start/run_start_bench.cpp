// The run start against lumora-instrument at clock x400: from the Run button (the routine the
// button runs) to the polling thread's first measurement request, with the time of each step
// as counters. The program holds its first measurement back 900 device seconds, so that the
// start's check one real second after "RN" finds no measurement yet.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "platform/process.h"
#include "simulated_instrument.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "protocol/run_arrays.h"
#include "run/program_start.h"
#include "run/run_polling.h"
#include "run/run_start.h"
#include "shell/analysis_items.h"
#include "shell/preferences.h"

namespace {

using namespace lumora;
using Clock = std::chrono::steady_clock;

using bench::SimulatedInstrument;

// The moment the polling thread first asks for a measurement block.
class FirstRequest : public MonitorObserver {
public:
    // exchange() returns the earlier value of the flag, so only the first line with ">FDB " since
    // the last Reset() stamps the time; later requests leave it alone.
    void OnMonitorLineAdded(const std::string& line, std::size_t) override {
        if (line.find(">FDB ") != std::string::npos && !seen_.exchange(true)) at_ = Clock::now();
    }
    // Clears only the flag; at_ keeps the moment of the previous start until the next request
    // overwrites it.
    void Reset() { seen_ = false; }
    bool Seen() const { return seen_; }
    Clock::time_point At() const { return at_; }

private:
    std::atomic<bool> seen_{false};
    Clock::time_point at_{};
};

// Keeps the fraction: 1,500 microseconds give 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_RunStartToFirstMeasurementRequest(benchmark::State& state) {
    // Static, so the simulator outlives this call and is ended with the program's other static
    // objects.
    static SimulatedInstrument sim({"--control", "none", "--clock", "400", "--instrument", "96:L5000077"});
    if (sim.pid <= 0) {
        state.SkipWithError("lumora-instrument did not start");
        return;
    }
    TMainFormState& form = MainForm();
    InstrumentState& device = Instrument();
    InstrumentLink link;
    if (!link.Device.Open(0)) {
        state.SkipWithError("no simulated instrument");
        return;
    }
    SetPlateGeometry(form, 0);
    // The shared instrument state is filled in by hand; only the serial number comes from the
    // opened device.
    device.DeviceSerial = link.Device.Serial();
    device.DeviceConnected = true;
    device.OpticsVersion = 3.12;
    device.ThermoVersion = 6.12;
    device.MotorVersion = 7.1;
    device.DeviceReady = true;
    // 0x1F sets bits 0 to 4, one for each of five channels.
    ActiveChannelMask = 0x1F;
    ExposureCount = 2;
    if (!ReadOpticalParameters(link, Optics(), {})) {
        state.SkipWithError("the optics parameters were not read");
        return;
    }
    for (int t = 0; t < 8; ++t) {
        Run_PumpEnable[t] = 1;
        Run_TypePump[t] = ArrayTubeType::Sample;
        Run_TypeFluor[t] = 0x21;
    }
    // The 900 device seconds of the first XLEV last 900 / 400 = 2.25 real seconds at this clock,
    // well beyond the start's check after one real second.
    const std::vector<std::string> program = {"XPRG 0 35 0", "XLEV 9500 900 0 0 0 0", "XCYC 1", "XLEV 9500 10 0 0 0 0",
                                              "XLEV 6000 20 0 0 0 1", "XCYC 40", "XSAV BENCH"};
    platform::Registry registry;
    RunningRun run;
    RunningResultFile file;
    RunPolling polling(link, run, file, {});
    FirstRequest first;
    link.Monitoring.SetVisible(true);
    link.Monitoring.SetObserver(&first);
    // The results go below the simulator's private root, so they are removed together with it.
    const std::filesystem::path app = std::filesystem::path(sim.rootDir) / "app";
    std::filesystem::create_directories(app / "results");
    form.ResultDir = (app / "results").string();

    Clock::time_point t0, checksDone, cardDone, uploaded, started, handedOver;
    RunStartHooks hooks;
    // Every question is answered at once, so no start waits for a user.
    hooks.Ask = [](RunIcon, const std::string&, const std::string&, bool, bool) { return RunAnswer::Yes; };
    std::string refused;
    // Only error messages are kept, the latest replacing the one before, to explain a refused
    // start in the skip message.
    hooks.Message = [&refused](RunIcon icon, const std::string& caption, const std::string& text) {
        if (icon == RunIcon::Error) refused = caption + " " + text;
    };
    hooks.VolumeText = [] { return std::string("35"); };
    hooks.CurrentProgram = [&] { return program; };
    hooks.ChooseResultFile = [&](const std::string&, const std::string&, const std::string&, const std::filesystem::path&) {
        return (app / "results" / "bench").string();
    };
    hooks.SelfCheck = [] { return true; };
    hooks.Splash = [&](bool shown) {
        if (shown) checksDone = Clock::now();
    };
    // Counts the progress displays begun in this start. EndProgress takes its time only while the
    // count is 1, so the end of a second display does not overwrite cardDone.
    int progress = 0;
    hooks.BeginProgress = [&](int, const std::string&) { ++progress; };
    hooks.EndProgress = [&] {
        if (progress == 1) cardDone = Clock::now();
    };
    // The time is taken whether or not the upload succeeded; the returned flag tells the start
    // routine which it was.
    hooks.BootCodeProgram = [&](std::vector<std::string>& lines) {
        LinkCommandChannel channel(link);
        const bool ok = BootCodeProgram(channel, 0, lines, 1, "").Ok;
        uploaded = Clock::now();
        return ok;
    };
    hooks.StartProgram = [&] {
        const bool ok = lumora::StartProgram(link, 0, {}, {}) != ProgramStartOutcome::Failed;
        started = Clock::now();
        return ok;
    };

    // Sums over the iterations, divided by their number at the end. The six steps join end to end
    // from t0 to the first request, so together they equal total. firstRequest is negative when
    // the polling thread asks before RunProgram_ButtonClick has returned, and the sum still holds.
    double checks = 0, card = 0, setup = 0, start = 0, handOver = 0, firstRequest = 0, total = 0;
    for (auto _ : state) {
        progress = 0;
        first.Reset();
        // The hook returns the same name every time, so the file of the previous start is removed
        // to give each start the same conditions.
        std::filesystem::remove(app / "results" / "bench.r96");
        RunStartContext context{link, run, file, &polling, registry, app};
        t0 = Clock::now();
        const RunStartOutcome outcome = RunProgram_ButtonClick(context, hooks);
        handedOver = Clock::now();
        if (outcome != RunStartOutcome::Started) {
            state.SkipWithError(("the run did not start: " + refused).c_str());
            break;
        }
        // The 1 ms sleep does not coarsen the result, because the end time is the observer's own
        // stamp and not the moment this loop notices it.
        while (!first.Seen() && Clock::now() - t0 < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Clock::time_point end = first.At();
        // With manual timing only this value counts, which keeps the stopping and waiting below
        // out of the measurement.
        state.SetIterationTime(std::chrono::duration<double>(end - t0).count());
        checks += Ms(checksDone - t0);
        card += Ms(cardDone - checksDone);
        setup += Ms(uploaded - cardDone);
        start += Ms(started - uploaded);
        handOver += Ms(handedOver - started);
        firstRequest += Ms(end - handedOver);
        total += Ms(end - t0);
        // Stop the run and wait until the thread is idle for the next start.
        std::string answer;
        // The next iteration reuses the same link, run and polling thread, so the device is told
        // to stop and RunActive is cleared before the wait for the thread to go idle.
        link.SendDeviceCommand("ST", answer, kTargetThermal);
        device.RunActive = false;
        link.SendDeviceCommand("XSP 0", answer, kTargetThermal);
        while (!polling.Waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        device.DeviceState = 0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["checks_ms"] = checks / n;
    state.counters["card_copy_ms"] = card / n;
    state.counters["reset_expo_upload_ms"] = setup / n;
    state.counters["program_start_ms"] = start / n;
    state.counters["hand_over_ms"] = handOver / n;
    state.counters["to_first_request_ms"] = firstRequest / n;
    state.counters["total_ms"] = total / n;
    // The observer is declared after link and polling and is therefore destroyed before them, so
    // it is detached while all three still exist.
    link.Monitoring.SetObserver(nullptr);
    polling.Terminate(std::chrono::seconds(20));
}
BENCHMARK(BM_RunStartToFirstMeasurementRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
