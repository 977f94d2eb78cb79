// Arrival and removal notices of the socket backend: inotify on the discovery folder plus one
// presence connection to every present device, renewed every second (the device closes a watch
// that is not), whose closing tells that the device went away.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "platform/usb_discovery.h"
#include "platform/usb_socket.h"
#include "platform/usb_wire.h"

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

class FolderWatch final : public UsbNoticeRegistration {
public:
    FolderWatch(fs::path folder, std::string interfaceClass, UsbNoticeSink sink, int inotifyFd, int stopFd)
        : folder_(std::move(folder)),
          class_(std::move(interfaceClass)),
          sink_(std::move(sink)),
          inotifyFd_(inotifyFd),
          stopFd_(stopFd) {
        Rescan(false);
        thread_ = std::thread([this] { Run(); });
    }

    ~FolderWatch() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
        for (auto& [path, fd] : present_) ::close(fd);
        ::close(inotifyFd_);
        ::close(stopFd_);
    }

private:
    void Notify(UsbNoticeKind kind, const std::string& path) {
        if (sink_) sink_(UsbNotice{kind, class_, path});
    }

    // Brings the present set up to date; `notify` false for the first look at registration.
    void Rescan(bool notify) {
        std::map<std::string, bool> listed;
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!IsUsbDescriptionName(name)) continue;
            const auto description = ReadUsbDescription(it->path());
            if (description && SameInterfaceClass(description->interfaceClass, class_)) listed[it->path().string()] = true;
        }
        for (auto it = present_.begin(); it != present_.end();) {
            if (listed.count(it->first) != 0) {
                ++it;
                continue;
            }
            ::close(it->second);
            const std::string path = it->first;
            it = present_.erase(it);
            if (notify) Notify(UsbNoticeKind::Removal, path);
        }
        for (const auto& [path, unused] : listed) {
            if (present_.count(path) != 0 || dropped_.count(path) != 0) continue;
            const auto description = ReadUsbDescription(path);
            const int fd = description ? ConnectUsbSocket(path, *description) : -1;
            if (fd < 0) continue;
            // A failed send shows as the connection closing, on the next look.
            Renew(fd);
            present_[path] = fd;
            if (notify) Notify(UsbNoticeKind::Arrival, path);
        }
    }

    // Reads the pending events; a description file written again is eligible once more.
    void DrainInotify() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & (IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE)) != 0)
                    dropped_.erase((folder_ / std::string(event->name)).string());
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Tells the device that the watch is still there (its answer is dropped with the rest).
    void Renew(int fd) { usbwire::WriteFrame(fd, usbwire::Frame{usbwire::Op::Presence, usbwire::Status::Ok, ++renewals_, {}}); }

    // True when the presence connection has closed (anything the device sends on it is dropped).
    static bool Closed(int fd) {
        char scratch[256];
        for (;;) {
            const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n == 0) return true;
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

    void Run() {
        using Clock = std::chrono::steady_clock;
        auto renewAt = Clock::now() + usbwire::kPresenceRenewal;
        for (;;) {
            std::vector<pollfd> fds{{stopFd_, POLLIN, 0}, {inotifyFd_, POLLIN, 0}};
            std::vector<std::string> paths;
            for (const auto& [path, fd] : present_) {
                fds.push_back({fd, POLLIN | POLLRDHUP, 0});
                paths.push_back(path);
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(renewAt - Clock::now()).count();
            if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents != 0) return;
            if (Clock::now() >= renewAt) {
                for (const auto& [path, fd] : present_) Renew(fd);
                renewAt = Clock::now() + usbwire::kPresenceRenewal;
            }
            bool rescan = false;
            if (fds[1].revents != 0) {
                DrainInotify();
                rescan = true;
            }
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents == 0 || !Closed(fds[i].fd)) continue;
                ::close(fds[i].fd);
                present_.erase(paths[i - 2]);
                dropped_.insert(paths[i - 2]);
                Notify(UsbNoticeKind::Removal, paths[i - 2]);
                rescan = true;
            }
            if (rescan) Rescan(true);
        }
    }

    const fs::path folder_;
    const std::string class_;
    const UsbNoticeSink sink_;
    const int inotifyFd_;
    const int stopFd_;
    std::map<std::string, int> present_;  // device path -> presence connection
    std::uint32_t renewals_ = 0;
    // Devices whose presence connection closed while their description stayed (a process that
    // died): removed until the description file is written again.
    std::set<std::string> dropped_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<UsbNoticeRegistration> WatchUsbFolder(const fs::path& folder, std::string_view interfaceClass,
                                                      UsbNoticeSink sink) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) return nullptr;
    const std::uint32_t mask = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CLOSE_WRITE;
    if (::inotify_add_watch(inotifyFd, folder.c_str(), mask) < 0) {
        ::close(inotifyFd);
        return nullptr;
    }
    const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        ::close(inotifyFd);
        return nullptr;
    }
    return std::make_unique<FolderWatch>(folder, std::string(interfaceClass), std::move(sink), inotifyFd, stopFd);
}

}  // namespace lumora::platform
