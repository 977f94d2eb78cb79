// Window messages inside one process: registration and look-up, delivery, time-outs, the
// receiver's checks of what arrives, and the clean-up after a window whose process has ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/condition_wait.h"
#include "platform/winmsg.h"
#include "platform/winmsg_directory.h"
#include "platform/winmsg_inbox.h"
#include "platform/winmsg_socket.h"
#include "platform/winmsg_wire.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using namespace winmsg_detail;

// For windows that are only looked up: none of the tests using it delivers a message, so the 0 is
// never checked.
std::int64_t IgnoreMessage(const WindowMessage&) { return 0; }

// Collects what a window receives, for checks from the test thread.
struct Received {
    // Guards both vectors, because the handler may run on a thread of the window while the test
    // thread reads them.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<WindowMessage> messages;
    // Runs in step with messages: threads[i] is the thread on which messages[i] was handled.
    std::vector<std::thread::id> threads;

    // The returned handler keeps a pointer to this object, so a Received must outlive its window.
    // The tests declare it before the window, which makes it the later of the two to be destroyed.
    MessageHandler Handler(std::int64_t result = 0) {
        return [this, result](const WindowMessage& m) {
            std::lock_guard lock(mutex);
            messages.push_back(m);
            threads.push_back(std::this_thread::get_id());
            cv.notify_all();
            return result;
        };
    }
    // Waits for at least count messages, not exactly that many. The condition is tested before
    // sleeping, so messages that came in earlier count too; false means the time-out passed first.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, test::kGenerousTimeout, [&] { return messages.size() >= count; });
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

TEST(WindowMessages, FindsWindowsByClassAndCaption) {
    MessageWindow main("TMainForm", "Lumora_PCR", IgnoreMessage);
    MessageWindow archive("TMainForm", "Lumora_PCR archive", IgnoreMessage);
    MessageWindow server("TServerForm", "VarnoketDevice", IgnoreMessage);
    // The first option is the parent handle. A window with a parent is left out of top-level
    // look-ups and is reached through FindChildWindow.
    MessageWindow child("TButton", "close", IgnoreMessage, MessageWindow::Options{server.Handle(), nullptr});

    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR"), main.Handle());
    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR archive"), archive.Handle());
    EXPECT_EQ(FindWindow("TServerForm", "VarnoketDevice"), server.Handle());
    EXPECT_EQ(FindWindow("", "VarnoketDevice"), server.Handle());
    EXPECT_EQ(FindWindow("TServerForm", ""), server.Handle());
    // Names must match exactly: a change of case or one extra character finds nothing. In the same
    // way, the look-up of Lumora_PCR above is not confused by the archive window, whose caption
    // starts with the same text.
    EXPECT_EQ(FindWindow("TMainForm", "lumora_pcr"), 0);
    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR_"), 0);
    // A child control is not a top-level window.
    EXPECT_EQ(FindWindow("TButton", "close"), 0);
    EXPECT_EQ(FindChildWindow(server.Handle(), "", "close"), child.Handle());
    EXPECT_EQ(FindChildWindow(main.Handle(), "", "close"), 0);

    // The two main windows are expected in the order in which they were created.
    const auto mains = EnumWindows("TMainForm");
    ASSERT_EQ(mains.size(), 2u);
    EXPECT_EQ(mains[0].handle, main.Handle());
    EXPECT_EQ(mains[1].handle, archive.Handle());
    EXPECT_EQ(mains[1].caption, "Lumora_PCR archive");
    // Four windows exist but the child is not counted. The number also relies on no other
    // top-level window being registered in the folder at this moment.
    EXPECT_EQ(EnumWindows().size(), 3u);

    const auto info = GetWindowInfo(child.Handle());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pid, ::getpid());
    EXPECT_EQ(info->parent, server.Handle());
    EXPECT_EQ(info->className, "TButton");
}

