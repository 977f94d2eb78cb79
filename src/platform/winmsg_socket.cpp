/*
 * Sends and receives exact byte counts on non-blocking sockets and builds addresses for socket
 * files. WriteAll and ReadExact try the transfer first and poll only when it would block; the
 * deadline is looked at just then, with the remaining time worked out anew for each wait.
 */
#include "platform/winmsg_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/winmsg_inbox.h"

namespace lumora::platform::winmsg_detail {

void UniqueFd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int MillisecondsLeft(Clock::time_point deadline) {
    // The cast rounds down, so 0.9 ms left gives 0 and counts as passed. The cap keeps the value
    // within int.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left);
}

std::optional<SocketAddress> MakeSocketAddress(const std::filesystem::path& file) {
    SocketAddress a;
    a.addr.sun_family = AF_UNIX;
    std::string path = file.string();
    // Equality is already too long, because the terminating zero needs a byte as well.
    if (path.size() >= sizeof a.addr.sun_path) {
        a.folder = UniqueFd(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!a.folder.Valid()) return std::nullopt;
        path = "/proc/self/fd/" + std::to_string(a.folder.Get()) + "/" + file.filename().string();
        if (path.size() >= sizeof a.addr.sun_path) return std::nullopt;
    }
    std::memcpy(a.addr.sun_path, path.c_str(), path.size() + 1);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return a;
}

IoResult WriteAll(int fd, const void* bytes, std::size_t count, Clock::time_point deadline) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE, which ends the process
        // by default; this way it is reported as EPIPE.
        const ssize_t n = ::send(fd, p, count, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return (errno == EPIPE || errno == ECONNRESET) ? IoResult::Closed : IoResult::Failed;
        }
        pollfd p1{fd, POLLOUT, 0};
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return IoResult::TimedOut;
        const int rc = ::poll(&p1, 1, left);
        if (rc < 0 && errno != EINTR) return IoResult::Failed;
        if (rc > 0 && (p1.revents & (POLLERR | POLLHUP)) && !(p1.revents & POLLOUT)) return IoResult::Closed;
    }
    return IoResult::Done;
}

IoResult ReadExact(int fd, void* bytes, std::size_t count, Clock::time_point deadline, ThreadInbox* inbox) {
    auto* p = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t n = ::recv(fd, p, count, 0);
        if (n > 0) {
            p += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        // Closed is also the answer when part of the bytes had arrived, so the buffer counts only
        // after Done.
        if (n == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        pollfd fds[2] = {{fd, POLLIN, 0}, {inbox ? inbox->WakeFd() : -1, POLLIN, 0}};
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return IoResult::TimedOut;
        const int rc = ::poll(fds, inbox ? 2 : 1, left);
        if (rc < 0 && errno != EINTR) return IoResult::Failed;
        // Two threads that send to each other would otherwise both wait until their deadlines.
        // Posted jobs stay queued for the thread's own loop.
        if (rc > 0 && inbox && (fds[1].revents & POLLIN)) inbox->RunPending(true);
    }
    return IoResult::Done;
}

}  // namespace lumora::platform::winmsg_detail
