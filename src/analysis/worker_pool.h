// A fixed pool of worker threads that runs index loops in parallel: the analysis spreads its
// curves over it, and every index writes only its own results, so the outcome does not depend
// on the number of threads or on which thread ran which index.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {

class WorkerPool {
public:
    // threads <= 0: one thread per hardware core. The calling thread works too, so a pool of
    // one thread starts no extra thread.
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int ThreadCount() const { return threadCount_; }

    // Runs body(i) for every i in [0, count) and returns when all have run. When a body
    // throws, the remaining indexes are not started and the first exception is rethrown here.
    void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    void WorkerLoop();
    // Looks for a loop after `seen` (or the pool's end) for a short while before the worker
    // sleeps on wake_.
    void AwaitLoop(std::size_t seen) const;
    void RunShare();

    int threadCount_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Written under mutex_ (the condition variables' waits read them there); a worker looking
    // for the next loop reads them without it.
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> generation_{0};
    int busy_ = 0;

    std::atomic<const std::function<void(std::size_t)>*> body_{nullptr};
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;
};

}  // namespace lumora