TEST(WindowMessages, CaptionChangeDecidesWhatIsFound) {
    MessageWindow main("TMainForm", "Lumora_PCR", IgnoreMessage);
    main.SetCaption("Lumora_PCR_A123");
    // There is no waiting between the change and the look-ups, so the registration must already
    // carry the new caption when SetCaption returns.
    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR"), 0);
    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR_A123"), main.Handle());
    EXPECT_EQ(main.Caption(), "Lumora_PCR_A123");
}

TEST(WindowMessages, ClosedWindowIsGoneWithItsFiles) {
    const auto folder = WindowFolder();
    // Kept outside the block so that the handle can still be used once its window has been
    // destroyed.
    WindowHandle h = 0;
    {
        MessageWindow w("TForm_Wait", "", IgnoreMessage);
        h = w.Handle();
        EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindow("TForm_Wait", ""), 0);
    EXPECT_FALSE(std::filesystem::exists(LockPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(SocketPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(InfoPath(folder, h)));
    // A stale handle is reported as NoWindow, which callers can tell from a window that exists but
    // does not answer (TimedOut).
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0).status, SendStatus::NoWindow);
    EXPECT_EQ(PostMessage(h, WM_USER, 0, 0), SendStatus::NoWindow);
}

TEST(WindowMessages, RegistrationFolderIsPrivate) {
    struct stat st {};
    ASSERT_EQ(::stat(WindowFolder().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read, write and
    // search for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(WindowMessages, WorkInARuntimeFolderOfAnyPathLength) {
    // Socket addresses hold at most 107 bytes; a longer folder is reached through a descriptor.
    test::TempDir base;
    // The two added folder names alone take 2 * 60 bytes plus separators, which is over the 107
    // byte limit wherever the temporary folder lies.
    const auto deep = base.Path() / std::string(60, 'r') / std::string(60, 'u');
    const char* before = std::getenv("LUMORA_RUNTIME_DIR");
    // Copied because the pointer from getenv may no longer be valid after setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    // Set before the window is created and restored after the inner block has closed it, so the
    // window spends its whole life under one folder. The block uses EXPECT rather than ASSERT: a
    // failed ASSERT would return at once and leave the variable changed for later tests.
    setenv("LUMORA_RUNTIME_DIR", deep.c_str(), 1);
    {
        MessageWindow w("TServerForm", "VarnoketDevice", [](const WindowMessage& m) { return m.lParam; });
        // Proves that the test really exercises the long path case and does not pass merely
        // because the folder happened to be short.
        EXPECT_GT(SocketPath(WindowFolder(), w.Handle()).string().size(), sizeof(sockaddr_un::sun_path));
        EXPECT_EQ(FindWindow("TServerForm", "VarnoketDevice"), w.Handle());
        const auto r = SendMessage(w.Handle(), MSG_DEVICE_QUERY, 0, 9);
        EXPECT_TRUE(r.Ok()) << SendStatusText(r.status);
        EXPECT_EQ(r.value, 9);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    if (before) setenv("LUMORA_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("LUMORA_RUNTIME_DIR");
}

TEST(WindowMessages, SendReturnsTheHandlersResultFromTheWindowsThread) {
    Received got;
    MessageWindow w("TServerForm", "VarnoketDevice", got.Handler(4321));
    const auto r = SendMessage(w.Handle(), MSG_DEVICE_ASSIGN, 11, 2);
    ASSERT_EQ(r.status, SendStatus::Ok);
    EXPECT_EQ(r.value, 4321);
    // An answered send means that the handler has finished, so from here the messages can be read
    // without WaitFor and without the lock.
    ASSERT_EQ(got.Count(), 1u);
    EXPECT_EQ(got.messages[0].message, MSG_DEVICE_ASSIGN);
    EXPECT_EQ(got.messages[0].wParam, 11);
    EXPECT_EQ(got.messages[0].lParam, 2);
    EXPECT_TRUE(got.messages[0].sent);
    EXPECT_EQ(got.messages[0].senderPid, ::getpid());
    // A window created without an inbox of the caller runs its handler on a different thread from
    // the one that sends.
    EXPECT_NE(got.threads[0], std::this_thread::get_id());
}

TEST(WindowMessages, PostedMessagesArriveInOrder) {
    Received got;
    MessageWindow w("TMainForm", "Lumora_PCR", got.Handler());
    // The negative lParam checks that the sign survives the trip; message 49, for example, must
    // arrive as 49 and -49.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(PostMessage(w.Handle(), MSG_DEVICE_QUERY, i, -i), SendStatus::Ok);
    // A post returns before the message is handled, so the test has to wait here, unlike after a
    // send.
    ASSERT_TRUE(got.WaitFor(50));
    std::lock_guard lock(got.mutex);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got.messages[i].wParam, i);
        EXPECT_EQ(got.messages[i].lParam, -i);
        EXPECT_FALSE(got.messages[i].sent);
    }
}

TEST(WindowMessages, CopyDataGivesTheReceiverItsOwnCopy) {
    Received got;
    MessageWindow w("TMainForm", "Lumora_PCR", got.Handler(1));
    std::string text = "A123 96 4100 1204 0\r\n";
    // The text is 21 bytes and the zero byte makes it 22. It shows that the data is carried by
    // length and not cut at a terminator.
    text.push_back('\0');
    const auto r = SendCopyData(w.Handle(), 777, 5, text);
    ASSERT_TRUE(r.Ok());
    // Overwrites the sender's buffer at its full length. If the received message still referred to
    // it, the comparison below would see only x characters.
    text.assign(text.size(), 'x');
    ASSERT_EQ(got.Count(), 1u);
    const auto& m = got.messages[0];
    EXPECT_EQ(m.message, WM_COPYDATA);
    // The number 777 belongs to no window created here: wParam reaches the handler as the sender
    // gave it, and checking it is up to the receiver.
    EXPECT_EQ(m.wParam, 777);
    EXPECT_EQ(m.dwData, 5u);
    // The explicit length of 21 leaves out the literal's own terminator; the one zero byte that
    // was sent is then added on purpose.
    EXPECT_EQ(m.data, std::string("A123 96 4100 1204 0\r\n", 21) + std::string(1, '\0'));
    // The data block of a copy only lives while its sender waits: it cannot be posted.
    EXPECT_EQ(PostMessage(w.Handle(), WM_COPYDATA, 0, 0), SendStatus::Refused);
}

TEST(WindowMessages, CopyDataAtTheBoundPassesAndAboveIsRefused) {
    Received got;
    MessageWindow w("TMainForm", "Lumora_PCR", got.Handler(1));
    const std::string atBound(kMaxCopyDataBytes, 'q');
    ASSERT_TRUE(SendCopyData(w.Handle(), 0, 0, atBound).Ok());
    ASSERT_EQ(got.Count(), 1u);
    // The bound is inclusive: exactly kMaxCopyDataBytes passes, one byte more is refused.
    EXPECT_EQ(got.messages[0].data.size(), kMaxCopyDataBytes);
    EXPECT_EQ(SendCopyData(w.Handle(), 0, 0, std::string(kMaxCopyDataBytes + 1, 'q')).status, SendStatus::Refused);
    // Still one message: the refused block did not reach the handler, not even in part.
    EXPECT_EQ(got.Count(), 1u);
}

TEST(WindowMessages, ManySendersAtOnceAreAllAnswered) {
    MessageWindow w("TServerForm", "VarnoketDevice", [](const WindowMessage& m) { return m.wParam * 2; });
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    // Raised by all sender threads at once, hence atomic. It is compared only after the joins,
    // when the full 8 * 40 = 320 answers are in.
    std::atomic<int> right{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run.
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // As i stays below 1000, each message has a number of its own, so an answer
                // delivered to the wrong sender is noticed. Thread 3 at step 7 sends 3007 and
                // accepts only 6014.
                const auto r = SendMessage(w.Handle(), MSG_DEVICE_QUERY, t * 1000 + i, 0);
                if (r.Ok() && r.value == 2 * (t * 1000 + i)) ++right;
            }
        });
    }
    for (auto& s : senders) s.join();
    EXPECT_EQ(right, kThreads * kEach);
}

