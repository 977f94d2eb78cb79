// Named cross-process locks ("USBPortMutex", "VarnoketApplications", ...) on lock files in
// the runtime folder. The lock is recursive inside one process, like the original's mutex,
// and is released when its holder ends, whatever the reason.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace lumora::platform {

// Every object of one name in a process shares the lock: the holding thread may take it
// again through any of them (each Lock or successful TryLockFor is undone by an Unlock of
// the same object), other threads and processes wait. The lock file is
// <runtime folder>/<name>.lock, with bytes other than letters, digits, "_", "-" and "."
// written as %XX. A process made by fork holds none of its parent's locks.
class NamedLock {
public:
    // Throws std::invalid_argument for an empty or overlong name, and std::runtime_error
    // when the runtime folder cannot be used.
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Waits up to the time-out; false when the lock stayed taken. Throws FileError when
    // the lock file cannot be opened.
    bool TryLockFor(std::chrono::milliseconds timeout);
    void Lock();
    // Throws std::logic_error when this object holds nothing in the calling thread.
    void Unlock();
    const std::string& Name() const { return name_; }

private:
    struct Impl;
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

// Scoped holder; Locked() tells whether the wait succeeded.
class NamedLockGuard {
public:
    NamedLockGuard(NamedLock& lock, std::chrono::milliseconds timeout) : lock_(lock), locked_(lock.TryLockFor(timeout)) {}
    ~NamedLockGuard() {
        if (locked_) lock_.Unlock();
    }
    NamedLockGuard(const NamedLockGuard&) = delete;
    NamedLockGuard& operator=(const NamedLockGuard&) = delete;
    bool Locked() const { return locked_; }

private:
    NamedLock& lock_;
    bool locked_;
};

}  // namespace lumora::platform
