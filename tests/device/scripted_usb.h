// A scripted instrument behind the USB driver interface, for the instrument link's tests:
// controllers with their answers and poll delays, bulk queues, failures on demand, and a log
// of every request in the order the device saw them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb.h"

namespace lumora::test {

using Bytes = std::vector<std::uint8_t>;

struct ScriptedController {
    bool refuseOpen = false;
    bool refuseClose = false;
    bool throwOnClose = false;  // the close request fails unexpectedly
    int answerAtPoll = 1;  // the answer shows at this answer poll (1 = the first); 0 = never
    // Command lines that get no answer at all (the exchange fails), whatever answerAtPoll says.
    std::function<bool(const std::string&)> silentTo;
    // The raw answer to a command line (a controller prompt included, if any).
    std::function<std::string(const std::string&)> reply = [](const std::string&) { return std::string("Ok"); };
};

// What the 32-position instrument sends back for one command packet.
struct PacketReply {
    std::string answer;
    bool late = false;  // comes only after the read that waited for it has timed out
};

class ScriptedUsbDevice {
public:
    explicit ScriptedUsbDevice(std::string path) : path(std::move(path)) {}

    const std::string path;
    std::uint16_t vendorId = 0x04B4;
    std::uint16_t productId = 0x1004;
    std::string serial = "A0000001";
    int speed = 2;
    std::atomic<int> speedReads{0};  // bus-speed queries of open handles
    std::map<int, ScriptedController> controllers;
    // 32-position instrument: the answer to each command packet; nothing = silence.
    std::function<std::optional<PacketReply>(const std::string&)> packetReply;
    // Called (without the device lock) when a command line or packet arrives.
    std::function<void(const std::string&)> onCommand;
    // The one-byte device status of vendor request 0x23.
    std::uint8_t statusByte = 0;
    // Called (without the device lock) before a bulk IN transfer is served.
    std::function<void()> beforeBulkIn;
    // When set, a bulk IN transfer that finds nothing queued takes what this gives for the
    // length it asks (called under the device lock).
    std::function<Bytes(std::size_t length)> bulkInSource;

    // Every request as text ("open 2", "cmd 3 XGS", "bulk-in 86 512", "abort 86", ...).
    std::vector<std::string> Log();
    std::vector<std::string> Commands();  // the command lines only, in order
    std::vector<Bytes> BulkOutData();
    void QueueIn(Bytes message);
    void FailNextBulkIn(int count);
    void FailNextBulkOut(int count);
    void ThrowOnCommand(bool on);
    void Unplug();
    bool Alive();

    // The UsbDevice handle over this scripted device.
    std::unique_ptr<platform::UsbDevice> OpenHandle();

private:
    friend class ScriptedHandle;
    platform::UsbTransfer Control(const platform::UsbSetup& setup, std::span<const std::uint8_t> out);
    platform::UsbTransfer BulkIn(std::uint8_t endpoint, std::size_t length);
    platform::UsbTransfer BulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data);
    void Record(std::string line);

    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<std::string> commands_;
    std::vector<Bytes> bulkOut_;
    std::deque<Bytes> in_;
    std::deque<Bytes> late_;
    int failBulkIn_ = 0;
    int failBulkOut_ = 0;
    bool throwOnCommand_ = false;
    bool alive_ = true;
    struct Pending {
        std::string answer;
        int pollsLeft = 0;  // 0 = never
    };
    std::map<int, Pending> pending_;  // by channel handle
};

class ScriptedUsbDriver : public platform::UsbDriver {
public:
    // Adds a device of the class; its path is "<class>#<n>".
    std::shared_ptr<ScriptedUsbDevice> Add(std::string_view interfaceClass);
    std::vector<std::string> EnumerateInterfaces(std::string_view interfaceClass) override;
    std::unique_ptr<platform::UsbDevice> Open(const std::string& path) override;
    std::unique_ptr<platform::UsbNoticeRegistration> RegisterNotices(std::string_view interfaceClass,
                                                                     platform::UsbNoticeSink sink) override;
    // Delivers a notice to the sinks registered for its class.
    void Notify(const platform::UsbNotice& notice);
    int Opens() const { return opens_; }

private:
    struct Entry {
        std::string interfaceClass;
        std::shared_ptr<ScriptedUsbDevice> device;
    };
    std::vector<Entry> devices_;
    std::vector<std::pair<std::string, platform::UsbNoticeSink>> sinks_;
    int opens_ = 0;
};

// A pause that only counts: tests see the waits without waiting.
struct PauseRecorder {
    std::mutex mutex;
    std::vector<int> pauses;
    std::function<void(std::chrono::milliseconds)> Function() {
        return [this](std::chrono::milliseconds ms) {
            std::lock_guard lock(mutex);
            pauses.push_back(static_cast<int>(ms.count()));
        };
    }
    long long Total() {
        std::lock_guard lock(mutex);
        long long sum = 0;
        for (const int p : pauses) sum += p;
        return sum;
    }
    int CountOf(int ms) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const int p : pauses) n += p == ms ? 1 : 0;
        return n;
    }
};

}  // namespace lumora::test
