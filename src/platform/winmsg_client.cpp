// The sending side of the window messages and the window look-ups.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/winmsg.h"
#include "platform/winmsg_directory.h"
#include "platform/winmsg_inbox.h"
#include "platform/winmsg_socket.h"
#include "platform/winmsg_wire.h"

namespace lumora::platform {

using namespace winmsg_detail;

namespace {

// Since an empty caption matches everything, a search cannot ask for windows whose caption is
// itself empty.
bool Matches(const WindowInfo& info, std::string_view className, std::string_view caption) {
    return (className.empty() || info.className == className) && (caption.empty() || info.caption == caption);
}

// A connection that broke before the answer came: the window's process has ended when its
// registration is gone (or stale), else the transport failed.
SendStatus StatusOfBrokenConnection(const std::filesystem::path& folder, WindowHandle window) {
    return ReadLiveWindow(folder, window) ? SendStatus::Failed : SendStatus::NoWindow;
}

// Only Closed needs the folder: the registration then shows whether the window has gone or just
// the connection.
SendStatus StatusOfIo(IoResult r, const std::filesystem::path& folder, WindowHandle window) {
    switch (r) {
        case IoResult::Done: return SendStatus::Ok;
        case IoResult::TimedOut: return SendStatus::TimedOut;
        case IoResult::Closed: return StatusOfBrokenConnection(folder, window);
        case IoResult::Failed: return SendStatus::Failed;
    }
    return SendStatus::Failed;
}

// Carries one message over a connection of its own: connect, check the peer, write header and
// data, read the reply. A single deadline, fixed at the start, covers the connection retries and
// all the input and output, so the steps share the time-out instead of each getting a fresh one.
SendResult Transact(const wire::RequestHeader& header, std::string_view data, std::chrono::milliseconds timeout) {
    if (header.target <= 0) return {SendStatus::NoWindow, 0};
    // Tests the true size of the data, not the header's dataBytes, which SendCopyData may have
    // clamped.
    if (data.size() > kMaxCopyDataBytes) return {SendStatus::Refused, 0};
    const auto deadline = Clock::now() + timeout;
    const auto folder = WindowFolder();
    const auto address = MakeSocketAddress(SocketPath(folder, header.target));
    if (!address) return {SendStatus::Failed, 0};
    // Non-blocking, so that a full backlog makes connect return EAGAIN instead of holding the
    // thread past the deadline.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return {SendStatus::Failed, 0};
    for (;;) {
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) == 0) break;
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ECONNREFUSED) {
            // No socket, or nobody listening on it: the window is gone; tidy up after a dead process.
            RemoveIfStale(folder, header.target);
            return {SendStatus::NoWindow, 0};
        }
        if (errno != EAGAIN) return {SendStatus::Failed, 0};
        // The receiver's backlog is full: it is alive but behind; try again until the deadline.
        if (MillisecondsLeft(deadline) == 0) return {SendStatus::TimedOut, 0};
        // A short pause keeps the retry from using a whole processor while the receiver catches
        // up.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Comes before the first write, so a peer that is not accepted receives no part of the
    // message.
    const auto peer = wire::ReadPeerCredentials(fd.Get());
    if (!peer || !wire::PeerAllowed(*peer, ::geteuid())) return {SendStatus::Refused, 0};

    const auto headerBytes = wire::EncodeRequestHeader(header);
    IoResult io = WriteAll(fd.Get(), headerBytes.data(), headerBytes.size(), deadline);
    if (io == IoResult::Done && !data.empty()) io = WriteAll(fd.Get(), data.data(), data.size(), deadline);
    // A receiver that refuses the header answers at once and closes; read that answer anyway.
    if (io != IoResult::Done && io != IoResult::Closed) return {StatusOfIo(io, folder, header.target), 0};

    wire::ReplyBytes replyBytes{};
    // Only a synchronous send has to wait for a handler, so only then are messages for this thread
    // handled during the wait. Handlers may thus run inside SendMessage, and the caller's state
    // may have changed when it returns. A post passes no inbox.
    const auto inbox = header.kind == wire::Kind::Send ? ThreadInbox::CurrentIfAny() : nullptr;
    io = ReadExact(fd.Get(), replyBytes.data(), replyBytes.size(), deadline, inbox.get());
    if (io != IoResult::Done) return {StatusOfIo(io, folder, header.target), 0};
    const auto reply = wire::DecodeReply(replyBytes);
    if (!reply) return {SendStatus::Failed, 0};
    return {wire::StatusOfReply(reply->code), reply->value};
}

}  // namespace