TEST(WindowMessages, UnansweredSendTimesOut) {
    // The mutex, condition and flag are declared before the window because its handler uses them;
    // they must still exist while the window is being closed.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    MessageWindow w("TMainForm", "Lumora_PCR", [&](const WindowMessage&) -> std::int64_t {
        std::unique_lock lock(mutex);
        // Holds the window's handler until the test sets release, so the first send cannot be
        // answered within its 200 ms.
        cv.wait(lock, [&] { return release; });
        return 1;
    });
    const auto r = SendMessage(w.Handle(), MSG_RESTORE_WINDOW, 0, 0, std::chrono::milliseconds(200));
    EXPECT_EQ(r.status, SendStatus::TimedOut);
    {
        // The flag is changed under the mutex so that the handler cannot miss the wake-up between
        // testing the flag and going to sleep. Without the release the handler would stay blocked
        // for good.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    // The abandoned send must not harm the window: once released it serves the next message, whose
    // handler call finds the flag set and returns at once.
    EXPECT_TRUE(SendMessage(w.Handle(), MSG_RESTORE_WINDOW, 0, 0).Ok());
}

TEST(WindowMessages, WindowsSendingToEachOtherDoNotLockUp) {
    // The calling thread's window and a second window send to each other while each waits:
    // the calling thread runs the message sent to it during its own wait.
    auto inbox = ThreadInbox::ForCurrentThread();
    std::thread::id ranOn;
    MessageWindow mine("TMainForm", "Lumora_PCR_A1", [&](const WindowMessage& m) -> std::int64_t {
        ranOn = std::this_thread::get_id();
        return m.lParam * 10;
    }, MessageWindow::Options{0, inbox});
    MessageWindow other("TServerForm", "VarnoketDevice", [&](const WindowMessage& m) -> std::int64_t {
        // wParam carries the handle to send back to. The 4 sent below arrives in the first window
        // as 5, which answers 50; adding 1 here gives the 51 expected at the end. A failed inner
        // send gives -1 instead, which cannot be mistaken for that.
        const auto back = SendMessage(static_cast<WindowHandle>(m.wParam), MSG_DEVICE_QUERY, 0, m.lParam + 1);
        return back.Ok() ? back.value + 1 : -1;
    });
    const auto r = SendMessage(other.Handle(), MSG_DEVICE_QUERY, mine.Handle(), 4);
    ASSERT_TRUE(r.Ok()) << SendStatusText(r.status);
    EXPECT_EQ(r.value, 51);
    // Shows that the nested message ran on the waiting thread itself and not on some helper
    // thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WindowMessages, PostedMessagesWaitForTheThreadsOwnLoop) {
    // While a thread waits for an answer, only sent messages are handled; a posted one waits for
    // the thread's loop, as the original's message queue did.
    auto inbox = ThreadInbox::ForCurrentThread();
    // Needs no lock: the window uses this thread's inbox, so its handler and the checks run on the
    // same thread.
    std::vector<std::string> order;
    MessageWindow mine("TMainForm", "Lumora_PCR", [&](const WindowMessage& m) -> std::int64_t {
        order.push_back(m.sent ? "sent" : "posted");
        return 0;
    }, MessageWindow::Options{0, inbox});
    MessageWindow other("TServerForm", "VarnoketDevice", [&](const WindowMessage& m) -> std::int64_t {
        const auto target = static_cast<WindowHandle>(m.wParam);
        // The post goes out before the send on purpose. Were both handled in order of arrival, the
        // list below would begin with posted.
        PostMessage(target, MSG_DEVICE_ASSIGN, 0, 0);
        return SendMessage(target, MSG_DEVICE_QUERY, 0, 0).Ok() ? 1 : 0;
    });
    // The value 1 means that the inner send was answered while this thread was waiting for the
    // outer one.
    ASSERT_EQ(SendMessage(other.Handle(), MSG_DEVICE_QUERY, mine.Handle(), 0).value, 1);
    ASSERT_EQ(order, std::vector<std::string>{"sent"});
    ASSERT_TRUE(test::PollUntil([&] {
        // Nobody else runs this thread's inbox, so each poll has to do it; otherwise the posted
        // message would stay queued and the poll would time out.
        inbox->RunPending();
        return order.size() == 2;
    }));
    EXPECT_EQ(order[1], "posted");
}

