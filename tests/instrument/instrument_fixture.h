// Helpers of the instrument tests: a virtual instrument on a hand-moved clock, commands sent
// the way the host sends them (controller channel requests on endpoint 0, or 64-byte
// packets), program upload and the block reads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "instrument/virtual_instrument.h"
#include "support/test_support.h"

namespace lumora::instrument::test {

constexpr const char* kExampleProgram =
    "XPRG 0 35 0\nXLEV 9400 30 0 0 0 0\nXCYC 1\nXLEV 9200 10 0 0 0 0\nXLEV 6200 10 0 0 0 1\n"
    "XLEV 7200 10 0 0 0 0\nXCYC 30\nXLEV 1000 10 0 0 0 0\nXHLD\nXSAV EXAMPLE_1\n";

struct Bench {
    explicit Bench(PlateKind kind = PlateKind::Wells96, std::shared_ptr<const PlateScenario> plate = nullptr,
                   std::string serial = {});
    // The same instrument made again from what it kept (a power cycle).
    void Restart();

    // Channel exchange over endpoint 0: open, command, answer, close. The answer keeps the prompt.
    std::string Raw(int channel, const std::string& line);
    // The answer without the three-character prompt, as the host hands it on.
    std::string Ask(int channel, const std::string& line);
    // The 32-position instrument: one 64-byte packet out, one message back (text or data).
    Bytes Packet(const std::string& line, std::size_t readLength = 64);
    // Uploads a device text line by line to the thermal part; true when every line was taken.
    bool Upload(const std::string& program);
    Bytes BulkRead(std::size_t length, int timeoutMs = 0);
    bool BulkWrite(const Bytes& data);
    // Moves the clock in steps until the predicate holds or `limit` device seconds passed.
    bool RunUntil(const std::function<bool()>& done, double limit, double step = 1.0);

    lumora::test::TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    InstrumentConfig config;
    std::shared_ptr<const PlateScenario> plate;
    std::unique_ptr<VirtualInstrument> device;
};

// Mean of the pixels inside the ellipse (rx, ry) around (cx, cy) of a 16-bit frame.
double SpotMean(const Bytes& frame, int width, double cx, double cy, double rx, double ry);

}  // namespace lumora::instrument::test
