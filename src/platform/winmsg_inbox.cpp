/*
 * Holds two job queues for one thread and an eventfd that lets the thread poll for them together
 * with other descriptors. Post stores the job first, then signals the eventfd and calls the newest
 * hook, so whoever wakes up finds the job. RunPending clears the signal and runs jobs one by one
 * with no lock held, so a job may itself post or run the queue.
 */
#include "platform/winmsg_inbox.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lumora::platform {
namespace {

thread_local std::shared_ptr<ThreadInbox> t_inbox;

}  // namespace

ThreadInbox::ThreadInbox() : owner_(std::this_thread::get_id()) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::runtime_error(std::string("cannot make a message queue: ") + std::strerror(errno));
}

ThreadInbox::~ThreadInbox() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::shared_ptr<ThreadInbox> ThreadInbox::ForCurrentThread() {
    // The constructor is private, so make_shared could not call it.
    if (!t_inbox) t_inbox = std::shared_ptr<ThreadInbox>(new ThreadInbox());
    return t_inbox;
}

std::shared_ptr<ThreadInbox> ThreadInbox::CurrentIfAny() { return t_inbox; }

void ThreadInbox::Post(Job job, bool sent) {
    {
        std::lock_guard lock(mutex_);
        (sent ? sent_ : posted_).push_back(std::move(job));
    }
    const std::uint64_t one = 1;
    ssize_t n;
    do {
        n = ::write(wakeFd_, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
    std::lock_guard lock(hookMutex_);
    // The hook runs with hookMutex_ held and must not add or remove hooks itself.
    if (!hooks_.empty()) hooks_.back().second();
}

void ThreadInbox::ClearWake() {
    std::uint64_t count = 0;
    // One read resets the count however many posts it stands for; an already empty count fails at
    // once with EAGAIN.
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool ThreadInbox::TakeJob(bool sentOnly, Job& job) {
    std::lock_guard lock(mutex_);
    if (!sent_.empty()) {
        job = std::move(sent_.front());
        sent_.pop_front();
        return true;
    }
    if (!sentOnly && !posted_.empty()) {
        job = std::move(posted_.front());
        posted_.pop_front();
        return true;
    }
    return false;
}

std::size_t ThreadInbox::RunPending(bool sentOnly) {
    // Clearing comes before taking jobs. A signal for a job that arrives later then stays readable
    // instead of being wiped out.
    ClearWake();
    std::size_t ran = 0;
    Job job;
    while (TakeJob(sentOnly, job)) {
        // The local copy frees what the job captured before the next one is taken.
        Job current = std::move(job);
        job = nullptr;
        current();
        ++ran;
    }
    return ran;
}

std::size_t ThreadInbox::WaitAndRun(std::chrono::milliseconds timeout) {
    // The queue is tried before polling because an earlier RunPending(true) may have cleared the
    // signal and left posted jobs behind.
    std::size_t ran = RunPending();
    if (ran > 0) return ran;
    pollfd p{wakeFd_, POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (rc > 0) ran = RunPending();
    return ran;
}

int ThreadInbox::AddWakeHook(std::function<void()> hook) {
    std::lock_guard lock(hookMutex_);
    const int id = nextHookId_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void ThreadInbox::RemoveWakeHook(int id) {
    std::lock_guard lock(hookMutex_);
    std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
    // The wake-ups given to the removed hook may be lost with its event loop's object; pass
    // whatever is still queued on to the hook that remains.
    bool queued;
    {
        std::lock_guard queueLock(mutex_);
        queued = !sent_.empty() || !posted_.empty();
    }
    if (queued && !hooks_.empty()) hooks_.back().second();
}

}  // namespace lumora::platform
