/*
 * Runs a body in rounds on a single worker thread, started by the first resume and parked between
 * runs. One mutex guards the state changes, and one condition variable announces resume, stop and
 * end.
 */
#include "shell/suspendable_thread.h"

namespace lumora {

SuspendableThread::~SuspendableThread() {
    // A zero limit only raises the stop flag; the join below does the unlimited waiting.
    Terminate(std::chrono::milliseconds(0));
    if (thread_.joinable()) thread_.join();
}

void SuspendableThread::Resume() {
    std::lock_guard lock(mutex_);
    if (stop_ || !waiting_) return;
    waiting_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake_.notify_all();
}

bool SuspendableThread::Pause(std::chrono::milliseconds ms) {
    std::unique_lock lock(mutex_);
    // The condition looks at the stop flag alone, so a Resume notification does not cut the pause
    // short.
    return wake_.wait_for(lock, ms, [this] { return stop_.load(); });
}

void SuspendableThread::Loop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !waiting_; });
            if (stop_) break;
        }
        // Runs without the mutex, so the body may call Pause itself.
        const bool goOn = body_();
        if (!goOn) {
            std::lock_guard lock(mutex_);
            waiting_ = true;
            wake_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    waiting_ = true;
    wake_.notify_all();
}

bool SuspendableThread::Terminate(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    stop_ = true;
    wake_.notify_all();
    if (!thread_.joinable()) return true;
    if (!wake_.wait_for(lock, limit, [this] { return finished_; })) return false;
    lock.unlock();
    thread_.join();
    return true;
}

}  // namespace lumora
