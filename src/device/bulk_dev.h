// The 32-position instrument on its bulk-pipe driver: 64-byte command packets on the write
// pipe, answer packets and data blocks on the read pipe, pipe resets after a missing answer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "device/pause.h"
#include "platform/named_lock.h"
#include "platform/usb.h"

namespace lumora {

class BulkDev {
public:
    static constexpr std::size_t kPacketSize = 64;
    // Tries of one command exchange; each waits up to the caller's time-out for its answer.
    static constexpr int kExchangeTries = 2;
    // Write of one packet: the pipe is not overlapped, a silent device must still not hang it.
    static constexpr std::chrono::milliseconds kWriteTimeout{5000};

    explicit BulkDev(platform::UsbNoticeSink notifyWindow, platform::UsbDriver& driver = platform::DefaultUsbDriver(),
                     PauseFunction pause = RealPause());
    ~BulkDev();
    BulkDev(const BulkDev&) = delete;
    BulkDev& operator=(const BulkDev&) = delete;

    // Opens interface number `index`; false (nothing opened) when there is no such device.
    bool Open(int index);
    void Close();
    bool IsOpen() const;
    // The device path of the open pipes, empty when closed (what removal notices name).
    std::string GetHandle() const;

    bool ResetPipes();
    // Takes and drops whatever answer is waiting on the read pipe.
    bool DrainRead();
    // One 64-byte packet: the command's first 64 characters, zero-padded.
    bool WritePacket(const std::string& command);
    // One answer packet (at most 64 bytes; the text ends at its first zero byte).
    bool ReadPacket(std::string& answer, std::chrono::milliseconds timeout);
    // A command and its answer, with resets and another try when no answer comes.
    bool Exchange(const std::string& command, std::string& answer, std::chrono::milliseconds timeout);
    // A command and one data block of data.size() bytes; the buffer is written only when the
    // whole block came.
    bool CommandRead(const std::string& command, std::span<std::uint8_t> data, std::chrono::milliseconds timeout);
    bool RegisterInterfaceNotification();

    std::uint32_t BytesWritten() const { return bytesWritten_; }
    std::uint32_t BytesRead() const { return bytesRead_; }
    int LastError() const { return lastError_; }
    // "USBPortMutexWren": held for a whole open, exchange or command read.
    platform::NamedLock& PortMutex() { return portMutex_; }

private:
    std::shared_ptr<platform::UsbDevice> Handle() const;

    platform::UsbNoticeSink notifyWindow_;
    platform::UsbDriver& driver_;
    PauseFunction pause_;
    platform::NamedLock portMutex_;
    mutable std::mutex handleMutex_;
    std::shared_ptr<platform::UsbDevice> handle_;
    std::unique_ptr<platform::UsbNoticeRegistration> interfaceNotification_;
    std::atomic<std::uint32_t> bytesWritten_{0};
    std::atomic<std::uint32_t> bytesRead_{0};
    int lastError_ = 0;
};

// Device path of interface number `index` of the 32-position instrument's class; empty when
// there is none.
std::string GetUsbDeviceFileName(int index, platform::UsbDriver& driver = platform::DefaultUsbDriver());

}  // namespace lumora
