// A lumora-instrument of the benchmarks: a private settings root and the simulator started with
// the given options, ended (and the root removed) at the end of the program.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/usb.h"

namespace lumora::bench {

// Runs the simulator as a child process for the lifetime of the object. The constructor sets
// LUMORA_ROOT to a fresh directory before starting the program, then waits for a USB interface to
// appear. The destructor ends the process before it removes the directory. pid stays -1 if the
// directory or the process could not be made, so callers check it first.
struct SimulatedInstrument {
    explicit SimulatedInstrument(const std::vector<std::string>& options) {
        char root[] = "/tmp/lumora-bench-XXXXXX";
        if (::mkdtemp(root) == nullptr) return;
        rootDir = root;
        ::setenv("LUMORA_ROOT", root, 1);
        const std::filesystem::path program = std::filesystem::path(LUMORA_BIN_DIR) / "lumora-instrument";
        const auto start = platform::StartProgram(program, options);
        if (!start.Ok()) return;
        pid = start.pid;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Gives up after 20 seconds with pid still set, so a positive pid alone does not prove
        // that an interface appeared.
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
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;
    pid_t pid = -1;
    std::string rootDir;
};

}  // namespace lumora::bench
