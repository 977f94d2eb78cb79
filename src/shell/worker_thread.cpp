/*
 * Runs a body on a thread that can be asked to stop and waited for with a time limit. Resume
 * starts it; Stop sets the flag, wakes a body sleeping in WaitForStop, then joins it or detaches
 * it on timeout.
 */
#include "shell/worker_thread.h"

namespace lumora {

bool WorkerThread::Shared::WaitForStop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, timeout, [this] { return stopRequested.load(); });
}

WorkerThread::WorkerThread(std::string name, Body body)
    : name_(std::move(name)), body_(std::move(body)), shared_(std::make_shared<Shared>()) {}

WorkerThread::~WorkerThread() { Stop(std::chrono::milliseconds(5000)); }

void WorkerThread::Resume() {
    if (Started()) return;
    // Captures copies and not this, because a detached thread may outlive the WorkerThread.
    thread_ = std::thread([shared = shared_, body = body_] {
        if (body) {
            body(*shared);
        } else {
            while (!shared->WaitForStop(std::chrono::hours(1))) {
            }
        }
        {
            // Set under the mutex so that Stop cannot miss the wake-up between its check and its
            // wait.
            std::lock_guard lock(shared->mutex);
            shared->finished = true;
        }
        shared->wake.notify_all();
    });
}

bool WorkerThread::Stop(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopRequested = true;
    }
    shared_->wake.notify_all();
    // A thread never started counts as ended; a detached one does so once its body has finished.
    if (!thread_.joinable()) return !detached_ || shared_->finished;
    bool ended;
    {
        std::unique_lock lock(shared_->mutex);
        ended = shared_->wake.wait_for(lock, timeout, [this] { return shared_->finished.load(); });
    }
    if (ended) {
        thread_.join();
        return true;
    }
    thread_.detach();
    detached_ = true;
    return false;
}

}  // namespace lumora
