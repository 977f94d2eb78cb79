// A tiny in-process device end of the USB socket protocol, for the backend's own tests: one
// socket and description file, scripted control answers, bulk queues and late replies.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/usb_discovery.h"
#include "platform/usb_wire.h"

namespace lumora::test {

// Plays a USB device over a Unix stream socket. One thread accepts connections, and each
// connection gets its own thread that reads a request, lets Handle fill the reply and writes it
// back before reading the next. The connections share the bulk queues, the written data and the
// request counts under one mutex, while the tests steer the answers through the public fields.
// Unplug and Crash both end in Stop and differ only in whether the description file is removed.
class FakeUsbEndpoint {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Answers a control transfer: the IN data, or nothing to stall.
    using ControlHandler = std::function<std::optional<Bytes>(const platform::UsbSetup&, const Bytes& outData)>;

    FakeUsbEndpoint(std::filesystem::path folder, std::string name, std::string interfaceClass)
        : folder_(std::move(folder)), name_(std::move(name)) {
        std::filesystem::create_directories(folder_);
        // A socket file left under the same name would make bind fail, so it is unlinked first.
        const std::string sock = (folder_ / (name_ + ".sock")).string();
        ::unlink(sock.c_str());
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
            throw std::runtime_error("fake endpoint cannot listen on " + sock);
        // Wakes the accept thread for shutdown. The counter is never read back, so once written it
        // stays readable.
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        acceptThread_ = std::thread([this] { AcceptLoop(); });
        // Published last: whoever finds the description can already connect to the socket it
        // names.
        platform::WriteFileAtomically(DescriptionPath(),
                                      platform::FormatUsbDescription({interfaceClass, name_ + ".sock"}));
    }

    ~FakeUsbEndpoint() { Unplug(); }

    std::string DescriptionPath() const { return (folder_ / (name_ + ".dev")).string(); }

    // Orderly unplug: description first, then the connections and the socket.
    void Unplug() {
        // The error code overload keeps a missing file from throwing, as when the destructor
        // unplugs a second time.
        std::error_code ec;
        std::filesystem::remove(DescriptionPath(), ec);
        Stop();
    }
    // A crash: the connections close, the description file stays behind.
    void Crash() { Stop(); }

    void QueueIn(std::uint8_t endpoint, Bytes message) {
        std::lock_guard lock(mutex_);
        inQueues_[endpoint].push_back(std::move(message));
        cv_.notify_all();
    }
    std::vector<Bytes> BulkOutData() {
        std::lock_guard lock(mutex_);
        return outData_;
    }
    // An operation that was never requested counts as 0.
    int Count(platform::usbwire::Op op) {
        std::lock_guard lock(mutex_);
        return counts_[op];
    }

    // Called on a connection's thread without the mutex, so set it before the first control
    // transfer. While it is empty, every well-formed control request stalls.
    ControlHandler control;
    std::atomic<int> replyDelayMs{0};       // every reply waits this long first
    std::atomic<bool> wrongReplyId{false};  // replies carry another id
    std::atomic<std::uint32_t> speed{2};

private:
    using Frame = platform::usbwire::Frame;
    using Op = platform::usbwire::Op;
    using Status = platform::usbwire::Status;

    void Stop() {
        // Only the first call does the work, so the destructor may follow an explicit Unplug or
        // Crash.
        if (stopped_.exchange(true)) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(stopFd_, &one, sizeof one);
        // Once the accept thread has ended, no connection or thread can be added, so the loops
        // below can walk both lists without the lock.
        acceptThread_.join();
        {
            // stopped_ was set before this lock is taken, so a bulk read either sees it in its
            // check or is already waiting when the notify comes. Shutdown wakes threads blocked on
            // a socket while the descriptor numbers stay valid.
            std::lock_guard lock(mutex_);
            for (const int fd : connections_) ::shutdown(fd, SHUT_RDWR);
            cv_.notify_all();
        }
        // Joined without the mutex, because a thread finishing its request may still need it. The
        // descriptors are closed only when no thread uses them.
        for (auto& t : connectionThreads_) t.join();
        for (const int fd : connections_) ::close(fd);
        ::close(listenFd_);
        ::close(stopFd_);
        ::unlink((folder_ / (name_ + ".sock")).c_str());
    }