TEST(WindowMessages, HandlerMayCloseItsOwnWindow) {
    // Declared empty and filled afterwards because the handler refers to w, which must exist
    // before the window is made.
    std::unique_ptr<MessageWindow> w;
    std::atomic<bool> closed{false};
    w = std::make_unique<MessageWindow>("TForm_Wait", "", [&](const WindowMessage& m) -> std::int64_t {
        if (m.message == WM_CLOSE) {
            // Destroys the window from within its own handler. The lines after it still use the
            // captured variables and return a value, so the running handler must stay alive past
            // the window's end and its result must still reach the sender.
            w.reset();
            closed = true;
        }
        return 7;
    });
    // Taken before the send, because w is empty once the handler has run.
    const WindowHandle h = w->Handle();
    const auto r = SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(r.status, SendStatus::Ok);
    EXPECT_EQ(r.value, 7);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(IsWindow(h));
}

// Sends raw header bytes to a window and returns the reply code, as a peer that does not use
// this library would.
std::optional<wire::ReplyCode> RawExchange(WindowHandle target, const wire::RequestHeaderBytes& header) {
    const auto address = MakeSocketAddress(SocketPath(WindowFolder(), target));
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The address is tested first, so connect is not tried with a missing one. Failure at any step
    // of the exchange gives an empty result, which equals no reply code and therefore fails the
    // caller's check.
    if (!address || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0) {
        return std::nullopt;
    }
    // One deadline covers both the write and the read, so a silent window cannot use up the
    // time-out twice.
    const auto deadline = Clock::now() + test::kGenerousTimeout;
    // Only the header is sent, even where it announces a data block. The window therefore has to
    // refuse from the header alone; if it waited for the announced bytes, the read below would run
    // out of time.
    if (WriteAll(fd.Get(), header.data(), header.size(), deadline) != IoResult::Done) return std::nullopt;
    wire::ReplyBytes reply{};
    if (ReadExact(fd.Get(), reply.data(), reply.size(), deadline) != IoResult::Done) return std::nullopt;
    const auto decoded = wire::DecodeReply(reply);
    if (!decoded) return std::nullopt;
    return decoded->code;
}

