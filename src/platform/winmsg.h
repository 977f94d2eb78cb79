// Window messages between the suite's processes: named endpoints ("windows") found by class and
// caption, with synchronous and posted messages and WM_COPYDATA, over Unix-domain sockets.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::platform {

// A window handle: positive and unique among the windows registered at the same time; 0 = none.
using WindowHandle = std::int32_t;

// Message numbers the suite's programs exchange; they keep the values peers rely on.
inline constexpr std::uint32_t WM_CLOSE = 16;
// SetWindowPos on another program's window: the receiver places its own window (left and top in
// wParam, width and height in lParam; see WindowPairOf).
inline constexpr std::uint32_t WM_WINDOWPOSCHANGING = 70;
inline constexpr std::uint32_t WM_COPYDATA = 74;
inline constexpr std::uint32_t BM_CLICK = 245;
inline constexpr std::uint32_t WM_USER = 1024;
inline constexpr std::uint32_t MSG_LAST_SAVED_MEASURE = WM_USER + 0;
inline constexpr std::uint32_t MSG_EXPOSURE_WARNING = WM_USER + 1;
inline constexpr std::uint32_t MSG_RESTORE_WINDOW = WM_USER + 2;
inline constexpr std::uint32_t MSG_CAMERA_SOUND = WM_USER + 3;
inline constexpr std::uint32_t MSG_FRAMES_READY = WM_USER + 4;
inline constexpr std::uint32_t MSG_DEVICE_QUERY = WM_USER + 5;
inline constexpr std::uint32_t MSG_DEVICE_ASSIGN = WM_USER + 6;
// Message numbers above this are refused: they have no meaning in the suite.
inline constexpr std::uint32_t kMaxMessageNumber = 0xFFFF;

// Largest WM_COPYDATA block a receiver accepts; a larger one is refused before it is read.
inline constexpr std::size_t kMaxCopyDataBytes = std::size_t{1} << 20;
// Longest class name and caption a window may register.
inline constexpr std::size_t kMaxClassNameBytes = 256;
inline constexpr std::size_t kMaxCaptionBytes = 4096;

inline constexpr std::chrono::milliseconds kDefaultSendTimeout{5000};
inline constexpr std::chrono::milliseconds kPostTimeout{2000};

// Setup failures of the message windows (private folder refused, socket cannot be made). The
// look-ups and sends below raise it too when the registration folder is refused.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One message as the receiving window's handler sees it. The bytes of WM_COPYDATA are the
// receiver's own copy; the sender keeps its block.
struct WindowMessage {
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t dwData = 0;      // WM_COPYDATA only
    std::string data;              // WM_COPYDATA only
    bool sent = false;             // true: the sender waits for the handler's result
    pid_t senderPid = 0;           // from the socket's credentials, not from the message
};

// The window procedure: its result goes back to a synchronous sender.
using MessageHandler = std::function<std::int64_t(const WindowMessage&)>;

struct WindowInfo {
    WindowHandle handle = 0;
    WindowHandle parent = 0;       // 0 for a top-level window
    std::string className;
    std::string caption;
    pid_t pid = 0;                 // process that registered the window
};

class ThreadInbox;

// A registered window. Messages arrive on the window's own receiving thread and are delivered to
// the handler on the delivery thread: the thread inbox given in the options, else a thread of the
// window's own. Destroying the window unregisters it; a handler never runs after that.
class MessageWindow {
public:
    struct Options {
        WindowHandle parent = 0;
        std::shared_ptr<ThreadInbox> deliverOn;
    };

    MessageWindow(std::string className, std::string caption, MessageHandler handler);
    MessageWindow(std::string className, std::string caption, MessageHandler handler, Options options);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    WindowHandle Handle() const;
    const std::string& ClassName() const;
    std::string Caption() const;
    // Changes the caption that FindWindow compares (the window text).
    void SetCaption(std::string caption);
    // Unregisters the window at once (a handler may close its own window): later messages find
    // no window, and the handler does not run again. The destructor closes a window still open.
    void Close();

    struct State;

private:
    void StopDelivery();
    std::shared_ptr<State> state_;
};

// The first top-level window whose class and caption equal those given (exact, case-sensitive);
// an empty class or caption matches any. 0 when there is none.
WindowHandle FindWindow(std::string_view className, std::string_view caption);
// The first child window of the parent with that class and caption (empty = any).
WindowHandle FindChildWindow(WindowHandle parent, std::string_view className, std::string_view caption);
// Every live top-level window of the class (empty = all), oldest first.
std::vector<WindowInfo> EnumWindows(std::string_view className = {});
// Class, caption, owner process and parent of a live window.
std::optional<WindowInfo> GetWindowInfo(WindowHandle window);
bool IsWindow(WindowHandle window);

enum class SendStatus {
    Ok,
    NoWindow,   // the window does not exist, has gone, or its process has ended
    TimedOut,   // the receiver did not answer within the time-out
    Refused,    // the receiver (or the sender's own check) refused the message
    Failed,     // the connection broke or the answer was malformed
};
const char* SendStatusText(SendStatus status);

struct SendResult {
    SendStatus status = SendStatus::Failed;
    std::int64_t value = 0;   // the handler's result when status is Ok
    bool Ok() const { return status == SendStatus::Ok; }
};

// Delivers the message and waits for the handler's result. While it waits, messages sent to
// windows delivered on the calling thread are handled, so two windows sending to each other do
// not lock up. WM_COPYDATA given here carries no bytes; SendCopyData is its full form.
SendResult SendMessage(WindowHandle window, std::uint32_t message, std::int64_t wParam, std::int64_t lParam,
                       std::chrono::milliseconds timeout = kDefaultSendTimeout);
// WM_COPYDATA: the receiver gets a copy of the bytes (at most kMaxCopyDataBytes).
SendResult SendCopyData(WindowHandle window, std::int64_t wParam, std::uint64_t dwData, std::string_view data,
                        std::chrono::milliseconds timeout = kDefaultSendTimeout);
// Queues the message with the receiver and returns once the receiver has accepted it.
SendStatus PostMessage(WindowHandle window, std::uint32_t message, std::int64_t wParam, std::int64_t lParam);

// True when the message came from the process that registered the window (a receiver's check of
// a handle a sender names in wParam).
bool SentByOwnerOf(const WindowMessage& message, WindowHandle window);

// Two signed numbers in one message parameter (the first in the low 32 bits), and back.
constexpr std::int64_t WindowPair(std::int32_t first, std::int32_t second) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(second)) << 32) |
                                     static_cast<std::uint32_t>(first));
}
struct WindowPairValues {
    std::int32_t First = 0, Second = 0;
};
constexpr WindowPairValues WindowPairOf(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}
// Asks the window to place itself at (left, top) with the given size (WM_WINDOWPOSCHANGING).
inline SendResult SetWindowPos(WindowHandle window, int left, int top, int width, int height) {
    return SendMessage(window, WM_WINDOWPOSCHANGING, WindowPair(left, top), WindowPair(width, height));
}

}  // namespace lumora::platform
