#pragma once

#include <chrono>

namespace varnelo {

// How long a claimed job's lease lasts and how often it is renewed while the job runs. Tests
// shorten both through the environment so that a killed worker's lease ends within seconds:
//   VARNELO_WORKER_LEASE_SECONDS      lease length at the claim and at every renewal (120)
//   VARNELO_WORKER_HEARTBEAT_SECONDS  time from the claim to the first renewal and between
//                                     renewals (30)
// A variable that is unset, empty or not a positive number leaves its default.
struct JobTimings {
    static constexpr double standardLeaseSeconds = 120;
    static constexpr double standardHeartbeatSeconds = 30;
    // How long the loop waits before it asks an empty queue again.
    static constexpr std::chrono::milliseconds idleWait{500};

    double leaseSeconds = standardLeaseSeconds;
    double heartbeatSeconds = standardHeartbeatSeconds;

    static JobTimings fromEnvironment();
};

}  // namespace varnelo
