// The device end of the USB socket protocol for one virtual instrument: its listening
// socket and description file in the runtime folder's "usb" folder, one thread per
// connection, plug-in and unplugging in the order docs/usb-backend.md fixes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::instrument {

class VirtualInstrument;

class UsbSocketServer {
public:
    // `name` names the two files "<name>.sock" and "<name>.dev" in `folder`.
    UsbSocketServer(VirtualInstrument& instrument, std::filesystem::path folder, std::string name);
    ~UsbSocketServer();
    UsbSocketServer(const UsbSocketServer&) = delete;
    UsbSocketServer& operator=(const UsbSocketServer&) = delete;

    // Listens first, then writes the description; throws std::runtime_error when it cannot.
    void Plug();
    // Description first, then every connection, then the socket.
    void Unplug();
    bool Plugged() const { return plugged_; }
    // Connections served at once; one more is closed as soon as it is accepted.
    static constexpr std::size_t kMaxConnections = 64;
    // Time a frame may take to arrive whole once its first bytes have come.
    void SetFrameDeadline(std::chrono::milliseconds deadline) { frameDeadline_ = deadline; }
    // How long a connection may stay silent before its first frame, and a presence watch between
    // its renewals (usbwire::kSilentLimit and kPresenceLimit unless set); set before Plug.
    void SetIdleLimits(std::chrono::milliseconds silent, std::chrono::milliseconds presence) {
        silentLimit_ = silent;
        presenceLimit_ = presence;
    }

    std::filesystem::path DescriptionPath() const { return folder_ / (name_ + ".dev"); }
    std::filesystem::path SocketPath() const { return folder_ / (name_ + ".sock"); }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    void ReapFinished();

    VirtualInstrument& instrument_;
    std::filesystem::path folder_;
    std::string name_;
    bool plugged_ = false;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::thread acceptThread_;
    std::chrono::milliseconds frameDeadline_{5000};
    std::chrono::milliseconds silentLimit_;
    std::chrono::milliseconds presenceLimit_;
    std::mutex mutex_;
    std::list<Connection> connections_;
};

}  // namespace lumora::instrument
