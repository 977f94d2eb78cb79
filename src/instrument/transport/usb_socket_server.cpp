/*
 * Serves one virtual instrument over a Unix stream socket. Plug opens the listener, starts the
 * accept thread and then publishes the description file. The accept thread gives each admitted
 * peer a Connection with its own Serve thread, which reads a frame, calls the instrument and
 * writes one reply, over and over. A finished Serve marks its connection done, and a later accept
 * or Unplug joins the thread and closes the descriptor. mutex_ guards the connection list while
 * the accept thread runs.
 */
#include "instrument/transport/usb_socket_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "instrument/virtual_instrument.h"
#include "platform/file_io.h"
#include "platform/usb_discovery.h"
#include "platform/usb_wire.h"

namespace lumora::instrument {

namespace w = platform::usbwire;

namespace {

// Asks the kernel for the credentials of the connected peer and compares its user with this
// process's effective user. A failed query counts as a different user.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

w::Status WireStatus(TransferStatus s) {
    switch (s) {
    case TransferStatus::Ok: return w::Status::Ok;
    case TransferStatus::Timeout: return w::Status::Timeout;
    case TransferStatus::Stall: return w::Status::Stall;
    case TransferStatus::Invalid: return w::Status::Invalid;
    }
    return w::Status::Invalid;
}

void SetReply(w::Frame& reply, const TransferReply& r) {
    reply.status = WireStatus(r.status);
    // Data travels back on success alone; a failed transfer is answered with its status and an
    // empty payload.
    reply.payload = r.status == TransferStatus::Ok ? r.data : Bytes{};
}

void Refuse(w::Frame& reply) {
    reply.status = w::Status::Invalid;
    reply.payload.clear();
}

}  // namespace

UsbSocketServer::UsbSocketServer(VirtualInstrument& instrument, std::filesystem::path folder, std::string name)
    : instrument_(instrument),
      folder_(std::move(folder)),
      name_(std::move(name)),
      silentLimit_(w::kSilentLimit),
      presenceLimit_(w::kPresenceLimit) {}

UsbSocketServer::~UsbSocketServer() { Unplug(); }

void UsbSocketServer::Plug() {
    if (plugged_) return;
    const std::string sock = SocketPath().string();
    sockaddr_un addr{};
    // sun_path must also hold the terminating zero, which the memcpy below copies along, so a path
    // exactly as long as the array is already too long.
    if (sock.size() >= sizeof addr.sun_path) throw std::runtime_error("the socket path is too long: " + sock);
    ::unlink(sock.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    // bind creates the socket file and fails if the path exists, which is why any leftover is
    // unlinked first.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 32) != 0) {
        // The error text is taken before close, which may change errno. Setting listenFd_ back to
        // -1 then makes a later Unplug do nothing.
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        throw std::runtime_error("cannot listen on " + sock + ": " + why);
    }
    ::chmod(sock.c_str(), 0600);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    // Runs before the accept thread exists, so no connection can reach the instrument ahead of it.
    instrument_.Resume();
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    // Written last, so whoever reads the description finds a socket that already listens. If the
    // write throws, plugged_ stays false although the listener and its thread are running; Unplug
    // can still stop them.
    platform::WriteFileAtomically(DescriptionPath(),
                                  platform::FormatUsbDescription({instrument_.InterfaceClass(), name_ + ".sock"}));
    plugged_ = true;
}

void UsbSocketServer::Unplug() {
    // listenFd_ decides, not plugged_, so a half-finished Plug is undone too. A second call
    // returns here, which lets the destructor follow an explicit Unplug.
    if (listenFd_ < 0) return;
    std::error_code ec;
    std::filesystem::remove(DescriptionPath(), ec);
    plugged_ = false;
    const std::uint64_t one = 1;
    // Makes stopFd_ readable, which ends the endless poll in AcceptLoop. Nothing reads the counter
    // back, so the signal cannot be lost.
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    // After this join no connection can be added, so the loops below see the final list.
    acceptThread_.join();
    // Must come before the joins below, because a Serve thread may be inside an instrument call
    // such as BulkIn.
    instrument_.Interrupt();
    {
        std::lock_guard lock(mutex_);
        // Shutdown wakes threads waiting on their sockets but keeps the descriptor numbers taken.
        // They are closed after the join, so no thread can touch a number that has been reused.
        for (auto& c : connections_) ::shutdown(c.fd, SHUT_RDWR);
    }
    for (auto& c : connections_) {
        c.thread.join();
        ::close(c.fd);
    }
    connections_.clear();
    ::close(listenFd_);
    ::close(stopFd_);
    listenFd_ = stopFd_ = -1;
    ::unlink(SocketPath().c_str());
}

// The caller holds mutex_. Serve sets done as its last step, so the join here waits no longer than
// the thread takes to exit.
void UsbSocketServer::ReapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->done) {
            it->thread.join();
            ::close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void UsbSocketServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The stop signal is checked before the listener, so a client waiting at that moment is
        // not accepted during unplugging.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: wait a little instead of spinning on the ready socket.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (!PeerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        std::lock_guard lock(mutex_);
        ReapFinished();
        // Finished connections were reaped just above, so they do not count towards the limit.
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);  // every slot taken: the client sees the connection closed at once
            continue;
        }
        // connections_ is a list, so this reference, which the thread keeps, stays valid while
        // other entries come and go.
        Connection& c = connections_.emplace_back();
        c.fd = fd;
        try {
            c.thread = std::thread([this, &c] { Serve(c); });
        } catch (const std::system_error&) {
            // No thread to be had: this connection is refused, the device keeps listening.
            ::close(fd);
            // The lock is still held, so the last entry is the one just added.
            connections_.pop_back();
        }
    }
}

