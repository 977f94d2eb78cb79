/*
 * Drives a virtual instrument the way the host does. Raw carries one command over endpoint 0 and
 * Ask strips the prompt from its answer; Packet does the same job for the 32-position instrument,
 * and Upload picks between the two by plate kind. Time moves only through the shared manual clock,
 * which RunUntil steps forward.
 */
#include "instrument_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumora::instrument::test {

Bench::Bench(PlateKind kind, std::shared_ptr<const PlateScenario> scenario, std::string serial) {
    config.kind = kind;
    config.serial = serial.empty() ? DefaultSerial(kind) : serial;
    plate = scenario ? std::move(scenario) : std::make_shared<PlateScenario>(PlateScenario::Default(kind, 7));
    device = std::make_unique<VirtualInstrument>(config, clock, plate, dir.Path());
}

void Bench::Restart() {
    // The old instrument must be gone before the new one opens the same folder; assigning directly
    // would build the new one first.
    device.reset();
    device = std::make_unique<VirtualInstrument>(config, clock, plate, dir.Path());
}

std::string Bench::Raw(int channel, const std::string& line) {
    using platform::UsbSetup;
    auto open = device->Control(UsbSetup{0xC0, 0x42, 0, static_cast<std::uint16_t>(channel), 1}, {});
    // Bit 7 of the single answer byte means the channel was refused; otherwise the byte is the
    // handle for the requests that follow.
    if (open.status != TransferStatus::Ok || open.data.size() != 1 || (open.data[0] & 0x80)) return "<refused>";
    const std::uint16_t handle = open.data[0];
    Bytes text(line.begin(), line.end());
    // The closing zero belongs to the command and is counted in the length sent.
    text.push_back(0);
    device->Control(UsbSetup{0x40, 0x40, 0, handle, static_cast<std::uint16_t>(text.size())}, text);
    std::string answer;
    // The host polls up to 1,001 times; an answer that does not come stays empty.
    for (int poll = 0; poll < 1001; ++poll) {
        const auto r = device->Control(UsbSetup{0xC0, 0x41, 0, handle, 64}, {});
        if (!r.data.empty()) {
            for (const std::uint8_t b : r.data) {
                if (b == 0) break;
                answer.push_back(static_cast<char>(b));
            }
            break;
        }
    }
    // The channel is closed even when no answer came.
    device->Control(UsbSetup{0xC0, 0x43, 0, handle, 1}, {});
    return answer;
}

std::string Bench::Ask(int channel, const std::string& line) {
    std::string a = Raw(channel, line);
    // "#3>5" becomes "5", while "<refused>" and "*" pass unchanged.
    if (a.size() >= 3 && a[2] == '>') a.erase(0, 3);
    return a;
}

Bytes Bench::Packet(const std::string& line, std::size_t readLength) {
    Bytes packet(64, 0);
    const std::string text = line + "\r";
    // A line too long for the packet is cut at 64 bytes, and a short one is followed by zeros.
    std::copy_n(text.begin(), std::min<std::size_t>(64, text.size()), packet.begin());
    device->BulkOut(platform::kWritePipeEndpoint, packet);
    return device->BulkIn(platform::kReadPipeEndpoint, readLength, std::chrono::milliseconds(0)).data;
}

bool Bench::Upload(const std::string& program) {
    std::istringstream in(program);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::string a = IsPlateInstrument(config.kind) ? Ask(3, line) : [&] {
            const Bytes b = Packet("+" + line);
            return std::string(b.begin(), b.end());
        }();
        // Stops at the first line not answered with a leading 0; the lines before it have already
        // been sent.
        if (a.empty() || a[0] != '0') return false;
    }
    return true;
}

Bytes Bench::BulkRead(std::size_t length, int timeoutMs) {
    const auto r = device->BulkIn(device->InEndpoint(), length, std::chrono::milliseconds(timeoutMs));
    return r.status == TransferStatus::Ok ? r.data : Bytes{};
}

bool Bench::BulkWrite(const Bytes& data) {
    return device->BulkOut(platform::kCyBulkOutEndpoint, data).status == TransferStatus::Ok;
}

bool Bench::RunUntil(const std::function<bool()>& done, double limit, double step) {
    // The predicate is tested before the first step and again at the limit, so a limit of 20 with
    // step 1 gives up to 21 tests.
    for (double t = 0; t <= limit; t += step) {
        device->Tick();
        if (done()) return true;
        clock->Advance(step);
    }
    return false;
}

double SpotMean(const Bytes& frame, int width, double cx, double cy, double rx, double ry) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(cy - ry); y <= cy + ry; ++y) {
        for (int x = static_cast<int>(cx - rx); x <= cx + rx; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy > 1) continue;
            // Only the low 12 bits of a pixel count. The ellipse has to lie inside the frame, as
            // the index is not checked.
            sum += GetU16(&frame[static_cast<std::size_t>(2 * (y * width + x))]) & 0xFFF;
            ++n;
        }
    }
    return n ? sum / n : 0;
}

}  // namespace lumora::instrument::test
