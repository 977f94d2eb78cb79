// The receiving side of a window: its socket, its receiving thread and the delivery of each
// checked message to the handler on the delivery thread.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/winmsg.h"
#include "platform/winmsg_directory.h"
#include "platform/winmsg_inbox.h"
#include "platform/winmsg_socket.h"
#include "platform/winmsg_wire.h"

namespace fs = std::filesystem;

namespace lumora::platform {

using namespace winmsg_detail;

namespace {

// Once this many connections have a message under way, newcomers are left in the listen backlog.
constexpr std::size_t kMaxConnections = 64;
// The original's message queue held 10,000 posted messages; a flood beyond that is refused.
constexpr std::size_t kMaxPendingMessages = 10000;
// Compared with the size a header announces, before any buffer for it is allocated.
constexpr std::size_t kMaxPendingBytes = std::size_t{64} << 20;
// Time from accepting a connection to having its whole message; it is not extended when more bytes
// arrive.
constexpr auto kFrameTimeout = std::chrono::seconds(5);
// Replies are written by the receiving thread or by the thread that runs handlers, so a sender
// that does not read can hold either up only this long.
constexpr auto kReplyWriteTimeout = std::chrono::milliseconds(500);
constexpr auto kJoinTimeout = std::chrono::seconds(5);

std::string Errno() { return std::strerror(errno); }

long long RealtimeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The result of WriteAll is dropped on purpose: when the sender has gone, nobody is left to tell.
void WriteReply(int fd, wire::ReplyCode code, std::int64_t value) {
    const auto bytes = wire::EncodeReply(code, value);
    WriteAll(fd, bytes.data(), bytes.size(), Clock::now() + kReplyWriteTimeout);
}

// Lets a destructor wait a bounded time for a thread to end instead of hanging on join.
struct ThreadExit {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    void Finish() {
        {
            // Setting done under the mutex keeps the waiter from missing the notification between
            // testing the flag and going to sleep.
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
    }
};

void JoinOrDetach(std::thread& thread, ThreadExit& exit) {
    if (!thread.joinable()) return;
    // A handler may close its own window from the delivery thread, and a thread cannot join
    // itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    std::unique_lock lock(exit.mutex);
    const bool ended = exit.cv.wait_for(lock, kJoinTimeout, [&] { return exit.done; });
    lock.unlock();
    // After Finish the thread has only to return, so this join is short. A detached thread can
    // still use the ThreadExit, since its lambda holds the State that contains it.
    if (ended) {
        thread.join();
    } else {
        std::fprintf(stderr, "window thread did not end in time; left running\n");
        thread.detach();
    }
}

// Counts the messages and bytes queued for a window; each queued job holds a token.
struct PendingCounters {
    std::atomic<std::size_t> messages{0};
    std::atomic<std::size_t> bytes{0};
};

// Adds to the counters when built and subtracts when destroyed. Moving empties counters_ in the
// source, so a message is counted once however often its token is moved. The shared pointer lets a
// token in a queued job outlive the window.
class PendingToken {
public:
    PendingToken(std::shared_ptr<PendingCounters> c, std::size_t bytes) : counters_(std::move(c)), bytes_(bytes) {
        counters_->messages += 1;
        counters_->bytes += bytes_;
    }
    ~PendingToken() {
        if (counters_) {
            counters_->messages -= 1;
            counters_->bytes -= bytes_;
        }
    }
    PendingToken(PendingToken&& o) noexcept : counters_(std::move(o.counters_)), bytes_(o.bytes_) {}
    PendingToken(const PendingToken&) = delete;
    PendingToken& operator=(const PendingToken&) = delete;
    PendingToken& operator=(PendingToken&&) = delete;

private:
    std::shared_ptr<PendingCounters> counters_;
    std::size_t bytes_;
};

// One incoming connection while its message is being read.
struct Connection {
    UniqueFd fd;
    wire::PeerCredentials peer;
    // Fixed at accept time and checked by IoLoop.
    Clock::time_point deadline;
    wire::RequestHeaderBytes headerBytes{};
    std::size_t headerGot = 0;
    bool haveHeader = false;
    wire::RequestHeader header;
    std::string data;
    std::size_t dataGot = 0;
};

}  // namespace

// Shared by the MessageWindow and its threads, which hold it strongly, while queued jobs hold it
// weakly. A detached thread therefore still has valid state, but a job waiting in some inbox does
// not keep a closed window in memory.
struct MessageWindow::State {
    std::string className;
    WindowHandle parent = 0;
    MessageHandler handler;
    fs::path folder;
    std::unique_ptr<Registration> registration;
    WindowHandle handle = 0;
    long long registeredNs = 0;
    // Guards registration as well as caption once the window is running, because Close resets the
    // registration under it.
    mutable std::mutex captionMutex;
    std::string caption;

