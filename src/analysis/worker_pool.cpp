#include "analysis/worker_pool.h"

#include <chrono>
#include <thread>

namespace lumora {

WorkerPool::WorkerPool(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    threadCount_ = threads < 1 ? 1 : threads;
    workers_.reserve(static_cast<std::size_t>(threadCount_ - 1));
    for (int i = 1; i < threadCount_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void WorkerPool::RunShare() {
    for (;;) {
        if (failed_.load(std::memory_order_relaxed)) return;
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_.load()) return;
        const auto* body = body_.load();
        if (body == nullptr) return;
        try {
            (*body)(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

namespace {

// How long a worker that has run out of indexes keeps looking for the next loop before it
// sleeps. The analysis runs its stages as loops one after another, and while the last indexes
// of a loop run (a fit to the iteration limit takes milliseconds) the other workers wait; a
// sleeping thread can take milliseconds more to be woken (a virtual machine halts its idle
// processors), so the next loop would start on fewer threads. The worker gives its processor
// away between looks, so the wait costs nothing when other work is ready to run.
constexpr auto kLookTime = std::chrono::milliseconds(4);

// Tells the processor that this is a wait loop (it then spends less on it).
inline void RelaxWhileWaiting() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void WorkerPool::AwaitLoop(std::size_t seen) const {
    const auto until = std::chrono::steady_clock::now() + kLookTime;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (generation_.load() != seen || stop_.load()) return;
            RelaxWhileWaiting();
        }
        if (std::chrono::steady_clock::now() >= until) return;
        std::this_thread::yield();
    }
}

void WorkerPool::WorkerLoop() {
    std::size_t seen = 0;
    for (;;) {
        AwaitLoop(seen);
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            ++busy_;
        }
        RunShare();
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        done_.notify_all();
    }
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        body_.store(&body);
        count_.store(count);
        next_.store(0);
        failed_.store(false);
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    RunShare();
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        // Workers that woke late find no index left and leave at once; wait for the ones
        // still inside a body.
        done_.wait(lock, [&] { return busy_ == 0 && (next_.load() >= count_ || failed_.load()); });
        body_.store(nullptr);
        error = error_;
        error_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace lumora
