// Window messages between two real processes: look-up, sent and posted messages, WM_COPYDATA
// both ways, a peer that has died or stopped answering, and a peer of another user.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "platform/condition_wait.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/winmsg.h"
#include "platform/winmsg_directory.h"
#include "platform/winmsg_inbox.h"
#include "platform/winmsg_wire.h"

namespace lumora::platform {
namespace {

std::int64_t Ignore(const WindowMessage&) { return 0; }

// The test peer program, started for one test and ended with it.
class Peer {
public:
    Peer(const std::string& className, const std::string& caption) {
        const auto started = StartProgram(ExecutableDir() / "winmsg_test_peer", {"serve", className, caption});
        EXPECT_TRUE(started.Ok()) << started.error;
        pid_ = started.pid;
        test::PollUntil([&] { return (handle_ = FindWindow(className, caption)) != 0; });
    }
    ~Peer() {
        if (pid_ <= 0 || exited_) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGKILL);
        WaitForProgram(pid_, test::kGenerousTimeout);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    WindowHandle Handle() const { return handle_; }
    pid_t Pid() const { return pid_; }
    std::optional<int> WaitExit() {
        auto code = WaitForProgram(pid_, test::kGenerousTimeout);
        exited_ = code.has_value();
        return code;
    }

private:
    pid_t pid_ = -1;
    WindowHandle handle_ = 0;
    bool exited_ = false;
};

TEST(WindowMessagesBetweenProcesses, FindAndSend) {
    Peer peer("TServerForm", "VarnoketDevice");
    ASSERT_NE(peer.Handle(), 0);
    const auto info = GetWindowInfo(peer.Handle());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pid, peer.Pid());
    EXPECT_EQ(FindWindow("TServerForm", "other caption"), 0);

    const auto r = SendMessage(peer.Handle(), MSG_DEVICE_QUERY, 40, 2);
    ASSERT_TRUE(r.Ok()) << SendStatusText(r.status);
    EXPECT_EQ(r.value, 42);

    // The peer renames itself; the new caption is what a look-up sees.
    ASSERT_TRUE(SendMessage(peer.Handle(), MSG_CAMERA_SOUND, 0, 7).Ok());
    EXPECT_EQ(FindWindow("TServerForm", "caption-7"), peer.Handle());
    EXPECT_EQ(FindWindow("TServerForm", "VarnoketDevice"), 0);

