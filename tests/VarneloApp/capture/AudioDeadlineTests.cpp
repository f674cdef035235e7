/*
 * Tests withAudioDeadline on a ManualExecutor whose virtual time each test advances by hand. Each
 * call gets an executor, a limit in seconds, a message, the caller's token, an operation and a
 * completion. PendingOperation holds the operation's token and completion so the test decides when
 * it ends, and CallerView counts how often and with which error the caller is resumed. The tests
 * check that the caller is resumed exactly once, never inside the call, by whichever comes first:
 * the operation's own outcome, the deadline, or the caller's cancellation.
 */
#include "VarneloApp/capture/AudioDeadline.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "support/Failures.hpp"
#include "support/ManualExecutor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using test::ManualExecutor;

// The message that a missed deadline must carry, compared verbatim.
const std::string stopMessage =
    "Das System hat das Beenden der Audioquelle nicht bestätigt. Gesichertes Audio bleibt erhalten. Bitte App neu öffnen.";

// What the caller of the deadline saw.
struct CallerView {
    // resumed stays 1 if the caller is resumed once, and error keeps the last outcome delivered.
    int resumed = 0;
    std::exception_ptr error;

    // Returns a Completion that records into this view.
    Completion completion() {
        return [this](std::exception_ptr e) {
            ++resumed;
            error = e;
        };
    }
};

// An operation that does nothing until the test completes it.
struct PendingOperation {
    // The token and the completion are kept so the test can check for cancellation and finish the
    // operation later, even more than once.
    int started = 0;
    CancellationToken token;
    Completion complete;

    // The operation stores what it is given and does nothing else; only the test's call of
    // complete ends it.
    AsyncOperation operation() {
        return [this](CancellationToken t, Completion c) {
            ++started;
            token = std::move(t);
            complete = std::move(c);
        };
    }
};

