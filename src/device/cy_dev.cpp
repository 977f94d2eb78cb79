/*
 * Wraps one USB device behind a handle that can be swapped or dropped while other threads use it.
 * Open fetches the device, then its descriptors and bus speed, and bulk transfers depend on that
 * speed having been read as high. Transfers run under the named port lock, whereas the handle has
 * a mutex of its own, held only long enough to copy or replace the pointer.
 */
#include "device/cy_dev.h"

#include <algorithm>
#include <cerrno>

#include "device/port_lock.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

constexpr std::size_t kDescriptorBytes = 18;
constexpr std::size_t kSerialMaxChars = 9;

// Text of a string descriptor: its first byte less 2 is the length of the UTF-16 text from
// byte 2, bounded by what arrived and by the serial's nine characters.
std::string SerialText(std::span<const std::uint8_t> descriptor) {
    if (descriptor.size() < 2 || descriptor[0] < 2) return {};
    // The text shrinks to whichever is less, the stated or the received length. With 18 bytes
    // received and a first byte of 20, 16 bytes remain, which is 8 characters.
    const std::size_t textBytes = std::min<std::size_t>(descriptor[0] - 2u, descriptor.size() - 2);
    const std::size_t chars = std::min(textBytes / 2, kSerialMaxChars);
    std::string serial;
    for (std::size_t i = 0; i < chars; ++i) {
        const char32_t c = descriptor[2 + 2 * i] | (descriptor[3 + 2 * i] << 8);
        if (c == 0) break;
        platform::AppendUtf8(serial, c);
    }
    return serial;
}

}  // namespace

CyDev::CyDev(platform::UsbNoticeSink notifyWindow, std::string interfaceGuid, platform::UsbDriver& driver)
    : notifyWindow_(std::move(notifyWindow)),
      interfaceGuid_(std::move(interfaceGuid)),
      driver_(driver),
      portMutex_("USBPortMutex") {
    RegisterInterfaceNotification();
}

CyDev::~CyDev() {
    Close();
    interfaceNotification_.reset();
}