    UniqueFd listener;
    // Close writes to it and IoLoop never reads it, so it stays readable and the stop request
    // cannot be lost.
    UniqueFd stopFd;
    std::shared_ptr<ThreadInbox> inbox;
    std::shared_ptr<PendingCounters> pending = std::make_shared<PendingCounters>();

    // Held while the handler runs; recursive because a handler may be re-entered on its own
    // thread while it waits for an answer, and may destroy its own window.
    std::recursive_mutex handlerMutex;
    // Read and changed under handlerMutex. Once it is false, no further handler call begins.
    bool open = true;

    std::thread ioThread;
    ThreadExit ioExit;
    std::thread deliveryThread;
    ThreadExit deliveryExit;
    std::atomic<bool> stopDelivery{false};
    std::atomic<bool> closing{false};

    void WriteInfo() {
        // The lock covers the file write too, so of two caption changes the later write carries
        // the current caption. After Close the registration is null and nothing is written, which
        // keeps a removed description from coming back.
        std::lock_guard lock(captionMutex);
        if (!registration) return;
        InfoRecord r;
        r.info.handle = handle;
        r.info.parent = parent;
        r.info.className = className;
        r.info.caption = caption;
        r.info.pid = ::getpid();
        r.registeredNs = registeredNs;
        registration->WriteInfo(r);
    }

    // Runs the handler; false when the window has closed in the meantime.
    bool Run(const WindowMessage& message, std::int64_t& result) {
        // Held for the whole handler call: StopDelivery takes the same mutex and so waits for a
        // handler that is running on another thread.
        std::lock_guard lock(handlerMutex);
        if (!open) return false;
        try {
            result = handler(message);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "window %s: handler of message %u failed: %s\n", className.c_str(), message.message,
                         e.what());
            // A handler that throws still counts as having received the message; the sender gets
            // Ok with the value 0.
            result = 0;
        } catch (...) {
            std::fprintf(stderr, "window %s: handler of message %u failed\n", className.c_str(), message.message);
            result = 0;
        }
        return true;
    }

