// Socket plumbing of the window messages: owned descriptors, socket addresses of any length,
// and reads and writes bounded by a deadline.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

namespace lumora::platform {

class ThreadInbox;

namespace winmsg_detail {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset();

private:
    int fd_ = -1;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll (0 when it has passed).
int MillisecondsLeft(Clock::time_point deadline);

// The address of a socket file. A path too long for sockaddr_un is reached through an open
// descriptor of its folder (/proc/self/fd/N/name), which must stay open while the address is used.
struct SocketAddress {
    sockaddr_un addr{};
    socklen_t length = 0;
    UniqueFd folder;
};
std::optional<SocketAddress> MakeSocketAddress(const std::filesystem::path& file);

enum class IoResult { Done, TimedOut, Closed, Failed };

// Writes every byte of a non-blocking socket before the deadline.
IoResult WriteAll(int fd, const void* bytes, std::size_t count, Clock::time_point deadline);
// Reads exactly count bytes before the deadline. When an inbox is given, the jobs that senders
// wait for are run from it while the read waits.
IoResult ReadExact(int fd, void* bytes, std::size_t count, Clock::time_point deadline, ThreadInbox* inbox = nullptr);

}  // namespace winmsg_detail
}  // namespace lumora::platform