TEST(WindowMessages, ReceiverRefusesWhatItCannotUse) {
    Received got;
    MessageWindow w("TServerForm", "VarnoketDevice", got.Handler());
    struct Case {
        const char* what;
        // Alters the fields before they are encoded, while corrupt alters the encoded bytes, for
        // faults that are made in the raw header itself. Either may be null.
        std::function<void(wire::RequestHeader&)> change;
        std::function<void(wire::RequestHeaderBytes&)> corrupt;
        wire::ReplyCode expected;
    };
    // Writes the lowest byte first: 0x01020304 is stored as 04 03 02 01.
    auto put32 = [](wire::RequestHeaderBytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // The two oversized cases differ: one is the smallest length above the bound, the other the
    // largest a 32-bit field holds, where adding anything to it in 32 bits would wrap round to a
    // small number.
    const std::vector<Case> cases = {
        {"data block above the bound", [](auto& h) { h.message = WM_COPYDATA; h.dataBytes = kMaxCopyDataBytes + 1; },
         nullptr, wire::ReplyCode::TooLarge},
        {"largest possible length", [](auto& h) { h.message = WM_COPYDATA; h.dataBytes = 0xFFFFFFFFu; }, nullptr,
         wire::ReplyCode::TooLarge},
        {"data on a plain message", [](auto& h) { h.dataBytes = 10; }, nullptr, wire::ReplyCode::Refused},
        {"posted copy", [](auto& h) { h.kind = wire::Kind::Post; h.message = WM_COPYDATA; }, nullptr,
         wire::ReplyCode::Refused},
        {"message number out of range", [](auto& h) { h.message = 0x10000; }, nullptr, wire::ReplyCode::Refused},
        {"unknown kind", [](auto& h) { h.kind = static_cast<wire::Kind>(9); }, nullptr, wire::ReplyCode::Refused},
        {"another window's message", [](auto& h) { h.target += 1; }, nullptr, wire::ReplyCode::NoWindow},
        {"unknown version", nullptr, [&](auto& b) { b[4] = 7; }, wire::ReplyCode::Refused},
        {"not our format", nullptr, [&](auto& b) { put32(b, 0, 0x01020304); }, wire::ReplyCode::Refused},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh, acceptable header and spoils one thing, so the reply can
        // be put down to that one change.
        wire::RequestHeader h;
        h.target = w.Handle();
        h.message = MSG_DEVICE_QUERY;
        if (c.change) c.change(h);
        auto bytes = wire::EncodeRequestHeader(h);
        if (c.corrupt) c.corrupt(bytes);
        EXPECT_EQ(RawExchange(w.Handle(), bytes), c.expected) << c.what;
    }
    // Every case was turned down before the handler, whichever reply code it got.
    EXPECT_EQ(got.Count(), 0u);
    // The window still serves well-formed messages.
    EXPECT_TRUE(SendMessage(w.Handle(), MSG_DEVICE_QUERY, 0, 0).Ok());
}

// Peers that connect and send nothing hold every connection the window reads at once: a message
// posted behind them is still taken within the poster's own time-out, and a sender that is slow
// to write takes the place of the oldest idle connection, the newer ones left as they are.
TEST(WindowMessages, IdleConnectionsKeepNoSenderWaiting) {
    Received got;
    MessageWindow w("TServerForm", "VarnoketDevice", got.Handler(9));
    const auto address = MakeSocketAddress(SocketPath(WindowFolder(), w.Handle()));
    ASSERT_TRUE(address);
    // A connect to a listening local socket can succeed before the other side accepts it, so
    // success here does not yet mean that the window is reading the connection.
    const auto connectTo = [&] {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length), 0);
        return fd;
    };
    const auto open = [](const UniqueFd& fd) {
        char byte;
        // Looks without waiting and without taking bytes. EAGAIN means connected with nothing to
        // read; a result of 0 or another error means that the window has closed its end.
        return ::recv(fd.Get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
    };
    // Owns the descriptors, so the idle connections stay open on this side until the test ends.
    // The first entry is the oldest.
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 64; ++i) idle.push_back(connectTo());
    ASSERT_EQ(PostMessage(w.Handle(), MSG_DEVICE_QUERY, 1, 2), SendStatus::Ok);
    ASSERT_TRUE(got.WaitFor(1));

    const UniqueFd slow = connectTo();
    // The header is held back until the oldest connection is gone. Up to then the slow sender is
    // just as silent as the others, yet as the newest it must not be the one dropped.
    ASSERT_TRUE(test::PollUntil([&] { return !open(idle.front()); })) << "no room was made for the slow sender";
    wire::RequestHeader h;
    h.kind = wire::Kind::Send;
    h.target = w.Handle();
    h.message = MSG_DEVICE_QUERY;
    const auto header = wire::EncodeRequestHeader(h);
    const auto deadline = Clock::now() + test::kGenerousTimeout;
    ASSERT_EQ(WriteAll(slow.Get(), header.data(), header.size(), deadline), IoResult::Done);
    wire::ReplyBytes reply{};
    ASSERT_EQ(ReadExact(slow.Get(), reply.data(), reply.size(), deadline), IoResult::Done);
    const auto decoded = wire::DecodeReply(reply);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, wire::ReplyCode::Ok);
    // The handler's own result, which shows that the late header was handled in full and not
    // merely accepted.
    EXPECT_EQ(decoded->value, 9);
    // Starts at 1 because entry 0 was closed to make room; the other 63 must still be open.
    for (std::size_t i = 1; i < idle.size(); ++i) EXPECT_TRUE(open(idle[i])) << "idle connection " << i;
}

