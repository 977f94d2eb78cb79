// Scoped hold of an instrument's named port lock ("USBPortMutex", "USBPortMutexWren"), waited
// for without limit; every path out of a transfer releases it.
#pragma once

#include "platform/named_lock.h"

namespace lumora {

class PortLock {
public:
    explicit PortLock(platform::NamedLock& lock) : lock_(lock) {
        try {
            lock_.Lock();
            locked_ = true;
        } catch (const std::exception&) {
            locked_ = false;
        }
    }
    ~PortLock() {
        if (locked_) lock_.Unlock();
    }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    // False when the lock could not be taken (its lock file failed); the transfer is not made.
    bool Locked() const { return locked_; }

private:
    platform::NamedLock& lock_;
    bool locked_ = false;
};

}  // namespace lumora
