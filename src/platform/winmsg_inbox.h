// The message queue of one thread: window messages delivered on a thread wait here until that
// thread runs them, from its own loop or while it waits for an answer to a message it sent.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::platform {

class ThreadInbox {
public:
    using Job = std::function<void()>;

    // The inbox of the calling thread, made on first use; kept alive by its users.
    static std::shared_ptr<ThreadInbox> ForCurrentThread();
    // The calling thread's inbox when it has one, else nothing.
    static std::shared_ptr<ThreadInbox> CurrentIfAny();

    ~ThreadInbox();
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // Queues a job from any thread. Sent jobs (a sender waits) run before posted ones and also run
    // while the owning thread itself waits in SendMessage; posted jobs wait for the thread's loop.
    void Post(Job job, bool sent);
    // Runs the queued jobs on the owning thread; only the sent ones when sentOnly. Returns how many.
    std::size_t RunPending(bool sentOnly = false);
    // Waits until a job is queued or the time-out passes, then runs the queue.
    std::size_t WaitAndRun(std::chrono::milliseconds timeout);
    // Readable (poll) while jobs may be queued.
    int WakeFd() const { return wakeFd_; }
    std::thread::id Owner() const { return owner_; }

    // A hook called after every Post, for an event loop that drains the inbox from its own events.
    // Hooks run on the posting thread; removal waits for a running hook.
    int AddWakeHook(std::function<void()> hook);
    void RemoveWakeHook(int id);

private:
    ThreadInbox();
    bool TakeJob(bool sentOnly, Job& job);
    void ClearWake();

    const std::thread::id owner_;
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::deque<Job> sent_;
    std::deque<Job> posted_;
    std::mutex hookMutex_;
    std::vector<std::pair<int, std::function<void()>>> hooks_;
    int nextHookId_ = 1;
};

}  // namespace lumora::platform