    EXPECT_EQ(SendMessage(peer.Handle(), WM_CLOSE, 0, 0).status, SendStatus::Ok);
    EXPECT_EQ(peer.WaitExit(), 0);
    EXPECT_FALSE(IsWindow(peer.Handle()));
}

struct Inbound {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<WindowMessage> messages;
    MessageHandler Handler() {
        return [this](const WindowMessage& m) -> std::int64_t {
            std::lock_guard lock(mutex);
            messages.push_back(m);
            cv.notify_all();
            return 99;
        };
    }
};

TEST(WindowMessagesBetweenProcesses, PostBothWays) {
    Peer peer("TServerForm", "VarnoketDevice");
    Inbound in;
    MessageWindow mine("TMainForm", "Lumora_PCR_A1", in.Handler());
    ASSERT_EQ(PostMessage(peer.Handle(), MSG_DEVICE_ASSIGN, mine.Handle(), 10), SendStatus::Ok);
    std::unique_lock lock(in.mutex);
    ASSERT_TRUE(in.cv.wait_for(lock, test::kGenerousTimeout, [&] { return !in.messages.empty(); }));
    const auto& m = in.messages[0];
    EXPECT_EQ(m.message, MSG_DEVICE_ASSIGN);
    EXPECT_EQ(m.wParam, peer.Handle());
    EXPECT_EQ(m.lParam, 11);
    EXPECT_FALSE(m.sent);
    EXPECT_EQ(m.senderPid, peer.Pid());
    EXPECT_TRUE(SentByOwnerOf(m, peer.Handle()));
    EXPECT_FALSE(SentByOwnerOf(m, mine.Handle()));
}

TEST(WindowMessagesBetweenProcesses, CopyDataEchoedWhileTheSenderWaits) {
    // The peer answers our WM_COPYDATA with one of its own to our window, which is delivered on
    // this very thread while it waits.
    Peer peer("TServerForm", "VarnoketDevice");
    auto inbox = ThreadInbox::ForCurrentThread();
    std::vector<WindowMessage> got;
    MessageWindow mine("TMainForm", "Lumora_PCR_A1", [&](const WindowMessage& m) -> std::int64_t {
        got.push_back(m);
        return 0;
    }, MessageWindow::Options{0, inbox});
    const std::string text = "A1\r\n" + std::to_string(mine.Handle()) + "\r\n3\r\n";
    const auto r = SendCopyData(peer.Handle(), mine.Handle(), 0, text);
    ASSERT_TRUE(r.Ok()) << SendStatusText(r.status);
    EXPECT_EQ(r.value, static_cast<std::int64_t>(text.size()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_COPYDATA);
    EXPECT_EQ(got[0].wParam, peer.Handle());
    EXPECT_EQ(got[0].dwData, 1u);
    EXPECT_EQ(got[0].data, "echo:" + text);
    EXPECT_TRUE(got[0].sent);
}

TEST(WindowMessagesBetweenProcesses, ReceiverChecksTheHandleASenderNames) {
    Peer peer("TServerForm", "VarnoketDevice");
    MessageWindow mine("TMainForm", "Lumora_PCR", Ignore);
    // The peer is asked whether the message came from the owner of the window in wParam.
    EXPECT_EQ(SendMessage(peer.Handle(), MSG_FRAMES_READY, mine.Handle(), 0).value, 1);
    EXPECT_EQ(SendMessage(peer.Handle(), MSG_FRAMES_READY, peer.Handle(), 0).value, 0);
}

TEST(WindowMessagesBetweenProcesses, DeadPeerFailsFastAndIsCleanedUp) {
    Peer peer("TServerForm", "VarnoketDevice");
    const WindowHandle h = peer.Handle();
    ASSERT_NE(h, 0);
    ASSERT_EQ(::kill(peer.Pid(), SIGKILL), 0);
    ASSERT_TRUE(peer.WaitExit());
    const auto folder = winmsg_detail::WindowFolder();
    // The killed process could not remove its files.
    EXPECT_TRUE(std::filesystem::exists(winmsg_detail::LockPath(folder, h)));
    const auto r = SendMessage(h, MSG_DEVICE_QUERY, 0, 0, test::kGenerousTimeout);
    EXPECT_EQ(r.status, SendStatus::NoWindow);
    EXPECT_EQ(PostMessage(h, MSG_DEVICE_QUERY, 0, 0), SendStatus::NoWindow);
    EXPECT_EQ(FindWindow("TServerForm", ""), 0);
    EXPECT_FALSE(std::filesystem::exists(winmsg_detail::LockPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(winmsg_detail::InfoPath(folder, h)));
    EXPECT_FALSE(std::filesystem::exists(winmsg_detail::SocketPath(folder, h)));
}

TEST(WindowMessagesBetweenProcesses, StoppedPeerTimesOut) {
    Peer peer("TServerForm", "VarnoketDevice");
    ASSERT_NE(peer.Handle(), 0);
    ASSERT_EQ(::kill(peer.Pid(), SIGSTOP), 0);
    // A stopped process is alive: it is still found, but it does not answer.
    EXPECT_EQ(FindWindow("TServerForm", "VarnoketDevice"), peer.Handle());
    const auto r = SendMessage(peer.Handle(), MSG_DEVICE_QUERY, 1, 1, std::chrono::milliseconds(300));
    EXPECT_EQ(r.status, SendStatus::TimedOut);
    ASSERT_EQ(::kill(peer.Pid(), SIGCONT), 0);
    const auto again = SendMessage(peer.Handle(), MSG_DEVICE_QUERY, 1, 1);
    EXPECT_TRUE(again.Ok());
    EXPECT_EQ(again.value, 2);
}

TEST(WindowMessagesBetweenProcesses, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::mutex mutex;
    std::vector<std::uint32_t> handled;
    MessageWindow mine("TServerForm", "VarnoketDevice", [&](const WindowMessage& m) -> std::int64_t {
        std::lock_guard lock(mutex);
        handled.push_back(m.message);
        return 0;
    });
    const auto socket = winmsg_detail::SocketPath(winmsg_detail::WindowFolder(), mine.Handle());
    const auto started = StartProgram(ExecutableDir() / "winmsg_test_peer",
                                      {"connect-as", "65534", socket.string(), std::to_string(mine.Handle())});
    ASSERT_TRUE(started.Ok()) << started.error;
    const auto code = WaitForProgram(started.pid, test::kGenerousTimeout);
    ASSERT_TRUE(code);
    // Root acts as another user wherever the suite runs (CI runs as root): a failed switch is a
    // failure, never a check left out.
    ASSERT_NE(*code, 77) << "root could not act as another user";
    EXPECT_EQ(*code, static_cast<int>(wire::ReplyCode::Refused));
    // Messages are handled in order of arrival: one that got through would be handled before ours.
    EXPECT_TRUE(SendMessage(mine.Handle(), WM_USER, 0, 0).Ok());
    std::lock_guard lock(mutex);
    EXPECT_EQ(handled, std::vector<std::uint32_t>{WM_USER});
}

TEST(WindowMessagesBetweenProcesses, ListenerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // A socket of another user under a window's name: the sender refuses to hand it anything.
    const WindowHandle h = 0x7FFFFFF0;
    const auto socket = winmsg_detail::SocketPath(winmsg_detail::WindowFolder(), h);
    const auto started =
        StartProgram(ExecutableDir() / "winmsg_test_peer", {"listen-as", "65534", socket.string()});
    ASSERT_TRUE(started.Ok()) << started.error;
    ASSERT_TRUE(test::PollUntil([&] {
        return std::filesystem::exists(socket) || WaitForProgram(started.pid, std::chrono::milliseconds(0));
    }));
    ASSERT_TRUE(std::filesystem::exists(socket)) << "root could not act as another user";
    EXPECT_EQ(SendMessage(h, MSG_DEVICE_QUERY, 0, 0).status, SendStatus::Refused);
    EXPECT_EQ(SendCopyData(h, 0, 0, "A1\r\n").status, SendStatus::Refused);
    ::kill(started.pid, SIGKILL);
    WaitForProgram(started.pid, test::kGenerousTimeout);
    std::filesystem::remove(socket);
}

}  // namespace
}  // namespace lumora::platform
