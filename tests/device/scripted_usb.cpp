/*
 * Plays the device end of USB transfers from a script kept in memory, with no hardware and no real
 * waiting. The driver hands out handles that forward to one shared device, so a test keeps the
 * device and watches what the code under test does through its handle. A command over control
 * requests goes through open, command, answer polls and close, each picked by request number; bulk
 * transfers run over queues instead. mutex_ guards the log, the queues and the pending answers,
 * and some test callbacks run under it, which limits what they may call.
 */
#include "device/scripted_usb.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace lumora::test {
namespace {

std::string Hex(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

platform::UsbTransfer Done(Bytes data = {}) {
    platform::UsbTransfer t;
    t.status = platform::UsbStatus::Ok;
    t.count = data.size();
    t.data = std::move(data);
    return t;
}

platform::UsbTransfer Status(platform::UsbStatus status) {
    platform::UsbTransfer t;
    t.status = status;
    return t;
}

constexpr int kHandleBase = 0x10;  // channel c answers its open with handle c + 0x10

}  // namespace

// Holds a bare reference, so the device must outlive its handles. The timeouts are ignored: a
// scripted read that has nothing to give reports its timeout at once.
class ScriptedHandle final : public platform::UsbDevice {
public:
    explicit ScriptedHandle(ScriptedUsbDevice& device) : device_(device) {}
    const std::string& Path() const override { return device_.path; }
    bool IsAlive() const override { return device_.Alive(); }
    platform::UsbTransfer ControlIn(const platform::UsbSetup& setup, std::chrono::milliseconds) override {
        return device_.Control(setup, {});
    }
    platform::UsbTransfer ControlOut(const platform::UsbSetup& setup, std::span<const std::uint8_t> data,
                                     std::chrono::milliseconds) override {
        return device_.Control(setup, data);
    }
    platform::UsbTransfer BulkIn(std::uint8_t endpoint, std::size_t length, std::chrono::milliseconds) override {
        return device_.BulkIn(endpoint, length);
    }
    platform::UsbTransfer BulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                  std::chrono::milliseconds) override {
        return device_.BulkOut(endpoint, data);
    }
    bool AbortPipe(std::uint8_t endpoint) override {
        device_.Record("abort " + Hex(endpoint));
        return device_.Alive();
    }
    bool ResetPipe(std::uint8_t endpoint) override {
        // Record takes mutex_ itself and std::mutex is not recursive, so this must come before the
        // lock.
        device_.Record("reset-pipe " + Hex(endpoint));
        std::lock_guard lock(device_.mutex_);
        // The top bit of an endpoint address marks the IN direction: 0x86 empties the queue, 0x02
        // does not. Replies still waiting in late_ stay.
        if (endpoint & 0x80) device_.in_.clear();
        return device_.alive_;
    }
    bool ResetDevice() override {
        device_.Record("reset-device");
        std::lock_guard lock(device_.mutex_);
        device_.in_.clear();
        return device_.alive_;
    }
    bool GetSpeed(platform::UsbSpeed& speed) override {
        if (!device_.Alive()) return false;
        ++device_.speedReads;
        speed = static_cast<platform::UsbSpeed>(device_.speed);
        return true;
    }

private:
    ScriptedUsbDevice& device_;
};

void ScriptedUsbDevice::Record(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
}

