/*
 * Exchanges command packets, answers and data blocks with the instrument over one write pipe and
 * one read pipe. Open, Exchange and CommandRead hold the named port lock from start to end, while
 * the packet, reset and drain methods take no port lock themselves. A separate mutex guards just
 * the device pointer: each transfer works on its own shared copy, so Close can run meanwhile
 * without destroying the device under it.
 */
#include "device/bulk_dev.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "device/port_lock.h"

namespace lumora {

// The index is a position in a fresh listing: with two paths, 0 and 1 give a path and 2 gives an
// empty string.
std::string GetUsbDeviceFileName(int index, platform::UsbDriver& driver) {
    if (index < 0) return {};
    const auto paths = driver.EnumerateInterfaces(platform::kBulkDevInterfaceClass);
    return static_cast<std::size_t>(index) < paths.size() ? paths[static_cast<std::size_t>(index)] : std::string();
}

// Registers for notices but opens no device; a failed registration does not stop construction.
BulkDev::BulkDev(platform::UsbNoticeSink notifyWindow, platform::UsbDriver& driver, PauseFunction pause)
    : notifyWindow_(std::move(notifyWindow)), driver_(driver), pause_(std::move(pause)), portMutex_("USBPortMutexWren") {
    RegisterInterfaceNotification();
}

BulkDev::~BulkDev() {
    Close();
    interfaceNotification_.reset();
}

bool BulkDev::RegisterInterfaceNotification() {
    if (!notifyWindow_) return false;
    interfaceNotification_ = driver_.RegisterNotices(platform::kBulkDevInterfaceClass, notifyWindow_);
    if (!interfaceNotification_) {
        // EIO stands in when errno is 0, so a failed registration never leaves an error of 0.
        lastError_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::shared_ptr<platform::UsbDevice> BulkDev::Handle() const {
    std::lock_guard lock(handleMutex_);
    return handle_;
}

bool BulkDev::Open(int index) {
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    const std::string path = GetUsbDeviceFileName(index, driver_);
    // An index without a device leaves an earlier handle in place, whereas a failed driver open
    // below replaces it with null.
    if (path.empty()) return false;
    std::shared_ptr<platform::UsbDevice> device = driver_.Open(path);
    {
        std::lock_guard lock(handleMutex_);
        handle_ = device;
    }
    // An answer left from before the opening would otherwise be read as the reply to the first
    // command.
    DrainRead();
    return IsOpen();
}

void BulkDev::Close() {
    std::lock_guard lock(handleMutex_);
    handle_.reset();
}

// A device that has died counts as closed here, yet GetHandle still gives its path until Close.
bool BulkDev::IsOpen() const {
    const auto device = Handle();
    return device && device->IsAlive();
}

std::string BulkDev::GetHandle() const {
    const auto device = Handle();
    return device ? device->Path() : std::string();
}

// Returns true even with no device open, so the result does not show that a reset took place.
bool BulkDev::ResetPipes() {
    if (const auto device = Handle()) {
        device->ResetPipe(platform::kWritePipeEndpoint);
        device->ResetPipe(platform::kReadPipeEndpoint);
        device->ResetDevice();
    }
    DrainRead();
    return true;
}

bool BulkDev::DrainRead() {
    if (const auto device = Handle()) device->BulkIn(platform::kReadPipeEndpoint, kPacketSize, std::chrono::milliseconds(0));
    return true;
}

bool BulkDev::WritePacket(const std::string& command) {
    std::array<std::uint8_t, kPacketSize> packet{};
    std::copy_n(command.begin(), std::min(command.size(), kPacketSize), packet.begin());
    const auto write = [&] {
        // The handle is fetched anew for each try, so a Close during the pauses makes the second
        // try fail.
        const auto device = Handle();
        if (!device) return false;
        const platform::UsbTransfer t = device->BulkOut(platform::kWritePipeEndpoint, packet, kWriteTimeout);
        bytesWritten_ = static_cast<std::uint32_t>(t.count);
        // A short transfer counts as a failure: 63 of 64 bytes leads to the reset and the second
        // write.
        return t.Ok() && t.count == kPacketSize;
    };
    if (write()) return true;
    pause_(std::chrono::milliseconds(10));
    ResetPipes();
    pause_(std::chrono::milliseconds(10));
    return write();
}

bool BulkDev::ReadPacket(std::string& answer, std::chrono::milliseconds timeout) {
    const auto device = Handle();
    if (!device) return false;
    const platform::UsbTransfer t = device->BulkIn(platform::kReadPipeEndpoint, kPacketSize, timeout);
    if (!t.Ok()) return false;
    bytesRead_ = static_cast<std::uint32_t>(t.count);
    // Without a zero byte the whole packet becomes the text. BytesRead counts the bytes received,
    // those after the zero included.
    const auto end = std::find(t.data.begin(), t.data.end(), std::uint8_t{0});
    answer.assign(t.data.begin(), end);
    return true;
}

bool BulkDev::Exchange(const std::string& command, std::string& answer, std::chrono::milliseconds timeout) {
    if (!Handle()) return false;
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    // The reset follows the last try too, so that an answer still on its way is dropped and
    // not taken as the answer of the next command.
    for (int attempt = 1; attempt <= kExchangeTries; ++attempt) {
        // The read follows even a failed write, and its missing answer leads to the reset. With a
        // time-out of 1000 ms, two silent tries wait about 2 seconds plus the pauses.
        WritePacket(command);
        if (ReadPacket(answer, timeout)) return true;
        pause_(std::chrono::milliseconds(10));
        ResetPipes();
        pause_(std::chrono::milliseconds(10));
    }
    return false;
}

bool BulkDev::CommandRead(const std::string& command, std::span<std::uint8_t> data, std::chrono::milliseconds timeout) {
    PortLock port(portMutex_);
    if (!port.Locked()) return false;
    // Unlike Exchange, the command and its block get one try, with no reset after a failed read;
    // only the packet write repeats itself.
    if (!WritePacket(command)) return false;
    const auto device = Handle();
    if (!device) return false;
    const platform::UsbTransfer t = device->BulkIn(platform::kReadPipeEndpoint, data.size(), timeout);
    if (!t.Ok()) return false;
    bytesRead_ = static_cast<std::uint32_t>(t.count);
    // The count is already stored here, so BytesRead tells how much of a short block came.
    if (t.data.size() != data.size()) return false;
    std::copy(t.data.begin(), t.data.end(), data.begin());
    return true;
}

}  // namespace lumora
