// The Qt message window: delivery on the GUI thread, the sender's time-out, and messages sent
// back to the GUI thread while it waits itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "platform/ui/gui_message_window.h"
#include "platform/winmsg_inbox.h"

namespace lumora::platform {
namespace {

// Checks when and on which thread a window owned by the GUI thread handles its messages. The test
// thread is the GUI thread, so a handler gets its turn only while that thread runs the event loop
// or waits in a send of its own. The tests therefore differ mainly in what this thread does after
// a message goes out: pump events, join without pumping, send a message itself, or destroy the
// window. Handlers report back through captured locals.
constexpr int kGenerousMs = 30000;

TEST(GuiMessageWindow, SentMessageIsHandledOnTheGuiThread) {
    std::atomic<bool> onGuiThread{false};
    std::atomic<int> calls{0};
    GuiMessageWindow w("TMainForm", "Lumora_PCR", [&](const WindowMessage& m) -> std::int64_t {
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++calls;
        return m.wParam + 1;
    });
    std::atomic<bool> done{false};
    SendResult result;
    std::thread sender([&] {
        result = SendMessage(w.Handle(), MSG_RESTORE_WINDOW, 41, 0, std::chrono::milliseconds(kGenerousMs));
        done = true;
    });
    // Events must be pumped before the join: the sender is blocked until the handler answers, and
    // the handler needs this thread. The answer is 41 + 1 = 42.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kGenerousMs));
    sender.join();
    ASSERT_TRUE(result.Ok()) << SendStatusText(result.status);
    EXPECT_EQ(result.value, 42);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onGuiThread);
}

TEST(GuiMessageWindow, PostedMessageWaitsForTheEventLoop) {
    int calls = 0;
    GuiMessageWindow w("TMainForm", "Lumora_PCR", [&](const WindowMessage& m) -> std::int64_t {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(m.message, MSG_FRAMES_READY);
        ++calls;
        return 0;
    });
    ASSERT_EQ(PostMessage(w.Handle(), MSG_FRAMES_READY, 0, 17), SendStatus::Ok);
    // Posting from the owning thread only queues the message; the handler is not called inline.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, kGenerousMs));
}

TEST(GuiMessageWindow, BusyGuiThreadLetsTheSenderTimeOut) {
    std::atomic<int> calls{0};
    GuiMessageWindow w("TMainForm", "Lumora_PCR", [&](const WindowMessage&) -> std::int64_t {
        ++calls;
        return 1;
    });
    // Written by the sender and read only after the join, so it needs no atomic.
    SendResult result;
    // The GUI thread is busy joining the sender and runs no events meanwhile.
    std::thread sender([&] { result = SendMessage(w.Handle(), WM_USER, 0, 0, std::chrono::milliseconds(200)); });
    sender.join();
    EXPECT_EQ(result.status, SendStatus::TimedOut);
    EXPECT_EQ(calls, 0);
    // The message is still handled once the GUI thread gets to it; its answer goes nowhere.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.load() == 1; }, kGenerousMs));
}

TEST(GuiMessageWindow, AnswersWhileTheGuiThreadWaitsItself) {
    std::thread::id ranOn;
    GuiMessageWindow gui("TMainForm", "Lumora_PCR_A1", [&](const WindowMessage& m) -> std::int64_t {
        ranOn = std::this_thread::get_id();
        return m.lParam * 3;
    });
    // The server's handler sends back to the window named in wParam before it answers. The outer
    // send can finish only if this thread handles that nested message while it waits: 5 * 3 = 15
    // then travels back through both answers.
    MessageWindow server("TServerForm", "VarnoketDevice", [](const WindowMessage& m) -> std::int64_t {
        const auto r = SendMessage(static_cast<WindowHandle>(m.wParam), MSG_DEVICE_QUERY, 0, 5);
        return r.Ok() ? r.value : -1;
    });
    const auto r = SendMessage(server.Handle(), MSG_DEVICE_QUERY, gui.Handle(), 0);
    ASSERT_TRUE(r.Ok()) << SendStatusText(r.status);
    EXPECT_EQ(r.value, 15);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(GuiMessageWindow, NothingRunsAfterTheWindowIsGone) {
    int calls = 0;
    auto w = std::make_unique<GuiMessageWindow>("TMainForm", "Lumora_PCR", [&](const WindowMessage&) -> std::int64_t {
        ++calls;
        return 0;
    });
    ASSERT_EQ(PostMessage(w->Handle(), WM_USER, 0, 0), SendStatus::Ok);
    // The message is still queued here. Both the Qt loop and the thread's inbox are drained
    // afterwards, so a leftover delivery by either route would raise the count.
    w.reset();
    QCoreApplication::processEvents();
    ThreadInbox::ForCurrentThread()->RunPending();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace lumora::platform
