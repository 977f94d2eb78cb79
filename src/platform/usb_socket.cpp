/*
 * Carries USB transfers as request and reply frames over a Unix-domain socket. The driver lists
 * description files, connects to the one asked for and hands out a device only after the hello
 * exchange succeeded. Each device call checks its bounds, then sends one frame and waits for the
 * matching reply in Transact; transfers pass that reply through Finish, plain commands through
 * Simple. A reply that breaks the protocol ends the connection for good, so the caller has to open
 * the device again.
 */
#include "platform/usb_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/usb_discovery.h"
#include "platform/usb_wire.h"

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

using usbwire::Frame;
using usbwire::Op;
using usbwire::Status;

// Callers have checked the bounds already; the clamp keeps the narrowing to 32 bits within range
// whatever is passed.
std::uint32_t TimeoutMs(std::chrono::milliseconds timeout) {
    return static_cast<std::uint32_t>(std::clamp<long long>(timeout.count(), 0, kUsbMaxTimeout.count()));
}

bool TimeoutInBounds(std::chrono::milliseconds timeout) {
    return timeout.count() >= 0 && timeout <= kUsbMaxTimeout;
}

// A transfer that moved nothing: no data and a count of 0, with the reason in its status.
UsbTransfer Refused(UsbStatus status) {
    UsbTransfer t;
    t.status = status;
    return t;
}

class SocketUsbDevice final : public UsbDevice {
public:
    // Takes ownership of fd. The device is not ready for transfers until Greet has returned true.
    SocketUsbDevice(std::string path, int fd, std::chrono::milliseconds grace)
        : path_(std::move(path)), fd_(fd), grace_(grace) {}
    ~SocketUsbDevice() override {
        if (fd_ >= 0) ::close(fd_);
    }

    const std::string& Path() const override { return path_; }
    bool IsAlive() const override { return alive_.load(); }

    // The hello exchange of a fresh connection.
    bool Greet() {
        // A time-out of 0 leaves just the reply grace to wait for the answer.
        const auto reply = Transact(Op::Hello, usbwire::EncodeHelloRequest({}), std::chrono::milliseconds(0));
        if (!reply || reply->status != Status::Ok) return Dead();
        const auto hello = usbwire::DecodeHelloReply(reply->payload);
        // Another magic or version means the two ends cannot understand each other, so the
        // connection is not kept.
        if (!hello || hello->magic != usbwire::kMagic || hello->version != usbwire::kVersion) return Dead();
        return true;
    }

    UsbTransfer ControlIn(const UsbSetup& setup, std::chrono::milliseconds timeout) override {
        // Bit 7 is the direction: request type 0xC0 passes here, 0x40 belongs to ControlOut. A
        // refused request never reaches the socket, and the handle stays usable.
        if ((setup.requestType & 0x80) == 0 || setup.length > kUsbMaxControlLength || !TimeoutInBounds(timeout))
            return Refused(UsbStatus::Invalid);
        usbwire::ControlBody body{setup, TimeoutMs(timeout), {}};
        return Finish(Transact(Op::Control, usbwire::EncodeControl(body), timeout), setup.length, false);
    }

    UsbTransfer ControlOut(const UsbSetup& setup, std::span<const std::uint8_t> data,
                           std::chrono::milliseconds timeout) override {
        if ((setup.requestType & 0x80) != 0 || setup.length != data.size() || data.size() > kUsbMaxControlLength ||
            !TimeoutInBounds(timeout))
            return Refused(UsbStatus::Invalid);
        usbwire::ControlBody body{setup, TimeoutMs(timeout), {data.begin(), data.end()}};
        // The limit of 0 means that an Ok reply must carry no bytes; the count is therefore taken
        // from the request, not from the device.
        UsbTransfer t = Finish(Transact(Op::Control, usbwire::EncodeControl(body), timeout), 0, false);
        if (t.Ok()) t.count = data.size();
        return t;
    }