bool CyDev::RegisterInterfaceNotification() {
    if (!notifyWindow_) return false;
    interfaceNotification_ = driver_.RegisterNotices(interfaceGuid_, notifyWindow_);
    if (!interfaceNotification_) {
        // EIO stands in when errno is 0, so a failed registration always leaves a nonzero error.
        lastError_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Callers work on their own shared copy, so a Close() from another thread cannot destroy the
// device in the middle of a transfer.
std::shared_ptr<platform::UsbDevice> CyDev::Handle() const {
    std::lock_guard lock(handleMutex_);
    return handle_;
}

bool CyDev::Open(int index) {
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    std::shared_ptr<platform::UsbDevice> device = driver_.OpenInterface(interfaceGuid_, index);
    // Forgets the previous device's speed, which BulkRead and BulkWrite test before a transfer.
    speed_ = 0;
    {
        std::lock_guard lock(handleMutex_);
        // A failed open stores null here, so the earlier device is given up in that case too.
        handle_ = device;
    }
    if (device) {
        // ReadDescriptors takes the port lock that Open already holds, which works because the
        // lock is recursive within the process.
        ReadDescriptors();
        if (readsBusSpeed_) GetSpeed();
    }
    return IsOpen();
}

void CyDev::Close() {
    std::lock_guard lock(handleMutex_);
    handle_.reset();
}

bool CyDev::IsOpen() const {
    const auto device = Handle();
    return device && device->IsAlive();
}

std::string CyDev::GetHandle() const {
    const auto device = Handle();
    return device ? device->Path() : std::string();
}

// The caller must hold the port lock. The copy is clipped to the buffer, and the count returned is
// what was copied.
int CyDev::ControlInLocked(const platform::UsbSetup& setup, std::span<std::uint8_t> buffer) {
    const auto device = Handle();
    if (!device) return -1;
    const platform::UsbTransfer t = device->ControlIn(setup, kControlTimeout);
    if (!t.Ok()) return -1;
    const std::size_t n = std::min(t.data.size(), buffer.size());
    std::copy_n(t.data.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

int CyDev::ReadDescriptors() {
    PortLock port(portMutex_);
    if (!port.Locked()) return -1;
    std::uint8_t device[kDescriptorBytes] = {};
    if (ControlInLocked({platform::kUsbStandardIn, platform::kUsbGetDescriptor, 0x0100, 0, kDescriptorBytes}, device) < 0)
        return -1;
    vendorId_ = static_cast<std::uint16_t>(device[8] | (device[9] << 8));
    productId_ = static_cast<std::uint16_t>(device[10] | (device[11] << 8));
    std::uint8_t text[kDescriptorBytes] = {};
    // Byte 16 of the device descriptor is the serial string's index and goes into the low byte:
    // index 3 asks for 0x0303.
    const std::uint16_t value = static_cast<std::uint16_t>(0x0300 + device[16]);
    const int n = ControlInLocked({platform::kUsbStandardIn, platform::kUsbGetDescriptor, value, 0, kDescriptorBytes}, text);
    serial_ = n < 0 ? std::string() : SerialText(std::span<const std::uint8_t>(text, static_cast<std::size_t>(n)));
    return n;
}

int CyDev::VendorRequestIn(std::span<std::uint8_t> buffer, std::uint8_t request, std::uint16_t value,
                           std::uint16_t index) {
    // Checked before the size is narrowed to the 16-bit length field of the setup.
    if (buffer.size() > platform::kUsbMaxControlLength) return -1;
    PortLock port(portMutex_);
    if (!port.Locked()) return -1;
    return ControlInLocked({platform::kUsbVendorIn, request, value, index, static_cast<std::uint16_t>(buffer.size())},
                           buffer);
}

int CyDev::VendorRequestOut(std::span<const std::uint8_t> data, std::uint8_t request, std::uint16_t value,
                            std::uint16_t index) {
    if (data.size() > platform::kUsbMaxControlLength) return -1;
    PortLock port(portMutex_);
    if (!port.Locked()) return -1;
    const auto device = Handle();
    if (!device) return -1;
    const platform::UsbSetup setup{platform::kUsbVendorOut, request, value, index, static_cast<std::uint16_t>(data.size())};
    const platform::UsbTransfer t = device->ControlOut(setup, data, kControlTimeout);
    return t.Ok() ? static_cast<int>(data.size()) : -1;
}

bool CyDev::BulkRead(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    const auto device = Handle();
    // After SetReadsBusSpeed(false), an open device refuses bulk transfers here until GetSpeed
    // finds high speed.
    if (!device || speed_ != static_cast<int>(platform::UsbSpeed::High)) return false;
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    const platform::UsbTransfer t = device->BulkIn(platform::kCyBulkInEndpoint, buffer.size(), timeout);
    if (!t.Ok()) return false;
    // Set before the length check, so TransferLength() tells how much of a short read arrived.
    transferLength_ = static_cast<std::uint32_t>(t.count);
    if (t.data.size() != buffer.size()) return false;
    std::copy(t.data.begin(), t.data.end(), buffer.begin());
    return true;
}

bool CyDev::BulkWrite(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) {
    const auto device = Handle();
    if (!device || speed_ != static_cast<int>(platform::UsbSpeed::High)) return false;
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    const platform::UsbTransfer t = device->BulkOut(platform::kCyBulkOutEndpoint, data, timeout);
    if (!t.Ok()) return false;
    transferLength_ = static_cast<std::uint32_t>(t.count);
    return t.count == data.size();
}

// Takes no port lock: BulkRead holds it for its whole transfer, and waiting for it would delay the
// abort until that transfer had ended.
bool CyDev::AbortReadPipe() {
    const auto device = Handle();
    if (!device) return false;
    device->AbortPipe(platform::kCyBulkInEndpoint);
    return true;
}

bool CyDev::AbortWritePipe() {
    const auto device = Handle();
    if (!device) return false;
    device->AbortPipe(platform::kCyBulkOutEndpoint);
    return true;
}

bool CyDev::GetSpeed() {
    const auto device = Handle();
    if (!device) return false;
    platform::UsbSpeed speed = platform::UsbSpeed::Low;
    if (device->GetSpeed(speed)) speed_ = static_cast<int>(speed);
    return speed_ == static_cast<int>(platform::UsbSpeed::High);
}

}  // namespace lumora