void UsbSocketServer::Serve(Connection& connection) {
    using Clock = std::chrono::steady_clock;
    const int fd = connection.fd;
    // A connection is silent until its first frame, then a client (HELLO) or a presence watch
    // (PRESENCE). Only a client may stay quiet as long as it likes: a silent connection and a
    // watch that is not renewed in time are closed, so that they cannot hold a slot for good.
    enum class Kind { Silent, Client, Watch } kind = Kind::Silent;
    auto idleUntil = Clock::now() + silentLimit_;
    w::Frame request;
    for (;;) {
        // Once a frame has begun, all of it must come within the frame deadline.
        int timeout = -1;
        if (kind != Kind::Client) {
            // Rounding up keeps a remainder such as 0.4 ms from becoming a zero timeout, which
            // would make the loop spin until the limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(idleUntil - Clock::now()).count();
            // The clamp keeps the value within an int. A limit of 90 s is waited out as 60 s and
            // then 30 s, since a poll that times out early goes round again.
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && Clock::now() < idleUntil) continue;
        if (ready <= 0) break;
        // A frame that is broken, late or cut off by the peer ends the connection without a reply.
        if (w::ReadFrame(fd, request, Clock::now() + frameDeadline_) != w::ReadResult::Ok) break;
        w::Frame reply{request.op, w::Status::Ok, request.id, {}};
        bool close = false;
        if (kind == Kind::Watch || (kind == Kind::Silent && request.op == w::Op::Presence)) {
            // A watch sends nothing but its renewals.
            if (request.op != w::Op::Presence || !request.payload.empty()) {
                Refuse(reply);
                close = true;
            } else {
                kind = Kind::Watch;
                // The limit restarts from each renewal, not from the start of the watch.
                idleUntil = Clock::now() + presenceLimit_;
            }
        } else if (kind == Kind::Silent) {
            const auto hello = request.op == w::Op::Hello ? w::DecodeHelloRequest(request.payload) : std::nullopt;
            // A wrong magic or version is refused like an undecodable request. The peer still gets
            // the Invalid reply, because the frame is written before close is looked at.
            if (!hello || hello->magic != w::kMagic || hello->version != w::kVersion) {
                Refuse(reply);
                close = true;
            } else {
                reply.payload = w::EncodeHelloReply({});
                kind = Kind::Client;
            }
        } else {
            switch (request.op) {
            case w::Op::Hello: reply.payload = w::EncodeHelloReply({}); break;
            case w::Op::Control: {
                const auto body = w::DecodeControl(request.payload);
                if (!body) {
                    Refuse(reply);
                    break;
                }
                SetReply(reply, instrument_.Control(body->setup, body->data));
                // Bit 0x80 of the USB request type marks a transfer towards the host. Type 0xC0
                // keeps its data, while 0x40 sends to the device and gets back just the status.
                if (reply.status == w::Status::Ok && (body->setup.requestType & 0x80) == 0) reply.payload.clear();
                break;
            }
            case w::Op::BulkOut: {
                const auto body = w::DecodeBulkOut(request.payload);
                if (!body) {
                    Refuse(reply);
                    break;
                }
                const TransferReply r = instrument_.BulkOut(body->endpoint, body->data);
                reply.status = WireStatus(r.status);
                // The count returned is the size of the data in the request, so a successful write
                // is reported as complete.
                if (r.status == TransferStatus::Ok) reply.payload = w::EncodeU32(static_cast<std::uint32_t>(body->data.size()));
                break;
            }
            case w::Op::BulkIn: {
                const auto body = w::DecodeBulkIn(request.payload);
                if (!body) {
                    Refuse(reply);
                    break;
                }
                SetReply(reply, instrument_.BulkIn(body->endpoint, body->length, std::chrono::milliseconds(body->timeoutMs)));
                break;
            }
            case w::Op::AbortPipe:
                // Only the payload is checked. This thread handles one frame at a time, so an
                // earlier transfer on the same connection has already been answered.
                if (!w::DecodeEndpoint(request.payload)) Refuse(reply);
                break;
            case w::Op::ResetPipe: {
                const auto ep = w::DecodeEndpoint(request.payload);
                if (ep) {
                    instrument_.ResetPipe(*ep);
                } else {
                    Refuse(reply);
                }
                break;
            }
            case w::Op::ResetDevice: instrument_.ResetDevice(); break;
            case w::Op::GetSpeed: reply.payload = w::EncodeU32(static_cast<std::uint32_t>(instrument_.Speed())); break;
            // Also reached by a Presence frame from a client. Unlike a bad first frame, it leaves
            // the connection open.
            default: Refuse(reply); break;
            }
        }
        if (!w::WriteFrame(fd, reply) || close) break;
    }
    // Wakes whoever waits on the other end, whatever ended the connection; the descriptor
    // itself is closed when the connection is reaped.
    ::shutdown(fd, SHUT_RDWR);
    // Must stay the last step: once done is set, the accept thread may join this thread, close the
    // descriptor and erase the connection.
    connection.done = true;
}

}  // namespace lumora::instrument
