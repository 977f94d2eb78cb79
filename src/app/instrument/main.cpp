// lumora-instrument: hosts virtual instruments for the suite (see --help).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "instrument/transport/control_socket.h"
#include "instrument/transport/instrument_host.h"
#include "instrument_options.h"
#include "platform/paths.h"
#include "platform/usb_discovery.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

// Hardly any library function may be called in a signal handler, so it only sets the flag; the
// main loop sees it after its current sleep.
void OnSignal(int) { g_stop = 1; }

void Say(const std::string& text) {
    // endl flushes, so a program reading this output through a pipe gets each line at once.
    std::cout << "lumora-instrument: " << text << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lumora::instrument;
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "lumora-instrument: " << e.what() << "\n";
        // A bad command line gives 2, a failure while hosting gives 1.
        return 2;
    }
    if (options.help) {
        std::cout << HelpText();
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a socket whose other end has gone then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        auto clock = std::make_shared<ScaledClock>(options.clock);
        InstrumentHost host(clock, lumora::platform::UsbRuntimeDir());
        host.SetLog([](const std::string& text) { Say(text); });
        for (const auto& i : options.instruments) {
            std::shared_ptr<PlateScenario> plate;
            // The instrument's own scenario comes first, then the one for all; with neither, the
            // built-in plate is made from the seed.
            const auto file = i.scenario ? i.scenario : options.scenario;
            plate = std::make_shared<PlateScenario>(file ? PlateScenario::Load(i.kind, *file) : PlateScenario::Default(i.kind, options.seed));
            InstrumentConfig config;
            config.kind = i.kind;
            config.opticsV4 = i.opticsV4;
            config.serial = i.serial;
            host.Add(config, plate);
        }
        for (const auto& f : options.faults) {
            // Looked up after all instruments are added, so the order of the options does not
            // matter.
            VirtualInstrument* v = host.Find(f.serial);
            if (v == nullptr) throw std::invalid_argument("--fault names no hosted instrument: " + f.serial);
            v->InjectFault(ParseFault(f.spec));
        }
        for (const auto& r : options.removals) {
            if (host.Find(r.serial) == nullptr) throw std::invalid_argument("--remove names no hosted instrument: " + r.serial);
            const auto ms = [](double s) { return std::chrono::milliseconds(static_cast<long long>(s * 1000)); };
            // Seconds become whole milliseconds, 1.5 giving 1500. A gone of 0 is passed on as a
            // year.
            host.ScheduleRemoval(r.serial, ms(r.after), r.gone > 0 ? ms(r.gone) : std::chrono::hours(24 * 365));
        }
        // Declared after host, so it is destroyed first: its callback holds a reference to host.
        std::unique_ptr<ControlSocket> control;
        if (!options.noControl) {
            const auto path = options.control.value_or(lumora::platform::RuntimeDir() / "lumora-instrument.sock");
            control = std::make_unique<ControlSocket>(path, [&host](const std::string& line) { return host.Command(line); });
            Say("control socket " + path.string());
        }
        Say("ready, clock factor " + std::to_string(options.clock));
        // The host does its periodic work here, about every 50 ms, on the main thread.
        while (g_stop == 0) {
            host.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Say("stopping");
    } catch (const std::exception& e) {
        std::cerr << "lumora-instrument: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
