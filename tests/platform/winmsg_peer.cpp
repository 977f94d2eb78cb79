// A second process for the window-message tests.
//   winmsg_test_peer serve <class> <caption>   a window answering the tests' messages
//   winmsg_test_peer connect-as <uid> <socket> <target handle>
//                                              sends one raw message as another user and exits
//                                              with the reply code (77 when it cannot switch user)
//   winmsg_test_peer listen-as <uid> <socket>  listens on the socket as another user until it is
//                                              ended (77 when it cannot switch user)
//   winmsg_test_peer temp-folder <report file>  makes its temp folder, names it in the report, exits
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/securebits.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/temp_folder.h"
#include "platform/winmsg.h"
#include "platform/winmsg_inbox.h"
#include "platform/winmsg_socket.h"
#include "platform/winmsg_wire.h"

using namespace lumora::platform;

namespace {

int Serve(const std::string& className, const std::string& caption) {
    std::atomic<bool> quit{false};
    auto inbox = ThreadInbox::ForCurrentThread();
    WindowHandle self = 0;
    MessageWindow* window = nullptr;
    MessageWindow w(className, caption, [&](const WindowMessage& m) -> std::int64_t {
        switch (m.message) {
            case MSG_DEVICE_QUERY: return m.wParam + m.lParam;
            case MSG_DEVICE_ASSIGN:
                // Posted to us; answer with a post to the window named in wParam.
                PostMessage(static_cast<WindowHandle>(m.wParam), MSG_DEVICE_ASSIGN, self, m.lParam + 1);
                return 0;
            case WM_COPYDATA: {
                // Echo to the sender's window while the sender is still waiting for us.
                const auto echo = SendCopyData(static_cast<WindowHandle>(m.wParam), self, m.dwData + 1, "echo:" + m.data);
                return echo.Ok() ? static_cast<std::int64_t>(m.data.size()) : -1;
            }
            case MSG_CAMERA_SOUND:
                window->SetCaption("caption-" + std::to_string(m.lParam));
                return 1;
            case MSG_FRAMES_READY: return SentByOwnerOf(m, static_cast<WindowHandle>(m.wParam)) ? 1 : 0;
            case WM_CLOSE: quit = true; return 0;
            default: return -1;
        }
    }, MessageWindow::Options{0, inbox});
    window = &w;
    self = w.Handle();
    while (!quit) inbox->WaitAndRun(std::chrono::seconds(5));
    return 0;
}

// Keeps the capabilities across the change of user, so the private folder can still be entered;
// the socket's credentials then name the other user.
bool BecomeUser(uid_t uid) {
    return ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) == 0 && ::setresgid(uid, uid, uid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

int ListenAs(uid_t uid, const std::string& socketPath) {
    if (!BecomeUser(uid)) return 77;
    using namespace lumora::platform::winmsg_detail;
    // Listening before the socket appears under its name, so a sender never finds it deaf.
    const std::string staging = socketPath + ".new";
    const auto address = MakeSocketAddress(staging);
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !listener.Valid() ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0 ||
        ::listen(listener.Get(), 4) != 0 || ::rename(staging.c_str(), socketPath.c_str()) != 0) {
        std::perror("listen");
        return 20;
    }
    // Serves connections one after the other until it is ended.
    for (;;) {
        UniqueFd conn(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.Valid()) return 21;
        char byte = 0;
        while (::recv(conn.Get(), &byte, 1, 0) > 0) {
        }
    }
}

int ConnectAs(uid_t uid, const std::string& socketPath, WindowHandle target) {
    if (!BecomeUser(uid)) return 77;
    using namespace lumora::platform::winmsg_detail;
    const auto address = MakeSocketAddress(socketPath);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !fd.Valid() ||
        ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) != 0) {
        std::perror("connect");
        return 20;
    }
    wire::RequestHeader h;
    h.target = target;
    h.message = MSG_DEVICE_QUERY;
    const auto bytes = wire::EncodeRequestHeader(h);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // A refusing window answers as soon as it has seen who connected, perhaps before we wrote.
    const IoResult wrote = WriteAll(fd.Get(), bytes.data(), bytes.size(), deadline);
    if (wrote != IoResult::Done && wrote != IoResult::Closed) return 21;
    wire::ReplyBytes reply{};
    if (ReadExact(fd.Get(), reply.data(), reply.size(), deadline) != IoResult::Done) return 22;
    const auto decoded = wire::DecodeReply(reply);
    return decoded ? static_cast<int>(decoded->code) : 23;
}

int TempFolder(const std::string& report) {
    const auto dir = ProcessTempDir();
    std::ofstream(MakeTempFile("XML", ".xml")) << "left behind";
    std::ofstream(report) << dir.string();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 4) return Serve(argv[2], argv[3]);
    if (mode == "connect-as" && argc == 5) {
        return ConnectAs(static_cast<uid_t>(std::atoi(argv[2])), argv[3], static_cast<WindowHandle>(std::atoi(argv[4])));
    }
    if (mode == "listen-as" && argc == 4) return ListenAs(static_cast<uid_t>(std::atoi(argv[2])), argv[3]);
    if (mode == "temp-folder" && argc == 3) return TempFolder(argv[2]);
    std::fprintf(stderr, "usage: winmsg_test_peer serve <class> <caption> | connect-as <uid> <socket> <handle>\n");
    return 2;
}