TEST(WindowMessages, OnlyTheSameUserIsAPeer) {
    const uid_t self = 1000;
    // The second number is what is compared with self. The third has no say: 50 there is still
    // allowed, and 1000 there does not help a peer whose second number is 1001. Root, 0, gets no
    // exception either.
    EXPECT_TRUE(wire::PeerAllowed({123, 1000, 1000}, self));
    EXPECT_TRUE(wire::PeerAllowed({123, 1000, 50}, self));
    EXPECT_FALSE(wire::PeerAllowed({123, 1001, 1000}, self));
    EXPECT_FALSE(wire::PeerAllowed({123, 0, 0}, self));
}

TEST(WindowMessages, RegistrationOfAnEndedProcessIsRemoved) {
    // A crashed process leaves its files, but nobody holds its lock any more.
    const auto folder = WindowFolder();
    // A handle chosen by hand, since no MessageWindow is created: the files below are written
    // directly.
    const WindowHandle h = 0x12345678;
    InfoRecord r;
    r.info.handle = h;
    r.info.pid = 999999;
    r.info.className = "TMainForm";
    r.info.caption = "Lumora_PCR";
    {
        // The lock file is created but no lock is taken on it, and the end of the block closes it,
        // which leaves the state described above.
        UniqueFd lock(::open(LockPath(folder, h).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        ASSERT_TRUE(lock.Valid());
        UniqueFd info(::open(InfoPath(folder, h).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        // The description is complete and fits the look-up below, so it is the missing lock
        // holder, not a bad record, that keeps the window from being found.
        const std::string bytes = EncodeInfo(r);
        ASSERT_EQ(::write(info.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // An ordinary file is enough in place of a socket, as the test only checks that it gets
        // removed.
        UniqueFd sock(::open(SocketPath(folder, h).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    }
    // The look-up does the cleaning itself: nothing else is called between writing the files and
    // finding them gone.
    EXPECT_EQ(FindWindow("TMainForm", "Lumora_PCR"), 0);
    EXPECT_FALSE(std::filesystem::exists(LockPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(InfoPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(SocketPath(folder, h)));
}

TEST(WindowMessages, MalformedDescriptionsAreNotWindows) {
    InfoRecord r;
    // Equal to 65537 in decimal, the form in which the handle is searched for in the encoded text
    // below.
    r.info.handle = 0x10001;
    r.info.pid = 42;
    r.info.className = "TMainForm";
    r.info.caption = "Lumora_PCR";
    const std::string good = EncodeInfo(r);
    // The unchanged record must decode first; otherwise the bad ones could fail for a reason they
    // all share.
    ASSERT_TRUE(DecodeInfo(good));
    EXPECT_EQ(DecodeInfo(good)->info.caption, "Lumora_PCR");
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 3)},
        {"trailing bytes", good + "x"},
        {"other heading", "LUMORA-WINDOW 2" + good.substr(good.find('\n'))},
        {"caption longer than its length", [&] {
             std::string s = good;
             // The caption Lumora_PCR has 10 bytes, and the record now claims 11. If the encoding
             // ever changed so that the text was not found, replace would throw, and the case
             // could not pass unnoticed with an unaltered record.
             s.replace(s.find("caption 10"), 10, "caption 11");
             return s;
         }()},
        {"handle below the range", [&] {
             std::string s = good;
             // Replaces the 12 characters of the whole entry, so the record stays well formed and
             // only the value 5 is unacceptable.
             s.replace(s.find("handle 65537"), 12, "handle 5");
             return s;
         }()},
    };
    for (const auto& [what, bytes] : bad) EXPECT_FALSE(DecodeInfo(bytes)) << what;
}

}  // namespace
}  // namespace lumora::platform
