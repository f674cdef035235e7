/*
 * Holds posted tasks in a map ordered by due time, then by posting order, under a mutex so any
 * thread may post. Tasks run only on the thread calling runUntilIdle, advance or runUntil, and
 * each one is removed from the map before it runs.
 */
#include "support/ManualExecutor.hpp"

#include <algorithm>
#include <chrono>

namespace varnelo::test {

void ManualExecutor::post(Task task) { postAfter(Clock::duration::zero(), std::move(task)); }

void ManualExecutor::postAfter(Clock::duration delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        // A negative delay counts as zero, so the task is due at once.
        const Clock::time_point due = now_ + std::max(delay, Clock::duration::zero());
        // The sequence breaks ties: two posts at the same virtual time get keys (now, n) and (now,
        // n+1) and run in that order.
        tasks_.emplace(std::pair(due, nextSequence_++), std::move(task));
    }
    posted_.notify_all();
}

Executor::Clock::time_point ManualExecutor::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualExecutor::runOneDueTask() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        const auto first = tasks_.begin();
        if (first == tasks_.end() || first->first.first > now_) return false;
        // The task leaves the map and the lock is dropped before it runs, so it can post again
        // without deadlocking.
        task = std::move(first->second);
        tasks_.erase(first);
    }
    task();
    return true;
}

std::size_t ManualExecutor::runUntilIdle() {
    std::size_t count = 0;
    while (runOneDueTask()) ++count;
    return count;
}

void ManualExecutor::advance(Clock::duration duration) {
    Clock::time_point target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + duration;
    }
    for (;;) {
        runUntilIdle();
        std::lock_guard lock(mutex_);
        const auto first = tasks_.begin();
        if (first == tasks_.end() || first->first.first > target) {
            now_ = target;
            break;
        }
        // Time steps to each due time in turn. E.g. advance(10s) with tasks at +3s and +7s runs
        // one at +3s, then one at +7s, then ends at +10s. Tasks posted along the way that fall
        // within the target also run.
        now_ = first->first.first;
    }
    runUntilIdle();
}

bool ManualExecutor::runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        const bool taskDue = !tasks_.empty() && tasks_.begin()->first.first <= now_;
        // A task posted by another thread since the last run is due now, so it runs without
        // waiting.
        if (taskDue) continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            // After the real deadline, anything still due runs once more before `done` gives the
            // answer.
            lock.unlock();
            runUntilIdle();
            return done();
        }
        // What `done` looks at may also change on another thread without posting anything (a
        // file system's sync count), so it is looked at again every few milliseconds.
        posted_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    }
}

}  // namespace varnelo::test
