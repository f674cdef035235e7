#pragma once

#include "VarneloApp/support/Executor.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace varnelo::test {

// An executor for tests: tasks run only when the test says so, on the test's thread, and time
// moves only when the test advances it. Other threads may post at any time.
class ManualExecutor final : public Executor {
public:
    void post(Task task) override;
    void postAfter(Clock::duration delay, Task task) override;
    Clock::time_point now() const override;

    // Runs every task that is due at the current virtual time, including the ones they post.
    // Returns how many ran.
    std::size_t runUntilIdle();
    // Moves virtual time forward, running each task when its due time is reached.
    void advance(Clock::duration duration);
    // Runs due tasks as they come, waiting in real time for tasks from other threads, until
    // `done` holds or `realTimeout` has passed; `done` is also looked at every few milliseconds
    // of waiting. Returns whether `done` holds.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout);

private:
    bool runOneDueTask();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::map<std::pair<Clock::time_point, std::uint64_t>, Task> tasks_;
    std::uint64_t nextSequence_ = 0;
    // Virtual time starts well after the clock's zero, so times before "now" stay representable.
    Clock::time_point now_ = Clock::time_point(std::chrono::hours(1000));
};

}  // namespace varnelo::test
