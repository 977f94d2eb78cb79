/*
 * Checks NamedLock, a lock that is found by name and shared between threads and processes. Holder
 * forks a child that takes the lock, so the tests can watch what happens when its owner dies; the
 * other tests use threads and further objects of the same name to check recursion, ownership and
 * release. Short timeouts prove that the lock is taken, long ones give a slow machine time to
 * obtain it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_lock.h"
#include "platform/paths.h"

namespace lumora::platform {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kShort{30};    // a wait that is expected to fail
constexpr milliseconds kLong{20000};  // a wait that is expected to succeed

// A child process that takes the lock, reports it through a pipe and then either ends
// without unlocking or waits to be killed.
class Holder {
public:
    // Returns after the child has reported, so from then on a true Locked() means that the child
    // obtained the lock.
    Holder(const std::string& name, bool exitAtOnce) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(fds[0]);
            NamedLock lock(name);
            const char ok = lock.TryLockFor(kLong) ? 'L' : 'F';
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &ok, 1);
            // _exit runs no destructors, so neither Unlock nor the destructor of `lock` can
            // release it; the end of the process has to.
            if (exitAtOnce) ::_exit(0);  // ends holding the lock, without Unlock
            for (;;) ::pause();
        }
        ::close(fds[1]);
        // The parent has closed its write end above. If the child dies before reporting, read
        // therefore sees end of file and returns 0 instead of blocking, and locked_ stays false.
        char c = 0;
        locked_ = ::read(fds[0], &c, 1) == 1 && c == 'L';
        ::close(fds[0]);
    }
    ~Holder() { Kill(); }
    bool Locked() const { return locked_; }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Reap();
    }
    // Waits without sending a signal, which suits a child that ends by itself; a paused child
    // would block this for good. Setting pid_ to -1 makes later calls do nothing, so the
    // destructor cannot signal a process number that has been reused.
    void Reap() {
        if (pid_ <= 0) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

TEST(NamedLock, HolderThatDiesReleasesTheLock) {
    for (const bool exitAtOnce : {false, true}) {
        const std::string name = exitAtOnce ? "USBPortMutex" : "Varnoket Applications/1";
        Holder holder(name, exitAtOnce);
        ASSERT_TRUE(holder.Locked());
        NamedLock mine(name);
        // The paused child is alive and must keep the lock until it is killed. The other child may
        // already be gone, so no failed attempt can be expected from it.
        if (!exitAtOnce) {
            EXPECT_FALSE(mine.TryLockFor(kShort));
            holder.Kill();
        } else {
            holder.Reap();
        }
        EXPECT_TRUE(mine.TryLockFor(kLong)) << name;
        mine.Unlock();
    }
    // The name becomes a file name with special characters percent-encoded: the space turns into
    // %20 and '/' into %2F, which keeps the lock from landing in a subfolder.
    EXPECT_TRUE(std::filesystem::exists(RuntimeDir() / "Varnoket%20Applications%2F1.lock"));
}

TEST(NamedLock, OtherProcessWaitsUntilUnlock) {
    NamedLock mine("ProcessLock");
    ASSERT_TRUE(mine.TryLockFor(kLong));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // fork copied the parent's state, in which this thread holds the lock; the child
        // must not take it for its own.
        NamedLock probe(std::string("ProcessLock"));
        // The child reports its result as a byte, because a failed expectation inside it would not
        // reach the parent's test result.
        const char first = probe.TryLockFor(kShort) ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(fds[1], &first, 1);
        ::_exit(0);
    }
    ::close(fds[1]);
    char first = 0;
    ASSERT_EQ(::read(fds[0], &first, 1), 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(first, 'n');
    mine.Unlock();
    Holder after("ProcessLock", false);
    EXPECT_TRUE(after.Locked());
}

TEST(NamedLock, RecursiveInOneThreadExclusiveAcrossThreads) {
    NamedLock a("Recursive");
    NamedLock b("Recursive");
    ASSERT_TRUE(a.TryLockFor(kLong));
    ASSERT_TRUE(a.TryLockFor(kShort));
    ASSERT_TRUE(b.TryLockFor(kShort));  // the same lock through another object
    // 0 means not tried yet, 1 that the short wait failed as expected, 2 that it wrongly
    // succeeded, 3 that the lock was obtained after the release.
    std::atomic<int> state{0};
    std::thread other([&] {
        NamedLock c("Recursive");
        state = c.TryLockFor(kShort) ? 2 : 1;
        if (c.TryLockFor(kLong)) {
            state = 3;
            c.Unlock();
        }
    });
    while (state == 0) std::this_thread::yield();
    EXPECT_EQ(state.load(), 1);
    // Three successful locks need three unlocks, and it does not matter which of the two objects
    // took them: the count belongs to the thread and the name.
    b.Unlock();
    a.Unlock();
    EXPECT_EQ(state.load(), 1);  // still held once
    a.Unlock();
    other.join();
    EXPECT_EQ(state.load(), 3);
}

TEST(NamedLock, MisuseIsRefused) {
    NamedLock a("Misuse");
    EXPECT_THROW(a.Unlock(), std::logic_error);
    ASSERT_TRUE(a.TryLockFor(kLong));
    NamedLock b("Misuse");
    // The thread holds the lock, but through a; b has no hold of its own to give back.
    EXPECT_THROW(b.Unlock(), std::logic_error);
    std::thread other([&] { EXPECT_THROW(a.Unlock(), std::logic_error); });
    other.join();
    a.Unlock();
    EXPECT_THROW(NamedLock(""), std::invalid_argument);
    // The name ends up in a file name, and 300 characters exceed the usual limit of 255 bytes.
    EXPECT_THROW(NamedLock(std::string(300, 'x')), std::invalid_argument);
}

TEST(NamedLock, GuardAndDroppedObjectRelease) {
    {
        NamedLock a("Guarded");
        NamedLockGuard guard(a, kLong);
        EXPECT_TRUE(guard.Locked());
        std::thread other([] {
            NamedLock b("Guarded");
            NamedLockGuard g(b, kShort);
            EXPECT_FALSE(g.Locked());
        });
        other.join();
    }
    {
        auto dropped = std::make_unique<NamedLock>("Guarded");
        ASSERT_TRUE(dropped->TryLockFor(kLong));
        // Taken twice on purpose: destroying the object must give back both holds, or the thread
        // below could not get the lock.
        ASSERT_TRUE(dropped->TryLockFor(kLong));
        dropped.reset();
    }
    std::thread other([] {
        NamedLock b("Guarded");
        NamedLockGuard g(b, kLong);
        EXPECT_TRUE(g.Locked());
    });
    other.join();
}

}  // namespace
}  // namespace lumora::platform
