#include "VarneloApp/capture/AudioDeadline.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/CancellationSource.hpp"

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace varnelo {

namespace {

// Shared by the caller's wait, the operation task and the timer task. Lives on the main
// thread only, so it needs no lock: the first outcome to reach `finish` wins.
class AudioDeadlineRace {
public:
    void install(Completion continuation) {
        if (result_) {
            continuation(*result_);
        } else {
            continuation_ = std::move(continuation);
        }
    }

    void finish(std::exception_ptr outcome) {
        if (result_) return;
        result_ = outcome;
        Completion continuation = std::move(continuation_);
        continuation_ = nullptr;
        callerRegistration_.reset();
        work_.cancel();
        if (continuation) continuation(outcome);
    }

    CancellationToken workToken() const { return work_.token(); }
    void holdCallerRegistration(CancellationRegistration registration) {
        callerRegistration_ = std::move(registration);
    }

private:
    CancellationSource work_;
    CancellationRegistration callerRegistration_;
    Completion continuation_;
    std::optional<std::exception_ptr> result_;
};

Executor::Clock::duration timerDelay(double seconds) {
    // Far beyond any deadline a caller uses, and still representable in nanoseconds.
    constexpr double longest = 1.0e9;
    if (std::isnan(seconds) || seconds <= 0) return Executor::Clock::duration::zero();
    const double clamped = std::min(seconds, longest);
    return std::chrono::duration_cast<Executor::Clock::duration>(
        std::chrono::nanoseconds(static_cast<std::int64_t>(clamped * 1.0e9)));
}

}  // namespace

void withAudioDeadline(Executor& main, double seconds, std::string message, CancellationToken caller,
                       AsyncOperation operation, Completion completion) {
    const auto race = std::make_shared<AudioDeadlineRace>();
    // The handler may run on any thread; it only hands the cancellation to the main thread.
    // On a caller that is already cancelled it runs right here and queues that outcome.
    race->holdCallerRegistration(caller.onCancel([&main, race] {
        main.post([race] { race->finish(std::make_exception_ptr(CancellationError())); });
    }));
    race->install(std::move(completion));
    if (caller.isCancelled()) return;

    main.post([race, operation = std::move(operation)] {
        operation(race->workToken(), [race](std::exception_ptr error) { race->finish(error); });
    });
    main.postAfter(timerDelay(seconds), [race, message = std::move(message)] {
        race->finish(std::make_exception_ptr(AudioDeadlineError(message)));
    });
}

}  // namespace varnelo
