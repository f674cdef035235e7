#pragma once

#include <chrono>
#include <functional>

namespace varnelo {

// A place where tasks run one after another: the app's main thread, a serial queue of our
// own, or a test executor with virtual time. Code that must run "on the main thread" or "on
// the capture queue" only ever reaches that thread through this interface, so it runs headless
// in tests. Posting is safe from any thread; tasks must not throw.
class Executor {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    virtual ~Executor() = default;

    // Runs the task after every task posted before it.
    virtual void post(Task task) = 0;
    // Runs the task once `delay` has passed on this executor's clock (a delay of zero or less
    // runs it as soon as its turn comes, behind tasks posted before it).
    virtual void postAfter(Clock::duration delay, Task task) = 0;
    // The executor's clock: monotonic time for real executors, virtual time in tests.
    virtual Clock::time_point now() const = 0;
};

}  // namespace varnelo