    void AcceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // Stopping takes precedence over a connection that is ready at the same moment.
            if (fds[1].revents != 0) return;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            connectionThreads_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        Frame request;
        while (platform::usbwire::ReadFrame(fd, request) == platform::usbwire::ReadResult::Ok) {
            // Starts as a success with the request's own id, so an operation that merely returns
            // from Handle answers Ok with no payload.
            Frame reply{request.op, Status::Ok, request.id, {}};
            Handle(request, reply);
            // The delay comes after Handle, so the request has already taken effect, for example
            // removed a queued message, even if the caller gives up waiting.
            if (replyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs.load()));
            if (wrongReplyId) reply.id += 7;
            if (!platform::usbwire::WriteFrame(fd, reply)) return;
        }
    }

    void Handle(const Frame& request, Frame& reply) {
        namespace w = platform::usbwire;
        {
            std::lock_guard lock(mutex_);
            // Counted before any validation, so refused requests count too. The lock ends with
            // this block because the cases below lock the same non-recursive mutex again.
            ++counts_[request.op];
        }
        switch (request.op) {
            case Op::Hello: reply.payload = w::EncodeHelloReply({}); return;
            case Op::GetSpeed: reply.payload = w::EncodeU32(speed); return;
            case Op::Presence: return;
            // Leaves the queues alone; only the two resets drop queued data.
            case Op::AbortPipe: return;
            case Op::ResetDevice: {
                std::lock_guard lock(mutex_);
                inQueues_.clear();
                return;
            }
            case Op::ResetPipe: {
                const auto ep = w::DecodeEndpoint(request.payload);
                std::lock_guard lock(mutex_);
                if (ep) inQueues_.erase(*ep);
                return;
            }
            case Op::Control: {
                const auto body = w::DecodeControl(request.payload);
                if (!body) return Fail(reply, Status::Invalid);
                const auto answer = control ? control(body->setup, body->data) : std::nullopt;
                if (!answer) return Fail(reply, Status::Stall);
                // Bit 0x80 marks a transfer towards the host. For the other direction the
                // handler's bytes are dropped, and returning any value just means success.
                if (body->setup.requestType & 0x80) reply.payload = *answer;
                return;
            }
            case Op::BulkOut: {
                const auto body = w::DecodeBulkOut(request.payload);
                if (!body) return Fail(reply, Status::Invalid);
                std::lock_guard lock(mutex_);
                outData_.push_back(body->data);
                reply.payload = w::EncodeU32(static_cast<std::uint32_t>(body->data.size()));
                return;
            }
            case Op::BulkIn: {
                const auto body = w::DecodeBulkIn(request.payload);
                if (!body) return Fail(reply, Status::Invalid);
                std::unique_lock lock(mutex_);
                auto& queue = inQueues_[body->endpoint];
                // A time-out of 0 checks the queue once. Stopping also ends the wait, and an empty
                // queue is then answered as a time-out.
                cv_.wait_for(lock, std::chrono::milliseconds(body->timeoutMs),
                             [&] { return !queue.empty() || stopped_; });
                if (queue.empty()) return Fail(reply, Status::Timeout);
                Bytes& head = queue.front();
                // A read takes from one message only and leaves the rest at the head: 700 queued
                // bytes read 512 at a time give 512, then 188. Two messages are never joined in
                // one read.
                const std::size_t n = std::min<std::size_t>(head.size(), body->length);
                reply.payload.assign(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n));
                head.erase(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n));
                if (head.empty()) queue.pop_front();
                return;
            }
        }
        // Reached only by an operation without a case above, since each case returns.
        Fail(reply, Status::Invalid);
    }

    static void Fail(Frame& reply, Status status) {
        reply.status = status;
        reply.payload.clear();
    }

    std::filesystem::path folder_;
    std::string name_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // Descriptors stay here, open, until Stop, even when their peer has gone, so a number cannot
    // be reused while it is listed.
    std::vector<int> connections_;
    std::vector<std::thread> connectionThreads_;
    std::map<std::uint8_t, std::deque<Bytes>> inQueues_;
    std::vector<Bytes> outData_;
    std::map<Op, int> counts_;
};

}  // namespace lumora::test
