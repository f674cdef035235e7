#pragma once

#include "support/app/RecorderHarness.hpp"

#include <functional>

namespace varnelo::test {

// Starts an operation that reports its end through a completion and runs the main executor
// (and with it the work the view model sends to its queues) until the completion was called.
inline bool awaitDone(RecorderHarness& harness, const std::function<void(RecorderViewModel::Done)>& operation) {
    bool ended = false;
    operation([&ended] { ended = true; });
    return harness.runUntil([&ended] { return ended; });
}

}  // namespace varnelo::test
