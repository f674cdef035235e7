#pragma once

#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/CancellationToken.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <string>

namespace varnelo {

// Races an audio start or stop against a timer so that a hanging sound server never blocks
// the caller. Whichever ends first decides, once:
// - the operation's own success or error, unchanged;
// - the timer after `seconds` (zero for negative or NaN values): `AudioDeadlineError` with
//   `message`, and the operation is asked to cancel;
// - the caller's token: `CancellationError`, and the operation is asked to cancel.
// Whatever the loser produces later is dropped. A caller that is already cancelled gets
// `CancellationError` and the operation is never started.
//
// Call it on the main executor's thread. The operation runs there as a task of its own,
// started before the timer, and must call its completion there. `completion` runs there
// exactly once, never inside this call.
void withAudioDeadline(Executor& main, double seconds, std::string message, CancellationToken caller,
                       AsyncOperation operation, Completion completion);

}  // namespace varnelo