    void Deliver(std::shared_ptr<Connection> conn, const std::weak_ptr<State>& self);
    bool Progress(const std::shared_ptr<Connection>& conn, const std::weak_ptr<State>& self);
    void AcceptAll(std::vector<std::shared_ptr<Connection>>& conns, const std::weak_ptr<State>& self);
    void IoLoop(const std::weak_ptr<State>& self);
};

void MessageWindow::State::Deliver(std::shared_ptr<Connection> conn, const std::weak_ptr<State>& self) {
    const wire::RequestHeader& h = conn->header;
    // Only the receiving thread calls Deliver, so no other thread can add to this window's count
    // between this test and the token below; jobs that finish meanwhile only lower it.
    if (pending->messages >= kMaxPendingMessages) {
        WriteReply(conn->fd.Get(), wire::ReplyCode::QueueFull, 0);
        return;
    }
    WindowMessage message;
    message.message = h.message;
    message.wParam = h.wParam;
    message.lParam = h.lParam;
    message.dwData = h.dwData;
    // Leaves conn->data empty. Progress returns false right after Deliver, so nothing reads from
    // this connection again.
    message.data = std::move(conn->data);
    message.sent = h.kind == wire::Kind::Send;
    message.senderPid = conn->peer.pid;
    // Built while message still holds its data, because the next statement moves the message away;
    // sent is copied out for the same reason.
    PendingToken token(pending, message.data.size());
    const bool sent = message.sent;
    // std::function needs copyable captures and PendingToken can only be moved, hence the shared
    // pointer. The token lives as long as the job, so the counters fall when the job is destroyed,
    // not when it starts. The connection is captured for sent messages alone, since only they are
    // answered after the handler.
    auto job = [self, message = std::move(message), token = std::make_shared<PendingToken>(std::move(token)),
                conn = sent ? conn : nullptr]() {
        std::int64_t result = 0;
        const auto state = self.lock();
        // False when the State is gone or the window closed while the job was queued; a waiting
        // sender is then told NoWindow.
        const bool delivered = state && state->Run(message, result);
        if (conn) WriteReply(conn->fd.Get(), delivered ? wire::ReplyCode::Ok : wire::ReplyCode::NoWindow, result);
    };
    inbox->Post(std::move(job), sent);
    // A posted message is acknowledged once it is queued, before any handler has seen it.
    if (!sent) WriteReply(conn->fd.Get(), wire::ReplyCode::Ok, 0);
}

// Reads what has arrived on a connection; false when the connection is finished with.
bool MessageWindow::State::Progress(const std::shared_ptr<Connection>& conn, const std::weak_ptr<State>& self) {
    // Each pass fills the header first, then the data, and then delivers. A message of 10 data
    // bytes that arrives in one piece takes three steps here: header read and decoded, buffer
    // sized to 10, data read and delivered.
    for (;;) {
        unsigned char* into;
        std::size_t want;
        if (!conn->haveHeader) {
            into = conn->headerBytes.data() + conn->headerGot;
            want = conn->headerBytes.size() - conn->headerGot;
        } else {
            into = reinterpret_cast<unsigned char*>(conn->data.data()) + conn->dataGot;
            want = conn->data.size() - conn->dataGot;
        }
        // A message without data has nothing to read at this point. Calling recv with length 0
        // would return 0, which the next test takes for a closed connection.
        if (want > 0) {
            const ssize_t n = ::recv(conn->fd.Get(), into, want, 0);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EINTR) continue;
                // Nothing more for now: true keeps the connection until poll reports it again.
                // Other errors end it.
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            (conn->haveHeader ? conn->dataGot : conn->headerGot) += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < want) continue;
        }
        if (!conn->haveHeader) {
            // The handle is passed along so that a message meant for another window is recognised.
            // Each refusal is answered before the connection is dropped, and no data buffer exists
            // yet at that stage.
            const auto decoded = wire::DecodeRequestHeader(conn->headerBytes, handle);
            switch (decoded.check) {
                case wire::HeaderCheck::Accepted: break;
                case wire::HeaderCheck::TooLarge:
                    WriteReply(conn->fd.Get(), wire::ReplyCode::TooLarge, 0);
                    return false;
                case wire::HeaderCheck::NotForMe:
                    WriteReply(conn->fd.Get(), wire::ReplyCode::NoWindow, 0);
                    return false;
                default:
                    WriteReply(conn->fd.Get(), wire::ReplyCode::Refused, 0);
                    return false;
            }
            // With 60 MiB queued, a message of 4 MiB still passes this test and one of 5 MiB is
            // refused. Data still being read is not in the count, because its token is made in
            // Deliver.
            if (pending->bytes + decoded.header.dataBytes > kMaxPendingBytes) {
                WriteReply(conn->fd.Get(), wire::ReplyCode::QueueFull, 0);
                return false;
            }
            conn->header = decoded.header;
            conn->haveHeader = true;
            conn->data.resize(decoded.header.dataBytes);
            continue;
        }
        Deliver(conn, self);
        // A connection carries one message. The caller now lets go of it; for a sent message the
        // queued job holds another reference, which keeps the socket open for the answer.
        return false;
    }
}

namespace {

bool Silent(const std::shared_ptr<Connection>& conn) { return conn->headerGot == 0 && !conn->haveHeader; }

// Whether one more connection can be taken: below the limit, or at it while some connection
// has sent nothing yet (it makes room, so that idle peers never keep a sender waiting behind
// them). When every connection is busy with a message, newcomers wait in the backlog.
bool HasRoom(const std::vector<std::shared_ptr<Connection>>& conns) {
    return conns.size() < kMaxConnections || std::any_of(conns.begin(), conns.end(), Silent);
}

}  // namespace