std::vector<std::string> ScriptedUsbDevice::Log() {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> ScriptedUsbDevice::Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<Bytes> ScriptedUsbDevice::BulkOutData() {
    std::lock_guard lock(mutex_);
    return bulkOut_;
}

void ScriptedUsbDevice::QueueIn(Bytes message) {
    std::lock_guard lock(mutex_);
    in_.push_back(std::move(message));
}

void ScriptedUsbDevice::FailNextBulkIn(int count) {
    std::lock_guard lock(mutex_);
    failBulkIn_ = count;
}

void ScriptedUsbDevice::FailNextBulkOut(int count) {
    std::lock_guard lock(mutex_);
    failBulkOut_ = count;
}

void ScriptedUsbDevice::ThrowOnCommand(bool on) {
    std::lock_guard lock(mutex_);
    throwOnCommand_ = on;
}

void ScriptedUsbDevice::Unplug() {
    std::lock_guard lock(mutex_);
    alive_ = false;
}

bool ScriptedUsbDevice::Alive() {
    std::lock_guard lock(mutex_);
    return alive_;
}

std::unique_ptr<platform::UsbDevice> ScriptedUsbDevice::OpenHandle() { return std::make_unique<ScriptedHandle>(*this); }

platform::UsbTransfer ScriptedUsbDevice::Control(const platform::UsbSetup& setup, std::span<const std::uint8_t> out) {
    std::string command;
    // A unique_lock, because the command case must let go of it before its callback. An unplugged
    // device answers before anything is logged here, whereas the bulk transfers log first.
    std::unique_lock lock(mutex_);
    if (!alive_) return Status(platform::UsbStatus::Disconnected);
    const auto cut = [&](Bytes data) {
        if (data.size() > setup.length) data.resize(setup.length);
        return Done(std::move(data));
    };
    if (setup.requestType == platform::kUsbStandardIn && setup.request == platform::kUsbGetDescriptor) {
        log_.push_back("descriptor " + Hex(setup.value));
        if (setup.value == 0x0100) {
            Bytes d(18, 0);
            d[0] = 18;
            d[1] = 1;
            d[8] = static_cast<std::uint8_t>(vendorId);
            d[9] = static_cast<std::uint8_t>(vendorId >> 8);
            d[10] = static_cast<std::uint8_t>(productId);
            d[11] = static_cast<std::uint8_t>(productId >> 8);
            d[16] = 3;
            return cut(std::move(d));
        }
        // A string descriptor is a length byte, type 3 and UTF-16LE text, so the 8 characters of
        // "A0000001" make 2 + 16 = 18 bytes. Descriptor values other than 0x0100 all end up here.
        Bytes s{static_cast<std::uint8_t>(2 + 2 * serial.size()), 3};
        for (const char c : serial) {
            s.push_back(static_cast<std::uint8_t>(c));
            s.push_back(0);
        }
        return cut(std::move(s));
    }
    const int index = setup.index;
    switch (setup.request) {
        case 0x42: {
            log_.push_back("open " + std::to_string(index));
            const auto it = controllers.find(index);
            if (it == controllers.end() || it->second.refuseOpen) return cut({0x80});
            return cut({static_cast<std::uint8_t>(index + kHandleBase)});
        }
        case 0x43: {
            log_.push_back("close " + std::to_string(index - kHandleBase));
            const auto it = controllers.find(index - kHandleBase);
            // Thrown after the log entry, so a test still sees the attempt; unwinding frees the
            // lock.
            if (it != controllers.end() && it->second.throwOnClose) throw std::runtime_error("scripted close failure");
            return cut({static_cast<std::uint8_t>(it != controllers.end() && it->second.refuseClose ? 0x80 : 0)});
        }
        case 0x44: log_.push_back("reset " + std::to_string(index - kHandleBase)); return cut({0});
        case 0x40: {
            // Thrown before the command is logged, so the failed line appears in neither Log() nor
            // Commands().
            if (throwOnCommand_) throw std::runtime_error("scripted failure");
            command.assign(out.begin(), std::find(out.begin(), out.end(), std::uint8_t{0}));
            const int channel = index - kHandleBase;
            log_.push_back("cmd " + std::to_string(channel) + " " + command);
            commands_.push_back(command);
            const auto it = controllers.find(channel);
            if (it != controllers.end()) {
                // Silence is stored as 0 polls, meaning never. A new command replaces an answer
                // not yet fetched on the same handle, and reply runs under the lock, so it must
                // not call back into Log() or QueueIn().
                const bool silent = it->second.silentTo && it->second.silentTo(command);
                pending_[index] = {it->second.reply(command), silent ? 0 : it->second.answerAtPoll};
            }
            // onCommand may use the locking methods, such as Unplug(), which would deadlock if the
            // lock were still held.
            lock.unlock();
            if (onCommand) onCommand(command);
            return Done();
        }
        case 0x41: {
            auto it = pending_.find(index);
            // Zero has to be caught before the decrement: -1 is not above 0 either, so the answer
            // would be delivered. With answerAtPoll 3, polls one and two count down to 2 and 1 and
            // return no bytes, and the third delivers.
            if (it == pending_.end() || it->second.pollsLeft == 0) return Done();
            if (--it->second.pollsLeft > 0) return Done();
            Bytes answer(it->second.answer.begin(), it->second.answer.end());
            // The closing zero lets a poller tell an empty answer (one byte) from one not ready
            // yet (no bytes).
            answer.push_back(0);
            pending_.erase(it);
            return cut(std::move(answer));
        }
        case 0x23: log_.push_back("vendor " + Hex(setup.request)); return cut({statusByte});
        default: log_.push_back("vendor " + Hex(setup.request)); return cut({0});
    }
}

platform::UsbTransfer ScriptedUsbDevice::BulkIn(std::uint8_t endpoint, std::size_t length) {
    // Runs before the lock, so that it can queue a message or unplug the device for this very
    // read.
    if (beforeBulkIn) beforeBulkIn();
    std::lock_guard lock(mutex_);
    log_.push_back("bulk-in " + Hex(endpoint) + " " + std::to_string(length));
    if (!alive_) return Status(platform::UsbStatus::Disconnected);
    if (failBulkIn_ == 0 && in_.empty() && bulkInSource) {
        Bytes message = bulkInSource(length);
        if (message.size() > length) message.resize(length);
        return Done(std::move(message));
    }
    if (failBulkIn_ > 0 || in_.empty()) {
        // Only a scripted failure is counted down; a timeout on an empty queue leaves the counter
        // at 0. A late reply thus costs one timed-out read and is served to the next.
        if (failBulkIn_ > 0) --failBulkIn_;
        // What was on its way arrives just after this read gave up.
        while (!late_.empty()) {
            in_.push_back(std::move(late_.front()));
            late_.pop_front();
        }
        return Status(platform::UsbStatus::Timeout);
    }
    Bytes message = std::move(in_.front());
    in_.pop_front();
    // The tail of a message too long for the read is lost, not kept for the next: 600 bytes read
    // with length 512 drop 88.
    if (message.size() > length) message.resize(length);
    return Done(std::move(message));
}

platform::UsbTransfer ScriptedUsbDevice::BulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data) {
    std::optional<PacketReply> reply;
    std::string command;
    {
        std::lock_guard lock(mutex_);
        log_.push_back("bulk-out " + Hex(endpoint) + " " + std::to_string(data.size()));
        if (!alive_) return Status(platform::UsbStatus::Disconnected);
        if (failBulkOut_ > 0) {
            --failBulkOut_;
            return Status(platform::UsbStatus::Timeout);
        }
        bulkOut_.emplace_back(data.begin(), data.end());
        if (endpoint == platform::kWritePipeEndpoint) {
            command.assign(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
            commands_.push_back(command);
            if (packetReply) reply = packetReply(command);
            if (reply) (reply->late ? late_ : in_).emplace_back(reply->answer.begin(), reply->answer.end());
        }
    }
    if (!command.empty() && onCommand) onCommand(command);
    platform::UsbTransfer t = Done();
    // Done() counts the bytes it returns, which is 0 here, while a write must report the bytes it
    // took.
    t.count = data.size();
    return t;
}

std::shared_ptr<ScriptedUsbDevice> ScriptedUsbDriver::Add(std::string_view interfaceClass) {
    auto device = std::make_shared<ScriptedUsbDevice>(std::string(interfaceClass) + "#" + std::to_string(devices_.size()));
    // Channels 2 to 5 start with a controller that answers "Ok" at the first poll; opening another
    // channel is refused until a test adds it.
    device->controllers = {{2, {}}, {3, {}}, {4, {}}, {5, {}}};
    devices_.push_back({std::string(interfaceClass), device});
    return device;
}

std::vector<std::string> ScriptedUsbDriver::EnumerateInterfaces(std::string_view interfaceClass) {
    std::vector<std::string> paths;
    for (const Entry& e : devices_) {
        if (platform::SameInterfaceClass(e.interfaceClass, interfaceClass) && e.device->Alive())
            paths.push_back(e.device->path);
    }
    return paths;
}

std::unique_ptr<platform::UsbDevice> ScriptedUsbDriver::Open(const std::string& path) {
    for (const Entry& e : devices_) {
        if (e.device->path == path && e.device->Alive()) {
            ++opens_;
            return e.device->OpenHandle();
        }
    }
    return nullptr;
}

namespace {
// Destroying the registration takes no sink off the list, so whatever a sink captured must live as
// long as Notify may be called.
struct NoRegistration : platform::UsbNoticeRegistration {};
}  // namespace

std::unique_ptr<platform::UsbNoticeRegistration> ScriptedUsbDriver::RegisterNotices(std::string_view interfaceClass,
                                                                                   platform::UsbNoticeSink sink) {
    sinks_.emplace_back(std::string(interfaceClass), std::move(sink));
    return std::make_unique<NoRegistration>();
}

void ScriptedUsbDriver::Notify(const platform::UsbNotice& notice) {
    for (auto& [cls, sink] : sinks_) {
        if (platform::SameInterfaceClass(cls, notice.interfaceClass)) sink(notice);
    }
}

}  // namespace lumora::test
