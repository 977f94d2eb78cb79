/*
 * Serves text commands over a Unix-domain socket from a single background thread, and holds the
 * client side that sends one command. The constructor binds the path and starts Loop, which
 * accepts a connection, checks its user and hands it to Serve. Serve cuts the bytes into lines and
 * sends back what the handler returns for each. The handler runs on that thread, and stopFd_ wakes
 * both waiting loops when the object is destroyed.
 */
#include "instrument/transport/control_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lumora::instrument {

namespace {

constexpr std::size_t kMaxLine = 4096;

// The path must be shorter than sun_path, because the terminating zero is copied as well.
sockaddr_un Address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) throw std::runtime_error("the socket path is too long: " + s);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return addr;
}

int Connect(const std::filesystem::path& path) {
    const sockaddr_un addr = Address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // A failed credential query counts as a different user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool SendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. send may take only part of the text, so the loop continues from done.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ControlSocket::ControlSocket(std::filesystem::path path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {
    // A successful connection means that a live process owns the path. A socket file left behind
    // refuses the connection, and it has to be removed because bind fails on an existing path.
    if (const int fd = Connect(path_); fd >= 0) {
        ::close(fd);
        throw std::runtime_error("another lumora-instrument listens on " + path_.string());
    }
    ::unlink(path_.c_str());
    const sockaddr_un addr = Address(path_);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        // The reason is read before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("cannot listen on " + path_.string() + ": " + why);
    }
    ::chmod(path_.c_str(), 0600);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Loop(); });
}

ControlSocket::~ControlSocket() {
    // The event is never read back, so it stays readable: Serve returns on it and Loop then sees
    // it too. The join must come before the descriptors are closed, since the thread still polls
    // them, and it waits for a handler call under way.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    ::close(listenFd_);
    ::close(stopFd_);
    ::unlink(path_.c_str());
}

void ControlSocket::Loop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (SameUser(fd)) Serve(fd);
        ::close(fd);
    }
}

// One client at a time: commands are short, and a client that stalls for 5 s is dropped.
void ControlSocket::Serve(int fd) {
    std::string buffer;
    char chunk[512];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // The 5 s start again with each wait, so they limit silence and not the whole connection.
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents != 0) return;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t eol;
        // One read may hold several lines or part of one: "list\nsta" runs "list" and keeps "sta"
        // for the next read.
        while ((eol = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!SendAll(fd, handler_(line))) return;
        }
        // Only an unfinished line is left here, so many short lines read together do not count
        // against the limit.
        if (buffer.size() > kMaxLine) {
            SendAll(fd, "error: the line is too long\n");
            return;
        }
    }
}

// Throws when no connection can be made. After that, 10 s of silence or a closed connection ends
// the wait, and whatever has arrived is returned, possibly an empty string.
std::string SendControlCommand(const std::filesystem::path& path, const std::string& line) {
    const int fd = Connect(path);
    if (fd < 0) throw std::runtime_error("cannot reach the control socket " + path.string());
    std::string reply;
    if (SendAll(fd, line + "\n")) {
        char chunk[512];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            reply.append(chunk, static_cast<std::size_t>(n));
            // A reply ends with its "ok" line or its error line.
            const bool ok = reply == "ok\n" || (reply.size() > 4 && reply.compare(reply.size() - 4, 4, "\nok\n") == 0);
            if (ok || (reply.rfind("error:", 0) == 0 && reply.back() == '\n')) break;
        }
    }
    ::close(fd);
    return reply;
}

}  // namespace lumora::instrument