void MessageWindow::State::AcceptAll(std::vector<std::shared_ptr<Connection>>& conns, const std::weak_ptr<State>& self) {
    while (HasRoom(conns)) {
        // Non-blocking mode is essential: Progress reads until recv would block, and a blocking
        // socket would hold up all the other connections.
        UniqueFd fd(::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.Valid()) {
            // Out of descriptors or memory: the connection stays pending, so pause instead of
            // spinning on a listener that keeps reporting it.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return;
        }
        const auto peer = wire::ReadPeerCredentials(fd.Get());
        if (!peer || !wire::PeerAllowed(*peer, ::geteuid())) {
            WriteReply(fd.Get(), wire::ReplyCode::Refused, 0);
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->fd = std::move(fd);
        conn->peer = *peer;
        conn->deadline = Clock::now() + kFrameTimeout;
        // A sender has usually written its message already: it is read at once, and a message
        // that came whole needs no slot at all.
        if (!Progress(conn, self)) continue;
        // HasRoom held at the top of the loop and conns has not changed since, so at the limit a
        // silent connection is sure to be found. The list keeps its order of arrival, so the
        // oldest silent one is closed.
        if (conns.size() >= kMaxConnections) conns.erase(std::find_if(conns.begin(), conns.end(), Silent));
        conns.push_back(std::move(conn));
    }
}

void MessageWindow::State::IoLoop(const std::weak_ptr<State>& self) {
    std::vector<std::shared_ptr<Connection>> conns;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({stopFd.Get(), POLLIN, 0});
        // poll ignores a negative descriptor. Watching the listener without room would wake the
        // loop again and again for a connection it cannot take.
        fds.push_back({HasRoom(conns) ? listener.Get() : -1, POLLIN, 0});
        Clock::time_point next = Clock::now() + std::chrono::hours(1);
        for (const auto& c : conns) {
            fds.push_back({c->fd.Get(), POLLIN, 0});
            next = std::min(next, c->deadline);
        }
        // MillisecondsLeft rounds down, so with 0.4 ms left it gives 0 and the loop would spin
        // until the deadline; the extra millisecond carries the wait past it.
        const int rc = ::poll(fds.data(), fds.size(), MillisecondsLeft(next) + 1);
        if (rc < 0 && errno != EINTR) {
            std::fprintf(stderr, "window %s: receiving stopped: %s\n", className.c_str(), Errno().c_str());
            return;
        }
        if (fds[0].revents & POLLIN) return;
        std::vector<std::shared_ptr<Connection>> keep;
        const auto now = Clock::now();
        for (std::size_t i = 0; i < conns.size(); ++i) {
            bool alive = true;
            // The first two entries are the stop signal and the listener, so connection i is at i
            // + 2. This holds because conns is unchanged since the poll, and it is why AcceptAll
            // comes after this loop.
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) alive = Progress(conns[i], self);
            // Tested after reading, so a message whose last bytes have just arrived is still
            // delivered.
            if (alive && now >= conns[i]->deadline) alive = false;
            if (alive) keep.push_back(std::move(conns[i]));
        }
        conns = std::move(keep);
        if (fds[1].revents & POLLIN) AcceptAll(conns, self);
    }
}

MessageWindow::MessageWindow(std::string className, std::string caption, MessageHandler handler)
    : MessageWindow(std::move(className), std::move(caption), std::move(handler), Options{}) {}

