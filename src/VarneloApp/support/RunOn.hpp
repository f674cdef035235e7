#pragma once

#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <functional>

namespace varnelo {

// Runs `work` on `queue`, then `done` on `main` with what `work` threw (no error when it
// returned). What `work` holds is released on `queue`; `done` is handed to `main` and released
// there, so a queue never ends up owning what its caller owns.
void runOn(Executor& queue, Executor& main, std::function<void()> work, Completion done);

}  // namespace varnelo
