#include "platform/named_lock.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/file_lock.h"
#include "platform/paths.h"

namespace lumora::platform {
namespace {

// Every NamedLock of one name in this process shares one state, so that a thread that
// holds the name may take it again through any object, and other threads wait for it.
struct LockState {
    explicit LockState(std::filesystem::path file) : fileLock(std::move(file)) {}
    // A process made by fork inherits a copy of this state but not the lock: ownership
    // belongs to the parent, and the inherited descriptor is the parent's.
    void ForgetParent() {
        if (pid == ::getpid()) return;
        fileLock.Abandon();
        owner = {};
        count = 0;
        pid = ::getpid();
    }
    pid_t pid = ::getpid();
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;  // set while a thread holds the name or is taking the file lock
    int count = 0;          // nesting depth of the owner
    FileLock fileLock;
};

std::string LockFileName(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("a named lock needs a name");
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string file;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '.') {
            file += ch;
        } else {
            file += '%';
            file += hex[c >> 4];
            file += hex[c & 0x0F];
        }
    }
    if (file.size() > 200) throw std::invalid_argument("named lock name too long: " + name);
    return file + ".lock";
}

std::shared_ptr<LockState> StateFor(const std::string& name) {
    static std::mutex mapMutex;
    static std::unordered_map<std::string, std::weak_ptr<LockState>> states;
    const std::string fileName = LockFileName(name);
    std::lock_guard lock(mapMutex);
    std::weak_ptr<LockState>& slot = states[name];
    std::shared_ptr<LockState> state = slot.lock();
    if (!state) {
        state = std::make_shared<LockState>(RuntimeDir() / fileName);
        slot = state;
    }
    return state;
}

}  // namespace

struct NamedLock::Impl {
    std::shared_ptr<LockState> state;
    int held = 0;  // nesting taken through this object
};

NamedLock::NamedLock(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    impl_->state = StateFor(name_);
}

NamedLock::~NamedLock() {
    // An object dropped while held releases what it holds, as a closed handle would.
    LockState& st = *impl_->state;
    std::lock_guard lock(st.mutex);
    if (st.pid != ::getpid() || impl_->held == 0 || st.count == 0) return;
    st.count -= std::min(impl_->held, st.count);
    if (st.count == 0) {
        st.fileLock.Unlock();
        st.owner = {};
        st.released.notify_all();
    }
}

bool NamedLock::TryLockFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::thread::id me = std::this_thread::get_id();
    LockState& st = *impl_->state;
    std::unique_lock lock(st.mutex);
    if (st.pid != ::getpid()) {
        st.ForgetParent();
        impl_->held = 0;
    }
    if (st.owner == me && st.count > 0) {
        ++st.count;
        ++impl_->held;
        return true;
    }
    if (!st.released.wait_until(lock, deadline, [&] { return st.owner == std::thread::id(); })) return false;
    st.owner = me;  // other threads of this process now wait on the condition, not on the file
    lock.unlock();
    bool taken = false;
    try {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        taken = st.fileLock.TryLockFor(std::max(left, std::chrono::milliseconds(0)));
    } catch (...) {
        lock.lock();
        st.owner = {};
        st.released.notify_all();
        throw;
    }
    lock.lock();
    if (!taken) {
        st.owner = {};
        st.released.notify_all();
        return false;
    }
    st.count = 1;
    ++impl_->held;
    return true;
}

void NamedLock::Lock() {
    while (!TryLockFor(std::chrono::hours(1))) {
    }
}

void NamedLock::Unlock() {
    LockState& st = *impl_->state;
    std::lock_guard lock(st.mutex);
    if (st.pid != ::getpid() || st.owner != std::this_thread::get_id() || st.count == 0 || impl_->held == 0) {
        throw std::logic_error("named lock " + name_ + " released by a thread that does not hold it");
    }
    --impl_->held;
    if (--st.count == 0) {
        st.fileLock.Unlock();
        st.owner = {};
        st.released.notify_all();
    }
}

}  // namespace lumora::platform