    UsbTransfer BulkIn(std::uint8_t endpoint, std::size_t length, std::chrono::milliseconds timeout) override {
        // Asking for 0 bytes is refused, while BulkOut lets an empty transfer through. A length of
        // 1,048,576 is the largest accepted.
        if ((endpoint & 0x80) == 0 || length == 0 || length > kUsbMaxBulkLength || !TimeoutInBounds(timeout))
            return Refused(UsbStatus::Invalid);
        usbwire::BulkInBody body{endpoint, TimeoutMs(timeout), static_cast<std::uint32_t>(length)};
        return Finish(Transact(Op::BulkIn, usbwire::EncodeBulkIn(body), timeout), length, false);
    }

    UsbTransfer BulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                        std::chrono::milliseconds timeout) override {
        if ((endpoint & 0x80) != 0 || data.size() > kUsbMaxBulkLength || !TimeoutInBounds(timeout))
            return Refused(UsbStatus::Invalid);
        return Finish(Transact(Op::BulkOut, usbwire::EncodeBulkOut(endpoint, TimeoutMs(timeout), data), timeout),
                      data.size(), true);
    }

    bool AbortPipe(std::uint8_t endpoint) override { return Simple(Op::AbortPipe, usbwire::EncodeEndpoint(endpoint)); }
    bool ResetPipe(std::uint8_t endpoint) override { return Simple(Op::ResetPipe, usbwire::EncodeEndpoint(endpoint)); }
    bool ResetDevice() override { return Simple(Op::ResetDevice, {}); }

    bool GetSpeed(UsbSpeed& speed) override {
        const auto reply = Transact(Op::GetSpeed, {}, std::chrono::milliseconds(0));
        if (!reply || reply->status != Status::Ok) return false;
        const auto value = usbwire::DecodeU32(reply->payload);
        // Checked before the cast, so `speed` can hold just the three named values; on every
        // failure it is left as it was.
        if (!value || *value > 2) return Dead();
        speed = static_cast<UsbSpeed>(*value);
        return true;
    }

private:
    // Shuts the socket down but leaves closing to the destructor: the descriptor number cannot be
    // reused while another thread is still in a call on it. Returns false so that callers can
    // write "return Dead()".
    bool Dead() {
        alive_ = false;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        return false;
    }

    // One request and its reply. Nothing when the device is gone, late or out of step; the
    // connection is then shut down, so nothing it would still send can reach a later call.
    std::optional<Frame> Transact(Op op, std::vector<std::uint8_t> payload, std::chrono::milliseconds timeout) {
        // Held from the request to its reply, so calls from several threads take turns and a reply
        // cannot go to the wrong one. A waiting call may find the device dead once its turn comes.
        std::lock_guard lock(mutex_);
        if (!alive_) return std::nullopt;
        Frame request{op, Status::Ok, ++nextId_, std::move(payload)};
        if (!usbwire::WriteFrame(fd_, request)) {
            Dead();
            return std::nullopt;
        }
        // The device gets the transfer's time-out plus the grace: 500 ms with the default grace of
        // 2000 ms gives 2500 ms, counted from when the request was written.
        const auto deadline = std::chrono::steady_clock::now() + timeout + grace_;
        Frame reply;
        // The reply must repeat the id and operation of the request, hold a status from 0 to 3 and
        // carry a payload only when that status is Ok.
        if (usbwire::ReadFrame(fd_, reply, deadline) != usbwire::ReadResult::Ok || reply.id != request.id ||
            reply.op != op || static_cast<std::uint16_t>(reply.status) > 3 ||
            (reply.status != Status::Ok && !reply.payload.empty())) {
            Dead();
            return std::nullopt;
        }
        return reply;
    }

    // Turns a reply into a transfer; `limit` bounds the bytes an IN reply may carry or the count
    // an OUT reply may report.
    UsbTransfer Finish(const std::optional<Frame>& reply, std::size_t limit, bool outCount) {
        // A missing reply means Transact found the device dead or has just shut it down. The other
        // statuses are ordinary answers and leave the handle alive.
        if (!reply) return Refused(UsbStatus::Disconnected);
        switch (reply->status) {
            case Status::Timeout: return Refused(UsbStatus::Timeout);
            case Status::Stall: return Refused(UsbStatus::Stall);
            case Status::Invalid: return Refused(UsbStatus::Invalid);
            case Status::Ok: break;
        }
        UsbTransfer t;
        t.status = UsbStatus::Ok;
        if (outCount) {
            const auto count = usbwire::DecodeU32(reply->payload);
            // Fewer bytes than offered is a valid result: 300 of 512 gives Ok with count 300. A
            // count of 513 could not be true, so the device is given up.
            if (!count || *count > limit) {
                Dead();
                return Refused(UsbStatus::Disconnected);
            }
            t.count = *count;
            return t;
        }
        // Keeps the promise that a caller never gets more bytes than it asked for.
        if (reply->payload.size() > limit) {
            Dead();
            return Refused(UsbStatus::Disconnected);
        }
        t.data = reply->payload;
        t.count = t.data.size();
        return t;
    }

    bool Simple(Op op, std::vector<std::uint8_t> payload) {
        const auto reply = Transact(op, std::move(payload), std::chrono::milliseconds(0));
        if (!reply) return false;
        // These commands have no result to return, so an Ok reply with bytes in it breaks the
        // protocol. A refusal gives false too, but the device stays alive.
        if (reply->status == Status::Ok && !reply->payload.empty()) return Dead();
        return reply->status == Status::Ok;
    }

    const std::string path_;
    int fd_;
    const std::chrono::milliseconds grace_;
    // Guards nextId_ and the order of frames on the socket.
    std::mutex mutex_;
    std::uint32_t nextId_ = 0;
    // Atomic because IsAlive and Dead use it without holding mutex_.
    std::atomic<bool> alive_{true};
};

}  // namespace

