// One plate instrument (96, 384, 48 or 192 wells) on the USB driver: open by interface index,
// descriptors, vendor requests on endpoint 0 and 512-byte blocks and frames on the bulk pipes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/named_lock.h"
#include "platform/usb.h"

namespace lumora {

class CyDev {
public:
    // Endpoint-0 transfers time out after five seconds, as the driver head asks.
    static constexpr std::chrono::milliseconds kControlTimeout{5000};

    // `notifyWindow` receives the arrival and removal notices of the class (on the driver's
    // watch thread); a removal whose path equals GetHandle() is the loss of the open device.
    explicit CyDev(platform::UsbNoticeSink notifyWindow,
                   std::string interfaceGuid = std::string(platform::kCyDevInterfaceClass),
                   platform::UsbDriver& driver = platform::DefaultUsbDriver());
    ~CyDev();
    CyDev(const CyDev&) = delete;
    CyDev& operator=(const CyDev&) = delete;

    // Opens interface number `index` and reads its descriptors and, unless switched off, its
    // bus speed; true when open.
    bool Open(int index);
    // The device server only lists instruments and makes no bulk transfers: its opens leave
    // the bus speed unread.
    void SetReadsBusSpeed(bool on) { readsBusSpeed_ = on; }
    void Close();
    // True while a device is open and has not gone away.
    bool IsOpen() const;
    // The device path of the open handle, empty when closed (what removal notices name).
    std::string GetHandle() const;

    // Bytes received (at most buffer.size()), or -1.
    int VendorRequestIn(std::span<std::uint8_t> buffer, std::uint8_t request, std::uint16_t value,
                        std::uint16_t index);
    // Bytes sent, or -1.
    int VendorRequestOut(std::span<const std::uint8_t> data, std::uint8_t request, std::uint16_t value,
                         std::uint16_t index);
    // A whole transfer of buffer.size() bytes from endpoint 0x86. The buffer is written only
    // when every byte came; a short or timed-out read gives false and leaves it untouched.
    bool BulkRead(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
    // A whole transfer to endpoint 0x02.
    bool BulkWrite(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout);
    bool AbortReadPipe();
    bool AbortWritePipe();
    // Asks the bus speed into Speed(); true at high speed.
    bool GetSpeed();
    // Device and serial-number descriptors; the byte count of the serial transfer, or -1.
    int ReadDescriptors();
    bool RegisterInterfaceNotification();

    std::uint16_t VendorId() const { return vendorId_; }
    std::uint16_t ProductId() const { return productId_; }
    // At most 9 characters; what a serial descriptor read of 18 bytes brings is 8.
    const std::string& Serial() const { return serial_; }
    int Speed() const { return speed_; }
    std::uint32_t TransferLength() const { return transferLength_; }
    int LastError() const { return lastError_; }
    // "USBPortMutex": held around every transfer (recursive within the process).
    platform::NamedLock& PortMutex() { return portMutex_; }

private:
    bool readsBusSpeed_ = true;
    std::shared_ptr<platform::UsbDevice> Handle() const;
    int ControlInLocked(const platform::UsbSetup& setup, std::span<std::uint8_t> buffer);

    platform::UsbNoticeSink notifyWindow_;
    std::string interfaceGuid_;
    platform::UsbDriver& driver_;
    platform::NamedLock portMutex_;
    mutable std::mutex handleMutex_;  // guards the handle pointer, not the transfers
    std::shared_ptr<platform::UsbDevice> handle_;
    std::unique_ptr<platform::UsbNoticeRegistration> interfaceNotification_;
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    std::string serial_;
    std::atomic<int> speed_{0};
    std::atomic<std::uint32_t> transferLength_{0};
    int lastError_ = 0;
};

}  // namespace lumora
