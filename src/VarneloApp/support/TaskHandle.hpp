#pragma once

#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/CancellationSource.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace varnelo {

// The handle of one piece of asynchronous work that runs on the main thread on its own,
// independent of whoever started it: its cancellation request, and its end, which any number
// of callers may wait for (a transition of the level preview, the stop of a capture's
// sources). Used on the main thread only.
class TaskHandle {
public:
    // Asks the work to give up; it decides at its own checkpoints.
    void cancel() { cancellation_.cancel(); }
    CancellationToken token() const { return cancellation_.token(); }

    // The work has ended with `outcome` (no error for success). Only the first call counts;
    // every waiter runs now, in the order it came.
    void finish(std::exception_ptr outcome);
    bool isFinished() const { return outcome_.has_value(); }

    // Runs `waiter` with the outcome once the work has ended: at once when it already has.
    void whenFinished(Completion waiter);
    // Waiting for the end of `task` as an operation, for instance under an audio deadline.
    // Cancelling the wait does not cancel the work.
    static AsyncOperation waitFor(std::shared_ptr<TaskHandle> task);

private:
    CancellationSource cancellation_;
    std::optional<std::exception_ptr> outcome_;
    std::vector<Completion> waiters_;
};

}  // namespace varnelo
