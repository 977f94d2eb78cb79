// The USB driver backend that reaches virtual instruments (lumora-instrument) through
// Unix-domain sockets found in a discovery folder (docs/usb-backend.md).
#pragma once

#include <filesystem>
#include <memory>

#include "platform/usb.h"

namespace lumora::platform {

class SocketUsbDriver : public UsbDriver {
public:
    // Extra time a device is given beyond a transfer's own time-out before the handle is
    // declared dead (the device must answer every request within its time-out).
    static constexpr std::chrono::milliseconds kReplyGrace{2000};

    // `folder`: the discovery folder; empty = UsbRuntimeDir().
    explicit SocketUsbDriver(std::filesystem::path folder = {}, std::chrono::milliseconds replyGrace = kReplyGrace);

    std::vector<std::string> EnumerateInterfaces(std::string_view interfaceClass) override;
    std::unique_ptr<UsbDevice> Open(const std::string& path) override;
    std::unique_ptr<UsbNoticeRegistration> RegisterNotices(std::string_view interfaceClass,
                                                           UsbNoticeSink sink) override;

    // The discovery folder in use (UsbRuntimeDir() is asked anew each time when none was given).
    std::filesystem::path Folder() const;

private:
    std::filesystem::path folder_;
    std::chrono::milliseconds replyGrace_;
};

// Watches a discovery folder for arrivals and removals of one interface class; the notices
// of SocketUsbDriver::RegisterNotices. Null when the folder cannot be watched.
std::unique_ptr<UsbNoticeRegistration> WatchUsbFolder(const std::filesystem::path& folder,
                                                      std::string_view interfaceClass, UsbNoticeSink sink);

// Present devices of the class in a discovery folder: description files in name order whose
// interface matches and whose socket accepts a connection.
std::vector<std::string> ListUsbFolder(const std::filesystem::path& folder, std::string_view interfaceClass);

}  // namespace lumora::platform