MessageWindow::MessageWindow(std::string className, std::string caption, MessageHandler handler, Options options)
    : state_(std::make_shared<State>()) {
    // All arguments are checked before the folder is touched, so a refused window leaves no files.
    if (className.empty() || className.size() > kMaxClassNameBytes) {
        throw WindowError("a window class name must have 1 to " + std::to_string(kMaxClassNameBytes) + " bytes");
    }
    if (caption.size() > kMaxCaptionBytes) {
        throw WindowError("a window caption must have at most " + std::to_string(kMaxCaptionBytes) + " bytes");
    }
    if (!handler) throw WindowError("a window needs a message handler");
    State& s = *state_;
    s.className = std::move(className);
    s.caption = std::move(caption);
    s.handler = std::move(handler);
    s.parent = options.parent;
    s.folder = WindowFolder();
    // The handle must exist before the socket, which is named after it. If a later step throws,
    // destroying the State destroys the Registration, which removes the files made so far.
    s.registration = std::make_unique<Registration>(s.folder);
    s.handle = s.registration->Handle();
    s.registeredNs = RealtimeNs();

    s.listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.listener.Valid()) throw WindowError("cannot make a window socket: " + Errno());
    const fs::path socketPath = SocketPath(s.folder, s.handle);
    const auto address = MakeSocketAddress(socketPath);
    if (!address) throw WindowError("cannot address window socket " + socketPath.string());
    // bind creates the socket file and its mode is set before listen, so nobody can connect while
    // the mode is still the default one.
    if (::bind(s.listener.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(s.listener.Get(), 64) != 0) {
        throw WindowError("cannot open window socket " + socketPath.string() + ": " + Errno());
    }
    s.stopFd = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!s.stopFd.Valid()) throw WindowError("cannot make a window: " + Errno());
    // Written once the socket listens, so a process that finds the description can already
    // connect; it waits in the backlog until the receiving thread starts.
    s.WriteInfo();

    if (options.deliverOn) {
        s.inbox = std::move(options.deliverOn);
    } else {
        std::promise<std::shared_ptr<ThreadInbox>> made;
        auto future = made.get_future();
        // An inbox belongs to the thread that first asks for it, so the new thread makes its own
        // and hands it back through the promise.
        s.deliveryThread = std::thread([state = state_, &made] {
            auto inbox = ThreadInbox::ForCurrentThread();
            made.set_value(inbox);
            while (!state->stopDelivery) inbox->WaitAndRun(std::chrono::seconds(60));
            // What is still queued learns that the window has closed.
            inbox->RunPending();
            state->deliveryExit.Finish();
        });
        s.inbox = future.get();
    }
    // This is the reference that queued jobs get; the receiving thread itself holds the State
    // strongly.
    std::weak_ptr<State> weak = state_;
    try {
        s.ioThread = std::thread([state = state_, weak] {
            state->IoLoop(weak);
            state->ioExit.Finish();
        });
    } catch (const std::system_error& e) {
        // The destructor does not run when a constructor throws, and the delivery thread holds the
        // State, so it has to be ended here or it would keep both alive.
        StopDelivery();
        throw WindowError(std::string("cannot start a window thread: ") + e.what());
    }
}

void MessageWindow::StopDelivery() {
    State& s = *state_;
    {
        // Waits for a running handler on another thread, yet lets a handler close its own window,
        // because the mutex is recursive.
        std::lock_guard lock(s.handlerMutex);
        s.open = false;
    }
    if (s.deliveryThread.joinable()) {
        // The flag is set before the empty job is posted: the job wakes WaitAndRun, and the loop
        // then sees the flag instead of sleeping out its 60 seconds.
        s.stopDelivery = true;
        s.inbox->Post([] {}, false);
        JoinOrDetach(s.deliveryThread, s.deliveryExit);
    }
}

MessageWindow::~MessageWindow() { Close(); }

void MessageWindow::Close() {
    State& s = *state_;
    // The exchange lets exactly one caller do the shutdown, also when the destructor follows an
    // explicit Close.
    if (s.closing.exchange(true)) {
        // Closed already, or being closed elsewhere: only make sure no handler is still running.
        std::lock_guard lock(s.handlerMutex);
        return;
    }
    const std::uint64_t one = 1;
    if (::write(s.stopFd.Get(), &one, sizeof one) < 0) {
        std::fprintf(stderr, "window %s: cannot stop receiving\n", s.className.c_str());
    }
    // Receiving ends before delivery, so that jobs are no longer being added when the delivery
    // thread runs its queue for the last time.
    JoinOrDetach(s.ioThread, s.ioExit);
    StopDelivery();
    {
        std::lock_guard lock(s.captionMutex);
        // Removes the window's files and frees the handle. The lock makes a WriteInfo on another
        // thread finish first or find no registration.
        s.registration.reset();
    }
    s.listener.Reset();
}

WindowHandle MessageWindow::Handle() const { return state_->handle; }

const std::string& MessageWindow::ClassName() const { return state_->className; }

std::string MessageWindow::Caption() const {
    // The caption is copied under the lock because SetCaption may replace it from another thread;
    // the class name does not change after construction and needs none.
    std::lock_guard lock(state_->captionMutex);
    return state_->caption;
}

void MessageWindow::SetCaption(std::string caption) {
    if (caption.size() > kMaxCaptionBytes) {
        throw WindowError("a window caption must have at most " + std::to_string(kMaxCaptionBytes) + " bytes");
    }
    {
        // The block ends before WriteInfo, which locks the same non-recursive mutex; holding it
        // across that call would deadlock.
        std::lock_guard lock(state_->captionMutex);
        state_->caption = std::move(caption);
    }
    state_->WriteInfo();
}

}  // namespace lumora::platform
