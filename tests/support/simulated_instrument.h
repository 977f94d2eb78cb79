// A lumora-instrument process for the tests that drive the suite's own code against it:
// started with the given options beside the test's fresh settings root, ended at scope end.
// Header-only, so that only the tests that use it link the platform library.
#pragma once

#include <signal.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/condition_wait.h"
#include "platform/process.h"
#include "platform/usb.h"
#include "support/test_support.h"

namespace lumora::test {

class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const std::vector<std::string>& args)
        : start_(platform::StartProgram(BinDir() / "lumora-instrument", args)) {}
    ~SimulatedInstrument() {
        if (start_.Ok()) {
            ::kill(start_.pid, SIGTERM);
            platform::WaitForProgram(start_.pid, std::chrono::seconds(20));
        }
    }
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;
    const platform::ProcessStart& Start() const { return start_; }

private:
    platform::ProcessStart start_;
};

// Waits until an instrument of the interface class is plugged in; false after the limit.
inline bool WaitForInterface(std::string_view interfaceClass,
                             std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return PollUntil([&] { return !platform::DefaultUsbDriver().EnumerateInterfaces(interfaceClass).empty(); }, limit);
}

}  // namespace lumora::test
