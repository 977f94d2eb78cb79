// The USB driver interface the instrument link expects of a vendor driver: enumerate the
// instruments of an interface class, open one, control and bulk transfers, pipe resets, bus
// speed and arrival/removal notices. Backends: the sockets of lumora-instrument (usb_socket.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::platform {

// Device interface classes of the two instrument kinds.
inline constexpr std::string_view kCyDevInterfaceClass = "{7F84D80A-1966-43CE-AD65-BDEE69D3C7D7}";
inline constexpr std::string_view kBulkDevInterfaceClass = "{00873FDF-61A8-11D1-AA5E-00C04FB1728B}";

// Endpoints. The plate instruments: bulk IN 0x86, bulk OUT 0x02. The 32-position instrument:
// its read pipe "PIPE00" is IN endpoint 0x81, its write pipe "PIPE01" OUT endpoint 0x01.
inline constexpr std::uint8_t kCyBulkInEndpoint = 0x86;
inline constexpr std::uint8_t kCyBulkOutEndpoint = 0x02;
inline constexpr std::uint8_t kReadPipeEndpoint = 0x81;
inline constexpr std::uint8_t kWritePipeEndpoint = 0x01;

// Bounds every backend enforces: data of one bulk transfer (a camera frame is 614,400 bytes)
// and of one control transfer.
inline constexpr std::size_t kUsbMaxBulkLength = 1u << 20;
inline constexpr std::size_t kUsbMaxControlLength = 4096;
// Longest time-out a transfer may ask for.
inline constexpr std::chrono::milliseconds kUsbMaxTimeout{60000};

enum class UsbStatus {
    Ok,
    Timeout,       // nothing (or not all) came within the time-out; the transfer was cancelled
    Stall,         // the device refused the request
    Invalid,       // the request broke a bound (length, endpoint, time-out); nothing was sent
    Disconnected,  // the device is gone or broke the protocol; the handle is dead for good
};

// Bus speed as the driver reports it; 2 is high speed.
enum class UsbSpeed : int { Low = 0, Full = 1, High = 2 };

// Setup of a control transfer on endpoint 0 (bit 7 of requestType set = IN).
struct UsbSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

inline constexpr std::uint8_t kUsbVendorIn = 0xC0;
inline constexpr std::uint8_t kUsbVendorOut = 0x40;
inline constexpr std::uint8_t kUsbStandardIn = 0x80;
inline constexpr std::uint8_t kUsbGetDescriptor = 6;

// One finished transfer. It owns its bytes: nothing of the caller is ever handed to the
// backend, so a completion can only land in the transfer it belongs to.
struct UsbTransfer {
    UsbStatus status = UsbStatus::Disconnected;
    std::vector<std::uint8_t> data;  // IN: the bytes that came (never more than asked)
    std::size_t count = 0;           // bytes moved (IN: data.size(); OUT: bytes the device took)
    bool Ok() const { return status == UsbStatus::Ok; }
};

// One open device (a handle). Thread-safe; each call returns only when its transfer is over
// on both ends: completed, refused, or timed out and cancelled. A late completion of a
// timed-out transfer is discarded by the backend.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    // The device path this handle was opened on (what enumeration and notices name).
    virtual const std::string& Path() const = 0;
    // False once the device went away or broke the protocol; then every transfer fails.
    virtual bool IsAlive() const = 0;

    virtual UsbTransfer ControlIn(const UsbSetup& setup, std::chrono::milliseconds timeout) = 0;
    // setup.length must equal data.size().
    virtual UsbTransfer ControlOut(const UsbSetup& setup, std::span<const std::uint8_t> data,
                                   std::chrono::milliseconds timeout) = 0;
    virtual UsbTransfer BulkIn(std::uint8_t endpoint, std::size_t length, std::chrono::milliseconds timeout) = 0;
    virtual UsbTransfer BulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                std::chrono::milliseconds timeout) = 0;
    // Cancels what is pending on the endpoint (the device keeps the data it has queued).
    virtual bool AbortPipe(std::uint8_t endpoint) = 0;
    // Resets the pipe: the device drops what it had queued for an IN endpoint.
    virtual bool ResetPipe(std::uint8_t endpoint) = 0;
    // Resets the device's pipes: every queued IN message is dropped.
    virtual bool ResetDevice() = 0;
    // Bus speed; false when it could not be asked.
    virtual bool GetSpeed(UsbSpeed& speed) = 0;
};

enum class UsbNoticeKind { Arrival, Removal };

// A device of a watched class arrived or went away. Removal of an open device names the
// path of its handle (UsbDevice::Path).
struct UsbNotice {
    UsbNoticeKind kind = UsbNoticeKind::Arrival;
    std::string interfaceClass;
    std::string path;
};

// Receives notices on the backend's watch thread: it must return quickly, hand the notice
// to its own thread and never destroy the registration from inside the call.
using UsbNoticeSink = std::function<void(const UsbNotice&)>;

// Keeps a notice registration; destroying it stops the notices (and waits for a running call).
class UsbNoticeRegistration {
public:
    virtual ~UsbNoticeRegistration() = default;
};

class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    // Device paths of the present devices of the class, in interface-number order.
    virtual std::vector<std::string> EnumerateInterfaces(std::string_view interfaceClass) = 0;
    // Opens a device path; null when the device is not there or refuses.
    virtual std::unique_ptr<UsbDevice> Open(const std::string& path) = 0;
    // Arrival and removal notices of the class; null when notices cannot be had.
    virtual std::unique_ptr<UsbNoticeRegistration> RegisterNotices(std::string_view interfaceClass,
                                                                   UsbNoticeSink sink) = 0;

    // Opens interface number `index` of the class; null when there is no such device.
    std::unique_ptr<UsbDevice> OpenInterface(std::string_view interfaceClass, int index);
};

// The driver of this program: the socket backend on the runtime folder's "usb" folder.
UsbDriver& DefaultUsbDriver();

// Case-insensitive comparison of interface class texts ("{7f84...}" equals "{7F84...}").
bool SameInterfaceClass(std::string_view a, std::string_view b);

}  // namespace lumora::platform
