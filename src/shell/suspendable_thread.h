// A worker thread of the run that is made waiting and woken by Resume: it runs its body round
// after round until a round says to wait again; it is asked to end through a stop flag and
// joined with a time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lumora {

class SuspendableThread {
public:
    // One round; false sends the thread back to waiting for the next resume.
    using Body = std::function<bool()>;

    explicit SuspendableThread(Body body) : body_(std::move(body)) {}
    // Asks the thread to end and waits for it (a round under way finishes first).
    ~SuspendableThread();
    SuspendableThread(const SuspendableThread&) = delete;
    SuspendableThread& operator=(const SuspendableThread&) = delete;

    // Wakes a waiting thread (the first resume starts it); nothing while it runs or after a stop.
    void Resume();
    bool Waiting() const { return waiting_; }
    bool StopRequested() const { return stop_; }
    // Waits up to `ms` or until a stop is asked; true when a stop was asked.
    bool Pause(std::chrono::milliseconds ms);
    // Asks the thread to end and waits up to the limit; true when it ended or never ran. One
    // still inside a round ends after it (the destructor waits for that).
    bool Terminate(std::chrono::milliseconds limit);

private:
    void Loop();

    Body body_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> waiting_{true};
    std::atomic<bool> stop_{false};
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace lumora
