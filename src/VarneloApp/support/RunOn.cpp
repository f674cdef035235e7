#include "VarneloApp/support/RunOn.hpp"

#include <exception>
#include <utility>

namespace varnelo {

// Runs `work` on `queue`, then posts the outcome to `main`. `main` is captured by reference, so it
// must outlive both tasks.
void runOn(Executor& queue, Executor& main, std::function<void()> work, Completion done) {
    queue.post([&main, work = std::move(work), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // An exception from `work` becomes the completion's error. The completion moves into the
        // main task, so it is only ever called on `main`.
        main.post([done = std::exchange(done, nullptr), error] { done(error); });
    });
}

}  // namespace varnelo
