// A worker thread of the main window: made suspended (no thread runs until Resume), stopped
// cooperatively through its stop flag and condition variable, and joined with a time-out. A
// thread is never killed: one that does not stop in time is left to finish on its own state,
// which it shares with this object, so nothing it touches is freed under it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumora {

class WorkerThread {
public:
    // What the thread shares with its owner; the body gets it and must touch nothing else
    // that the owner may free.
    struct Shared {
        std::atomic<bool> stopRequested{false};
        std::atomic<bool> finished{false};
        std::mutex mutex;
        std::condition_variable wake;
        // Waits up to the time-out or until a stop is asked; true when a stop was asked.
        bool WaitForStop(std::chrono::milliseconds timeout);
    };
    using Body = std::function<void(Shared&)>;

    // An empty body waits for its stop.
    WorkerThread(std::string name, Body body = {});
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    const std::string& Name() const { return name_; }
    // Starts the thread once; later calls do nothing.
    void Resume();
    bool Started() const { return thread_.joinable() || detached_; }
    bool Finished() const { return shared_->finished.load(); }

    // Asks the thread to stop and waits up to the time-out for it to end. True when it ended
    // (or never started); false when it did not, and it is then left to end on its own.
    bool Stop(std::chrono::milliseconds timeout);

private:
    std::string name_;
    Body body_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool detached_ = false;
};

}  // namespace lumora
