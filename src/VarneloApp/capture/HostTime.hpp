#pragma once

#include "VarneloApp/support/Executor.hpp"

#include <chrono>

namespace varnelo {

// Host time in seconds: the monotonic clock (CLOCK_MONOTONIC) that every capture time stamp
// and the capture queue's `now` use.
inline double hostSeconds(Executor::Clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

inline double hostSecondsNow() { return hostSeconds(Executor::Clock::now()); }

}  // namespace varnelo
