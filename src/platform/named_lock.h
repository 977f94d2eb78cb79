// Named cross-process locks ("USBPortMutex", "VarnoketApplications", ...) on lock files in
// the runtime folder. The lock is recursive inside one process, like the original's mutex,
// and is released when its holder ends, whatever the reason.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace lumora::platform {

class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Waits up to the time-out; false when the lock stayed taken.
    bool TryLockFor(std::chrono::milliseconds timeout);
    void Lock();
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
