// The control socket of lumora-instrument: a Unix-domain socket taking one text command per
// line and answering each (InstrumentHost::Command). Peers of another user are refused.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace lumora::instrument {

class ControlSocket {
public:
    using Handler = std::function<std::string(const std::string&)>;
    // Throws std::runtime_error when the path is taken by a live socket or cannot be bound.
    ControlSocket(std::filesystem::path path, Handler handler);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    void Loop();
    void Serve(int fd);

    std::filesystem::path path_;
    Handler handler_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::thread thread_;
};

// Sends one command line to a control socket and returns the reply; throws std::runtime_error.
std::string SendControlCommand(const std::filesystem::path& path, const std::string& line);

}  // namespace lumora::instrument
