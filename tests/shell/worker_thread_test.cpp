/*
 * Checks the life of a worker thread: nothing runs before Resume(), and Stop() waits a limited
 * time and reports whether the thread has ended.
 */
#include <gtest/gtest.h>

#include "platform/condition_wait.h"
#include "shell/worker_thread.h"

namespace lumora {
namespace {

TEST(WorkerThread, SuspendedUntilResumedAndStopsOnRequest) {
    std::atomic<int> loops{0};
    // This worker is never resumed, so its body does not run and Stop() succeeds at once.
    WorkerThread worker("TBackGround_OnLine", [&](WorkerThread::Shared& shared) {
        while (!shared.WaitForStop(std::chrono::milliseconds(1))) ++loops;
    });
    EXPECT_FALSE(worker.Started());
    EXPECT_TRUE(worker.Stop(std::chrono::milliseconds(10)));  // never started
    WorkerThread idle("TManualMeasure");
    idle.Resume();
    EXPECT_TRUE(idle.Started());
    EXPECT_TRUE(idle.Stop(std::chrono::seconds(10)));
    EXPECT_TRUE(idle.Finished());
}

TEST(WorkerThread, AThreadThatDoesNotStopIsLeftRunningNotKilled) {
    // The flags are shared pointers captured by value because the thread outlives both the block
    // and its WorkerThread object.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerThread stubborn("TMotor_InOut", [release, ended](WorkerThread::Shared&) {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended->store(true);
        });
        stubborn.Resume();
        EXPECT_FALSE(stubborn.Stop(std::chrono::milliseconds(20)));
        EXPECT_FALSE(ended->load());
    }
    // Lets the thread end by itself; reaching its last store proves it survived the object's
    // destruction.
    release->store(true);
    EXPECT_TRUE(test::PollUntil([&] { return ended->load(); }));
}

}  // namespace
}  // namespace lumora
