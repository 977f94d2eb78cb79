#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/file_io.h"

namespace lumora::platform {

FileLock::FileLock(std::filesystem::path file) : file_(std::move(file)) {}

FileLock::~FileLock() { Unlock(); }

int FileLock::Open() const {
    // flock needs no write access: opening for reading lets every user of a shared folder
    // take the lock, whoever made the file. Its maker sets the mode itself, since the umask
    // (077 for some users) would otherwise leave the others unable to open it.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (;;) {
        const int made = ::open(file_.c_str(), flags | O_CREAT | O_EXCL, kLockFileMode);
        if (made >= 0) {
            if (::fchmod(made, kLockFileMode) != 0) {
                const std::string why = std::strerror(errno);
                ::close(made);
                throw FileError("Cannot open lock file " + file_.string() + ": " + why);
            }
            return made;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) break;
        const int fd = ::open(file_.c_str(), flags);
        if (fd >= 0) return fd;
        // Removed between the two opens (by hand): make it again.
        if (errno != ENOENT && errno != EINTR) break;
    }
    throw FileError("Cannot open lock file " + file_.string() + ": " + std::strerror(errno));
}

bool FileLock::Take(int fd, bool wait) {
    for (;;) {
        if (::flock(fd, wait ? LOCK_EX : (LOCK_EX | LOCK_NB)) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw FileError("Cannot lock file " + file_.string() + ": " + why);
    }
}

void FileLock::Lock() {
    if (Locked()) return;
    const int fd = Open();
    Take(fd, true);
    fd_ = fd;
}

bool FileLock::TryLockFor(std::chrono::milliseconds timeout) {
    if (Locked()) return true;
    const int fd = Open();
    // flock has no time-out of its own: poll, starting fast so that a short hand-over
    // costs little, backing off so that a long wait costs no processor time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        if (Take(fd, false)) {
            fd_ = fd;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    ::close(fd);
    return false;
}

void FileLock::Unlock() {
    if (!Locked()) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void FileLock::Abandon() {
    if (!Locked()) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace lumora::platform