// The texts are string literals, so the pointer stays valid and needs no freeing.
const char* SendStatusText(SendStatus status) {
    switch (status) {
        case SendStatus::Ok: return "delivered";
        case SendStatus::NoWindow: return "no such window";
        case SendStatus::TimedOut: return "the window did not answer in time";
        case SendStatus::Refused: return "the window refused the message";
        case SendStatus::Failed: return "the message could not be delivered";
    }
    return "unknown";
}

// Reads the registrations afresh on each call and keeps no cache. The window may close before the
// handle is used, so a later send can still give NoWindow.
WindowHandle FindWindow(std::string_view className, std::string_view caption) {
    for (const auto& r : ListLiveWindows(WindowFolder())) {
        if (r.info.parent == 0 && Matches(r.info, className, caption)) return r.info.handle;
    }
    return 0;
}

WindowHandle FindChildWindow(WindowHandle parent, std::string_view className, std::string_view caption) {
    // Top-level windows are registered with parent 0, so without this check a parent of 0 would
    // find them as if they were children.
    if (parent <= 0) return 0;
    for (const auto& r : ListLiveWindows(WindowFolder())) {
        if (r.info.parent == parent && Matches(r.info, className, caption)) return r.info.handle;
    }
    return 0;
}

std::vector<WindowInfo> EnumWindows(std::string_view className) {
    std::vector<WindowInfo> out;
    for (auto& r : ListLiveWindows(WindowFolder())) {
        // The list is a temporary of this call, so its entries can be moved out rather than
        // copied.
        if (r.info.parent == 0 && Matches(r.info, className, {})) out.push_back(std::move(r.info));
    }
    return out;
}

std::optional<WindowInfo> GetWindowInfo(WindowHandle window) {
    auto r = ReadLiveWindow(WindowFolder(), window);
    if (!r) return std::nullopt;
    return std::move(r->info);
}

// True only for the moment of the look-up; it does not spare a sender from handling NoWindow.
bool IsWindow(WindowHandle window) { return GetWindowInfo(window).has_value(); }

SendResult SendMessage(WindowHandle window, std::uint32_t message, std::int64_t wParam, std::int64_t lParam,
                       std::chrono::milliseconds timeout) {
    // lParam is dropped on this path, and the receiver gets dwData 0 and an empty block.
    if (message == WM_COPYDATA) return SendCopyData(window, wParam, 0, {}, timeout);
    wire::RequestHeader h;
    h.kind = wire::Kind::Send;
    h.target = window;
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    return Transact(h, {}, timeout);
}

// The bytes are written from the caller's buffer during the call, so `data` must stay unchanged
// until it returns, including while handlers run on this thread.
SendResult SendCopyData(WindowHandle window, std::int64_t wParam, std::uint64_t dwData, std::string_view data,
                        std::chrono::milliseconds timeout) {
    wire::RequestHeader h;
    h.kind = wire::Kind::Send;
    h.target = window;
    h.message = WM_COPYDATA;
    h.wParam = wParam;
    h.dwData = dwData;
    // Clamped because a plain cast would wrap: 4 GiB plus 10 bytes would be announced as 10.
    // Transact refuses such a block before the header is sent.
    h.dataBytes = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
    return Transact(h, data, timeout);
}

// Still makes a full round trip, but the reply only confirms acceptance, so the handler's result
// is not available. The wait is limited by kPostTimeout, which the caller cannot change.
SendStatus PostMessage(WindowHandle window, std::uint32_t message, std::int64_t wParam, std::int64_t lParam) {
    // The data block of WM_COPYDATA lives only while a sender waits; it cannot be posted.
    if (message == WM_COPYDATA) return SendStatus::Refused;
    wire::RequestHeader h;
    h.kind = wire::Kind::Post;
    h.target = window;
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    return Transact(h, {}, kPostTimeout).status;
}

// Looks the window up at the time of the call, so the answer is false once it has closed, even if
// the message did come from its owner.
bool SentByOwnerOf(const WindowMessage& message, WindowHandle window) {
    // Without a real process number there is nothing to compare, and a 0 must not match a
    // registration whose pid is also 0.
    if (message.senderPid <= 0) return false;
    const auto info = GetWindowInfo(window);
    return info && info->pid == message.senderPid;
}

}  // namespace lumora::platform