// Ending at 4.9 s of a 5 s limit passes the operation's own outcome, success or error, straight to
// the caller, and a further hour shows that the timer stays silent.
TEST(AudioDeadline, OperationThatEndsInTimeDecidesWithItsOwnOutcome) {
    struct Case {
        const char* name;
        std::exception_ptr outcome;
    };
    const Case cases[] = {
        {"success", nullptr},
        {"own error", std::make_exception_ptr(MeetingError::invalidData("Aufnahme läuft bereits."))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualExecutor main;
        PendingOperation operation;
        CallerView caller;
        withAudioDeadline(main, 5, stopMessage, {}, operation.operation(), caller.completion());
        EXPECT_EQ(caller.resumed, 0) << "the caller is never resumed inside the call";

        main.advance(4900ms);
        ASSERT_EQ(operation.started, 1);
        operation.complete(c.outcome);
        EXPECT_EQ(caller.resumed, 1);
        if (c.outcome) {
            EXPECT_EQ(test::messageOf<MeetingError>(caller.error), "Aufnahme läuft bereits.");
        } else {
            EXPECT_FALSE(caller.error);
        }
        main.advance(1h);
        EXPECT_EQ(caller.resumed, 1) << "the timer must not decide a second time";
    }
}

// The deadline fires at exactly 5 s and not a nanosecond earlier, and the operation's token is
// cancelled only then.
TEST(AudioDeadline, HangingOperationMissesTheDeadlineExactlyOnTimeAndIsAskedToCancel) {
    ManualExecutor main;
    PendingOperation operation;
    CallerView caller;
    withAudioDeadline(main, 5, stopMessage, {}, operation.operation(), caller.completion());

    main.advance(5s - 1ns);
    EXPECT_EQ(caller.resumed, 0);
    EXPECT_FALSE(operation.token.isCancelled());
    main.advance(1ns);
    ASSERT_EQ(caller.resumed, 1);
    EXPECT_EQ(test::messageOf<AudioDeadlineError>(caller.error), stopMessage);
    EXPECT_TRUE(operation.token.isCancelled());

    // The abandoned operation ends later, with success or an error: both are dropped.
    operation.complete(nullptr);
    operation.complete(std::make_exception_ptr(MeetingError::storage("zu spät")));
    main.runUntilIdle();
    EXPECT_EQ(caller.resumed, 1);
    EXPECT_EQ(test::messageOf<AudioDeadlineError>(caller.error), stopMessage);
}

// A cancel on another thread is delivered through the executor once runUntilIdle runs it. It also
// cancels the operation's token, and a later success is dropped.
TEST(AudioDeadline, CallerCancelledFromAnotherThreadIsResumedPromptlyWhileTheOperationRunsOn) {
    ManualExecutor main;
    PendingOperation operation;
    CallerView caller;
    CancellationSource callerTask;
    withAudioDeadline(main, 10, stopMessage, callerTask.token(), operation.operation(), caller.completion());
    main.advance(1s);
    ASSERT_EQ(operation.started, 1);

    std::thread([&] { callerTask.cancel(); }).join();
    main.runUntilIdle();
    ASSERT_EQ(caller.resumed, 1);
    EXPECT_EQ(test::messageOf<CancellationError>(caller.error), CancellationError().what());
    EXPECT_TRUE(operation.token.isCancelled());

    main.advance(1min);
    operation.complete(nullptr);
    EXPECT_EQ(caller.resumed, 1);
}

// A caller that is already cancelled is still not resumed inside the call. The operation is never
// started, even a minute later.
TEST(AudioDeadline, CallerCancelledBeforeTheCallNeverStartsTheOperation) {
    ManualExecutor main;
    PendingOperation operation;
    CallerView caller;
    CancellationSource callerTask;
    callerTask.cancel();
    withAudioDeadline(main, 5, stopMessage, callerTask.token(), operation.operation(), caller.completion());
    EXPECT_EQ(caller.resumed, 0);

    main.advance(1min);
    EXPECT_EQ(operation.started, 0);
    ASSERT_EQ(caller.resumed, 1);
    EXPECT_EQ(test::messageOf<CancellationError>(caller.error), CancellationError().what());
}

// Limits of 0, -3 and NaN all fire at once, but only after the operation has started. An operation
// that completes synchronously therefore wins, and a pending one gets the deadline error.
TEST(AudioDeadline, DeadlineOfZeroOrLessFiresAtOnceButTheOperationStartsFirst) {
    for (const double seconds : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(seconds);
        {
            ManualExecutor main;
            CallerView caller;
            withAudioDeadline(
                main, seconds, stopMessage, {}, [](CancellationToken, Completion done) { done(nullptr); },
                caller.completion());
            main.runUntilIdle();
            EXPECT_EQ(caller.resumed, 1);
            EXPECT_FALSE(caller.error) << "an operation that ends at once wins over a zero deadline";
        }
        {
            ManualExecutor main;
            PendingOperation operation;
            CallerView caller;
            withAudioDeadline(main, seconds, stopMessage, {}, operation.operation(), caller.completion());
            main.runUntilIdle();
            EXPECT_EQ(operation.started, 1);
            ASSERT_EQ(caller.resumed, 1);
            EXPECT_EQ(test::messageOf<AudioDeadlineError>(caller.error), stopMessage);
        }
    }
}

// Two deadlines of 12 s and 15 s share one executor. The earlier one fires without cancelling the
// later operation, which then completes normally.
TEST(AudioDeadline, TwoCallsInFlightAreIndependent) {
    ManualExecutor main;
    PendingOperation previewStop;
    PendingOperation recordingStart;
    CallerView previewCaller;
    CallerView recordingCaller;
    const std::string previewMessage = "Die Pegelvorschau konnte nicht beendet werden. Bitte App neu öffnen.";
    withAudioDeadline(main, 12, previewMessage, {}, previewStop.operation(), previewCaller.completion());
    withAudioDeadline(main, 15, "Die Audioquelle antwortet nicht.", {}, recordingStart.operation(),
                      recordingCaller.completion());

    main.advance(12s);
    EXPECT_EQ(test::messageOf<AudioDeadlineError>(previewCaller.error), previewMessage);
    EXPECT_EQ(recordingCaller.resumed, 0);
    EXPECT_FALSE(recordingStart.token.isCancelled());

    recordingStart.complete(nullptr);
    main.advance(1h);
    EXPECT_EQ(recordingCaller.resumed, 1);
    EXPECT_FALSE(recordingCaller.error);
    EXPECT_EQ(previewCaller.resumed, 1);
}

}  // namespace
}  // namespace varnelo