SocketUsbDriver::SocketUsbDriver(fs::path folder, std::chrono::milliseconds replyGrace)
    : folder_(std::move(folder)), replyGrace_(replyGrace) {}

fs::path SocketUsbDriver::Folder() const { return folder_.empty() ? UsbRuntimeDir() : folder_; }

std::vector<std::string> ListUsbFolder(const fs::path& folder, std::string_view interfaceClass) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list; an error part of the way keeps the names
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsUsbDescriptionName(name)) names.push_back(name);
    }
    // Directory order is arbitrary, and the position in this list is the interface number. The
    // order is by text: "10.dev" comes before "2.dev".
    std::sort(names.begin(), names.end());
    std::vector<std::string> present;
    for (const std::string& name : names) {
        const fs::path file = folder / name;
        const auto description = ReadUsbDescription(file);
        if (!description || !SameInterfaceClass(description->interfaceClass, interfaceClass)) continue;
        // A description can outlive its instrument, so only an accepted connection proves it
        // present. This one is closed at once; Open makes its own.
        const int fd = ConnectUsbSocket(file, *description);
        if (fd < 0) continue;
        ::close(fd);
        present.push_back(file.string());
    }
    return present;
}

std::vector<std::string> SocketUsbDriver::EnumerateInterfaces(std::string_view interfaceClass) {
    // Folder() is inside the try as well, so a failure to find the folder also reads as no
    // devices.
    try {
        return ListUsbFolder(Folder(), interfaceClass);
    } catch (const std::exception&) {
        return {};
    }
}

std::unique_ptr<UsbDevice> SocketUsbDriver::Open(const std::string& path) {
    const auto description = ReadUsbDescription(path);
    if (!description) return nullptr;
    const int fd = ConnectUsbSocket(path, *description);
    if (fd < 0) return nullptr;
    // The device owns fd from here, so a failed Greet closes it when the pointer is destroyed.
    auto device = std::make_unique<SocketUsbDevice>(path, fd, replyGrace_);
    if (!device->Greet()) return nullptr;
    return device;
}

std::unique_ptr<UsbNoticeRegistration> SocketUsbDriver::RegisterNotices(std::string_view interfaceClass,
                                                                        UsbNoticeSink sink) {
    // Turns an exception during set-up into the null that stands for no notices.
    try {
        return WatchUsbFolder(Folder(), interfaceClass, std::move(sink));
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace lumora::platform
