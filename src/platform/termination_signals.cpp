/*
 * Turns SIGTERM and SIGHUP into bytes in a pipe: the handler writes the signal number, and a
 * caller waits on the read end and then drains it to learn which came last.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace lumora::platform {
namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte, the signal number, to the pipe.
void OnSignal(int signal) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int TerminationSignalFd() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        // Non-blocking at both ends: a full pipe cannot hang the handler, and draining stops once
        // the pipe is empty.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        g_pipe[0] = fds[0];
        g_pipe[1] = fds[1];
        struct sigaction action {};
        // g_pipe is filled before this, so OnSignal never writes to -1.
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    });
    return g_pipe[0];
}

int TakeTerminationSignal() {
    if (g_pipe[0] < 0) return 0;
    int last = 0;
    unsigned char bytes[16];
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;) last = bytes[n - 1];
    return last;
}

}  // namespace lumora::platform
