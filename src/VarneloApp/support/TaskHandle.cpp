#include "VarneloApp/support/TaskHandle.hpp"

#include <utility>

namespace varnelo {

void TaskHandle::finish(std::exception_ptr outcome) {
    if (outcome_) return;
    outcome_ = outcome;
    // A waiter may wait again or drop the last reference to this handle: run a list of our own.
    std::vector<Completion> waiters = std::exchange(waiters_, {});
    for (Completion& waiter : waiters) waiter(outcome);
}

void TaskHandle::whenFinished(Completion waiter) {
    if (outcome_) {
        waiter(*outcome_);
    } else {
        waiters_.push_back(std::move(waiter));
    }
}

AsyncOperation TaskHandle::waitFor(std::shared_ptr<TaskHandle> task) {
    return [task = std::move(task)](CancellationToken, Completion done) { task->whenFinished(std::move(done)); };
}

}  // namespace varnelo
