#include "analysis/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumora {
namespace {

TEST(WorkerPool, RunsEveryIndexOnceWhateverTheThreadCount) {
    for (int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> hits(997);
            pool.ParallelFor(hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); });
            for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
        }
    }
}

// Workers keep looking for the next loop for a few milliseconds, then sleep: loops that follow
// at once and loops that follow a longer pause both run every index once.
TEST(WorkerPool, RunsEveryIndexWhetherTheWorkersStillLookOrSleep) {
    WorkerPool pool(4);
    for (int pause_ms : {0, 20, 0, 20}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        std::vector<std::atomic<int>> hits(499);
        pool.ParallelFor(hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); });
        for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
    }
}

TEST(WorkerPool, FirstExceptionReachesTheCaller) {
    WorkerPool pool(4);
    EXPECT_THROW(pool.ParallelFor(1000, [](std::size_t i) {
        if (i == 500) throw std::runtime_error("curve 500");
    }), std::runtime_error);
    std::atomic<int> after{0};
    pool.ParallelFor(10, [&](std::size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 10);
}

}  // namespace
}  // namespace lumora
